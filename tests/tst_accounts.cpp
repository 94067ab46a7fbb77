/*
 * QtTest suite for accounts and backups. It covers user-name and password rules, changing
 * passwords, keeping the last administrator, login waits after wrong passwords, the view-only
 * session's refusals, and the backup module's copies, daily copies, refused and successful
 * restores, and copies or restores killed half-way. Each test builds its own TestEnv. The helpers
 * open short-lived Database connections on Paths::database() to seed rows and read them back.
 * Window tests drive the real widgets by object name, answer file dialogs through
 * BackupDialogs::setChooser, and read the messages that TestEnv collects. cleanup() resets the
 * fixed day and the chooser after each test.
 */
#include "TestSupport.h"
#include "core/accounts/AccountRules.h"
#include "core/accounts/AccountStore.h"
#include "core/backup/Backup.h"
#include "core/history/History.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/storage/Clock.h"
#include "core/storage/Database.h"
#include "gui/accounts/UsersWindow.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/backup/BackupDialogs.h"
#include "gui/masterdata/PostsPage.h"
#include "gui/masterdata/RotationPage.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/scheduling/DutyAdjustWindow.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/scheduling/SchedulePage.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <functional>

namespace {
// What a refused write must leave as it was: the file's bytes, or on the server every row of every table.
QByteArray stateOf(const QString& location) {
    // A file location is compared by digest of its bytes. A server location is compared by a text
    // dump of its tables.
    if (!DatabaseSettings::isServerLocation(location))
        return digestOf(location);
    QByteArray out;
    const Dump tables = dumpOf(location);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        out += (it.key() + QLatin1Char('\n') + it->join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return out;
}

// Every row of the tables a backup must carry, as text, in a stable order.
QStringList rowsOf(const QString& file) {
    Database db(QStringLiteral("rows"));
    static_cast<void>(db.open(file));
    QStringList out;
    // Each row becomes three fields joined by '|'. The two-column queries leave the third field
    // empty, so the row 1, 王伟 reads "1|王伟|".
    for (const char* sql :
         {"SELECT ID,姓名 FROM 人员信息 ORDER BY ID",
          "SELECT 日期,值班岗位ID,人员信息ID FROM 值班表 ORDER BY 日期,值班岗位ID",
          "SELECT ID,单位名称 FROM 单位名称", "SELECT ID,用户,权限 FROM 用户名称及权限 ORDER BY ID"}) {
        Database::Rows q = db.select(QString::fromUtf8(sql));
        while (q.next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    return out;
}

// The QVERIFY checks inside this helper return only from the helper. A failed seed still records a
// test failure, but the calling test goes on.
void seed(const QString& sql, const QVariantList& binds = {}) {
    Database db(QStringLiteral("seed"));
    QVERIFY(db.open(Paths::database()));
    QVERIFY2(db.exec(sql, binds), qPrintable(db.lastError()));
}

// Returns the first value of the query's first row, read through a fresh connection on the given
// file.
QVariant one(const QString& file, const QString& sql, const QVariantList& binds = {}) {
    Database db(QStringLiteral("read"));
    static_cast<void>(db.open(file));
    return db.value(sql, binds);
}

void seedMonth() {
    // Two staff on duty at post 1. Each day of January 2027 alternates between them: day 1 gets
    // 1+1%2=2 (李娜), and day 2 gets 1 (王伟).
    seed(QStringLiteral(
        "INSERT INTO 人员信息 (ID,姓名,是否值班,值班岗位) VALUES (1,'王伟',1,'1'),(2,'李娜',1,'1')"));
    for (int d = 1; d <= 31; ++d)
        seed(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,1,?)"),
             {QDate(2027, 1, d).toString(Qt::ISODate), 1 + d % 2});
}

// Types text key by key; characters beyond Latin-1 arrive as an input method delivers them, as key events
// that carry the text.
void typeText(QWidget* w, const QString& text) {
    // Each character goes as a key event with Key_unknown plus the character as text, the way an
    // input method delivers Chinese.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Answers the next file dialog of 备份数据 or 恢复数据 with this file, and notes what it offered.
struct FileAnswer {
    // title and suggested hold what the most recent dialog offered. asked counts dialogs across
    // the whole test, because later calls reuse the same FileAnswer.
    QString title, suggested;
    int asked = 0;
};
void answerNextFileDialog(const QString& path, FileAnswer* seen) {
    // The chooser stays in place for every later dialog until it is replaced or cleanup() clears
    // it, so seen must outlive it.
    BackupDialogs::setChooser([path, seen](const QString& title, const QString& suggested) {
        seen->title = title;
        seen->suggested = suggested;
        ++seen->asked;
        return path;
    });
}

void clickItem(QWidget* main, const QString& group, int row) {
    // The group's list must be the toolbox's current page before it is clicked, because
    // visualItemRect is only meaningful for a shown list.
    auto* list = child<QListWidget>(main, QStringLiteral("菜单组_") + group);
    auto* box = child<QToolBox>(main, QStringLiteral("卷帘式菜单1"));
    box->setCurrentWidget(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QWidget* shownWindow(const QString& name) {
    // The first visible top-level widget with this object name, or nullptr. A window that is
    // closed but not yet deleted doesn't count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

void touch(const QString& path, const QDateTime& modified) {
    // Opened ReadWrite because QFile::setFileTime needs an open file. This also creates the file
    // if it is missing.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// History rows of a kind the program never writes, so that a test can count its own.
void addHistory(const QString& change, int times = 1) {
    Database db(QStringLiteral("history"));
    QVERIFY(db.open(Paths::database()));
    for (int i = 0; i < times; ++i)
        QVERIFY(History::record(db, {QStringLiteral("测试"), {}, {}, {}, change + QString::number(i), {}}));
}

// What a killed backup or restore can leave in a folder.
QStringList leftoversIn(const QString& dir) {
    // Matches names such as "值班数据_2027-02-28.mdb.part-AbC123" and "pbgl.mdb.restore-Qw3Er4". A
    // "pbgl.mdb.restore-Qw3Er4-journal" companion matches the second pattern too.
    return QDir(dir).entryList({QStringLiteral("*.part-*"), QStringLiteral("*.restore-*")}, QDir::Files);
}

// Logs in through the real login window: the user picked from its drop-down, the password typed.
void logIn(LoginWindow& login, const QString& user, const QString& password) {
    auto* users = child<QComboBox>(&login, QStringLiteral("组合框_用户名称"));
    const int index = users->findText(user);
    QVERIFY(index >= 0);
    // chooseInCombo runs only when the wanted user isn't already selected.
    if (users->currentIndex() != index)
        QVERIFY(chooseInCombo(users, index));
    auto* edit = child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码"));
    QTest::keyClicks(edit, password);
    // Return in the password field submits the form, as a user would.
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

// Each test function builds a fresh TestEnv. Data-driven tests take their cases from the matching
// _data function.
class AccountsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // A null date is passed so the fixed day set by some tests doesn't reach later ones.
        // Clearing the chooser also drops the lambdas that point at a test's FileAnswer.
        Clock::setToday(QDate());
        BackupDialogs::setChooser({});
    }

    void passwordRules_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("problem");
        // The expected problem is the first one the rules report, and an empty string means the
        // password is accepted.
        QTest::newRow("fine") << "abc123"
                              << "abc123"
                              << "";
        QTest::newRow("two differ") << "abc123"
                                    << "abc124"
                                    << "两次输入的新密码不一致";
        QTest::newRow("five characters") << "abc12"
                                         << "abc12"
                                         << "新密码至少需要 6 个字符";
        QTest::newRow("empty") << ""
                               << ""
                               << "新密码至少需要 6 个字符";
        QTest::newRow("six Chinese characters") << "值班管理助手"
                                                << "值班管理助手"
                                                << "";
        // "𠀀" lies outside the BMP. Five of them are ten UTF-16 units but only five characters,
        // and they are refused, so the length rule counts characters.
        QTest::newRow("five with one outside the BMP") << "𠀀𠀀𠀀𠀀𠀀"
                                                       << "𠀀𠀀𠀀𠀀𠀀"
                                                       << "新密码至少需要 6 个字符";
        QTest::newRow("the initial one") << "8137"
                                         << "8137"
                                         << "新密码至少需要 6 个字符";
        // Six blanks are long enough, so the message names the blanks rather than the length.
        QTest::newRow("six spaces") << "      "
                                    << "      "
                                    << "新密码不能只由空格或看不见的字符组成";
        QTest::newRow("full-width spaces, a tab and a zero-width space")
            << "\u3000\u3000\t\u3000\u200b\u3000"
            << "\u3000\u3000\t\u3000\u200b\u3000"
            << "新密码不能只由空格或看不见的字符组成";
        // Blanks are refused only when nothing else is there. Leading, trailing and inner blanks
        // around letters are kept and accepted.
        QTest::newRow("blanks around and inside letters") << "  ab cd "
                                                          << "  ab cd "
                                                          << "";
    }

    // A name is stored and compared without what nobody sees on the screen.
    void userNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("zero-width space after") << "管理员\u200b"
                                                << "管理员";
        QTest::newRow("word joiner, BOM, soft hyphen inside") << "管\u2060理\ufeff员\u00ad"
                                                              << "管理员";
        QTest::newRow("only invisible characters") << "\u200b\u200e\u2060"
                                                   << "";
        QTest::newRow("blanks of every kind") << " 王\u00a0\u3000伟\t"
                                              << "王 伟";
        QTest::newRow("a tab between") << "王\t伟"
                                       << "王 伟";
        QTest::newRow("variation selector") << "小李\ufe0f"
                                            << "小李";
        // Names are composed, so a combining accent after e is stored as the single character é.
        QTest::newRow("decomposed accent") << "Rene\u0301"
                                           << "Ren\u00e9";
        QTest::newRow("plain") << "小李"
                               << "小李";
    }
    void userNames() {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        QCOMPARE(AccountRules::cleanUserName(typed), clean);
    }
    void passwordRules() {
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, problem);
        QCOMPARE(AccountRules::newPasswordProblem(password, repeated), problem);
    }

    // "8137" is the first user's password in a fresh TestEnv. The error column is empty for the
    // one case that should succeed.
    void changePassword_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("error");
        QTest::newRow("right") << "8137"
                               << "s3cret-pw"
                               << "s3cret-pw"
                               << "";
        QTest::newRow("old one wrong") << "8138"
                                       << "s3cret-pw"
                                       << "s3cret-pw"
                                       << "原密码不正确";
        QTest::newRow("two differ") << "8137"
                                    << "s3cret-pw"
                                    << "s3cret-px"
                                    << "两次输入的新密码不一致";
        QTest::newRow("too short") << "8137"
                                   << "abc"
                                   << "abc"
                                   << "新密码至少需要 6 个字符";
    }
    void changePassword() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, error);
        TestEnv env;
        const QString hashBefore =
            one(Paths::database(), QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID=1")).toString();
        AppContext c = env.context();
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(c));
        AccountStore store(db);
        // The result must be true exactly when no error is expected, and lastError must then be
        // empty.
        QCOMPARE(store.changePassword(1, oldPassword, newPassword, repeated), error.isEmpty());
        QCOMPARE(store.lastError(), error);
        const int rows =
            one(Paths::database(), QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='修改密码'"))
                .toInt();
        // A refused change keeps the stored hash byte for byte, still accepts "8137" and writes no
        // 修改密码 history row.
        if (!error.isEmpty()) {
            QCOMPARE(one(Paths::database(), QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID=1"))
                         .toString(),
                     hashBefore);
            QVERIFY(store.verify(1, QStringLiteral("8137")));
            QCOMPARE(rows, 0);
            return;
        }
        QVERIFY(!store.verify(1, QStringLiteral("8137")));
        // verify returns the account's name on a match.
        QCOMPARE(store.verify(1, newPassword), std::optional<QString>(QStringLiteral("管理员")));
        QVERIFY(!store.usesInitialPassword(1));
        QCOMPARE(rows, 1);
        // The history says who changed it and never holds the password itself.
        const QString content =
            one(Paths::database(), QStringLiteral("SELECT 用户||内容 FROM 操作记录")).toString();
        QVERIFY(content.startsWith(QStringLiteral("管理员")));
        QVERIFY(!content.contains(newPassword));
        QVERIFY(!one(Paths::database(), QStringLiteral("SELECT 密码 FROM 用户名称及权限"))
                     .toString()
                     .contains(newPassword));
    }

    void lastAdministratorStays() {
        TestEnv env;
        Database db(QStringLiteral("t"));
        QVERIFY(db.open(env.context()));
        AccountStore store(db);
        // A fresh environment has one administrator, so demoting or removing user 1 is refused.
        QVERIFY(!store.setAdministrator(1, false));
        QCOMPARE(store.lastError(), QStringLiteral("“管理员”是最后一个管理员，不能改为查看"));
        QVERIFY(!store.removeUser(1));
        QCOMPARE(store.lastError(), QStringLiteral("“管理员”是最后一个管理员，不能删除"));

        QVERIFY2(store.addUser(QStringLiteral("张主任"), QStringLiteral("zhang-01"),
                               QStringLiteral("zhang-01"), true),
                 qPrintable(store.lastError()));
        // After cleaning, " 张主任 " equals the existing name, so it counts as a duplicate.
        QVERIFY(!store.addUser(QStringLiteral(" 张主任 "), QStringLiteral("zhang-01"),
                               QStringLiteral("zhang-01"), false));
        QCOMPARE(store.lastError(), QStringLiteral("用户“张主任”已经存在"));
        // "8137" has only four characters, so a new account can't use it either.
        QVERIFY(
            !store.addUser(QStringLiteral("小李"), QStringLiteral("8137"), QStringLiteral("8137"), false));
        QVERIFY(store.addUser(QStringLiteral("小李"), QStringLiteral("xiaoli-1"), QStringLiteral("xiaoli-1"),
                              false));
        const int zhang = store.accountNamed(QStringLiteral("张主任"))->id;
        // With a second administrator the first may step down; then the second is the last one.
        QVERIFY(store.setAdministrator(1, false));
        QVERIFY(!store.setAdministrator(zhang, false));
        QVERIFY(!store.removeUser(zhang));
        // Stepped down, 管理员 writes no more, through this connection either; 张主任 goes on.
        QVERIFY(!store.resetPassword(1, QStringLiteral("reset-99"), QStringLiteral("reset-99")));
        QCOMPARE(store.lastError(), History::kNoLongerAdministrator);
        AppContext chief = env.context();
        chief.userName = QStringLiteral("张主任");
        Database chiefDb(QStringLiteral("chief"));
        QVERIFY(chiefDb.open(chief));
        AccountStore byChief(chiefDb);
        QVERIFY(byChief.resetPassword(1, QStringLiteral("reset-99"), QStringLiteral("reset-99")));
        QVERIFY(store.verify(1, QStringLiteral("reset-99")));
        QVERIFY(byChief.removeUser(1));
        // 张主任 and 小李 remain, and of them only 张主任 is an administrator.
        QCOMPARE(store.accounts().size(), 2);
        QCOMPARE(
            one(Paths::database(), QStringLiteral("SELECT count(*) FROM 用户名称及权限 WHERE 权限='管理员'"))
                .toInt(),
            1);

        QStringList history;
        Database::Rows q = db.select(QStringLiteral("SELECT 类别,内容 FROM 操作记录 ORDER BY ID"));
        while (q.next())
            history << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        // Only the five changes that went through are in the history, in order. The refused
        // attempts wrote none.
        QCOMPARE(history, (QStringList{QStringLiteral("用户管理:新增用户“张主任”（管理员）"),
                                       QStringLiteral("用户管理:新增用户“小李”（查看）"),
                                       QStringLiteral("用户管理:用户“管理员”权限：管理员 → 查看"),
                                       QStringLiteral("用户管理:重设用户“管理员”的密码"),
                                       QStringLiteral("用户管理:删除用户“管理员”（查看）")}));
    }

    void throttleWaits_data() {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("seconds");
        for (const auto& [wrong, seconds] : QList<QPair<int, int>>{
                 {0, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 4}, {8, 8}, {9, 16}, {10, 30}, {11, 30}, {200, 30}})
            QTest::addRow("%d wrong", wrong) << wrong << seconds;
    }
    void throttleWaits() {
        QFETCH(int, wrong);
        QFETCH(int, seconds);
        QCOMPARE(AccountRules::waitSeconds(wrong), seconds);
        const QDateTime at(QDate(2027, 1, 5), QTime(10, 0));
        // Both times equal: the whole wait is left. The second time `seconds` later: nothing is
        // left.
        QCOMPARE(AccountRules::secondsLeft(wrong, at, at), seconds);
        QCOMPARE(AccountRules::secondsLeft(wrong, at, at.addSecs(seconds)), 0);
        // A clock set back never makes the wait longer than its length.
        QCOMPARE(AccountRules::secondsLeft(wrong, at, at.addSecs(-3600)), seconds);
    }

    // The real login window, with its clock fixed by the test: five wrong passwords, then waits that double;
    // a try within the wait is not even checked; a restart keeps the count; the right password clears it.
    void loginWaitsAfterWrongPasswords() {
        TestEnv env;
        QDateTime now(QDate(2027, 1, 5), QTime(10, 0));
        auto login = std::make_unique<LoginWindow>(env.context());
        // `now` is captured by reference, so each change to it below moves the window's clock.
        login->setClock([&now] { return now; });
        login->show();
        auto* password = child<QLineEdit>(login.get(), QStringLiteral("编辑框_登陆密码"));
        auto tryPassword = [&](const QString& text) {
            // Looked up again on each try because `login` is replaced part-way through the test,
            // and the lambda reaches the current window through login.get().
            password = child<QLineEdit>(login.get(), QStringLiteral("编辑框_登陆密码"));
            QTest::keyClicks(password, text);
            QTest::keyClick(password, Qt::Key_Return);
        };
        // The main window is built while the password is checked; a wrong one leaves none of it behind,
        // not even Qt's rule of ending with the last window, which the main window turns off.
        const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        const auto mainWindows = [] {
            int count = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                count += qobject_cast<MainWindow*>(w) != nullptr;
            return count;
        };
        // The first four wrong passwords only say it's wrong and set no wait.
        for (int i = 0; i < 4; ++i) {
            tryPassword(QStringLiteral("wrong"));
            QCOMPARE(env.last().text, QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！"));
            QCOMPARE(mainWindows(), 0);
            QCOMPARE(QGuiApplication::quitOnLastWindowClosed(), quitOnLastWindow);
        }
        tryPassword(QStringLiteral("wrong"));
        QCOMPARE(
            env.last().text,
            QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！\n密码错误次数过多，请 1 秒后再试"));
        // Half a second into the one-second wait, even the right password isn't checked. The 0.5
        // seconds left are shown as 1.
        now = now.addMSecs(500);
        tryPassword(QStringLiteral("8137"));
        QCOMPARE(env.last().text, QStringLiteral("密码错误次数过多，请 1 秒后再试"));
        QVERIFY(!login->mainWindow());
        now = now.addMSecs(500);
        // The sixth wrong password, tried as the wait ends, sets a wait of 2 seconds.
        tryPassword(QStringLiteral("wrong"));
        QCOMPARE(
            env.last().text,
            QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！\n密码错误次数过多，请 2 秒后再试"));
        int previous = 2;
        // Each try comes just as the previous wait ends. The 7th to 11th wrong passwords set waits
        // of 4, 8, 16, 30 and 30 seconds.
        for (int wait : {4, 8, 16, 30, 30}) {
            now = now.addSecs(previous);
            tryPassword(QStringLiteral("wrong"));
            QCOMPARE(
                env.last().text,
                QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！\n密码错误次数过多，请 %1 秒后再试")
                    .arg(wait));
            previous = wait;
        }
        // A new start of the program reads the count from the file.
        login = std::make_unique<LoginWindow>(env.context());
        login->setClock([&now] { return now; });
        login->show();
        // The new window has read the 11 wrong tries from the file, so 29 seconds into the
        // 30-second wait, 1 second is left.
        now = now.addSecs(29);
        tryPassword(QStringLiteral("8137"));
        QCOMPARE(env.last().text, QStringLiteral("密码错误次数过多，请 1 秒后再试"));
        QVERIFY(!login->mainWindow());
        now = now.addSecs(1);
        const int shownBefore = env.shown.size();
        tryPassword(QStringLiteral("8137"));
        QVERIFY(login->mainWindow());
        QVERIFY(login->mainWindow()->isVisible());
        QCOMPARE(mainWindows(), 1);
        // A successful login shows no message, and it empties the 登录失败 table.
        QCOMPARE(env.shown.size(), shownBefore);
        QCOMPARE(one(Paths::database(), QStringLiteral("SELECT count(*) FROM 登录失败")).toInt(), 0);
    }

    // A 查看 session's connection refuses each store's writes, and the file stays as it was.
    void viewOnlyStoresRefuseWrites_data() {
        // Each row is one write through a store on whatever connection the test gives it. Rows
        // that act on user 2, person 3 or 2027-01-05 rely on the rows the test seeds.
        QTest::addColumn<std::function<bool(Database&)>>("write");
        using W = std::function<bool(Database&)>;
        QTest::newRow("unit name") << W(
            [](Database& db) { return AccountStore(db).setUnitName(QStringLiteral("急诊科")); });
        QTest::newRow("own password") << W([](Database& db) {
            return AccountStore(db).changePassword(1, QStringLiteral("8137"), QStringLiteral("abcdef"),
                                                   QStringLiteral("abcdef"));
        });
        QTest::newRow("add user") << W([](Database& db) {
            return AccountStore(db).addUser(QStringLiteral("新用户"), QStringLiteral("abcdef"),
                                            QStringLiteral("abcdef"), true);
        });
        QTest::newRow("reset password") << W([](Database& db) {
            return AccountStore(db).resetPassword(2, QStringLiteral("abcdef"), QStringLiteral("abcdef"));
        });
        QTest::newRow("role") << W([](Database& db) { return AccountStore(db).setAdministrator(2, true); });
        QTest::newRow("remove user") << W([](Database& db) { return AccountStore(db).removeUser(2); });
        QTest::newRow("add person") << W([](Database& db) {
            StaffRecord s;
            s.name = QStringLiteral("赵六");
            return MasterDataStore(db).addStaff(s);
        });
        QTest::newRow("change person") << W([](Database& db) {
            StaffRecord s;
            s.id = 1;
            s.name = QStringLiteral("王伟伟");
            s.onDuty = true;
            s.postIds = QStringLiteral("1");
            return MasterDataStore(db).modifyStaff(s, QStringLiteral("1"));
        });
        QTest::newRow("delete person") << W([](Database& db) { return MasterDataStore(db).deleteStaff(3); });
        QTest::newRow("post") << W([](Database& db) {
            MasterDataStore store(db);
            PostRecord p = store.posts(false).first();
            p.fee = 999;
            return store.updatePost(p);
        });
        QTest::newRow("rotation") << W([](Database& db) {
            return MasterDataStore(db).saveRotation(1, QStringLiteral("王伟→李娜"), QStringLiteral("1,2"));
        });
        QTest::newRow("save month") << W([](Database& db) {
            bool already = false;
            return DutyStore(db).saveMonth(2, 2027, 2, QList<int>(28, 1), &already);
        });
        QTest::newRow("replace a day")
            << W([](Database& db) { return DutyStore(db).updateDayPerson(1, QDate(2027, 1, 5), 1); });
        QTest::newRow("delete month")
            << W([](Database& db) { return DutyStore(db).deleteMonth(1, 2027, 1); });
    }
    void viewOnlyStoresRefuseWrites() {
        QFETCH(std::function<bool(Database&)>, write);
        TestEnv env;
        seedMonth();
        seed(QStringLiteral("INSERT INTO 用户名称及权限 (ID,用户,密码,权限) VALUES (2,'小李',?,'查看')"),
             {Schema::hashPassword(QStringLiteral("xiaoli-1"))});
        seed(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (3,'赵六')"));
        // The same write through an administrator's connection goes through: the refusal is the session's.
        {
            TestEnv other;
            seedMonth();
            seed(QStringLiteral("INSERT INTO 用户名称及权限 (ID,用户,密码,权限) VALUES (2,'小李',?,'查看')"),
                 {Schema::hashPassword(QStringLiteral("xiaoli-1"))});
            seed(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (3,'赵六')"));
            Database admin(QStringLiteral("admin"));
            QVERIFY(admin.open(other.context()));
            QVERIFY2(write(admin), qPrintable(admin.lastError()));
        }
        // This points Paths back at this test's own folder after the inner environment.
        Paths::setRunDir(env.dir.path());
        const QByteArray before = stateOf(Paths::database());
        QVERIFY(!before.isEmpty());
        AppContext c = env.context();
        c.userName = QStringLiteral("小李");
        c.viewOnly = true;
        Database db(QStringLiteral("viewer"));
        QVERIFY(db.open(c));
        // The view-only connection refuses with Database::kViewOnlyText and the stored state is
        // unchanged.
        QVERIFY(!write(db));
        QCOMPARE(db.lastError(), Database::kViewOnlyText);
        QCOMPARE(stateOf(Paths::database()), before);
    }

    // A backup taken while another connection reads the file half-way and a third holds an unfinished
    // write: the copy is whole, has every committed row and none of the unfinished write.
    void backupWhileOthersHoldTheFile() {
        SKIP_ON_SERVER();
        TestEnv env;
        seedMonth();
        const QStringList committed = rowsOf(Paths::database());
        Database reader(QStringLiteral("reader"));
        QVERIFY(reader.open(env.context()));
        // The reader stops two rows into an open query, so it still holds the file while the copy
        // is made.
        Database::Rows reading = reader.select(QStringLiteral("SELECT 日期 FROM 值班表 ORDER BY 日期"));
        QVERIFY(reading.next());
        QVERIFY(reading.next());
        Database writer(QStringLiteral("writer"));
        QVERIFY(writer.open(env.context()));
        // BEGIN IMMEDIATE takes the write lock. The DELETE stays uncommitted until the ROLLBACK
        // below.
        QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(writer.exec(QStringLiteral("DELETE FROM 值班表")));

        const QString target = env.dir.filePath(QStringLiteral("copies/值班数据备份_2027-01-05_1031.mdb"));
        QString error;
        QVERIFY2(Backup::write(Paths::database(), target, &error), qPrintable(error));
        // The reader's query carries on after the copy, and it is finished before the writer rolls
        // back.
        QVERIFY(reading.next());
        reading = Database::Rows();
        QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));

        const Backup::Checked checked = Backup::check(target);
        QVERIFY2(checked.ok, qPrintable(checked.error));
        QCOMPARE(one(target, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The copy has all 31 committed duty rows and none of the uncommitted DELETE.
        QCOMPARE(rowsOf(target), committed);
        QCOMPARE(checked.version, Schema::currentVersion);
        // The copy is a plain database the program opens as it is.
        QString prepareError;
        QVERIFY2(Schema::prepare(target, &prepareError), qPrintable(prepareError));
        // A second copy over the first replaces it whole.
        seed(QStringLiteral("DELETE FROM 值班表"));
        QVERIFY2(Backup::write(Paths::database(), target, &error), qPrintable(error));
        QCOMPARE(one(target, QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 0);
        // The second copy with the same name leaves exactly one file in copies/, with nothing left
        // beside it.
        QCOMPARE(QDir(env.dir.filePath(QStringLiteral("copies"))).entryList(QDir::Files).size(), 1);
    }

    void dailyBackupOncePerDayAndThirtyKept() {
        TestEnv env;
        seedMonth();
        const QString dir = Backup::folder(Paths::databaseFile());
        QVERIFY(QDir().mkpath(dir));
        // A file of the user's own in the backup folder, which the pruning of daily copies must
        // leave alone.
        QFile mine(QDir(dir).filePath(QStringLiteral("我的备份.mdb")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.close();
        const QDate first(2027, 1, 1);
        Backup::Daily d = Backup::daily(Paths::database(), first);
        QVERIFY2(d.made, qPrintable(d.error));
        QCOMPARE(QFileInfo(d.file).fileName(), QStringLiteral("值班数据_2027-01-01.mdb"));
        QCOMPARE(QFileInfo(d.file).absolutePath(),
                 QFileInfo(Paths::databaseFile()).absolutePath() + QStringLiteral("/backup"));
        QCOMPARE(rowsOf(d.file), rowsOf(Paths::database()));
        // The same day again: the morning's copy stays as it was.
        seed(QStringLiteral("DELETE FROM 值班表"));
        const QByteArray morning = digestOf(d.file);
        // The same day again makes nothing and reports no error. The bytes stay as they were in
        // the morning even though the data has changed.
        d = Backup::daily(Paths::database(), first);
        QVERIFY(!d.made);
        QVERIFY(d.error.isEmpty());
        QCOMPARE(digestOf(d.file), morning);
        // Thirty-five days in all, 1 January to 4 February. Thirty are kept, so 1 to 5 January are
        // removed and 6 January is the oldest left.
        for (int i = 1; i < 35; ++i)
            QVERIFY(Backup::daily(Paths::database(), first.addDays(i)).made);
        QStringList kept = QDir(dir).entryList({QStringLiteral("值班数据_*")}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 30);
        QCOMPARE(kept.first(), QStringLiteral("值班数据_2027-01-06.mdb"));
        QCOMPARE(kept.last(), QStringLiteral("值班数据_2027-02-04.mdb"));
        QVERIFY(QFile::exists(mine.fileName()));
    }

    // The first login of a day makes the day's copy; a copy that cannot be made is reported and the login
    // goes on.
    void loginMakesDailyBackupAndAFailureDoesNotBlock() {
        TestEnv env;
        Clock::setToday(QDate(2027, 1, 5));
        {
            LoginWindow login(env.context());
            login.show();
            logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
            QVERIFY(login.mainWindow());
            QVERIFY(QFile::exists(Backup::folder(Paths::databaseFile()) +
                                  QStringLiteral("/值班数据_2027-01-05.mdb")));
            // The first login of 5 January makes that day's copy without showing any message.
            QVERIFY(env.shown.isEmpty());
        }
        Clock::setToday(QDate(2027, 1, 6));
        // backup/ taken by a file: no copy can be made there.
        QVERIFY(QDir(Backup::folder(Paths::databaseFile())).removeRecursively());
        // A plain file with the folder's name stands in the way of the backup folder.
        QFile blocker(Backup::folder(Paths::databaseFile()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LoginWindow login(env.context());
        login.show();
        logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
        QVERIFY(login.mainWindow());
        QVERIFY(login.mainWindow()->isVisible());
        // The login still opens the main window. Exactly one message reports the failed copy.
        QCOMPARE(env.shown.size(), 1);
        QVERIFY(env.last().text.startsWith(QStringLiteral("今天的自动备份没有完成：")));
    }

    void restoreRefusesAndChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("damaged pages") << "damaged"
                                       << "备份文件“chosen.mdb”已损坏，没有恢复，当前数据没有改动。";
        // A file cut in half gives no fixed text, so only its ending is checked.
        QTest::newRow("cut short") << "truncated"
                                   << "";
        QTest::newRow("not a database") << "text"
                                        << "“chosen.mdb”不是本程序的数据备份，没有恢复，当前数据没有改动。";
        QTest::newRow("another program's database")
            << "foreign"
            << "“chosen.mdb”不是本程序的数据备份，没有恢复，当前数据没有改动。";
        // A user_version one above the current version counts as made by a newer program.
        QTest::newRow("newer version") << "newer"
                                       << QStringLiteral("备份文件“chosen.mdb”由更新版本的程序创建（版本 "
                                                         "%1），本程序不能恢复它，当前数据没有改动。")
                                              .arg(Schema::currentVersion + 1);
        QTest::newRow("no users") << "nousers"
                                  << "备份文件“chosen.mdb”中没有任何用户，恢复后将无法登录，没有恢复。";
    }
    void restoreRefusesAndChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        TestEnv env;
        seedMonth();
        const QString chosen = env.dir.filePath(QStringLiteral("chosen.mdb"));
        QString why;
        QVERIFY(Backup::write(Paths::database(), chosen, &why));
        // Opens the chosen file and runs one statement on it. Every failure is a test failure.
        auto alter = [&](const QString& sql) {
            Database db(QStringLiteral("alter"));
            QVERIFY(db.open(chosen));
            QVERIFY2(db.exec(sql), qPrintable(db.lastError()));
        };
        if (kind == QStringLiteral("damaged") || kind == QStringLiteral("truncated")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (kind == QStringLiteral("truncated")) {
                QVERIFY(f.resize(size / 2));
            } else {
                // The pages after the first hold the tables and indexes: scribble over their headers.
                for (qint64 page = 4096; page < size; page += 4096) {
                    f.seek(page);
                    f.write(QByteArray(64, '\x5a'));
                }
            }
        } else if (kind == QStringLiteral("text")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("ID,姓名\n1,王伟\n");
        } else if (kind == QStringLiteral("foreign")) {
            // With the copy removed, alter builds a new file holding only an unrelated table and
            // user_version 3.
            QVERIFY(QFile::remove(chosen));
            alter(QStringLiteral("CREATE TABLE 联系人 (ID INTEGER PRIMARY KEY, 姓名 TEXT)"));
            alter(QStringLiteral("PRAGMA user_version = 3"));
        } else if (kind == QStringLiteral("newer")) {
            alter(QStringLiteral("PRAGMA user_version = %1").arg(Schema::currentVersion + 1));
        } else if (kind == QStringLiteral("nousers")) {
            alter(QStringLiteral("DELETE FROM 用户名称及权限"));
        }
        const QByteArray before = stateOf(Paths::database());
        const QStringList filesBefore = QDir(QFileInfo(Paths::databaseFile()).absolutePath())
                                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Backup::Restored r =
            Backup::restore(env.context(), chosen, QDateTime(QDate(2027, 1, 5), QTime(10, 31)));
        QVERIFY(!r.ok);
        if (!error.isEmpty())
            QCOMPARE(r.error, error);
        else
            QVERIFY(r.error.endsWith(QStringLiteral("没有恢复，当前数据没有改动。")));
        // A refused restore leaves the stored data and the data folder's listing as they were,
        // with no new or leftover files.
        QCOMPARE(stateOf(Paths::database()), before);
        QCOMPARE(QDir(QFileInfo(Paths::databaseFile()).absolutePath())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 filesBefore);
    }

    void restoreSwapsAndKeepsTheReplacedData() {
        TestEnv env;
        seedMonth();
        const QString chosen = env.dir.filePath(QStringLiteral("备份.mdb"));
        QString why;
        QVERIFY(Backup::write(Paths::database(), chosen, &why));
        const QStringList backedUp = rowsOf(chosen);
        // Removing January's duty rows gives the current data a state different from the copy.
        seed(QStringLiteral("DELETE FROM 值班表 WHERE 日期 LIKE '2027-01-%'"));
        const QStringList changed = rowsOf(Paths::database());

        const Backup::Restored r =
            Backup::restore(env.context(), chosen, QDateTime(QDate(2027, 1, 6), QTime(9, 0)));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(
            Backup::restoredText(r),
            QStringLiteral("已恢复到 %1 的备份").arg(r.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        QCOMPARE(rowsOf(Paths::database()), backedUp);
        // The safety copy is named by the restore time given, 2027-01-06 09:00:00, and holds the
        // data as it was just before the restore.
        QCOMPARE(QFileInfo(r.safetyCopy).fileName(), QStringLiteral("恢复前备份_2027-01-06_090000.mdb"));
        QCOMPARE(rowsOf(r.safetyCopy), changed);
        // The restore writes a 恢复数据 row stamped with the user and the given time.
        QCOMPARE(one(Paths::database(), QStringLiteral("SELECT 类别||'|'||用户||'|'||时间 FROM 操作记录"))
                     .toString(),
                 QStringLiteral("恢复数据|管理员|2027-01-06 09:00:00"));
        // Nothing of the swap is left beside the database (on a server, there is no file there at all).
        QCOMPARE(QDir(QFileInfo(Paths::databaseFile()).absolutePath()).entryList(QDir::Files),
                 testOnServer() ? QStringList() : QStringList{QStringLiteral("pbgl.mdb")});
        // A 查看 session may not restore.
        AppContext viewer = env.context();
        viewer.viewOnly = true;
        // A view-only session is refused before anything is swapped.
        QCOMPARE(Backup::restore(viewer, chosen, QDateTime::currentDateTime()).error,
                 Database::kViewOnlyText);
    }

    // Back up through 备份数据, lose a month and the unit name, restore through 恢复数据: the main window is
    // built again on the restored file and shows its data. A broken file chosen there changes nothing.
    void backupAndRestoreThroughTheWindows() {
        TestEnv env;
        Clock::setToday(QDate(2027, 1, 5));
        seedMonth();
        LoginWindow login(env.context());
        login.show();
        logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
        QPointer<MainWindow> main = login.mainWindow();
        QVERIFY(main);
        const QString target = env.dir.filePath(QStringLiteral("usb/值班数据备份.mdb"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        FileAnswer offered;
        answerNextFileDialog(target, &offered);
        // Row 5 of 软件设置 is 备份数据, and row 6 below is 恢复数据.
        clickItem(main, QStringLiteral("软件设置"), 5);
        QCOMPARE(offered.asked, 1);
        QCOMPARE(offered.title, QStringLiteral("备份数据"));
        // The suggested name carries today's fixed date and the current hour and minute.
        QCOMPARE(QFileInfo(offered.suggested).fileName(),
                 QStringLiteral("值班数据备份_2027-01-05_%1.mdb")
                     .arg(QTime::currentTime().toString(QStringLiteral("HHmm"))));
        // The copy may finish after the click returns, so the test waits for the file.
        QTRY_VERIFY(QFile::exists(target));
        QCOMPARE(env.last().text, QStringLiteral("数据已备份到：\n%1").arg(QDir::toNativeSeparators(target)));
        QCOMPARE(one(target, QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 31);

        seed(QStringLiteral("DELETE FROM 值班表"));
        {
            Database db(QStringLiteral("unit"));
            QVERIFY(db.open(env.context()));
            // Changing the unit name writes one history row. The DELETE through seed() writes
            // none, which is why the question below counts 1.
            QVERIFY(AccountStore(db).setUnitName(QStringLiteral("急诊科")));
        }

        const QString broken = env.dir.filePath(QStringLiteral("usb/坏的.mdb"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The SQLite header text followed by 5000 bytes of 0x01: the file looks like a database at
        // a glance but doesn't hold one.
        f.write(QByteArray("SQLite format 3") + QByteArray(5000, '\x01'));
        f.close();
        const QByteArray before = stateOf(Paths::database());
        answerNextFileDialog(broken, &offered);
        clickItem(main, QStringLiteral("软件设置"), 6);
        QCOMPARE(offered.asked, 2);
        QTRY_VERIFY(env.last().text.contains(QStringLiteral("没有恢复")));
        // A refused restore keeps the same main window.
        QCOMPARE(login.mainWindow(), main.data());
        QCOMPARE(stateOf(Paths::database()), before);

        // The queued Yes answers the confirmation question that the restore asks.
        env.answers << MessageBox::Yes;
        answerNextFileDialog(target, &offered);
        clickItem(main, QStringLiteral("软件设置"), 6);
        // The old main window is deleted, which nulls the QPointer. A new main window is built on
        // the restored file.
        QTRY_VERIFY(main.isNull());
        QTRY_VERIFY(login.mainWindow() && login.mainWindow()->isVisible());
        // The confirmation question is the second-to-last message shown, and the success message
        // is the last.
        const QString question = env.texts().at(env.shown.size() - 2);
        QVERIFY2(question.contains(QStringLiteral("备份之后又记录了 1 项操作，恢复后它们所做的修改将被撤销")),
                 qPrintable(question));
        QVERIFY(question.endsWith(QStringLiteral("确定要恢复吗？")));
        QVERIFY(env.last().text.startsWith(QStringLiteral("已恢复到 ")));
        QVERIFY2(env.last().text.contains(QStringLiteral("1 项操作所做的修改已撤销")),
                 qPrintable(env.last().text));
        QCOMPARE(child<QLabel>(login.mainWindow(), QStringLiteral("透明标签_单位信息"))->text(),
                 QStringLiteral("使用单位:检验科"));
        QCOMPARE(one(Paths::database(), QStringLiteral("SELECT count(*) FROM 值班表")).toInt(), 31);
        QCOMPARE(one(Paths::database(), QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='恢复数据'"))
                     .toInt(),
                 1);
        QVERIFY(!login.mainWindow()->context().viewOnly);
    }

    // A 查看 user logs in through the real login window and finds every control that writes disabled.
    void viewerFindsNothingThatWrites() {
        TestEnv env;
        Clock::setToday(QDate(2027, 1, 5));
        seedMonth();
        seed(QStringLiteral("INSERT INTO 用户名称及权限 (ID,用户,密码,权限) VALUES (2,'小李',?,'查看')"),
             {Schema::hashPassword(QStringLiteral("xiaoli-1"))});
        LoginWindow login(env.context());
        login.show();
        logIn(login, QStringLiteral("小李"), QStringLiteral("xiaoli-1"));
        MainWindow* main = login.mainWindow();
        QVERIFY(main);
        QVERIFY(main->context().viewOnly);
        QVERIFY(!child<QPushButton>(main, QStringLiteral("按钮_修改初始密码"))->isVisible());

        clickItem(main, QStringLiteral("基础设置"), 0);
        QVERIFY(!child<QPushButton>(main, QStringLiteral("按钮_保存单位名称"))->isEnabled());
        QVERIFY(!child<QLineEdit>(main, QStringLiteral("编辑框_单位名称"))->isEnabled());

        clickItem(main, QStringLiteral("基础设置"), 2);
        auto* staff = topLevel<StaffWindow>();
        QVERIFY(staff);
        // Adding, changing and deleting staff are disabled. Leaving the edit window stays enabled.
        for (const char* name : {"超级按钮_添加记录", "超级按钮_修改记录", "超级按钮_删除记录"})
            QVERIFY2(!child<QPushButton>(staff, QString::fromUtf8(name))->isEnabled(), name);
        QVERIFY(child<QPushButton>(staff, QStringLiteral("超级按钮_退出编辑"))->isEnabled());
        staff->close();

        clickItem(main, QStringLiteral("基础设置"), 1);
        auto* settings = topLevel<DutySettingsWindow>();
        QVERIFY(settings);
        QVERIFY(!child<QPushButton>(settings->postsPage(), QStringLiteral("超级按钮_修改记录"))->isEnabled());
        QVERIFY(!child<QPushButton>(settings->rotationPage(), QStringLiteral("按钮2"))->isEnabled());
        QVERIFY(
            !child<QPushButton>(settings->schedulePage(), QStringLiteral("按钮_保存排班记录"))->isEnabled());
        // Automatic scheduling is still enabled for the viewer. Saving the schedule is disabled.
        QVERIFY(
            child<QPushButton>(settings->schedulePage(), QStringLiteral("按钮_软件自动排班"))->isEnabled());
        settings->close();

        QVERIFY(!child<QPushButton>(main->recordsPage(), QStringLiteral("按钮_换班"))->isEnabled());
        // Printing only reads, so it stays enabled.
        QVERIFY(child<QPushButton>(main->recordsPage(), QStringLiteral("按钮_打印值班表"))->isEnabled());
        for (QAction* a : child<QMenu>(main->recordsPage(), QStringLiteral("删除记录"))->actions())
            QVERIFY(!a->isEnabled());
        QVERIFY(!child<QPushButton>(main->monthSheetPage(), QStringLiteral("按钮_保存全部"))->isEnabled());

        DutyAdjustWindow adjust(main->context(), 1, QStringLiteral("检验夜班"), QDate(2027, 1, 5),
                                QStringLiteral("王伟"));
        QVERIFY(!child<QLabel>(&adjust, QStringLiteral("标签_调整后值班人员"))->isEnabled());

        env.shown.clear();
        clickItem(main, QStringLiteral("软件设置"), 6);
        clickItem(main, QStringLiteral("软件设置"), 7);
        clickItem(main, QStringLiteral("软件设置"), 8);
        // Restore and row 7 each answer with kViewOnlyText, and user management refuses with its
        // own text. No window opens.
        QCOMPARE(env.texts(), (QStringList{Database::kViewOnlyText, Database::kViewOnlyText,
                                           QStringLiteral("只有管理员可以管理用户。")}));
        QVERIFY(!shownWindow(QStringLiteral("PasswordWindow")));
        QVERIFY(!shownWindow(QStringLiteral("UsersWindow")));
    }

    // The main page says the initial password is still in use and leads to the change; the window refuses
    // a short password and takes a good one, and the notice goes.
    void passwordWindowFromTheNotice() {
        TestEnv env;
        LoginWindow login(env.context());
        login.show();
        logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
        MainWindow* main = login.mainWindow();
        QVERIFY(main);
        auto* notice = child<QPushButton>(main, QStringLiteral("按钮_修改初始密码"));
        QVERIFY(notice->isVisible());
        QTest::mouseClick(notice, Qt::LeftButton);
        QPointer<QWidget> window = shownWindow(QStringLiteral("PasswordWindow"));
        QVERIFY(window);
        // Clears and types all three fields each time, then clicks confirm.
        auto type = [&](const QString& oldPw, const QString& newPw, const QString& repeated) {
            const char* names[] = {"编辑框_原密码", "编辑框_新密码", "编辑框_确认新密码"};
            const QString texts[] = {oldPw, newPw, repeated};
            for (int i = 0; i < 3; ++i) {
                auto* e = child<QLineEdit>(window, QString::fromUtf8(names[i]));
                e->clear();
                QTest::keyClicks(e, texts[i]);
            }
            QTest::mouseClick(child<QPushButton>(window, QStringLiteral("按钮_确定修改")), Qt::LeftButton);
        };
        type(QStringLiteral("8137"), QStringLiteral("abc"), QStringLiteral("abc"));
        QCOMPARE(env.last().text, QStringLiteral("密码没有修改：新密码至少需要 6 个字符"));
        // A short password is refused and the window stays open for another try.
        QVERIFY(window->isVisible());
        type(QStringLiteral("8137"), QStringLiteral("duty-2027"), QStringLiteral("duty-2027"));
        QCOMPARE(env.last().text, QStringLiteral("密码修改成功！下次登录请使用新密码。"));
        // The window is deleted after success, so the QPointer becomes null.
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(!notice->isVisible());
        Database db(QStringLiteral("check"));
        static_cast<void>(db.open(Paths::database()));
        QVERIFY(AccountStore(db).verify(1, QStringLiteral("duty-2027")));
        // The next login, with the new password, shows no notice.
        LoginWindow again(env.context());
        again.show();
        logIn(again, QStringLiteral("管理员"), QStringLiteral("duty-2027"));
        QVERIFY(again.mainWindow());
        QVERIFY(!child<QPushButton>(again.mainWindow(), QStringLiteral("按钮_修改初始密码"))->isVisible());
    }

    // 用户管理: a 查看 user added through the window, the last administrator kept, and the new user on the
    // login window's list.
    void usersWindowAddsAndKeepsTheLastAdministrator() {
        TestEnv env;
        LoginWindow login(env.context());
        login.show();
        logIn(login, QStringLiteral("管理员"), QStringLiteral("8137"));
        MainWindow* main = login.mainWindow();
        clickItem(main, QStringLiteral("软件设置"), 8);
        QWidget* users = shownWindow(QStringLiteral("UsersWindow"));
        QVERIFY(users);
        // The Chinese name goes through typeText, the way an input method delivers it.
        typeText(child<QLineEdit>(users, QStringLiteral("编辑框_用户名称")), QStringLiteral("小李"));
        QTest::keyClicks(child<QLineEdit>(users, QStringLiteral("编辑框_密码")), QStringLiteral("xiaoli-1"));
        QTest::keyClicks(child<QLineEdit>(users, QStringLiteral("编辑框_确认密码")),
                         QStringLiteral("xiaoli-1"));
        // New users get 查看 unless another role is chosen.
        QCOMPARE(child<QComboBox>(users, QStringLiteral("组合框_权限"))->currentText(),
                 QStringLiteral("查看"));
        QTest::mouseClick(child<QPushButton>(users, QStringLiteral("按钮_添加用户")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("已添加用户“小李”。"));
        auto* grid = child<QTableWidget>(users, QStringLiteral("高级表格_用户"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("小李"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("查看"));

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(child<QLineEdit>(users, QStringLiteral("编辑框_用户名称"))->text(),
                 QStringLiteral("管理员"));
        // Index 1 is the role that the message below names as 查看.
        QVERIFY(chooseInCombo(child<QComboBox>(users, QStringLiteral("组合框_权限")), 1));
        QTest::mouseClick(child<QPushButton>(users, QStringLiteral("按钮_设置权限")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("操作没有完成：“管理员”是最后一个管理员，不能改为查看"));
        QTest::mouseClick(child<QPushButton>(users, QStringLiteral("按钮_删除用户")), Qt::LeftButton);
        // The signed-in user can't be deleted, and the role shown in the grid stays 管理员.
        QCOMPARE(env.last().text, QStringLiteral("不能删除当前登录的用户“管理员”。"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("管理员"));
        users->close();

        LoginWindow again(env.context());
        auto* list = child<QComboBox>(&again, QStringLiteral("组合框_用户名称"));
        // A login window built now lists the new user after 管理员.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("小李"));
    }

    // 用户管理 with names and passwords typed as a user types them: a name that only looks different from
    // an existing one, a name of nothing visible and a password of blanks are refused and nothing is added;
    // a name with invisible characters in it is stored as it looks.
    void usersWindowRefusesLookalikesAndBlankPasswords_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("added"); // the new row's name; empty: nothing added
        QTest::newRow("zero-width space after 管理员")
            << "管理员\u200b"
            << "xiaoli-1"
            << "操作没有完成：用户“管理员”已经存在（输入的名称中有看不见的字符或多余的空格，去掉后相同）"
            << "";
        QTest::newRow("nothing visible") << "\u200b\u2060"
                                         << "xiaoli-1"
                                         << "操作没有完成：请输入用户名称"
                                         << "";
        QTest::newRow("six spaces as password") << "小李"
                                                << "      "
                                                << "操作没有完成：新密码不能只由空格或看不见的字符组成"
                                                << "";
        QTest::newRow("invisible characters inside a new name") << "小\u200b李\u00a0"
                                                                << "xiaoli-1"
                                                                << "已添加用户“小李”。"
                                                                << "小李";
    }
    void usersWindowRefusesLookalikesAndBlankPasswords() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, said);
        QFETCH(QString, added);
        TestEnv env;
        UsersWindow users(env.context());
        users.show();
        QVERIFY(QTest::qWaitForWindowExposed(&users));
        typeText(child<QLineEdit>(&users, QStringLiteral("编辑框_用户名称")), name);
        typeText(child<QLineEdit>(&users, QStringLiteral("编辑框_密码")), password);
        typeText(child<QLineEdit>(&users, QStringLiteral("编辑框_确认密码")), password);
        QTest::mouseClick(child<QPushButton>(&users, QStringLiteral("按钮_添加用户")), Qt::LeftButton);
        QCOMPARE(env.last().text, said);
        auto* grid = child<QTableWidget>(&users, QStringLiteral("高级表格_用户"));
        // The grid and the stored accounts must both match: 管理员 alone, or 管理员 followed by the
        // cleaned new name.
        const QStringList expected = added.isEmpty() ? QStringList{QStringLiteral("管理员")}
                                                     : QStringList{QStringLiteral("管理员"), added};
        QStringList shown;
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << grid->item(r, 0)->text();
        QCOMPARE(shown, expected);
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(env.context()));
        QStringList stored;
        for (const UserAccount& u : AccountStore(db).accounts())
            stored << u.name;
        QCOMPARE(stored, expected);
    }

    // The history is never restored away: rows written since the copy stay, the restore says how many
    // recorded changes it undid, and the copy's time is when its data was read, not its file's date.
    void restoreKeepsTheHistoryWrittenSince() {
        TestEnv env;
        seedMonth();
        addHistory(QStringLiteral("备份前"));
        const QString chosen = env.dir.filePath(QStringLiteral("备份.mdb"));
        // `from` and `to` are one second either side of the copy, so they bracket the time it
        // records.
        const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
        QString why;
        QVERIFY2(Backup::write(Paths::database(), chosen, &why), qPrintable(why));
        const QDateTime to = QDateTime::currentDateTime().addSecs(1);
        // Copied to a stick and back: the file's date says nothing about its data.
        touch(chosen, QDateTime(QDate(2020, 2, 2), QTime(8, 0)));
        addHistory(QStringLiteral("备份后"), 3);
        // Only the three rows written after the copy are counted.
        QCOMPARE(Backup::changesSince(Paths::database(), chosen), 3);

        const Backup::Restored r =
            Backup::restore(env.context(), chosen, QDateTime(QDate(2027, 1, 6), QTime(9, 0)));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.madeAtKnown);
        // `from` is cut down to whole seconds first, because the recorded time may not keep
        // milliseconds.
        QVERIFY2(r.madeAt >= from.addMSecs(-from.time().msec()) && r.madeAt <= to,
                 qPrintable(r.madeAt.toString(Qt::ISODate)));
        QCOMPARE(r.carried, 3);
        QVERIFY2(Backup::restoredText(r).contains(QStringLiteral("备份之后记录的 3 项操作所做的修改已撤销")),
                 qPrintable(Backup::restoredText(r)));
        const QString db = Paths::database();
        QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 内容 LIKE '备份前%'")).toInt(),
                 1);
        QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 内容 LIKE '备份后%'")).toInt(),
                 3);
        const QString restoreRow =
            one(db, QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 类别='恢复数据'")).toString();
        QVERIFY2(restoreRow.contains(QStringLiteral("备份之后的 3 条操作记录已保留")),
                 qPrintable(restoreRow));
        // The note of the time is the copy's alone: the restored database does not carry it.
        QVERIFY(!one(db, QStringLiteral("SELECT 时间 FROM 备份信息")).isValid());
        // Restored again: nothing new since, nothing doubled.
        QCOMPARE(Backup::changesSince(db, chosen), 4); // the 3 rows and the first restore's
        QVERIFY(Backup::restore(env.context(), chosen, QDateTime(QDate(2027, 1, 6), QTime(9, 5))).ok);
        // One row from before the copy, three from after, and two restore rows. Nothing is written
        // twice.
        QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM 操作记录")).toInt(), 1 + 3 + 2);

        // A copy that does not say when (made by an older version) is dated by its file, and says so.
        {
            Database copy(QStringLiteral("old"));
            QVERIFY(copy.open(chosen));
            // Dropping the copy's time table leaves a copy that doesn't say when it was made.
            QVERIFY(copy.exec(QStringLiteral("DROP TABLE 备份信息")));
        }
        touch(chosen, QDateTime(QDate(2027, 1, 5), QTime(10, 31)));
        const Backup::Checked old = Backup::check(chosen);
        QVERIFY(old.ok && !old.madeAtKnown);
        // The time then falls back to the file's modification time, marked as unknown.
        QCOMPARE(Backup::madeAtText(old), QStringLiteral("时间不详（文件修改于 2027-01-05 10:31）"));
    }

    // The daily copy with backup/ full of copies dated after today (a clock set wrong once): today's copy
    // is kept, and so are they. Unfinished files of killed backups and restores go once an hour old.
    void dailyBackupBesideLaterCopiesAndLeftovers() {
        TestEnv env;
        const QString dir = Backup::folder(Paths::databaseFile());
        QVERIFY(QDir().mkpath(dir));
        // Thirty copies dated after today already fill the number kept.
        for (int d = 1; d <= 30; ++d) {
            QFile f(QDir(dir).filePath(
                QStringLiteral("值班数据_2099-01-%1.mdb").arg(d, 2, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString dataDir = QFileInfo(Paths::databaseFile()).absolutePath();
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList old{QDir(dir).filePath(QStringLiteral("值班数据_2027-02-28.mdb.part-AbC123")),
                              QDir(dir).filePath(QStringLiteral("恢复中.mdb.restore-Xy12Zq")),
                              QDir(dataDir).filePath(QStringLiteral("pbgl.mdb.restore-Qw3Er4")),
                              QDir(dataDir).filePath(QStringLiteral("pbgl.mdb.restore-Qw3Er4-journal"))};
        const QString fresh = QDir(dir).filePath(QStringLiteral("备份.mdb.part-Fr35h1"));
        for (const QString& f : old + QStringList{fresh}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // The fresh partial file is a minute old and the others two hours old. Only those
            // older than an hour are removed.
            touch(f, f == fresh ? now.addSecs(-60) : now.addSecs(-2 * 3600));
        }
        const Backup::Daily d = Backup::daily(Paths::database(), QDate(2027, 3, 1));
        QVERIFY2(d.made, qPrintable(d.error));
        QVERIFY(QFile::exists(d.file));
        // Today's copy is made and kept, and all thirty later copies stay.
        QCOMPARE(QDir(dir).entryList({QStringLiteral("值班数据_2099-*")}, QDir::Files).size(), 30);
        // This includes the -journal file beside the database's .restore- file.
        for (const QString& f : old)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
        QVERIFY(QFile::exists(fresh));
        QVERIFY(testOnServer() || QFile::exists(Paths::databaseFile()));
    }

    // A backup or restore killed (SIGKILL) at each step that changes a file: the database opens whole and
    // holds either the data before with its history and no restore, or the restored data with every
    // history row and the row of the restore. What the killed process left is removed once it is old.
    void killedBackupOrRestore_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("leavesFile");
        // Each row gives the mode, the kill point passed through ZBGL_KILL_AT, whether the
        // restored data must be in place afterwards, and whether the killed run leaves partial
        // files.
        QTest::newRow("restore, before the copy takes the name") << "restore"
                                                                 << "before:.restore-" << false << true;
        QTest::newRow("restore, right after it took the name") << "restore"
                                                               << "after:/date/pbgl.mdb" << true << false;
        QTest::newRow("restore, copying the data it replaces") << "restore"
                                                               << "before:.part-" << false << true;
        QTest::newRow("backup, before the copy takes its name") << "backup"
                                                                << "before:.part-" << false << true;
    }
    void killedBackupOrRestore() {
        QFETCH(QString, mode);
        QFETCH(QString, killAt);
        QFETCH(bool, restored);
        QFETCH(bool, leavesFile);
        // Skipped on a server because the kill point depends on file renames.
        SKIP_ON_SERVER();
        TestEnv env;
        seedMonth();
        addHistory(QStringLiteral("备份前"));
        const QString chosen = env.dir.filePath(QStringLiteral("chosen.mdb"));
        QString why;
        QVERIFY(Backup::write(Paths::database(), chosen, &why));
        const QStringList backedUp = rowsOf(chosen);
        // After the copy, the days from the 10th on are deleted and three history rows are added,
        // so the current data and the copy differ.
        seed(QStringLiteral("DELETE FROM 值班表 WHERE 日期 >= '2027-01-10'"));
        addHistory(QStringLiteral("备份后"), 3);
        const QStringList current = rowsOf(Paths::database());
        const QString target = Backup::folder(Paths::databaseFile()) + QStringLiteral("/值班数据备份.mdb");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZBGL_KILL_AT"), killAt);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(ZBGL_BACKUP_CHILD),
                    {mode, Paths::runDir(), mode == QStringLiteral("backup") ? target : chosen});
        // Up to two minutes for the child. It must have been killed: a normal exit means the kill
        // point was never reached, and its stderr is shown.
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());

        const QString db = Paths::database();
        QCOMPARE(one(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Either the current data or the copy's data, whole.
        QCOMPARE(rowsOf(db), restored ? backedUp : current);
        QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='恢复数据'")).toInt(),
                 restored ? 1 : 0);
        // All four 测试 history rows survive in both outcomes, one from before the copy and three
        // from after.
        QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='测试'")).toInt(), 4);
        // A killed backup never leaves a file under the target's name.
        QVERIFY(!QFile::exists(target));

        const QStringList folders{QFileInfo(Paths::databaseFile()).absolutePath(),
                                  Backup::folder(Paths::databaseFile())};
        const auto leftovers = [&] {
            QStringList out;
            for (const QString& f : folders)
                out << leftoversIn(f);
            return out;
        };
        QCOMPARE(!leftovers().isEmpty(), leavesFile);
        // Still fresh: it could be another program's backup at work.
        Backup::removeLeftovers(db, QDateTime::currentDateTime());
        QCOMPARE(!leftovers().isEmpty(), leavesFile);
        Backup::removeLeftovers(db, QDateTime::currentDateTime().addSecs(2 * 3600));
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(rowsOf(db), restored ? backedUp : current);
    }
};

QTEST_MAIN(AccountsTest)
#include "tst_accounts.moc"
