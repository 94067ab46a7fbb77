/*
 * An administrator's window over the login accounts. On the left is a two-column table of names
 * and roles; on the right are fields for a name, a password twice and a role, with buttons that
 * add, re-password, re-role or remove an account. m_rows holds the accounts in the same order as
 * the table's rows, so a row number picks its account. Each change goes through AccountStore, and
 * finish reports it, clears the password fields and reloads the table with the changed account
 * selected. Choosing a row copies its name and role into the fields.
 */
#include "UsersWindow.h"

#include "core/accounts/AccountRules.h"
#include "core/storage/Roles.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kChooseRow = QStringLiteral("请先在列表中选择一个用户！");
const QString kFailed = QStringLiteral("操作没有完成：%1");
const QString kAdded = QStringLiteral("已添加用户“%1”。");
const QString kReset = QStringLiteral("已为用户“%1”设置新密码。");
const QString kRoleSet = QStringLiteral("用户“%1”的权限已设为“%2”。");
const QString kRemoved = QStringLiteral("已删除用户“%1”。");
const QString kRemoveQuestion = QStringLiteral("确定要删除用户“%1”吗？");
const QString kNotSelf = QStringLiteral("不能删除当前登录的用户“%1”。");
const QString kHint =
    QStringLiteral("管理员可以修改全部数据；查看用户只能查看、打印和导出，不能修改任何数据。"
                   "密码至少 %1 个字符，不能是 %2。");
} // namespace

UsersWindow::UsersWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_self(context.userName) {
    setObjectName(QStringLiteral("UsersWindow"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowIcon(Widgets::appIcon());
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QStringLiteral("用户管理"));
    frame.body->setContentsMargins(16, 8, 16, 4);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(18);
    frame.body->addLayout(columns, 1);

    // Starts with zero rows, and reload sizes it to the account list. Rows are chosen whole, one
    // at a time, and cells cannot be edited in place.
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("高级表格_用户"));
    m_grid->setAccessibleName(QStringLiteral("用户列表"));
    m_grid->setMinimumWidth(250);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("用户名称"), QStringLiteral("权限")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 70);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &UsersWindow::rowChosen);
    columns->addWidget(m_grid, 1);

    auto* editor = new QGridLayout;
    editor->setVerticalSpacing(8);
    columns->addLayout(editor);
    int row = 0;
    // Each call puts a label and its field on the current grid row and then advances row, so the
    // three fields land on rows 0, 1 and 2.
    auto field = [this, editor, &row](const char* name, const char* text) {
        const QString n = QString::fromUtf8(name);
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(n), QString::fromUtf8(text));
        auto* e = Widgets::edit(this, QStringLiteral("编辑框_%1").arg(n), n);
        e->setMinimumWidth(176);
        l->setBuddy(e);
        editor->addWidget(l, row, 0);
        editor->addWidget(e, row, 1, 1, 2);
        ++row;
        return e;
    };
    m_name = field("用户名称", "用户名称：");
    m_password = field("密码", "密　　码：");
    m_repeat = field("确认密码", "确认密码：");
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    auto* roleLabel = Widgets::label(this, QStringLiteral("标签_权限"), QStringLiteral("权　　限："));
    m_role = Widgets::combo(this, QStringLiteral("组合框_权限"), QStringLiteral("权限"));
    // The item data is the administrator flag that addUser and setRole read. rowChosen relies on
    // the administrator being index 0 and the viewer index 1. New users default to viewer.
    m_role->addItem(Roles::kAdministrator, true);
    m_role->addItem(Roles::kViewer, false);
    m_role->setCurrentIndex(1);
    roleLabel->setBuddy(m_role);
    editor->addWidget(roleLabel, row, 0);
    editor->addWidget(m_role, row, 1, 1, 2);
    // row becomes 4, a small gap below the role on row 3; the button block then goes on row 5,
    // which takes the spare height.
    editor->setRowMinimumHeight(++row, 4);

    auto* add = Widgets::button(this, QStringLiteral("按钮_添加用户"), QStringLiteral("添加用户"));
    auto* reset = Widgets::button(this, QStringLiteral("按钮_重设密码"), QStringLiteral("重设密码"));
    auto* role = Widgets::button(this, QStringLiteral("按钮_设置权限"), QStringLiteral("设置权限"));
    auto* remove = Widgets::button(this, QStringLiteral("按钮_删除用户"), QStringLiteral("删除用户"));
    auto* quit = Widgets::button(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"));
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(reset, 0, 1);
    buttons->addWidget(role, 1, 0);
    buttons->addWidget(remove, 1, 1);
    buttons->setRowStretch(2, 1);
    buttons->addWidget(quit, 3, 1);
    for (QPushButton* b : {add, reset, role, remove, quit})
        b->setMinimumWidth(126);
    editor->addLayout(buttons, ++row, 0, 1, 3);
    editor->setRowStretch(row, 1);
    connect(add, &QPushButton::clicked, this, &UsersWindow::addUser);
    connect(reset, &QPushButton::clicked, this, &UsersWindow::resetPassword);
    connect(role, &QPushButton::clicked, this, &UsersWindow::setRole);
    connect(remove, &QPushButton::clicked, this, &UsersWindow::removeUser);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    auto* hint = Widgets::label(this, QStringLiteral("标签_权限说明"),
                                kHint.arg(AccountRules::kMinimumLength).arg(AccountRules::kInitialPassword));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    frame.body->addWidget(hint);
    resize(560, 384);

    // If the list cannot be read, the table stays empty and all four change buttons are disabled;
    // only Close still works.
    if (!ReadRetry::run(m_db, context, QStringLiteral("用户列表"), [this] { reload(); })) {
        m_grid->setRowCount(0);
        for (QPushButton* b : {add, reset, role, remove})
            b->setEnabled(false);
    }
}

// Refills the table from the store and selects the row whose account id equals selectId, if there
// is one. Signals are blocked while the rows are rebuilt and the selection is cleared, so
// rowChosen does not run on a half-built table. The final selectRow runs with signals restored, so
// rowChosen copies the selected account into the fields.
void UsersWindow::reload(int selectId) {
    m_rows = m_store.accounts();
    const bool blocked = m_grid->blockSignals(true);
    m_grid->setRowCount(int(m_rows.size()));
    int selectRow = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        const UserAccount& u = m_rows[r];
        auto* name = new QTableWidgetItem(u.name);
        name->setData(Qt::UserRole, u.id);
        m_grid->setItem(r, 0, name);
        auto* role = new QTableWidgetItem(u.administrator ? Roles::kAdministrator : Roles::kViewer);
        role->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 1, role);
        if (u.id == selectId)
            selectRow = r;
    }
    m_grid->clearSelection();
    m_grid->blockSignals(blocked);
    if (selectRow >= 0)
        m_grid->selectRow(selectRow);
}

void UsersWindow::rowChosen() {
    const int row = m_grid->currentRow();
    // currentRow can still point at a row after the selection was cleared, so an empty selection
    // also counts as nothing chosen. The password fields are never touched here.
    if (row < 0 || row >= m_rows.size() || m_grid->selectedItems().isEmpty())
        return;
    m_name->setText(m_rows[row].name);
    m_role->setCurrentIndex(m_rows[row].administrator ? 0 : 1);
}

std::optional<UserAccount> UsersWindow::chosen() {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size() || m_grid->selectedItems().isEmpty()) {
        MessageBox::information(kChooseRow);
        return std::nullopt;
    }
    return m_rows[row];
}

// On failure the store's lastError is shown and every field keeps its text, so the user can
// correct it. On success only the two password fields are cleared before the reload and the
// message.
bool UsersWindow::finish(bool ok, const QString& done, int selectId) {
    if (!ok) {
        MessageBox::warning(kFailed.arg(m_store.lastError()));
        return false;
    }
    m_password->clear();
    m_repeat->clear();
    reload(selectId);
    MessageBox::information(done);
    return true;
}

void UsersWindow::addUser() {
    // The name is cleaned by AccountRules for the message and for finding the new account
    // afterwards, while addUser receives the text as typed.
    const QString name = AccountRules::cleanUserName(m_name->text());
    const bool ok =
        m_store.addUser(m_name->text(), m_password->text(), m_repeat->text(), m_role->currentData().toBool());
    // When the add fails or the lookup finds nothing, selectId is 0, and reload then selects a row
    // only if some account has id 0.
    const std::optional<UserAccount> added = ok ? m_store.accountNamed(name) : std::nullopt;
    finish(ok, kAdded.arg(name), added ? added->id : 0);
}

void UsersWindow::resetPassword() {
    if (const std::optional<UserAccount> user = chosen())
        finish(m_store.resetPassword(user->id, m_password->text(), m_repeat->text()), kReset.arg(user->name),
               user->id);
}

void UsersWindow::setRole() {
    if (const std::optional<UserAccount> user = chosen())
        finish(m_store.setAdministrator(user->id, m_role->currentData().toBool()),
               kRoleSet.arg(user->name, m_role->currentText()), user->id);
}

void UsersWindow::removeUser() {
    const std::optional<UserAccount> user = chosen();
    if (!user)
        return;
    // The logged-in user is recognised by an exact match with the name the session logged in with;
    // that account is never offered for removal.
    if (user->name == m_self)
        return void(MessageBox::information(kNotSelf.arg(user->name)));
    if (!MessageBox::question(kRemoveQuestion.arg(user->name)))
        return;
    // The removed account has no row left, so 0 is passed as the id to select.
    finish(m_store.removeUser(user->id), kRemoved.arg(user->name), 0);
}
