#pragma once
#include "core/masterdata/HolidayCalendar.h"
#include "core/masterdata/LeaveStore.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct RotationEntry {
    QString name;
    int staffId = 0; // 0: the name matched nobody when the order was saved
};

// What decides a month's days besides the order: the days the post runs, and who is away when.
struct RotaRules {
    PostPattern pattern = PostPattern::EveryDay;
    HolidayCalendar calendar;
    QList<LeaveEntry> leaves;
    bool runsOn(const QDate& day) const { return postRunsOn(pattern, calendar, day); }
    // The leave that keeps the person away on the day, or nullptr.
    const LeaveEntry* leaveOf(int staffId, const QDate& day) const;
};

// One day of a planned month.
struct RotaDay {
    RotationEntry person; // staffId 0: nobody stands that day
    bool runs = true;     // false: the post does not run that day
    // Whose turn it was, in order, passed over because they were on leave.
    QList<RotationEntry> skipped;
    // A day the post runs on which everybody in the order is on leave: left for the user to fill.
    bool nobodyFree() const { return runs && person.staffId == 0; }
};

namespace Rotation {
// The rotation as stored: names and IDs side by side. IDs missing at the end read as 0.
QList<RotationEntry> fromStored(const QString& names, const QString& ids);
// Index of the first-day person: the one after the previous month's last-day person, wrapping from last
// to first; the first person when the previous one is unknown or not in the rotation. A previous person
// known by ID is found by ID alone, so a namesake who stays in the rotation is somebody else; only a
// previous person without an ID is looked up by whole name.
int proposeFirst(const QList<RotationEntry>& rotation, const RotationEntry& previous);
// The first entry whose ID is not among `ids` (an entry without an ID never is), or -1 when all are.
int firstNotIn(const QList<RotationEntry>& people, const QSet<int>& ids);
QSet<int> idsOf(const QList<RotationEntry>& people);
// The order without the people whose IDs are given (people no longer in use), and where the turn of entry
// `start` lands in it: on that person, or on the next one after them who stays, wrapping; -1 when nobody
// stays.
QList<RotationEntry> without(const QList<RotationEntry>& rotation, const QSet<int>& ids, int* start);
// Days 1..dayCount along the rotation, day 1 being entry start.
QList<RotationEntry> buildMonth(const QList<RotationEntry>& rotation, int start, int dayCount);
// The month's days along the rotation, day 1 first; entry start takes the first day the post runs. A day
// the post does not run is left out of the rotation, which goes on at the next day it runs. A person on
// leave is passed over: the next person in order who is free takes the day, and the rotation goes on from
// there. When everybody is away, the day stays empty and the rotation waits for the next day it runs.
QList<RotaDay> planMonth(const QList<RotationEntry>& rotation, int start, int year, int month,
                         const RotaRules& rules);
// The person of each day of a plan, an empty entry where nobody stands.
QList<RotationEntry> peopleOf(const QList<RotaDay>& days);
// The last day of the month before the given one.
QString previousMonthLastDay(int year, int month); // "2011-4-30"
} // namespace Rotation
