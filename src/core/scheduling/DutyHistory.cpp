#include "DutyHistory.h"

namespace DutyHistory {
QString dayKey(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString monthKey(int year, int month) {
    // Zero-pads the year to four digits and the month to two: (2027, 1) gives "2027-01".
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString personText(const QString& name) {
    return name.isEmpty() ? QStringLiteral("（无）") : name;
}

QString personsText(const QStringList& names) {
    // Drops empty names and later repeats and keeps the order of first appearance: {"王伟", "",
    // "李娜", "王伟"} gives "王伟、李娜".
    QStringList out;
    for (const QString& n : names)
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    return out.join(QStringLiteral("、"));
}

QString monthSaved(const QString& post, int year, int month, int days, int replaced) {
    // The two-argument arg fills %1 and %2, then the next arg fills %3: ("一线", 2027, 3, 27, 0)
    // gives "2027-03 一线：保存 27 天".
    QString text = QStringLiteral("%1 %2：保存 %3 天").arg(monthKey(year, month), post).arg(days);
    if (replaced > 0)
        text += QStringLiteral("，其中替换已保存的 %1 天").arg(replaced);
    return text;
}

QString dayList(const QList<DayPerson>& days) {
    QStringList out;
    for (const DayPerson& d : days)
        out << d.date.toString(QStringLiteral("dd")) + QLatin1Char(' ') + personText(d.person);
    return out.join(QStringLiteral("，"));
}

QString dayReplaced(const QString& post, const QDate& day, const QString& before, const QString& after) {
    if (before == after)
        return {};
    return QStringLiteral("%1 %2：%3 → %4").arg(dayKey(day), post, personText(before), personText(after));
}

QString daysSwapped(const QString& post, const QDate& first, const QString& firstPerson, const QDate& second,
                    const QString& secondPerson) {
    if (firstPerson == secondPerson)
        return {};
    // The multi-argument arg replaces every occurrence, so %2 and %3 each appear twice: days
    // 2027-01-05 (A) and 2027-01-07 (B) read "… 2027-01-05 A → B，2027-01-07 B → A".
    return QStringLiteral("%1 %2 与 %3 互换：%2 %4 → %5，%3 %5 → %4")
        .arg(post, dayKey(first), dayKey(second), personText(firstPerson), personText(secondPerson));
}

QString monthDeleted(const QString& post, int year, int month, const QList<DayPerson>& before) {
    return QStringLiteral("%1 %2：删除 %3 天值班记录（%4）")
        .arg(monthKey(year, month), post)
        .arg(before.size())
        .arg(dayList(before));
}

QString sheetSaved(int year, int month, const QList<SheetChange>& changes) {
    QStringList newPosts;
    QList<int> newDays;
    QStringList changed;
    for (const SheetChange& c : changes) {
        // A saved day written back with the same person is left out of the text entirely.
        if (!c.newDay && c.before == c.after)
            continue;
        if (c.newDay) {
            // newPosts and newDays are parallel lists in the order posts are first met: three new
            // days on X and then one on Y give "新排 X 3 天、Y 1 天".
            const qsizetype at = newPosts.indexOf(c.post);
            if (at < 0) {
                newPosts << c.post;
                newDays << 1;
            } else {
                ++newDays[at];
            }
            continue;
        }
        changed << QStringLiteral("%1 %2 %3 → %4")
                       .arg(dayKey(c.date), c.post, personText(c.before), personText(c.after));
    }
    QStringList parts;
    if (!newPosts.isEmpty()) {
        QStringList each;
        for (qsizetype i = 0; i < newPosts.size(); ++i)
            each << QStringLiteral("%1 %2 天").arg(newPosts[i]).arg(newDays[i]);
        parts << QStringLiteral("新排 ") + each.join(QStringLiteral("、"));
    }
    if (!changed.isEmpty())
        parts << QStringLiteral("调整 %1 天：").arg(changed.size()) + changed.join(QStringLiteral("，"));
    // With neither new days nor changed days, the empty result makes the caller write no row.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("%1 月排班表：").arg(monthKey(year, month)) + parts.join(QStringLiteral("；"));
}
} // namespace DutyHistory
