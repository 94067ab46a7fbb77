/*
 * Password and lockout rules for login: a new password is checked against the repeat, a minimum
 * length and the initial password, and a run of consecutive wrong passwords becomes a doubling
 * wait that secondsLeft counts down from the last wrong try.
 */
#include "AccountRules.h"

namespace AccountRules {
const QString kAdministrator = QStringLiteral("管理员");
const QString kViewer = QStringLiteral("查看");
const QString kInitialPassword = QStringLiteral("8137");

// Returns the first problem found as text for the user; an empty string means the password is
// accepted.
QString newPasswordProblem(const QString& password, const QString& repeated) {
    if (password != repeated)
        return QStringLiteral("两次输入的新密码不一致");
    // Counted in characters as a user counts them, not in UTF-16 units.
    if (password.toUcs4().size() < kMinimumLength)
        return QStringLiteral("新密码至少需要 %1 个字符").arg(kMinimumLength);
    if (password == kInitialPassword)
        return QStringLiteral("新密码不能是初始密码 %1").arg(kInitialPassword);
    return {};
}

int waitSeconds(int wrongInARow) {
    if (wrongInARow < kFreeTries)
        return 0;
    const int doublings = wrongInARow - kFreeTries;
    // 2^5 already passes the longest wait; larger shifts would overflow.
    if (doublings >= 5)
        return kLongestWaitSeconds;
    // Past the free tries the wait doubles; for example, kFreeTries+2 wrong tries gives 1<<2 = 4
    // seconds, capped at kLongestWaitSeconds.
    return std::min(1 << doublings, kLongestWaitSeconds);
}

int secondsLeft(int wrongInARow, const QDateTime& lastWrong, const QDateTime& now) {
    const int wait = waitSeconds(wrongInARow);
    if (wait == 0 || !lastWrong.isValid())
        return 0;
    // A clock set backwards counts as no time passed, so the full wait remains.
    const qint64 passedMs = std::max<qint64>(0, lastWrong.msecsTo(now));
    const qint64 leftMs = qint64(wait) * 1000 - passedMs;
    // Rounds up, so 2500 ms left shows as 3 seconds and never as 0 while a wait remains.
    return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000);
}

QString waitText(int seconds) {
    return QStringLiteral("密码错误次数过多，请 %1 秒后再试").arg(seconds);
}
} // namespace AccountRules
