/*
 * Turns a month sheet and the saved history before it into a FairRota::Problem, and carries the
 * solver's answer back. problem() feeds the solver. propose() writes its duties onto the sheet as
 * column proposals. brokenBySave() runs the same checker over what a save would write, and
 * explain() sums up loads and wishes for a month. baseOf() holds the part that problem() and
 * brokenBySave() share: leave, stopped people, the month's weekend and holiday dates, its wishes,
 * duties of the reach-back window as fixed, and this year's loads before the month. Each caller
 * then adds posts and fixed duties from the sheet's columns in its own way.
 */
#include "FairMonth.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <climits>

using FairRota::Duty;

namespace {
// The rest rules reach back at most this far; a month's gap rule is shorter than a month.
constexpr int kReachBack = 31;

// Clips a leave to the month and returns each date of the overlap. A leave wholly outside the
// month gives an empty set because the loop's start already lies past its end. E.g. a leave from
// the 28th of the month before to the 3rd gives days 1 to 3.
QSet<QDate> awayDays(const LeaveEntry& leave, const QDate& first, const QDate& last) {
    QSet<QDate> out;
    for (QDate d = std::max(leave.from, first); d.isValid() && d <= std::min(leave.to, last);
         d = d.addDays(1))
        out.insert(d);
    return out;
}

// Everything of the problem but its posts: who is away, stopped, the year so far, the calendar, names.
FairRota::Problem baseOf(const MonthSheet& sheet, const FairHistory& history, const FairRota::Rules& rules) {
    FairRota::Problem p;
    p.year = sheet.year();
    p.month = sheet.month();
    p.rules = rules;
    p.stopped = sheet.stoppedIds();
    // first and last bound the month: for February 2024 they are the 1st and the 29th.
    const QDate first(p.year, p.month, 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Leave without a person ID is dropped, and several leaves of one person merge into one set.
    for (const LeaveEntry& leave : sheet.leaves())
        if (leave.personId != 0)
            p.away[leave.personId] += awayDays(leave, first, last);
    // A day can be both a weekend rest day and a day off, and then it counts in both sets.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (history.calendar.isWeekendRestDay(d))
            p.weekends.insert(d);
        if (history.calendar.kind(d) == DayKind::DayOff)
            p.holidays.insert(d);
    }
    // Only wishes dated inside the month are kept; duties from kReachBack days before the 1st
    // become fixed so rest rules can cross the month's start.
    const QDate reach = first.addDays(-kReachBack);
    for (const FairRota::Wish& w : history.wishes)
        if (w.date >= first && w.date <= last)
            p.wishes << w;
    // Duties on or after the 1st are skipped because the sheet supplies those. A duty can be fixed
    // (within reach) and also counted into the year's load (same year). A December duty before a
    // January month is fixed but not counted, so yearly totals start again each January.
    for (const Duty& d : history.duties) {
        if (d.date >= first)
            continue;
        if (d.date >= reach)
            p.fixed << d;
        if (d.date.year() == p.year) {
            FairRota::Load& load = p.before[d.staffId];
            ++load.total;
            load.weekend += history.calendar.isWeekendRestDay(d.date) ? 1 : 0;
            load.holiday += history.calendar.kind(d.date) == DayKind::DayOff ? 1 : 0;
        }
    }
    // Names come first from each column's rotation, then from filled cells of people not yet
    // named, so a rotation label wins over a cell label for the same person.
    for (int c = 0; c < sheet.postCount(); ++c) {
        for (const RotationEntry& e : sheet.rotation(c))
            if (e.staffId != 0)
                p.names.insert(e.staffId, sheet.label(e));
        for (int d = 1; d <= sheet.dayCount(); ++d)
            if (const SheetCell& k = sheet.cell(d, c); k.staffId != 0 && !p.names.contains(k.staffId))
                p.names.insert(k.staffId, sheet.label({k.name, k.staffId}));
    }
    return p;
}

// The post's people are the column's rotation IDs in order, without zeros or repeats. runDays is
// taken as given; check() and the solver treat these 1-based days as the days needing exactly one
// person.
FairRota::Post postOf(const MonthSheet& sheet, int c, const QList<int>& runDays) {
    FairRota::Post post;
    post.id = sheet.post(c).id;
    post.name = sheet.post(c).name;
    for (const RotationEntry& e : sheet.rotation(c))
        if (e.staffId != 0 && !post.people.contains(e.staffId))
            post.people << e.staffId;
    post.runDays = runDays;
    return post;
}
} // namespace

namespace FairMonth {
// Takes the earlier of 1 January and kReachBack days before the 1st. For March that is 1 January;
// for January 2025 it is 1 December 2024, so rest rules across the new year see December's duties.
QDate historyStart(int year, int month) {
    return std::min(QDate(year, 1, 1), QDate(year, month, 1).addDays(-kReachBack));
}

FairRota::Problem problem(const MonthSheet& sheet, const FairHistory& history, const FairRota::Rules& rules,
                          QList<int>* columns) {
    FairRota::Problem p = baseOf(sheet, history, rules);
    QList<int> built;
    for (int c = 0; c < sheet.postCount(); ++c) {
        // A column is built only when it is unsaved and has no proposal block; otherwise its cells
        // are considered for fixed duties. The inner postSaved test means a blocked unsaved column
        // adds no fixed duties.
        const bool build = !sheet.postSaved(c) && sheet.block(c) == ProposalBlock::None;
        if (!build) {
            // Saved posts stand as the sheet holds them, edits included: those are what will be saved.
            for (int d = 1; d <= sheet.dayCount(); ++d)
                if (const int s = sheet.cell(d, c).staffId; s != 0 && sheet.postSaved(c))
                    p.fixed << Duty{sheet.date(d), sheet.post(c).id, s};
            continue;
        }
        // runDays holds the 1-based day numbers on which this column runs.
        QList<int> runDays;
        for (int d = 1; d <= sheet.dayCount(); ++d)
            if (sheet.runs(d, c))
                runDays << d;
        FairRota::Post post = postOf(sheet, c, runDays);
        // Whose turn the rotation gives each day the post runs: kept where it costs no fairness.
        const QList<RotaDay> turns = sheet.rotationProposal(c);
        // rotation lines up with runDays by index: runDays {2, 5} takes turns[1] and turns[4]. A
        // day past the proposal's end gets 0, which the solver reads as no preferred person.
        for (int d : runDays)
            post.rotation << (d - 1 < turns.size() ? turns[d - 1].person.staffId : 0);
        p.posts << post;
        built << c;
    }
    // columns lists the built column indices in the same order as p.posts.
    if (columns)
        *columns = built;
    return p;
}

QList<int> propose(MonthSheet& sheet, const QList<Duty>& duties) {
    // Each post ID gets one empty entry per day, indexed by day minus one.
    QHash<int, QList<RotationEntry>> byPost;
    for (int c = 0; c < sheet.postCount(); ++c)
        byPost.insert(sheet.post(c).id, QList<RotationEntry>(sheet.dayCount()));
    QSet<int> touched;
    for (const Duty& d : duties) {
        auto it = byPost.find(d.postId);
        // Duties for unknown posts or for another month are ignored; a later duty for the same
        // post and day overwrites an earlier one.
        if (it == byPost.end() || d.date.year() != sheet.year() || d.date.month() != sheet.month())
            continue;
        touched.insert(d.postId);
        (*it)[d.date.day() - 1].staffId = d.staffId;
    }
    QList<int> filled;
    for (int c = 0; c < sheet.postCount(); ++c) {
        // Only posts that received at least one duty are proposed, so other columns are left as
        // they are.
        if (!touched.contains(sheet.post(c).id))
            continue;
        QList<RotationEntry> days = byPost.value(sheet.post(c).id);
        // Each filled day takes its display name from the column's rotation entry with the same
        // staff ID; days without a duty keep ID 0.
        for (RotationEntry& e : days)
            for (const RotationEntry& r : sheet.rotation(c))
                if (e.staffId != 0 && r.staffId == e.staffId)
                    e.name = r.name;
        // A column counts as filled only when proposeColumnWith accepts it.
        if (sheet.proposeColumnWith(c, days))
            filled << c;
    }
    return filled;
}

QList<FairRota::Broken> brokenBySave(const MonthSheet& sheet, const FairHistory& history,
                                     const FairRota::Rules& rules) {
    FairRota::Problem p = baseOf(sheet, history, rules);
    QList<Duty> month;
    for (int c = 0; c < sheet.postCount(); ++c) {
        QList<int> written;
        // Unsaved cells are what a save writes. Every other filled cell becomes fixed, so rules
        // between new and saved duties are still judged.
        for (int d = 1; d <= sheet.dayCount(); ++d) {
            const SheetCell& k = sheet.cell(d, c);
            if (k.unsaved())
                written << d;
            else if (k.staffId != 0)
                p.fixed << Duty{sheet.date(d), sheet.post(c).id, k.staffId};
        }
        if (written.isEmpty())
            continue;
        // A new month is judged whole (every day it runs has its one person); a saved month only on the
        // days changed.
        QList<int> judged = written;
        // An unsaved post is judged on all its run days, so an empty day is reported. A saved post
        // is judged only on its written days: changing day 5 judges just day 5, and old gaps do
        // not block the save.
        if (!sheet.postSaved(c)) {
            judged.clear();
            for (int d = 1; d <= sheet.dayCount(); ++d)
                if (sheet.runs(d, c))
                    judged << d;
        }
        p.posts << postOf(sheet, c, judged);
        for (int d : written)
            month << Duty{sheet.date(d), sheet.post(c).id, sheet.cell(d, c).staffId};
    }
    // Slot rules in check() cover only the posts added here; other posts' duties take part only
    // through the rules between two duties of one person.
    return FairRota::check(p, month);
}

bool refusesSave(const FairRota::Broken& broken) {
    // The department's rest rules and the order of a post are the department's own choices, which a
    // person swapped in by hand may overrule; the rest is never right.
    static const QSet<QString> asked{QStringLiteral("休息天数"), QStringLiteral("每月上限"),
                                     QStringLiteral("间隔天数"), QStringLiteral("不在值班顺序")};
    // Any rule name not in asked refuses the save. This covers the names check() gives for leave,
    // stopped people, empty or doubled slots, two posts in a day and days a post does not run.
    return !asked.contains(broken.rule);
}

FairExplanation explain(const FairRota::Problem& p, const QList<Duty>& month) {
    FairExplanation out;
    // conflicts counts the entries check() returns, one per broken rule instance.
    out.conflicts = int(FairRota::check(p, month).size());
    QHash<int, int> inMonth, weekendIn, holidayIn;
    // count keeps only duties inside the problem's month, so reach-back duties from earlier months
    // stay out; before already holds the year's earlier load.
    const auto count = [&](const Duty& d) {
        if (d.date.year() != p.year || d.date.month() != p.month)
            return;
        ++inMonth[d.staffId];
        weekendIn[d.staffId] += p.weekends.contains(d.date) ? 1 : 0;
        holidayIn[d.staffId] += p.holidays.contains(d.date) ? 1 : 0;
    };
    for (const Duty& d : p.fixed)
        count(d);
    for (const Duty& d : month)
        count(d);

    // People who may stand the same posts form one group, as the solver shares their load.
    QMap<int, int> groupOf; // staff → first post index of the group
    QList<QList<int>> postGroups;
    // Posts are grouped by hand. A post joins every group that already holds one of its active
    // people, and the lowest group index survives. Emptied groups stay as empty lists and are
    // skipped later. E.g. posts 0{A}, 1{B}, 2{A,B}: groups 0 and 1 form, then post 2 folds group 1
    // into 0. Stopped people never link posts.
    for (int i = 0; i < p.posts.size(); ++i) {
        QList<int> joined;
        for (int s : p.posts[i].people)
            if (!p.stopped.contains(s) && groupOf.contains(s) && !joined.contains(groupOf[s]))
                joined << groupOf[s];
        const int g =
            joined.isEmpty() ? int(postGroups.size()) : *std::min_element(joined.begin(), joined.end());
        if (g == postGroups.size())
            postGroups.append(QList<int>{});
        postGroups[g] << i;
        for (int other : joined)
            if (other != g) {
                postGroups[g] << postGroups[other];
                postGroups[other].clear();
                for (auto it = groupOf.begin(); it != groupOf.end(); ++it)
                    if (it.value() == other)
                        it.value() = g;
            }
        for (int s : p.posts[i].people)
            if (!p.stopped.contains(s))
                groupOf[s] = g;
    }
    for (int g = 0; g < postGroups.size(); ++g) {
        if (postGroups[g].isEmpty())
            continue;
        QList<int> people;
        for (auto it = groupOf.cbegin(); it != groupOf.cend(); ++it)
            if (it.value() == g)
                people << it.key();
        // total is the group's duties of the year to the month's end; share splits it evenly, e.g.
        // 30 duties among 4 people gives 7.5 each.
        double total = 0;
        for (int s : people)
            total += p.before.value(s).total + inMonth.value(s);
        FairGroupLine line;
        for (int i : postGroups[g])
            line.posts << p.posts[i].name;
        // smallest starts at INT_MAX so the first person sets it; a group with no active people
        // gets 0 instead.
        line.smallest = INT_MAX;
        for (int s : people) {
            FairPersonLine person{s,
                                  p.names.value(s, QStringLiteral("ID %1").arg(s)),
                                  p.before.value(s).total,
                                  p.before.value(s).total + inMonth.value(s),
                                  people.isEmpty() ? 0 : total / people.size(),
                                  p.before.value(s).weekend + weekendIn.value(s),
                                  p.before.value(s).holiday + holidayIn.value(s)};
            line.largest = std::max(line.largest, person.after);
            line.smallest = std::min(line.smallest, person.after);
            out.people << person;
        }
        if (people.isEmpty())
            line.smallest = 0;
        out.groups << line;
    }
    // A wish is met when being on duty that day matches wanted: a wish for a duty needs one, a
    // wish against needs none.
    QSet<QPair<int, QDate>> onDuty;
    for (const Duty& d : p.fixed)
        onDuty.insert({d.staffId, d.date});
    for (const Duty& d : month)
        onDuty.insert({d.staffId, d.date});
    for (const FairRota::Wish& w : p.wishes) {
        // Only wishes of active people of the built posts are counted.
        if (!groupOf.contains(w.staffId))
            continue;
        ++out.wishes;
        out.wishesMet += onDuty.contains({w.staffId, w.date}) == w.wanted ? 1 : 0;
    }
    return out;
}
} // namespace FairMonth
