/*
 * Shows the frameless login window: a fixed-size background picture with labels, a user combo box
 * filled from the account table, a password box, and login and quit buttons. The constructor opens
 * the window's own Database with the given context and lists the users. loginCheck is reached from
 * the login button, or through eventFilter when Return or Enter is pressed in the password box. It
 * verifies the chosen user's password through AccountStore. On success it puts the user name into
 * the context, hides this window, and creates and keeps the main window.
 */
#include "LoginWindow.h"

#include "MainWindow.h"
#include "storage/AccountStore.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace {
const QString kCaption = QStringLiteral("朔岚值班管理助手");
const QString kHint = QStringLiteral("软件初始登陆密码：8137");
const QString kWrongPassword = QStringLiteral("登陆密码不正确，不能进入朔岚值班管理助手！");
const QString kTitle = QStringLiteral("朔岚软件友情提示：");

// Builds a style sheet that stretches the given picture over the whole button as its border image
// and moves the text down 2 px while pressed, so each picture button needs only its image path.
QString pictureButtonStyle(const QString& picture) {
    return QStringLiteral("QPushButton{border-image:url(%1);color:white;font-weight:bold;font-size:14px;}"
                          "QPushButton:pressed{padding-top:2px;}QPushButton:focus{outline:none;}")
        .arg(picture);
}
} // namespace

LoginWindow::LoginWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_context(context) {
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(kCaption);
    setWindowIcon(Widgets::appIcon());
    setFixedSize(440, 300);
    auto* face = new QLabel(this);
    face->setGeometry(0, 0, 440, 300);
    face->setPixmap(QPixmap(QStringLiteral(":/login_bg.png")));

    auto* title = Widgets::label(this, QStringLiteral("标签_软件名称"), kCaption, QRect(24, 48, 400, 40));
    title->setStyleSheet(QStringLiteral("color:white;font-size:26px;font-weight:bold;"));
    auto* version =
        Widgets::label(this, QStringLiteral("标签_版本"), QStringLiteral("1.0版"), QRect(26, 86, 150, 20));
    version->setStyleSheet(QStringLiteral("color:#e4eef8;"));

    auto* userLabel = Widgets::label(this, QStringLiteral("标签_用户名称"), QStringLiteral("用户名称："),
                                     QRect(208, 115, 78, 20));
    auto* pwLabel = Widgets::label(this, QStringLiteral("标签_登陆密码"), QStringLiteral("登陆密码："),
                                   QRect(208, 150, 78, 20));
    for (QLabel* l : {userLabel, pwLabel})
        l->setStyleSheet(QStringLiteral("color:#1d3550;"));

    m_users = Widgets::combo(this, QStringLiteral("组合框_用户名称"), QStringLiteral("用户名称"),
                             QRect(288, 115, 88, 20));
    m_password = Widgets::edit(this, QStringLiteral("编辑框_登陆密码"), QStringLiteral("登陆密码"),
                               QRect(288, 148, 88, 24));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    userLabel->setBuddy(m_users);
    pwLabel->setBuddy(m_password);

    auto* login = Widgets::button(this, QStringLiteral("图形按钮_登陆软件"), QStringLiteral("登 录"),
                                  QRect(303, 184, 80, 30));
    login->setStyleSheet(pictureButtonStyle(QStringLiteral(":/btn_blue.png")));
    auto* quit = Widgets::button(this, QStringLiteral("图形按钮_退出登陆"), QStringLiteral("退 出"),
                                 QRect(200, 184, 80, 30));
    quit->setStyleSheet(pictureButtonStyle(QStringLiteral(":/btn_grey.png")));
    auto* hint =
        Widgets::label(this, QStringLiteral("透明标签_显示登陆密码"), kHint, QRect(207, 216, 176, 32));
    hint->setStyleSheet(QStringLiteral("color:#7a4b00;"));
    auto* drag = new DragStrip(this);
    drag->setObjectName(QStringLiteral("透明标签1"));
    drag->setGeometry(8, 8, 440, 40);

    connect(login, &QPushButton::clicked, this, &LoginWindow::loginCheck);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    // The database must be open before AccountStore reads it. Each combo item shows a user name
    // and carries that user's ID as item data, which loginCheck reads back.
    m_db.open(m_context);
    AccountStore accounts(m_db);
    for (const auto& [id, name] : accounts.users())
        m_users->addItem(name, id);
    // With no users the index is -1, which loginCheck treats as a wrong password instead of
    // reading item data.
    m_users->setCurrentIndex(m_users->count() > 0 ? 0 : -1);
    m_password->setFocus();
}

LoginWindow::~LoginWindow() = default;

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter in the password box are taken over and consumed; every other key, and
    // every other watched object, goes on to the base filter.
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
    AccountStore accounts(m_db);
    // When no user is chosen, the store is not asked and there is no name. Otherwise verify
    // returns the stored user name only when the password matches.
    const std::optional<QString> user =
        m_users->currentIndex() < 0 ? std::nullopt
                                    : accounts.verify(m_users->currentData().toInt(), m_password->text());
    if (!user) {
        MessageBox::show(kTitle, kWrongPassword, MessageBox::Information);
        m_password->clear();
        return;
    }
    m_context.userName = *user;
    // The login window is only hidden, not closed: m_main owns the main window, so it lives as
    // long as this object.
    hide();
    m_main = std::make_unique<MainWindow>(m_context);
    m_main->show();
}
