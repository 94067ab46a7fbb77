// Post day-patterns, leave, and the rota that honours both: the rules as plain functions, the stores on a
// real file, and the posts page, the single-post rota and the leave window used as a user uses them.
#include "TestSupport.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveRules.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/PostChange.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/MonthSheet.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/Clock.h"
#include "core/storage/Database.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/masterdata/LeaveWindow.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/SchedulePage.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Declared before the first QFETCH of the type: an optimising build instantiates it there.
Q_DECLARE_METATYPE(LeaveEntry)

namespace {
// October 2025 (国庆 and 中秋, with 9-28 and 10-11 worked) and February 2026 (春节, with 2-14 and 2-28
// worked).
const QList<HolidayMark> kMarks = [] {
    QList<HolidayMark> out;
    for (int d = 1; d <= 8; ++d)
        out.append(
            {QDate(2025, 10, d), DayKind::DayOff, d == 6 ? QStringLiteral("中秋") : QStringLiteral("国庆")});
    for (int d = 15; d <= 23; ++d)
        out.append({QDate(2026, 2, d), DayKind::DayOff, QStringLiteral("春节")});
    out.append({QDate(2025, 9, 28), DayKind::MakeUpWorkday, QStringLiteral("国庆")});
    out.append({QDate(2025, 10, 11), DayKind::MakeUpWorkday, QStringLiteral("国庆")});
    out.append({QDate(2026, 2, 14), DayKind::MakeUpWorkday, QStringLiteral("春节")});
    out.append({QDate(2026, 2, 28), DayKind::MakeUpWorkday, QStringLiteral("春节")});
    return out;
}();

// A, B, C, D with IDs 1–4.
QList<RotationEntry> abcd() {
    return {{QStringLiteral("A"), 1},
            {QStringLiteral("B"), 2},
            {QStringLiteral("C"), 3},
            {QStringLiteral("D"), 4}};
}

LeaveEntry leave(int personId, const QDate& from, const QDate& to,
                 const QString& kind = QStringLiteral("病假")) {
    LeaveEntry e;
    e.personId = personId;
    e.from = from;
    e.to = to;
    e.kind = kind;
    return e;
}

// A month as one character a day: the person's letter, '.' where the post does not run, '?' where it runs
// and nobody is free.
QString shape(const QList<RotaDay>& days) {
    QString out;
    for (const RotaDay& d : days)
        out += !d.runs ? QLatin1Char('.') : d.nobodyFree() ? QLatin1Char('?') : d.person.name.at(0);
    return out;
}

void insertMarks() {
    Database db(QStringLiteral("marks"));
    QVERIFY(db.open(Paths::database()));
    for (const HolidayMark& m : kMarks)
        QVERIFY(
            db.exec(QStringLiteral("INSERT INTO 节假日 (日期,类别,名称) VALUES (?,?,?) ON CONFLICT (日期) DO "
                                   "UPDATE SET 类别=excluded.类别, 名称=excluded.名称"),
                    {m.date.toString(Qt::ISODate),
                     m.kind == DayKind::DayOff ? QStringLiteral("休") : QStringLiteral("班"), m.name}));
}

// Four people on posts 1 and 2, the order A→B→C→D on post 1.
void seedStaff() {
    Database db(QStringLiteral("seed"));
    QVERIFY(db.open(Paths::database()));
    MasterDataStore store(db);
    for (const char* n : {"A", "B", "C", "D"}) {
        StaffRecord s;
        s.name = QString::fromUtf8(n);
        s.onDuty = true;
        s.postIds = QStringLiteral("12");
        QVERIFY(store.addStaff(s));
    }
    QVERIFY(store.saveRotation(1, QStringLiteral("A→B→C→D"), QStringLiteral("1→2→3→4")));
}

QVariant dbValue(const QString& sql, const QVariantList& binds = {}) {
    Database db(QStringLiteral("check"));
    static_cast<void>(db.open(Paths::database()));
    return db.value(sql, binds);
}

bool setPattern(int postId, PostPattern pattern) {
    Database db(QStringLiteral("pattern"));
    static_cast<void>(db.open(Paths::database()));
    MasterDataStore store(db);
    for (PostRecord p : store.posts(false))
        if (p.id == postId) {
            p.pattern = pattern;
            return store.updatePost(p);
        }
    return false;
}

bool addLeave(LeaveEntry e) {
    Database db(QStringLiteral("leave"));
    static_cast<void>(db.open(Paths::database()));
    QString refused;
    return LeaveStore(db).add(&e, &refused);
}

void click(QWidget* w, const QString& name) {
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Types a text key by key; a character no key of a US keyboard gives (年, 月, 日) comes as an input
// method delivers it, a key event carrying the text.
void typeKeys(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types a date into a date box as a user does: everything selected, the date typed over it.
void typeDate(QDateEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeKeys(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}
} // namespace

class LeaveTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Clock::setToday(QDate(2025, 9, 20)); }
    void cleanup() { Clock::setToday({}); }

    // The fixture's holidays are the shipped figures.
    void fixtureAgreesWithShippedFile() {
        QFile file(QStringLiteral(ZBGL_HOLIDAY_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const HolidayMark& m : kMarks)
            QVERIFY2(text.contains(
                         QStringLiteral("%1,%2,%3")
                             .arg(m.date.toString(Qt::ISODate),
                                  m.kind == DayKind::DayOff ? QStringLiteral("休") : QStringLiteral("班"),
                                  m.name)),
                     qPrintable(m.date.toString(Qt::ISODate)));
        QVERIFY(!text.contains(QStringLiteral("2025-10-09,"))); // the first day back is an ordinary day
    }

    // Each pattern over a month with holidays, bridging days off and a worked Saturday.
    void patternDays_data() {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("days"); // the days the post runs
        const auto all = [](int n) {
            QStringList out;
            for (int d = 1; d <= n; ++d)
                out << QString::number(d);
            return out.join(QLatin1Char(','));
        };
        QTest::newRow("每天 Oct 2025") << 0 << 2025 << 10 << all(31);
        QTest::newRow("工作日 Oct 2025: 10-11 worked, 1–8 off")
            << 1 << 2025 << 10 << QStringLiteral("9,10,11,13,14,15,16,17,20,21,22,23,24,27,28,29,30,31");
        QTest::newRow("周末及节假日 Oct 2025")
            << 2 << 2025 << 10 << QStringLiteral("1,2,3,4,5,6,7,8,12,18,19,25,26");
        QTest::newRow("仅节假日 Oct 2025") << 3 << 2025 << 10 << QStringLiteral("1,2,3,4,5,6,7,8");
        QTest::newRow("工作日 Sep 2025: Sunday 9-28 worked")
            << 1 << 2025 << 9
            << QStringLiteral("1,2,3,4,5,8,9,10,11,12,15,16,17,18,19,22,23,24,25,26,28,29,30");
        QTest::newRow("周末及节假日 Sep 2025") << 2 << 2025 << 9 << QStringLiteral("6,7,13,14,20,21,27");
        QTest::newRow("仅节假日 Sep 2025: none") << 3 << 2025 << 9 << QString();
        QTest::newRow("每天 Feb 2026") << 0 << 2026 << 2 << all(28);
        QTest::newRow("工作日 Feb 2026: 2-14 and 2-28 worked")
            << 1 << 2026 << 2 << QStringLiteral("2,3,4,5,6,9,10,11,12,13,14,24,25,26,27,28");
        QTest::newRow("周末及节假日 Feb 2026")
            << 2 << 2026 << 2 << QStringLiteral("1,7,8,15,16,17,18,19,20,21,22,23");
        QTest::newRow("仅节假日 Feb 2026") << 3 << 2026 << 2 << QStringLiteral("15,16,17,18,19,20,21,22,23");
    }
    void patternDays() {
        QFETCH(int, pattern);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, days);
        const RotaRules rules{postPatternFromInt(pattern), HolidayCalendar(kMarks), {}};
        const QList<RotaDay> plan = Rotation::planMonth(abcd(), 0, year, month, rules);
        QCOMPARE(plan.size(), QDate(year, month, 1).daysInMonth());
        QStringList runs;
        for (int d = 1; d <= plan.size(); ++d)
            if (plan[d - 1].runs)
                runs << QString::number(d);
        QCOMPARE(runs.join(QLatin1Char(',')), days);
        // The rotation goes on across the days the post does not run: its run days take A, B, C, D in turn.
        QString order, expected;
        for (const RotaDay& d : plan)
            if (d.runs)
                order += d.person.name;
        for (int i = 0; i < order.size(); ++i)
            expected += QLatin1Char("ABCD"[i % 4]);
        QCOMPARE(order, expected);
    }

    // Leave passes a person over; the one who takes the day is where the rotation goes on from.
    void leaveSkips_data() {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<LeaveEntry>>("leaves");
        QTest::addColumn<QString>("shape"); // October 2025, one character a day
        QTest::newRow("no leave, weekends and holidays")
            << 2 << 0 << QList<LeaveEntry>{} << QStringLiteral("ABCDABCD...A.....BC.....DA.....");
        QTest::newRow("A away 3–5: B takes the 5th, the rotation goes on from B")
            << 2 << 0 << QList<LeaveEntry>{leave(1, QDate(2025, 10, 3), QDate(2025, 10, 5))}
            << QStringLiteral("ABCDBCDA...B.....CD.....AB.....");
        QTest::newRow("B away on the 2nd only: C takes it, D follows")
            << 0 << 0 << QList<LeaveEntry>{leave(2, QDate(2025, 10, 2), QDate(2025, 10, 2))}
            << QStringLiteral("ACDABCDABCDABCDABCDABCDABCDABCD");
        QTest::newRow("two in a row away: the next free one")
            << 3 << 1
            << QList<LeaveEntry>{leave(2, QDate(2025, 10, 1), QDate(2025, 10, 1)),
                                 leave(3, QDate(2025, 9, 30), QDate(2025, 10, 1))}
            << QStringLiteral("DABCDABC.......................");
        QTest::newRow("everybody away: the day stays empty, the turn waits")
            << 3 << 0
            << QList<LeaveEntry>{leave(1, QDate(2025, 10, 2), QDate(2025, 10, 2)),
                                 leave(2, QDate(2025, 10, 2), QDate(2025, 10, 2)),
                                 leave(3, QDate(2025, 10, 2), QDate(2025, 10, 2)),
                                 leave(4, QDate(2025, 10, 2), QDate(2025, 10, 2))}
            << QStringLiteral("A?BCDABC.......................");
        QTest::newRow("leave on a day the post does not run changes nothing")
            << 3 << 0 << QList<LeaveEntry>{leave(2, QDate(2025, 10, 9), QDate(2025, 10, 31))}
            << QStringLiteral("ABCDABCD.......................");
    }
    void leaveSkips() {
        QFETCH(int, pattern);
        QFETCH(int, start);
        QFETCH(QList<LeaveEntry>, leaves);
        QFETCH(QString, shape);
        const RotaRules rules{postPatternFromInt(pattern), HolidayCalendar(kMarks), leaves};
        const QList<RotaDay> plan = Rotation::planMonth(abcd(), start, 2025, 10, rules);
        QCOMPARE(::shape(plan), shape);
        // Whoever was passed over is named on the day, and was on leave that day.
        for (int d = 1; d <= plan.size(); ++d)
            for (const RotationEntry& away : plan[d - 1].skipped)
                QVERIFY(rules.leaveOf(away.staffId, QDate(2025, 10, d)));
    }

    void leaveRefusals_data() {
        QTest::addColumn<LeaveEntry>("entry");
        QTest::addColumn<QString>("refusal"); // a part of the message; empty: accepted
        const LeaveEntry ok = leave(1, QDate(2025, 10, 20), QDate(2025, 10, 22));
        QTest::newRow("accepted") << ok << QString();
        LeaveEntry e = ok;
        e.personId = 0;
        QTest::newRow("no person") << e << QStringLiteral("请选择请假的人员");
        e = ok;
        e.to = QDate(2025, 2, 30);
        QTest::newRow("30 February") << e << QStringLiteral("不是有效的日期");
        e = ok;
        e.from = QDate(2025, 10, 23);
        QTest::newRow("from after to")
            << e << QStringLiteral("开始日期（2025年10月23日）晚于结束日期（2025年10月22日）");
        e = ok;
        e.kind = QStringLiteral("旷工");
        QTest::newRow("unknown kind") << e << QStringLiteral("请选择请假类别");
        e = leave(1, QDate(2025, 10, 5), QDate(2025, 10, 10));
        QTest::newRow("ends on the other's first day")
            << e << QStringLiteral("与〖A〗已登记的请假重叠：2025年10月10日至2025年10月12日（年假）");
        e = leave(1, QDate(2025, 10, 12), QDate(2025, 10, 20));
        QTest::newRow("starts on the other's last day") << e << QStringLiteral("重叠");
        e = leave(1, QDate(2025, 10, 13), QDate(2025, 10, 20));
        QTest::newRow("the day after") << e << QString();
        e = leave(2, QDate(2025, 10, 10), QDate(2025, 10, 12));
        QTest::newRow("somebody else, same days") << e << QString();
        e = leave(1, QDate(2025, 10, 11), QDate(2025, 10, 11));
        e.id = 7;
        QTest::newRow("the entry itself, changed") << e << QString();
    }
    void leaveRefusals() {
        QFETCH(LeaveEntry, entry);
        QFETCH(QString, refusal);
        LeaveEntry other = leave(1, QDate(2025, 10, 10), QDate(2025, 10, 12), QStringLiteral("年假"));
        other.id = 7;
        other.personName = QStringLiteral("A");
        const QString got = LeaveRules::refusal(entry, {other});
        if (refusal.isEmpty())
            QVERIFY2(got.isEmpty(), qPrintable(got));
        else
            QVERIFY2(got.contains(refusal), qPrintable(got));
    }

    // The store checks inside its transaction, writes one history row per write, and refuses a
    // view-only session's write with nothing stored.
    void leaveStore() {
        TestEnv env;
        seedStaff();
        Database db(QStringLiteral("store"));
        QVERIFY(db.open(env.context()));
        LeaveStore store(db);
        LeaveEntry e = leave(2, QDate(2025, 10, 3), QDate(2025, 10, 9));
        e.note = QStringLiteral("住院");
        QString refused;
        QVERIFY(store.add(&e, &refused));
        QVERIFY(e.id > 0);
        LeaveEntry clash = leave(2, QDate(2025, 10, 9), QDate(2025, 10, 10));
        QVERIFY(!store.add(&clash, &refused));
        QVERIFY(refused.contains(QStringLiteral("2025年10月3日至2025年10月9日")));
        e.kind = QStringLiteral("年假");
        e.to = QDate(2025, 10, 8);
        QVERIFY(store.change(e, &refused));
        QCOMPARE(dbValue(QStringLiteral("SELECT 结束 || 类别 FROM 请假 WHERE ID=?"), {e.id}).toString(),
                 QStringLiteral("2025-10-08年假"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='请假'")).toInt(), 2);
        QCOMPARE(dbValue(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 类别='请假' ORDER BY ID DESC"))
                     .toString(),
                 QStringLiteral(
                     "B 病假 2025-10-03 至 2025-10-09（住院） → B 年假 2025-10-03 至 2025-10-08（住院）"));

        AppContext viewer = env.context();
        viewer.viewOnly = true;
        Database ro(QStringLiteral("viewer"));
        QVERIFY(ro.open(viewer));
        QVERIFY(!LeaveStore(ro).remove(e.id));
        QCOMPARE(ro.lastError(), Database::kViewOnlyText);
        QVERIFY(store.remove(e.id));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 请假")).toInt(), 0);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='请假'")).toInt(), 3);
    }

    void postChangeText() {
        PostRecord before{
            5, QStringLiteral("周末白班"), 50, 10, true, QStringLiteral("x"), PostPattern::EveryDay};
        PostRecord after = before;
        QVERIFY(PostChange::text(before, after).isEmpty());
        after.pattern = PostPattern::WeekendsAndHolidays;
        QCOMPARE(PostChange::text(before, after), QStringLiteral("周末白班 排班规律：每天 → 周末及节假日"));
        after.fee = 60;
        QCOMPARE(PostChange::text(before, after),
                 QStringLiteral("周末白班 值班费用：50 → 60；排班规律：每天 → 周末及节假日"));
    }

    // The posts page: the pattern chosen in its drop-down with the mouse and with the keys, saved with
    // its history row, and shown in the grid.
    void postsPagePattern() {
        TestEnv env;
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_值班模式"));
        auto* pattern = child<QComboBox>(&w, QStringLiteral("组合框_排班规律"));
        QCOMPARE(grid->text(0, 6), QStringLiteral("排班规律"));
        QCOMPARE(grid->text(5, 6), QStringLiteral("每天"));
        const int post5 =
            grid->cellData(5, 4).isValid() ? grid->cellData(5, 4).toInt() : grid->text(5, 4).toInt();
        const QString name5 = grid->text(5, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(5, 1)).center());
        QCOMPARE(pattern->currentText(), QStringLiteral("每天"));
        QVERIFY(chooseInCombo(pattern, 2));
        QCOMPARE(pattern->currentText(), QStringLiteral("周末及节假日"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 排班规律 FROM 值班岗位 WHERE ID=?"), {post5}).toInt(), 2);
        QCOMPARE(grid->text(5, 6), QStringLiteral("周末及节假日"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 类别='修改岗位'")).toString(),
                 name5 + QStringLiteral(" 排班规律：每天 → 周末及节假日"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 岗位 FROM 操作记录 WHERE 类别='修改岗位'")).toString(),
                 name5);

        // Another post, by the keys; saving it unchanged writes no history row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 1)).center());
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='修改岗位'")).toInt(), 1);
        QVERIFY(chooseInComboByKeys(pattern, 3));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 值班岗位 WHERE 排班规律=3")).toInt(), 1);
        QCOMPARE(grid->text(2, 6), QStringLiteral("仅节假日"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='修改岗位'")).toInt(), 2);
        // Back on the first post the editor shows its stored pattern.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(5, 2)).center());
        QCOMPARE(pattern->currentText(), QStringLiteral("周末及节假日"));
    }

    // The single-post rota over October 2025 on weekends and holidays with B on leave, saved, and
    // November continued from the last October duty, not from 31 October (a Friday it does not run).
    void scheduleSkipsAndContinues() {
        TestEnv env;
        seedStaff();
        insertMarks();
        QVERIFY(setPattern(1, PostPattern::WeekendsAndHolidays));
        QVERIFY(addLeave(leave(4, QDate(2025, 10, 24), QDate(2025, 10, 26))));
        const QString post = dbValue(QStringLiteral("SELECT 值班岗位 FROM 值班岗位 WHERE ID=1")).toString();
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SchedulePage* page = w.schedulePage();
        auto* posts = child<QComboBox>(page, QStringLiteral("组合框_值班岗位"));
        auto* months = child<QComboBox>(page, QStringLiteral("组合框_月份"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_排班"));
        QVERIFY(chooseInCombo(months, 9));
        QVERIFY(chooseInCombo(posts, posts->findData(1)));
        click(page, QStringLiteral("按钮_软件自动排班"));
        QString got;
        for (int r = 2; r < grid->rowCount(); ++r)
            got += grid->text(r, 1) == QStringLiteral("不排班") ? QStringLiteral(".") : grid->text(r, 1);
        // Rest days 1–8, 12, 18, 19, 25, 26; D is away 24–26, so A takes the 25th and B the 26th.
        QCOMPARE(got, QStringLiteral("ABCDABCD...A.....BC.....AB....."));
        QVERIFY(grid->item(26, 1)->toolTip().contains(QStringLiteral("D请假（病假），由A接替")));
        QVERIFY(child<QLabel>(page, QStringLiteral("标签_排班说明"))
                    ->text()
                    .contains(QStringLiteral("25日 D → A")));
        // A day the post does not run offers nobody to choose.
        doubleClickCell(grid, 2 + 9 - 1, 1);
        QVERIFY(!cellEditor(grid, 2 + 9 - 1, 1));
        click(page, QStringLiteral("按钮_保存排班记录"));
        QVERIFY2(env.last().text.contains(QStringLiteral("保存成功")), qPrintable(env.last().text));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=1")).toInt(), 13);
        QCOMPARE(dbValue(QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 日期='2025-10-25'")).toInt(), 1);

        env.shown.clear();
        QVERIFY(chooseInCombo(months, 10));
        QCOMPARE(env.last().text,
                 QStringLiteral("%1【2025-10-26】值班人员〖B〗\r\n\r\n电脑推算【2025-11-1】值班人员〖C〗")
                     .arg(post));
        QCOMPARE(child<QComboBox>(page, QStringLiteral("组合框_值班人员"))->currentText(),
                 QStringLiteral("C"));
    }

    // The month sheet proposes every post by its own pattern and continues each from its last duty.
    void monthSheetHonoursPatterns() {
        TestEnv env;
        seedStaff();
        {
            Database db(QStringLiteral("order2"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(MasterDataStore(db).saveRotation(2, QStringLiteral("D→C"), QStringLiteral("4→3")));
        }
        QVERIFY(setPattern(1, PostPattern::HolidaysOnly));
        QVERIFY(setPattern(2, PostPattern::Workdays));
        Database db(QStringLiteral("sheet"));
        QVERIFY(db.open(Paths::database()));
        DutyStore duty(db);
        // Post 1 last stood on 2 October (B); post 2 on 31 October (C).
        QList<int> oct(31, 0);
        oct[0] = 1;
        oct[1] = 2;
        bool already = false;
        QVERIFY(duty.saveMonth(1, 2025, 10, oct, &already));
        oct = QList<int>(31, 0);
        oct[30] = 3;
        QVERIFY(duty.saveMonth(2, 2025, 10, oct, &already));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 3);

        QList<SheetPost> posts;
        MasterDataStore master(db);
        for (const PostRecord& p : master.posts(false))
            if (p.id <= 2) {
                const RotationRecord order = master.rotation(p.id);
                posts.append({p.id, p.name, order.names, order.ids, p.pattern});
            }
        MonthSheet sheet(2026, 2, posts, duty.sheetRecords(2026, 2), duty.staffIds(), HolidayCalendar(kMarks),
                         {leave(4, QDate(2026, 2, 16), QDate(2026, 2, 16))});
        QCOMPARE(sheet.proposeUnsaved(), (QList<int>{0, 1}));
        QString holidays, workdays;
        for (int d = 1; d <= 28; ++d) {
            holidays += sheet.runs(d, 0) ? sheet.cell(d, 0).name : QStringLiteral(".");
            workdays += sheet.runs(d, 1) ? sheet.cell(d, 1).name : QStringLiteral(".");
            QCOMPARE(sheet.editable(d, 0), sheet.runs(d, 0));
        }
        QCOMPARE(holidays, QStringLiteral("..............CABCDABCD....."));
        QCOMPARE(workdays, QStringLiteral(".DCDCD..CDCDCD.........CDCDC"));
        QCOMPARE(sheet.cell(16, 0).skipped.size(), 1);
        // Only the run days are written.
        QCOMPARE(sheet.writes().size(), 9 + 16);
    }

    // The month sheet page over October 2025 with both posts on weekends and holidays: the days a post
    // does not run are grey and refuse a double-click and a swap, a record kept from before the pattern
    // changed stays as it was, the day D's leave gave to A says so, and the save writes only run days.
    void monthSheetPageGreysAndMarks() {
        TestEnv env;
        seedStaff();
        insertMarks();
        {
            Database db(QStringLiteral("before"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(MasterDataStore(db).saveRotation(2, QStringLiteral("D→C"), QStringLiteral("4→3")));
            QList<int> oct(31, 0);
            oct[8] = 3; // Thursday 9 October, while post 2 still ran every day
            bool already = false;
            QVERIFY(DutyStore(db).saveMonth(2, 2025, 10, oct, &already));
        }
        QVERIFY(setPattern(1, PostPattern::WeekendsAndHolidays));
        QVERIFY(setPattern(2, PostPattern::WeekendsAndHolidays));
        QVERIFY(addLeave(leave(4, QDate(2025, 10, 24), QDate(2025, 10, 26))));
        Database db(QStringLiteral("sheetPage"));
        QVERIFY(db.open(Paths::database()));
        MonthSheetPage page(db, env.context());
        page.resize(1175, 658);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(chooseInCombo(child<QComboBox>(&page, QStringLiteral("组合框_月份")), 9));
        QCOMPARE(page.sheet().month(), 10);
        QCOMPARE(page.sheet().post(0).id, 1);
        QCOMPARE(page.sheet().post(1).id, 2);
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_全科室月排班"));
        click(&page, QStringLiteral("按钮_一键排全科室"));
        QString got;
        for (int r = 0; r < 31; ++r)
            got += grid->text(r, 3) == QStringLiteral("不排班") ? QStringLiteral(".") : grid->text(r, 3);
        QCOMPARE(got, QStringLiteral("ABCDABCD...A.....BC.....AB....."));
        const QColor grey(232, 232, 232);
        for (const int col : {3, 4}) {
            QCOMPARE(grid->item(8, col)->background().color(), grey);
            QVERIFY2(grid->item(8, col)->toolTip().contains(QStringLiteral("“周末及节假日”，这一天不排班")),
                     qPrintable(grid->item(8, col)->toolTip()));
            doubleClickCell(grid, 8, col);
            QVERIFY(!cellEditor(grid, 8, col));
        }
        QCOMPARE(grid->text(8, 4), QStringLiteral("C"));
        QCOMPARE(grid->item(24, 3)->background().color(), QColor(255, 226, 196));
        QVERIFY2(grid->item(24, 3)->toolTip().contains(QStringLiteral("D请假（病假），由A接替")),
                 qPrintable(grid->item(24, 3)->toolTip()));
        // A run day of the saved post takes a person: C on Saturday 4 October.
        QVERIFY(chooseFromList(grid, 3, 4, 1));
        QCOMPARE(grid->text(3, 4), QStringLiteral("C"));

        // D on post 1's 4th and the kept C on post 2's 9th: a swap would move a duty onto a day off.
        const auto at = [grid](int row, int col) {
            const QModelIndex index = grid->model()->index(row, col);
            grid->scrollTo(index);
            return grid->visualRect(index).center();
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(3, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, at(8, 4));
        click(&page, QStringLiteral("按钮_换班"));
        QVERIFY2(env.last().text.contains(QStringLiteral("不能换班")), qPrintable(env.last().text));
        QCOMPARE(grid->text(3, 3), QStringLiteral("D"));
        QCOMPARE(grid->text(8, 4), QStringLiteral("C"));

        click(&page, QStringLiteral("按钮_保存全部"));
        QVERIFY2(env.last().text.contains(QStringLiteral("保存成功")), qPrintable(env.last().text));
        const QString days = QStringLiteral("SELECT %1 FROM (SELECT 日期, 人员信息ID "
                                            "FROM 值班表 WHERE 值班岗位ID=? ORDER BY 日期) AS t")
                                 .arg(joinedSql(QStringLiteral("substr(日期,9,2)||'='||人员信息ID")));
        QCOMPARE(dbValue(days, {1}).toString(),
                 QStringLiteral("01=1,02=2,03=3,04=4,05=1,06=2,07=3,08=4,12=1,18=2,19=3,25=1,26=2"));
        QCOMPARE(dbValue(days, {2}).toString(), QStringLiteral("04=3,09=3"));
    }

    // Two people named B are told apart by ID in the lists; a leave added in a year the filter hides turns
    // the filter to it instead of seeming lost.
    void leaveWindowSharedNameAndHiddenYear() {
        TestEnv env;
        seedStaff();
        {
            Database db(QStringLiteral("second"));
            QVERIFY(db.open(Paths::database()));
            StaffRecord s;
            s.name = QStringLiteral("B");
            s.onDuty = true;
            QVERIFY(MasterDataStore(db).addStaff(s));
        }
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 9, 20); };
        LeaveWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* person = child<QComboBox>(&w, QStringLiteral("组合框_请假人员"));
        auto* years = child<QComboBox>(&w, QStringLiteral("组合框_筛选年份"));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_请假"));
        QStringList offered;
        for (int i = 0; i < person->count(); ++i)
            offered << person->itemText(i);
        QCOMPARE(offered, (QStringList{QStringLiteral("A"), QStringLiteral("B（ID 2）"), QStringLiteral("C"),
                                       QStringLiteral("D"), QStringLiteral("B（ID 5）")}));
        QCOMPARE(years->currentText(), QStringLiteral("2025"));
        QVERIFY(chooseInCombo(person, 4));
        // Next year's 2 March: the day typed, the year stepped up with the arrow key; the end follows.
        auto* from = child<QDateEdit>(&w, QStringLiteral("日期框_开始"));
        typeDate(from, QStringLiteral("2025年3月2日"));
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Home);
        QTest::keyClick(from, Qt::Key_Up);
        QCOMPARE(child<QDateEdit>(&w, QStringLiteral("日期框_结束"))->date(), QDate(2026, 3, 2));
        click(&w, QStringLiteral("按钮_添加"));
        QVERIFY2(env.last().text.contains(QStringLiteral("登记成功")), qPrintable(env.last().text));
        QCOMPARE(dbValue(QStringLiteral("SELECT 人员信息ID||开始 FROM 请假")).toString(),
                 QStringLiteral("52026-03-02"));
        QCOMPARE(years->currentText(), QStringLiteral("2026"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->text(1, 1), QStringLiteral("B（ID 5）"));
        QCOMPARE(grid->cursorRow(), 1);
    }

    // A leave over days its person is already on duty names those duties and asks: 否 stores nothing, 是
    // stores it. A change onto such days asks the same.
    void leaveOverSavedDutiesAsks() {
        TestEnv env;
        seedStaff();
        {
            Database db(QStringLiteral("duties"));
            QVERIFY(db.open(Paths::database()));
            QList<int> oct;
            for (int d = 0; d < 31; ++d)
                oct << 1 + d % 4; // B on 2, 6, 10 … October
            bool already = false;
            QVERIFY(DutyStore(db).saveMonth(1, 2025, 10, oct, &already));
        }
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 9, 20); };
        LeaveWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* person = child<QComboBox>(&w, QStringLiteral("组合框_请假人员"));
        QVERIFY(chooseInCombo(person, person->findText(QStringLiteral("B"))));
        typeDate(child<QDateEdit>(&w, QStringLiteral("日期框_开始")), QStringLiteral("2025年10月3日"));
        auto* to = child<QDateEdit>(&w, QStringLiteral("日期框_结束"));
        typeDate(to, QStringLiteral("2025年10月11日"));
        env.answers = {MessageBox::No};
        click(&w, QStringLiteral("按钮_添加"));
        QCOMPARE(env.last().text, QStringLiteral("〖B〗在2025年10月3日至2025年10月11日已有 2 个值班：\n"
                                                 "2025年10月6日 检验夜班\n2025年10月10日 检验夜班\n"
                                                 "仍然保存这条请假吗？保存后请调整这些日子的值班人员。"));
        QCOMPARE(env.last().flag, 36);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 请假")).toInt(), 0);
        env.answers = {MessageBox::Yes};
        click(&w, QStringLiteral("按钮_添加"));
        QCOMPARE(env.last().text, QStringLiteral("〖B〗的请假登记成功！"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 结束 FROM 请假")).toString(), QStringLiteral("2025-10-11"));

        // Shortened to days without a duty of B's: no question.
        env.shown.clear();
        typeDate(to, QStringLiteral("2025年10月5日"));
        click(&w, QStringLiteral("按钮_修改"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("〖B〗的请假修改成功！")});
    }

    // The leave window with real clicks and keys: add, the refusals, change, filters, delete after asking.
    void leaveWindow() {
        TestEnv env;
        seedStaff();
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 9, 20); };
        LeaveWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* person = child<QComboBox>(&w, QStringLiteral("组合框_请假人员"));
        auto* from = child<QDateEdit>(&w, QStringLiteral("日期框_开始"));
        auto* to = child<QDateEdit>(&w, QStringLiteral("日期框_结束"));
        auto* kind = child<QComboBox>(&w, QStringLiteral("组合框_请假类别"));
        auto* note = child<QLineEdit>(&w, QStringLiteral("编辑框_备注"));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_请假"));
        QCOMPARE(kind->count(), 7);

        click(&w, QStringLiteral("按钮_添加")); // nobody chosen
        QCOMPARE(env.last().text, QStringLiteral("请选择请假的人员。"));
        QVERIFY(chooseInCombo(person, person->findText(QStringLiteral("B"))));
        typeDate(from, QStringLiteral("2025年10月3日"));
        typeDate(to, QStringLiteral("2025年10月9日"));
        QCOMPARE(from->date(), QDate(2025, 10, 3));
        QCOMPARE(to->date(), QDate(2025, 10, 9));
        QVERIFY(chooseInComboByKeys(kind, 1));
        note->setFocus();
        typeKeys(note, QStringLiteral("住院"));
        click(&w, QStringLiteral("按钮_添加"));
        QCOMPARE(env.last().text, QStringLiteral("〖B〗的请假登记成功！"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 人员信息ID||开始||结束||类别||备注 FROM 请假")).toString(),
                 QStringLiteral("22025-10-032025-10-09病假住院"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->text(1, 1), QStringLiteral("B"));
        QCOMPARE(grid->text(1, 4), QStringLiteral("7"));

        // Overlapping B's own leave: refused, the message names it; the end before the start: refused.
        typeDate(from, QStringLiteral("2025年10月9日"));
        typeDate(to, QStringLiteral("2025年10月12日"));
        click(&w, QStringLiteral("按钮_添加"));
        QCOMPARE(env.last().text,
                 QStringLiteral(
                     "与〖B〗已登记的请假重叠：2025年10月3日至2025年10月9日（病假），请改正后再保存。"));
        typeDate(to, QStringLiteral("2025年10月8日"));
        click(&w, QStringLiteral("按钮_添加"));
        QVERIFY(env.last().text.contains(QStringLiteral("晚于结束日期")));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 请假")).toInt(), 1);
        // Another person's leave on the same days is fine.
        QVERIFY(chooseInCombo(person, person->findText(QStringLiteral("C"))));
        typeDate(to, QStringLiteral("2025年11月2日"));
        click(&w, QStringLiteral("按钮_添加"));
        QCOMPARE(env.last().text, QStringLiteral("〖C〗的请假登记成功！"));
        QCOMPARE(grid->rowCount(), 3); // 2025, whole year

        // Filters: by person, by month.
        auto* filterPerson = child<QComboBox>(&w, QStringLiteral("组合框_筛选人员"));
        auto* filterMonth = child<QComboBox>(&w, QStringLiteral("组合框_筛选月份"));
        QVERIFY(chooseInCombo(filterPerson, filterPerson->findText(QStringLiteral("C"))));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->text(1, 1), QStringLiteral("C"));
        QVERIFY(chooseInCombo(filterPerson, 0));
        QVERIFY(chooseInCombo(filterMonth, filterMonth->findData(11)));
        QCOMPARE(grid->rowCount(), 2); // C's leave reaches into November, B's does not
        QVERIFY(chooseInCombo(filterMonth, 0));

        // Change B's entry: a click on its row loads it; the end moved, saved with its history row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(person->currentText(), QStringLiteral("B"));
        QCOMPARE(to->date(), QDate(2025, 10, 9));
        typeDate(to, QStringLiteral("2025年10月5日"));
        click(&w, QStringLiteral("按钮_修改"));
        QCOMPARE(env.last().text, QStringLiteral("〖B〗的请假修改成功！"));
        QCOMPARE(dbValue(QStringLiteral("SELECT 结束 FROM 请假 WHERE 人员信息ID=2")).toString(),
                 QStringLiteral("2025-10-05"));
        QCOMPARE(grid->text(grid->cursorRow(), 3), QStringLiteral("2025年10月5日"));

        // Delete asks first: 否 keeps it, 是 deletes it.
        env.answers = {MessageBox::No};
        click(&w, QStringLiteral("按钮_删除"));
        QCOMPARE(env.last().text, QStringLiteral("确定要删除〖B〗2025年10月3日至2025年10月5日的病假吗？"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 请假")).toInt(), 2);
        env.answers = {MessageBox::Yes};
        click(&w, QStringLiteral("按钮_删除"));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 请假")).toInt(), 1);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(dbValue(QStringLiteral(
                             "SELECT %1 FROM (SELECT 内容 FROM 操作记录 WHERE 类别='请假' ORDER BY ID) AS t")
                             .arg(joinedSql(QStringLiteral("substr(内容,1,2)"))))
                     .toString(),
                 QStringLiteral("新增,新增,B ,删除"));
        QVERIFY(w.close());
    }

    void leaveWindowViewOnly() {
        TestEnv env;
        seedStaff();
        QVERIFY(addLeave(leave(2, QDate(2025, 10, 3), QDate(2025, 10, 9))));
        AppContext viewer = env.context();
        viewer.viewOnly = true;
        LeaveWindow w(viewer);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char* name : {"按钮_添加", "按钮_修改", "按钮_删除"})
            QVERIFY(!child<QPushButton>(&w, QString::fromUtf8(name))->isEnabled());
        QVERIFY(child<QPushButton>(&w, QStringLiteral("按钮_退出"))->isEnabled());
        QCOMPARE(child<CellGrid>(&w, QStringLiteral("高级表格_请假"))->rowCount(), 2);
    }
};

QTEST_MAIN(LeaveTest)
#include "tst_leave.moc"
