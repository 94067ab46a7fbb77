/*
 * Turns staff records and rotation orders into change-history wording. fields() renders each field
 * once; describe() lists those renderings, and changed() compares two records' renderings index by
 * index. postsText() turns a post list into names and falls back to 岗位N for an ID the map lacks.
 */
#include "StaffHistory.h"

#include "TextLists.h"
#include "core/storage/NumberText.h"

#include <QStringList>

namespace {
QString shown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}
QString yesNo(bool value) {
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

// Each field by its column's name, as the user reads it in the staff window.
QList<QPair<QString, QString>> fields(const StaffRecord& s, const QHash<int, QString>& postNames) {
    // The list order is the wording order. describe() relies on the name being first, and
    // changed() relies on both lists lining up index by index.
    return {{QStringLiteral("姓名"), shown(s.name)},
            {QStringLiteral("职务"), shown(s.duty)},
            {QStringLiteral("职称"), shown(s.title)},
            {QStringLiteral("系数"), NumberText::ofDouble(s.coefficient)},
            {QStringLiteral("固定补贴"), NumberText::ofDouble(s.allowance)},
            {QStringLiteral("奖金分配"), yesNo(s.bonus)},
            {QStringLiteral("是否值班"), yesNo(s.onDuty)},
            {QStringLiteral("值班岗位"), shown(StaffHistory::postsText(s.postIds, postNames))},
            {QStringLiteral("停用"), yesNo(s.disabled)}};
}
} // namespace

namespace StaffHistory {
QString postsText(const QString& postIds, const QHash<int, QString>& postNames) {
    QStringList names;
    // parsePostIds skips non-digits, so "1x3" gives posts 1 and 3. An empty list yields an empty
    // text, which shown() turns into （空）.
    for (int id : TextLists::parsePostIds(postIds))
        names << postNames.value(id, QStringLiteral("岗位%1").arg(id));
    return names.join(QStringLiteral("、"));
}

QString describe(const StaffRecord& s, const QHash<int, QString>& postNames) {
    QStringList parts;
    const auto all = fields(s, postNames);
    // Starts at 1 because the name already heads the text once, before the colon.
    for (qsizetype i = 1; i < all.size(); ++i)
        parts << all[i].first + QLatin1Char(' ') + all[i].second;
    return shown(s.name) + QStringLiteral("：") + parts.join(QStringLiteral("，"));
}

QString changed(const StaffRecord& before, const StaffRecord& after, const QHash<int, QString>& postNames) {
    const auto from = fields(before, postNames);
    const auto to = fields(after, postNames);
    QStringList parts;
    // The name field is compared too, so a renamed person shows 姓名 old → new under the old name.
    for (qsizetype i = 0; i < from.size(); ++i)
        if (from[i].second != to[i].second)
            parts << QStringLiteral("%1 %2 → %3").arg(from[i].first, from[i].second, to[i].second);
    if (parts.isEmpty())
        return {};
    return shown(before.name) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
}

QString rotationSaved(const QString& post, const QString& before, const QString& after) {
    // Two equal orders give no text, and that includes two empty ones.
    if (before == after)
        return {};
    const QString none = QStringLiteral("（未设置）");
    return QStringLiteral("%1：%2 改为 %3")
        .arg(post, before.isEmpty() ? none : before, after.isEmpty() ? none : after);
}
} // namespace StaffHistory
