/*
 * Tests the holiday calendar end to end: the shipped holiday file and its CSV reader and writer,
 * the store that marks, clears, imports and exports a year while writing history rows, schema
 * seeding and upgrading, and the windows and pages that show holidays. The helpers in the
 * anonymous namespace read the 节假日 table and the 操作记录 history directly through Database, and they
 * find calendar cells by the date kept in Qt::UserRole. This lets each test check both what a
 * widget shows and what was stored. The seed helpers write through their own named connections on
 * Paths::database(). They are called after a TestEnv is created and before the page under test
 * opens.
 */
#include "TestSupport.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/storage/Database.h"
#include "core/storage/HolidayFile.h"
#include "gui/app/MainWindow.h"
#include "gui/masterdata/HolidaysWindow.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/RecordsPage.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

namespace {
// The table's rows of one year as "日期 类别 名称" lines, cleared days included.
QStringList tableRows(Database& db, int year) {
    // Dates are stored as ISO text, so the LIKE pattern "2027-%" selects every day of that year
    // and ORDER BY 日期 sorts them by date. A cleared day keeps its row with an empty kind and name,
    // so it shows as "2027-01-01  ", with two trailing spaces.
    QStringList out;
    for (auto q =
             db.select(QStringLiteral("SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 LIKE ? ORDER BY 日期"),
                       {QStringLiteral("%1-%").arg(year)});
         q.next();)
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

// Counts only history rows of category 节假日. The tests expect one such row for each successful
// mark, clear or whole-year import, and none for a refused write.
int historyRows(Database& db) {
    return db.value(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='节假日'")).toInt();
}

// The row with the highest ID, of any category, is the change written most recently.
QString historyChange(Database& db) {
    return db.value(QStringLiteral("SELECT 内容 FROM 操作记录 ORDER BY ID DESC LIMIT 1")).toString();
}

// The cell of a month calendar that stands for the date.
QTableWidgetItem* dayCell(HolidaysWindow& w, const QDate& date) {
    // Every day cell carries its date in Qt::UserRole. Scanning the whole grid finds the day
    // whatever column the month starts in, skipping positions that have no item. The result is
    // nullptr when the date is not in that month's table.
    QTableWidget* t = w.monthTable(date.month());
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->item(r, c) && t->item(r, c)->data(Qt::UserRole).toDate() == date)
                return t->item(r, c);
    return nullptr;
}

// Clicks the centre of the cell's visual rectangle on the viewport, so the window's own click
// handling picks the day, as it would for a user. If the cell is missing, QVERIFY records the
// failure and returns from this helper only; the calling test carries on.
void clickDay(HolidaysWindow& w, const QDate& date) {
    QTableWidget* t = w.monthTable(date.month());
    QTableWidgetItem* item = dayCell(w, date);
    QVERIFY(item);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
}

// The window keeps the day's mark in Qt::UserRole + 1: empty for an ordinary day, otherwise 休 or
// 班. Returning "?" tells a missing cell apart from an unmarked one.
QString dayMark(HolidaysWindow& w, const QDate& date) {
    QTableWidgetItem* item = dayCell(w, date);
    return item ? item->data(Qt::UserRole + 1).toString() : QStringLiteral("?");
}

// Finds the named push button among the widget's children and left-clicks it.
void click(QWidget* w, const QString& name) {
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Three people on post 1 (检验夜班) in that order.
void seedStaff() {
    // Uses a connection name of its own, so it does not clash with the connections the tests open
    // afterwards.
    Database db(QStringLiteral("seed"));
    static_cast<void>(db.open(Paths::database()));
    MasterDataStore store(db);
    for (const char* n : {"甲", "乙", "丙"}) {
        StaffRecord s;
        s.name = QString::fromUtf8(n);
        s.onDuty = true;
        s.postIds = QStringLiteral("1");
        QVERIFY(store.addStaff(s));
    }
    // The rotation lists the names 甲→乙→丙 with the IDs 1→2→3 in the same order. The leave inserted
    // later uses ID 2 for 乙.
    QVERIFY(store.saveRotation(1, QStringLiteral("甲→乙→丙"), QStringLiteral("1→2→3")));
}

// October 2025 on post 1: 甲, 乙, 丙 in turn from the 1st.
void saveOctober2025() {
    Database db(QStringLiteral("seedMonth"));
    static_cast<void>(db.open(Paths::database()));
    QList<int> ids;
    // Day d+1 gets ID d % 3 + 1. The 1st is 1 (甲), the 4th is 3 % 3 + 1 = 1 (甲), the 5th is 4 % 3
    // + 1 = 2 (乙) and the 6th is 5 % 3 + 1 = 3 (丙).
    for (int d = 0; d < 31; ++d)
        ids << d % 3 + 1;
    // saveMonth reports through this flag whether the month was already saved; the tests ignore
    // it.
    bool already = false;
    QVERIFY(DutyStore(db).saveMonth(1, 2025, 10, ids, &already));
}

// A leave entered after the month was saved: 乙 away 2025-10-04 to 2025-10-06.
void enterLeaveOfYi() {
    Database db(QStringLiteral("leave"));
    static_cast<void>(db.open(Paths::database()));
    // Inserted straight into the table after the month was saved. The stored duty of 乙 on the 5th
    // therefore falls inside a leave that the saved schedule never checked.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO 请假 (人员信息ID,开始,结束,类别,备注) "
                                   "VALUES (2,'2025-10-04','2025-10-06','年假','回老家')")));
}
} // namespace

// Each private slot is one test that QTEST_MAIN runs. A slot named x_data adds rows, and the slot
// x runs once per row, reading the row's columns with QFETCH.
class HolidaysTest : public QObject {
    Q_OBJECT
private slots:
    // The shipped file: every year present, with the days a year's seven holidays plausibly take, and
    // every 班 on a weekend.
    void shippedFileCoversEveryYear() {
        // shipped() gives the holiday rows built into the program. An empty list would make the
        // per-year counts below meaningless, so emptiness fails first.
        const QList<HolidayFileRow> rows = HolidayFile::shipped();
        QVERIFY(!rows.isEmpty());
        QMap<int, int> off, work;
        for (const HolidayFileRow& r : rows) {
            // checkMark returns an empty string when the row is acceptable. The failure message
            // names the offending date.
            QVERIFY2(HolidayFile::checkMark(r.date, r.kind, r.name).isEmpty(),
                     qPrintable(r.date.toString(Qt::ISODate)));
            // Picks the off or work map by the row's kind and increments that year's count. Any
            // kind other than 休 is counted as work.
            ++(r.kind == QStringLiteral("休") ? off : work)[r.date.year()];
        }
        for (int year = 2004; year <= 2026; ++year) {
            // Before 2008 三个黄金周 and 元旦: 22–26 days off; since then seven holidays of 1–8 days.
            QVERIFY2(off.value(year) >= 20 && off.value(year) <= 35, qPrintable(QString::number(year)));
            QVERIFY2(work.value(year) >= 3 && work.value(year) <= 13, qPrintable(QString::number(year)));
        }
        // QMap keys are sorted, so the first and last keys show that the file holds no off days
        // before 2004 or after 2026.
        QCOMPARE(off.firstKey(), 2004);
        QCOMPARE(off.lastKey(), 2026);
    }

    void shippedKnownDays_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        // Converts the UTF-8 literals so each data row holds QStrings, as the columns declare.
        const auto row = [](const char* tag, QDate d, const char* kind, const char* name) {
            QTest::newRow(tag) << d << QString::fromUtf8(kind) << QString::fromUtf8(name);
        };
        row("2025 春节 first day", QDate(2025, 1, 28), "休", "春节");
        row("2025 春节 last day", QDate(2025, 2, 4), "休", "春节");
        row("2025 春节 班 before", QDate(2025, 1, 26), "班", "春节");
        row("2025 春节 班 after", QDate(2025, 2, 8), "班", "春节");
        // An empty kind and name mean the date must not appear in the shipped file at all.
        row("2025 after 春节", QDate(2025, 2, 5), "", "");
        row("2025 国庆 班 before", QDate(2025, 9, 28), "班", "国庆");
        row("2025 国庆 first day", QDate(2025, 10, 1), "休", "国庆");
        // In 2025, 中秋 fell inside the 国庆 break, and that day carries the name 中秋 rather than 国庆.
        row("2025 中秋 inside 国庆", QDate(2025, 10, 6), "休", "中秋");
        row("2025 国庆 last day", QDate(2025, 10, 8), "休", "国庆");
        row("2025 国庆 班 after", QDate(2025, 10, 11), "班", "国庆");
        row("2026 元旦 Saturday", QDate(2026, 1, 3), "休", "元旦");
        row("2026 元旦 班 Sunday", QDate(2026, 1, 4), "班", "元旦");
        row("2026 春节 ninth day", QDate(2026, 2, 23), "休", "春节");
        row("2026 春节 班 after", QDate(2026, 2, 28), "班", "春节");
        row("2026 国庆 班 before", QDate(2026, 9, 20), "班", "国庆");
        row("2026 国庆 last day", QDate(2026, 10, 7), "休", "国庆");
        row("2004 春节 班", QDate(2004, 1, 17), "班", "春节");
        row("2008 first 清明", QDate(2008, 4, 4), "休", "清明");
        row("ordinary Tuesday", QDate(2026, 3, 10), "", "");
    }
    void shippedKnownDays() {
        QFETCH(QDate, date);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        // The last matching row wins. When no row matches, found keeps its empty kind and name,
        // which is what the ordinary-day rows expect.
        HolidayFileRow found;
        for (const HolidayFileRow& r : HolidayFile::shipped())
            if (r.date == date)
                found = r;
        QCOMPARE(found.kind, kind);
        QCOMPARE(found.name, name);
    }

    void parseRefusesBadLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* tag, const char* text, int year, const char* error) {
            QTest::newRow(tag) << QString::fromUtf8(text) << year << QString::fromUtf8(error);
        };
        row("not a date", "# x\n日期,类别,名称\n2027-02-30,休,春节\n", 0,
            "第 3 行：“2027-02-30”不是有效的日期");
        row("unknown kind", "2027-01-01,假,元旦\n", 0, "第 1 行：类别应为“休”或“班”");
        row("班 on a weekday", "2027-01-01,休,元旦\n\n2027-01-05,班,春节\n", 0,
            "第 3 行：2027-01-05是星期二，调休上班日（班）只能是星期六或星期日");
        row("休 without a name", "2027-01-01,休,\n", 0, "第 1 行：2027-01-01是休息日，请写明节日名称");
        row("too many fields", "2027-01-01,休,元旦,多余\n", 0, "第 1 行：应为“日期,类别,名称”三项");
        row("one field", "2027-01-01\n", 0, "第 1 行：应为“日期,类别,名称”三项");
        row("twice", "2027-01-01,休,元旦\r\n2027-01-01,休,元旦\r\n", 0,
            "第 2 行：2027-01-01 在文件中出现了两次");
        row("another year", "2027-12-31,休,元旦\n2028-01-01,休,元旦\n", 2027,
            "第 2 行：2028-01-01 不在 2027 年内");
        row("open quote", "2027-01-01,休,\"元旦\n", 0, "第 1 行：引号没有配对");
    }
    void parseRefusesBadLines() {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(QString, error);
        // The list starts non-empty, so the final check shows that a refused parse empties the
        // output list rather than leaving old rows in it.
        QList<HolidayFileRow> rows{{QDate(2000, 1, 1), QStringLiteral("休"), QStringLiteral("x")}};
        QString why;
        QVERIFY(!HolidayFile::parse(text, &rows, &why, year));
        // Only the start of the message is fixed; parse may add more after it.
        QVERIFY2(why.startsWith(error), qPrintable(why));
        QVERIFY(rows.isEmpty());
    }

    // What the program writes it reads back; a spreadsheet's re-save (BOM, slashes, quotes) reads the same.
    void fileRoundTrip() {
        // The rows cover a 班 with no name, a comma inside a name, and names that a spreadsheet
        // would treat as formulas or numbers.
        const QList<HolidayFileRow> rows{
            {QDate(2027, 1, 1), QStringLiteral("休"), QStringLiteral("元旦")},
            {QDate(2027, 2, 6), QStringLiteral("班"), QString()},
            {QDate(2027, 5, 1), QStringLiteral("休"), QStringLiteral("劳动,节")},
            // Names a spreadsheet would run as formulas are written as text and read back unchanged.
            {QDate(2027, 5, 2), QStringLiteral("休"), QStringLiteral("=1+1")},
            {QDate(2027, 5, 3), QStringLiteral("休"), QStringLiteral("@SUM(A1,A2)")},
            {QDate(2027, 5, 4), QStringLiteral("休"), QStringLiteral("'=1+1")},
            {QDate(2027, 5, 5), QStringLiteral("休"), QStringLiteral("-5")}};
        QList<HolidayFileRow> back;
        QString why;
        const QString written = HolidayFile::write(rows, {QStringLiteral("说明")});
        // The written lines show the escaping. "=1+1" gains a leading apostrophe. "@SUM(A1,A2)"
        // gains one and is quoted because of its comma. "'=1+1" has its apostrophe doubled. "-5"
        // is left as it is. Reading strips exactly one leading apostrophe, so all of them come
        // back unchanged.
        QVERIFY2(written.contains(QStringLiteral("\n2027-05-02,休,'=1+1\n")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("\n2027-05-03,休,\"'@SUM(A1,A2)\"\n")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("\n2027-05-04,休,''=1+1\n")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("\n2027-05-05,休,-5\n")), qPrintable(written));
        QVERIFY2(HolidayFile::parse(written, &back, &why), qPrintable(why));
        QCOMPARE(back, rows);
        // This text imitates a spreadsheet's re-save: a BOM, CRLF line ends, slashes and unpadded
        // months in dates, quoted names, and a 班 line with no name field at all. It must parse to
        // the same rows as the program's own output.
        QVERIFY(HolidayFile::parse(
            QStringLiteral("\uFEFF日期,类别,名称\r\n2027/1/1,休,\"元旦\"\r\n2027/2/6,班\r\n"
                           "2027-5-1,休,\"劳动,节\"\r\n2027-5-2,休,'=1+1\r\n2027-5-3,休,\"'@SUM(A1,A2)\"\r\n"
                           "2027-5-4,休,''=1+1\r\n2027-5-5,休,-5\r\n"),
            &back, &why));
        QCOMPARE(back, rows);
    }

    // A new file and a file upgraded from the second version both hold the shipped days.
    void seeding_data() {
        // When fromVersion2 is true, an old-layout file is built before Schema::prepare runs, so
        // prepare has to upgrade it rather than create a new one.
        QTest::addColumn<bool>("fromVersion2");
        QTest::newRow("new file") << false;
        QTest::newRow("version 2 file") << true;
    }
    void seeding() {
        QFETCH(bool, fromVersion2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pbgl.mdb"));
        if (fromVersion2) {
            Database db(QStringLiteral("v2"));
            QVERIFY(db.open(path));
            // Only these three tables, one duty row and user_version 2 make up the old file. The
            // 节假日 table itself must come from the upgrade.
            for (const char* sql : {
                     "CREATE TABLE 用户名称及权限 (ID INTEGER PRIMARY KEY, 用户 TEXT NOT NULL, "
                     "密码 TEXT NOT NULL, 权限 TEXT)",
                     "CREATE TABLE 值班岗位 (ID INTEGER PRIMARY KEY, 值班岗位 TEXT NOT NULL DEFAULT '', "
                     "值班费用 REAL NOT NULL DEFAULT 0, 奖金提取 REAL NOT NULL DEFAULT 0, "
                     "启用否 INTEGER NOT NULL DEFAULT 1, 注意事项 TEXT NOT NULL DEFAULT '')",
                     "CREATE TABLE 值班表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT NOT NULL, "
                     "值班岗位ID INTEGER NOT NULL, 人员信息ID INTEGER NOT NULL, UNIQUE (值班岗位ID, 日期))",
                     "INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2025-10-01',1,1)",
                     "PRAGMA user_version = 2",
                 })
                QVERIFY2(db.exec(QString::fromUtf8(sql)), qPrintable(db.lastError()));
        }
        QString error;
        QVERIFY2(Schema::prepare(path, &error), qPrintable(error));
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(path));
        // Every shipped row must be seeded, both into a new file and into an upgraded one.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 节假日")).toInt(),
                 int(HolidayFile::shipped().size()));
        const HolidayCalendar calendar = HolidayStore(db).calendar(QDate(2004, 1, 1), QDate(2026, 12, 31));
        for (int year = 2004; year <= 2026; ++year)
            QVERIFY(calendar.hasYear(year));
        // hasYear is false for a year with no rows; here that is 2027, which lies beyond the
        // shipped file.
        QVERIFY(!HolidayStore(db).calendar(QDate(2027, 1, 1), QDate(2027, 12, 31)).hasYear(2027));
        QCOMPARE(calendar.kind(QDate(2025, 10, 11)), DayKind::MakeUpWorkday);
        QCOMPARE(calendar.name(QDate(2025, 1, 28)), QStringLiteral("春节"));
        // Opening it again adds nothing and changes nothing.
        QVERIFY(db.exec(QStringLiteral("UPDATE 节假日 SET 类别='',名称='' WHERE 日期='2025-01-28'")));
        QVERIFY(Schema::prepare(path, &error));
        QCOMPARE(HolidayStore(db).calendar(QDate(2025, 1, 28), QDate(2025, 1, 28)).kind(QDate(2025, 1, 28)),
                 DayKind::Ordinary);
        // The upgrade keeps the single duty row written in the old layout.
        if (fromVersion2)
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 1);
    }

    // Marking and clearing a day: stored with one history row naming before and after.
    void markAndClear() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        HolidayStore store(db);
        // The name is given with surrounding spaces. The stored name and the history text both
        // show it trimmed, as "休 元旦".
        QVERIFY2(store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral(" 元旦 ")),
                 qPrintable(store.lastError()));
        QCOMPARE(historyRows(db), 1);
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：（无） → 休 元旦"));
        // 2027-02-07 is a Sunday, so a 班 with no name is accepted. Its row reads "班 " with a
        // trailing space.
        QVERIFY(store.markDay(QDate(2027, 2, 7), DayKind::MakeUpWorkday, {}));
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01 休 元旦"), QStringLiteral("2027-02-07 班 ")}));
        QVERIFY(store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("新年")));
        // Re-marking an already marked day records the old and new mark in one history row.
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：休 元旦 → 休 新年"));
        QVERIFY(store.clearDay(QDate(2027, 1, 1)));
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：休 新年 → （无）"));
        // Four changes so far (mark, mark, re-mark, clear) give exactly four history rows.
        QCOMPARE(historyRows(db), 4);
        const HolidayCalendar calendar = store.calendar(QDate(2027, 1, 1), QDate(2027, 12, 31));
        QCOMPARE(calendar.kind(QDate(2027, 1, 1)), DayKind::Ordinary);
        // The year still counts as set because 2027-02-07 keeps its 班.
        QVERIFY(calendar.hasYear(2027));
        // Each history row also stores the changed day in its 日期 column.
        QCOMPARE(db.value(QStringLiteral("SELECT 日期 FROM 操作记录 ORDER BY ID DESC LIMIT 1")).toString(),
                 QStringLiteral("2027-01-01"));
    }

    // Refused writes leave the table and the history as they were and say why.
    void refusedWritesChangeNothing_data() {
        // The action selects which store call the test makes.
        QTest::addColumn<int>("action"); // 0 mark, 1 clear, 2 import
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // DayKind travels through the table as an int and is cast back to DayKind in the test.
        const auto row = [](const char* tag, int action, QDate date, DayKind kind, const char* text,
                            const char* error) {
            QTest::newRow(tag) << action << date << int(kind) << QString::fromUtf8(text)
                               << QString::fromUtf8(error);
        };
        row("invalid date", 0, QDate(2027, 2, 30), DayKind::DayOff, "春节", "日期无效");
        row("班 on a Tuesday", 0, QDate(2027, 1, 5), DayKind::MakeUpWorkday, "", "2027-01-05是星期二");
        row("休 without name", 0, QDate(2027, 1, 5), DayKind::DayOff, "  ",
            "2027-01-05是休息日，请写明节日名称");
        // Thirteen characters, one more than the twelve-character limit the error names.
        row("name too long", 0, QDate(2027, 1, 5), DayKind::DayOff, "一二三四五六七八九十一二三",
            "节日名称最多 12 个字");
        row("clear an ordinary day", 1, QDate(2027, 3, 3), DayKind::Ordinary, "",
            "2027-03-03 没有设置为休或班");
        row("import a bad line", 2, QDate(), DayKind::Ordinary,
            "日期,类别,名称\n2027-01-01,休,元旦\n2027-01-02,休,元旦\n2027-13-01,休,元旦\n", "第 4 行：");
        row("import another year", 2, QDate(), DayKind::Ordinary, "2027-01-01,休,元旦\n2026-12-31,休,元旦\n",
            "第 2 行：2026-12-31 不在 2027 年内");
        row("import nothing", 2, QDate(), DayKind::Ordinary, "# 空\n日期,类别,名称\n",
            "文件中没有 2027 年的节假日");
    }
    void refusedWritesChangeNothing() {
        QFETCH(int, action);
        QFETCH(QDate, date);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, error);
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        HolidayStore store(db);
        // One day and one history row are written first, so "unchanged" is checked against a
        // non-empty state with exactly one history row.
        QVERIFY(store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
        const QStringList before = tableRows(db, 2027);
        bool ok = true;
        if (action == 0)
            ok = store.markDay(date, DayKind(kind), text);
        else if (action == 1)
            ok = store.clearDay(date);
        else
            ok = store.importYear(2027, text);
        QVERIFY(!ok);
        QVERIFY2(store.lastError().contains(error), qPrintable(store.lastError()));
        QCOMPARE(tableRows(db, 2027), before);
        QCOMPARE(historyRows(db), 1);
    }

    // An import replaces the whole year, cleared days included, and leaves other years alone; the export
    // gives back what was imported.
    void importReplacesOneYear() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        HolidayStore store(db);
        // 2027-03-03 stays 休, while 2027-03-04 is marked and then cleared, leaving a cleared row.
        // The import must remove both rows.
        QVERIFY(store.markDay(QDate(2027, 3, 3), DayKind::DayOff, QStringLiteral("旧")));
        QVERIFY(store.markDay(QDate(2027, 3, 4), DayKind::DayOff, QStringLiteral("旧")));
        QVERIFY(store.clearDay(QDate(2027, 3, 4)));
        const QStringList year2026 = tableRows(db, 2026);
        const QString text = QStringLiteral("2027-01-01,休,元旦\n2027-02-06,班,春节\n2027-02-07,班,春节\n"
                                            "2027-02-08,休,春节\n");
        QVERIFY2(store.importYear(2027, text), qPrintable(store.lastError()));
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01 休 元旦"), QStringLiteral("2027-02-06 班 春节"),
                              QStringLiteral("2027-02-07 班 春节"), QStringLiteral("2027-02-08 休 春节")}));
        // The 2026 rows captured before the import must be untouched by it.
        QCOMPARE(tableRows(db, 2026), year2026);
        // Three earlier changes plus one row for the whole import make 4.
        QCOMPARE(historyRows(db), 4);
        // The summary counts before and after the import. Before: 休 1 (03-03) and 班 0, since the
        // cleared 03-04 counts as neither. After: 休 2 and 班 2.
        QCOMPARE(historyChange(db),
                 QStringLiteral("导入 2027 年节假日：休 1 天、班 0 天 → 休 2 天、班 2 天"));

        QList<HolidayFileRow> exported;
        QString why;
        // Parsing with the year 2027 also checks that the export holds no day from another year.
        QVERIFY(HolidayFile::parse(store.exportYear(2027), &exported, &why, 2027));
        QCOMPARE(exported.size(), 4);
        QCOMPARE(exported.at(1),
                 (HolidayFileRow{QDate(2027, 2, 6), QStringLiteral("班"), QStringLiteral("春节")}));
        // The shipped 2025 exports as the shipped file holds it.
        QList<HolidayFileRow> shipped2025;
        for (const HolidayFileRow& r : HolidayFile::shipped())
            if (r.date.year() == 2025)
                shipped2025.append(r);
        QVERIFY(HolidayFile::parse(store.exportYear(2025), &exported, &why, 2025));
        // The shipped 2025 exported again must equal the shipped rows of that year, order
        // included.
        QCOMPARE(exported, shipped2025);
    }

    // A change whose history row cannot be written is not stored either; a view-only session writes nothing.
    void failedWritesStoreNothing() {
        TestEnv env;
        {
            // A copy of the context with viewOnly set, opened on its own connection name inside
            // its own block.
            AppContext context = env.context();
            context.viewOnly = true;
            Database db(QStringLiteral("view"));
            QVERIFY(db.open(context));
            HolidayStore store(db);
            QVERIFY(!store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
            // Both writes are refused with the fixed view-only text that Database provides.
            QCOMPARE(store.lastError(), Database::kViewOnlyText);
            QVERIFY(!store.importYear(2027, QStringLiteral("2027-01-01,休,元旦\n")));
            QCOMPARE(store.lastError(), Database::kViewOnlyText);
        }
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        // With the history table dropped, writing the history row fails, and the store must then
        // leave the day's own change unstored as well.
        QVERIFY(db.exec(QStringLiteral("DROP TABLE 操作记录")));
        HolidayStore store(db);
        QVERIFY(!store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
        QVERIFY(!store.importYear(2025, QStringLiteral("2025-01-01,休,元旦\n")));
        QVERIFY(!store.clearDay(QDate(2025, 1, 1)));
        QVERIFY(tableRows(db, 2027).isEmpty());
        // The shipped 2025 has 28 休 and 5 班, as the window's summary also shows below. The failed
        // import and the failed clear left all 33 rows in place.
        QCOMPARE(tableRows(db, 2025).size(), 28 + 5);
    }

    // The window as a user uses it: a day marked, a refused 班 on a weekday, a day cleared, another year
    // shown, a year exported and imported back, a bad file refused naming its line.
    void windowMarksClearsImportsAndExports() {
        TestEnv env;
        AppContext context = env.context();
        // The clock is fixed at 2027-03-01, so the window opens on 2027, a year with no shipped
        // days.
        context.clock = [] { return QDate(2027, 3, 1); };
        HolidaysWindow w(context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.shownYear(), 2027);
        auto* summary = child<QLabel>(&w, QStringLiteral("标签_年度概况"));
        QVERIFY(summary->text().startsWith(QStringLiteral("2027年的法定节假日尚未设置")));
        auto* kind = child<QComboBox>(&w, QStringLiteral("组合框_类别"));
        auto* name = child<QComboBox>(&w, QStringLiteral("组合框_名称"));
        auto* mark = child<QPushButton>(&w, QStringLiteral("按钮_设置"));
        auto* clear = child<QPushButton>(&w, QStringLiteral("按钮_清除"));
        // The 设置 button stays disabled until a day is chosen.
        QVERIFY(!mark->isEnabled());
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));

        // Friday 1 January: proposed as 休; the name typed.
        clickDay(w, QDate(2027, 1, 1));
        QCOMPARE(w.chosenDate(), QDate(2027, 1, 1));
        QCOMPARE(kind->currentText(), QStringLiteral("休（放假）"));
        // Clear is disabled because the chosen day has no mark yet.
        QVERIFY(!clear->isEnabled());
        name->lineEdit()->setFocus();
        // Ctrl+A selects whatever the name box already holds, so the typed text replaces it.
        QTest::keyClick(name->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        typeKeyByKey(name->lineEdit(), QStringLiteral("元旦"));
        QTest::mouseClick(mark, Qt::LeftButton);
        // An empty env.shown means that a successful mark shows no message box.
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(tableRows(db, 2027), QStringList{QStringLiteral("2027-01-01 休 元旦")});
        QCOMPARE(dayMark(w, QDate(2027, 1, 1)), QStringLiteral("休"));
        QCOMPARE(dayCell(w, QDate(2027, 1, 1))->toolTip(), QStringLiteral("2027-01-01 星期五：休 元旦"));
        QCOMPARE(summary->text(), QStringLiteral("2027年：休 1 天、班 0 天。单击一天可以修改。"));
        QVERIFY(clear->isEnabled());

        // Tuesday 5 January as 班: refused, nothing stored.
        clickDay(w, QDate(2027, 1, 5));
        // Index 1 of the kind box is 班, as its text shows a few steps later.
        QVERIFY(chooseInCombo(kind, 1));
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(env.last().text,
                 QStringLiteral("2027-01-05 设置失败，没有改动：2027-01-05是星期二，调休上班日（班）"
                                "只能是星期六或星期日。"));
        QCOMPARE(tableRows(db, 2027).size(), 1);
        // The refused day keeps an empty mark in the window as well as in the table.
        QCOMPARE(dayMark(w, QDate(2027, 1, 5)), QString());

        // Saturday 6 February as 班: the kind chosen before stays.
        clickDay(w, QDate(2027, 2, 6));
        // Neither the kind nor the name is reset by the click. The name still holds 元旦, which is
        // why the stored row reads "班 元旦".
        QCOMPARE(kind->currentText(), QStringLiteral("班（调休上班）"));
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(dayMark(w, QDate(2027, 2, 6)), QStringLiteral("班"));

        clickDay(w, QDate(2027, 1, 1));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(dayMark(w, QDate(2027, 1, 1)), QString());
        // The cleared 1 January keeps a row with an empty kind and name.
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01  "), QStringLiteral("2027-02-06 班 元旦")}));
        // Three history rows: the mark on 1 January, the mark on 6 February and the clear. The
        // refused Tuesday wrote none.
        QCOMPARE(historyRows(db), 3);

        // 2025 as shipped.
        QVERIFY(chooseInCombo(child<QComboBox>(&w, QStringLiteral("组合框_年份")),
                              child<QComboBox>(&w, QStringLiteral("组合框_年份"))->findData(2025)));
        QCOMPARE(w.shownYear(), 2025);
        QCOMPARE(dayMark(w, QDate(2025, 1, 28)), QStringLiteral("休"));
        QVERIFY(dayCell(w, QDate(2025, 1, 28))->toolTip().endsWith(QStringLiteral("休 春节")));
        QCOMPARE(dayMark(w, QDate(2025, 10, 11)), QStringLiteral("班"));
        QCOMPARE(summary->text(), QStringLiteral("2025年：休 28 天、班 5 天。单击一天可以修改。"));

        // Export 2025, import it as 2027: refused, naming the first line of another year.
        const QString exported = env.dir.filePath(QStringLiteral("y2025"));
        // The dialog is answered with a path that has no extension; the window adds .csv, as its
        // message shows.
        answerFileDialogWith(exported);
        click(&w, QStringLiteral("按钮_导出CSV"));
        QCOMPARE(env.last().text, QStringLiteral("2025年节假日已导出到：%1.csv").arg(exported));
        QFile file(exported + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The export starts with the UTF-8 byte order mark and ends its lines with LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("2025-01-28,休,春节\n"));
        file.close();

        QVERIFY(chooseInCombo(child<QComboBox>(&w, QStringLiteral("组合框_年份")),
                              child<QComboBox>(&w, QStringLiteral("组合框_年份"))->findData(2027)));
        // Answers Yes to the confirmation that the import asks before replacing the year.
        env.answers = {MessageBox::Yes};
        // The import's dialog opens where the export was just saved.
        const auto opened =
            answerFileDialogWith(exported + QStringLiteral(".csv"), FileDialogSteps::ClickOpen);
        click(&w, QStringLiteral("按钮_导入CSV"));
        // The import dialog opens in the directory where the export was just written.
        QCOMPARE(opened->openedIn, QDir(env.dir.path()).absolutePath());
        QCOMPARE(env.last().text,
                 QStringLiteral("导入失败，2027年的节假日没有改变：\n第 3 行：2025-01-01 不在 2027 年内。"));
        QCOMPARE(tableRows(db, 2027).size(), 2);

        // A file of 2027 replaces the year.
        const QString good = env.dir.filePath(QStringLiteral("y2027.csv"));
        QFile out(good);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // 2027-02-20 is a Saturday, so its 班 is accepted.
        out.write("日期,类别,名称\n2027-01-01,休,元旦\n2027-02-06,休,春节\n2027-02-20,班,春节\n");
        out.close();
        env.answers = {MessageBox::Yes};
        answerFileDialogWith(good, FileDialogSteps::ClickOpen);
        click(&w, QStringLiteral("按钮_导入CSV"));
        QCOMPARE(env.last().text, QStringLiteral("2027年节假日导入成功：休 2 天、班 1 天。"));
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01 休 元旦"), QStringLiteral("2027-02-06 休 春节"),
                              QStringLiteral("2027-02-20 班 春节")}));
        QCOMPARE(dayMark(w, QDate(2027, 2, 6)), QStringLiteral("休"));
        // Three history rows from before plus one for the import.
        QCOMPARE(historyRows(db), 4);
    }

    // A view-only session reads and exports, and every writing control is greyed out.
    // A holiday over a weekend is entered by click, name and 设置 day by day: clicking the Saturday and the
    // Sunday leaves the kind as chosen, so all three days are stored as 休 and read as rest days. Only the
    // user changes the kind, on a weekday too.
    void clickedDayKeepsTheKind() {
        TestEnv env;
        AppContext context = env.context();
        // The clock says 2026, but the constructor's second argument opens the window on 2027.
        context.clock = [] { return QDate(2026, 12, 20); };
        HolidaysWindow w(context, 2027);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* kind = child<QComboBox>(&w, QStringLiteral("组合框_类别"));
        auto* name = child<QComboBox>(&w, QStringLiteral("组合框_名称"));
        auto* mark = child<QPushButton>(&w, QStringLiteral("按钮_设置"));
        clickDay(w, QDate(2027, 1, 1));
        name->lineEdit()->setFocus();
        typeKeyByKey(name->lineEdit(), QStringLiteral("元旦"));
        // 1–3 January 2027 are a Friday, Saturday and Sunday. Each click keeps 休 and the typed
        // name, so one 设置 per day stores the whole break.
        for (int day = 1; day <= 3; ++day) {
            clickDay(w, QDate(2027, 1, day));
            QCOMPARE(kind->currentText(), QStringLiteral("休（放假）"));
            QTest::mouseClick(mark, Qt::LeftButton);
        }
        QVERIFY(env.shown.isEmpty());
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01 休 元旦"), QStringLiteral("2027-01-02 休 元旦"),
                              QStringLiteral("2027-01-03 休 元旦")}));
        const HolidayCalendar stored = HolidayStore(db).calendar(QDate(2027, 1, 1), QDate(2027, 1, 31));
        for (int day = 1; day <= 3; ++day)
            QVERIFY(stored.isRestDay(QDate(2027, 1, day)));

        // With 班 chosen, clicking a Monday does not switch the kind back, even though a 班 on a
        // weekday would be refused.
        QVERIFY(chooseInCombo(kind, 1));
        clickDay(w, QDate(2027, 1, 4)); // a Monday
        QCOMPARE(kind->currentText(), QStringLiteral("班（调休上班）"));
        clickDay(w, QDate(2027, 1, 2)); // a day already set shows its name, the kind stays the user's
        QCOMPARE(kind->currentText(), QStringLiteral("班（调休上班）"));
    }

    // A view-only session can still choose a day and export, while all the writing controls are
    // disabled.
    void windowViewOnly() {
        TestEnv env;
        AppContext context = env.context();
        context.viewOnly = true;
        HolidaysWindow w(context, 2025);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickDay(w, QDate(2025, 1, 28));
        QCOMPARE(w.chosenDate(), QDate(2025, 1, 28));
        // Each failure message names the button that was wrongly enabled.
        for (const char* name : {"按钮_设置", "按钮_清除", "按钮_导入CSV"})
            QVERIFY2(!child<QPushButton>(&w, QString::fromUtf8(name))->isEnabled(), name);
        QVERIFY(!child<QComboBox>(&w, QStringLiteral("组合框_名称"))->isEnabled());
        QVERIFY(child<QPushButton>(&w, QStringLiteral("按钮_导出CSV"))->isEnabled());
    }

    // The main page names the year that has no holidays; a click opens the window on it, and once the
    // year is set the notice goes.
    void mainPageNotice_data() {
        // A year of 0 means that no notice is expected.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("year");
        QTest::newRow("2026 is shipped") << QDate(2026, 6, 1) << 0;
        // On 2 November 2026 the notice names 2027, while on 1 June 2026 nothing shows, because
        // the shipped file covers 2026.
        QTest::newRow("November: next year missing") << QDate(2026, 11, 2) << 2027;
        QTest::newRow("current year missing") << QDate(2027, 3, 1) << 2027;
    }
    void mainPageNotice() {
        QFETCH(QDate, today);
        QFETCH(int, year);
        TestEnv env;
        AppContext context = env.context();
        context.clock = [today] { return today; };
        MainWindow main(context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* notice = child<QPushButton>(&main, QStringLiteral("按钮_节假日尚未设置"));
        QCOMPARE(notice->isVisible(), year != 0);
        if (year == 0)
            return;
        QCOMPARE(notice->text(), QStringLiteral("%1年的法定节假日尚未设置").arg(year));
        QTest::mouseClick(notice, Qt::LeftButton);
        // The window opened by the click is found among the top-level widgets. The QPointer turns
        // null once the window is deleted.
        QPointer<HolidaysWindow> w = topLevel<HolidaysWindow>();
        QVERIFY(w);
        QCOMPARE(w->shownYear(), year);
        clickDay(*w, QDate(year, 1, 1));
        auto* name = child<QComboBox>(w, QStringLiteral("组合框_名称"));
        QVERIFY(chooseInCombo(name, 0)); // 元旦
        click(w, QStringLiteral("按钮_设置"));
        QVERIFY(w->close());
        // QTRY_VERIFY waits for the window to be deleted after closing, so the main page has
        // reacted to the change before the notice is checked.
        QTRY_VERIFY(w.isNull());
        // Once the year holds a mark, the notice is hidden.
        QVERIFY(!notice->isVisible());
    }

    // The records calendar: the holiday's name on its days, 班 on a make-up workday, holidays red like
    // weekends, and a duty inside a leave entered afterwards red with the leave as its tip. The day of a
    // marked cell still reads right.
    void recordsCalendarMarks() {
        TestEnv env;
        // Order matters: staff first, then the saved month that uses their IDs, then the leave
        // added after the month.
        seedStaff();
        saveOctober2025();
        enterLeaveOfYi();
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Selecting the second toolbox page and the deepest first item of the tree brings up the
        // calendar grid that the checks read.
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0)->child(0));
        auto* grid = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));
        // October 2025 starts on a Wednesday: the 1st is row 2, column 3.
        QCOMPARE(grid->text(2, 3), QStringLiteral("1 国庆"));
        QCOMPARE(grid->text(4, 1), QStringLiteral("6 中秋"));
        QCOMPARE(grid->text(4, 6), QStringLiteral("11 班"));
        // An ordinary day shows only its number.
        QCOMPARE(grid->text(6, 1), QStringLiteral("13"));
        const QColor red(255, 0, 0);
        // The holiday's number and the duty cell below it are both red. The worked Saturday and
        // the Monday are not, while Sunday the 12th is.
        QCOMPARE(grid->item(2, 3)->foreground().color(), red); // 1 October, a Wednesday off
        QCOMPARE(grid->item(3, 3)->foreground().color(), red);
        QVERIFY(grid->item(4, 6)->foreground().color() != red); // Saturday 11th, worked
        QVERIFY(grid->item(6, 1)->foreground().color() != red); // Monday 13th
        QCOMPARE(grid->item(6, 0)->foreground().color(), red);  // Sunday 12th

        // 乙 stands on the 5th (day 5 → 乙): inside the leave; the 4th is 甲's, the 6th 丙's.
        QCOMPARE(grid->text(5, 0), QStringLiteral("乙"));
        QCOMPARE(grid->item(5, 0)->toolTip(),
                 QStringLiteral("乙请假：2025-10-04 至 2025-10-06（年假），回老家"));
        // The leave background marks a duty that falls inside the leave. The duties on the 4th and
        // the 6th, outside it, carry no tip.
        QCOMPARE(grid->item(5, 0)->background().color(), QColor(255, 205, 205));
        QVERIFY(grid->item(3, 6)->toolTip().isEmpty()); // 甲 on the 4th
        QVERIFY(grid->item(5, 1)->toolTip().isEmpty()); // 丙 on the 6th

        // Clicking the duty cell of the 1st writes that day's description into row 0, column 0.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(3, 3)).center());
        QVERIFY(grid->text(0, 0).startsWith(QStringLiteral("2025-10-1   农历：")));
        QVERIFY(grid->text(0, 0).endsWith(QStringLiteral("值班：甲")));
        // The calendar's HTML form shows the holiday name too.
        QVERIFY(main.recordsPage()->calendarHtml().contains(QStringLiteral("6 中秋")));
    }

    // The month sheet: holiday names and 班 beside the weekday, holidays shaded like weekends, and a saved
    // duty inside a leave entered afterwards red with the leave as its tip.
    void monthSheetMarks() {
        TestEnv env;
        seedStaff();
        saveOctober2025();
        enterLeaveOfYi();
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 10, 20); };
        Database db(QStringLiteral("sheetPage"));
        QVERIFY(db.open(context));
        MonthSheetPage page(db, context);
        page.resize(1366, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_全科室月排班"));
        // The month sheet has one row per day: row 0 is the 1st, row 4 the 5th, row 10 the 11th,
        // row 11 the 12th and row 12 the 13th. Column 1 holds the weekday with its mark.
        QCOMPARE(grid->text(0, 1), QStringLiteral("三 国庆"));
        QCOMPARE(grid->text(5, 1), QStringLiteral("一 中秋"));
        QCOMPARE(grid->text(10, 1), QStringLiteral("六 班"));
        QCOMPARE(grid->text(12, 1), QStringLiteral("一"));
        // Sunday the 12th gives the weekend shade that a holiday must share and that the worked
        // Saturday and the Monday must not.
        const QColor weekendBack = grid->item(11, 0)->background().color(); // Sunday 12th
        QCOMPARE(grid->item(0, 0)->background().color(), weekendBack);
        QVERIFY(grid->item(10, 0)->background().color() != weekendBack); // Saturday 11th, worked
        QVERIFY(grid->item(12, 0)->background().color() != weekendBack);
        // Column 1 is at least wide enough for a weekday followed by a holiday name.
        QVERIFY(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("三 国庆")));

        // Post 1 is the first post column: 乙 on the 5th is on leave, 甲 on the 4th is not.
        QCOMPARE(grid->text(4, 3), QStringLiteral("乙"));
        QCOMPARE(grid->item(4, 3)->foreground().color(), QColor(208, 0, 0));
        QCOMPARE(grid->item(4, 3)->background().color(), QColor(255, 205, 205));
        QVERIFY(
            grid->item(4, 3)->toolTip().contains(QStringLiteral("乙请假：2025-10-04 至 2025-10-06（年假）")));
        QCOMPARE(grid->item(3, 3)->foreground().color(), QColor(Qt::black));
        QVERIFY(grid->item(3, 3)->toolTip().isEmpty());
    }
};

QTEST_MAIN(HolidaysTest)
#include "tst_holidays.moc"
