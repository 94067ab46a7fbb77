/*
 * Applies the password and user-name rules and the wait after wrong passwords, with no database
 * access. Strings are handled as Unicode code points, so a character outside the basic plane
 * counts once.
 */
#include "AccountRules.h"

#include <algorithm>

namespace AccountRules {
const QString kInitialPassword = QStringLiteral("8137");

namespace {
// True for characters with no visible shape: format and control characters, and the two ranges of
// variation selectors.
bool unseen(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Other_Control ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}
} // namespace

// The checks run in order and the first problem found is returned, so a mismatch is reported
// before a short password.
QString newPasswordProblem(const QString& password, const QString& repeated) {
    if (password != repeated)
        return QStringLiteral("两次输入的新密码不一致");
    // Counted in characters as a user counts them, not in UTF-16 units.
    const QList<uint> chars = password.toUcs4();
    if (chars.size() < kMinimumLength)
        return QStringLiteral("新密码至少需要 %1 个字符").arg(kMinimumLength);
    // Blanks alone look like no password at all on the screen, and are guessed as easily.
    if (std::all_of(chars.cbegin(), chars.cend(),
                    [](uint c) { return QChar::isSpace(char32_t(c)) || unseen(char32_t(c)); }))
        return QStringLiteral("新密码不能只由空格或看不见的字符组成");
    if (password == kInitialPassword)
        return QStringLiteral("新密码不能是初始密码 %1").arg(kInitialPassword);
    return {};
}

QString cleanUserName(const QString& typed) {
    QString out;
    bool blank = false;
    // The text is normalised first, so composed and decomposed forms of one letter give one name.
    // A blank only marks that one space is due before the next visible character. For example, two
    // blanks, "a", a zero-width space, two blanks, "b" and a blank give "a b": the leading and
    // trailing blanks vanish and the zero-width space is dropped.
    for (const uint c : typed.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (QChar::isSpace(char32_t(c))) {
            blank = !out.isEmpty();
            continue;
        }
        if (unseen(char32_t(c)))
            continue;
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        const char32_t one[] = {char32_t(c)};
        out += QString::fromUcs4(one, 1);
    }
    return out;
}

int waitSeconds(int wrongInARow) {
    if (wrongInARow < kFreeTries)
        return 0;
    // With kFreeTries at 5, five wrong passwords in a row wait 1 s, seven wait 4 s, nine wait 16
    // s, and ten or more reach the cap of 30 s.
    const int doublings = wrongInARow - kFreeTries;
    // 2^5 already passes the longest wait; larger shifts would overflow.
    if (doublings >= 5)
        return kLongestWaitSeconds;
    return std::min(1 << doublings, kLongestWaitSeconds);
}

int secondsLeft(int wrongInARow, const QDateTime& lastWrong, const QDateTime& now) {
    const int wait = waitSeconds(wrongInARow);
    if (wait == 0 || !lastWrong.isValid())
        return 0;
    // A lastWrong in the future, as after the clock is set back, counts as no time passed.
    // Rounding up means a 4 s wait with 1.5 s gone shows 3.
    const qint64 passedMs = std::max<qint64>(0, lastWrong.msecsTo(now));
    const qint64 leftMs = qint64(wait) * 1000 - passedMs;
    return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000);
}

QString waitText(int seconds) {
    return QStringLiteral("密码错误次数过多，请 %1 秒后再试").arg(seconds);
}
} // namespace AccountRules
