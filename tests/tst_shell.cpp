#include "FaultSupport.h"
#include "TestSupport.h"
#include "core/accounts/AccountStore.h"
#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "core/storage/Integrity.h"
#include "core/storage/Paths.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/HelpText.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StartDatabase.h"
#include "gui/money/BonusPage.h"
#include "gui/money/FeePage.h"
#include "gui/money/PersonDutiesPage.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/TodayTable.h"
#include "gui/widgets/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

// Runs the application's own event loop, as the program does, performs `act` inside it and answers the real
// message box that opens by clicking its button `answer`. Quitting is only possible while that loop runs.
class RealExitRun : public QObject {
public:
    static constexpr int kStillRunning = 7;
    static constexpr int kTimedOut = 99;

    RealExitRun(const QString& answer, std::function<void()> act) : m_answer(answer), m_act(std::move(act)) {}

    int run() {
        MessageBox::setHandler({});
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_act();
            // Still here after the answer: let the loop end with a code no quit gives.
            if (!quitRequested)
                QTimer::singleShot(0, this, [] { QCoreApplication::exit(kStillRunning); });
        });
        QTimer::singleShot(10000, this, [] { QCoreApplication::exit(kTimedOut); });
        const int code = QApplication::exec();
        qApp->removeEventFilter(this);
        return code;
    }

    bool quitRequested = false;
    QString title, text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit)
            quitRequested = true;
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                title = box->windowTitle();
                text = box->text();
                QTimer::singleShot(0, box, [this, box] {
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == m_answer)
                            QTest::mouseClick(b, Qt::LeftButton);
                });
            }
        return false;
    }

private:
    QString m_answer;
    std::function<void()> m_act;
};

class ShellTest : public QObject {
    Q_OBJECT

    static void clickItem(QWidget* main, const QString& group, int row) {
        auto* list = child<QListWidget>(main, QStringLiteral("菜单组_") + group);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

private slots:
    void wrongPasswordThenRightWithEnter() {
        TestEnv env;
        LoginWindow login(env.context());
        login.show();
        auto* users = child<QComboBox>(&login, QStringLiteral("组合框_用户名称"));
        auto* password = child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码"));
        QCOMPARE(users->currentText(), QStringLiteral("管理员"));
        QTest::keyClicks(password, QStringLiteral("8138"));
        QTest::mouseClick(child<QPushButton>(&login, QStringLiteral("图形按钮_登陆软件")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！"));
        QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示："));
        QCOMPARE(env.last().flag, 64);
        QVERIFY(password->text().isEmpty());
        QCOMPARE(users->currentIndex(), 0);
        QVERIFY(!login.mainWindow());

        QTest::keyClicks(password, QStringLiteral("8137"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(login.mainWindow());
        QVERIFY(login.mainWindow()->isVisible());
        QVERIFY(!login.isVisible());
        QCOMPARE(login.mainWindow()->context().userName, QStringLiteral("管理员"));
        auto* label = child<QLabel>(login.mainWindow(), QStringLiteral("透明标签_单位信息"));
        QCOMPARE(label->text(), QStringLiteral("使用单位:检验科"));
        QCOMPARE(child<QTabWidget>(login.mainWindow(), QStringLiteral("高级选择夹_界面"))->currentIndex(), 3);
    }

    // The login window is on screen while the start checks the data file. A login asked for before the
    // check ended waits for it: a bad file is refused and no main window is ever made, a good one lets the
    // right password in and keeps the wrong one out. Without a login the bad file is refused all the same.
    void loginWindowUpWhileTheFileIsChecked_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("beforeTheCheck");
        QTest::addColumn<QString>("password");
        QTest::newRow("good file, right password at once") << false << true << QStringLiteral("8137");
        QTest::newRow("good file, wrong password at once") << false << true << QStringLiteral("8138");
        QTest::newRow("good file, right password after the check")
            << false << false << QStringLiteral("8137");
        QTest::newRow("empty file, right password at once") << true << true << QStringLiteral("8137");
        QTest::newRow("empty file, no login") << true << false << QString();
    }
    void loginWindowUpWhileTheFileIsChecked() {
        QFETCH(bool, damaged);
        QFETCH(bool, beforeTheCheck);
        QFETCH(QString, password);
        SKIP_ON_SERVER();
        TestEnv env;
        QVERIFY(env.ready);
        if (damaged)
            QVERIFY(QFile::resize(Paths::databaseFile(), 0));
        LoginWindow login;
        QSignalSpy refused(&login, &LoginWindow::refused);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        AppContext context;
        context.databaseFile = Paths::databaseFile();
        // The check of a large file takes a while: long enough for the password to come first.
        login.connectWhenPrepared([context, slow = beforeTheCheck] {
            if (slow)
                QThread::msleep(300);
            return LoginWindow::Prepared{StartDatabase::prepareLocal(context.databaseFile), context};
        });
        auto* users = child<QComboBox>(&login, QStringLiteral("组合框_用户名称"));
        if (!beforeTheCheck)
            QTRY_VERIFY(users->count() > 0 || refused.count() > 0);
        if (!password.isEmpty()) {
            auto* edit = child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码"));
            QTest::keyClicks(edit, password);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        if (damaged) {
            QCOMPARE(refused.count(), 1);
            QVERIFY(!login.mainWindow());
            QVERIFY(!login.isVisible());
            QCOMPARE(env.last().flag, 16);
            QVERIFY2(env.last().text.contains(QStringLiteral("0 字节")), qPrintable(env.last().text));
            QCOMPARE(QFileInfo(Paths::databaseFile()).size(), 0);
            return;
        }
        QCOMPARE(refused.count(), 0);
        QCOMPARE(users->currentText(), QStringLiteral("管理员"));
        if (password == QStringLiteral("8137")) {
            QVERIFY(login.mainWindow());
            QVERIFY(login.mainWindow()->isVisible());
            QVERIFY(!login.isVisible());
        } else {
            QCOMPARE(env.last().text, QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！"));
            QVERIFY(!login.mainWindow());
            QVERIFY(login.isVisible());
        }
    }

    // Each named message function shows the box the department knows by its number and title, and
    // proceeds only on the answer that means go on; the scripted double sees what a user would.
    void messageBoxFunctions_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("proceeds");
        const QString wide = QStringLiteral("朔岚软件友情提示：");
        QTest::newRow("information") << 0 << int(MessageBox::Ok) << wide << 64 << true;
        QTest::newRow("warning, ASCII colon")
            << 1 << int(MessageBox::Ok) << QStringLiteral("朔岚软件友情提示:") << 48 << true;
        QTest::newRow("error, semicolon")
            << 2 << int(MessageBox::Ok) << QStringLiteral("朔岚软件友情提示;") << 16 << true;
        QTest::newRow("plain, default title")
            << 3 << int(MessageBox::Ok) << QStringLiteral("信息：") << 0 << true;
        QTest::newRow("question yes, studio title")
            << 4 << int(MessageBox::Yes) << QStringLiteral("朔岚软件工作室友情提示：") << 36 << true;
        QTest::newRow("question no") << 5 << int(MessageBox::No) << wide << 36 << false;
        QTest::newRow("question closed") << 5 << int(MessageBox::Ok) << wide << 36 << false;
        QTest::newRow("warning question yes") << 6 << int(MessageBox::Yes) << wide << 52 << true;
        QTest::newRow("warning question no") << 6 << int(MessageBox::No) << wide << 52 << false;
        QTest::newRow("confirm ok") << 7 << int(MessageBox::Ok) << QStringLiteral("信息：") << 1 << true;
        QTest::newRow("confirm cancel")
            << 7 << int(MessageBox::Cancel) << QStringLiteral("信息：") << 1 << false;
    }
    void messageBoxFunctions() {
        QFETCH(int, call);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(int, flag);
        QFETCH(bool, proceeds);
        TestEnv env;
        env.answers = {answer};
        const QString text = QStringLiteral("文字");
        bool result = true;
        switch (call) {
        case 0:
            MessageBox::information(text);
            break;
        case 1:
            MessageBox::warning(text, MessageBox::Title::Ascii);
            break;
        case 2:
            MessageBox::error(text, MessageBox::Title::Semicolon);
            break;
        case 3:
            MessageBox::plain(text, MessageBox::Title::Platform);
            break;
        case 4:
            result = MessageBox::question(text, MessageBox::Title::Studio);
            break;
        case 5:
            result = MessageBox::question(text);
            break;
        case 6:
            result = MessageBox::warningQuestion(text);
            break;
        case 7:
            result = MessageBox::confirm(text, MessageBox::Title::Platform);
            break;
        }
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(env.last().title, title);
        QCOMPARE(env.last().text, text);
        QCOMPARE(env.last().flag, flag);
        QCOMPARE(result, proceeds);
    }

    // A database file the program may only read (its folder mounted read-only) is opened for looking: the
    // start finds it out, and whoever logs in gets a session whose write controls are off and whose
    // connections refuse writes in plain words.
    void readOnlyFileOpensForLooking() {
        TestEnv env;
        QVERIFY(env.ready);
        const QString date = QFileInfo(Paths::databaseFile()).absolutePath();
        QVERIFY(Integrity::writable(Paths::databaseFile()));
        Mounts mounts;
        if (!mounts.readOnly(date))
            QSKIP("this user can neither mount nor be stopped by permission bits");
        QVERIFY(!Integrity::writable(Paths::databaseFile()));
        QByteArray before;
        {
            QFile f(Paths::databaseFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        AppContext context = env.context();
        context.readOnlyFile = true;
        LoginWindow login(context);
        login.show();
        QTest::keyClicks(child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码")), QStringLiteral("8137"));
        QTest::keyClick(child<QLineEdit>(&login, QStringLiteral("编辑框_登陆密码")), Qt::Key_Return);
        MainWindow* main = login.mainWindow();
        QVERIFY(main);
        QVERIFY(main->context().viewOnly);
        QVERIFY(!child<QPushButton>(main, QStringLiteral("按钮_保存单位名称"))->isEnabled());
        Database db(QStringLiteral("look"));
        QVERIFY(db.open(main->context()));
        QVERIFY(!AccountStore(db).setUnitName(QStringLiteral("外科")));
        QCOMPARE(db.lastError(), Database::kViewOnlyText);
        QFile f(Paths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void todayTableAndPersonPage() {
        TestEnv env;
        Clock::setToday(QDate(2027, 1, 5));
        auto seed = [](const QString& sql) {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY2(db.exec(sql), qPrintable(db.lastError()));
        };
        seed(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三'),(2,'李四')"));
        seed(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2027-01-05',1,1)"));
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TodayTable* today = main.todayTable();
        QVERIFY(today->isVisible());
        QCOMPARE(today->shownDay(), QDate(2027, 1, 5));
        auto postRow = [today](int postId) {
            for (const PostTwoDays& r : today->rows())
                if (r.postId == postId)
                    return r;
            return PostTwoDays();
        };
        QCOMPARE(postRow(1).first.name, QStringLiteral("张三"));
        QVERIFY(!postRow(1).second.scheduled());
        // Under the unit name, inside the picture.
        auto* label = child<QLabel>(&main, QStringLiteral("透明标签_单位信息"));
        QVERIFY(today->geometry().top() > label->geometry().bottom());
        QVERIFY(today->parentWidget()->rect().contains(today->geometry()));

        // A record written while a window of the program is open shows once that window closes.
        seed(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2027-01-06',1,2)"));
        clickItem(&main, QStringLiteral("基础设置"), 2);
        QWidget* staff = nullptr;
        QTRY_VERIFY((staff = QApplication::activeModalWidget()) != nullptr);
        QCOMPARE(postRow(1).second.name, QString());
        staff->close();
        QTRY_COMPARE(postRow(1).second.name, QStringLiteral("李四"));

        // "查人员值班" sits under the records tree.
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(MainWindow::RecordsGroup);
        clickItem(&main, QStringLiteral("值班记录"), 0);
        QCOMPARE(child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"))->currentIndex(),
                 int(MainWindow::PersonTab));
        QVERIFY(main.personPage()->isVisible());
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_值班记录"));
        QVERIFY(tree->geometry().bottom() < list->geometry().top());

        // "全科室月排班" follows "软件自动排班" and shows the month sheet page.
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(MainWindow::SettingsGroup);
        QCOMPARE(child<QListWidget>(&main, QStringLiteral("菜单组_基础设置"))->item(5)->text(),
                 QStringLiteral("全科室月排班"));
        clickItem(&main, QStringLiteral("基础设置"), 5);
        QCOMPARE(child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"))->currentIndex(),
                 int(MainWindow::MonthSheetTab));
        QVERIFY(main.monthSheetPage()->isVisible());
        Clock::setToday({});
    }

    void navigation() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        auto* tabs = child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        QCOMPARE(menu->count(), 4);
        QCOMPARE(menu->itemText(1), QStringLiteral("值班记录"));
        main.resize(1000, 640);
        main.resize(1100, 700);
        QCOMPARE(menu->count(), 4); // the group is added once
        QVERIFY(!tabs->tabBar()->isVisible());
        // Pages are built when first shown: the window opens with the main page and the records only.
        QVERIFY(!main.findChild<FeePage*>());
        QVERIFY(!main.findChild<MonthSheetPage*>());
        QVERIFY(!main.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_帮助")));

        menu->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 3); // "软件设置" changes nothing on the right
        clickItem(&main, QStringLiteral("软件设置"), 0);
        QCOMPARE(tabs->currentIndex(), 4);
        QCOMPARE(child<QPlainTextEdit>(&main, QStringLiteral("编辑框_帮助"))->toPlainText(),
                 QString(helpText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        clickItem(&main, QStringLiteral("软件设置"), 2);
        QCOMPARE(tabs->currentIndex(), 6);
        menu->setCurrentIndex(2);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(tabs->currentWidget(), main.findChild<FeePage*>());
        clickItem(&main, QStringLiteral("值班费统计"), 1);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(tabs->currentWidget(), main.findChild<BonusPage*>());
        QCOMPARE(main.findChildren<FeePage*>().size(), 1); // built once, kept
        clickItem(&main, QStringLiteral("值班费统计"), 0);
        QCOMPARE(main.findChildren<FeePage*>().size(), 1);
        QCOMPARE(tabs->currentWidget(), main.findChild<FeePage*>());
        QCOMPARE(tabs->count(), 10);
        menu->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 0);
        menu->setCurrentIndex(0);
        QCOMPARE(tabs->currentIndex(), 3);

        // The menu works from the keyboard: Space and Return on the focused item open it as a click does.
        menu->setCurrentIndex(3);
        auto* software = child<QListWidget>(&main, QStringLiteral("菜单组_软件设置"));
        software->setFocus();
        QTest::keyClick(software, Qt::Key_Home);
        QTest::keyClick(software, Qt::Key_Space);
        QCOMPARE(tabs->currentIndex(), 4);
        QTest::keyClick(software, Qt::Key_Down);
        QTest::keyClick(software, Qt::Key_Down);
        QTest::keyClick(software, Qt::Key_Return);
        QCOMPARE(tabs->currentIndex(), 6);
        menu->setCurrentIndex(2);
        auto* money = child<QListWidget>(&main, QStringLiteral("菜单组_值班费统计"));
        // Every entry of an opened group shows its picture.
        for (auto* list : {money, software, child<QListWidget>(&main, QStringLiteral("菜单组_基础设置"))})
            for (int row = 0; row < list->count(); ++row)
                QVERIFY2(!list->item(row)->icon().isNull(), qPrintable(list->item(row)->text()));
        money->setFocus();
        QTest::keyClick(money, Qt::Key_Home);
        QTest::keyClick(money, Qt::Key_Down);
        QTest::keyClick(money, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(tabs->currentIndex(), 2);
    }

    // Each entry, clicked in its group, does what its text names: a page shown, a window opened on the
    // right page, or the unit-name panel.
    void everyEntryDoesWhatItNames_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");       // the page shown; -1 where a window or a panel opens
        QTest::addColumn<QString>("opened"); // the window's (or the panel's) objectName
        QTest::addColumn<int>("tab");        // the page the window opens on; -1 a window with one page
        const auto page = [](const char* group, const char* entry, MainWindow::Page shown) {
            QTest::newRow(entry) << QString::fromUtf8(group) << QString::fromUtf8(entry) << int(shown)
                                 << QString() << -1;
        };
        const auto window = [](const char* group, const char* entry, const char* name, int tab = -1) {
            QTest::newRow(entry) << QString::fromUtf8(group) << QString::fromUtf8(entry) << -1
                                 << QString::fromUtf8(name) << tab;
        };
        window("基础设置", "设置单位名称", "外形框_单位名称");
        window("基础设置", "值班岗位设置", "DutySettingsWindow", DutySettingsWindow::PostsTab);
        window("基础设置", "单位人员信息", "StaffWindow");
        window("基础设置", "值班顺序设置", "DutySettingsWindow", DutySettingsWindow::RotationTab);
        window("基础设置", "软件自动排班", "DutySettingsWindow", DutySettingsWindow::ScheduleTab);
        page("基础设置", "全科室月排班", MainWindow::MonthSheetTab);
        window("基础设置", "请假登记", "LeaveWindow");
        window("基础设置", "排班规则", "RestRulesWindow");
        page("值班记录", "查人员值班", MainWindow::PersonTab);
        page("值班费统计", "劳务费统计", MainWindow::FeeTab);
        page("值班费统计", "奖金分配助手", MainWindow::BonusTab);
        page("值班费统计", "值班次数统计", MainWindow::FairnessTab);
        page("软件设置", "软件使用帮助", MainWindow::HelpTab);
        window("软件设置", "关于朔岚软件", "AboutWindow");
        page("软件设置", "访问朔岚网站", MainWindow::WebTab);
        window("软件设置", "节假日设置", "HolidaysWindow");
        window("软件设置", "操作记录", "HistoryWindow");
        window("软件设置", "修改密码", "PasswordWindow");
        window("软件设置", "用户管理", "UsersWindow");
        window("软件设置", "数据库连接", "DatabaseWindow");
    }
    void everyEntryDoesWhatItNames() {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(int, page);
        QFETCH(QString, opened);
        QFETCH(int, tab);
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
            if (b->text() == group)
                QTest::mouseClick(b, Qt::LeftButton);
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_") + group);
        QTRY_VERIFY(list->isVisible());
        const QList<QListWidgetItem*> items = list->findItems(entry, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        auto* tabs = child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"));
        if (page >= 0) {
            QCOMPARE(tabs->currentIndex(), page);
            QVERIFY(tabs->currentWidget()->isVisible());
            return;
        }
        QPointer<QWidget> window = QApplication::activeModalWidget();
        if (!window) {
            QVERIFY(child<QWidget>(&main, opened)->isVisible());
            return;
        }
        QCOMPARE(window->objectName(), opened);
        if (tab >= 0)
            QCOMPARE(child<QTabWidget>(window, QStringLiteral("高级选择夹2"))->currentIndex(), tab);
        window->close();
        QTRY_VERIFY(!window);
    }

    // Past midnight the date line and the table of today's duties show the new day together, without a
    // change of the window's size.
    void dateTurnsOverAtMidnight() {
        TestEnv env;
        QDate today(2027, 1, 5);
        AppContext context = env.context();
        context.clock = [&today] { return today; };
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三'),(2,'李四')")));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                                           "('2027-01-05',1,1),('2027-01-06',1,2)")));
        }
        MainWindow main(context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* date = child<QLabel>(&main, QStringLiteral("透明标签_时间提示"));
        QCOMPARE(date->text(), QStringLiteral("2027年1月5日  星期二  "));
        QCOMPARE(main.todayTable()->shownDay(), today);
        // The window checks the day once a minute; here the minute is shortened, nothing else.
        auto* check = child<QTimer>(&main, QStringLiteral("定时器_日期"));
        QVERIFY(check->isActive());
        check->setInterval(20);
        QTest::qWait(60);
        QCOMPARE(date->text(), QStringLiteral("2027年1月5日  星期二  "));
        today = today.addDays(1);
        QTRY_COMPARE(date->text(), QStringLiteral("2027年1月6日  星期三  "));
        QCOMPARE(main.todayTable()->shownDay(), QDate(2027, 1, 6));
        QCOMPARE(main.todayTable()->rows().first().first.name, QStringLiteral("李四"));

        // A layout past the next midnight, before the check comes round, turns both over as well.
        check->stop();
        today = today.addDays(1);
        main.toggleSize();
        QCOMPARE(date->text(), QStringLiteral("2027年1月7日  星期四  "));
        QCOMPARE(main.todayTable()->shownDay(), QDate(2027, 1, 7));
    }

    // Keys act on the navigation group that is shown: a group opened with the mouse takes the keyboard
    // from the one it closed, which is hidden now.
    void keysFollowTheGroupShown() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        const auto groupButton = [menu](const QString& caption) -> QAbstractButton* {
            for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
                if (b->text() == caption && b->isVisible())
                    return b;
            return nullptr;
        };
        QVERIFY(groupButton(QStringLiteral("软件设置")));
        QTest::mouseClick(groupButton(QStringLiteral("软件设置")), Qt::LeftButton);
        QCOMPARE(menu->currentIndex(), int(MainWindow::SoftwareGroup));
        clickItem(&main, QStringLiteral("软件设置"), 0);
        auto* tabs = child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"));
        QCOMPARE(tabs->currentIndex(), int(MainWindow::HelpTab));
        QTest::mouseClick(groupButton(QStringLiteral("基础设置")), Qt::LeftButton);
        QCOMPARE(menu->currentIndex(), int(MainWindow::SettingsGroup));

        auto* settings = child<QListWidget>(&main, QStringLiteral("菜单组_基础设置"));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus->isVisible());
        QCOMPARE(focus, settings);
        // The list took the keys on its first entry; Down and Return open its second, 值班岗位设置.
        QCOMPARE(settings->currentRow(), 0);
        QTest::keyClick(focus, Qt::Key_Down);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(settings->currentRow(), 1);
        QPointer<QWidget> opened = QApplication::activeModalWidget();
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), QStringLiteral("DutySettingsWindow")); // not 关于朔岚软件
        opened->close();
        QTRY_VERIFY(!opened);
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        // The records group gives the keys to its tree.
        QTest::mouseClick(groupButton(QStringLiteral("值班记录")), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), child<QTreeWidget>(&main, QStringLiteral("树型框1")));
    }

    // Leaving the records and coming back keeps the years and months the user opened and the month chosen.
    void recordsTreeKeepsItsState() {
        TestEnv env;
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三')")));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                                           "('2026-11-05',1,1),('2026-12-05',1,1),('2026-12-06',2,1)")));
        }
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        menu->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        QTRY_VERIFY(tree->isVisible());
        // By keys: the root, its year, opened; its second month (12月), opened; its second post, chosen.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Home);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTreeWidgetItem* chosen = tree->currentItem();
        QVERIFY(chosen && chosen->parent() && chosen->parent()->text(0) == QStringLiteral("12月"));
        const QString post = chosen->text(0);
        auto* title = child<QLabel>(&main, QStringLiteral("标签_值班标签"));
        const QString shown = title->text();
        QVERIFY(shown.contains(post));

        menu->setCurrentIndex(0);
        menu->setCurrentIndex(1);
        QTreeWidgetItem* year = tree->topLevelItem(0)->child(0);
        QVERIFY(year->isExpanded());
        QVERIFY(!year->child(0)->isExpanded()); // 11月 was never opened
        QVERIFY(year->child(1)->isExpanded());
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), post);
        QCOMPARE(tree->currentItem()->parent()->text(0), QStringLiteral("12月"));
        QCOMPARE(title->text(), shown);
    }

    void aboutWindowCloses_data() {
        QTest::addColumn<QString>("closer");
        QTest::newRow("确定") << QStringLiteral("透明标签1");
        QTest::newRow("×") << QStringLiteral("透明标签3");
        QTest::newRow("Esc") << QString();
    }
    void aboutWindowCloses() {
        QFETCH(QString, closer);
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        clickItem(&main, QStringLiteral("软件设置"), 1);
        QPointer<QWidget> about = QApplication::activeModalWidget();
        QVERIFY(about);
        QCOMPARE(about->objectName(), QStringLiteral("AboutWindow"));
        QVERIFY(about->isVisible());
        if (closer.isEmpty()) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == about ? focus : about.data(), Qt::Key_Escape);
            QTRY_VERIFY(!about);
            QVERIFY(main.isVisible());
            return;
        }
        auto* label = child<QLabel>(about, closer);
        QVERIFY(label);
        QTest::mousePress(label, Qt::RightButton);
        QTest::mouseRelease(label, Qt::RightButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about && about->isVisible()); // only the left button closes
        QTest::mousePress(label, Qt::LeftButton);
        QTRY_VERIFY(!about); // closed and gone
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(main.isVisible());
    }

    void savedPositionsOutsideThePicture() {
        TestEnv env;
        writeSetting(QStringLiteral("BQWZ"), QStringLiteral("zb"), QStringLiteral("1e12"));
        writeSetting(QStringLiteral("BQWZ"), QStringLiteral("db"), QStringLiteral("-1e12"));
        writeSetting(QStringLiteral("DWMC"), QStringLiteral("zb"), QStringLiteral("-3"));
        writeSetting(QStringLiteral("DWMC"), QStringLiteral("db"), QStringLiteral("99999"));
        MainWindow main(env.context());
        main.show();
        auto* picture = child<QLabel>(&main, QStringLiteral("图片框1"));
        auto* label = child<QLabel>(&main, QStringLiteral("透明标签_单位信息"));
        auto* panel = child<QFrame>(&main, QStringLiteral("外形框_单位名称"));
        QCOMPARE(label->pos(), QPoint(picture->width() - 20, 0));
        QCOMPARE(panel->pos(), QPoint(0, picture->height() - 20));
        // The file keeps what the user's drag left there; only the window keeps the controls in reach.
        QCOMPARE(readSetting(QStringLiteral("BQWZ"), QStringLiteral("zb")), QStringLiteral("1e12"));
    }

    void unitNameSaveAndDrag() {
        TestEnv env;
        {
            MainWindow main(env.context());
            main.show();
            clickItem(&main, QStringLiteral("基础设置"), 0);
            auto* panel = child<QFrame>(&main, QStringLiteral("外形框_单位名称"));
            QVERIFY(panel->isVisible());
            auto* edit = child<QLineEdit>(&main, QStringLiteral("编辑框_单位名称"));
            QCOMPARE(edit->text(), QStringLiteral("检验科"));
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("St. Mary's "));
            edit->insert(QStringLiteral("检验科")); // typed through an input method
            QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("按钮_保存单位名称")), Qt::LeftButton);
            QCOMPARE(env.last().text, QStringLiteral("单位名称设置成功!"));
            QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示:"));
            QVERIFY(!panel->isVisible());
            auto* label = child<QLabel>(&main, QStringLiteral("透明标签_单位信息"));
            QCOMPARE(label->text(), QStringLiteral("使用单位:St. Mary's 检验科"));
            // The new name shows at once wherever the unit is named, the records tree's root among them.
            QCOMPARE(main.context().unitName, QStringLiteral("St. Mary's 检验科"));
            child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
            auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("St. Mary's 检验科值班记录"));
            child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(0);

            // A double-click on the name opens the panel, as the help page says; a click that does not
            // move the label keeps nothing.
            QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(panel->isVisible());
            QVERIFY(edit->hasFocus() || !QApplication::focusWidget());
            QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("按钮_保存单位名称")), Qt::LeftButton);
            QVERIFY(!panel->isVisible());
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(readSetting(QStringLiteral("BQWZ"), QStringLiteral("zb")).isEmpty());

            // Drag the label 30 px right and 20 px down; the drop is saved.
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
            QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), label->mapToGlobal(QPointF(35, 25)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(label, &move);
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(35, 25));
            QCOMPARE(readSetting(QStringLiteral("BQWZ"), QStringLiteral("zb")), QString::number(label->x()));
            QCOMPARE(readSetting(QStringLiteral("BQWZ"), QStringLiteral("db")), QString::number(label->y()));
            QCOMPARE(label->pos(), QPoint(30, 20));
            writeSetting(QStringLiteral("DWMC"), QStringLiteral("zb"), QStringLiteral("12"));
            writeSetting(QStringLiteral("DWMC"), QStringLiteral("db"), QStringLiteral("34.9"));
        }
        MainWindow again(env.context());
        again.show();
        QCOMPARE(child<QLabel>(&again, QStringLiteral("透明标签_单位信息"))->pos(), QPoint(30, 20));
        QCOMPARE(child<QFrame>(&again, QStringLiteral("外形框_单位名称"))->pos(), QPoint(12, 34));
        QCOMPARE(child<QLineEdit>(&again, QStringLiteral("编辑框_单位名称"))->text(),
                 QStringLiteral("St. Mary's 检验科"));
    }

    // A double-click on the title strip enlarges and restores, both ways; only a real drag of a few pixels
    // starts a window move, so the press of a double-click never hands the mouse to the window manager.
    void titleStripDoubleClickAndDrag() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* strip = child<DragStrip>(&main, QStringLiteral("透明标签"));
        QVERIFY(strip);
        QSignalSpy moves(strip, &DragStrip::windowMoveStarted);
        const QPoint at = strip->rect().center();
        auto doubleClick = [&] {
            QTest::mouseClick(strip, Qt::LeftButton, {}, at);
            QTest::mousePress(strip, Qt::LeftButton, {}, at);
            QTest::mouseDClick(strip, Qt::LeftButton, {}, at);
            QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
        };
        auto moveTo = [&](QPoint p) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), strip->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
        };
        QVERIFY(main.coversScreen());
        doubleClick();
        QVERIFY(!main.coversScreen());
        QCOMPARE(main.size(), QSize(1000, 640));
        doubleClick();
        QVERIFY(main.coversScreen());
        doubleClick();
        QVERIFY(!main.coversScreen());
        QCOMPARE(moves.size(), 0);

        // A shaky press is still a click; a drag moves the window.
        const QPoint before = main.pos();
        QTest::mousePress(strip, Qt::LeftButton, {}, at);
        moveTo(at + QPoint(1, 0));
        QCOMPARE(moves.size(), 0);
        moveTo(at + QPoint(40, 20));
        QCOMPARE(moves.size(), 1);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, at + QPoint(40, 20));
        // Offscreen there is no window manager to hand the move to: the strip moves the window itself.
        // Under a window manager the move is the manager's, which these synthetic events do not drive.
        if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
            QCOMPARE(main.pos(), before + QPoint(40, 20));
    }

    void sizesAndExit() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        QVERIFY(main.coversScreen());
        QCOMPARE(main.geometry(), main.fullScreenRect());
        QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("图形按钮_还原")), Qt::LeftButton);
        QCOMPARE(main.size(), QSize(1000, 640));
        QVERIFY(!main.coversScreen());
        main.toggleSize();
        QCOMPARE(main.geometry(), main.fullScreenRect());
        // "打开软件" from full screen says 原始 although the window still covers the screen.
        main.openFromTray();
        QVERIFY(!main.coversScreen());
        main.toggleSize();
        QVERIFY(main.coversScreen());
        QCOMPARE(main.geometry(), main.fullScreenRect());

        env.answers = {MessageBox::No};
        QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("图形按钮_关闭")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("你是否真的退出值班管理助手？"));
        QCOMPARE(env.last().flag, 36);
        QVERIFY(main.isVisible());
    }

    // The window manager's close (Alt+F4) reaches the window as a close event on its platform window.
    void windowManagerCloseAsks() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.trayIcon()->show();

        env.answers = {MessageBox::No};
        QCloseEvent refused;
        QApplication::sendEvent(main.windowHandle(), &refused);
        QVERIFY(!refused.isAccepted());
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(env.last().title, QStringLiteral("朔岚软件工作室友情提示："));
        QCOMPARE(env.last().text, QStringLiteral("你是否真的退出值班管理助手？"));
        QCOMPARE(env.last().flag, 36);
        QVERIFY(main.isVisible());
        QVERIFY(main.trayIcon()->isVisible());

        env.answers = {MessageBox::No};
        QVERIFY(!main.close());
        QCOMPARE(env.shown.size(), 2);
        QVERIFY(main.isVisible());

        env.answers = {MessageBox::Yes};
        QVERIFY(main.close());
        QCOMPARE(env.shown.size(), 3); // asked once, not again by the close that follows 是
        QVERIFY(!main.isVisible());
        QVERIFY(!main.trayIcon()->isVisible());
    }

    // In the tray the window is hidden, so the question is the only window on screen; where the platform has
    // a notification area the minimise button leaves it so, here the window is put there by hand.
    void exitFromTrayAnsweredNoKeepsRunning() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        main.hide();
        main.trayIcon()->show();
        QMenu* menu = main.trayMenu();
        RealExitRun run(QStringLiteral("否"), [menu] {
            menu->popup(QPoint(20, 20));
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("退出软件"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QCOMPARE(run.run(), RealExitRun::kStillRunning);
        QVERIFY(!run.quitRequested);
        QCOMPARE(run.text, QStringLiteral("你是否真的退出值班管理助手？"));
        QCOMPARE(run.title, QStringLiteral("朔岚软件工作室友情提示："));
        QVERIFY(!main.isVisible());
        QVERIFY(main.trayIcon()->isVisible());
    }

    void exitAnsweredYesQuits() {
        TestEnv env;
        MainWindow main(env.context());
        main.show();
        main.trayIcon()->show();
        auto* close = child<QPushButton>(&main, QStringLiteral("图形按钮_关闭"));
        RealExitRun run(QStringLiteral("是"), [close] { QTest::mouseClick(close, Qt::LeftButton); });
        QCOMPARE(run.run(), 0);
        QVERIFY(run.quitRequested);
        QCOMPARE(run.text, QStringLiteral("你是否真的退出值班管理助手？"));
        QVERIFY(!main.isVisible());
        QVERIFY(!main.trayIcon()->isVisible());
    }
};

QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
