/*
 * Counts each person's duties in a period by kind of day and sets them against the mean of the
 * people compared. Storage delivers duties as weekday groups plus marked-day groups; fairnessTable
 * folds them into one row per person, using dutyDayClass to move marked days out of their
 * weekday's class. The remaining functions turn the table and the period into the texts and the
 * file name the page and the export show.
 */
#include "FairnessCounts.h"

#include "core/storage/NumberText.h"

#include <algorithm>
#include <cmath>

DutyDayClass dutyDayClass(const HolidayCalendar& calendar, const QDate& date) {
    // A day-off mark wins over the weekday, so a 休 day on a Saturday counts as Holiday, not
    // Weekend.
    if (calendar.kind(date) == DayKind::DayOff)
        return DutyDayClass::Holiday;
    return calendar.isWeekendRestDay(date) ? DutyDayClass::Weekend : DutyDayClass::Ordinary;
}

namespace {
DutyDayClass unmarkedClass(int weekday) {
    return weekday >= 6 ? DutyDayClass::Weekend : DutyDayClass::Ordinary;
}
} // namespace

DutyDayClass dutyDayClass(const HolidayCalendar& calendar, const DutyDayGroup& group) {
    if (group.markedDate.isValid())
        return dutyDayClass(calendar, group.markedDate);
    return unmarkedClass(group.weekday);
}

QList<QDate> markedDates(const HolidayCalendar& calendar) {
    QList<QDate> out;
    for (const HolidayMark& m : calendar.marks())
        if (m.kind != DayKind::Ordinary)
            out << m.date;
    return out;
}

FairnessTable fairnessTable(const QList<DutyDayGroup>& groups, const HolidayCalendar& calendar,
                            const QList<QPair<int, QString>>& members, const QHash<int, QString>& names) {
    FairnessTable table;
    QHash<int, qsizetype> rowOf;
    // Finds or appends the person's row; the index map keeps one row per ID, and each returned
    // reference is used only before the next append can move the list.
    auto rowFor = [&](int personId, const QString& name) -> FairnessRow& {
        auto it = rowOf.constFind(personId);
        if (it == rowOf.cend()) {
            FairnessRow row;
            row.personId = personId;
            row.name = name;
            it = rowOf.insert(personId, table.rows.size());
            table.rows.append(row);
        }
        return table.rows[*it];
    };
    // Members come first so they are listed and counted in the mean even with no duties; a member
    // keeps the member name rather than the one from names.
    for (const auto& [id, name] : members)
        rowFor(id, name);
    auto add = [](FairnessRow& row, DutyDayClass cls, int duties) {
        if (cls == DutyDayClass::Weekend)
            row.weekend += duties;
        else if (cls == DutyDayClass::Holiday)
            row.holiday += duties;
    };
    for (const DutyDayGroup& g : groups) {
        FairnessRow& row = rowFor(g.personId, names.value(g.personId));
        // The weekday group already counted these duties in the weekday's class, so they are
        // moved, not added: a 休 Saturday with 2 duties takes 2 off weekend and puts 2 on holiday,
        // and duties stays unchanged.
        if (g.markedDate.isValid()) {
            add(row, unmarkedClass(g.markedDate.dayOfWeek()), -g.duties);
            add(row, dutyDayClass(calendar, g.markedDate), g.duties);
        } else {
            row.duties += g.duties;
            add(row, dutyDayClass(calendar, g), g.duties);
        }
    }
    // Returning here keeps the mean at 0 instead of dividing by zero rows.
    if (table.rows.isEmpty())
        return table;
    long long total = 0;
    for (const FairnessRow& row : std::as_const(table.rows))
        total += row.duties;
    // Zero-duty members weigh in: duties 10, 5 and 0 give mean 5 and differences +5, 0 and -5.
    table.mean = double(total) / double(table.rows.size());
    for (FairnessRow& row : table.rows)
        row.difference = row.duties - table.mean;
    // The last key, the ID, makes the order total, so equal counts always sort the same way.
    std::sort(table.rows.begin(), table.rows.end(), [](const FairnessRow& a, const FairnessRow& b) {
        if (a.duties != b.duties)
            return a.duties > b.duties;
        if (a.holiday != b.holiday)
            return a.holiday > b.holiday;
        if (a.weekend != b.weekend)
            return a.weekend > b.weekend;
        return a.personId < b.personId;
    });
    return table;
}

QString differenceText(double difference) {
    // Rounded first, so that -0.04 shows as 0 and not as "-0".
    const double tenths = std::round(difference * 10.0) / 10.0;
    if (tenths == 0.0)
        return QStringLiteral("0");
    // Only a positive value gets a prefix: 1.26 rounds to 1.3 and shows as "+1.3".
    return (tenths > 0 ? QStringLiteral("+") : QString()) + NumberText::ofDouble(tenths);
}

QString meanText(double mean) {
    return NumberText::ofDouble(std::round(mean * 10.0) / 10.0);
}

QString fairnessPeriodText(const QDate& from, const QDate& to) {
    auto text = [](const QDate& d) {
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    };
    return text(from) + QStringLiteral("至") + text(to);
}

QString fairnessRuleText(bool onePost) {
    return onePost
               ? QStringLiteral(
                     "平均数按该岗位的值班人员计算（本期没有值班的也算在内），本期值过该岗位的其他人也计入。")
               : QStringLiteral("平均数按本期有值班的人员计算；要把没有值班的人也算进来，请选择一个岗位。");
}

QString fairnessSummary(const FairnessTable& table, const QString& postName, const QDate& from,
                        const QDate& to) {
    long long total = 0;
    for (const FairnessRow& row : table.rows)
        total += row.duties;
    const QString scope = QStringLiteral("〖%1〗%2：").arg(fairnessPeriodText(from, to), postName);
    if (table.rows.isEmpty())
        return scope + QStringLiteral("没有值班记录");
    return scope + QStringLiteral("%1人共值班%2次，平均每人%3次")
                       .arg(table.rows.size())
                       .arg(total)
                       .arg(meanText(table.mean));
}

QString fairnessFileName(const QString& postName, const QDate& from, const QDate& to) {
    QString post = postName;
    for (QChar& ch : post)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return QStringLiteral("值班次数统计_%1%2至%3.xlsx")
        .arg(post.isEmpty() ? QString() : post + QLatin1Char('_'), from.toString(Qt::ISODate),
             to.toString(Qt::ISODate));
}

QStringList fairnessNameTexts(const QList<FairnessRow>& rows) {
    QHash<QString, int> uses;
    for (const FairnessRow& row : rows)
        ++uses[row.name];
    QStringList out;
    for (const FairnessRow& row : rows)
        out << (uses.value(row.name) > 1 || row.name.isEmpty()
                    ? QStringLiteral("%1（ID %2）").arg(row.name).arg(row.personId)
                    : row.name);
    return out;
}
