/*
 * Checks a month's duties against the hard rules and builds a fair month as a mixed-integer
 * program solved by CBC over Clp. check() judges new duties alone and against fixed ones: post
 * membership, run days, stopped and away people, exactly one person per slot, two posts in a day,
 * rest gaps and a monthly cap. run() makes one binary column per allowed person and slot and adds
 * rest and cap rows. It then adds continuous deviation columns that pull each group's yearly
 * totals, weekends and holidays toward an even share. solve() runs it, passes the result through
 * check(), and when no month exists retries with each rest rule dropped to name the one in the
 * way.
 */
#include "FairRota.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcSolver.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <vector>

namespace FairRota {
namespace {
QString dayText(const QDate& d) {
    return QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
}

// Falls back to an ID label when a person has no name or an empty one.
QString nameOf(const Problem& p, int staffId) {
    const QString name = p.names.value(staffId);
    return name.isEmpty() ? QStringLiteral("ID %1").arg(staffId) : name;
}

// Searches only the posts in p.posts; any other post ID shows as a numbered label.
QString postName(const Problem& p, int postId) {
    for (const Post& post : p.posts)
        if (post.id == postId)
            return post.name;
    return QStringLiteral("岗位%1").arg(postId);
}

// Two duties of one person closer than a rest rule allows: the rule's name and its text, or nothing.
struct TooClose {
    QString rule;
    QString text;
};
// Looks only forward: b must be strictly after a, so callers test both orders. The rest after a's
// post is tried before the general gap, so one pair reports at most one rule. E.g. with
// freeDaysAfter 2 and a on the 3rd, b on the 4th or 5th is too close and the 6th is not.
TooClose tooClose(const Problem& p, const Duty& a, const Duty& b) {
    const qint64 apart = a.date.daysTo(b.date);
    if (apart <= 0)
        return {};
    const int after = p.rules.freeDaysAfter.value(a.postId);
    if (after > 0 && apart <= after)
        return {QStringLiteral("休息天数"),
                QStringLiteral("%1 %2值%3后应休息%4天，%5又值%6")
                    .arg(nameOf(p, a.staffId), dayText(a.date), postName(p, a.postId))
                    .arg(after)
                    .arg(dayText(b.date), postName(p, b.postId))};
    if (p.rules.minFreeDays > 0 && apart <= p.rules.minFreeDays)
        return {QStringLiteral("间隔天数"), QStringLiteral("%1 %2和%3两次值班之间不足%4天")
                                                .arg(nameOf(p, a.staffId), dayText(a.date), dayText(b.date))
                                                .arg(p.rules.minFreeDays)};
    return {};
}
} // namespace

QList<Broken> check(const Problem& p, const QList<Duty>& month) {
    QList<Broken> out;
    const QDate first(p.year, p.month, 1);
    // built maps post IDs to the posts being judged; its pointers point into p.posts.
    QHash<int, const Post*> built;
    for (const Post& post : p.posts)
        built.insert(post.id, &post);

    QHash<QPair<int, QDate>, int> perSlot;
    for (const Duty& d : month) {
        perSlot[{d.postId, d.date}] += 1;
        const Post* post = built.value(d.postId);
        const QString where =
            QStringLiteral("%1 %2：%3").arg(dayText(d.date), postName(p, d.postId), nameOf(p, d.staffId));
        // A duty outside the post's people, or for a post not being judged, is reported as out of
        // order. Only otherwise are the run day and the month tested, so one duty gets at most one
        // of these two reports.
        if (!post || !post->people.contains(d.staffId))
            out << Broken{QStringLiteral("不在值班顺序"), d.date, d.staffId, d.postId,
                          where + QStringLiteral(" 不在该岗位的值班顺序中")};
        else if (!post->runDays.contains(d.date.day()) || d.date.year() != p.year ||
                 d.date.month() != p.month)
            out << Broken{QStringLiteral("非值班日"), d.date, d.staffId, d.postId,
                          where + QStringLiteral("，该岗位这天不值班")};
        // Stopped and away are tested apart from the above, so one duty can add several reports.
        if (p.stopped.contains(d.staffId))
            out << Broken{QStringLiteral("已停用"), d.date, d.staffId, d.postId,
                          where + QStringLiteral(" 已停止使用")};
        if (p.away.value(d.staffId).contains(d.date))
            out << Broken{QStringLiteral("请假"), d.date, d.staffId, d.postId,
                          where + QStringLiteral(" 这天请假")};
    }
    // Every run day of a judged post must hold exactly one duty. Both 0 and 2 or more are reported
    // under the same rule, with staff ID 0.
    for (const Post& post : p.posts)
        for (int day : post.runDays) {
            const QDate date = first.addDays(day - 1);
            const int n = perSlot.value({post.id, date});
            if (n != 1)
                out << Broken{QStringLiteral("无人值班"), date, 0, post.id,
                              n == 0
                                  ? QStringLiteral("%1 %2 没有人值班").arg(dayText(date), post.name)
                                  : QStringLiteral("%1 %2 排了%3个人").arg(dayText(date), post.name).arg(n)};
        }

    // Everybody's duties, saved and new, by person and date: the rules between two duties.
    QMap<int, QList<QPair<Duty, bool>>> byPerson; // staff ID → (duty, new)
    // Fixed duties are included so gaps to saved duties are judged, but pairs where both are fixed
    // are skipped below, so a saved month that already broke a rule does not report it again.
    for (const Duty& d : p.fixed)
        byPerson[d.staffId] << qMakePair(d, false);
    for (const Duty& d : month)
        byPerson[d.staffId] << qMakePair(d, true);
    const QDate last = first.addMonths(1).addDays(-1);
    for (auto it = byPerson.begin(); it != byPerson.end(); ++it) {
        auto& list = it.value();
        // Sorting by date, then post, makes a the earlier duty of each pair, which tooClose needs.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.date, a.first.postId) < std::pair(b.first.date, b.first.postId);
        });
        int inMonth = 0;
        bool anyNew = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto& [a, aNew] = list[i];
            // inMonth counts both fixed and new duties in the month, but the cap is reported only
            // if at least one is new. E.g. cap 4 with three saved and two new duties gives 5 and
            // one report dated the month's last day.
            if (a.date >= first && a.date <= last) {
                ++inMonth;
                anyNew = anyNew || aNew;
            }
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                const auto& [b, bNew] = list[j];
                if (!aNew && !bNew)
                    continue;
                // A same-day pair skips the rest rules; tooClose would give nothing for zero days
                // apart.
                if (a.date == b.date) {
                    out << Broken{QStringLiteral("同日两岗"), a.date, a.staffId, b.postId,
                                  QStringLiteral("%1 %2同时排在%3和%4")
                                      .arg(nameOf(p, a.staffId), dayText(a.date), postName(p, a.postId),
                                           postName(p, b.postId))};
                    continue;
                }
                const TooClose close = tooClose(p, a, b);
                if (!close.rule.isEmpty())
                    out << Broken{close.rule, b.date, a.staffId, b.postId, close.text};
            }
        }
        if (p.rules.maxPerMonth > 0 && anyNew && inMonth > p.rules.maxPerMonth)
            out << Broken{QStringLiteral("每月上限"), last, it.key(), 0,
                          QStringLiteral("%1 本月值班%2次，超过每月%3次的上限")
                              .arg(nameOf(p, it.key()))
                              .arg(inMonth)
                              .arg(p.rules.maxPerMonth)};
    }
    // stable_sort orders by date alone and keeps the order of reports within one date.
    std::stable_sort(out.begin(), out.end(),
                     [](const Broken& a, const Broken& b) { return a.date < b.date; });
    return out;
}

namespace {
// Stops the search when the caller cancels; CBC hands each copy of its model a clone.
class Stopper : public CbcEventHandler {
public:
    Stopper(std::function<bool()> cancelled, std::shared_ptr<bool> stopped)
        : m_cancelled(std::move(cancelled)), m_stopped(std::move(stopped)) {}
    // Returns stop as soon as the cancel callback says so. The shared flag lets run() tell a
    // cancel from a time-out or a failure.
    CbcAction event(CbcEvent) override {
        if (m_cancelled && m_cancelled()) {
            *m_stopped = true;
            return stop;
        }
        return noAction;
    }
    // The clone copies the callback and the shared_ptr, so every copy sets the same flag.
    CbcEventHandler* clone() const override { return new Stopper(*this); }

private:
    std::function<bool()> m_cancelled;
    std::shared_ptr<bool> m_stopped;
};

// One column of the program: binary columns name a person on a post's day; continuous columns
// added later carry a default Var.
struct Var {
    int post = 0; // index into Problem::posts
    int day = 0;
    int staffId = 0;
};

// The rows of the program, written one at a time.
struct Rows {
    // starts begins at 0 and gains each row's end offset, the row-ordered layout CoinPackedMatrix
    // reads: row r spans starts[r] up to starts[r+1].
    QList<int> starts{0};
    QList<int> columns;
    QList<double> values;
    QList<double> lower, upper;
    // lo and up bound the row's weighted sum; -inf or inf make it one-sided.
    void add(const QList<QPair<int, double>>& terms, double lo, double up) {
        for (const auto& [c, v] : terms) {
            columns << c;
            values << v;
        }
        starts << int(columns.size());
        lower << lo;
        upper << up;
    }
};

// Union-find root lookup with path halving. An ID absent from parent is its own root and is not
// inserted.
int find(QHash<int, int>& parent, int x) {
    while (parent.value(x, x) != x)
        x = parent[x] = parent.value(parent[x], parent[x]);
    return x;
}

// solve() compares the reason with this text to know the month was proven infeasible, rather than
// a slot having nobody.
const QString kNoWay = QStringLiteral("值班岗位、请假和休息规则无法同时满足");

// Weights of the objective: fairness of the year's totals first, then weekends and holidays, then the
// month's spread, and the rotation's order only where it costs nothing else.
// A wish outweighs a few steps away from the rotation, which would otherwise never let one be met.
constexpr double kTotal = 1000, kTotalMax = 2000, kSpecial = 300, kSpecialMax = 600, kSpread = 10, kWish = 4,
                 kRotation = 1;

Result run(const Problem& p, const Options& options) {
    Result r;
    const QDate first(p.year, p.month, 1);
    const int days = first.daysInMonth();
    const double inf = COIN_DBL_MAX;

    // Saved duties by person: the month's count, and what they forbid around them.
    QHash<int, QList<Duty>> fixedOf;
    // Only fixed duties inside the month count toward the cap and the target loads; earlier ones
    // only forbid days near them.
    QHash<int, int> fixedInMonth, fixedWeekend, fixedHoliday;
    for (const Duty& d : p.fixed) {
        fixedOf[d.staffId] << d;
        if (d.date >= first && d.date.year() == p.year && d.date.month() == p.month) {
            ++fixedInMonth[d.staffId];
            fixedWeekend[d.staffId] += p.weekends.contains(d.date) ? 1 : 0;
            fixedHoliday[d.staffId] += p.holidays.contains(d.date) ? 1 : 0;
        }
    }
    // Prefilters columns. A person who is away, stopped, already at the cap with saved duties, or
    // on duty that day or within a rest gap of a saved duty in either direction gets no column. So
    // no rows are needed against fixed duties.
    const auto allowed = [&](int postId, const QDate& date, int staffId) {
        if (p.stopped.contains(staffId) || p.away.value(staffId).contains(date))
            return false;
        if (p.rules.maxPerMonth > 0 && fixedInMonth.value(staffId) >= p.rules.maxPerMonth)
            return false;
        const Duty mine{date, postId, staffId};
        for (const Duty& f : fixedOf.value(staffId))
            if (f.date == date || !tooClose(p, f, mine).rule.isEmpty() ||
                !tooClose(p, mine, f).rule.isEmpty())
                return false;
        return true;
    };

    QHash<QPair<int, QDate>, bool> wishOf; // (staff, date) → wants a duty
    for (const Wish& w : p.wishes)
        wishOf.insert({w.staffId, w.date}, w.wanted);

    QList<Var> vars;
    QList<double> cost;
    QHash<QPair<int, int>, QList<int>> byPersonDay; // (staff, day) → columns
    QHash<int, QList<int>> byPerson;
    Rows rows;
    for (int pi = 0; pi < p.posts.size(); ++pi) {
        const Post& post = p.posts[pi];
        for (int i = 0; i < post.runDays.size(); ++i) {
            const int day = post.runDays[i];
            const QDate date = first.addDays(day - 1);
            // Without a rotation entry, or with 0, no column pays the rotation cost.
            const int turn = i < post.rotation.size() ? post.rotation[i] : 0;
            QList<QPair<int, double>> slot;
            for (int s : post.people) {
                if (!allowed(post.id, date, s))
                    continue;
                const int c = int(vars.size());
                vars << Var{pi, day, s};
                const auto wish = wishOf.constFind({s, date});
                // A wanted duty costs -kWish and an unwanted one +kWish, so one wish outweighs up
                // to three off-turn days at kRotation each.
                const double wishCost = wish == wishOf.cend() ? 0 : *wish ? -kWish : kWish;
                cost << (turn != 0 && s != turn ? kRotation : 0) + wishCost;
                byPersonDay[{s, day}] << c;
                byPerson[s] << c;
                slot << qMakePair(c, 1.0);
            }
            // A slot with no allowed person ends the run with a reason naming its day and post,
            // before CBC is called.
            if (slot.isEmpty()) {
                r.status = Result::Status::Infeasible;
                r.reason = QStringLiteral("%1 %2 没有可以值班的人：值班顺序中的人这天都在请假、已停用、"
                                          "已有值班或须休息")
                               .arg(dayText(date), post.name);
                return r;
            }
            // Each slot row sums to exactly one.
            rows.add(slot, 1, 1);
        }
    }
    const auto dutiesOn = [&](int s, int day) { return byPersonDay.value({s, day}); };

    // One post a day; the rest after a post; the days between two duties; the month's cap.
    for (auto it = byPersonDay.cbegin(); it != byPersonDay.cend(); ++it)
        if (it.value().size() > 1) {
            // A person with columns on two posts the same day may take at most one of them.
            QList<QPair<int, double>> terms;
            for (int c : it.value())
                terms << qMakePair(c, 1.0);
            rows.add(terms, -inf, 1);
        }
    // The rest after a column's post forbids the same person on each of the next after days, as
    // one pairwise row per other column. E.g. after 1 on day 10 pairs it with each of the person's
    // columns on day 11.
    for (int c = 0; c < vars.size(); ++c) {
        const int after = p.rules.freeDaysAfter.value(p.posts[vars[c].post].id);
        for (int t = 1; t <= after && vars[c].day + t <= days; ++t)
            for (int other : dutiesOn(vars[c].staffId, vars[c].day + t))
                rows.add({{c, 1.0}, {other, 1.0}}, -inf, 1);
    }
    for (auto it = byPerson.cbegin(); it != byPerson.cend(); ++it) {
        const int s = it.key();
        const int k = p.rules.minFreeDays;
        // Each window of k+1 days, cut at the month's end, holds at most one duty, so two duties
        // end up more than k days apart, matching tooClose's apart <= k. E.g. k 2 gives windows
        // 1-3, 2-4, and so on.
        for (int w = 1; k > 0 && w + k <= days + k - 1 && w <= days; ++w) {
            QList<QPair<int, double>> terms;
            for (int d = w; d <= std::min(days, w + k); ++d)
                for (int c : dutiesOn(s, d))
                    terms << qMakePair(c, 1.0);
            if (terms.size() > 1)
                rows.add(terms, -inf, 1);
        }
        // The cap row is added only when the person's columns could exceed what remains after
        // saved duties.
        if (p.rules.maxPerMonth > 0 && it.value().size() > p.rules.maxPerMonth - fixedInMonth.value(s)) {
            QList<QPair<int, double>> terms;
            for (int c : it.value())
                terms << qMakePair(c, 1.0);
            rows.add(terms, -inf, p.rules.maxPerMonth - fixedInMonth.value(s));
        }
    }

    // Groups of people who may stand the same posts share their posts' duties evenly over the year.
    QHash<int, int> parent;
    // Each active person of a post is linked to the root of the post's first person, so people who
    // share any post end up in one group.
    for (const Post& post : p.posts)
        for (int s : post.people)
            if (!p.stopped.contains(s))
                parent[find(parent, s)] = find(parent, post.people.constFirst());
    struct Group {
        QList<int> people;
        double total = 0, weekend = 0, holiday = 0;
    };
    QMap<int, Group> groups;
    // Group sums start with everyone's load before the month plus their saved duties in it.
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        Group& g = groups[find(parent, it.key())];
        const int s = it.key();
        g.people << s;
        const Load load = p.before.value(s);
        g.total += load.total + fixedInMonth.value(s);
        g.weekend += load.weekend + fixedWeekend.value(s);
        g.holiday += load.holiday + fixedHoliday.value(s);
    }
    // Each run day of a post adds one to its group, so the group total is the year's duties to the
    // month's end; weekends and holidays are counted the same way.
    for (const Post& post : p.posts) {
        if (post.people.isEmpty())
            continue;
        Group& g = groups[find(parent, post.people.constFirst())];
        for (int day : post.runDays) {
            const QDate date = first.addDays(day - 1);
            g.total += 1;
            g.weekend += p.weekends.contains(date) ? 1 : 0;
            g.holiday += p.holidays.contains(date) ? 1 : 0;
        }
    }
    const auto addColumn = [&](double c) {
        vars << Var{};
        cost << c;
        return int(vars.size()) - 1;
    };
    // Columns from here on are continuous; only the earlier ones are set integer with upper bound
    // 1.
    const int firstContinuous = int(vars.size());
    for (const Group& g : std::as_const(groups)) {
        // Per group, one column each for total, weekend and holiday bounds the largest deviation
        // in the group, costed kTotalMax and kSpecialMax.
        std::array<int, 3> maxima{addColumn(kTotalMax), addColumn(kSpecialMax), addColumn(kSpecialMax)};
        for (int s : g.people) {
            const Load load = p.before.value(s);
            const double have[3] = {double(load.total + fixedInMonth.value(s)),
                                    double(load.weekend + fixedWeekend.value(s)),
                                    double(load.holiday + fixedHoliday.value(s))};
            // The target is the even share. E.g. a group total of 30 over 4 people gives 7.5; a
            // person with 6 before and two new duties deviates by 0.5.
            const double target[3] = {g.total / g.people.size(), g.weekend / g.people.size(),
                                      g.holiday / g.people.size()};
            for (int k = 0; k < 3; ++k) {
                const int e = addColumn(k == 0 ? kTotal : kSpecial);
                QList<QPair<int, double>> terms;
                for (int c : byPerson.value(s)) {
                    const QDate date = first.addDays(vars[c].day - 1);
                    if (k == 0 || (k == 1 && p.weekends.contains(date)) ||
                        (k == 2 && p.holidays.contains(date)))
                        terms << qMakePair(c, 1.0);
                }
                // |have + terms − target| ≤ e, and e ≤ the group's largest.
                QList<QPair<int, double>> up = terms, down = terms;
                up << qMakePair(e, -1.0);
                down << qMakePair(e, 1.0);
                // These two rows make e at least the absolute deviation, and e's positive cost
                // keeps it no larger. The third row lifts the group's maximum column above each e.
                rows.add(up, -inf, target[k] - have[k]);
                rows.add(down, target[k] - have[k], inf);
                rows.add({{e, 1.0}, {maxima[k], -1.0}}, -inf, 0);
            }
        }
    }
    // Spread: three duties' days in a row are worth a penalty for each duty beyond the first.
    if (p.rules.minFreeDays < 2)
        for (auto it = byPerson.cbegin(); it != byPerson.cend(); ++it)
            for (int w = 1; w + 2 <= days; ++w) {
                // With minFreeDays 2 or more, no three-day window can hold two duties, so this
                // step is skipped. Otherwise each window with two or more possible duties gets a
                // penalty column that must cover each duty beyond the first; two duties in days
                // 4-6 force it to 1.
                QList<QPair<int, double>> terms;
                for (int d = w; d <= w + 2; ++d)
                    for (int c : dutiesOn(it.key(), d))
                        terms << qMakePair(c, 1.0);
                if (terms.size() < 2)
                    continue;
                terms << qMakePair(addColumn(kSpread), -1.0);
                rows.add(terms, -inf, 1);
            }

    const int columns = int(vars.size());
    // false marks the arrays as row-ordered, matching Rows, with columns as the minor dimension;
    // starts alone gives each row's extent.
    CoinPackedMatrix matrix(false, columns, int(rows.lower.size()), int(rows.values.size()),
                            rows.values.constData(), rows.columns.constData(), rows.starts.constData(),
                            nullptr);
    // Binary columns get upper bound 1; continuous ones are bounded only below, by 0.
    QList<double> colLower(columns, 0.0), colUpper(columns, inf);
    for (int c = 0; c < firstContinuous; ++c)
        colUpper[c] = 1;
    OsiClpSolverInterface solver;
    solver.messageHandler()->setLogLevel(0);
    solver.loadProblem(matrix, colLower.constData(), colUpper.constData(), cost.constData(),
                       rows.lower.constData(), rows.upper.constData());
    for (int c = 0; c < firstContinuous; ++c)
        solver.setInteger(c);

    CbcModel model(solver);
    CbcSolverUsefulData data;
    CbcMain0(model, data);
    model.setLogLevel(0);
    auto stopped = std::make_shared<bool>(false);
    Stopper stopper(options.cancelled, stopped);
    model.passInEventHandler(&stopper);
    const QByteArray seconds = QByteArray::number(options.seconds);
    // These are CBC command-line arguments: no log, a time limit in seconds, and for firstMonth a
    // stop at the first solution found.
    std::vector<const char*> argv{"zbgl", "-log", "0", "-sec", seconds.constData()};
    if (options.firstMonth)
        argv.insert(argv.end(), {"-maxSolutions", "1"});
    argv.insert(argv.end(), {"-solve", "-quit"});
    CbcMain1(
        int(argv.size()), argv.data(), model, [](CbcModel*, int) { return 0; }, data);

    // A cancel returns before any solution is read, even if one was found.
    if (*stopped) {
        r.status = Result::Status::Cancelled;
        return r;
    }
    const double* best = model.bestSolution();
    // With no solution, a proven infeasible month gets kNoWay so solve() can look for the rule in
    // the way; otherwise time ran out or the search failed.
    if (!best) {
        r.status = model.isProvenInfeasible() ? Result::Status::Infeasible : Result::Status::Failed;
        r.reason = model.isProvenInfeasible()
                       ? kNoWay
                       : QStringLiteral("在%1秒内没有找到满足全部规则的排班").arg(options.seconds);
        return r;
    }
    // Binary columns above 0.5 become duties; the continuous columns are not read.
    for (int c = 0; c < firstContinuous; ++c)
        if (best[c] > 0.5)
            r.duties << Duty{first.addDays(vars[c].day - 1), p.posts[vars[c].post].id, vars[c].staffId};
    std::sort(r.duties.begin(), r.duties.end(), [](const Duty& a, const Duty& b) {
        return std::pair(a.date, a.postId) < std::pair(b.date, b.postId);
    });
    if (model.isProvenOptimal()) {
        r.status = Result::Status::Optimal;
    } else {
        r.status = Result::Status::TimeLimit;
        const double value = model.getObjValue();
        const double bound = model.getBestPossibleObjValue();
        // gap is the relative distance between the found value and the bound, e.g. about 0.09 for
        // 110 against 100; a value near zero gives 0.
        r.gap = std::abs(value) > 1e-9 ? std::max(0.0, (value - bound) / std::abs(value)) : 0.0;
    }
    return r;
}
} // namespace

Result solve(const Problem& problem, const Options& options) {
    Result r = run(problem, options);
    if (!r.duties.isEmpty()) {
        // The program's month passes the same checker as any other before it is shown.
        if (const QList<Broken> broken = check(problem, r.duties); !broken.isEmpty())
            return Result{
                Result::Status::Failed, {}, 0, QStringLiteral("排班结果未通过检查：") + broken[0].text};
        return r;
    }
    // Only a proven infeasible month is probed further; a slot without anyone already has its own
    // reason.
    if (r.status != Result::Status::Infeasible || r.reason != kNoWay)
        return r;
    // Which rest rule stands in the way: the month is tried again without each.
    QStringList rules;
    // Each retry copies the problem with one rule relaxed and allows at most 2 seconds; the rule
    // is named when the relaxed run returns duties.
    const auto without = [&](const QString& name, auto change) {
        Problem loose = problem;
        change(loose.rules);
        Options quick = options;
        quick.seconds = std::min(options.seconds, 2.0);
        if (!run(loose, quick).duties.isEmpty())
            rules << name;
    };
    if (problem.rules.maxPerMonth > 0)
        without(QStringLiteral("每月最多%1次").arg(problem.rules.maxPerMonth),
                [](Rules& x) { x.maxPerMonth = 0; });
    if (problem.rules.minFreeDays > 0)
        without(QStringLiteral("两次值班至少间隔%1天").arg(problem.rules.minFreeDays),
                [](Rules& x) { x.minFreeDays = 0; });
    if (!problem.rules.freeDaysAfter.isEmpty())
        without(QStringLiteral("值班后休息"), [](Rules& x) { x.freeDaysAfter.clear(); });
    // The rules found are appended to the reason, joined as alternatives.
    if (!rules.isEmpty())
        r.reason += QStringLiteral("；放宽“%1”即可排出").arg(rules.join(QStringLiteral("”或“")));
    return r;
}
} // namespace FairRota
