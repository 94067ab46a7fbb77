#include "TestSupport.h"
#include "core/backup/Backup.h"
#include "core/backup/DataTransfer.h"
#include "core/storage/Clock.h"
#include "core/storage/Database.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/backup/BackupDialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolBox>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {
void exec(const QString& location, const QString& sql, const QVariantList& binds = {}) {
    Database db(QStringLiteral("seed"));
    QVERIFY2(db.open(location), qPrintable(db.lastError()));
    QVERIFY2(db.exec(sql, binds), qPrintable(sql + QStringLiteral(": ") + db.lastError()));
}

QVariant one(const QString& location, const QString& sql, const QVariantList& binds = {}) {
    Database db(QStringLiteral("read"));
    if (!db.open(location))
        return {};
    return db.value(sql, binds);
}

// A department that uses every table, with the values that are easy to get wrong on the way: quotes,
// backslashes, emoji, line breaks, empty texts beside NULL, fees that are no short decimal, IDs with gaps and
// a deleted newest person whose number must not come back.
void fillDepartment(const QString& file) {
    const QString odd = QStringLiteral("王'伟\" \\n 😀\t%_");
    exec(file, QStringLiteral("UPDATE 单位名称 SET 单位名称 = ? WHERE ID = 1"),
         {QStringLiteral("检验科「中心」\\ 🧪")});
    exec(file,
         QStringLiteral(
             "INSERT INTO 用户名称及权限 (ID,用户,密码,权限) VALUES (2,?,?,'查看'),(3,?,?,NULL),(5,?,?,'')"),
         {QStringLiteral("查看员"), Schema::hashPassword(QStringLiteral("654321")), odd, QStringLiteral("x"),
          QStringLiteral("空权限"), QStringLiteral("y")});
    exec(file,
         QStringLiteral(
             "UPDATE 值班岗位 SET 值班费用 = ?, 奖金提取 = ?, 注意事项 = ?, 排班规律 = 2 WHERE ID = 1"),
         {0.1 + 0.2, 1.0 / 3, QStringLiteral("第一行\n第二行 'quoted' \\back")});
    exec(file, QStringLiteral("UPDATE 值班岗位 SET 值班费用 = ?, 启用否 = 0, 排班规律 = 3 WHERE ID = 9"),
         {1e-7});
    for (int id : {1, 2, 5, 7, 9})
        exec(file,
             QStringLiteral(
                 "INSERT INTO 人员信息 (ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用) "
                 "VALUES (?,?,?,'',?,?,?,1,'12',?)"),
             {id, id == 5 ? odd : QStringLiteral("人员%1").arg(id),
              id == 2 ? QString() : QStringLiteral("主任"), 2.0 / 3 * id, 0.1 * id, id % 2, id == 7 ? 1 : 0});
    exec(file, QStringLiteral("DELETE FROM 人员信息 WHERE ID = 9"));
    exec(file,
         QStringLiteral("INSERT INTO 日历事件 (日历,值班岗位ID,日期,内容,标题,序号,取消,修改时间) VALUES "
                        "(0,1,'2025-01-01','ab','检验夜班值班',2,1,'2025-01-02 03:04:05'),"
                        "(5,2,'2025-01-01','cd',?,0,0,'2025-01-01 00:00:00')"),
         {odd});
    exec(file, QStringLiteral(
                   "INSERT INTO 排班规则 (规则,值班岗位ID,天数) VALUES ('值班后休息',1,2),('每月上限',0,8)"));
    exec(file,
         QStringLiteral("INSERT INTO 排班意愿 (人员信息ID,日期,类别) VALUES (5,'2025-01-03','希望不排')"));
    exec(file, QStringLiteral("INSERT INTO 岗位费用 (值班岗位ID,执行日期,值班费用_分,奖金提取_分) VALUES "
                              "(1,'2025-07-01',9000000000001,-5),(2,'2025-03-01',0,1)"));
    exec(file,
         QStringLiteral(
             "INSERT INTO 值班顺序 (值班岗位,值班顺序,ID顺序) VALUES (1,'人员1→人员2','1,2'),(2,?,'5')"),
         {odd});
    // Enough records for several statements of rows and a last, shorter one.
    QVariantList binds;
    QString values;
    const QDate first(2025, 1, 1);
    for (int d = 0; d < 400; ++d) {
        for (int post : {1, 2}) {
            values += values.isEmpty() ? QStringLiteral("(?,?,?)") : QStringLiteral(",(?,?,?)");
            binds << first.addDays(d).toString(Qt::ISODate) << post << (d % 2 ? 1 : 5);
        }
    }
    exec(file, QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ") + values, binds);
    exec(file, QStringLiteral("DELETE FROM 值班表 WHERE 日期 = '2025-03-01'"));
    exec(file,
         QStringLiteral(
             "INSERT INTO 节假日 (日期,类别,名称) VALUES ('2031-10-01','休',?),('2031-10-11','','')"),
         {odd});
    exec(file,
         QStringLiteral(
             "INSERT INTO 请假 (人员信息ID,开始,结束,类别,备注) VALUES (1,'2025-02-01','2025-02-03',"
             "'年假',''),(5,'2025-04-01','2025-04-01','病假',?)"),
         {odd});
    for (int i = 0; i < 3; ++i)
        exec(file,
             QStringLiteral("INSERT INTO 操作记录 (时间,用户,计算机,类别,岗位,日期,人员,内容,原因) "
                            "VALUES (?,'管理员','PC-1','调班','检验夜班','2025-01-0%1',?,?,'')")
                 .arg(i + 1),
             {QStringLiteral("2025-01-0%1 08:00:00").arg(i + 1), odd, QStringLiteral("a → b %1").arg(i)});
    exec(file, QStringLiteral(
                   "INSERT INTO 登录失败 (用户ID,连续次数,最后时间) VALUES (2,3,'2025-01-02 10:00:00')"));
}

// Logs in through the real login window: the user picked from its drop-down, the password typed.
void logIn(LoginWindow& login, const QString& user, const QString& password) {
    auto* users = child<QComboBox>(&login, QStringLiteral("组合框_用户名称"));
    const int index = users->findText(user);
    QVERIFY(index >= 0);
    if (users->currentIndex() != index)
        QVERIFY(chooseInCombo(users, index));
    auto* edit = child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码"));
    QTest::keyClicks(edit, password);
    QTest::keyClick(edit, Qt::Key_Return);
}

// What an administrator's pg_terminate_backend or a restarted server does: the connections to the database
// that wait for a lock are dropped as soon as there is one (for up to 2.5 seconds). Whether one was.
bool dropConnectionsWaitingForALock(const DatabaseSettings& where) {
    bool dropped = false;
    Database db(QStringLiteral("administrator"));
    if (db.open(maintenanceLocation(where))) {
        for (int i = 0; i < 500 && !dropped; ++i) {
            dropped = db.value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                              "WHERE datname = ? AND wait_event_type = 'Lock'"),
                               {where.name})
                          .toInt() > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return dropped;
}

void clickMenuItem(QWidget* main, const QString& group, int row) {
    auto* list = child<QListWidget>(main, QStringLiteral("菜单组_") + group);
    auto* box = child<QToolBox>(main, QStringLiteral("卷帘式菜单1"));
    box->setCurrentWidget(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}
} // namespace

// The department's local file and a server database that holds nothing of it yet. On the server run the
// test data folder's own server database is that server; on the file run a database of its own is made,
// and the test is skipped only where no server was started for the tests.
#define NEED_SERVER(place)                                                                                   \
    std::unique_ptr<ServerDatabase> extra_;                                                                  \
    QString place;                                                                                           \
    if (testOnServer()) {                                                                                    \
        place = Paths::database();                                                                           \
    } else {                                                                                                 \
        if (qEnvironmentVariableIsEmpty("ZBGL_PG_PORT"))                                                     \
            QSKIP("no PostgreSQL server: ZBGL_PG_PORT is not set (scripts/test starts one)");                \
        extra_ = std::make_unique<ServerDatabase>();                                                         \
        QVERIFY2(extra_->ok, qPrintable(extra_->error));                                                     \
        place = extra_->settings.location({});                                                               \
    }                                                                                                        \
    do {                                                                                                     \
    } while (false)

// The local file of the data folder, prepared: on the server run TestEnv prepared only the server.
QString localFile() {
    QString error;
    if (!Schema::prepare(Paths::databaseFile(), &error))
        qWarning("%s", qPrintable(error));
    return Paths::databaseFile();
}

class TransferTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Clock::setToday(QDate());
        BackupDialogs::setChooser({});
    }

    // A department goes to the server and comes back as a new file, row for row, IDs and numbering kept.
    void roundTripKeepsEveryRow() {
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        const Dump department = dumpOf(file);
        QCOMPARE(department.size(), 14);

        const DataTransfer::Result up = DataTransfer::toServer(file, server);
        QVERIFY2(up.ok, qPrintable(up.error));
        QVERIFY(up.error.isEmpty());
        COMPARE_DUMPS(dumpOf(server), department);
        QCOMPARE(up.counts.size(), 14);
        for (const auto& [table, rows] : up.counts)
            QCOMPARE(rows, qint64(department.value(table).size() - 1));
        QCOMPARE(up.counts.at(5), (QPair<QString, qint64>(QStringLiteral("值班表"), 798)));

        const QString back = env.dir.filePath(QStringLiteral("回来/pbgl.mdb"));
        const DataTransfer::Result down = DataTransfer::toFile(server, back);
        QVERIFY2(down.ok, qPrintable(down.error));
        COMPARE_DUMPS(dumpOf(back), department);
        QCOMPARE(down.counts, up.counts);
        QCOMPARE(QDir(QFileInfo(back).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("pbgl.mdb")});
        const Backup::Checked checked = Backup::check(back);
        QVERIFY2(checked.ok, qPrintable(checked.error));
        QCOMPARE(checked.version, Schema::currentVersion);
        QCOMPARE(one(back, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // New rows on either side take numbers after the copied ones, and after the deleted person 9.
        const QString add = QStringLiteral("INSERT INTO 人员信息 (姓名) VALUES ('新人')");
        const QString newest = QStringLiteral("SELECT max(ID) FROM 人员信息");
        exec(server, add);
        QCOMPARE(one(server, newest).toInt(), 10);
        exec(back, add);
        QCOMPARE(one(back, newest).toInt(), 10);
        exec(server,
             QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2030-01-01',1,10)"));
        QCOMPARE(one(server, QStringLiteral("SELECT ID FROM 值班表 WHERE 日期 = '2030-01-01'")).toInt(), 801);
        exec(server,
             QStringLiteral("INSERT INTO 用户名称及权限 (用户,密码,权限) VALUES ('新用户','h','查看')"));
        QCOMPARE(one(server, QStringLiteral("SELECT ID FROM 用户名称及权限 WHERE 用户 = '新用户'")).toInt(),
                 6);
    }

    void exactNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("0.1+0.2") << 0.1 + 0.2;
        QTest::newRow("1/3") << 1.0 / 3;
        QTest::newRow("2/3*100") << 2.0 / 3 * 100;
        QTest::newRow("tiny") << 5e-324;
        QTest::newRow("huge") << 1.7976931348623157e308;
        QTest::newRow("negative") << -123456.789012345678;
        QTest::newRow("whole") << 60.0;
    }
    // A fee or coefficient is the same double on the server and in the file made from it, to the last bit.
    void exactNumbers() {
        QFETCH(double, value);
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        exec(file, QStringLiteral("INSERT INTO 人员信息 (ID,姓名,系数,固定补贴) VALUES (1,'甲',?,?)"),
             {value, -value});
        exec(file, QStringLiteral("UPDATE 值班岗位 SET 值班费用 = ? WHERE ID = 3"), {value});
        const QString read = QStringLiteral("SELECT 系数 FROM 人员信息 WHERE ID = 1");
        QCOMPARE(bitsOf(one(file, read).toDouble()), bitsOf(value));

        const DataTransfer::Result up = DataTransfer::toServer(file, server);
        QVERIFY2(up.ok, qPrintable(up.error));
        QCOMPARE(bitsOf(one(server, read).toDouble()), bitsOf(value));
        QCOMPARE(bitsOf(one(server, QStringLiteral("SELECT 固定补贴 FROM 人员信息")).toDouble()),
                 bitsOf(-value));
        QCOMPARE(bitsOf(one(server, QStringLiteral("SELECT 值班费用 FROM 值班岗位 WHERE ID = 3")).toDouble()),
                 bitsOf(value));
        // The server's own arithmetic sees the number it was given, not a rounded text of it.
        QCOMPARE(one(server, QStringLiteral("SELECT count(*) FROM 人员信息 WHERE 系数 = ?"), {value}).toInt(),
                 1);

        const QString back = env.dir.filePath(QStringLiteral("back.mdb"));
        const DataTransfer::Result down = DataTransfer::toFile(server, back);
        QVERIFY2(down.ok, qPrintable(down.error));
        QCOMPARE(bitsOf(one(back, read).toDouble()), bitsOf(value));
        QCOMPARE(bitsOf(one(back, QStringLiteral("SELECT 值班费用 FROM 值班岗位 WHERE ID = 3")).toDouble()),
                 bitsOf(value));
    }

    void refusesAServerWithData_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::newRow("staff") << "INSERT INTO 人员信息 (姓名) VALUES ('张三')"
                               << "人员信息 1 行";
        QTest::newRow("duty records") << "INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                                         "('2026-01-01',1,1),('2026-01-02',1,1)"
                                      << "值班表 2 行";
        QTest::newRow("leave")
            << "INSERT INTO 请假 (人员信息ID,开始,结束) VALUES (1,'2026-01-01','2026-01-02')"
            << "请假 1 行";
        QTest::newRow("rotation") << "INSERT INTO 值班顺序 (值班岗位,值班顺序,ID顺序) VALUES (1,'张三','1')"
                                  << "值班顺序 1 行";
        QTest::newRow("history")
            << "INSERT INTO 操作记录 (时间,用户,类别) VALUES ('2026-01-01 08:00:00','管理员','"
               "用户管理')"
            << "操作记录 1 行";
        QTest::newRow("second user")
            << "INSERT INTO 用户名称及权限 (用户,密码,权限) VALUES ('李四','h','查看')"
            << "用户 2 个";
    }
    // A server database where a department already works is never overwritten, and nothing of it changes.
    void refusesAServerWithData() {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        QString error;
        QVERIFY2(Schema::prepare(server, &error), qPrintable(error));
        exec(server, sql);
        const Dump before = dumpOf(server);
        const Dump local = dumpOf(file);

        const DataTransfer::Result r = DataTransfer::toServer(file, server);
        QVERIFY(!r.ok);
        QVERIFY(r.counts.isEmpty());
        QVERIFY2(r.error.contains(named), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("已有科室的数据")), qPrintable(r.error));
        QVERIFY2(r.error.endsWith(QStringLiteral("服务器上的数据没有改动。")), qPrintable(r.error));
        COMPARE_DUMPS(dumpOf(server), before);
        COMPARE_DUMPS(dumpOf(file), local);
    }

    // A database that holds tables of another program is not ours to fill.
    void refusesAForeignDatabaseAndAMissingFile() {
        TestEnv env;
        if (qEnvironmentVariableIsEmpty("ZBGL_PG_PORT"))
            QSKIP("no PostgreSQL server: ZBGL_PG_PORT is not set (scripts/test starts one)");
        ServerDatabase other;
        QVERIFY2(other.ok, qPrintable(other.error));
        const QString server = other.settings.location({});
        exec(server, QStringLiteral("CREATE TABLE 联系人 (ID INTEGER PRIMARY KEY, 姓名 TEXT)"));
        const DataTransfer::Result r = DataTransfer::toServer(localFile(), server);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("不是本程序的数据库")), qPrintable(r.error));
        QCOMPARE(dumpOf(server).keys(), QStringList{QStringLiteral("联系人")});
        // Nor is a local file that is not there moved as an empty department (nor created on the way).
        const QString missing = env.dir.filePath(QStringLiteral("没有/pbgl.mdb"));
        const DataTransfer::Result none = DataTransfer::toServer(missing, server);
        QVERIFY(!none.ok);
        QCOMPARE(none.error, QStringLiteral("找不到本机的数据文件“%1”，没有复制，服务器上的数据没有改动。")
                                 .arg(QDir::toNativeSeparators(missing)));
        QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath()));
    }

    // A row the server refuses, late in the copy (the last statement of the last big table): every row
    // already sent is taken back, the delivered rows stay, and the user is told which table and why.
    void failureMidwayLeavesTheServerAsItWas() {
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        // The local file takes a text where a number belongs; the server does not.
        exec(file,
             QStringLiteral(
                 "INSERT INTO 值班表 (ID,日期,值班岗位ID,人员信息ID) VALUES (5000,'2026-01-01','x',1)"));
        QString error;
        QVERIFY2(Schema::prepare(server, &error), qPrintable(error));
        const Dump before = dumpOf(server);

        const DataTransfer::Result r = DataTransfer::toServer(file, server);
        QVERIFY(!r.ok);
        QVERIFY(r.counts.isEmpty());
        QVERIFY2(r.error.startsWith(QStringLiteral("复制表“值班表”时出错：其中有数据不符合数据库的规则。"
                                                   "服务器上的数据没有改动。\n详细信息：")),
                 qPrintable(r.error));
        COMPARE_DUMPS(dumpOf(server), before);

        // Nothing half-done stays behind: the mended file goes over as if it were the first time.
        exec(file, QStringLiteral("DELETE FROM 值班表 WHERE ID = 5000"));
        const DataTransfer::Result again = DataTransfer::toServer(file, server);
        QVERIFY2(again.ok, qPrintable(again.error));
        COMPARE_DUMPS(dumpOf(server), dumpOf(file));
    }

    void refusedWhileAnotherComputerWrites_data() {
        QTest::addColumn<bool>("dropConnection");
        QTest::addColumn<QString>("said");
        QTest::newRow("the write is not finished in time")
            << false << "服务器上的数据无法锁定：数据正被其他电脑或程序修改。服务器上的数据没有改动。";
        QTest::newRow("the server drops the waiting connection")
            << true << "服务器上的数据无法锁定：与服务器的连接中断。服务器上的数据没有改动。\n详细信息：";
    }
    // Another computer in the middle of a write on the server: the move waits for it a moment, then gives
    // up without changing anything and says why. Where the server drops the move's connection meanwhile (an
    // administrator's pg_terminate_backend, a restarted server), the user is told so in plain words. Nothing
    // of the move stays, and the next try goes through on a new connection.
    void refusedWhileAnotherComputerWrites() {
        QFETCH(bool, dropConnection);
        QFETCH(QString, said);
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        QString error;
        QVERIFY2(Schema::prepare(server, &error), qPrintable(error));
        const Dump before = dumpOf(server);
        Database other(QStringLiteral("other-computer"));
        QVERIFY(other.open(server));
        QVERIFY(other.exec(QStringLiteral("BEGIN")));
        QVERIFY(other.exec(QStringLiteral("UPDATE 单位名称 SET 单位名称 = ? WHERE ID = 1"),
                           {QStringLiteral("别处")}));

        std::future<bool> dropped;
        if (dropConnection)
            dropped = std::async(std::launch::async, dropConnectionsWaitingForALock,
                                 DatabaseSettings::fromLocation(server));
        const DataTransfer::Result r = DataTransfer::toServer(file, server);
        const bool wasDropped = dropped.valid() && dropped.get();
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(wasDropped, dropConnection);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(said), qPrintable(r.error));
        // The database's own words come once, under one 详细信息 line.
        QCOMPARE(r.error.count(QStringLiteral("详细信息：")),
                 said.contains(QStringLiteral("详细信息：")) ? 1 : 0);
        COMPARE_DUMPS(dumpOf(server), before);

        const DataTransfer::Result again = DataTransfer::toServer(file, server);
        QVERIFY2(again.ok, qPrintable(again.error));
        COMPARE_DUMPS(dumpOf(server), dumpOf(file));
    }

    // A new file from the server appears whole or not at all: a server that cannot be reached or a folder
    // that cannot be written leaves the file that was there as it was, and nothing beside it.
    void toFileFailsWhole() {
        TestEnv env;
        NEED_SERVER(server);
        const QString folder = env.dir.filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("值班数据.mdb"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the file that was there");
        }
        const QByteArray before = digestOf(target);

        DatabaseSettings gone = DatabaseSettings::fromLocation(server);
        gone.name += QStringLiteral("_none");
        DataTransfer::Result r = DataTransfer::toFile(gone.location({}), target);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(gone.name), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("文件“%1”没有写入。").arg(QDir::toNativeSeparators(target))),
                 qPrintable(r.error));
        QCOMPARE(digestOf(target), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("值班数据.mdb")});

        r = DataTransfer::toFile(server, folder);
        QVERIFY(!r.ok);
        QCOMPARE(r.error,
                 QStringLiteral("“%1”是一个文件夹，没有写入。").arg(QDir::toNativeSeparators(folder)));

        const QString blocked = env.dir.filePath(QStringLiteral("blocked"));
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r = DataTransfer::toFile(server, blocked + QStringLiteral("/值班数据.mdb"));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("无法创建")), qPrintable(r.error));

        // And where all is well, the new file takes the old one's place.
        r = DataTransfer::toFile(server, target);
        QVERIFY2(r.ok, qPrintable(r.error));
        COMPARE_DUMPS(dumpOf(target), dumpOf(server));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("值班数据.mdb")});
    }

    // The day's automatic copy of a server's data is a local file in backup/ beside the data folder's own
    // database file; a restore puts a backup's rows on the server in one go, with its history row, after the
    // current data has been copied aside.
    void dailyBackupAndRestoreOnServer() {
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        const DataTransfer::Result up = DataTransfer::toServer(file, server);
        QVERIFY2(up.ok, qPrintable(up.error));
        const Dump department = dumpOf(server);

        const Backup::Daily daily = Backup::daily(server, QDate(2027, 1, 5));
        QVERIFY2(daily.made, qPrintable(daily.error));
        QCOMPARE(daily.file, QFileInfo(Paths::databaseFile()).absolutePath() +
                                 QStringLiteral("/backup/值班数据_2027-01-05.mdb"));
        COMPARE_DUMPS(dumpOf(daily.file), department);
        QVERIFY(Backup::check(daily.file).ok);
        QVERIFY(!Backup::daily(server, QDate(2027, 1, 5)).made);
        // The copy says when its data was read, whatever its file's date says later.
        const QDateTime madeAt = Backup::check(daily.file).madeAt;
        QVERIFY(Backup::check(daily.file).madeAtKnown);
        {
            QFile f(daily.file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 15)), QFileDevice::FileModificationTime));
        }

        exec(server, QStringLiteral("DELETE FROM 值班表 WHERE 日期 >= '2025-06-01'"));
        exec(server, QStringLiteral("UPDATE 单位名称 SET 单位名称 = '急诊科'"));
        exec(server, QStringLiteral("INSERT INTO 人员信息 (姓名) VALUES ('后来的人')"));
        const Dump changed = dumpOf(server);

        AppContext context = env.context();
        context.databaseFile = server;
        context.computerName = QStringLiteral("PC-9");
        // A damaged backup changes nothing.
        const QString broken = env.dir.filePath(QStringLiteral("坏的.mdb"));
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("SQLite format 3") + QByteArray(5000, '\x01'));
        }
        Backup::Restored r = Backup::restore(context, broken, QDateTime(QDate(2027, 1, 6), QTime(9, 0)));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("没有恢复")), qPrintable(r.error));
        COMPARE_DUMPS(dumpOf(server), changed);
        // Nor may a 查看 user restore.
        AppContext viewer = context;
        viewer.viewOnly = true;
        QCOMPARE(Backup::restore(viewer, daily.file, QDateTime::currentDateTime()).error,
                 Database::kViewOnlyText);

        r = Backup::restore(context, daily.file, QDateTime(QDate(2027, 1, 6), QTime(9, 0)));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.madeAt, madeAt);
        QCOMPARE(QFileInfo(r.safetyCopy).fileName(), QStringLiteral("恢复前备份_2027-01-06_090000.mdb"));
        COMPARE_DUMPS(dumpOf(r.safetyCopy), changed);
        const QString history =
            QStringLiteral("SELECT 用户||'|'||计算机||'|'||时间||'|'||内容 FROM 操作记录 WHERE "
                           "类别 = '恢复数据'");
        QCOMPARE(one(server, history).toString(),
                 QStringLiteral("管理员|PC-9|2027-01-06 09:00:00|恢复到 %1 的备份“值班数据_2027-01-"
                                "05.mdb”；恢复前的数据已备份为“恢复前备份_2027-01-06_090000.mdb”")
                     .arg(madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        exec(server, QStringLiteral("DELETE FROM 操作记录 WHERE 类别 = '恢复数据'"));
        COMPARE_DUMPS(dumpOf(server), department);
        // The person added after the backup keeps their number to themselves.
        exec(server, QStringLiteral("INSERT INTO 人员信息 (姓名) VALUES ('再来的人')"));
        QCOMPARE(one(server, QStringLiteral("SELECT ID FROM 人员信息 WHERE 姓名 = '再来的人'")).toInt(), 11);
        // The chosen backup itself is left as it was; only the safety copy is new in backup/.
        COMPARE_DUMPS(dumpOf(daily.file), department);
        QCOMPARE(QDir(Backup::folder(server)).entryList(QDir::Files),
                 (QStringList{QStringLiteral("值班数据_2027-01-05.mdb"),
                              QStringLiteral("恢复前备份_2027-01-06_090000.mdb")}));
    }

    // On a server the first login of the day copies the server's data to backup/, 备份数据 writes a copy
    // where the user says, and 恢复数据 asks about the server's data, puts the backup's rows on the server
    // and builds the main window again on them.
    void backupAndRestoreOnServerThroughTheWindows() {
        TestEnv env;
        NEED_SERVER(server);
        const QString file = localFile();
        fillDepartment(file);
        const DataTransfer::Result up = DataTransfer::toServer(file, server);
        QVERIFY2(up.ok, qPrintable(up.error));
        Clock::setToday(QDate(2027, 1, 5));
        AppContext context = env.context();
        context.databaseFile = server;
        LoginWindow login(context);
        login.show();
        logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
        QPointer<MainWindow> main = login.mainWindow();
        QVERIFY(main);
        const QString daily =
            Backup::folder(Paths::databaseFile()) + QStringLiteral("/值班数据_2027-01-05.mdb");
        QVERIFY(QFile::exists(daily));
        const Dump atLogin = dumpOf(server);
        COMPARE_DUMPS(dumpOf(daily), atLogin);

        const QString target = env.dir.filePath(QStringLiteral("usb/值班数据备份.mdb"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        BackupDialogs::setChooser([target](const QString&, const QString&) { return target; });
        clickMenuItem(main, QStringLiteral("软件设置"), 5);
        QTRY_VERIFY(QFile::exists(target));
        QCOMPARE(env.last().text, QStringLiteral("数据已备份到：\n%1").arg(QDir::toNativeSeparators(target)));
        COMPARE_DUMPS(dumpOf(target), atLogin);

        exec(server, QStringLiteral("DELETE FROM 值班表"));
        exec(server, QStringLiteral("UPDATE 单位名称 SET 单位名称 = '急诊科'"));
        env.answers << MessageBox::Yes;
        BackupDialogs::setChooser([target](const QString&, const QString&) { return target; });
        clickMenuItem(main, QStringLiteral("软件设置"), 6);
        QTRY_VERIFY(main.isNull());
        QTRY_VERIFY(login.mainWindow() && login.mainWindow()->isVisible());
        const QString question = env.texts().at(env.shown.size() - 2);
        QVERIFY2(question.contains(QStringLiteral("替换服务器上的全部数据")), qPrintable(question));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("已恢复到 ")), qPrintable(env.last().text));
        QCOMPARE(child<QLabel>(login.mainWindow(), QStringLiteral("透明标签_单位信息"))->text(),
                 QStringLiteral("使用单位:检验科「中心」\\ 🧪"));
        QCOMPARE(one(server, QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 798);
        QCOMPARE(one(server, QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别 = '恢复数据'")).toInt(),
                 1);
        exec(server, QStringLiteral("DELETE FROM 操作记录 WHERE 类别 = '恢复数据'"));
        COMPARE_DUMPS(dumpOf(server), atLogin);
    }
};

QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
