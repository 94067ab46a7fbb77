/*
 * Builds the modal dialog that asks for the server's password: a wrapped question naming the
 * server's location and user, an optional red line saying why the previous try failed, a masked
 * edit and the 确定 and 取消 buttons. ask() creates the dialog on its own stack frame with no parent,
 * runs exec() and reads the edit only when the dialog was accepted. The typed text therefore ends
 * up only in the returned optional and in the edit, which is destroyed with the dialog.
 */
#include "ServerPasswordDialog.h"

#include "gui/widgets/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// %1 takes the described location of the server, %2 the user name from the settings.
const QString kAsk = QStringLiteral("连接%1需要用户“%2”的密码：");
const QString kNotKept = QStringLiteral("密码只用于本次运行，不会保存到任何文件。");
} // namespace

ServerPasswordDialog::ServerPasswordDialog(const DatabaseSettings& server, const QString& why,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ServerPasswordDialog"));
    setWindowTitle(QStringLiteral("输入服务器密码"));
    setWindowIcon(Widgets::appIcon());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QLabel* title = Widgets::titleBar(this, QStringLiteral("输入服务器密码"), 440);
    title->setFixedHeight(34);
    outer->addWidget(title);
    auto* body = new QGridLayout;
    body->setContentsMargins(24, 6, 24, 16);
    body->setColumnStretch(1, 1);
    outer->addLayout(body, 1);
    // The location is asked for with an empty argument, and describe() turns it into the text for
    // %1.
    auto* ask = Widgets::label(this, QStringLiteral("标签_需要密码"),
                               kAsk.arg(DatabaseSettings::describe(server.location({})), server.user));
    ask->setWordWrap(true);
    body->addWidget(ask, 0, 0, 1, 2);
    auto* problem = Widgets::label(this, QStringLiteral("标签_上次的问题"), why);
    problem->setStyleSheet(QStringLiteral("color:#b00020;"));
    problem->setWordWrap(true);
    // On the first ask `why` is empty, so the red problem line stays hidden.
    problem->setVisible(!why.isEmpty());
    body->addWidget(problem, 1, 0, 1, 2);
    auto* label = Widgets::label(this, QStringLiteral("标签_服务器密码"), QStringLiteral("密码："));
    m_password = Widgets::edit(this, QStringLiteral("编辑框_服务器密码"), QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_password);
    body->addWidget(label, 2, 0);
    body->addWidget(m_password, 2, 1);
    auto* note = Widgets::label(this, QStringLiteral("标签_密码不保存"), kNotKept);
    note->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    body->addWidget(note, 3, 1);
    auto* ok = Widgets::button(this, QStringLiteral("按钮_确定"), QStringLiteral("确定"));
    auto* cancel = Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    // The empty row 4 takes any extra height, which keeps the buttons at the bottom of a taller
    // dialog.
    body->setRowStretch(4, 1);
    body->addLayout(buttons, 5, 0, 1, 2);
    resize(440, 214);
    // As the default button, 确定 is pressed by Enter in the password edit, so the user can type and
    // confirm without the mouse.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

QString ServerPasswordDialog::password() const {
    return m_password->text();
}

// Closing the window with its close button rejects the dialog just like 取消 does, so both cases
// give nullopt.
std::optional<QString> ServerPasswordDialog::ask(const DatabaseSettings& server, const QString& why) {
    ServerPasswordDialog dialog(server, why);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}
