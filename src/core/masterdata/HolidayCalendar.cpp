/*
 * Keeps holiday marks keyed by date and answers which kind a day is and whether it is a rest day.
 * The free functions build on this: which year still needs its holidays, a summary of the marked
 * days, the names and stored values of the post day-patterns, and whether a post runs on a given
 * date.
 */
#include "HolidayCalendar.h"

#include <algorithm>

// Invalid dates are dropped. A later mark for the same date replaces the earlier one. Ordinary
// marks are stored but do not count toward hasYear.
HolidayCalendar::HolidayCalendar(const QList<HolidayMark>& marks) {
    for (const HolidayMark& m : marks) {
        if (!m.date.isValid())
            continue;
        m_marks.insert(m.date, m);
        if (m.kind != DayKind::Ordinary)
            ++m_markedYears[m.date.year()];
    }
}

DayKind HolidayCalendar::kind(const QDate& date) const {
    const auto it = m_marks.constFind(date);
    return it == m_marks.cend() ? DayKind::Ordinary : it->kind;
}

QString HolidayCalendar::name(const QDate& date) const {
    const auto it = m_marks.constFind(date);
    return it == m_marks.cend() ? QString() : it->name;
}

bool HolidayCalendar::isWeekendRestDay(const QDate& date) const {
    // In Qt, dayOfWeek gives 6 and 7 for Saturday and Sunday. A 休 weekday is not a weekend rest
    // day, but isRestDay still counts it.
    return date.dayOfWeek() >= 6 && kind(date) != DayKind::MakeUpWorkday;
}

bool HolidayCalendar::isRestDay(const QDate& date) const {
    return kind(date) == DayKind::DayOff || isWeekendRestDay(date);
}

bool HolidayCalendar::hasYear(int year) const {
    return m_markedYears.value(year) > 0;
}

QList<HolidayMark> HolidayCalendar::marks() const {
    QList<HolidayMark> out = m_marks.values();
    // QHash yields its values in no fixed order, so they are sorted by date here.
    std::sort(out.begin(), out.end(),
              [](const HolidayMark& a, const HolidayMark& b) { return a.date < b.date; });
    return out;
}

// For example, with 2026 marked and 2027 not: on 2026-11-15 this returns 2027, and on 2026-10-15
// it returns 0. An invalid today also gives 0.
int yearWithoutHolidays(const HolidayCalendar& calendar, const QDate& today) {
    if (!today.isValid())
        return 0;
    if (!calendar.hasYear(today.year()))
        return today.year();
    if (today.month() >= 11 && !calendar.hasYear(today.year() + 1))
        return today.year() + 1;
    return 0;
}

QString holidayCountsText(const HolidayCalendar& calendar) {
    int off = 0;
    int work = 0;
    for (const HolidayMark& m : calendar.marks()) {
        // Ordinary marks count in neither total.
        off += m.kind == DayKind::DayOff ? 1 : 0;
        work += m.kind == DayKind::MakeUpWorkday ? 1 : 0;
    }
    return QStringLiteral("休 %1 天、班 %2 天").arg(off).arg(work);
}

QString postPatternText(PostPattern pattern) {
    switch (pattern) {
    case PostPattern::Workdays:
        return QStringLiteral("工作日");
    case PostPattern::WeekendsAndHolidays:
        return QStringLiteral("周末及节假日");
    case PostPattern::HolidaysOnly:
        return QStringLiteral("仅节假日");
    case PostPattern::EveryDay:
        break;
    }
    return QStringLiteral("每天");
}

QList<PostPattern> allPostPatterns() {
    return {PostPattern::EveryDay, PostPattern::Workdays, PostPattern::WeekendsAndHolidays,
            PostPattern::HolidaysOnly};
}

PostPattern postPatternFromInt(int value) {
    // 0–3 are the enumerators' own values. Anything else, such as 7 read from a damaged row,
    // becomes EveryDay.
    return value >= 0 && value <= 3 ? static_cast<PostPattern>(value) : PostPattern::EveryDay;
}

// Example: a Saturday marked 班 runs Workdays posts and does not run WeekendsAndHolidays posts. An
// unmarked Sunday does not run HolidaysOnly posts.
bool postRunsOn(PostPattern pattern, const HolidayCalendar& calendar, const QDate& date) {
    switch (pattern) {
    case PostPattern::EveryDay:
        return true;
    case PostPattern::Workdays:
        return !calendar.isRestDay(date);
    case PostPattern::WeekendsAndHolidays:
        return calendar.isRestDay(date);
    case PostPattern::HolidaysOnly:
        return calendar.kind(date) == DayKind::DayOff;
    }
    // Reached only with a value outside the four enumerators.
    return true;
}
