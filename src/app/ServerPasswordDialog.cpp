/*
 * Asks for the password of a database server user in a fixed-size modal dialog. The static ask
 * builds the dialog as a local, runs it, and returns the typed text only if the dialog was
 * accepted; the dialog is destroyed when ask returns. A reason from an earlier attempt, when
 * given, appears in red above the field.
 */
#include "ServerPasswordDialog.h"

#include "ui/Widgets.h"

namespace {
const QString kAsk = QStringLiteral("连接%1需要用户“%2”的密码：");
const QString kNotKept = QStringLiteral("密码只用于本次运行，不会保存到任何文件。");
} // namespace

ServerPasswordDialog::ServerPasswordDialog(const DatabaseSettings& server, const QString& why,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ServerPasswordDialog"));
    setWindowTitle(QStringLiteral("输入服务器密码"));
    setWindowIcon(Widgets::appIcon());
    setFixedSize(440, 214);
    Widgets::titleBar(this, QStringLiteral("输入服务器密码"), 440);
    auto* ask = Widgets::label(this, QStringLiteral("标签_需要密码"),
                               kAsk.arg(DatabaseSettings::describe(server.location({})), server.user),
                               QRect(24, 42, 392, 40));
    ask->setWordWrap(true);
    auto* problem = Widgets::label(this, QStringLiteral("标签_上次的问题"), why, QRect(24, 82, 392, 22));
    problem->setStyleSheet(QStringLiteral("color:#b00020;"));
    // An empty reason hides the red line instead of leaving a blank gap.
    problem->setVisible(!why.isEmpty());
    auto* label = Widgets::label(this, QStringLiteral("标签_服务器密码"), QStringLiteral("密码："),
                                 QRect(24, 108, 60, 26));
    m_password = Widgets::edit(this, QStringLiteral("编辑框_服务器密码"), QStringLiteral("密码"),
                               QRect(84, 108, 332, 26));
    m_password->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_password);
    auto* note = Widgets::label(this, QStringLiteral("标签_密码不保存"), kNotKept, QRect(84, 136, 332, 20));
    note->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    auto* ok =
        Widgets::button(this, QStringLiteral("按钮_确定"), QStringLiteral("确定"), QRect(216, 166, 96, 28));
    auto* cancel =
        Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), QRect(320, 166, 96, 28));
    // As the default button, it accepts the dialog when Return is pressed in the password box.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

QString ServerPasswordDialog::password() const {
    return m_password->text();
}

std::optional<QString> ServerPasswordDialog::ask(const DatabaseSettings& server, const QString& why) {
    ServerPasswordDialog dialog(server, why);
    // Closing the window and pressing cancel both end as rejected and give nullopt. An accepted
    // dialog returns its text even when that text is empty.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}
