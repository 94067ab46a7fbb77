/*
 * Exercises the storage layer against a real database, either a local SQLite file or a PostgreSQL
 * server as db.onServer() reports: schema preparation and migration, account checks, the
 * all-or-nothing saves of MasterDataStore and DutyStore, how Database classifies and words
 * failures, the IniFile settings cache, CSV and XLSX export, run-folder choice and file
 * permissions. Most tests build a TestEnv, open one or more Database connections, act through the
 * stores and then check the result through a separate connection, so what is asserted is what
 * reached storage. Faults are produced for real with triggers, exclusive locks, terminated server
 * backends, a small tmpfs and read-only mounts from FaultSupport.h, and a test is skipped where
 * the engine or the user cannot produce them.
 */
#include "FaultSupport.h"
#include "TestSupport.h"
#include "core/accounts/AccountStore.h"
#include "core/app/DemoData.h"
#include "core/history/History.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/IniFile.h"
#include "core/storage/Integrity.h"
#include "gui/widgets/GridExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// QtTest runs each private slot as one test; a slot ending in _data supplies the rows that the
// slot of the same name without the suffix runs once per row.
class StorageTest : public QObject {
    Q_OBJECT
private slots:
    // A fresh environment's database must come with exactly one user, nine posts and the current
    // schema version, and it must be left as it is when prepared a second time.
    void freshDatabaseHasDeliveredContent() {
        TestEnv env;
        QVERIFY(env.ready);
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        AccountStore accounts(db);
        // users() yields pairs whose first member is the id that verify() takes.
        QCOMPARE(accounts.users().size(), 1);
        const int id = accounts.users().first().first;
        QVERIFY(accounts.verify(id, QStringLiteral("8137")).has_value());
        // A trailing space makes the password fail, so verify() compares the text exactly, with no
        // trimming.
        QVERIFY(!accounts.verify(id, QStringLiteral("8137 ")).has_value());
        QVERIFY(!accounts.verify(id + 1, QString()).has_value()); // a user without a row is refused
        // value() reads only the first row's stored password, which must not contain the password
        // text itself.
        QVERIFY(!db.value(QStringLiteral("SELECT 密码 FROM 用户名称及权限"))
                     .toString()
                     .contains(QStringLiteral("8137")));
        // Nine posts are delivered. With single-digit IDs this is as many as a person's post list
        // can name, so no tenth post may be added later.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班岗位")).toInt(), 9);
        QCOMPARE(Schema::storedVersion(db), Schema::currentVersion);
        // Post IDs are single digits: the post list of a person cannot hold any other.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO 值班岗位 (ID,值班岗位) VALUES (10,'x')")));
        QString error;
        QVERIFY(Schema::prepare(Paths::database(), &error)); // opening again changes nothing
    }

    // Each row gives the file content and a fragment the refusal must contain. The contents
    // "other" and "newer" are markers: the test replaces them with a real SQLite file rather than
    // writing these bytes.
    void refusesFilesItCannotUse_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << QByteArray("hello, this is a text file") << "不是本程序的数据库";
        QTest::newRow("someone else's database") << QByteArray("other") << "不是本程序的数据库";
        QTest::newRow("newer schema") << QByteArray("newer") << "更新版本";
    }
    // Schema::prepare must refuse each file, name it in the message, and leave every byte of it
    // unchanged.
    void refusesFilesItCannotUse() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The file sits under a date folder, matching the date/pbgl.mdb layout used by
        // runDirChoice and demoData.
        const QString path = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        QDir().mkpath(dir.filePath(QStringLiteral("date")));
        // A valid SQLite file is needed for these two rows. It gets a table of its own, and for
        // "newer" also a schema version that prepare must refuse.
        if (content == "other" || content == "newer") {
            // db is destroyed at the end of this branch, so the file is closed before its bytes
            // are snapshotted below.
            Database db(QStringLiteral("make"));
            QVERIFY(db.open(path));
            // One foreign table makes the file a genuine SQLite database that lacks the program's
            // tables.
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE x (a)")));
            if (content == "newer")
                QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = 99")));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // These bytes are read before prepare runs so that the comparison at the end can show that
        // prepare wrote nothing.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        QString error;
        QVERIFY(!Schema::prepare(path, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("pbgl.mdb")));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // An empty file with all permission bits cleared must give the unreadable message, not an
    // empty or new database.
    void unreadableFile() {
        // The root user ignores permission bits, so the file could be read and there would be
        // nothing to test.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pbgl.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // An empty Permissions() set clears every read, write and execute bit on the file.
        QFile::setPermissions(path, QFileDevice::Permissions());
        QString error;
        QVERIFY(!Schema::prepare(path, &error));
        QVERIFY(error.contains(QStringLiteral("无法读取")));
    }

    // IniFile writes keys into their sections, keeps other sections, stores Chinese as UTF-8, and
    // reads a file it cannot parse as empty.
    void iniFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ljpz.ini"));
        IniFile ini(path);
        // Before any write the file does not exist yet, and a read gives an empty string rather
        // than an error.
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QString()); // no file
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("40")));
        QVERIFY(ini.write(QStringLiteral("劳务费表格"), QStringLiteral("列宽"), QStringLiteral("40,80,100")));
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("db"), QStringLiteral("7")));
        // Writing zb a second time must replace its value in place; the count of "zb=" below
        // proves no second line was appended.
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("41")));
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QStringLiteral("41"));
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("db")), QStringLiteral("7"));
        QCOMPARE(ini.read(QStringLiteral("劳务费表格"), QStringLiteral("列宽")), QStringLiteral("40,80,100"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("[劳务费表格]"))); // readable Chinese, not %U escapes
        QCOMPARE(text.count(QStringLiteral("zb=")), 1);
        f.close();
        // Opening WriteOnly truncates the file, so the junk written next is all the file then
        // holds.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xfe garbage [[[ = \n");
        f.close();
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QString()); // broken reads as empty
    }

    // modifyStaff takes the changed record and its previous post list. It either fails without
    // touching the stored rotations, or succeeds and clears the rotations of the posts involved.
    void modifyStaffIsAllOrNothing() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        MasterDataStore store(db);
        StaffRecord s;
        // An apostrophe in the name checks that the text survives storage and comes back
        // unchanged.
        s.name = QStringLiteral("O'Brien");
        s.postIds = QStringLiteral("2");
        s.onDuty = true;
        QVERIFY2(store.addStaff(s), qPrintable(store.lastError()));
        // The record is reloaded to pick up the id that addStaff assigned.
        s = store.staff(StaffFilter::All).first();
        QCOMPARE(s.name, QStringLiteral("O'Brien"));
        // Rotations are stored per post as a list of names and a list of ids. Post 2 names this
        // person, and post 4 names someone else by id 9.
        QVERIFY(store.saveRotation(2, QStringLiteral("O'Brien"), QString::number(s.id)));
        QVERIFY(store.saveRotation(4, QStringLiteral("甲"), QStringLiteral("9")));
        // The update fails (post list of the wrong form): the orders stay as they were.
        StaffRecord bad = s;
        // A letter in the post list breaks the single-digit rule, so the update must fail at the
        // database.
        bad.postIds = QStringLiteral("24x");
        QVERIFY(!store.modifyStaff(bad, s.postIds));
        QVERIFY(store.rotation(2).isSet());
        QVERIFY(store.rotation(4).isSet());
        StaffRecord good = s;
        good.postIds = QStringLiteral("24");
        // The list grows from "2" to "24". Both post 2 and post 4 lose their rotation, even though
        // post 4's rotation named another person.
        QVERIFY(store.modifyStaff(good, s.postIds));
        QVERIFY(!store.rotation(2).isSet());
        QVERIFY(!store.rotation(4).isSet());
        QCOMPARE(store.postIdsOf(s.id), QStringLiteral("24"));
    }

    // saveMonth(post, year, month, one staff id per day, &already) must write a whole month or
    // nothing, and must set already only when the month already holds records.
    void saveMonthIsAllOrNothing() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        DutyStore duty(db);
        bool already = false;
        // A single existing record for 31 May is enough for saveMonth to treat May as already
        // saved.
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2026-05-31',1,1)")));
        // The save is refused with already set, and the count stays at 1, so no days were merged
        // around the existing one.
        QVERIFY(!duty.saveMonth(1, 2026, 5, QList<int>(31, 1), &already));
        QVERIFY(already);
        QCOMPARE(duty.recordCount(1, 2026, 5), 1);
        // A failing day in the middle leaves nothing of the month behind.
        if (db.onServer())
            QVERIFY(
                db.exec(QStringLiteral("CREATE FUNCTION stop() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                       "IF NEW.日期='2026-06-15' THEN RAISE EXCEPTION 'disk full'; END IF; "
                                       "RETURN NEW; END $$")) &&
                db.exec(QStringLiteral(
                    "CREATE TRIGGER stop BEFORE INSERT ON 值班表 FOR EACH ROW EXECUTE FUNCTION stop()")));
        else
            QVERIFY(db.exec(
                QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON 值班表 WHEN NEW.日期='2026-06-15' "
                               "BEGIN SELECT RAISE(ABORT,'disk full'); END")));
        // The failure is not an already-saved month, so already stays false. A count of 0 shows
        // that the fourteen earlier days were rolled back.
        QVERIFY(!duty.saveMonth(2, 2026, 6, QList<int>(30, 1), &already));
        QVERIFY(!already);
        QCOMPARE(duty.recordCount(2, 2026, 6), 0);
        // PostgreSQL names the trigger's table when dropping it; SQLite does not.
        QVERIFY(db.exec(db.onServer() ? QStringLiteral("DROP TRIGGER stop ON 值班表")
                                      : QStringLiteral("DROP TRIGGER stop")));
        // Without the trigger the same 30-day save succeeds in full.
        QVERIFY(duty.saveMonth(2, 2026, 6, QList<int>(30, 1), &already));
        QCOMPARE(duty.recordCount(2, 2026, 6), 30);
        QVERIFY(!duty.updateDayPerson(3, QDate(2026, 6, 1), 1)); // no such record: not reported as done
    }

    // With the connection made read-only at the engine, every store write must return false and
    // must not report success.
    void readOnlyDatabaseFailsTruthfully() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        // Each engine has its own session switch. SQLite's query_only refuses any statement that
        // writes.
        QVERIFY(db.exec(db.onServer() ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
                                      : QStringLiteral("PRAGMA query_only = 1")));
        MasterDataStore store(db);
        StaffRecord s;
        s.name = QStringLiteral("甲");
        QVERIFY(!store.addStaff(s));
        QVERIFY(!AccountStore(db).setUnitName(QStringLiteral("x")));
        QVERIFY(!store.saveRotation(1, QStringLiteral("甲"), QStringLiteral("1")));
    }

    // A view-only session's connection refuses every write in plain words, and the history names who wrote.
    void sessionConnection() {
        // The context carries who and where; these values end up in the user and computer columns
        // of every history row written through the connection.
        TestEnv env;
        QVERIFY(env.ready);
        AppContext context = env.context();
        context.userName = QStringLiteral("张主任");
        context.computerName = QStringLiteral("值班室");
        Database writer(QStringLiteral("w"));
        QVERIFY(writer.open(context));
        // transaction() runs the lambda and commits only when it returns true. Here the history
        // entry is kept.
        QVERIFY(writer.transaction([&] {
            return History::record(writer, {QStringLiteral("调班"), QStringLiteral("检验夜班"),
                                            QStringLiteral("2027-01-05"), QStringLiteral("李娜"),
                                            QStringLiteral("2027-01-05 检验夜班：王伟 → 李娜"), QString()});
        }));
        // The history entry is written first, then the insert into a table that does not exist
        // fails. The whole transaction is rolled back, so "不留" must not appear among the rows read
        // next.
        QVERIFY(!writer.transaction([&] {
            return History::record(writer,
                                   {QStringLiteral("调班"), {}, {}, {}, QStringLiteral("不留"), {}}) &&
                   writer.exec(QStringLiteral("INSERT INTO 没有的表 VALUES (1)"));
        }));
        // Exactly one history row must exist, and it is the committed one with the context's user
        // and computer.
        auto rows = writer.select(QStringLiteral("SELECT 用户,计算机,内容 FROM 操作记录"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("张主任"));
        QCOMPARE(rows.value(1).toString(), QStringLiteral("值班室"));
        QCOMPARE(rows.value(2).toString(), QStringLiteral("2027-01-05 检验夜班：王伟 → 李娜"));
        QVERIFY(!rows.next());

        // The same context, now marked view-only, opens a second connection. It may read the row
        // but may write nothing.
        context.viewOnly = true;
        Database viewer(QStringLiteral("v"));
        QVERIFY(viewer.open(context));
        QCOMPARE(viewer.value(QStringLiteral("SELECT count(*) FROM 操作记录")).toInt(), 1);
        QVERIFY(!AccountStore(viewer).setUnitName(QStringLiteral("x")));
        QCOMPARE(viewer.lastError(), Database::kViewOnlyText);
        // Even a transaction with no statements in it is refused, with the same view-only text.
        QVERIFY(!viewer.transaction([] { return true; }));
        QCOMPARE(viewer.lastError(), Database::kViewOnlyText);
    }

    // Two computers save the same post's month at the same moment: exactly one succeeds, the other is told
    // the month is already saved, and the month holds the winner's days only, none twice. A day then
    // replaced on one is what the other reads next, and the history names the computer that wrote.
    void twoComputersSaveOneMonth() {
        // Every round saves a different month of 2027, so each round starts from an empty month
        // for post 1.
        TestEnv env;
        QVERIFY(env.ready);
        {
            // Two staff rows are seeded in their own scope, so this connection is closed before
            // the threads start.
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 人员信息 (姓名) VALUES ('甲'),('乙')")));
        }
        for (int round = 0; round < 5; ++round) {
            const int month = round + 1;
            // ready is a two-party barrier: each thread opens its own connection and then spins
            // until the other has opened too, so the two saveMonth calls start as close together
            // as possible.
            std::atomic<int> ready{0};
            bool saved[2] = {false, false};
            bool already[2] = {false, false};
            QString errors[2];
            // Each thread keeps its result in its own slot of saved, already and errors, so the
            // threads never write the same element.
            const auto save = [&](int who) {
                AppContext c = env.context();
                c.computerName = who == 0 ? QStringLiteral("值班室") : QStringLiteral("主任室");
                Database db(QStringLiteral("computer%1").arg(who));
                // If a connection cannot be opened, that thread's saved stays false, and the check
                // after the join fails unless the other thread saved.
                if (!db.open(c))
                    return;
                DutyStore duty(db);
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                // Each computer fills 28 days with its own staff id (1 or 2), so a month holding
                // both ids would show that the two saves were mixed.
                saved[who] = duty.saveMonth(1, 2027, month, QList<int>(28, who + 1), &already[who]);
                errors[who] = db.lastError();
            };
            std::thread a(save, 0);
            std::thread b(save, 1);
            a.join();
            b.join();
            // Exactly one save may succeed. On failure both error texts are printed, separated by
            // a bar.
            QVERIFY2(saved[0] != saved[1], qPrintable(errors[0] + QLatin1Char('|') + errors[1]));
            const int loser = saved[0] ? 1 : 0;
            // The loser must have been told that the month was already saved, not given some other
            // failure.
            QVERIFY2(already[loser], qPrintable(errors[loser]));
            Database check(QStringLiteral("check"));
            QVERIFY(check.open(Paths::database()));
            // Dates are ISO text, so BETWEEN 2027-03-01 and 2027-03-31 covers March. The zero
            // padding of arg() turns 3 into "03" and keeps the text order right.
            QCOMPARE(check
                         .value(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 日期 BETWEEN ? AND ?"),
                                {QStringLiteral("2027-%1-01").arg(month, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("2027-%1-31").arg(month, 2, 10, QLatin1Char('0'))})
                         .toInt(),
                     28);
            // A single distinct staff id means that every one of the 28 days belongs to the
            // winner.
            QCOMPARE(check
                         .value(QStringLiteral("SELECT count(DISTINCT 人员信息ID) FROM 值班表 WHERE 日期 "
                                               "BETWEEN ? AND ?"),
                                {QStringLiteral("2027-%1-01").arg(month, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("2027-%1-31").arg(month, 2, 10, QLatin1Char('0'))})
                         .toInt(),
                     1);
        }
        AppContext first = env.context();
        first.computerName = QStringLiteral("值班室");
        AppContext second = env.context();
        second.computerName = QStringLiteral("主任室");
        Database one(QStringLiteral("one"));
        Database other(QStringLiteral("other"));
        QVERIFY(one.open(first) && other.open(second));
        DutyStore mine(one);
        DutyStore theirs(other);
        // The day is read through the other computer's connection; the replacement is whichever
        // seeded id did not win January.
        const int before = theirs.personOnDay(1, QDate(2027, 1, 5)).staffId;
        const int replacement = before == 1 ? 2 : 1;
        // The change goes through this computer's connection, with a reason text that is stored
        // alongside it.
        QVERIFY(mine.updateDayPerson(1, QDate(2027, 1, 5), replacement, QStringLiteral("病假")));
        // The other connection sees the new person on its next read, without being reopened.
        QCOMPARE(theirs.personOnDay(1, QDate(2027, 1, 5)).staffId, replacement);
        // The history row for 5 January must name the computer that made the change, not the one
        // that read it.
        QCOMPARE(
            other.value(QStringLiteral("SELECT 计算机 FROM 操作记录 WHERE 日期='2027-01-05'")).toString(),
            QStringLiteral("值班室"));
    }

    // The server drops a connection (restarted, the network broke): the write in flight fails with a plain
    // message and is not done twice; the next one goes through on a new connection, view-only kept.
    void lostServerConnection() {
        // testOnServer() reports whether the suite runs against PostgreSQL. A local file has no
        // backend process that can be terminated.
        if (!testOnServer())
            QSKIP("a local file has no connection to lose");
        TestEnv env;
        QVERIFY(env.ready);
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        // killer is a second, ordinary connection, used to end db's backend and to read back what
        // was stored.
        Database killer(QStringLiteral("killer"));
        QVERIFY(killer.open(Paths::database()));
        // cut asks the server for the backend pid of db, then terminates that backend from killer.
        const auto cut = [&] {
            const QVariant pid = db.value(QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(pid.isValid());
            QVERIFY(killer.value(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.toInt()}).toBool());
        };
        // The first cut happens while db is idle.
        cut();
        AccountStore accounts(db);
        // Cut while idle: the save's BEGIN finds the line dead, nothing was done yet, so it runs on a new
        // one.
        QVERIFY2(accounts.setUnitName(QStringLiteral("第一次")), qPrintable(db.lastError()));
        // The value is read back through killer, so it really reached the server, not just db's
        // session.
        QCOMPARE(killer.value(QStringLiteral("SELECT 单位名称 FROM 单位名称")).toString(),
                 QStringLiteral("第一次"));
        // Cut inside the save: not done, nothing of it kept, and said so; the next save works.
        QVERIFY(!db.transaction([&] {
            cut();
            return AccountStore(db).setUnitName(QStringLiteral("不留"));
        }));
        // The message must say that the connection was lost.
        QVERIFY2(db.lastError().contains(QStringLiteral("连接已断开")), qPrintable(db.lastError()));
        // After the failure the next save opens a new connection and succeeds.
        QVERIFY2(accounts.setUnitName(QStringLiteral("第二次")), qPrintable(db.lastError()));
        QCOMPARE(killer.value(QStringLiteral("SELECT 单位名称 FROM 单位名称")).toString(),
                 QStringLiteral("第二次"));

        // A view-only connection is cut the same way. Its reconnection must come back view-only.
        AppContext viewer = env.context();
        viewer.viewOnly = true;
        Database view(QStringLiteral("view"));
        QVERIFY(view.open(viewer));
        const QVariant pid = view.value(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(killer.value(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.toInt()}).toBool());
        // A read changes nothing: it simply runs again on a new connection, still a read-only one.
        const ReadCheck read(view);
        QCOMPARE(view.value(QStringLiteral("SELECT count(*) FROM 单位名称")).toInt(), 1);
        QVERIFY(!read.failed());
        // The new connection still refuses writes, both through a store and through a direct exec
        // with an empty parameter list.
        QVERIFY(!AccountStore(view).setUnitName(QStringLiteral("x")));
        QCOMPARE(view.lastError(), Database::kViewOnlyText);
        QVERIFY(!view.exec(QStringLiteral("UPDATE 单位名称 SET 单位名称='x'"), {}));
        QCOMPARE(view.lastError(), Database::kViewOnlyText);
    }

    // Each engine's failures reach the user in Chinese, with the engine's own words below them, and with a
    // kind the program can act on.
    void failuresAreSaidPlainly_data() {
        // fault is stored as an int and converted back with a cast for comparison, because data
        // rows need a type QtTest can hold.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("duplicate") << "duplicate" << int(Database::Fault::Duplicate) << "已有相同的记录";
        QTest::newRow("rule") << "rule" << int(Database::Fault::Constraint) << "数据不符合数据库的规则";
        QTest::newRow("busy") << "busy" << int(Database::Fault::Busy) << Database::kBusyText;
        QTest::newRow("disk full") << "full" << int(Database::Fault::DiskFull) << "磁盘空间已满";
        // The replaced-file message begins with the opening quote of the file name it names.
        QTest::newRow("file replaced") << "replaced" << int(Database::Fault::Replaced) << "数据文件“";
        QTest::newRow("no rights on the server")
            << "rights" << int(Database::Fault::Permission) << "服务器拒绝了这项操作：登录服务器的用户“";
        QTest::newRow("connection lost")
            << "lost" << int(Database::Fault::ConnectionLost) << "与数据库服务器的连接已断开";
    }
    // One seeded record must survive every case unchanged. For each engine-specific row the other
    // engine skips the row.
    void failuresAreSaidPlainly() {
        QFETCH(QString, what);
        QFETCH(int, fault);
        QFETCH(QString, said);
        TestEnv env;
        QVERIFY(env.ready);
        // db is held through a pointer so that the rights case can replace it with a view-only
        // connection, and can reset it before the final check.
        auto db = std::make_unique<Database>(QStringLiteral("t"));
        QVERIFY(db->open(Paths::database()));
        const bool server = db->onServer();
        if ((what == QStringLiteral("full") || what == QStringLiteral("replaced")) && server)
            QSKIP("about the local file");
        if ((what == QStringLiteral("rights") || what == QStringLiteral("lost")) && !server)
            QSKIP("about the server");
        const QString insert =
            QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)");
        // The seed is post 1, staff 1, on 5 January. The check at the end expects exactly that one
        // row.
        QVERIFY(db->exec(insert, {QStringLiteral("2027-01-05"), 1, 1}));
        QStringList busyNotices;
        // The busy hook collects every notice it is given. The scope guard removes the hook on
        // every exit from this test, so a later test never calls into this list after it is gone.
        Database::setBusyNotice([&](const QString& text) { busyNotices << text; });
        const auto quiet = qScopeGuard([] { Database::setBusyNotice({}); });
        Database other(QStringLiteral("other"));
        QVERIFY(other.open(Paths::database()));
        QTemporaryDir spare;
        bool done = true;
        if (what == QStringLiteral("duplicate")) {
            // The same post and date with another person breaks the unique key on post and date.
            // duplicateKey() must report it.
            done = db->exec(insert, {QStringLiteral("2027-01-05"), 1, 2});
            QVERIFY(db->duplicateKey());
        } else if (what == QStringLiteral("rule")) {
            // A date that is not ISO text breaks a rule of the table, so this is a constraint
            // failure rather than a duplicate.
            done = db->exec(insert, {QStringLiteral("5 January"), 1, 2});
        } else if (what == QStringLiteral("busy")) {
            // other takes a write lock and holds it with an uncommitted update. db's update must
            // fail as busy, and the hook must fire exactly once.
            QVERIFY(other.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(other.exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID = 3")));
            done = db->exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID = 4"));
            QCOMPARE(busyNotices, QStringList{Database::kBusyText});
            // The rollback undoes other's change to staff 3, so the seed row still names staff 1
            // for the final check.
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        } else if (what == QStringLiteral("full")) {
            // Capping max_page_count at the current page count lets the file grow no further, so
            // any insert that needs a new page fails as a full disk.
            const qlonglong pages = db->value(QStringLiteral("PRAGMA page_count")).toLongLong();
            QVERIFY(db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
            // About 400 KB of history text is far more than the capped file can take. The failing
            // loop returns false, so the transaction rolls back.
            done = db->transaction([&] {
                for (int i = 0; i < 2000; ++i)
                    if (!db->exec(
                            QStringLiteral("INSERT INTO 操作记录 (时间,用户,类别,内容) VALUES (?,?,?,?)"),
                            {QStringLiteral("2027-01-05"), QStringLiteral("甲"), QStringLiteral("x"),
                             QString(200, QLatin1Char('x'))}))
                        return false;
                return true;
            });
        } else if (what == QStringLiteral("replaced")) {
            // Another program restores a backup: a copy of the file is renamed over it.
            const QString copy = spare.filePath(QStringLiteral("copy.mdb"));
            QVERIFY(QFile::copy(Paths::database(), copy));
            // rename() swaps the directory entry for the copy. The open connection still refers to
            // the file it opened, which now has no name.
            QVERIFY(::rename(QFile::encodeName(copy).constData(),
                             QFile::encodeName(Paths::database()).constData()) == 0);
            const ReadCheck read(*db);
            // A read on the replaced file gives no value, and ReadCheck records the failure.
            QVERIFY(!db->value(QStringLiteral("SELECT count(*) FROM 值班表")).isValid());
            QVERIFY(read.failed());
            // The write that follows must fail and be classed as Replaced.
            done = db->exec(insert, {QStringLiteral("2027-01-06"), 1, 2});
        } else if (what == QStringLiteral("rights")) {
            // The role name is the database name followed by _only_reads.
            const QString role =
                QStringLiteral("%1_only_reads").arg(DatabaseSettings::fromLocation(Paths::database()).name);
            // The scope guard below revokes the role's grants and drops it on every exit from this
            // branch, including a failing check, so that no role is left on the server.
            QVERIFY(other.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw'").arg(role)));
            const auto dropRole = qScopeGuard([&] {
                static_cast<void>(other.exec(
                    QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(role)));
                static_cast<void>(
                    other.exec(QStringLiteral("REVOKE ALL ON SCHEMA public FROM %1").arg(role)));
                static_cast<void>(other.exec(QStringLiteral("DROP ROLE %1").arg(role)));
            });
            // The role may use the schema and read every table, but it is given no right to write.
            QVERIFY(other.exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role)));
            QVERIFY(
                other.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role)));
            // The settings name this role as the read-only user, and its password is registered
            // for the read-only location before opening.
            DatabaseSettings s = DatabaseSettings::fromLocation(Paths::database());
            s.readonlyUser = role;
            Database::setServerPassword(Database::readonlyLocation(s.location({})), QStringLiteral("pw"));
            AppContext viewer = env.context();
            viewer.databaseFile = s.location({});
            viewer.viewOnly = true;
            // Assigning a new connection destroys the previous one. The viewer opens with the
            // read-only role.
            db = std::make_unique<Database>(QStringLiteral("viewer"));
            QVERIFY2(db->open(viewer), qPrintable(db->lastError()));
            // current_user proves that the server session runs as the role, and the count proves
            // that it can still read.
            QCOMPARE(db->value(QStringLiteral("SELECT current_user")).toString(), role);
            QCOMPARE(db->value(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 1);
            // The session's own read-only mode taken away, the server's rule still holds.
            QVERIFY(db->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE")));
            done = db->exec(insert, {QStringLiteral("2027-01-06"), 1, 2});
            // The message must name the role the server refused.
            QVERIFY2(db->lastError().contains(role), qPrintable(db->lastError()));
            // With db reset, the fault and message checks below are skipped for this row, and the
            // final check uses fresh connections.
            db.reset();
        } else if (what == QStringLiteral("lost")) {
            // Terminating db's own backend from other makes db's next insert meet a dead
            // connection.
            const QVariant pid = db->value(QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(other.value(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.toInt()}).toBool());
            done = db->exec(insert, {QStringLiteral("2027-01-06"), 1, 2});
        }
        QVERIFY(!done);
        if (db) {
            // The fault kind is compared as an int, against the row's fault column.
            QCOMPARE(int(db->lastFault()), fault);
            QVERIFY2(db->lastError().startsWith(said), qPrintable(db->lastError()));
            // The engine's own words follow, for whoever looks after the data; busy is said alone.
            if (what != QStringLiteral("busy"))
                QVERIFY2(db->lastError().contains(QStringLiteral("\n详细信息：")),
                         qPrintable(db->lastError()));
        }
        // Nothing of the failed write is there.
        Database check(QStringLiteral("check"));
        // A fresh connection reads what is actually stored, independent of whatever state db was
        // left in.
        QVERIFY(check.open(Paths::database()));
        QCOMPARE(check.value(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 1);
        // The seed row still names staff 1, so neither the busy update nor any other case changed
        // it.
        QCOMPARE(check.value(QStringLiteral("SELECT 人员信息ID FROM 值班表")).toInt(), 1);
    }

    // A result being read stays valid while the same connection prepares and runs many other statements,
    // as a window does when it looks something up for each row it reads.
    void rowsOutliveManyOtherStatements() {
        TestEnv env;
        QVERIFY(env.ready);
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        // Table n holds 10, 20, 30, 40 and 50.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE n (v INTEGER)")));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO n (v) VALUES (?)"), {i * 10}));
        // This result stays open with its cursor on 10 while the loop below runs other statements.
        Database::Rows rows = db.select(QStringLiteral("SELECT v FROM n ORDER BY v"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 10);
        // 80 different SQL texts are each prepared and run on the same connection. Three values
        // exceed 20, so round i expects 3 + i; round 5, for instance, expects 8.
        for (int i = 0; i < 80; ++i) {
            const QString sql = QStringLiteral("SELECT count(*) + %1 FROM n WHERE v > ?").arg(i);
            QCOMPARE(db.value(sql, {20}).toInt(), 3 + i);
        }
        // The same text read again meanwhile runs on a statement of its own.
        Database::Rows again = db.select(QStringLiteral("SELECT v FROM n ORDER BY v"));
        int count = 0;
        while (again.next())
            ++count;
        QCOMPARE(count, 5);
        QList<int> rest;
        while (rows.next())
            rest << rows.value(0).toInt();
        // The held result resumes after 10 and yields the remaining four values, unaffected by the
        // statements run in between.
        QCOMPARE(rest, QList<int>({20, 30, 40, 50}));
        // A statement run again after its result was dropped is reused and gives fresh rows.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) + 5 FROM n WHERE v > ?"), {40}).toInt(), 6);
    }

    // Both engines hand the stores the same kinds of values: integers of any width as qlonglong, reals as
    // double to the last bit, texts as QString; NULL is null, and an empty text stays an empty text.
    void valuesKeepTheirTypes() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(Paths::database()));
        // The server needs DOUBLE PRECISION for an eight-byte float; SQLite's REAL already has
        // that width.
        QVERIFY(
            db.exec(QStringLiteral("CREATE TABLE typed (i INTEGER, big BIGINT, r %1, s TEXT)")
                        .arg(db.onServer() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"))));
        // 1 << 40 is 1099511627776, beyond a 32-bit int, so it checks that wide integers come back
        // whole.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO typed VALUES (?,?,?,?)"),
                        {7, qlonglong(1) << 40, 0.1, QStringLiteral("张三")}));
        // The second row is NULL in the first three columns and an empty, non-null string in the
        // text column.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO typed VALUES (?,?,?,?)"),
                        {QVariant(), QVariant(), QVariant(), QString()}));
        // changes() counts the rows touched by the last statement, here one insert.
        QCOMPARE(db.changes(), 1);
        // Ordered by i, the NULL row comes first on SQLite and last on PostgreSQL.
        Database::Rows rows = db.select(QStringLiteral("SELECT i, big, r, s FROM typed ORDER BY i"));
        QCOMPARE(rows.columnCount(), 4);
        QCOMPARE(rows.columnName(3), QStringLiteral("s"));
        QVERIFY(rows.next());
        const QList<QVariant> first = {rows.value(0), rows.value(1), rows.value(2), rows.value(3)};
        QVERIFY(rows.next());
        const QList<QVariant> second = {rows.value(0), rows.value(1), rows.value(2), rows.value(3)};
        QVERIFY(!rows.next());
        // SQLite sorts NULL first, PostgreSQL last.
        const QList<QVariant>& full = db.onServer() ? first : second;
        const QList<QVariant>& empty = db.onServer() ? second : first;
        QCOMPARE(full[0].typeId(), QMetaType::LongLong);
        QCOMPARE(full[0].toLongLong(), 7);
        QCOMPARE(full[1].typeId(), QMetaType::LongLong);
        QCOMPARE(full[1].toLongLong(), qlonglong(1) << 40);
        QCOMPARE(full[2].typeId(), QMetaType::Double);
        // The doubles are compared through bitsOf, so 0.1 must come back exactly, not merely
        // close.
        QCOMPARE(bitsOf(full[2].toDouble()), bitsOf(0.1));
        QCOMPARE(full[3], QVariant(QStringLiteral("张三")));
        for (int c = 0; c < 3; ++c)
            QVERIFY(empty[c].isNull());
        // The empty text must not turn into NULL on either engine.
        QVERIFY(!empty[3].isNull());
        QCOMPARE(empty[3].toString(), QString());
        // Aggregates keep the same kinds as columns: count gives LongLong, and sum of a real
        // column gives Double.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM typed WHERE s = ?"), {QString()}).typeId(),
                 QMetaType::LongLong);
        QCOMPARE(db.value(QStringLiteral("SELECT sum(r) FROM typed")).typeId(), QMetaType::Double);
        // A query that returns no row gives an invalid QVariant, which callers can tell apart from
        // a stored NULL.
        QVERIFY(!db.value(QStringLiteral("SELECT 1 FROM typed WHERE i = ?"), {8}).isValid());
    }

    // A read on the local file that cannot run says why; rows still held when the connection is opened
    // anew simply end.
    void fileReadsFailTruthfully() {
        // This macro skips the test when running against the server.
        SKIP_ON_SERVER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(path));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE n (v INTEGER)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO n (v) VALUES (1), (2)")));
        // A select on a missing table gives a result that has no rows, and lastError keeps
        // SQLite's own message.
        QVERIFY(!db.select(QStringLiteral("SELECT v FROM missing")).next());
        QVERIFY2(db.lastError().contains(QStringLiteral("no such table: missing")),
                 qPrintable(db.lastError()));
        // One placeholder with no bound value must fail with a parameter count message, not run
        // with NULL.
        QVERIFY(!db.value(QStringLiteral("SELECT v FROM n WHERE v=?")).isValid());
        QVERIFY2(db.lastError().contains(QStringLiteral("Parameter count mismatch")),
                 qPrintable(db.lastError()));
        // Two statements in one text are refused as a whole.
        QVERIFY(!db.value(QStringLiteral("SELECT 1; SELECT 2")).isValid());
        QVERIFY2(db.lastError().contains(QStringLiteral("multiple statements")), qPrintable(db.lastError()));
        // held is positioned on its first row when the connection is opened again.
        Database::Rows held = db.select(QStringLiteral("SELECT v FROM n ORDER BY v"));
        QVERIFY(held.next());
        // Reopening the same path replaces the connection; the result held from the old one then
        // simply ends, and its values are invalid.
        QVERIFY(db.open(path));
        QVERIFY(!held.next());
        QVERIFY(!held.value(0).isValid());
        // The new connection reads the same file: 1 + 2 = 3.
        QCOMPARE(db.value(QStringLiteral("SELECT sum(v) FROM n")).toInt(), 3);
    }

    // A file of the first version keeps its records and its users' passwords, and gets the index the fee
    // statistics read by, the planner's statistics, and statistics renewed once its records have doubled.
    void migratesFirstVersion() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pbgl.mdb"));
        // Record i falls on 1 Jan 2000 plus i / 7 days, on post i % 7 + 1, for staff i % 40 + 1.
        // Each day therefore holds posts 1 to 7 once, and no post and date pair repeats; 700
        // records cover 100 days. All inserts go in one transaction.
        const auto addRecords = [](Database& db, int from, int count) {
            return db.transaction([&] {
                for (int i = from; i < from + count; ++i)
                    if (!db.exec(
                            QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)"),
                            {QDate(2000, 1, 1).addDays(i / 7).toString(Qt::ISODate), i % 7 + 1, i % 40 + 1}))
                        return false;
                return true;
            });
        };
        {
            // A first-version database is built by hand: its tables, one post, the two old indexes
            // on the duty table, and user_version 1.
            Database db(QStringLiteral("v1"));
            QVERIFY(db.open(path));
            for (const char* sql : {
                     "CREATE TABLE 用户名称及权限 (ID INTEGER PRIMARY KEY, 用户 TEXT NOT NULL, "
                     "密码 TEXT NOT NULL, 权限 TEXT)",
                     "CREATE TABLE 单位名称 (ID INTEGER PRIMARY KEY, 单位名称 TEXT NOT NULL DEFAULT '')",
                     "CREATE TABLE 人员信息 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "姓名 TEXT NOT NULL DEFAULT '')",
                     "CREATE TABLE 值班岗位 (ID INTEGER PRIMARY KEY, 值班岗位 TEXT NOT NULL DEFAULT '', "
                     "值班费用 REAL NOT NULL DEFAULT 0, 奖金提取 REAL NOT NULL DEFAULT 0, "
                     "启用否 INTEGER NOT NULL DEFAULT 1, 注意事项 TEXT NOT NULL DEFAULT '')",
                     "INSERT INTO 值班岗位 (ID,值班岗位) VALUES (1,'检验夜班')",
                     "CREATE TABLE 值班表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT NOT NULL, "
                     "值班岗位ID INTEGER NOT NULL, 人员信息ID INTEGER NOT NULL, UNIQUE (值班岗位ID, 日期))",
                     "CREATE INDEX 值班表_日期 ON 值班表 (日期)",
                     "CREATE INDEX 值班表_人员 ON 值班表 (人员信息ID, 日期)",
                     "PRAGMA user_version = 1",
                 })
                QVERIFY2(db.exec(QString::fromUtf8(sql)), qPrintable(db.lastError()));
            // The first version hashed with libsodium's interactive preset.
            char hash[crypto_pwhash_STRBYTES];
            // sodium_init returns 0, or 1 when already initialised; only a negative value means
            // failure.
            QCOMPARE(sodium_init() >= 0, true);
            // The 4 is the length of the password text. crypto_pwhash_str writes a NUL-terminated
            // ASCII string into hash and returns 0 on success.
            QCOMPARE(crypto_pwhash_str(hash, "8137", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE),
                     0);
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 用户名称及权限 VALUES (1,'管理员',?,'管理员')"),
                            {QString::fromLatin1(hash)}));
            // 700 records give the migration real data to keep and to analyse.
            QVERIFY(addRecords(db, 0, 700));
        }
        QString error;
        // prepare migrates the file in place to the current version.
        QVERIFY2(Schema::prepare(path, &error), qPrintable(error));
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(path));
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 700);
        QStringList indexes;
        // Indexes whose sql is NULL are the ones SQLite creates for UNIQUE constraints, so only
        // declared indexes are listed. The old person index must be gone and the new one present.
        for (auto q = db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                               "tbl_name='值班表' AND sql IS NOT NULL ORDER BY name"));
             q.next();)
            indexes << q.value(0).toString();
        QCOMPARE(indexes,
                 QStringList({QStringLiteral("值班表_人员岗位日期"), QStringLiteral("值班表_日期")}));
        QStringList columns;
        for (auto q = db.select(QStringLiteral("SELECT name FROM pragma_index_info('值班表_人员岗位日期') "
                                               "ORDER BY seqno"));
             q.next();)
            columns << q.value(0).toString();
        // The new index leads with the person, then the post, then the date.
        QCOMPARE(columns, QStringList({QStringLiteral("人员信息ID"), QStringLiteral("值班岗位ID"),
                                       QStringLiteral("日期")}));
        // The first number in sqlite_stat1's stat text is the row count the index was analysed at;
        // CAST keeps that leading integer.
        const QString analysed =
            QStringLiteral("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE idx='值班表_日期'");
        QCOMPARE(db.value(analysed).toInt(), 700);
        // The password hashed by the first version still verifies after migration.
        QVERIFY(AccountStore(db).verify(1, QStringLiteral("8137")).has_value());
        // Posts that existed before day-patterns run every day, as they did.
        QCOMPARE(db.value(QStringLiteral("SELECT 排班规律 FROM 值班岗位 WHERE ID=1")).toInt(), 0);

        // Growth below double keeps the statistics; doubling renews them at the next start.
        QVERIFY(addRecords(db, 700, 600));
        QVERIFY(Schema::prepare(path, &error));
        QCOMPARE(db.value(analysed).toInt(), 700);
        // 200 more gives 1500, at least double 700, so this prepare renews the statistics and they
        // read 1500.
        QVERIFY(addRecords(db, 1300, 200));
        QVERIFY(Schema::prepare(path, &error));
        QCOMPARE(db.value(analysed).toInt(), 1500);
    }

    // The demo department is scheduled along its rotations, month after month, without a break.
    void demoData() {
        QTemporaryDir dir;
        // 24 staff over one year, ending with December 2025.
        DemoOptions options;
        options.staff = 24;
        options.years = 1;
        options.lastMonth = QDate(2025, 12, 1);
        DemoSummary summary;
        QString error;
        QVERIFY2(fillDemoData(dir.path(), options, &summary, &error), qPrintable(error));
        QCOMPARE(summary.staff, 24);
        QCOMPARE(summary.posts, 7);
        // 2025 is not a leap year, so each of the seven posts gets 365 days: 2555 records.
        QCOMPARE(summary.records, 7 * 365);
        QVERIFY(!fillDemoData(dir.path(), options, &summary, &error)); // never mixed into existing data
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(dir.filePath(QStringLiteral("date/pbgl.mdb"))));
        MasterDataStore store(db);
        // At least two staff are disabled and at least five hold more than one post. Since post
        // IDs are single digits, a post list longer than one character names several posts.
        QVERIFY(store.staff(StaffFilter::Disabled).size() >= 2);
        int multiPost = 0;
        for (const StaffRecord& s : store.staff(StaffFilter::All))
            multiPost += s.postIds.size() > 1;
        QVERIFY(multiPost >= 5);
        QCOMPARE(db.value(QStringLiteral("SELECT min(日期) FROM 值班表")).toString(),
                 QStringLiteral("2025-01-01"));
        QCOMPARE(db.value(QStringLiteral("SELECT max(日期) FROM 值班表")).toString(),
                 QStringLiteral("2025-12-31"));
        // For each post that posts(true) returns, its stored rotation is turned into entries, and
        // its records, in date order, must step through the rotation one place at a time.
        for (const PostRecord& post : store.posts(true)) {
            const QList<RotationEntry> rotation =
                Rotation::fromStored(store.rotation(post.id).names, store.rotation(post.id).ids);
            QVERIFY(!rotation.isEmpty());
            QList<int> ids;
            for (const RotationEntry& e : rotation)
                ids << e.staffId;
            auto q = db.select(
                QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 值班岗位ID=? ORDER BY 日期"), {post.id});
            // expected starts at -1 so the first record may be anyone in the rotation. After that
            // each record must be the next entry, wrapping round: with three entries, the one
            // after index 2 is index 0.
            int expected = -1;
            while (q.next()) {
                const int at = ids.indexOf(q.value(0).toInt());
                QVERIFY(at >= 0);
                if (expected >= 0)
                    QCOMPARE(at, expected);
                expected = (at + 1) % ids.size();
            }
        }
    }

    // Which folder a start uses. A folder that cannot be written is made so for real (see FaultSupport.h);
    // a file standing where a folder should be stops every user, root included.
    void runDirChoice_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("expected"); // "used", "fallback" or "stop"
        QTest::newRow("named folder that can be written") << "" << true << "used";
        QTest::newRow("named folder that does not exist yet") << "missing" << true << "used";
        QTest::newRow("named folder is a file") << "file" << true << "stop";
        QTest::newRow("named folder read-only") << "readonly" << true << "stop";
        QTest::newRow("named folder read-only, its database writable") << "readonly+date" << true << "stop";
        QTest::newRow("program folder that can be written") << "" << false << "used";
        QTest::newRow("program folder is a file") << "file" << false << "fallback";
        QTest::newRow("program folder read-only, no database") << "readonly" << false << "fallback";
        // A read-only program folder that already holds a database stops the start instead of
        // falling back, so the existing records are not silently left behind.
        QTest::newRow("program folder read-only, with its database") << "readonly+date" << false << "stop";
    }
    void runDirChoice() {
        QFETCH(QString, setup);
        QFETCH(bool, named);
        QFETCH(QString, expected);
        // Test mode points QStandardPaths at test locations, so the fallback folder compared below
        // is not the user's real data folder.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir top;
        QString dir = top.filePath(QStringLiteral("数据"));
        // Every case begins with a folder holding date/pbgl.mdb with some content. The setups then
        // move dir elsewhere or lock it down.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/date")));
        QFile db(dir + QStringLiteral("/date/pbgl.mdb"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write("records");
        db.close();
        Mounts mounts;
        if (setup == QStringLiteral("missing")) {
            // A path two levels deep that does not exist yet.
            dir = top.filePath(QStringLiteral("新/数据"));
        } else if (setup == QStringLiteral("file")) {
            // A plain file stands where the folder should be.
            dir = top.filePath(QStringLiteral("文件"));
            QFile f(dir);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (setup.startsWith(QStringLiteral("readonly"))) {
            // The bare "readonly" case removes the database, leaving the read-only folder with no
            // database in it.
            if (setup == QStringLiteral("readonly"))
                QVERIFY(QFile::remove(db.fileName()));
            // Mounts comes from FaultSupport.h. If this user can neither mount nor be stopped by
            // permission bits, the read-only state cannot be made.
            if (!mounts.readOnly(dir))
                QSKIP("this user can neither mount nor be stopped by permission bits");
            if (setup.endsWith(QStringLiteral("+date")))
                QVERIFY(mounts.writable(dir + QStringLiteral("/date")));
            QFile probe(dir + QStringLiteral("/probe"));
            // A probe that can be created would mean the folder is not really read-only, and the
            // case would test nothing.
            QVERIFY(!probe.open(QIODevice::WriteOnly)); // the folder really is read-only
        }
        // The listing taken before the choice is compared at the end, proving that choosing leaves
        // no probe or other file behind.
        const QStringList before =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A named folder is passed as the first argument, with the real program folder second;
        // otherwise no folder is named and dir is passed as the program folder.
        const Paths::RunDirChoice choice =
            named ? Paths::chooseRunDir(dir, QCoreApplication::applicationDirPath())
                  : Paths::chooseRunDir(QString(), dir);
        if (expected == QStringLiteral("used")) {
            QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
            QCOMPARE(choice.dir, QDir::cleanPath(dir));
            QVERIFY(!choice.fellBack);
        } else if (expected == QStringLiteral("fallback")) {
            QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
            QVERIFY(choice.fellBack);
            // The fallback is the app data location.
            QCOMPARE(choice.dir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        } else {
            QVERIFY(choice.dir.isEmpty());
            QVERIFY(!choice.fellBack);
            // A stop gives no folder, and its message names the folder in native form and says it
            // cannot be written.
            QVERIFY2(choice.error.contains(QDir::toNativeSeparators(QDir::cleanPath(dir))),
                     qPrintable(choice.error));
            QVERIFY(choice.error.contains(QStringLiteral("无法写入")));
        }
        // Looking leaves the folder as it was.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // A full disk, made for real with a small tmpfs: every file the program writes keeps its old content,
    // leaves no stray file behind and reports the full disk; once there is room the same write succeeds.
    void fullDiskKeepsOldFiles() {
        QTemporaryDir top;
        const QString disk = top.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        Mounts mounts;
        // A 64 KiB tmpfs gives a disk that really fills up.
        if (!mounts.tmpfs(disk, 64 * 1024))
            QSKIP("no right to mount a small tmpfs here");
        const QString iniPath = disk + QStringLiteral("/ljpz.ini");
        const QString csvPath = disk + QStringLiteral("/劳务费.csv");
        const QString xlsxPath = disk + QStringLiteral("/劳务费.xlsx");
        IniFile ini(iniPath);
        // Small versions of the three files are written first, and each of them must survive the
        // failed writes later.
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("40")));
        CellGrid grid;
        grid.setColumns(3);
        grid.setRows(1);
        grid.setText(0, 0, QStringLiteral("旧"));
        QString error;
        QVERIFY2(GridExport::toCsv(grid, csvPath, &error), qPrintable(error));
        QVERIFY2(GridExport::toXlsx(grid, xlsxPath, QStringLiteral("表"), &error), qPrintable(error));
        // contents reads the three files, or "missing" for a file that is absent, so a lost file
        // is caught as well as a changed one.
        auto contents = [&] {
            QList<QByteArray> out;
            for (const QString& path : {iniPath, csvPath, xlsxPath}) {
                QFile f(path);
                out << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing"));
            }
            return out;
        };
        const QList<QByteArray> before = contents();
        QVERIFY(!before.contains(QByteArray()));

        // Fill what is left of the disk.
        QFile filler(disk + QStringLiteral("/filler"));
        // Unbuffered makes each write reach the file system, so the loop stops at the first short
        // write, once the disk is full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        // 2000 rows of text give a report larger than the whole 64 KiB disk.
        grid.setRows(2000); // a real report, several times larger than the whole disk
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                grid.setText(r, c, QStringLiteral("张三%1-%2").arg(r).arg(c));
        // Each writer must fail, report a full disk, and leave its old file unchanged.
        QVERIFY(!ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("41")));
        QVERIFY2(ini.lastError().contains(QStringLiteral("磁盘已满")), qPrintable(ini.lastError()));
        error.clear();
        QVERIFY(!GridExport::toCsv(grid, csvPath, &error));
        QVERIFY2(error.contains(QStringLiteral("磁盘已满")), qPrintable(error));
        error.clear();
        QVERIFY(!GridExport::toXlsx(grid, xlsxPath, QStringLiteral("表"), &error));
        QVERIFY2(error.contains(QStringLiteral("磁盘已满")), qPrintable(error));
        // A new export on the full disk leaves no empty file under its name.
        error.clear();
        // An export to a new name must fail without leaving a file under that name.
        QVERIFY(!GridExport::toCsv(grid, disk + QStringLiteral("/新.csv"), &error));
        QVERIFY(!QFile::exists(disk + QStringLiteral("/新.csv")));
        QCOMPARE(contents(), before);
        // The four files are the three originals plus the filler, so no temporary file is left
        // behind.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary file left over

        // Removing the filler frees the disk, and the same writes then succeed.
        QVERIFY(filler.remove());
        QVERIFY2(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("41")),
                 qPrintable(ini.lastError()));
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QStringLiteral("41"));
        // 200 rows fit once the filler is gone, and the CSV must grow beyond its one-row size.
        grid.setRows(200);
        QVERIFY2(GridExport::toCsv(grid, csvPath, &error), qPrintable(error));
        QVERIFY(QFileInfo(csvPath).size() > before[1].size());
    }

    // A settings file the program did not write (not UTF-8, or far too large) reads as empty, is never
    // rewritten, and is kept aside whole while a fresh one starts; the user is told once.
    void brokenIniFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        // Invalid UTF-8 bytes in a value, and a file of just over 1 MB, are the two kinds of
        // broken file.
        QTest::newRow("not UTF-8") << QByteArray("[BQWZ]\r\nzb=\xC0\xFF\xFE 12\r\n");
        QTest::newRow("over 1 MB") << "[BQWZ]\r\nzb=12\r\n" + QByteArray(1024 * 1024, ';');
    }
    void brokenIniFileIsKeptAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ljpz.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        IniFile ini(path);
        // The broken file reads as empty rather than as its partial content.
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QString());
        // setAsideIfBroken moves the broken file to ljpz.ini.bak and returns a notice naming it;
        // the second call returns an empty string.
        const QString notice = ini.setAsideIfBroken();
        QVERIFY2(notice.contains(QStringLiteral("ljpz.ini.bak")), qPrintable(notice));
        QCOMPARE(ini.setAsideIfBroken(), QString()); // said once
        QFile aside(path + QStringLiteral(".bak"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The set-aside copy holds every original byte.
        QCOMPARE(aside.readAll(), content);
        // Writes after that go to a fresh file.
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("7")));
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("zb")), QStringLiteral("7"));

        // A file broken while the program runs is not rewritten either: it goes aside before the write.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("db"), QStringLiteral("8")));
        QFile second(path + QStringLiteral(".bak1"));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), content);
        QCOMPARE(ini.read(QStringLiteral("BQWZ"), QStringLiteral("db")), QStringLiteral("8"));
    }

    // Settings are read from the cache, and a change made on disk by hand is still seen.
    void iniFileSeesChangesOnDisk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ljpz.ini"));
        IniFile ini(path);
        // The write fills IniFile's cache, and the first read is served from that cache.
        QVERIFY(ini.write(QStringLiteral("启用控制"), QStringLiteral("数值"), QStringLiteral("1")));
        QCOMPARE(ini.read(QStringLiteral("启用控制"), QStringLiteral("数值")), QStringLiteral("1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is replaced by hand with another value and an extra line.
        f.write("[启用控制]\r\n数值=0\r\n长一些的行=x\r\n");
        f.close();
        // The read must return the value now on disk, not the cached 1.
        QCOMPARE(ini.read(QStringLiteral("启用控制"), QStringLiteral("数值")), QStringLiteral("0"));
        QVERIFY(QFile::remove(path));
        // Once the file is deleted, the read gives empty.
        QCOMPARE(ini.read(QStringLiteral("启用控制"), QStringLiteral("数值")), QString());
    }

    // A real database whose header is intact but one page in the middle is overwritten: the check at start
    // names the file, says it is damaged and leaves every byte as it was.
    void damagedPageIsFound() {
        SKIP_ON_SERVER();
        TestEnv env;
        QVERIFY(env.ready);
        const QString path = Paths::databaseFile();
        QString error;
        // A healthy database passes the check, and so does a path with no file yet, as on a first
        // start.
        QVERIFY2(Integrity::check(path, &error), qPrintable(error));
        QVERIFY(Integrity::check(env.dir.filePath(QStringLiteral("none.mdb")), &error)); // a first start
        {
            // 3000 rows, each with a 40-character text, grow the file to well over 20 pages, so a
            // middle page is far from the header.
            Database db(QStringLiteral("fill"));
            QVERIFY(db.open(path));
            QVERIFY(db.transaction([&] {
                for (int i = 0; i < 3000; ++i)
                    if (!db.exec(QStringLiteral("INSERT INTO 人员信息 (姓名,职务) VALUES (?,?)"),
                                 {QStringLiteral("职工%1").arg(i), QString(40, QLatin1Char('x'))}))
                        return false;
                return true;
            }));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Pages are taken as 4096 bytes, and the middle page begins at pages / 2 * 4096; with 60
        // pages that is 30 * 4096.
        const qint64 pages = f.size() / 4096;
        QVERIFY2(pages > 20, qPrintable(QString::number(pages)));
        QVERIFY(f.seek(pages / 2 * 4096));
        // A whole page is overwritten with one repeated byte, leaving the header intact.
        f.write(QByteArray(4096, char(0xA5)));
        QVERIFY(f.seek(0));
        const QByteArray damagedBytes = f.readAll();
        f.close();
        // The header still reads as SQLite, so only the page check can find the damage.
        QVERIFY(damagedBytes.startsWith("SQLite format 3"));

        // The check fails and names the file in native form.
        QVERIFY(!Integrity::check(path, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("已损坏")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The check must not repair, rewrite or journal the damaged file.
        QCOMPARE(f.readAll(), damagedBytes);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    // Texts that a spreadsheet would run as formulas are exported as text; numbers stay numbers.
    void csvFormulaTexts_data() {
        // text goes into the first cell, and field is how that cell must appear in the CSV.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        // A leading = gets a quote mark in front. The field, which holds quotes and a comma, is
        // then wrapped in quotes with each inner quote doubled.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"点\")"
                                 << "\"'=HYPERLINK(\"\"http://x\"\",\"\"点\"\")\"";
        QTest::newRow("plus") << "+1+2"
                              << "'+1+2";
        // "-2+3" is not a number, so it gets the quote mark; the two negative-number rows below
        // stay as they are.
        QTest::newRow("minus text") << "-2+3"
                                    << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        QTest::newRow("negative number") << "-12.5"
                                         << "-12.5";
        QTest::newRow("negative whole") << "-3"
                                        << "-3";
        // An = that is not the first character is left alone.
        QTest::newRow("plain name") << "张=三"
                                    << "张=三";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Each CSV row must end in CRLF, with the second cell appended after a comma.
    void csvFormulaTexts() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QTemporaryDir dir;
        CellGrid grid;
        grid.setColumns(2);
        grid.setRows(1);
        grid.setText(0, 0, text);
        grid.setText(0, 1, QStringLiteral("尾"));
        const QString path = dir.filePath(QStringLiteral("表.csv"));
        QString error;
        QVERIFY2(GridExport::toCsv(grid, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first three bytes of the file come before the first field and are dropped before the
        // compare.
        QCOMPARE(QString::fromUtf8(f.readAll().mid(3)), field + QStringLiteral(",尾\r\n"));
    }

    // What the program creates is for its owner only: the database holds pay figures and the password hash.
    void createdFilesAreOwnersOnly() {
#ifdef Q_OS_UNIX
        // mode returns the file's permission bits, or -1 if stat fails.
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QTemporaryDir dir;
        // The files the program writes itself are private whatever the umask.
        const mode_t before = ::umask(022);
        IniFile ini(dir.filePath(QStringLiteral("ljpz.ini")));
        QVERIFY(ini.write(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("1")));
        CellGrid grid;
        grid.setColumns(1);
        grid.setRows(1);
        grid.setText(0, 0, QStringLiteral("合计"));
        QString error;
        QVERIFY(GridExport::toCsv(grid, dir.filePath(QStringLiteral("表.csv")), &error));
        QVERIFY(
            GridExport::toXlsx(grid, dir.filePath(QStringLiteral("表.xlsx")), QStringLiteral("表"), &error));
        // What SQLite and Qt create follows the umask the program sets at start.
        Paths::keepNewFilesPrivate();
        // An empty program folder is passed, so only the named folder under the temporary
        // directory is used.
        const Paths::RunDirChoice choice =
            Paths::chooseRunDir(dir.filePath(QStringLiteral("数据")), QString());
        QVERIFY(Schema::prepare(QDir(choice.dir).filePath(QStringLiteral("date/pbgl.mdb")), &error));
        ::umask(before);
        QCOMPARE(mode(dir.filePath(QStringLiteral("ljpz.ini"))), 0600);
        QCOMPARE(mode(dir.filePath(QStringLiteral("表.csv"))), 0600);
        QCOMPARE(mode(dir.filePath(QStringLiteral("表.xlsx"))), 0600);
        QCOMPARE(mode(choice.dir), 0700);
        QCOMPARE(mode(choice.dir + QStringLiteral("/date")), 0700);
        QCOMPARE(mode(choice.dir + QStringLiteral("/date/pbgl.mdb")), 0600);
        // A file the user already had keeps the permissions the user gave it.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("表.csv")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Exporting over an existing file keeps the 0640 the user gave it, instead of resetting it
        // to 0600.
        QVERIFY(GridExport::toCsv(grid, dir.filePath(QStringLiteral("表.csv")), &error));
        QCOMPARE(mode(dir.filePath(QStringLiteral("表.csv"))), 0640);
#else
        // This is built only where files carry no mode bits.
        QSKIP("owner-only permissions are checked where files carry mode bits");
#endif
    }

    // Another program holds the file. A read says the database is busy instead of showing an empty
    // department, and a month save waits for the other writer instead of failing at once.
    void busyDatabase() {
        // The locks used here are SQLite file locks.
        SKIP_ON_SERVER();
        TestEnv env;
        QVERIFY(env.ready);
        const QString path = Paths::databaseFile();
        QStringList notices;
        Database::setBusyNotice([&](const QString& text) { notices << text; });
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(path));
        MasterDataStore store(db);
        StaffRecord s;
        s.name = QStringLiteral("甲");
        QVERIFY(store.addStaff(s));
        {
            Database other(QStringLiteral("other"));
            QVERIFY(other.open(path));
            // other's exclusive lock blocks both reads and writes from db.
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // An empty result alone would look like an empty department, so lastError must carry
            // the busy text.
            QVERIFY(store.staff(StaffFilter::All).isEmpty());
            QCOMPARE(store.lastError(), Database::kBusyText);
            QVERIFY(!store.addStaff(s)); // nothing written, and the reason given
            QCOMPARE(db.lastError(), Database::kBusyText);
            QCOMPARE(notices, QStringList{Database::kBusyText}); // said once, not for every statement
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        // After other rolls back, the one staff row added earlier is readable again.
        QCOMPARE(store.staff(StaffFilter::All).size(), 1);
        // The hook is removed here because notices goes out of scope at the end of this test.
        Database::setBusyNotice({});

        // A second program writes for half a second while this one saves a month.
        enum { Starting, Holding, Failed };
        std::atomic<int> state = Starting;
        // The writer takes a write lock with BEGIN IMMEDIATE, inserts a record for post 2, holds
        // the lock for half a second, then commits.
        std::thread writer([&] {
            Database other(QStringLiteral("writer"));
            if (!other.open(path) || !other.exec(QStringLiteral("BEGIN IMMEDIATE")) ||
                !other.exec(QStringLiteral(
                    "INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2026-01-01',2,1)"))) {
                // Setting Failed lets the main thread stop waiting when the writer cannot get its
                // lock.
                state = Failed;
                return;
            }
            state = Holding;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
        });
        // The main thread waits until the writer holds the lock or has failed, so the save below
        // starts while the lock is held.
        while (state == Starting)
            std::this_thread::yield();
        DutyStore duty(db);
        bool already = false;
        // The save is tried only while the writer holds the lock. It must wait the half second out
        // instead of failing.
        const bool saved = state == Holding && duty.saveMonth(1, 2026, 1, QList<int>(31, 1), &already);
        writer.join();
        QCOMPARE(int(state), int(Holding));
        QVERIFY2(saved, qPrintable(duty.lastError()));
        // Both the month saved here and the writer's record for post 2 are stored.
        QCOMPARE(duty.recordCount(1, 2026, 1), 31);
        QCOMPARE(duty.recordCount(2, 2026, 1), 1);
    }
};

// QTEST_MAIN creates the application object and runs every test slot of StorageTest.
QTEST_MAIN(StorageTest)
#include "tst_storage.moc"
