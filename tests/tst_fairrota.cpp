#include "core/scheduling/FairMonth.h"
#include "core/scheduling/FairRota.h"

#include <QTest>

using namespace FairRota;

Q_DECLARE_METATYPE(FairRota::Problem)
Q_DECLARE_METATYPE(QList<FairRota::Duty>)

namespace {
QList<int> daysUpTo(int n) {
    QList<int> out;
    for (int d = 1; d <= n; ++d)
        out << d;
    return out;
}

// The month as text: per post, its people by day ("A:1,2,1").
Problem monthOf(int year, int month) {
    Problem p;
    p.year = year;
    p.month = month;
    return p;
}

QStringList texts(const QList<Broken>& broken) {
    QStringList out;
    for (const Broken& b : broken)
        out << b.text;
    return out;
}

QString monthText(const Problem& p, const QList<Duty>& duties) {
    QStringList posts;
    for (const Post& post : p.posts) {
        QStringList people;
        for (int day : post.runDays)
            for (const Duty& d : duties)
                if (d.postId == post.id && d.date.day() == day)
                    people << QString::number(d.staffId);
        posts << post.name + QLatin1Char(':') + people.join(QLatin1Char(','));
    }
    return posts.join(QLatin1Char(' '));
}
// February 2027 of a small department: 夜班 (post 1, order 1→2→3) saved, 白班 (post 2, order 2→3→4)
// not yet, 微生物 (post 3) without an order. 3 is on leave until the 3rd, 4 is no longer in use.
MonthSheet februarySheet() {
    const QList<SheetPost> posts{{1, QStringLiteral("夜班"), QStringLiteral("张三→李四→王五"),
                                  QStringLiteral("1→2→3"), PostPattern::EveryDay},
                                 {2, QStringLiteral("白班"), QStringLiteral("李四→王五→赵六"),
                                  QStringLiteral("2→3→4"), PostPattern::EveryDay},
                                 {3, QStringLiteral("微生物"), QString(), QString(), PostPattern::EveryDay}};
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                            QStringLiteral("赵六")};
    QList<SheetRecord> records;
    for (int d = 1; d <= 28; ++d) {
        const int s = d == 10 ? 2 : 1; // 张三 stands the saved nights but the 10th
        records << SheetRecord{QDate(2027, 2, d), 1, s, names[s - 1], true};
    }
    records << SheetRecord{QDate(2027, 1, 31), 2, 3, names[2], true};
    LeaveEntry leave;
    leave.personId = 3;
    leave.from = QDate(2027, 1, 25);
    leave.to = QDate(2027, 2, 3);
    leave.kind = QStringLiteral("年假");
    const HolidayCalendar calendar({{QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")},
                                    {QDate(2027, 2, 10), DayKind::DayOff, QStringLiteral("春节")}});
    return MonthSheet(2027, 2, posts, records, {1, 2, 3, 4}, calendar, {leave}, {4});
}

FairHistory februaryHistory() {
    FairHistory h;
    h.duties = {{QDate(2026, 12, 31), 2, 3},
                {QDate(2027, 1, 1), 1, 1},
                {QDate(2027, 1, 2), 1, 2},
                {QDate(2027, 1, 15), 2, 3},
                {QDate(2027, 1, 31), 2, 3}};
    h.calendar = HolidayCalendar({{QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")},
                                  {QDate(2027, 2, 10), DayKind::DayOff, QStringLiteral("春节")}});
    return h;
}
} // namespace

class FairRotaTest : public QObject {
    Q_OBJECT

private slots:
    // Small months whose best answer is known: the solver finds it, the checker finds nothing to say
    // about it, and a month that cannot be built names the day or the rule in the way.
    void smallMonths_data() {
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("expected"); // the month, or where nothing can be built the reason's start
        const QDate first(2027, 2, 1);

        Problem two = monthOf(2027, 2);
        two.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(3), {}},
                     {2, QStringLiteral("B"), {1, 2}, daysUpTo(3), {}}};
        two.before = {{1, {5, 0, 0}}, {2, {2, 0, 0}}};
        // Both stand each day, on different posts; the year's loads are already 5 and 2, and stay 3 apart.
        QTest::newRow("two posts, two people") << two << QString();

        Problem leave = monthOf(2027, 2);
        leave.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(4), {}}};
        leave.away[1] = {first, first.addDays(1)};
        QTest::newRow("leave is made up") << leave << QStringLiteral("A:2,2,1,1");

        Problem nobody = monthOf(2027, 2);
        nobody.posts = {{1, QStringLiteral("夜班"), {1}, daysUpTo(3), {}}};
        nobody.away[1] = {first.addDays(1)};
        QTest::newRow("a day nobody may stand") << nobody << QStringLiteral("2月2日 夜班 没有可以值班的人");

        Problem rest = monthOf(2027, 2);
        rest.posts = {{1, QStringLiteral("夜班"), {1, 2}, daysUpTo(4), {1, 2, 1, 1}}};
        rest.rules.freeDaysAfter = {{1, 1}};
        // The rotation would give 1 two nights running; the rest after a night makes them alternate, and
        // the rotation, followed where it costs nothing, decides who starts.
        QTest::newRow("a free day after the night") << rest << QStringLiteral("夜班:1,2,1,2");

        Problem boundary = rest;
        boundary.fixed = {{first.addDays(-1), 1, 1}};
        boundary.before = {{1, {1, 0, 0}}};
        QTest::newRow("rest across the month's start") << boundary << QStringLiteral("夜班:2,1,2,1");

        Problem cap = monthOf(2027, 2);
        cap.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(5), {}}};
        cap.rules.maxPerMonth = 2;
        QTest::newRow("a cap that leaves a day empty")
            << cap << QStringLiteral("值班岗位、请假和休息规则无法同时满足；放宽“每月最多2次”即可排出");

        Problem history = monthOf(2027, 2);
        history.posts = {{1, QStringLiteral("A"), {1, 2, 3}, daysUpTo(3), {1, 2, 3}}};
        history.before = {{1, {10, 0, 0}}, {2, {10, 0, 0}}, {3, {7, 0, 0}}};
        QTest::newRow("the year's share comes first") << history << QStringLiteral("A:3,3,3");

        Problem weekend = monthOf(2027, 2);
        weekend.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(4), {1, 2, 1, 2}}};
        weekend.weekends = {first.addDays(2), first.addDays(3)};
        weekend.before = {{1, {3, 2, 0}}, {2, {3, 0, 0}}};
        // Even totals either way; the weekend days go to the one with fewer weekends.
        QTest::newRow("weekends balanced too") << weekend << QStringLiteral("A:1,1,2,2");

        // A wish outweighs the rotation's order: 1 is spared the 1st, or 2 given it.
        Problem notThen = monthOf(2027, 2);
        notThen.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(2), {1, 2}}};
        notThen.wishes = {{1, first, false}};
        QTest::newRow("a wish not to stand") << notThen << QStringLiteral("A:2,1");
        Problem then = notThen;
        then.wishes = {{2, first, true}};
        QTest::newRow("a wish to stand") << then << QStringLiteral("A:2,1");
        // Not at the cost of a hard rule: 2 is on leave on the 1st.
        Problem onLeave = then;
        onLeave.away[2] = {first};
        QTest::newRow("a wish the rules do not allow") << onLeave << QStringLiteral("A:1,2");

        Problem conflict = monthOf(2027, 2);
        conflict.posts = {{1, QStringLiteral("A"), {1, 2}, daysUpTo(2), {}}};
        conflict.fixed = {{first, 2, 1}}; // 1 stands another post, saved, on the 1st
        QTest::newRow("a saved duty elsewhere that day") << conflict << QStringLiteral("A:2,1");
    }

    void smallMonths() {
        QFETCH(Problem, problem);
        QFETCH(QString, expected);
        const Result r = solve(problem);
        if (expected.isEmpty() || expected.contains(QLatin1Char(':'))) {
            QVERIFY2(r.status == Result::Status::Optimal, qPrintable(r.reason));
            QCOMPARE(texts(check(problem, r.duties)), QStringList{});
            if (!expected.isEmpty())
                QCOMPARE(monthText(problem, r.duties), expected);
            // The same data gives the same month.
            QVERIFY(solve(problem).duties == r.duties);
        } else {
            QCOMPARE(r.status, Result::Status::Infeasible);
            QVERIFY(r.duties.isEmpty());
            QVERIFY2(r.reason.startsWith(expected), qPrintable(r.reason));
        }
    }

    // The checker on months made by hand: each hard rule, named, with the day; saved duties alone are not
    // the month's fault.
    void checkerNamesEachRule_data() {
        QTest::addColumn<QList<Duty>>("month");
        QTest::addColumn<QStringList>("rules");
        const QDate d1(2027, 2, 1), d2(2027, 2, 2), d3(2027, 2, 3);
        QTest::newRow("right") << QList<Duty>{{d1, 1, 1}, {d2, 1, 2}, {d3, 1, 1}} << QStringList{};
        QTest::newRow("empty day") << QList<Duty>{{d1, 1, 1}, {d3, 1, 1}} << QStringList{"无人值班"};
        QTest::newRow("not in the order")
            << QList<Duty>{{d1, 1, 1}, {d2, 1, 4}, {d3, 1, 1}} << QStringList{"不在值班顺序"};
        QTest::newRow("on leave") << QList<Duty>{{d1, 1, 1}, {d2, 1, 3}, {d3, 1, 1}} << QStringList{"请假"};
        QTest::newRow("stopped") << QList<Duty>{{d1, 1, 5}, {d2, 1, 2}, {d3, 1, 1}} << QStringList{"已停用"};
        QTest::newRow("two posts") << QList<Duty>{{d1, 1, 2}, {d2, 1, 1}, {d3, 1, 3}}
                                   << QStringList{"同日两岗"}; // 2 stands post 2 on the 1st, saved
        QTest::newRow("rest after the night")
            << QList<Duty>{{d1, 1, 1}, {d2, 1, 1}, {d3, 1, 2}} << QStringList{"休息天数"};
        QTest::newRow("cap") << QList<Duty>{{d1, 1, 1}, {d2, 1, 2}, {d3, 1, 1}, {d3, 1, 1}}
                             << QStringList{"无人值班", "同日两岗", "每月上限"};
    }

    void checkerNamesEachRule() {
        QFETCH(QList<Duty>, month);
        QFETCH(QStringList, rules);
        Problem p = monthOf(2027, 2);
        p.posts = {{1, QStringLiteral("夜班"), {1, 2, 3, 5}, daysUpTo(3), {}}};
        p.fixed = {{QDate(2027, 2, 1), 2, 2}, {QDate(2027, 1, 31), 1, 3}};
        p.away[3] = {QDate(2027, 2, 2)};
        p.stopped = {5};
        p.rules.freeDaysAfter = {{1, 1}};
        p.rules.maxPerMonth = 2;
        QStringList found;
        for (const Broken& b : check(p, month)) {
            QVERIFY(!b.text.isEmpty());
            if (!found.contains(b.rule))
                found << b.rule;
        }
        std::sort(found.begin(), found.end());
        std::sort(rules.begin(), rules.end());
        QVERIFY2(found == rules, qPrintable(texts(check(p, month)).join(QLatin1Char('|'))));
    }

    // A bigger month: every hard rule holds, checked here independently of the checker.
    void departmentMonth() {
        Problem p = monthOf(2027, 3);
        const QDate first(2027, 3, 1);
        QList<int> everyone;
        for (int s = 1; s <= 30; ++s)
            everyone << s;
        for (int post = 1; post <= 5; ++post)
            p.posts << Post{
                post, QStringLiteral("岗位%1").arg(post), everyone.mid((post - 1) * 4, 14), daysUpTo(31), {}};
        for (int s = 1; s <= 30; s += 7)
            for (int d = 5; d < 12; ++d)
                p.away[s].insert(first.addDays(d));
        p.rules.freeDaysAfter = {{1, 1}};
        p.rules.maxPerMonth = 8;
        const Result r = solve(p, Options{5, {}});
        QVERIFY2(r.status == Result::Status::Optimal || r.status == Result::Status::TimeLimit,
                 qPrintable(r.reason));
        QCOMPARE(r.duties.size(), 5 * 31);
        QHash<QPair<int, QDate>, int> perDay;
        QHash<int, int> perPerson;
        for (const Duty& d : r.duties) {
            QVERIFY(p.posts[d.postId - 1].people.contains(d.staffId));
            QVERIFY(!p.away.value(d.staffId).contains(d.date));
            QCOMPARE(++perDay[qMakePair(d.staffId, d.date)], 1);
            QVERIFY(++perPerson[d.staffId] <= 8);
            if (d.postId == 1)
                QVERIFY(!perDay.contains({d.staffId, d.date.addDays(1)}) || d.date.addDays(1).month() != 3);
        }
        for (const Duty& d : r.duties)
            if (d.postId == 1)
                for (const Duty& e : r.duties)
                    QVERIFY(!(e.staffId == d.staffId && e.date == d.date.addDays(1)));
        QCOMPARE(texts(check(p, r.duties)), QStringList{});
    }

    // The sheet's month as the solver sees it: the unsaved post with an order is built, the saved one and
    // the weeks before the month are fixed, and the year's loads count this year's duties only.
    void problemFromTheSheet() {
        const MonthSheet sheet = februarySheet();
        QList<int> columns;
        FairRota::Rules rules;
        rules.maxPerMonth = 20;
        const Problem p = FairMonth::problem(sheet, februaryHistory(), rules, &columns);
        QCOMPARE(columns, QList<int>{1});
        QCOMPARE(p.posts.size(), 1);
        QCOMPARE(p.posts[0].id, 2);
        QCOMPARE(p.posts[0].people, (QList<int>{2, 3, 4}));
        QCOMPARE(p.posts[0].runDays, daysUpTo(28));
        QList<int> turns;
        for (const RotaDay& d : sheet.rotationProposal(1))
            turns << d.person.staffId;
        QCOMPARE(p.posts[0].rotation, turns);
        QCOMPARE(p.rules.maxPerMonth, 20);
        QCOMPARE(p.stopped, QSet<int>{4});
        QCOMPARE(p.away.value(3), (QSet<QDate>{QDate(2027, 2, 1), QDate(2027, 2, 2), QDate(2027, 2, 3)}));
        QVERIFY(p.weekends.contains(QDate(2027, 2, 6)));
        QVERIFY(!p.weekends.contains(QDate(2027, 2, 10)));
        QCOMPARE(p.holidays, QSet<QDate>{QDate(2027, 2, 10)});
        // 1 January was a holiday, the 2nd a Saturday; last December is another year's.
        QCOMPARE(p.before.value(1).total, 1);
        QCOMPARE(p.before.value(1).holiday, 1);
        QCOMPARE(p.before.value(2).weekend, 1);
        QCOMPARE(p.before.value(3).total, 2);
        int saved = 0, before = 0;
        for (const Duty& d : p.fixed) {
            saved += d.postId == 1 && d.date.month() == 2 ? 1 : 0;
            before += d.date < QDate(2027, 2, 1) ? 1 : 0;
            QVERIFY(d.date >= QDate(2027, 1, 1));
        }
        QCOMPARE(saved, 28);
        QCOMPARE(before, 4);
        QCOMPARE(p.names.value(2), QStringLiteral("李四"));

        // January reaches back across the new year for the rest rules, without counting it to the year.
        const MonthSheet january(2027, 1,
                                 {{2, QStringLiteral("白班"), QStringLiteral("李四→王五"),
                                   QStringLiteral("2→3"), PostPattern::EveryDay}},
                                 {}, {2, 3});
        FairHistory last;
        last.duties = {{QDate(2026, 12, 31), 2, 3}};
        QCOMPARE(FairMonth::historyStart(2027, 1), QDate(2026, 12, 1));
        const Problem j = FairMonth::problem(january, last, {});
        QCOMPARE(j.fixed, (QList<Duty>{{QDate(2026, 12, 31), 2, 3}}));
        QCOMPARE(j.before.value(3).total, 0);
    }

    // The solver's month lands on the sheet as proposals that meet every rule the save checks; a hand edit
    // that puts one person on two posts is refused, a department rule broken only asked about, and a
    // saved month is not blamed for a rule set after it.
    void proposalAndSaveCheck() {
        MonthSheet sheet = februarySheet();
        const FairHistory history = februaryHistory();
        FairRota::Rules rules;
        const Problem p = FairMonth::problem(sheet, history, rules);
        const Result r = solve(p);
        QVERIFY2(r.status == Result::Status::Optimal, qPrintable(r.reason));
        QCOMPARE(FairMonth::propose(sheet, r.duties), QList<int>{1});
        QCOMPARE(sheet.pendingCount(), 28);
        QCOMPARE(sheet.pending().newColumns, QList<int>{1});
        for (int d = 1; d <= 28; ++d) {
            QVERIFY(sheet.cell(d, 1).unsaved());
            QCOMPARE(sheet.cell(d, 1).savedStaffId, 0);
            QVERIFY(!sheet.cell(d, 1).name.isEmpty());
        }
        QVERIFY(sheet.conflicts().isEmpty());
        QCOMPARE(texts(FairMonth::brokenBySave(sheet, history, rules)), QStringList{});
        // 李四 and 王五 share 白班 (赵六 is no longer in use) and end the month even over the year.
        const FairExplanation e = FairMonth::explain(p, r.duties);
        QCOMPARE(e.conflicts, 0);
        QCOMPARE(e.groups.size(), 1);
        QVERIFY(e.groups[0].largest - e.groups[0].smallest <= 1);

        // 李四 also on 白班 the day he stands the saved night: refused.
        MonthSheet edited = sheet;
        QVERIFY(edited.setPerson(10, 1, {QStringLiteral("李四"), 2}));
        QList<Broken> broken = FairMonth::brokenBySave(edited, history, rules);
        QCOMPARE(broken.size(), 1);
        QCOMPARE(broken[0].rule, QStringLiteral("同日两岗"));
        QVERIFY(FairMonth::refusesSave(broken[0]));
        // On leave: refused too.
        edited = sheet;
        QVERIFY(edited.setPerson(2, 1, {QStringLiteral("王五"), 3}));
        broken = FairMonth::brokenBySave(edited, history, rules);
        QCOMPARE(broken.size(), 1);
        QCOMPARE(broken[0].rule, QStringLiteral("请假"));
        QVERIFY(FairMonth::refusesSave(broken[0]));

        // A cap of 10 a month: 张三's 27 saved nights are not the new month's fault; 李四 and 王五 going
        // past it on 白班 is asked about, not refused.
        rules.maxPerMonth = 10;
        broken = FairMonth::brokenBySave(sheet, history, rules);
        QVERIFY(!broken.isEmpty());
        for (const Broken& b : std::as_const(broken)) {
            QCOMPARE(b.rule, QStringLiteral("每月上限"));
            QVERIFY(!FairMonth::refusesSave(b));
        }
        MonthSheet savedOnly = februarySheet();
        QCOMPARE(texts(FairMonth::brokenBySave(savedOnly, history, rules)), QStringList{});
    }

    // Cancelling stops the search and gives no month.
    void cancelStops() {
        Problem p = monthOf(2027, 3);
        QList<int> everyone;
        for (int s = 1; s <= 40; ++s)
            everyone << s;
        for (int post = 1; post <= 7; ++post)
            p.posts << Post{post, QStringLiteral("岗位%1").arg(post), everyone, daysUpTo(31), {}};
        int asked = 0;
        const Result r = solve(p, Options{30, [&] { return ++asked > 1; }});
        QCOMPARE(r.status, Result::Status::Cancelled);
        QVERIFY(r.duties.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FairRotaTest)
#include "tst_fairrota.moc"
