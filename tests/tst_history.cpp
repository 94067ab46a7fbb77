/*
 * Checks the operation history: each store write of duty days, months, sheets, staff, rotation,
 * unit name, post notes or leave must add exactly one row to 操作记录, and a failed write must add
 * none and leave the data as it was. Most tests seed a fresh database through the stores, perform
 * one write, and read back the newest history row by ID. Failure cases compare a snapshot of the
 * other tables before and after. The text builders DutyHistory::sheetSaved and
 * StaffHistory::changed are called directly, and HistoryStore filtering and paging run on
 * hand-recorded rows. HistoryWindow and MainWindow are driven by simulated mouse clicks and key
 * presses, including an Excel export that is read back from disk.
 */
#include "TestSupport.h"
#include "ZipRead.h"
#include "core/accounts/AccountStore.h"
#include "core/history/History.h"
#include "core/history/HistoryStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/StaffHistory.h"
#include "core/scheduling/DutyHistory.h"
#include "core/scheduling/DutyStore.h"
#include "gui/app/MainWindow.h"
#include "gui/history/HistoryWindow.h"
#include "gui/scheduling/DutyAdjustWindow.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolBox>
#include <QTreeWidget>
#include <functional>

namespace {
// Every expected history text names post 1 by this string, so it must equal post 1's name in a
// freshly opened database.
const QString kPost = QStringLiteral("检验夜班"); // post 1 as delivered
// contextOf puts this name on the context, so each test can check the 计算机 column of the rows it
// causes.
const QString kComputer = QStringLiteral("护士站");

// One stored history row, all columns but the ID, in the table's order.
QStringList lastHistoryRow(Database& db) {
    // ORDER BY ID DESC takes the row inserted last, not the one with the latest 时间. An empty table
    // gives an empty list, so callers that index the result assume a row exists.
    Database::Rows q = db.select(QStringLiteral(
        "SELECT 时间,用户,计算机,类别,岗位,日期,人员,内容,原因 FROM 操作记录 ORDER BY ID DESC LIMIT 1"));
    QStringList out;
    if (q.next())
        for (int i = 0; i < 9; ++i)
            out << q.value(i).toString();
    return out;
}

// Tests compare this count before and after a write to prove that exactly one row, or none, was
// added.
int historyCount(Database& db) {
    return db.value(QStringLiteral("SELECT count(*) FROM 操作记录")).toInt();
}

// Everything but the history: what a failed write must leave as it was.
QString dataState(Database& db) {
    // Each query concatenates its table's rows in a fixed order into one string, with '/' between
    // fields and ';' between rows, and the four results are joined with '|'. Any inserted, deleted
    // or altered duty, staff, rotation or unit-name row therefore changes the result.
    QStringList out;
    const QString sep = QStringLiteral(";");
    for (const QString& sql :
         {QStringLiteral("SELECT %1 FROM (SELECT * FROM 值班表 ORDER BY 日期, 值班岗位ID) AS t")
              .arg(joinedSql(QStringLiteral("日期||'/'||值班岗位ID||'/'||人员信息ID"), sep)),
          QStringLiteral("SELECT %1 FROM (SELECT * FROM 人员信息 ORDER BY ID) AS t")
              .arg(joinedSql(QStringLiteral("ID||'/'||姓名||'/'||系数||'/'||值班岗位"), sep)),
          QStringLiteral("SELECT %1 FROM (SELECT * FROM 值班顺序 ORDER BY ID) AS t")
              .arg(joinedSql(QStringLiteral("值班岗位||'/'||值班顺序"), sep)),
          QStringLiteral("SELECT 单位名称 FROM 单位名称")})
        out << db.value(sql).toString();
    return out.join(QLatin1Char('|'));
}

// A date typed into a date box as a user does: every section selected, then the digits.
void typeDate(QDateEdit* edit, const QDate& date) {
    // Clicking four pixels from the left edge of the inner line edit gives the date box focus with
    // the cursor in its first section.
    auto* line = edit->findChild<QLineEdit*>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
    // Home followed by four shifted Right presses extends the selection so that the typed digits
    // replace the whole shown date.
    QTest::keyClick(edit, Qt::Key_Home);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    // The digits go in without separators, e.g. 20270101, and the date box moves from section to
    // section by itself.
    typeKeyByKey(edit, date.toString(QStringLiteral("yyyyMMdd")));
    // Tab moves focus out so the edit is committed and the window reacts as it would after a
    // user's typing.
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Row 0 is the header row (windowFiltersAndExports reads 内容 there), so data starts at row 1.
QStringList gridColumn(CellGrid* grid, int col) {
    QStringList out;
    for (int r = 1; r < grid->rowCount(); ++r)
        out << grid->text(r, col);
    return out;
}
} // namespace

// Each test builds its own TestEnv and Database, so no state carries from one test to the next.
class HistoryTest : public QObject {
    Q_OBJECT

    // 王伟 1, 李娜 2, 张强 3 (张强 on no rotation, without duties); post 1 turns 王伟, 李娜; January 2027 of
    // post 1 alternates 王伟 and 李娜.
    static void seed(Database& db) {
        // On a fresh database the three people get IDs 1, 2 and 3 in this order. All are on duty
        // on post "1" with coefficient 1, but only the first two enter the rotation below.
        MasterDataStore store(db);
        for (const char* n : {"王伟", "李娜", "张强"}) {
            StaffRecord s;
            s.name = QString::fromUtf8(n);
            s.coefficient = 1;
            s.onDuty = true;
            s.postIds = QStringLiteral("1");
            QVERIFY(store.addStaff(s));
        }
        // Names and IDs are given in the same order, one entry per step of the rotation.
        QVERIFY(store.saveRotation(1, QStringLiteral("王伟→李娜"), QStringLiteral("1→2")));
        QList<int> ids;
        // Odd days go to ID 1 and even days to ID 2, so 1 January holds ID 1, 2 January ID 2, and
        // 5 January ID 1.
        for (int d = 1; d <= 31; ++d)
            ids << (d % 2 == 1 ? 1 : 2);
        // saveMonth sets this flag when the month was already saved. Here it is not, because the
        // database is fresh.
        bool already = false;
        QVERIFY(DutyStore(db).saveMonth(1, 2027, 1, ids, &already));
    }

    // The test context is kept as it is apart from the computer name, which every history row
    // records.
    static AppContext contextOf(const TestEnv& env) {
        AppContext c = env.context();
        c.computerName = kComputer;
        return c;
    }

    // A write of each kind, by the number of the data row.
    static bool write(Database& db, int which) {
        // The case numbers are shared by eachWriteLeavesOneRow_data and by the default branch of
        // failedWriteLeavesNothing. Every case runs against the data written by seed.
        DutyStore duty(db);
        MasterDataStore master(db);
        bool already = false;
        SaveClash clash;
        switch (which) {
        case 0:
            // February 2027 has 28 days, all given to ID 2, which the expected text reports as 保存
            // 28 天.
            return duty.saveMonth(1, 2027, 2, QList<int>(28, 2), &already);
        case 1:
            // The reason is padded with spaces, and the expected row holds it without them, so the
            // stored reason is trimmed.
            return duty.updateDayPerson(1, QDate(2027, 1, 5), 2, QStringLiteral("  王伟病假 "));
        case 2:
            // 3 January holds ID 1 and 4 January holds ID 2, matching the people passed here, so
            // the swap goes through.
            return duty.swapDays(1, QDate(2027, 1, 3), 1, QDate(2027, 1, 4), 2, &clash);
        case 3:
            return duty.deleteMonth(1, 2027, 1);
        case 4:
            // Each entry gives a post, a date, the new person and the person the day holds now (0
            // for a day with no record). The first entry changes a saved day of post 1, and the
            // other two add new days on post 2.
            return duty.saveSheet(
                {{1, QDate(2027, 1, 7), 3, 1}, {2, QDate(2027, 1, 1), 1, 0}, {2, QDate(2027, 1, 2), 2, 0}},
                &clash);
        case 5: {
            StaffRecord s;
            s.name = QStringLiteral("赵敏");
            s.duty = QStringLiteral("护士长");
            s.coefficient = 1.5;
            // Each digit of postIds is one post ID, so "12" expands to two posts in the text.
            // onDuty is left unset, and the expected text shows it as 否.
            s.postIds = QStringLiteral("12");
            return master.addStaff(s);
        }
        case 6: {
            // Index 2 of the full staff list is the third person seeded, ID 3.
            StaffRecord s = master.staff(StaffFilter::All).value(2); // 张强
            s.coefficient = 1.25;
            s.title = QStringLiteral("主管技师");
            s.postIds = QStringLiteral("12");
            return master.modifyStaff(s, QStringLiteral("1"));
        }
        case 7:
            // ID 3 has no duty records, so the deletion is allowed (compare case 104, where ID 1
            // has duties).
            return master.deleteStaff(3);
        case 8:
            // The rotation now also includes ID 3, and the text records the old order and the new
            // one.
            return master.saveRotation(1, QStringLiteral("李娜→王伟→张强"), QStringLiteral("2→1→3"));
        case 9:
            // The expected text shows 检验科 as the unit name before this change, i.e. the name a
            // fresh database holds.
            return AccountStore(db).setUnitName(QStringLiteral("检验科（东院）"));
        }
        // An index outside 0 to 9 performs no write and counts as failure.
        return false;
    }

private slots:
    // Runs once before every test, so the resources are loaded before any window is built.
    void initTestCase() { initResources(); }

    // Each kind of write leaves one row, as the connection's user and computer, with the change in words.
    void eachWriteLeavesOneRow_data() {
        QTest::addColumn<int>("which");
        // These six values are compared with row.mid(3). Time, user and computer are checked
        // separately by the test function.
        QTest::addColumn<QStringList>("expected"); // 类别, 岗位, 日期, 人员, 内容, 原因
        const QString post = kPost;
        QTest::newRow("month saved") << 0
                                     << QStringList{QStringLiteral("保存排班"),
                                                    post,
                                                    QStringLiteral("2027-02"),
                                                    QString(),
                                                    QStringLiteral("2027-02 检验夜班：保存 28 天"),
                                                    QString()};
        QTest::newRow("day replaced, with reason")
            << 1
            << QStringList{QStringLiteral("调班"),
                           post,
                           QStringLiteral("2027-01-05"),
                           QStringLiteral("王伟、李娜"),
                           QStringLiteral("2027-01-05 检验夜班：王伟 → 李娜"),
                           QStringLiteral("王伟病假")};
        QTest::newRow("two days swapped")
            << 2
            << QStringList{QStringLiteral("互换"),
                           post,
                           QStringLiteral("2027-01-03、2027-01-04"),
                           QStringLiteral("王伟、李娜"),
                           QStringLiteral("检验夜班 2027-01-03 与 2027-01-04 互换：2027-01-03 王伟 → 李娜，"
                                          "2027-01-04 李娜 → 王伟"),
                           QString()};
        // The deletion text lists every January day as its two-digit number and the person on
        // duty, joined with full-width commas.
        QStringList januaryDays;
        for (int d = 1; d <= 31; ++d)
            januaryDays << QStringLiteral("%1 %2")
                               .arg(d, 2, 10, QLatin1Char('0'))
                               .arg(d % 2 ? QStringLiteral("王伟") : QStringLiteral("李娜"));
        QTest::newRow("month deleted, with who was on duty each day")
            << 3
            << QStringList{QStringLiteral("删除月份"),
                           post,
                           QStringLiteral("2027-01"),
                           QStringLiteral("王伟、李娜"),
                           QStringLiteral("2027-01 检验夜班：删除 31 天值班记录（%1）")
                               .arg(januaryDays.join(QStringLiteral("，"))),
                           QString()};
        QTest::newRow("month sheet saved")
            << 4
            << QStringList{
                   QStringLiteral("保存月排班表"),
                   QString(),
                   QStringLiteral("2027-01"),
                   QStringLiteral("王伟、张强"),
                   QStringLiteral("2027-01 月排班表：新排 急诊检验 2 天；调整 1 天：2027-01-07 检验夜班 "
                                  "王伟 → 张强"),
                   QString()};
        QTest::newRow("person added")
            << 5
            << QStringList{QStringLiteral("新增人员"),
                           QString(),
                           QString(),
                           QStringLiteral("赵敏"),
                           QStringLiteral(
                               "赵敏：职务 护士长，职称 （空），系数 1.5，固定补贴 0，奖金分配 否，是否值班 "
                               "否，值班岗位 检验夜班、急诊检验，停用 否"),
                           QString()};
        QTest::newRow("person changed")
            << 6
            << QStringList{QStringLiteral("修改人员"),
                           QString(),
                           QString(),
                           QStringLiteral("张强"),
                           QStringLiteral("张强：职称 （空） → 主管技师；系数 1 → 1.25；值班岗位 检验夜班 → "
                                          "检验夜班、急诊检验；清空值班顺序：检验夜班、急诊检验"),
                           QString()};
        QTest::newRow("person deleted")
            << 7
            << QStringList{
                   QStringLiteral("删除人员"),
                   QString(),
                   QString(),
                   QStringLiteral("张强"),
                   QStringLiteral("张强：职务 （空），职称 （空），系数 1，固定补贴 0，奖金分配 否，是否值班 "
                                  "是，值班岗位 检验夜班，停用 否"),
                   QString()};
        QTest::newRow("rotation saved")
            << 8
            << QStringList{QStringLiteral("保存值班顺序"),
                           post,
                           QString(),
                           QString(),
                           QStringLiteral("检验夜班：王伟→李娜 改为 李娜→王伟→张强"),
                           QString()};
        QTest::newRow("unit name") << 9
                                   << QStringList{QStringLiteral("单位名称"),
                                                  QString(),
                                                  QString(),
                                                  QString(),
                                                  QStringLiteral("单位名称：检验科 → 检验科（东院）"),
                                                  QString()};
    }
    // Each row seeds its own database, counts the existing history, runs one write and compares
    // the newest row against the data row.
    void eachWriteLeavesOneRow() {
        QFETCH(int, which);
        QFETCH(QStringList, expected);
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(contextOf(env)));
        seed(db);
        const int before = historyCount(db);
        // 时间 is stored only to the second, so the lower bound is taken a second early and the
        // upper bound a second late. Otherwise truncation could put a correct time outside the
        // range.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY2(write(db, which), qPrintable(db.lastError()));
        QCOMPARE(historyCount(db), before + 1);
        const QStringList row = lastHistoryRow(db);
        const QDateTime when = QDateTime::fromString(row[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(when.isValid() && when >= start && when <= QDateTime::currentDateTime().addSecs(1));
        // The user comes from the test context. The write itself passes no user.
        QCOMPARE(row[1], QStringLiteral("管理员"));
        QCOMPARE(row[2], kComputer);
        QCOMPARE(row.mid(3), expected);
    }

    // Once a second 王伟 (ID 4) joins, a row naming either of them names him with his ID, in the person
    // column and in the text; 李娜, whose name no one else holds, stays plain.
    void namesakesToldApart_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("text"); // a part of the row's text
        // Only these six values differ per data row; the test function shares all other set-up.
        QTest::newRow("day replaced") << 0 << QStringLiteral("王伟（ID 1）、王伟（ID 4）")
                                      << QStringLiteral("2027-01-05 检验夜班：王伟（ID 1） → 王伟（ID 4）");
        QTest::newRow("two days swapped")
            << 1 << QStringLiteral("王伟（ID 1）、李娜")
            << QStringLiteral("2027-01-03 王伟（ID 1） → 李娜，2027-01-04 李娜 → 王伟（ID 1）");
        QTest::newRow("month deleted")
            << 2 << QStringLiteral("王伟（ID 1）、李娜") << QStringLiteral("（01 王伟（ID 1），02 李娜，");
        QTest::newRow("month sheet saved")
            << 3 << QStringLiteral("王伟（ID 1）、王伟（ID 4）")
            << QStringLiteral("2027-01-07 检验夜班 王伟（ID 1） → 王伟（ID 4）");
        QTest::newRow("person added") << 4 << QStringLiteral("王伟（ID 4）") << QStringLiteral("王伟：");
        QTest::newRow("person changed")
            << 5 << QStringLiteral("王伟（ID 4）") << QStringLiteral("系数 1 → 2");
        QTest::newRow("person renamed away")
            << 6 << QStringLiteral("王伟（ID 4）、王小伟") << QStringLiteral("姓名 王伟 → 王小伟");
        QTest::newRow("person deleted") << 7 << QStringLiteral("王伟（ID 4）") << QStringLiteral("王伟：");
        QTest::newRow("rotation saved")
            << 9 << QString()
            << QStringLiteral("检验夜班：王伟（ID 1）→李娜 改为 李娜→王伟（ID 4）→王伟（ID 1）");
        // The data rows follow the test function's case numbers, not their own order: leave is
        // case 8 and the rotation case 9.
        QTest::newRow("leave added") << 8 << QStringLiteral("王伟（ID 1）") << QStringLiteral("新增 ");
    }
    // The namesake is added after seed, so every case runs with two people of the same name in the
    // database.
    void namesakesToldApart() {
        QFETCH(int, which);
        QFETCH(QString, person);
        QFETCH(QString, text);
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(contextOf(env)));
        seed(db);
        MasterDataStore master(db);
        StaffRecord namesake;
        namesake.name = QStringLiteral("王伟");
        namesake.coefficient = 1;
        namesake.postIds = QStringLiteral("1");
        int id = 0;
        QVERIFY(master.addStaff(namesake, &id));
        // This confirms that the namesake gets the next ID after the three seeded people. The
        // expected texts depend on ID 4.
        QCOMPARE(id, 4);
        namesake.id = id;
        DutyStore duty(db);
        SaveClash clash;
        bool ok = false;
        switch (which) {
        case 0:
            ok = duty.updateDayPerson(1, QDate(2027, 1, 5), 4, QString());
            break;
        case 1:
            ok = duty.swapDays(1, QDate(2027, 1, 3), 1, QDate(2027, 1, 4), 2, &clash);
            break;
        case 2:
            ok = duty.deleteMonth(1, 2027, 1);
            break;
        case 3:
            ok = duty.saveSheet({{1, QDate(2027, 1, 7), 4, 1}}, &clash);
            break;
        case 4:
            // The namesake's addStaff row is already the newest row, so there is nothing more to
            // write.
            ok = true; // the namesake's own arrival
            break;
        case 5:
            namesake.coefficient = 2;
            ok = master.modifyStaff(namesake, namesake.postIds);
            break;
        case 6:
            namesake.name = QStringLiteral("王小伟");
            // Renaming the namesake to a unique name lists both the old name, still told apart by
            // ID, and the new name in the person column.
            ok = master.modifyStaff(namesake, namesake.postIds);
            break;
        case 7:
            ok = master.deleteStaff(4);
            break;
        case 8: {
            LeaveEntry e;
            e.personId = 1;
            e.from = QDate(2027, 3, 1);
            e.to = QDate(2027, 3, 2);
            e.kind = QStringLiteral("病假");
            QString refused;
            // The leave covers 1 and 2 March for ID 1 only, so the row names only that person,
            // told apart by ID.
            ok = LeaveStore(db).add(&e, &refused);
            break;
        }
        case 9:
            // The names alone cannot tell the two namesakes apart. The IDs 4 and 1 decide which
            // one is meant at each step.
            ok = master.saveRotation(1, QStringLiteral("李娜→王伟→王伟"), QStringLiteral("2→4→1"));
            break;
        }
        QVERIFY2(ok, qPrintable(db.lastError()));
        const QStringList row = lastHistoryRow(db);
        // Column 6 is 人员, and column 7 is 内容, which only has to contain the fragment.
        QCOMPARE(row[6], person);
        QVERIFY2(row[7].contains(text), qPrintable(row[7]));
    }

    // A write that fails leaves no history row and changes nothing: refused by the data itself, by a
    // view-only connection, or because the history row could not be written.
    void failedWriteLeavesNothing_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("how");
        // Cases 0 to 9 run every write of write() once with history refused and once on a
        // view-only connection. Cases 100 and up are refused by the data itself.
        for (int i = 0; i <= 9; ++i)
            QTest::addRow("history refused, write %d", i) << i << QStringLiteral("history refused");
        for (int i = 0; i <= 9; ++i)
            QTest::addRow("view-only, write %d", i) << i << QStringLiteral("view-only");
        QTest::newRow("sheet day saved meanwhile") << 100 << QString();
        QTest::newRow("month already saved") << 101 << QString();
        QTest::newRow("day without a record") << 102 << QString();
        QTest::newRow("month without records") << 103 << QString();
        QTest::newRow("person with duties") << 104 << QString();
        QTest::newRow("swap meanwhile changed") << 105 << QString();
        QTest::newRow("person without a row") << 106 << QString();
    }
    void failedWriteLeavesNothing() {
        QFETCH(int, which);
        QFETCH(QString, how);
        TestEnv env;
        AppContext context = contextOf(env);
        {
            Database seeding(QStringLiteral("seed"));
            QVERIFY(seeding.open(context));
            seed(seeding);
            // The statements from refusingTriggerSql are run on 操作记录 and carry the text "history
            // refused". Each write must then fail because its own history row cannot be stored.
            if (how == QStringLiteral("history refused"))
                for (const QString& sql :
                     refusingTriggerSql(QStringLiteral("refuse"), QStringLiteral("操作记录"),
                                        QStringLiteral("history refused")))
                    QVERIFY(seeding.exec(sql));
        }
        // View-only is set only after seeding, so that seed and the triggers could still be
        // written.
        context.viewOnly = how == QStringLiteral("view-only");
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(context));
        const int before = historyCount(db);
        // The snapshot is taken on the tested connection before the write, for comparison after
        // it.
        const QString state = dataState(db);
        bool ok = true;
        DutyStore duty(db);
        SaveClash clash;
        bool already = false;
        switch (which) {
        case 100: // the second day is already saved: the first one's insert goes too
            ok = duty.saveSheet({{2, QDate(2027, 1, 1), 1, 0}, {1, QDate(2027, 1, 2), 1, 0}}, &clash);
            // The clash must be reported as a new record found already saved, not as a changed
            // person.
            QVERIFY(clash.found() && clash.newRecord);
            break;
        case 101:
            ok = duty.saveMonth(1, 2027, 1, QList<int>(31, 1), &already);
            // seed already saved January for post 1, so the month is refused and the flag is set.
            QVERIFY(already);
            break;
        case 102:
            // Post 2 has no saved 5 January, so there is no record to replace.
            ok = duty.updateDayPerson(2, QDate(2027, 1, 5), 1, QStringLiteral("x"));
            break;
        case 103:
            // March 2027 has no records for post 1.
            ok = duty.deleteMonth(1, 2027, 3);
            break;
        case 104:
            // ID 1 holds duty days from seed, so the deletion is refused.
            ok = MasterDataStore(db).deleteStaff(1);
            break;
        case 105: // 5 January holds 王伟, not 李娜: 3 January, changed first, goes back too
            ok = duty.swapDays(1, QDate(2027, 1, 3), 1, QDate(2027, 1, 5), 2, &clash);
            QVERIFY(clash.found() && clash.date == QDate(2027, 1, 5));
            break;
        case 106: {
            StaffRecord ghost;
            ghost.id = 99;
            ghost.name = QStringLiteral("无名");
            // No person has ID 99, so the modification finds no row to change.
            ok = MasterDataStore(db).modifyStaff(ghost, QString());
            break;
        }
        default:
            ok = write(db, which);
            // A view-only refusal must leave exactly this error text on the connection.
            if (context.viewOnly)
                QCOMPARE(db.lastError(), Database::kViewOnlyText);
            break;
        }
        // Every case, including the partial ones 100 and 105, must report failure, add no history
        // row and leave the other tables unchanged.
        QVERIFY(!ok);
        QCOMPARE(historyCount(db), before);
        QCOMPARE(dataState(db), state);
    }

    // A store's transaction inside another one (the demo fills people in one transaction) is part of it:
    // the inner one's failure undoes only its own statements, the outer one's undoes everything.
    void nestedTransactions() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(contextOf(env)));
        MasterDataStore store(db);
        StaffRecord s;
        s.name = QStringLiteral("甲");
        int id = 0;
        // The lambda returns true, so the outer transaction commits. The inner modifyStaff fails
        // and takes back only its own statements, while addStaff and its history row stay.
        QVERIFY(db.transaction([&] {
            StaffRecord bad = s;
            bad.id = 99; // no such person: the inner transaction fails
            return store.addStaff(s, &id) && !store.modifyStaff(bad, QString());
        }));
        // id is set only when the added person was stored.
        QVERIFY(id > 0);
        QCOMPARE(store.staff(StaffFilter::All).size(), 1);
        QCOMPARE(historyCount(db), 1);
        // The outer lambda returns false after a successful addStaff, so the person and the
        // history row that addStaff wrote are both undone.
        QVERIFY(!db.transaction([&] { return store.addStaff(s) && false; }));
        QCOMPARE(store.staff(StaffFilter::All).size(), 1);
        QCOMPARE(historyCount(db), 1);
        // The connection is out of every transaction again: a plain write stands on its own.
        QVERIFY(store.addStaff(s));
        // The third addStaff commits by itself, so its history row makes the count 2.
        QCOMPARE(historyCount(db), 2);
    }

    // Every changed day keeps the person it had, however many days a save changed; days saved as they
    // were are no change.
    void sheetText_data() {
        QTest::addColumn<int>("changedDays");
        QTest::addColumn<int>("keptDays");
        QTest::addColumn<QString>("expected");
        // No changes, or only changes whose old and new person are equal, give an empty text. A
        // caller can take an empty text to mean there is no change to record.
        QTest::newRow("nothing") << 0 << 0 << QString();
        QTest::newRow("only days kept as they were") << 0 << 3 << QString();
        QTest::newRow("one") << 1 << 0
                             << QStringLiteral("2027-01 月排班表：调整 1 天：2027-01-01 检验夜班 乙 → 甲");
        // 31 changed days plus one kept day: the count says 31, and every changed day is listed
        // with its date, post and old → new person.
        QTest::newRow("a whole month, a day kept")
            << 31 << 1 << QStringLiteral("2027-01 月排班表：调整 31 天：") + [] {
                   QStringList each;
                   for (int d = 1; d <= 31; ++d)
                       each << QStringLiteral("2027-01-%1 检验夜班 乙 → 甲").arg(d, 2, 10, QLatin1Char('0'));
                   return each.join(QStringLiteral("，"));
               }();
    }
    void sheetText() {
        QFETCH(int, changedDays);
        QFETCH(int, keptDays);
        QFETCH(QString, expected);
        // Each SheetChange gives a post, a date, the old person, the new person and a flag, which
        // is false in every entry here.
        QList<DutyHistory::SheetChange> changes;
        for (int d = 1; d <= changedDays; ++d)
            changes.append({kPost, QDate(2027, 1, d), QStringLiteral("乙"), QStringLiteral("甲"), false});
        // Kept days are on another post with the same person before and after, so none of them may
        // appear in the text.
        for (int d = 1; d <= keptDays; ++d)
            changes.append({QStringLiteral("急诊检验"), QDate(2027, 1, d), QStringLiteral("丙"),
                            QStringLiteral("丙"), false});
        QCOMPARE(DutyHistory::sheetSaved(2027, 1, changes), expected);
    }

    // A save that leaves everything as it was succeeds and writes no "X → X" row; the same save with a
    // change writes its row. 注意事项 keep both texts whole.
    void unchangedSaveLeavesNoRow_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("expected"); // the change's row, when there is one
        // Each name's index is the case number in unchangedSaveLeavesNoRow, so "post" is case 6.
        const QStringList names{"unit name", "person", "rotation", "day", "swap", "sheet", "post"};
        for (int i = 0; i < names.size(); ++i)
            QTest::addRow("%s unchanged", qPrintable(names[i])) << i << false << QString();
        QTest::newRow("person changed") << 1 << true << QStringLiteral("王伟：系数 1 → 2");
        QTest::newRow("day changed") << 3 << true << QStringLiteral("2027-01-05 检验夜班：王伟 → 李娜");
        QTest::newRow("notes changed")
            << 6 << true << QStringLiteral("检验夜班 注意事项：“交班前↵核对标本” → （空）");
    }
    void unchangedSaveLeavesNoRow() {
        QFETCH(int, which);
        QFETCH(bool, changes);
        QFETCH(QString, expected);
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(contextOf(env)));
        seed(db);
        MasterDataStore master(db);
        PostRecord post = master.posts(false).first();
        // The notes contain a CRLF line break. The expected text shows it as a single ↵ inside
        // quotes. This post update runs before the count is taken, so its own row is not counted.
        post.notes = QStringLiteral("交班前\r\n核对标本");
        QVERIFY(master.updatePost(post));
        const int before = historyCount(db);
        DutyStore duty(db);
        SaveClash clash;
        bool ok = false;
        switch (which) {
        case 0:
            // The unit name is set to the name it already has.
            ok = AccountStore(db).setUnitName(AccountStore(db).unitName());
            break;
        case 1: {
            StaffRecord s = master.staff(StaffFilter::All).first();
            if (changes)
                s.coefficient = 2;
            ok = master.modifyStaff(s, s.postIds);
            break;
        }
        case 2:
            // This is exactly the rotation seed saved.
            ok = master.saveRotation(1, QStringLiteral("王伟→李娜"), QStringLiteral("1→2"));
            break;
        case 3:
            // 5 January holds ID 1, so passing 1 changes nothing and passing 2 replaces the
            // person.
            ok = duty.updateDayPerson(1, QDate(2027, 1, 5), changes ? 2 : 1, QString());
            break;
        // Both days hold the same person, so exchanging them changes nothing.
        case 4: // 1 and 3 January: 王伟 both
            ok = duty.swapDays(1, QDate(2027, 1, 1), 1, QDate(2027, 1, 3), 1, &clash);
            break;
        case 5:
            // Each entry sets a day to the person it already holds (7 January ID 1, 8 January ID
            // 2).
            ok = duty.saveSheet({{1, QDate(2027, 1, 7), 1, 1}, {1, QDate(2027, 1, 8), 2, 2}}, &clash);
            break;
        case 6:
            if (changes)
                post.notes.clear();
            ok = master.updatePost(post);
            break;
        }
        QVERIFY2(ok, qPrintable(db.lastError()));
        // An unchanged save must still succeed but add no row. A changed save adds exactly one.
        QCOMPARE(historyCount(db), before + (changes ? 1 : 0));
        if (changes)
            QCOMPARE(lastHistoryRow(db).value(7), expected);
    }

    void staffText() {
        StaffRecord a;
        a.name = QStringLiteral("甲");
        a.coefficient = 1;
        // Post 9 is not in the posts map, so it is shown as 岗位9. Post 1 is shown by its name.
        a.postIds = QStringLiteral("19");
        const QHash<int, QString> posts{{1, QStringLiteral("检验夜班")}};
        // Comparing a record with itself gives an empty string.
        QCOMPARE(StaffHistory::changed(a, a, posts), QString());
        StaffRecord b = a;
        b.name = QStringLiteral("甲乙");
        b.disabled = true;
        b.postIds.clear();
        // The text starts with the old name, then lists each changed field as old → new, separated
        // by ；, with an empty post list shown as （空）.
        QCOMPARE(StaffHistory::changed(a, b, posts),
                 QStringLiteral("甲：姓名 甲 → 甲乙；值班岗位 检验夜班、岗位9 → （空）；停用 否 → 是"));
    }

    // Newest first (the later of two in one second first), the period's last day included, the kind and
    // a part of a name matched as typed, one page at a time.
    void storeFilters() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(contextOf(env)));
        // Every row uses post kPost, and its change text is the kind followed by the person, so
        // the results show which rows matched.
        const auto add = [&](const QString& when, const QString& kind, const QString& person) {
            QVERIFY(History::record(db, {kind, kPost, {}, person, kind + person, {}},
                                    QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        };
        // The rows just before and just after January sit one second outside the filtered period.
        add(QStringLiteral("2026-12-31 23:59:59"), QStringLiteral("调班"), QStringLiteral("王伟"));
        add(QStringLiteral("2027-01-01 00:00:00"), QStringLiteral("调班"), QStringLiteral("王伟、李娜"));
        add(QStringLiteral("2027-01-01 00:00:00"), QStringLiteral("互换"), QStringLiteral("李娜"));
        // The name contains % and _, which the person filter must match as ordinary characters.
        add(QStringLiteral("2027-01-31 23:59:59"), QStringLiteral("新增人员"), QStringLiteral("100%_张"));
        add(QStringLiteral("2027-02-01 00:00:00"), QStringLiteral("调班"), QStringLiteral("王伟"));
        HistoryStore store(db);
        const auto changes = [&](const HistoryFilter& f, int limit = -1, int offset = 0) {
            QStringList out;
            for (const HistoryRow& r : store.rows(f, limit, offset))
                out << r.change;
            return out;
        };
        // Brace order is from, to, kind, person. Empty kind and empty person match every row.
        HistoryFilter f{QDate(2027, 1, 1), QDate(2027, 1, 31), {}, {}};
        // The 31 January 23:59:59 row is included. The two rows of 1 January 00:00:00 come out
        // with the one inserted later first.
        QCOMPARE(changes(f), (QStringList{QStringLiteral("新增人员100%_张"), QStringLiteral("互换李娜"),
                                          QStringLiteral("调班王伟、李娜")}));
        QCOMPARE(store.count(f), 3);
        QCOMPARE(store.kinds(f.from, f.to),
                 (QStringList{QStringLiteral("调班"), QStringLiteral("互换"), QStringLiteral("新增人员")}));
        // Limit 1 with offset 1 gives the second newest row of the period.
        QCOMPARE(changes(f, 1, 1), QStringList{QStringLiteral("互换李娜")});
        f.kind = QStringLiteral("调班");
        QCOMPARE(changes(f), QStringList{QStringLiteral("调班王伟、李娜")});
        // The person filter matches part of the column, so "王伟、李娜" counts along with the two
        // single-name rows across December to February.
        f = {QDate(2026, 12, 1), QDate(2027, 2, 28), {}, QStringLiteral("王伟")};
        QCOMPARE(store.count(f), 3);
        // "0%_" matches only the literal text in "100%_张". Were % and _ wildcards, the count for
        // "_" below would include every row.
        f.person = QStringLiteral("0%_");
        QCOMPARE(changes(f), QStringList{QStringLiteral("新增人员100%_张")});
        f.person = QStringLiteral("0%");
        QCOMPARE(store.count(f), 1);
        f.person = QStringLiteral("_");
        QCOMPARE(store.count(f), 1);
    }

    // The window on a real file: filters typed and picked narrow the rows, newest first; the export holds
    // every row the filters give, under a title, in a file named after them.
    void windowFiltersAndExports() {
        TestEnv env;
        AppContext context = contextOf(env);
        // With the clock on 1 March, the window starts on February, which holds only the fifth
        // row.
        context.clock = [] { return QDate(2027, 3, 1); };
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(context));
            int n = 0;
            for (const QDate& d : {QDate(2026, 12, 30), QDate(2027, 1, 2), QDate(2027, 1, 10),
                                   QDate(2027, 1, 20), QDate(2027, 2, 5)}) {
                // Kinds alternate starting with 调班, so rows 1, 3 and 5 are 调班 and rows 2 and 4 are
                // 互换. Only row 3 has the other person.
                const QString kind = n % 2 ? QStringLiteral("互换") : QStringLiteral("调班");
                const QString person = n == 2 ? QStringLiteral("李娜") : QStringLiteral("王伟");
                QVERIFY(History::record(db,
                                        {kind, kPost, d.toString(Qt::ISODate), person,
                                         QStringLiteral("第%1次").arg(++n), QStringLiteral("原因%1").arg(n)},
                                        QDateTime(d, QTime(9, 30))));
            }
        }
        HistoryWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_操作记录"));
        auto* from = child<QDateEdit>(&w, QStringLiteral("日期框_开始日期"));
        auto* to = child<QDateEdit>(&w, QStringLiteral("日期框_结束日期"));
        auto* kind = child<QComboBox>(&w, QStringLiteral("组合框_类别"));
        auto* person = child<QLineEdit>(&w, QStringLiteral("编辑框_人员"));
        QCOMPARE(grid->text(0, 7), QStringLiteral("内容"));
        // The month before the clock's day.
        QCOMPARE(gridColumn(grid, 7), QStringList{QStringLiteral("第5次")});

        typeDate(from, QDate(2027, 1, 1));
        typeDate(to, QDate(2027, 1, 31));
        QCOMPARE(from->date(), QDate(2027, 1, 1));
        QCOMPARE(to->date(), QDate(2027, 1, 31));
        // January holds rows 2, 3 and 4, shown newest first.
        QCOMPARE(gridColumn(grid, 7),
                 (QStringList{QStringLiteral("第4次"), QStringLiteral("第3次"), QStringLiteral("第2次")}));
        QCOMPARE(grid->text(1, 0), QStringLiteral("2027-01-20 09:30:00"));
        QCOMPARE(grid->text(1, 2), kComputer);
        QCOMPARE(grid->text(1, 8), QStringLiteral("原因4"));
        // Column 0's cell data carries the history row's ID, the same one shownRows gives for that
        // row.
        QCOMPARE(grid->cellData(1, 0).toLongLong(), w.shownRows().first().id);
        QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_页码"))->text(),
                 QStringLiteral("第 1/1 页，共 3 条"));

        // The kind box holds 全部 plus the two kinds found in January.
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->itemText(0), QStringLiteral("全部"));
        QVERIFY(chooseInCombo(kind, kind->findText(QStringLiteral("调班"))));
        // Of the January rows only row 3 is 调班.
        QCOMPARE(gridColumn(grid, 7), (QStringList{QStringLiteral("第3次")}));
        QVERIFY(chooseInComboByKeys(kind, 0));
        QCOMPARE(gridColumn(grid, 7).size(), 3);

        // Typing "王" drops row 3, the one row with the other person.
        typeKeyByKey(person, QStringLiteral("王"));
        QCOMPARE(gridColumn(grid, 7), (QStringList{QStringLiteral("第4次"), QStringLiteral("第2次")}));

        const QString file = env.dir.filePath(QStringLiteral("history.xlsx"));
        const auto answer = answerFileDialogWith(file);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("按钮_导出Excel")), Qt::LeftButton);
        QTRY_VERIFY(QFileInfo::exists(file));
        // The suggested file name is built from the person filter and the period.
        QCOMPARE(answer->offered, QStringLiteral("操作记录_王_2027-01-01至2027-01-31.xlsx"));
        QCOMPARE(env.last().text, QStringLiteral("操作记录已导出到：") + file);
        const SheetContent sheet = readSheet(file);
        // Row 1 is a title merged across the nine columns A to I, row 2 holds the headers, and
        // data starts at row 3. No fifth row means exactly the two filtered rows were exported.
        QCOMPARE(sheet.cells.value(QStringLiteral("A1")),
                 QStringLiteral("操作记录 2027-01-01至2027-01-31（人员：王） 共 2 条"));
        QCOMPARE(sheet.merges.value(0), QStringLiteral("A1:I1"));
        QCOMPARE(sheet.cells.value(QStringLiteral("H2")), QStringLiteral("内容"));
        QCOMPARE(sheet.cells.value(QStringLiteral("H3")), QStringLiteral("第4次"));
        QCOMPARE(sheet.cells.value(QStringLiteral("H4")), QStringLiteral("第2次"));
        QCOMPARE(sheet.cells.value(QStringLiteral("I4")), QStringLiteral("原因2"));
        QVERIFY(!sheet.cells.contains(QStringLiteral("A5")));

        // A folder that is not there: the user is told, and no file appears.
        const QString nowhere = env.dir.filePath(QStringLiteral("missing/history.xlsx"));
        // The dialog answers with a path whose folder does not exist, so writing the file must
        // fail.
        answerFileDialogWith(nowhere);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("按钮_导出Excel")), Qt::LeftButton);
        QTRY_VERIFY(env.last().text.startsWith(QStringLiteral("操作记录导出失败：")));
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // Years of history are read a page at a time; the buttons walk the pages.
    void windowPages() {
        TestEnv env;
        AppContext context = contextOf(env);
        context.clock = [] { return QDate(2027, 1, 31); };
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(context));
            // The rows are written one second apart in one transaction. The lambda returns false
            // at the first failed record, which undoes all of them.
            QVERIFY(db.transaction([&] {
                for (int i = 0; i < 2 * HistoryWindow::kPageSize + 5; ++i)
                    if (!History::record(db, {QStringLiteral("调班"), kPost, {}, {}, QString::number(i), {}},
                                         QDateTime(QDate(2027, 1, 10), QTime(8, 0)).addSecs(i)))
                        return false;
                return true;
            }));
        }
        HistoryWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_操作记录"));
        auto* next = child<QPushButton>(&w, QStringLiteral("按钮_下一页"));
        auto* previous = child<QPushButton>(&w, QStringLiteral("按钮_上一页"));
        const int total = 2 * HistoryWindow::kPageSize + 5;
        // One page of rows plus the header row.
        QCOMPARE(grid->rowCount(), HistoryWindow::kPageSize + 1);
        // Newest first: the last row written, numbered total - 1, comes first.
        QCOMPARE(grid->text(1, 7), QString::number(total - 1));
        QVERIFY(!previous->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        // The third page holds the 5 remaining rows plus the header, the last of them row 0, the
        // oldest.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->text(5, 7), QStringLiteral("0"));
        QVERIFY(!next->isEnabled());
        QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_页码"))->text(),
                 QStringLiteral("第 3/3 页，共 %1 条").arg(total));
        QTest::mouseClick(previous, Qt::LeftButton);
        // Back on page 2, which starts one page below the newest row.
        QCOMPARE(grid->text(1, 7), QString::number(total - 1 - HistoryWindow::kPageSize));
    }

    // The whole way a user goes: a day replaced with a reason in DutyAdjustWindow, then found in 操作记录
    // opened from the navigation.
    void reasonFoundInHistory() {
        TestEnv env;
        AppContext context = contextOf(env);
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(context));
            seed(db);
        }
        const QDate today = QDate::currentDate();
        // With the clock on today, the window's default period includes the row written during
        // this test.
        context.clock = [today] { return today; };
        MainWindow main(context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        // This tree leaf opens the duty grid checked below.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0)->child(0));
        auto* records = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));
        // 1 January 2027 is a Friday: its day number stands in row 2, column 5.
        QCOMPARE(records->text(2, 5), QStringLiteral("1"));
        doubleClickCell(records, 2, 5);
        // Double-clicking the day cell opens the adjustment window as a top-level widget. The
        // QPointer shows when it goes away.
        QPointer<DutyAdjustWindow> adjust = topLevel<DutyAdjustWindow>();
        QVERIFY(adjust);
        auto* reason = child<QLineEdit>(adjust, QStringLiteral("编辑框_调班原因"));
        // The reason box must carry an accessible name, and its label must be its buddy.
        QCOMPARE(reason->accessibleName(), QStringLiteral("调班原因"));
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_调班原因"))->buddy(), reason);
        QTest::mouseClick(reason, Qt::LeftButton);
        typeKeyByKey(reason, QStringLiteral("王伟外出学习"));
        QTest::mouseDClick(child<QLabel>(adjust, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
        QVERIFY(chooseInCombo(adjust->personList(), 1)); // 李娜
        // Choosing a person saves the day and closes the adjustment window, which is then deleted.
        QTRY_VERIFY(!adjust);

        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_软件设置"));
        menu->setCurrentIndex(menu->indexOf(list));
        QCOMPARE(list->item(4)->text(), QStringLiteral("操作记录"));
        // The click lands on the centre of the fifth item's rectangle, which opens the history
        // window.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
        QPointer<HistoryWindow> history = topLevel<HistoryWindow>();
        QVERIFY(history);
        auto* grid = child<CellGrid>(history, QStringLiteral("高级表格_操作记录"));
        // The newest row is the day just replaced, with the reason typed and the test context's
        // user.
        QCOMPARE(grid->text(1, 3), QStringLiteral("调班"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("2027-01-01"));
        QCOMPARE(grid->text(1, 7), QStringLiteral("2027-01-01 检验夜班：王伟 → 李娜"));
        QCOMPARE(grid->text(1, 8), QStringLiteral("王伟外出学习"));
        QCOMPARE(grid->text(1, 1), QStringLiteral("管理员"));
        history->close();
        // Closing deletes the history window, so the QPointer becomes null.
        QTRY_VERIFY(!history);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot in
// declaration order.
QTEST_MAIN(HistoryTest)
#include "tst_history.moc"
