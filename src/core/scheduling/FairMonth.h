#pragma once
#include "FairRota.h"
#include "MonthSheet.h"
#include "core/masterdata/HolidayCalendar.h"

#include <QDate>
#include <QList>
#include <QString>

// What a fair month needs from before its 1st: the saved duties of the year so far and of the weeks just
// before the month, with the holidays of those days and of the month.
struct FairHistory {
    QList<FairRota::Duty> duties; // saved duties from historyStart() to the day before the month
    HolidayCalendar calendar;     // holidays from historyStart() to the month's last day
    QList<FairRota::Wish> wishes; // the month's wishes
};

// One person's year before and after the month, beside their fair share, for the explanation.
struct FairPersonLine {
    int staffId = 0;
    QString name;
    int before = 0;   // this year's duties before the month
    int after = 0;    // with the month as proposed
    double share = 0; // their group's duties of the year to the month's end, shared evenly
    int weekendAfter = 0;
    int holidayAfter = 0;
};

// A group of people who may stand the same posts: the largest and smallest yearly load in it.
struct FairGroupLine {
    QStringList posts;
    int largest = 0;
    int smallest = 0;
};

struct FairExplanation {
    QList<FairPersonLine> people;
    QList<FairGroupLine> groups;
    int conflicts = 0; // hard rules the month breaks: 0 for a solver's month
    int wishes = 0;    // wishes of the people of the built posts
    int wishesMet = 0;
};

namespace FairMonth {
// The first day the history covers: the 1st of January, or the weeks before the month where the rest
// rules reach back across a new year.
QDate historyStart(int year, int month);

// The month's problem as the sheet holds it: every post not yet saved whose order can be built is to be
// built (its columns in `columns`); saved days, edits of saved posts and the days before the month are
// fixed; leave, people no longer in use and the year's loads come from the sheet and the history.
FairRota::Problem problem(const MonthSheet& sheet, const FairHistory& history, const FairRota::Rules& rules,
                          QList<int>* columns = nullptr);

// Puts a solver's month on the sheet as proposals of the posts it built. Returns the columns filled.
QList<int> propose(MonthSheet& sheet, const QList<FairRota::Duty>& duties);

// The rules what a save of the sheet would write breaks: only the written days (and the rules between
// them and the others) are judged, so a saved month that broke a rule set later does not stop a save.
QList<FairRota::Broken> brokenBySave(const MonthSheet& sheet, const FairHistory& history,
                                     const FairRota::Rules& rules);
// Whether a broken rule stops the save outright, or is the department's own rule the user may overrule.
bool refusesSave(const FairRota::Broken& broken);

FairExplanation explain(const FairRota::Problem& problem, const QList<FairRota::Duty>& month);
} // namespace FairMonth
