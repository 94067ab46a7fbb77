/*
 * A window where the logged-in user changes their own password. The constructor lays out three
 * masked fields, for the old password and the new one twice, and shows the length and
 * initial-password rules. It also does one trial read of the account through ReadRetry. save reads
 * the account again and hands the three typed texts to AccountStore::changePassword, which accepts
 * or refuses them. On success the window says so and closes; on failure it shows the reason and
 * keeps what was typed.
 */
#include "PasswordWindow.h"

#include "core/accounts/AccountRules.h"
#include "core/accounts/AccountStore.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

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
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QStringLiteral("修改登录密码"));
    frame.body->setContentsMargins(40, 8, 40, 6);
    auto* who = Widgets::label(this, QStringLiteral("标签_当前用户"),
                               QStringLiteral("当前用户：%1").arg(context.userName));
    who->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    frame.body->addWidget(who);
    auto* fieldGrid = new QGridLayout;
    frame.body->addLayout(fieldGrid);

    // Each entry gives the text used in the object names of its label and field, and the label's
    // own text. Their order fixes each field's grid row and whether it becomes m_old, m_new or
    // m_repeat.
    const struct {
        const char* name;
        const char* label;
    } fields[] = {{"原密码", "原 密 码："}, {"新密码", "新 密 码："}, {"确认新密码", "确认新密码："}};
    QLineEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromUtf8(fields[i].name);
        auto* l =
            Widgets::label(this, QStringLiteral("标签_%1").arg(name), QString::fromUtf8(fields[i].label));
        edits[i] = Widgets::edit(this, QStringLiteral("编辑框_%1").arg(name), name);
        edits[i]->setMinimumWidth(220);
        fieldGrid->addWidget(l, i, 0);
        fieldGrid->addWidget(edits[i], i, 1);
        edits[i]->setEchoMode(QLineEdit::Password);
        l->setBuddy(edits[i]);
    }
    m_old = edits[0];
    m_new = edits[1];
    m_repeat = edits[2];
    auto* rules =
        Widgets::label(this, QStringLiteral("标签_密码要求"),
                       kRules.arg(AccountRules::kMinimumLength).arg(AccountRules::kInitialPassword));
    rules->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    rules->setWordWrap(true);
    frame.body->addWidget(rules);
    auto* ok = Widgets::button(this, QStringLiteral("按钮_确定修改"), QStringLiteral("确定修改"));
    auto* cancel = Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    frame.body->addStretch(1);
    frame.body->addLayout(buttons);
    resize(400, 268);
    ok->setDefault(true);
    // Save runs from the default button and also from Return in any of the three fields.
    connect(ok, &QPushButton::clicked, this, &PasswordWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    for (QLineEdit* e : edits)
        connect(e, &QLineEdit::returnPressed, this, &PasswordWindow::save);
    // The user is read first: a connection that fails here would otherwise fail only at the save, as
    // "没有这个用户".
    if (!ReadRetry::run(m_db, context, QStringLiteral("用户信息"),
                        [this] { (void)AccountStore(m_db).accountNamed(m_user); }))
        ok->setEnabled(false);
    // By here a failed trial read has left OK disabled, so save cannot run, while Cancel and the
    // close button still work.
    m_old->setFocus();
}

void PasswordWindow::save() {
    AccountStore accounts(m_db);
    // The check is taken before the read so that it can tell afterwards whether accountNamed came
    // back empty because the database failed or because no such user exists.
    const ReadCheck check(m_db);
    const std::optional<UserAccount> user = accounts.accountNamed(m_user);
    // This text is used only when no user comes back; in the failed-read case the database's own
    // error text follows the prefix.
    const QString unknown = check.failed() ? QStringLiteral("无法读取用户信息：") + m_db.lastError()
                                           : QStringLiteral("没有这个用户");
    // changePassword is called only when the user was found, with its id and the three typed
    // texts; a refusal is explained by the store's lastError.
    const bool ok = user && accounts.changePassword(user->id, m_old->text(), m_new->text(), m_repeat->text());
    if (!ok) {
        MessageBox::warning(kFailed.arg(user ? accounts.lastError() : unknown));
        return;
    }
    // After success the message comes first, then the window closes; on failure the window stays
    // open with the fields as typed.
    MessageBox::information(kSaved);
    close();
}
