#pragma once
#include "core/masterdata/HolidayCalendar.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// How often each person was on duty in a period, on which kind of day, and how far that lies from the
// mean of the people compared.

// Each duty counts as exactly one of these, so the three add up to the person's duties.
enum class DutyDayClass {
    Ordinary, // a working day, a 班 make-up Saturday or Sunday included
    Weekend,  // Saturday or Sunday that is neither a 班 day nor a 休 day
    Holiday,  // a 休 day, whatever day of the week it falls on
};
DutyDayClass dutyDayClass(const HolidayCalendar& calendar, const QDate& date);

// A person's duties grouped so that years of records come down to a few rows per person. A weekday group
// holds every duty on that weekday, marked days included. A marked group holds the duties on one 休 or 班
// day, which its weekday group counts too: they move from the weekday's class to the day's own.
struct DutyDayGroup {
    int personId = 0;
    QDate markedDate; // a 休 or 班 day; null for a weekday group
    int weekday = 0;  // 1 Monday … 7 Sunday
    int duties = 0;
};
// A marked group's day's own class; for a weekday group, that of the weekday's unmarked days.
DutyDayClass dutyDayClass(const HolidayCalendar& calendar, const DutyDayGroup& group);
// The days whose class the weekday alone does not give: the storage keeps these apart.
QList<QDate> markedDates(const HolidayCalendar& calendar);

struct FairnessRow {
    int personId = 0;
    QString name;
    int duties = 0;
    int weekend = 0;
    int holiday = 0;
    double difference = 0; // duties minus the mean
    int ordinary() const { return duties - weekend - holiday; }
};

struct FairnessTable {
    QList<FairnessRow> rows; // most duties first
    double mean = 0;         // over the rows
};

// `members` are the people compared besides those on duty: with one post chosen, the people assigned to it,
// who are then listed and counted in the mean with no duties. Everybody with a duty in `groups` is listed
// and counted too, so a person who left the post still shows the duties done on it. Ties keep the one with
// more holiday duties, then more weekend duties, then the lower ID first.
FairnessTable fairnessTable(const QList<DutyDayGroup>& groups, const HolidayCalendar& calendar,
                            const QList<QPair<int, QString>>& members, const QHash<int, QString>& names);

// "+1.5", "-2", "0": one decimal at most, the sign always shown but for zero.
QString differenceText(double difference);
QString meanText(double mean);

// "2026年1月1日至2026年12月13日"
QString fairnessPeriodText(const QDate& from, const QDate& to);
// How the mean is taken, as the page states it.
QString fairnessRuleText(bool onePost);
// "〖2026年1月1日至2026年12月13日〗检验夜班：5人共值班120次，平均每人24次"; postName "全部岗位" for all.
QString fairnessSummary(const FairnessTable& table, const QString& postName, const QDate& from,
                        const QDate& to);
// "值班次数统计_2026-01-01至2026-12-13.xlsx", with the post between when one is chosen; characters a file
// name cannot hold become "_".
QString fairnessFileName(const QString& postName, const QDate& from, const QDate& to);
// The rows' names as the table, the chart and the workbook show them: a name two people share gets the
// person's ID, as the drop-downs show it.
QStringList fairnessNameTexts(const QList<FairnessRow>& rows);
