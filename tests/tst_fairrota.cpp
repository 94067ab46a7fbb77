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
