#include "TestSupport.h"
#include "masterdata/HolidayStore.h"
#include "storage/Database.h"
#include "storage/HolidayFile.h"

#include <QFile>
#include <QMap>

namespace {
// The table's rows of one year as "日期 类别 名称" lines, cleared days included.
QStringList tableRows(Database& db, int year) {
    QStringList out;
    for (auto q =
             db.select(QStringLiteral("SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 LIKE ? ORDER BY 日期"),
                       {QStringLiteral("%1-%").arg(year)});
         q.next();)
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

int historyRows(Database& db) {
    return db.value(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='节假日'")).toInt();
}

QString historyChange(Database& db) {
    return db.value(QStringLiteral("SELECT 内容 FROM 操作记录 ORDER BY ID DESC LIMIT 1")).toString();
}
} // namespace

class HolidaysTest : public QObject {
    Q_OBJECT
private slots:
    // The shipped file: every year present, with the days a year's seven holidays plausibly take, and
    // every 班 on a weekend.
    void shippedFileCoversEveryYear() {
        const QList<HolidayFileRow> rows = HolidayFile::shipped();
        QVERIFY(!rows.isEmpty());
        QMap<int, int> off, work;
        for (const HolidayFileRow& r : rows) {
            QVERIFY2(HolidayFile::checkMark(r.date, r.kind, r.name).isEmpty(),
                     qPrintable(r.date.toString(Qt::ISODate)));
            ++(r.kind == QStringLiteral("休") ? off : work)[r.date.year()];
        }
        for (int year = 2004; year <= 2026; ++year) {
            // Before 2008 三个黄金周 and 元旦: 22–26 days off; since then seven holidays of 1–8 days.
            QVERIFY2(off.value(year) >= 20 && off.value(year) <= 35, qPrintable(QString::number(year)));
            QVERIFY2(work.value(year) >= 3 && work.value(year) <= 13, qPrintable(QString::number(year)));
        }
        QCOMPARE(off.firstKey(), 2004);
        QCOMPARE(off.lastKey(), 2026);
    }

    void shippedKnownDays_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        const auto row = [](const char* tag, QDate d, const char* kind, const char* name) {
            QTest::newRow(tag) << d << QString::fromUtf8(kind) << QString::fromUtf8(name);
        };
        row("2025 春节 first day", QDate(2025, 1, 28), "休", "春节");
        row("2025 春节 last day", QDate(2025, 2, 4), "休", "春节");
        row("2025 春节 班 before", QDate(2025, 1, 26), "班", "春节");
        row("2025 春节 班 after", QDate(2025, 2, 8), "班", "春节");
        row("2025 after 春节", QDate(2025, 2, 5), "", "");
        row("2025 国庆 班 before", QDate(2025, 9, 28), "班", "国庆");
        row("2025 国庆 first day", QDate(2025, 10, 1), "休", "国庆");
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
        QList<HolidayFileRow> rows{{QDate(2000, 1, 1), QStringLiteral("休"), QStringLiteral("x")}};
        QString why;
        QVERIFY(!HolidayFile::parse(text, &rows, &why, year));
        QVERIFY2(why.startsWith(error), qPrintable(why));
        QVERIFY(rows.isEmpty());
    }

    // What the program writes it reads back; a spreadsheet's re-save (BOM, slashes, quotes) reads the same.
    void fileRoundTrip() {
        const QList<HolidayFileRow> rows{
            {QDate(2027, 1, 1), QStringLiteral("休"), QStringLiteral("元旦")},
            {QDate(2027, 2, 6), QStringLiteral("班"), QString()},
            {QDate(2027, 5, 1), QStringLiteral("休"), QStringLiteral("劳动,节")}};
        QList<HolidayFileRow> back;
        QString why;
        QVERIFY2(HolidayFile::parse(HolidayFile::write(rows, {QStringLiteral("说明")}), &back, &why),
                 qPrintable(why));
        QCOMPARE(back, rows);
        QVERIFY(HolidayFile::parse(
            QStringLiteral("\uFEFF日期,类别,名称\r\n2027/1/1,休,\"元旦\"\r\n2027/2/6,班\r\n"
                           "2027-5-1,休,\"劳动,节\"\r\n"),
            &back, &why));
        QCOMPARE(back, rows);
    }

    // A new file and a file upgraded from the second version both hold the shipped days.
    void seeding_data() {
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
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 节假日")).toInt(),
                 int(HolidayFile::shipped().size()));
        const HolidayCalendar calendar = HolidayStore(db).calendar(QDate(2004, 1, 1), QDate(2026, 12, 31));
        for (int year = 2004; year <= 2026; ++year)
            QVERIFY(calendar.hasYear(year));
        QVERIFY(!HolidayStore(db).calendar(QDate(2027, 1, 1), QDate(2027, 12, 31)).hasYear(2027));
        QCOMPARE(calendar.kind(QDate(2025, 10, 11)), DayKind::MakeUpWorkday);
        QCOMPARE(calendar.name(QDate(2025, 1, 28)), QStringLiteral("春节"));
        // Opening it again adds nothing and changes nothing.
        QVERIFY(db.exec(QStringLiteral("UPDATE 节假日 SET 类别='',名称='' WHERE 日期='2025-01-28'")));
        QVERIFY(Schema::prepare(path, &error));
        QCOMPARE(HolidayStore(db).calendar(QDate(2025, 1, 28), QDate(2025, 1, 28)).kind(QDate(2025, 1, 28)),
                 DayKind::Ordinary);
        if (fromVersion2)
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 1);
    }

    // Marking and clearing a day: stored with one history row naming before and after.
    void markAndClear() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        HolidayStore store(db);
        QVERIFY2(store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral(" 元旦 ")),
                 qPrintable(store.lastError()));
        QCOMPARE(historyRows(db), 1);
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：（无） → 休 元旦"));
        QVERIFY(store.markDay(QDate(2027, 2, 7), DayKind::MakeUpWorkday, {}));
        QCOMPARE(tableRows(db, 2027),
                 QStringList({QStringLiteral("2027-01-01 休 元旦"), QStringLiteral("2027-02-07 班 ")}));
        QVERIFY(store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("新年")));
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：休 元旦 → 休 新年"));
        QVERIFY(store.clearDay(QDate(2027, 1, 1)));
        QCOMPARE(historyChange(db), QStringLiteral("2027-01-01：休 新年 → （无）"));
        QCOMPARE(historyRows(db), 4);
        const HolidayCalendar calendar = store.calendar(QDate(2027, 1, 1), QDate(2027, 12, 31));
        QCOMPARE(calendar.kind(QDate(2027, 1, 1)), DayKind::Ordinary);
        QVERIFY(calendar.hasYear(2027));
        QCOMPARE(db.value(QStringLiteral("SELECT 日期 FROM 操作记录 ORDER BY ID DESC LIMIT 1")).toString(),
                 QStringLiteral("2027-01-01"));
    }

    // Refused writes leave the table and the history as they were and say why.
    void refusedWritesChangeNothing_data() {
        QTest::addColumn<int>("action"); // 0 mark, 1 clear, 2 import
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* tag, int action, QDate date, DayKind kind, const char* text,
                            const char* error) {
            QTest::newRow(tag) << action << date << int(kind) << QString::fromUtf8(text)
                               << QString::fromUtf8(error);
        };
        row("invalid date", 0, QDate(2027, 2, 30), DayKind::DayOff, "春节", "日期无效");
        row("班 on a Tuesday", 0, QDate(2027, 1, 5), DayKind::MakeUpWorkday, "", "2027-01-05是星期二");
        row("休 without name", 0, QDate(2027, 1, 5), DayKind::DayOff, "  ",
            "2027-01-05是休息日，请写明节日名称");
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
        QCOMPARE(tableRows(db, 2026), year2026);
        QCOMPARE(historyRows(db), 4);
        QCOMPARE(historyChange(db),
                 QStringLiteral("导入 2027 年节假日：休 1 天、班 0 天 → 休 2 天、班 2 天"));

        QList<HolidayFileRow> exported;
        QString why;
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
        QCOMPARE(exported, shipped2025);
    }

    // A change whose history row cannot be written is not stored either; a view-only session writes nothing.
    void failedWritesStoreNothing() {
        TestEnv env;
        {
            AppContext context = env.context();
            context.viewOnly = true;
            Database db(QStringLiteral("view"));
            QVERIFY(db.open(context));
            HolidayStore store(db);
            QVERIFY(!store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
            QCOMPARE(store.lastError(), Database::kViewOnlyText);
            QVERIFY(!store.importYear(2027, QStringLiteral("2027-01-01,休,元旦\n")));
            QCOMPARE(store.lastError(), Database::kViewOnlyText);
        }
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        QVERIFY(db.exec(QStringLiteral("DROP TABLE 操作记录")));
        HolidayStore store(db);
        QVERIFY(!store.markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
        QVERIFY(!store.importYear(2025, QStringLiteral("2025-01-01,休,元旦\n")));
        QVERIFY(!store.clearDay(QDate(2025, 1, 1)));
        QVERIFY(tableRows(db, 2027).isEmpty());
        QCOMPARE(tableRows(db, 2025).size(), 28 + 5);
    }
};

QTEST_MAIN(HolidaysTest)
#include "tst_holidays.moc"
