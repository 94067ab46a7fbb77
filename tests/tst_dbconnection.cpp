#include "TestSupport.h"
#include "core/app/DemoData.h"
#include "core/storage/Database.h"
#include "core/storage/ServerCheck.h"
#include "gui/app/DatabaseWindow.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ServerPasswordDialog.h"
#include "gui/app/StartDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {
// Tests that talk to a real server run wherever scripts/test started one; without it only they are skipped.
#define NEED_SERVER()                                                                                        \
    do {                                                                                                     \
        if (qEnvironmentVariableIntValue("ZBGL_PG_PORT") == 0)                                               \
            QSKIP("needs the PostgreSQL test server (ZBGL_PG_PORT), which scripts/test starts");             \
    } while (false)

// A throw-away server of this test's own (scripts/pg-server: TLS with a self-signed certificate), which the
// test may stop and start again without disturbing the other tests on the shared one.
class OwnServer {
public:
    OwnServer() {
        // The server runs as "nobody" when the tests run as root: it must reach its folder.
        QFile::setPermissions(m_parent.path(), QFile::permissions(m_parent.path()) | QFile::ExeOther);
        m_dir = m_parent.filePath(QStringLiteral("pg"));
        if (!pgServer(QStringLiteral("start")))
            return;
        QFile env(m_dir + QStringLiteral("/env"));
        if (!env.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : env.readAll().split('\n')) {
            const QString l =
                QString::fromUtf8(line).remove(QStringLiteral("export ")).remove(QLatin1Char('\''));
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            if (eq > 0)
                m_env.insert(l.left(eq), l.mid(eq + 1));
        }
        settings.engine = DatabaseSettings::Engine::Postgres;
        settings.host = m_env.value(QStringLiteral("ZBGL_PG_HOST"));
        settings.port = m_env.value(QStringLiteral("ZBGL_PG_PORT")).toInt();
        settings.user = m_env.value(QStringLiteral("ZBGL_PG_USER"));
        settings.name = QStringLiteral("postgres");
        settings.sslmode = QStringLiteral("verify-full");
        settings.sslrootcert = m_env.value(QStringLiteral("ZBGL_PG_ROOTCERT"));
        password = m_env.value(QStringLiteral("PGPASSWORD"));
        ok = settings.port > 0 && !password.isEmpty();
    }
    ~OwnServer() { pgServer(QStringLiteral("stop")); }
    bool pgServer(const QString& verb) {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(ZBGL_PG_SERVER_SCRIPT), verb, m_dir});
        const bool done = p.waitForFinished(120000) && p.exitCode() == 0;
        if (!done)
            qWarning("pg-server %s: %s", qPrintable(verb), p.readAllStandardError().constData());
        return done;
    }
    // How often the server has refused a password so far.
    int refusedPasswords() const {
        QFile log(m_dir + QStringLiteral("/server.log"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("password authentication failed"))
                                             : -1;
    }
    DatabaseSettings settings;
    QString password;
    bool ok = false;

private:
    QTemporaryDir m_parent;
    QString m_dir;
    QMap<QString, QString> m_env;
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything below a folder, with each file's bytes: what a start that does not go ahead must leave as it
// was.
QMap<QString, QByteArray> folderState(const QString& dir) {
    QMap<QString, QByteArray> out;
    const QDir root(dir);
    for (const QFileInfo& info :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        out.insert(root.relativeFilePath(info.filePath()), info.isFile() ? bytesOf(info.filePath()) : "dir");
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Types text key by key; characters beyond Latin-1 arrive as an input method delivers them.
void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces a field's text as a user does: click into it, select all, type.
void fill(QWidget* window, const QString& field, const QString& text) {
    auto* edit = child<QLineEdit>(window, QStringLiteral("编辑框_") + field);
    QVERIFY(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void click(QWidget* window, const QString& name) {
    auto* w = window->findChild<QAbstractButton*>(name);
    QVERIFY2(w, qPrintable(name));
    QTest::mouseClick(w, Qt::LeftButton);
}

// The fields of the window filled with a server, chosen with the mouse.
void typeServer(QWidget* window, const DatabaseSettings& s, const QString& password) {
    click(window, QStringLiteral("单选框_PostgreSQL服务器"));
    fill(window, QStringLiteral("服务器地址"), s.host);
    fill(window, QStringLiteral("端口"), QString::number(s.port));
    fill(window, QStringLiteral("数据库名称"), s.name);
    fill(window, QStringLiteral("用户名"), s.user);
    fill(window, QStringLiteral("密码"), password);
}

QString readIni(DatabaseSettings* settings) {
    QString problem;
    *settings = DatabaseSettingsFile::read(Paths::databaseIni(), &problem);
    return problem;
}

// A server nobody answers on: the port a web server would use for nothing here.
DatabaseSettings unreachableServer() {
    DatabaseSettings s;
    s.engine = DatabaseSettings::Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1;
    s.name = QStringLiteral("zbgl");
    s.user = QStringLiteral("zbgl");
    return s;
}

// PGPASSWORD goes for the life of this; the password must then come from the program.
struct WithoutEnvironmentPassword {
    WithoutEnvironmentPassword() : saved(qgetenv("PGPASSWORD")) { qunsetenv("PGPASSWORD"); }
    ~WithoutEnvironmentPassword() { qputenv("PGPASSWORD", saved); }
    QByteArray saved;
};

QString serverPassword() {
    return qEnvironmentVariable("PGPASSWORD");
}

int count(const QString& location, const QString& table) {
    Database db(QStringLiteral("count"));
    if (!db.open(location))
        return -1;
    return db.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// Tables in a server database: 0 for one nobody has prepared.
int tablesIn(const QString& location) {
    Database db(QStringLiteral("tables"));
    if (!db.open(location))
        return -1;
    return db
        .value(QStringLiteral(
            "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"))
        .toInt();
}

void addPerson(const QString& location, const QString& name) {
    Database db(QStringLiteral("seed"));
    QVERIFY2(db.open(location), qPrintable(db.lastError()));
    QVERIFY2(
        db.exec(QStringLiteral("INSERT INTO 人员信息 (姓名,是否值班,值班岗位) VALUES (?,1,'1')"), {name}),
        qPrintable(db.lastError()));
}

// The start's password dialog: the password typed, 确定 clicked. What it showed goes to the caller.
void answerPasswordDialog(const QString& password, QString* asked, bool* hidden) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    const int level = QThread::currentThread()->loopLevel();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, password, level, asked, hidden] {
        if (QThread::currentThread()->loopLevel() <= level)
            return;
        auto* dialog = topLevel<ServerPasswordDialog>();
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        *asked = child<QLabel>(dialog, QStringLiteral("标签_需要密码"))->text();
        auto* edit = child<QLineEdit>(dialog, QStringLiteral("编辑框_服务器密码"));
        *hidden = edit->echoMode() == QLineEdit::Password;
        QTest::keyClicks(edit, password);
        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("按钮_确定")), Qt::LeftButton);
    });
    timer->start();
}
} // namespace

class DbConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the window ----

    // What is typed is what database.ini holds afterwards; the password is in no file.
    void saveWritesTheSettings() {
        TestEnv env;
        DatabaseWindow w(env.context());
        w.show();
        DatabaseSettings typed = unreachableServer();
        typed.host = QStringLiteral("192.168.1.10");
        typed.port = 5433;
        typed.name = QStringLiteral("ward_data");
        typed.user = QStringLiteral("ward");
        typeServer(&w, typed, QStringLiteral("not-in-any-file-7361"));
        // Moving to another database moves no data: the user says yes to that first.
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        click(&w, QStringLiteral("按钮_保存"));
        QCOMPARE(env.shown.size(), 2);
        QVERIFY(env.shown[0].text.contains(QStringLiteral("不会")));
        QVERIFY2(env.last().text.contains(QStringLiteral("下次启动程序时将使用服务器 192.168.1.10:5433")),
                 qPrintable(env.last().text));
        DatabaseSettings saved;
        QCOMPARE(readIni(&saved), QString());
        QCOMPARE(saved, typed);
        for (const QString& file : QDir(env.dir.path()).entryList(QDir::Files))
            QVERIFY(!bytesOf(QDir(env.dir.path()).filePath(file)).contains("not-in-any-file-7361"));

        // No to the question: the file stays as it was.
        const QByteArray before = bytesOf(Paths::databaseIni());
        fill(&w, QStringLiteral("服务器地址"), QStringLiteral("10.0.0.9"));
        env.shown.clear();
        env.answers = {MessageBox::No};
        click(&w, QStringLiteral("按钮_保存"));
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(bytesOf(Paths::databaseIni()), before);

        // Back to the local file: the server fields are greyed out and the file says sqlite.
        click(&w, QStringLiteral("单选框_本机数据文件"));
        QVERIFY(!child<QLineEdit>(&w, QStringLiteral("编辑框_服务器地址"))->isEnabled());
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("按钮_测试连接"))->isEnabled());
        env.shown.clear();
        // Only a run on the server is asked whether to leave it.
        env.answers =
            testOnServer() ? QList<int>{MessageBox::Yes, MessageBox::Ok} : QList<int>{MessageBox::Ok};
        click(&w, QStringLiteral("按钮_保存"));
        QCOMPARE(env.shown.size(), testOnServer() ? 2 : 1);
        QCOMPARE(readIni(&saved), QString());
        QVERIFY(!saved.onServer());
        QVERIFY(bytesOf(Paths::databaseIni()).contains("engine=sqlite"));
    }

    // TLS and the read-only account live in database.ini: read back as written, carried in the location,
    // kept when the window saves other fields, and refused with the reason when they cannot work.
    void tlsAndReadonlySettingsAreKept() {
        TestEnv env;
        DatabaseSettings s = unreachableServer();
        s.sslmode = QStringLiteral("verify-full");
        s.sslrootcert = QStringLiteral("/etc/zbgl/根 证书.crt");
        s.readonlyUser = QStringLiteral("ward_view");
        QString error;
        QVERIFY2(DatabaseSettingsFile::write(Paths::databaseIni(), s, &error), qPrintable(error));
        DatabaseSettings read;
        QCOMPARE(readIni(&read), QString());
        QCOMPARE(read, s);
        QCOMPARE(DatabaseSettings::fromLocation(s.location({})), s);

        DatabaseWindow w(env.context());
        w.show();
        fill(&w, QStringLiteral("服务器地址"), QStringLiteral("10.0.0.9"));
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        click(&w, QStringLiteral("按钮_保存"));
        s.host = QStringLiteral("10.0.0.9");
        QCOMPARE(readIni(&read), QString());
        QCOMPARE(read, s);

        s.sslmode = QStringLiteral("verify-ca");
        s.sslrootcert.clear();
        QVERIFY(DatabaseSettingsFile::write(Paths::databaseIni(), s, &error));
        QVERIFY2(readIni(&read).contains(QStringLiteral("sslrootcert")), "a check needs its certificate");
        s.sslmode = QStringLiteral("strict");
        QVERIFY(DatabaseSettingsFile::write(Paths::databaseIni(), s, &error));
        QVERIFY(readIni(&read).contains(QStringLiteral("sslmode=strict 无法识别")));
    }

    // Settings that cannot work are refused with the reason, and nothing is written.
    void saveRefusesUnusableSettings_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no host") << "服务器地址"
                                 << ""
                                 << "请填写服务器地址";
        QTest::newRow("port 0") << "端口"
                                << "0"
                                << "端口应为 1 到 65535";
        QTest::newRow("port too big") << "端口"
                                      << "70000"
                                      << "端口应为 1 到 65535";
        QTest::newRow("port empty") << "端口"
                                    << ""
                                    << "端口应为 1 到 65535";
        QTest::newRow("port not a number") << "端口"
                                           << "54.3"
                                           << "端口应为 1 到 65535";
        QTest::newRow("no database") << "数据库名称"
                                     << "  "
                                     << "请填写数据库名称";
        QTest::newRow("no user") << "用户名"
                                 << ""
                                 << "请填写登录服务器的用户名";
    }
    void saveRefusesUnusableSettings() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        TestEnv env;
        const QByteArray before = bytesOf(Paths::databaseIni());
        DatabaseWindow w(env.context());
        w.show();
        typeServer(&w, unreachableServer(), QString());
        fill(&w, field, text);
        click(&w, QStringLiteral("按钮_保存"));
        QVERIFY2(env.last().text.contains(QStringLiteral("没有保存")) && env.last().text.contains(reason),
                 qPrintable(env.last().text));
        QCOMPARE(bytesOf(Paths::databaseIni()), before);
        QCOMPARE(QFile::exists(Paths::databaseIni()), testOnServer());
    }

    // 测试连接 says what it found in the user's words.
    void testConnectionReports_data() {
        QTest::addColumn<bool>("needsServer");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("connected") << true << "right"
                                   << "连接成功";
        QTest::newRow("wrong password") << true << "wrong password"
                                        << "密码不正确";
        QTest::newRow("no such database") << true << "no database"
                                          << "服务器上没有名为“zbgl_no_such_db”的数据库";
        QTest::newRow("nobody listening") << false << "unreachable"
                                          << "连接不到服务器 127.0.0.1:1";
    }
    void testConnectionReports() {
        QFETCH(bool, needsServer);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        if (needsServer)
            NEED_SERVER();
        TestEnv env;
        std::optional<ServerDatabase> own;
        DatabaseSettings s = unreachableServer();
        QString password = QStringLiteral("whatever");
        if (needsServer) {
            own.emplace();
            QVERIFY2(own->ok, qPrintable(own->error));
            s = own->settings;
            password = serverPassword();
        }
        if (how == QStringLiteral("wrong password"))
            password = QStringLiteral("wrong-password");
        if (how == QStringLiteral("no database"))
            s.name = QStringLiteral("zbgl_no_such_db");
        DatabaseWindow w(env.context());
        w.show();
        typeServer(&w, s, password);
        click(&w, QStringLiteral("按钮_测试连接"));
        QCOMPARE(env.shown.size(), 1);
        QVERIFY2(env.last().text.contains(expected), qPrintable(env.last().text));
        if (how == QStringLiteral("right")) {
            QVERIFY2(env.last().text.contains(QStringLiteral("PostgreSQL 版本：1")),
                     qPrintable(env.last().text));
            QVERIFY(env.last().text.contains(QStringLiteral("还是空的")));
        }
        QVERIFY(!QFile::exists(Paths::databaseIni()) || testOnServer());
    }

    // A wrong password typed for a try leaves the session's own password alone: the windows opened after it
    // still connect.
    void wrongPasswordTriedChangesNothing() {
        NEED_SERVER();
        ServerDatabase server;
        QVERIFY2(server.ok, qPrintable(server.error));
        const QString location = server.settings.location({});
        Database::setServerPassword(location, serverPassword());
        TestEnv env;
        WithoutEnvironmentPassword noEnvironment;
        DatabaseWindow w(env.context());
        w.show();
        typeServer(&w, server.settings, QStringLiteral("wrong-password"));
        click(&w, QStringLiteral("按钮_测试连接"));
        QVERIFY2(env.last().text.contains(QStringLiteral("密码不正确")), qPrintable(env.last().text));
        Database later(QStringLiteral("later"));
        QVERIFY2(later.open(location), qPrintable(later.lastError()));
    }

    // A 查看 session sees the settings but cannot save them or move data.
    void viewOnlyMayOnlyLook() {
        TestEnv env;
        AppContext context = env.context();
        context.viewOnly = true;
        const QByteArray before = bytesOf(Paths::databaseIni());
        DatabaseWindow w(context);
        w.show();
        typeServer(&w, unreachableServer(), QString());
        for (const char* name : {"按钮_保存", "按钮_迁移到服务器"}) {
            auto* button = child<QPushButton>(&w, QString::fromUtf8(name));
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), Database::kViewOnlyText);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(bytesOf(Paths::databaseIni()), before);
        QVERIFY(env.shown.isEmpty());
        // Looking includes trying the server.
        click(&w, QStringLiteral("按钮_测试连接"));
        QVERIFY(env.last().text.contains(QStringLiteral("连接不到服务器")));
    }

    // The login window and the main window name where the data lives; 软件设置 → 数据库连接 opens the window.
    void reachedFromTheMainWindow() {
        TestEnv env;
        const QString where = StartDatabase::whereText(env.context().databaseFile);
        QVERIFY(where.startsWith(testOnServer() ? QStringLiteral("数据库：服务器 127.0.0.1:")
                                                : QStringLiteral("数据库：本机数据文件")));
        {
            LoginWindow login(env.context());
            QCOMPARE(child<QLabel>(&login, QStringLiteral("标签_数据位置"))->text(), where);
        }
        MainWindow main(env.context());
        main.show();
        QVERIFY(child<QLabel>(&main, QStringLiteral("透明标签_底部提示信息"))->text().startsWith(where));
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_软件设置"));
        auto* box = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        box->setCurrentWidget(list);
        const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("数据库连接"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QCOMPARE(list->row(items[0]), list->count() - 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        auto* window = topLevel<DatabaseWindow>();
        QVERIFY(window);
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        // The window says where this run keeps its data, and offers the move that fits it.
        QVERIFY(child<QLabel>(window, QStringLiteral("标签_本次运行"))
                    ->text()
                    .contains(DatabaseSettings::describe(env.context().databaseFile)));
        QCOMPARE(child<QPushButton>(window, QStringLiteral("按钮_迁移到服务器"))->isVisible(),
                 !testOnServer());
        QCOMPARE(child<QPushButton>(window, QStringLiteral("按钮_导出为本地文件"))->isVisible(),
                 testOnServer());
        QPointer<DatabaseWindow> gone(window);
        click(window, QStringLiteral("按钮_关闭"));
        QTRY_VERIFY(!gone);
    }

    // 迁移到服务器: the local file's data go to an empty server database, the settings follow only when
    // they did, and a database that already holds data is refused with nothing changed.
    void migratesTheLocalFile() {
        NEED_SERVER();
        TestEnv env;
        AppContext context = env.context();
        context.databaseFile = Paths::databaseFile();
        QString error;
        QVERIFY2(Schema::prepare(context.databaseFile, &error), qPrintable(error));
        addPerson(context.databaseFile, QStringLiteral("王伟"));
        addPerson(context.databaseFile, QStringLiteral("O'Brien 李"));
        const QByteArray localBefore = bytesOf(context.databaseFile);
        const QByteArray iniBefore = bytesOf(Paths::databaseIni());

        ServerDatabase used;
        QVERIFY2(used.ok, qPrintable(used.error));
        QVERIFY2(Schema::prepare(used.settings.location({}), &error), qPrintable(error));
        addPerson(used.settings.location({}), QStringLiteral("已有的人"));
        ServerDatabase empty;
        QVERIFY2(empty.ok, qPrintable(empty.error));

        DatabaseWindow w(context);
        w.show();
        QVERIFY(child<QPushButton>(&w, QStringLiteral("按钮_迁移到服务器"))->isVisible());
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("按钮_导出为本地文件"))->isVisible());

        // Answered 否: nothing happens.
        typeServer(&w, empty.settings, serverPassword());
        env.answers = {MessageBox::No};
        click(&w, QStringLiteral("按钮_迁移到服务器"));
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(tablesIn(empty.settings.location({})), 0);

        // A database with data of its own is refused; it, the file and the settings stay as they were.
        typeServer(&w, used.settings, serverPassword());
        env.shown.clear();
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        click(&w, QStringLiteral("按钮_迁移到服务器"));
        QCOMPARE(env.shown.size(), 2);
        QVERIFY2(env.last().text.startsWith(QStringLiteral("没有迁移")), qPrintable(env.last().text));
        QCOMPARE(count(used.settings.location({}), QStringLiteral("人员信息")), 1);
        QCOMPARE(bytesOf(Paths::databaseIni()), iniBefore);

        typeServer(&w, empty.settings, serverPassword());
        env.shown.clear();
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        click(&w, QStringLiteral("按钮_迁移到服务器"));
        QCOMPARE(env.shown.size(), 2);
        QVERIFY(env.shown[0].text.contains(DatabaseSettings::describe(empty.settings.location({}))));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("迁移完成")), qPrintable(env.last().text));
        QVERIFY2(env.last().text.contains(QStringLiteral("人员信息：2 行")), qPrintable(env.last().text));
        DatabaseSettings saved;
        QCOMPARE(readIni(&saved), QString());
        QCOMPARE(saved, empty.settings);
        QCOMPARE(count(empty.settings.location({}), QStringLiteral("人员信息")), 2);
        Database server(QStringLiteral("read"));
        QVERIFY(server.open(empty.settings.location({})));
        QCOMPARE(server
                     .value(QStringLiteral("SELECT count(*) FROM 人员信息 WHERE 姓名=?"),
                            {QStringLiteral("O'Brien 李")})
                     .toInt(),
                 1);
        QCOMPARE(bytesOf(context.databaseFile), localBefore);
    }

    // 导出为本地文件: the server's data written to a file the user names.
    void exportsTheServerToAFile() {
        NEED_SERVER();
        TestEnv env;
        std::optional<ServerDatabase> own;
        AppContext context = env.context();
        if (!testOnServer()) {
            own.emplace();
            QVERIFY2(own->ok, qPrintable(own->error));
            context.databaseFile = own->settings.location({});
            QString error;
            QVERIFY2(Schema::prepare(context.databaseFile, &error), qPrintable(error));
        }
        addPerson(context.databaseFile, QStringLiteral("张强"));
        DatabaseWindow w(context);
        w.show();
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("按钮_迁移到服务器"))->isVisible());
        const QString target = QDir(env.dir.path()).filePath(QStringLiteral("导出的数据"));
        answerFileDialogWith(target);
        click(&w, QStringLiteral("按钮_导出为本地文件"));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("已把")), qPrintable(env.last().text));
        const QString file = target + QStringLiteral(".mdb");
        QVERIFY(env.last().text.contains(QDir::toNativeSeparators(file)));
        QCOMPARE(count(file, QStringLiteral("人员信息")), 1);
    }

    // ---- the start ----

    // Without database.ini, or with one that says sqlite, the start uses the local file and asks nothing.
    void startWithoutServerUsesTheFile_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("no database.ini") << QByteArray();
        QTest::newRow("sqlite") << QByteArray("[database]\r\nengine=sqlite\r\n");
    }
    void startWithoutServerUsesTheFile() {
        QFETCH(QByteArray, ini);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("database.ini"));
        if (!ini.isEmpty())
            writeFile(iniPath, ini);
        const QString local = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        int asked = 0;
        MessageBox::setHandler([&](const QString&, const QString&, int) { return ++asked, MessageBox::Ok; });
        const StartDatabase::Choice c =
            StartDatabase::choose(iniPath, local, [&](const DatabaseSettings&, const QString&) {
                ++asked;
                return std::optional<QString>();
            });
        MessageBox::setHandler({});
        QCOMPARE(c.location, local);
        QVERIFY(!c.onServer);
        QCOMPARE(asked, 0);
    }

    // A database.ini that cannot be used, or a server that cannot be reached: the user is told what and
    // where, and chooses the local file (是) or no start (否). Nothing is written either way.
    void startThatCannotUseTheServer_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("said");
        const QByteArray unknown = "[database]\r\nengine=oracle\r\n";
        const QByteArray noUser = "[database]\r\nengine=postgresql\r\nhost=10.1.1.1\r\nname=zbgl\r\n";
        const QByteArray unreachable =
            "[database]\r\nengine=postgresql\r\nhost=127.0.0.1\r\nport=1\r\nname=zbgl\r\nuser=zbgl\r\n";
        QTest::newRow("unknown engine, 是")
            << unknown << int(MessageBox::Yes) << QStringList{"engine=oracle 无法识别", "database.ini"};
        QTest::newRow("unknown engine, 否") << unknown << int(MessageBox::No) << QStringList{"engine=oracle"};
        QTest::newRow("no user, 否") << noUser << int(MessageBox::No)
                                     << QStringList{"不完整", "请填写登录服务器的用户名"};
        QTest::newRow("unreachable, 是")
            << unreachable << int(MessageBox::Yes)
            << QStringList{"服务器 127.0.0.1:1 上的数据库“zbgl”", "连接不到服务器", "本机数据文件"};
        QTest::newRow("unreachable, 否")
            << unreachable << int(MessageBox::No) << QStringList{"服务器 127.0.0.1:1 上的数据库“zbgl”"};
        // A server's settings with a comment saved in GBK ("; 服务器"): read as empty they once sent the
        // start to an empty local file without a word.
        const QByteArray gbk =
            "[database]\r\n; \xb7\xfe\xce\xf1\xc6\xf7\r\nengine=postgresql\r\nhost=10.1.1.1\r\n"
            "name=zbgl\r\nuser=zbgl\r\n";
        QTest::newRow("not UTF-8, 否")
            << gbk << int(MessageBox::No) << QStringList{"database.ini", "无法读取", "不是UTF-8文本"};
        QTest::newRow("not UTF-8, 是")
            << gbk << int(MessageBox::Yes) << QStringList{"database.ini", "本机数据文件"};
        QTest::newRow("over 1 MB, 否") << unreachable + QByteArray(1024 * 1024, ';') << int(MessageBox::No)
                                       << QStringList{"database.ini", "大于1MB"};
    }
    void startThatCannotUseTheServer() {
        QFETCH(QByteArray, ini);
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("database.ini"));
        writeFile(iniPath, ini);
        const QMap<QString, QByteArray> before = folderState(dir.path());
        const QString local = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        QList<Shown> shown;
        MessageBox::setHandler([&](const QString& title, const QString& text, int flag) {
            shown.append({title, text, flag});
            return answer;
        });
        int asked = 0;
        const StartDatabase::Choice c =
            StartDatabase::choose(iniPath, local, [&](const DatabaseSettings&, const QString&) {
                ++asked;
                return std::optional<QString>();
            });
        MessageBox::setHandler({});
        QCOMPARE(asked, 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].flag & 0x0F, int(MessageBox::YesNo));
        for (const QString& part : said)
            QVERIFY2(shown[0].text.contains(part), qPrintable(shown[0].text));
        QCOMPARE(c.location, answer == MessageBox::Yes ? local : QString());
        QVERIFY(!c.onServer);
        QCOMPARE(folderState(dir.path()), before);
    }

    // A database file of 0 bytes or a link to a file that is not there is a damaged file: the start names
    // it and stops, and nothing is created, neither there nor where the link points.
    void startRefusesAnEmptyFileOrALinkToNothing_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("0 bytes") << false;
        QTest::newRow("link to nothing") << true;
    }
    void startRefusesAnEmptyFileOrALinkToNothing() {
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
        const QString gone = dir.filePath(QStringLiteral("stick/pbgl.mdb"));
        QVERIFY(QDir().mkpath(QFileInfo(gone).absolutePath()));
        if (link)
            QVERIFY(QFile::link(gone, local));
        else
            writeFile(local, QByteArray());
        const QMap<QString, QByteArray> before = folderState(dir.path());
        const QString error = StartDatabase::prepareLocal(local);
        QVERIFY2(error.contains(QDir::toNativeSeparators(local)), qPrintable(error));
        QVERIFY2(error.contains(link ? QStringLiteral("不存在") : QStringLiteral("0 字节")),
                 qPrintable(error));
        QCOMPARE(folderState(dir.path()), before);
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(QFileInfo(local).size(), 0);
        // A good file beside it starts as before.
        QVERIFY(QFile::remove(local));
        QCOMPARE(StartDatabase::prepareLocal(local), QString());
        QVERIFY(QFileInfo(local).size() > 0);
    }

    // Files left readable to everybody (an older version, a copy by hand) are the owner's alone after a
    // start; a file the owner may only read stays read-only.
    void startMakesTheFilesPrivate() {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("date/backup"))));
        const auto everybody = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                               QFile::ReadGroup | QFile::ReadOther;
        const QStringList files{local + QStringLiteral("-journal"),
                                dir.filePath(QStringLiteral("date/backup/值班数据_2027-01-05.mdb")),
                                dir.filePath(QStringLiteral("ljpz.ini")),
                                dir.filePath(QStringLiteral("database.ini"))};
        for (const QString& f : files) {
            writeFile(f, f.endsWith(QStringLiteral("database.ini"))
                             ? QByteArray("[database]\r\nengine=sqlite\r\n")
                             : QByteArray("x"));
            QVERIFY(QFile::setPermissions(f, everybody));
        }
        writeFile(local, "x");
        QVERIFY(QFile::setPermissions(local, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup |
                                                 QFile::ReadOther));
        const QString other = dir.filePath(QStringLiteral("他人的文件.txt"));
        writeFile(other, "x");
        QVERIFY(QFile::setPermissions(other, everybody));
        MessageBox::setHandler([](const QString&, const QString&, int) { return int(MessageBox::No); });
        StartDatabase::choose(dir.filePath(QStringLiteral("database.ini")), local, {});
        MessageBox::setHandler({});
        const auto othersRights = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther;
        for (const QString& f : files) {
            QCOMPARE(int(QFileInfo(f).permissions() & othersRights), 0);
            QVERIFY(QFileInfo(f).permissions() & QFile::WriteOwner);
        }
        QCOMPARE(int(QFileInfo(local).permissions() & (othersRights | QFile::WriteOwner)), 0);
        QVERIFY(QFileInfo(local).permissions() & QFile::ReadOwner);
        QVERIFY(QFileInfo(other).permissions() & QFile::ReadOther);
    }

    // zbgl_demo makes a department's files as the program does: for the owner alone, whatever the umask.
    void demoFilesArePrivate() {
        SKIP_ON_SERVER();
        QTemporaryDir dir;
        const mode_t before = ::umask(022);
        QProcess demo;
        demo.start(QStringLiteral(ZBGL_DEMO),
                   {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--staff"), QStringLiteral("4"),
                    QStringLiteral("--years"), QStringLiteral("1")});
        const bool finished = demo.waitForFinished(120000);
        ::umask(before);
        QVERIFY(finished);
        QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
        const auto othersRights = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther;
        for (const char* name : {"date/pbgl.mdb", "date", "bj.jpg"}) {
            const QString path = dir.filePath(QString::fromUtf8(name));
            QVERIFY2(QFileInfo::exists(path), name);
            QCOMPARE(int(QFileInfo(path).permissions() & othersRights), 0);
        }
    }

    // The server asks for a password: the start asks the user, up to three times, and keeps a right one for
    // the session; three wrong ones or a cancel end in the offer of the local file.
    void startAsksForThePassword_data() {
        QTest::addColumn<QStringList>(
            "typed"); // "<right>" stands for the server's password, "<cancel>" for 取消
        QTest::addColumn<bool>("connected");
        QTest::newRow("right at once") << QStringList{"<right>"} << true;
        QTest::newRow("wrong, then right") << QStringList{"wrong-1", "<right>"} << true;
        QTest::newRow("wrong three times") << QStringList{"wrong-1", "wrong-2", "wrong-3"} << false;
        QTest::newRow("cancelled") << QStringList{"<cancel>"} << false;
    }
    void startAsksForThePassword() {
        QFETCH(QStringList, typed);
        QFETCH(bool, connected);
        NEED_SERVER();
        const QString right = serverPassword();
        ServerDatabase server;
        QVERIFY2(server.ok, qPrintable(server.error));
        WithoutEnvironmentPassword noEnvironment;
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("database.ini"));
        QString error;
        QVERIFY(DatabaseSettingsFile::write(iniPath, server.settings, &error));
        const QMap<QString, QByteArray> before = folderState(dir.path());
        const QString local = dir.filePath(QStringLiteral("date/pbgl.mdb"));
        QList<Shown> shown;
        MessageBox::setHandler([&](const QString& title, const QString& text, int flag) {
            shown.append({title, text, flag});
            return int(MessageBox::No);
        });
        QStringList whys;
        const StartDatabase::Choice c =
            StartDatabase::choose(iniPath, local, [&](const DatabaseSettings& s, const QString& why) {
                whys << why;
                if (s != server.settings || typed.isEmpty())
                    return std::optional<QString>();
                const QString next = typed.takeFirst();
                if (next == QStringLiteral("<cancel>"))
                    return std::optional<QString>();
                return std::optional<QString>(next == QStringLiteral("<right>") ? right : next);
            });
        MessageBox::setHandler({});
        QVERIFY(typed.isEmpty());
        QCOMPARE(whys.value(0), QString());
        for (int i = 1; i < whys.size(); ++i)
            QVERIFY2(whys[i].contains(QStringLiteral("密码不正确")), qPrintable(whys[i]));
        QCOMPARE(folderState(dir.path()), before);
        if (!connected) {
            QCOMPARE(c.location, QString());
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].text.contains(DatabaseSettings::describe(server.settings.location({}))),
                     qPrintable(shown[0].text));
            Database::setServerPassword(server.settings.location({}), right);
            QCOMPARE(tablesIn(server.settings.location({})), 0);
            return;
        }
        QVERIFY(shown.isEmpty());
        QVERIFY(c.onServer);
        QCOMPARE(c.location, server.settings.location({}));
        // The schema is there, and the password kept for the session lets every later connection in.
        QCOMPARE(count(c.location, QStringLiteral("用户名称及权限")), 1);
    }

    // The password dialog the start shows: typed into, echo hidden, 确定.
    void startPasswordDialog() {
        NEED_SERVER();
        const QString right = serverPassword();
        ServerDatabase server;
        QVERIFY2(server.ok, qPrintable(server.error));
        WithoutEnvironmentPassword noEnvironment;
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("database.ini"));
        QString error;
        QVERIFY(DatabaseSettingsFile::write(iniPath, server.settings, &error));
        bool hidden = false;
        QString asked;
        answerPasswordDialog(right, &asked, &hidden);
        MessageBox::setHandler([](const QString&, const QString&, int) { return int(MessageBox::No); });
        const StartDatabase::Choice c =
            StartDatabase::choose(iniPath, dir.filePath(QStringLiteral("x.mdb")), &ServerPasswordDialog::ask);
        MessageBox::setHandler({});
        QVERIFY(hidden);
        QVERIFY2(asked.contains(server.settings.name) && asked.contains(server.settings.user),
                 qPrintable(asked));
        QVERIFY(c.onServer);
    }

    // zbgl_demo follows database.ini to the server, and refuses a server database that holds anything.
    void demoGoesWhereTheSettingsSay() {
        NEED_SERVER();
        ServerDatabase server;
        QVERIFY2(server.ok, qPrintable(server.error));
        QTemporaryDir dir;
        QString error;
        QVERIFY(DatabaseSettingsFile::write(dir.filePath(QStringLiteral("database.ini")), server.settings,
                                            &error));
        DemoOptions options;
        options.staff = 8;
        options.years = 1;
        options.lastMonth = QDate(2025, 3, 1);
        DemoSummary summary;
        QVERIFY2(fillDemoData(dir.path(), options, &summary, &error), qPrintable(error));
        QCOMPARE(summary.location, server.settings.location(dir.filePath(QStringLiteral("date/pbgl.mdb"))));
        QCOMPARE(count(summary.location, QStringLiteral("值班表")), summary.records);
        QCOMPARE(count(summary.location, QStringLiteral("人员信息")), 8);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("date/pbgl.mdb"))));
        QVERIFY(!fillDemoData(dir.path(), options, &summary, &error));
        QVERIFY2(error.contains(QStringLiteral("已经有数据")), qPrintable(error));
    }

    // The server restarted under a session: the statement that meets the cut says so plainly (under TLS
    // too), the user is told once that the program reconnects, every later statement tries again while the
    // server is away, and work carries on once it is back; a save cut in the middle leaves nothing behind.
    void reconnectsAfterServerRestart() {
        if (!testOnServer())
            QSKIP("a server test; it runs once, on the server run");
        OwnServer server;
        QVERIFY(server.ok);
        const QString location = server.settings.location({});
        Database::setServerPassword(location, server.password);
        QStringList notices;
        Database::setConnectionNotice([&notices](const QString& text) { notices << text; });
        const auto noNotice = qScopeGuard([] { Database::setConnectionNotice({}); });

        Database db(QStringLiteral("session"));
        QVERIFY2(db.open(location), qPrintable(db.lastError()));
        // verify-full: encrypted, and the certificate checked against the server's name.
        QCOMPARE(db.value(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")),
                 QVariant(true));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {1}));

        QVERIFY(server.pgServer(QStringLiteral("stop-keep")));
        ReadCheck away(db);
        QVERIFY(!db.value(QStringLiteral("SELECT count(*) FROM t")).isValid());
        QVERIFY(away.failed());
        QVERIFY2(db.lastError().startsWith(QStringLiteral("与数据库服务器的连接已断开")),
                 qPrintable(db.lastError()));
        QCOMPARE(db.lastFault(), Database::Fault::ConnectionLost);
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {2}));
        QVERIFY(!db.transaction([&] { return db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {3}); }));
        QCOMPARE(notices, QStringList{Database::kReconnectingText});
        QVERIFY(db.isOpen());

        QVERIFY(server.pgServer(QStringLiteral("restart")));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        // Restarted while the connection idled: the next read reconnects without a failure.
        QVERIFY(server.pgServer(QStringLiteral("restart")));
        ReadCheck back(db);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        QVERIFY(!back.failed());
        QCOMPARE(notices.size(), 1);

        // A save cut between its statements: the first row is not kept, and the save says it was not done.
        Database admin(QStringLiteral("admin"));
        QVERIFY(admin.open(location));
        const bool saved = db.transaction([&] {
            if (!db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {4}))
                return false;
            const int pid = db.value(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            if (!admin.value(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool())
                return false;
            return db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {5});
        });
        QVERIFY(!saved);
        QVERIFY2(db.lastError().startsWith(QStringLiteral("与数据库服务器的连接已断开")),
                 qPrintable(db.lastError()));
        QCOMPARE(
            db.value(QStringLiteral("SELECT string_agg(CAST(n AS TEXT), ',' ORDER BY n) FROM t")).toString(),
            QStringLiteral("1"));
        QCOMPARE(notices.size(), 2);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {6}));
    }

    // A wrong password is offered to the server once, and TLS checks the server before any password goes.
    void tlsAndPasswordsOnTheServer() {
        if (!testOnServer())
            QSKIP("a server test; it runs once, on the server run");
        OwnServer server;
        QVERIFY(server.ok);
        WithoutEnvironmentPassword noEnvironment;
        DatabaseSettings prefer = server.settings;
        prefer.sslmode = QStringLiteral("prefer");
        prefer.sslrootcert.clear();
        Database db(QStringLiteral("t"));
        db.tryPassword(QStringLiteral("wrong"));
        QVERIFY(!db.open(prefer.location({})));
        QVERIFY(db.needsPassword());
        QCOMPARE(server.refusedPasswords(), 1);
        QCOMPARE(db.lastError().count(QStringLiteral("password authentication failed")), 1);

        // A certificate that does not check out: no password is sent, and the user is told why.
        QTemporaryDir dir;
        const QString otherRoot = dir.filePath(QStringLiteral("other.crt"));
        QVERIFY(QProcess::execute(QStringLiteral("openssl"),
                                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("other.key")),
                                   QStringLiteral("-out"), otherRoot}) == 0);
        DatabaseSettings stranger = server.settings;
        stranger.sslrootcert = otherRoot;
        const ServerCheck::Result r = ServerCheck::connect(stranger.location({}), server.password);
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.startsWith(QStringLiteral("服务器的证书无法用根证书")), qPrintable(r.reason));
        QCOMPARE(server.refusedPasswords(), 1);
        // The right certificate and password: in.
        QVERIFY2(ServerCheck::connect(server.settings.location({}), server.password).ok, "verify-full");
    }
};

QTEST_MAIN(DbConnectionTest)
#include "tst_dbconnection.moc"
