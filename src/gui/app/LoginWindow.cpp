#include "LoginWindow.h"

#include "MainWindow.h"
#include "StartDatabase.h"
#include "core/accounts/AccountRules.h"
#include "core/accounts/AccountStore.h"
#include "core/backup/Backup.h"
#include "core/storage/Integrity.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <future>

namespace {
const QString kCaption = QStringLiteral("朔岚值班管理助手");
const QString kHint = QStringLiteral("软件初始登陆密码：8137");
const QString kWrongPassword = QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！");
const QString kLoginAgain = QStringLiteral("恢复的数据中没有用户“%1”，请重新登录。");
const QString kDailyFailed =
    QStringLiteral("今天的自动备份没有完成：%1\n数据没有受影响，可以在“软件设置→备份数据”中手动备份。");

const QColor kDarkBlue(0x1d, 0x35, 0x50);

// The login window is the first thing on screen: its colours are set in palettes and its picture buttons
// draw themselves, so that it does not wait for Qt's style sheet machinery.
void paintText(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

PictureButton* pictureButton(QWidget* parent, const QString& name, const QString& picture,
                             const QString& text, const QRect& geometry) {
    auto* b = new PictureButton(picture, text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setGeometry(geometry);
    return b;
}
} // namespace

LoginWindow::LoginWindow(const AppContext& context, QWidget* parent) : LoginWindow(parent) {
    connectTo(context);
}

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(kCaption);
    setWindowIcon(Widgets::appIcon());
    setFixedSize(440, 300);
    auto* face = new QLabel(this);
    face->setGeometry(0, 0, 440, 300);
    face->setPixmap(QPixmap(QStringLiteral(":/login_bg.png")));

    auto* title = Widgets::label(this, QStringLiteral("标签_软件名称"), kCaption, QRect(24, 48, 400, 40));
    paintText(title, Qt::white);
    QFont titleFont = title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* version =
        Widgets::label(this, QStringLiteral("标签_版本"), QStringLiteral("1.0版"), QRect(26, 86, 150, 20));
    paintText(version, QColor(0xe4, 0xee, 0xf8));

    auto* userLabel = Widgets::label(this, QStringLiteral("标签_用户名称"), QStringLiteral("用户名称："),
                                     QRect(208, 115, 78, 20));
    auto* pwLabel = Widgets::label(this, QStringLiteral("标签_登陆密码"), QStringLiteral("登陆密码："),
                                   QRect(208, 150, 78, 20));
    for (QLabel* l : {userLabel, pwLabel})
        paintText(l, kDarkBlue);

    m_users = Widgets::combo(this, QStringLiteral("组合框_用户名称"), QStringLiteral("用户名称"),
                             QRect(288, 115, 88, 20));
    m_password = Widgets::edit(this, QStringLiteral("编辑框_登陆密码"), QStringLiteral("登陆密码"),
                               QRect(288, 148, 88, 24));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    userLabel->setBuddy(m_users);
    pwLabel->setBuddy(m_password);

    auto* login = pictureButton(this, QStringLiteral("图形按钮_登陆软件"), QStringLiteral(":/btn_blue.png"),
                                QStringLiteral("登 录"), QRect(303, 184, 80, 30));
    auto* quit = pictureButton(this, QStringLiteral("图形按钮_退出登陆"), QStringLiteral(":/btn_grey.png"),
                               QStringLiteral("退 出"), QRect(200, 184, 80, 30));
    auto* hint =
        Widgets::label(this, QStringLiteral("透明标签_显示登陆密码"), kHint, QRect(207, 216, 176, 32));
    paintText(hint, QColor(0x7a, 0x4b, 0x00));
    // Several computers may share a server: the user sees which data they are about to log in to.
    m_where = Widgets::label(this, QStringLiteral("标签_数据位置"), QString(), QRect(12, 268, 416, 22));
    m_where->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paintText(m_where, kDarkBlue);
    auto* drag = new DragStrip(this);
    drag->setObjectName(QStringLiteral("透明标签1"));
    drag->setGeometry(8, 8, 440, 40);

    connect(login, &QPushButton::clicked, this, &LoginWindow::loginCheck);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    m_password->setFocus();
}

void LoginWindow::connectTo(const AppContext& context) {
    m_context = context;
    m_where->setText(StartDatabase::whereText(m_context.databaseFile));
    m_db = std::make_unique<Database>(QStringLiteral("login"));
    fillUsers();
}

void LoginWindow::connectWhenPrepared(std::function<Prepared()> prepare) {
    m_start = Start::Preparing;
    m_prepared = std::async(std::launch::async, [this, prepare = std::move(prepare)] {
        Prepared result = prepare();
        // Back on the window's thread once the check ended; a login may have taken the result already.
        QMetaObject::invokeMethod(
            this, [this] { finishPreparing(); }, Qt::QueuedConnection);
        return result;
    });
}

bool LoginWindow::finishPreparing() {
    if (m_start != Start::Preparing)
        return m_start == Start::Connected;
    const Prepared prepared = m_prepared.get();
    if (!prepared.error.isEmpty()) {
        m_start = Start::Refused;
        MessageBox::error(prepared.error);
        close();
        emit refused();
        return false;
    }
    m_start = Start::Connected;
    // A file the program may only read is opened for looking: said once, and nothing offers to write.
    if (prepared.context.readOnlyFile)
        MessageBox::information(Integrity::kReadOnlyText);
    connectTo(prepared.context);
    return true;
}

LoginWindow::~LoginWindow() {
    // The check's thread posts to this window: it must have ended before the window goes (its posted call
    // goes with the window).
    if (m_prepared.valid())
        m_prepared.wait();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loginCheck();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::loginCheck() {
    if (!finishPreparing())
        return;
    if (m_users->currentIndex() < 0) {
        MessageBox::information(kWrongPassword);
        return;
    }
    const int userId = m_users->currentData().toInt();
    AccountStore accounts(*m_db);
    // A try within the wait is not checked, so it neither counts nor lets a guess through.
    const LoginFailures before = accounts.failures(userId);
    if (const int wait = AccountRules::secondsLeft(before.inARow, before.last, now()); wait > 0) {
        MessageBox::information(AccountRules::waitText(wait));
        m_password->clear();
        return;
    }
    const QString password = m_password->text();
    const std::optional<StoredLogin> stored = accounts.storedLogin(userId);
    // The password's hash is slow by design. It is compared on a second thread while the main window is
    // built, unseen; the window is shown only when the password matched and is thrown away otherwise.
    // Building it only reads.
    std::future<bool> matched =
        std::async(std::launch::async, &AccountStore::matches, stored ? stored->hash : QString(), password);
    std::unique_ptr<MainWindow> main;
    AppContext session = m_context;
    if (stored) {
        session.userName = stored->account.name;
        session.viewOnly = m_context.readOnlyFile || !stored->account.administrator;
        // When the typed password matches, it is the initial one exactly when it reads so.
        session.loggedInWithInitialPassword = password == AccountRules::kInitialPassword;
        main = std::make_unique<MainWindow>(session);
    }
    if (!matched.get()) {
        main.reset();
        const QDateTime at = now();
        accounts.recordFailure(userId, at);
        const int wait = AccountRules::waitSeconds(before.inARow + 1);
        MessageBox::information(wait > 0 ? kWrongPassword + QLatin1Char('\n') + AccountRules::waitText(wait)
                                         : kWrongPassword);
        m_password->clear();
        return;
    }
    if (before.inARow > 0)
        accounts.clearFailures(userId);
    m_context = session;
    hide();
    m_password->clear();
    // The day's copy is made before anything of the day is changed; when it fails the user is told, and
    // works on.
    // A file that cannot change needs no copy of the day.
    const Backup::Daily daily =
        m_context.readOnlyFile ? Backup::Daily{} : Backup::daily(m_context.databaseFile, m_context.today());
    showMain(std::move(main));
    if (!daily.error.isEmpty())
        MessageBox::warning(kDailyFailed.arg(daily.error));
}

void LoginWindow::showMain(std::unique_ptr<MainWindow> main) {
    m_main = std::move(main);
    // Queued: the main window that asks is deleted before the file is replaced.
    connect(m_main.get(), &MainWindow::restoreRequested, this, &LoginWindow::restoreFrom,
            Qt::QueuedConnection);
    m_main->show();
}

void LoginWindow::restoreFrom(const QString& file) {
    // The program goes on without a visible window for a moment; it must not end there. The main window
    // gives the application's own setting back when it goes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (m_main)
        m_main->hide();
    m_main.reset();
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_db.reset();
    const Backup::Restored restored = Backup::restore(m_context, file, now());
    m_db = std::make_unique<Database>(QStringLiteral("login"));
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    const QString outcome = restored.ok ? Backup::restoredText(restored) : restored.error;
    // The restored file decides who the user is: an account it does not hold logs in again, and so does
    // one that could not be read (the connection opens here and says why it cannot).
    std::optional<UserAccount> account;
    if (!ReadRetry::run(*m_db, m_context, QStringLiteral("用户信息"),
                        [&] { account = AccountStore(*m_db).accountNamed(m_context.userName); }))
        account.reset();
    if (!account) {
        fillUsers();
        show();
        MessageBox::information(outcome + QLatin1Char('\n') + kLoginAgain.arg(m_context.userName));
        return;
    }
    m_context.viewOnly = m_context.readOnlyFile || !account->administrator;
    // The restored file may hold another password for the same user.
    m_context.loggedInWithInitialPassword.reset();
    showMain(std::make_unique<MainWindow>(m_context));
    if (restored.ok)
        MessageBox::information(outcome);
    else
        MessageBox::warning(outcome);
}

// An unread list is said, never shown as a database without users.
void LoginWindow::fillUsers() {
    QList<QPair<int, QString>> users;
    if (!ReadRetry::run(*m_db, m_context, QStringLiteral("用户列表"),
                        [&] { users = AccountStore(*m_db).users(); }))
        users.clear();
    m_users->clear();
    for (const auto& [id, name] : users)
        m_users->addItem(name, id);
    m_users->setCurrentIndex(m_users->count() > 0 ? 0 : -1);
}
