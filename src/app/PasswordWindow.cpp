/*
 * Lets the logged-in user change their own password in a small fixed window. The constructor lays
 * out the three password fields from a table and shows the rules from AccountRules. It reads the
 * user once through ReadRetry and disables the confirm button when that read fails. save is
 * reached from the button or from Return in any field. It looks the user up by name and hands all
 * three texts to AccountStore::changePassword, which applies the rules and gives the reason for
 * any refusal.
 */
#include "PasswordWindow.h"

#include "storage/AccountRules.h"
#include "storage/AccountStore.h"
#include "ui/MessageBox.h"
#include "ui/ReadRetry.h"
#include "ui/Widgets.h"

namespace {
const QString kSaved = QStringLiteral("密码修改成功！下次登录请使用新密码。");
const QString kFailed = QStringLiteral("密码没有修改：%1");
const QString kRules = QStringLiteral("新密码至少 %1 个字符，不能是初始密码 %2。");
} // namespace

PasswordWindow::PasswordWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_user(context.userName) {
    setObjectName(QStringLiteral("PasswordWindow"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowIcon(Widgets::appIcon());
    setFixedSize(400, 268);
    Widgets::titleBar(this, QStringLiteral("修改登录密码"), 400);
    auto* who = Widgets::label(this, QStringLiteral("标签_当前用户"),
                               QStringLiteral("当前用户：%1").arg(context.userName), QRect(40, 44, 320, 26));
    who->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));

    // One row per field: the name goes into the object names and is passed as the edit's text, the
    // label sits left of the edit, and the rows are 34 px apart. The row order decides which edit
    // becomes m_old, m_new and m_repeat below.
    const struct {
        const char* name;
        const char* label;
        int top;
    } fields[] = {
        {"原密码", "原 密 码：", 78}, {"新密码", "新 密 码：", 112}, {"确认新密码", "确认新密码：", 146}};
    QLineEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromUtf8(fields[i].name);
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(name),
                                 QString::fromUtf8(fields[i].label), QRect(40, fields[i].top, 100, 26));
        edits[i] = Widgets::edit(this, QStringLiteral("编辑框_%1").arg(name), name,
                                 QRect(140, fields[i].top, 220, 26));
        edits[i]->setEchoMode(QLineEdit::Password);
        l->setBuddy(edits[i]);
    }
    m_old = edits[0];
    m_new = edits[1];
    m_repeat = edits[2];
    // Built from the AccountRules constants, so the shown minimum length and forbidden password
    // follow the rules that changePassword applies.
    auto* rules = Widgets::label(this, QStringLiteral("标签_密码要求"),
                                 kRules.arg(AccountRules::kMinimumLength).arg(AccountRules::kInitialPassword),
                                 QRect(40, 176, 330, 22));
    rules->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    auto* ok = Widgets::button(this, QStringLiteral("按钮_确定修改"), QStringLiteral("确定修改"),
                               QRect(160, 204, 96, 28));
    auto* cancel =
        Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), QRect(264, 204, 96, 28));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &PasswordWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    for (QLineEdit* e : edits)
        connect(e, &QLineEdit::returnPressed, this, &PasswordWindow::save);
    Widgets::creditBar(this, 246, 400);
    // The user is read first: a connection that fails here would otherwise fail only at the save, as
    // "没有这个用户".
    if (!ReadRetry::run(m_db, context, QStringLiteral("用户信息"),
                        [this] { (void)AccountStore(m_db).accountNamed(m_user); }))
        ok->setEnabled(false);
    m_old->setFocus();
}

void PasswordWindow::save() {
    AccountStore accounts(m_db);
    // check.failed() tells why an empty lookup result came back. A failed read shows the database
    // error; a read that ran but found nobody shows the plain no-such-user text.
    const ReadCheck check(m_db);
    const std::optional<UserAccount> user = accounts.accountNamed(m_user);
    const QString unknown = check.failed() ? QStringLiteral("无法读取用户信息：") + m_db.lastError()
                                           : QStringLiteral("没有这个用户");
    // changePassword is called only when the user was found, and its own lastError then explains
    // any refusal.
    const bool ok = user && accounts.changePassword(user->id, m_old->text(), m_new->text(), m_repeat->text());
    if (!ok) {
        MessageBox::warning(kFailed.arg(user ? accounts.lastError() : unknown));
        return;
    }
    MessageBox::information(kSaved);
    close();
}
