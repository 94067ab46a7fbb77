#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// Statutory holidays and make-up workdays, and which days a post runs by its day-pattern.
enum class DayKind {
    Ordinary,      // a weekday or weekend as the week has it
    DayOff,        // 休: a statutory holiday or its bridging day off
    MakeUpWorkday, // 班: a weekend day worked in exchange
};

struct HolidayMark {
    QDate date;
    DayKind kind = DayKind::Ordinary;
    QString name; // 春节, 国庆 …; may be empty on a 班 day
};

class HolidayCalendar {
public:
    HolidayCalendar() = default;
    explicit HolidayCalendar(const QList<HolidayMark>& marks);
    DayKind kind(const QDate& date) const;
    QString name(const QDate& date) const;
    // A day off: a 休 day, or a Saturday or Sunday that is not a 班 day.
    bool isRestDay(const QDate& date) const;
    bool isWeekendRestDay(const QDate& date) const; // Saturday or Sunday and not a 班 day
    // True when any day of the year is marked: a year with no marks has not been set up.
    bool hasYear(int year) const;
    QList<HolidayMark> marks() const;

private:
    QHash<QDate, HolidayMark> m_marks;
    QHash<int, int> m_markedYears;
};

// The year whose holidays the user should enter now, or 0: the current year when it has no marks, and from
// November on the next year when it has none (its holidays are published towards the end of the year).
int yearWithoutHolidays(const HolidayCalendar& calendar, const QDate& today);
// "休 28 天、班 5 天": the marked days of the calendar.
QString holidayCountsText(const HolidayCalendar& calendar);

// Stored as 0–3 in the post's 排班规律 column.
enum class PostPattern {
    EveryDay = 0,            // 每天
    Workdays = 1,            // 工作日: Monday–Friday except 休 days, plus 班 days
    WeekendsAndHolidays = 2, // 周末及节假日: Saturday and Sunday except 班 days, plus 休 days
    HolidaysOnly = 3,        // 仅节假日: 休 days only
};
QString postPatternText(PostPattern pattern);
QList<PostPattern> allPostPatterns();
PostPattern postPatternFromInt(int value); // out of range: EveryDay
bool postRunsOn(PostPattern pattern, const HolidayCalendar& calendar, const QDate& date);
