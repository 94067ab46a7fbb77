#pragma once
#include "core/masterdata/HolidayCalendar.h"
#include "core/masterdata/LeaveStore.h"

#include <QDate>
#include <QList>
#include <QString>

// What the duty calendars show beside a day and on a duty: the day's holiday mark, and a duty that falls
// inside a leave of its person, entered after the duty was saved.
namespace CalendarMarks {
// The holiday's name on a 休 day (休 when it has none), 班 on a make-up workday, empty on other days.
QString dayMark(const HolidayCalendar& calendar, const QDate& date);
// The leave of the person that covers the date, or nullptr.
const LeaveEntry* leaveCovering(const QList<LeaveEntry>& leaves, int personId, const QDate& date);
// "王伟请假：2025-10-01 至 2025-10-07（年假）", with the note after it when there is one.
QString leaveConflictText(const LeaveEntry& leave);
} // namespace CalendarMarks
