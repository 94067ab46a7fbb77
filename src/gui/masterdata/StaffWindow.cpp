/*
 * Maintains the department's staff list. A read-only CellGrid shows one person per row below a
 * header row 0, and an editor below the grid holds one person's fields and duty posts. Moving the
 * grid cursor loads that person into the editor through loadEditor. Unsaved typing is detected by
 * comparing editorSnapshot with the snapshot taken at load, and mayDiscardEdits asks before
 * anything would replace it. Add, modify, delete and import write through MasterDataStore and then
 * call refreshGrid, which rereads the rows for the chosen filter and puts the cursor back on the
 * person being edited. If a read fails, showUnread empties the window and disables every write
 * button.
 */
#include "StaffWindow.h"

#include "StaffImportWindow.h"
#include "core/masterdata/StaffRules.h"
#include "core/masterdata/TextLists.h"
#include "core/storage/NumberText.h"
#include "core/storage/SheetFile.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kWhatIsRead = QStringLiteral("人员信息");
const QString kChoosePosts = QStringLiteral("请选择你参与的具体的值班岗位信息!");
const QString kAdded = QStringLiteral("科室人员相关信息添加记录成功");
const QString kAddFailed = QStringLiteral("科室人员相关信息添加记录失败");
const QString kModified = QStringLiteral("科室人员相关信息修改成功!");
const QString kModifyFailed = QStringLiteral("科室人员相关信息修改失败!");
const QString kPostsChanged =
    QStringLiteral("人员值班岗位发生改变,必须在〖值班顺序设置〗窗口中重新设置值班顺序后方可自动排班!");
const QString kAskDelete = QStringLiteral("你是否真的要删除〖%1〗的相关信息?");
const QString kDeleted = QStringLiteral("〖%1〗的相关信息删除成功!");
const QString kDeleteFailed = QStringLiteral("〖%1〗的相关信息删除失败!");
const QString kAskDiscard = QStringLiteral("〖%1〗的修改还没有保存，要放弃这些修改吗？");
const QString kAskDiscardNew = QStringLiteral("编辑区域里输入的内容还没有保存，要放弃吗？");
const QString kBadText = QStringLiteral("%1里不能有“→”符号，也不能换行，请改正后再保存!");
const QString kHasDutyDays =
    QStringLiteral("〖%1〗已有%2天的值班记录，不能删除：删除后这些值班记录和值班费用就找不到对应的人了。\n"
                   "如此人不再使用，请勾选“停止使用本人信息”后点击“修改记录”。");
// Header texts and pixel widths for the eleven grid columns that refreshGrid lays out. Column 10
// shows the person's ID.
const char* const kHeaders[11] = {"序号",     "姓名",     "职务",     "职称",     "奖金系数",
                                  "职务补贴", "奖金分配", "是否值班", "是否停用", "所参与的值班岗位",
                                  "ID"};
const int kWidths[11] = {50, 60, 80, 100, 60, 60, 60, 60, 60, 200, 30};
} // namespace

StaffWindow::StaffWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_context(context) {
    setObjectName(QStringLiteral("StaffWindow"));
    setWindowTitle(QStringLiteral("科室人员基础信息设置"));
    setWindowIcon(Widgets::appIcon());
    // The described size is where the window starts; it grows with its texts, and the grid with the window.
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QStringLiteral("科室人员基础信息设置"));

    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格1"));
    m_grid->setAccessibleName(QStringLiteral("科室人员列表"));
    m_grid->setFixedRows(1);
    m_grid->setEditable(false);
    m_grid->setMinimumHeight(120);
    frame.body->addWidget(m_grid, 1);

    auto* area =
        Widgets::label(this, QStringLiteral("标签_编辑区域"), QStringLiteral("科室人员基础信息编辑区域"));
    area->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    frame.body->addWidget(area);
    auto* bar = new QFrame(this);
    bar->setFixedHeight(2);
    bar->setStyleSheet(QStringLiteral("background:#9fc3e6;"));
    frame.body->addWidget(bar);
    auto* editing = new QHBoxLayout;
    editing->setSpacing(10);
    frame.body->addLayout(editing);

    // Each entry holds the address of the member pointer, so the loop below can create the edit
    // and store it straight into m_name, m_duty and the rest.
    struct Field {
        const char* name;
        const char* label;
        QLineEdit** edit;
    };
    const Field fields[5] = {{"编辑框_姓名", "姓名:", &m_name},
                             {"编辑框_职务", "职务:", &m_duty},
                             {"编辑框_职称", "职称:", &m_title},
                             {"编辑框_系数", "分配系数:", &m_coefficient},
                             {"编辑框_固定补贴", "固定补贴:", &m_allowance}};
    auto* fieldGrid = new QGridLayout;
    fieldGrid->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        const QString label = QString::fromUtf8(fields[i].label);
        // chopped(1) drops the trailing colon of the label, so the object and accessible names
        // carry the bare field name.
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(label.chopped(1)), label);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *fields[i].edit = Widgets::edit(this, QString::fromUtf8(fields[i].name), label.chopped(1));
        (*fields[i].edit)->setMinimumWidth(130);
        l->setBuddy(*fields[i].edit);
        fieldGrid->addWidget(l, i, 0);
        fieldGrid->addWidget(*fields[i].edit, i, 1);
    }
    editing->addLayout(fieldGrid);
    Widgets::allowNumberCharacters(m_coefficient);
    Widgets::allowNumberCharacters(m_allowance);

    m_bonus = Widgets::check(this, QStringLiteral("选择框1"), QStringLiteral("是否参与奖金分配"));
    m_onDuty = Widgets::check(this, QStringLiteral("选择框2"), QStringLiteral("是否参与科室值班"));
    m_disabled = Widgets::check(this, QStringLiteral("选择框_停用"), QStringLiteral("停止使用本人信息"));
    auto* checks = new QVBoxLayout;
    for (QCheckBox* c : {m_bonus, m_onDuty, m_disabled})
        checks->addWidget(c);
    checks->addStretch(1);
    editing->addLayout(checks);

    auto* vertical = Widgets::label(this, QStringLiteral("标签_请选择值班岗位"),
                                    QStringLiteral("请\n选\n择\n值\n班\n岗\n位"));
    vertical->setAlignment(Qt::AlignCenter);
    editing->addWidget(vertical);
    m_posts = new QListWidget(this);
    m_posts->setObjectName(QStringLiteral("选择列表框1"));
    m_posts->setAccessibleName(QStringLiteral("请选择值班岗位"));
    m_posts->setMinimumWidth(140);
    editing->addWidget(m_posts, 1);

    auto* show = new QGroupBox(QStringLiteral("显示控制"), this);
    show->setObjectName(QStringLiteral("分组框_显示控制"));
    auto* showLayout = new QVBoxLayout(show);
    showLayout->setContentsMargins(10, 2, 10, 2);
    showLayout->setSpacing(0);
    const char* const filterNames[4] = {"单选框_显示所有人员", "单选框_仅显示停用人员",
                                        "单选框_仅显示未停用人员", "单选框_显示值班人员"};
    const char* const filterTexts[4] = {"显示所有人员", "显示停用人员", "显示未停用人员", "显示值班人员"};
    // Radio i maps to entry i of the order table in filter(). filterChosen gets the index so it
    // can put back the previous radio when the user declines to lose edits.
    for (int i = 0; i < 4; ++i) {
        m_filters[i] =
            Widgets::radio(show, QString::fromUtf8(filterNames[i]), QString::fromUtf8(filterTexts[i]));
        showLayout->addWidget(m_filters[i]);
        connect(m_filters[i], &QRadioButton::clicked, this, [this, i] { filterChosen(i); });
    }
    m_filters[0]->setChecked(true);
    editing->addWidget(show);

    auto* edit = new QGroupBox(QStringLiteral("编辑操作"), this);
    edit->setObjectName(QStringLiteral("分组框_编辑操作"));
    auto* editLayout = new QVBoxLayout(edit);
    editLayout->setContentsMargins(10, 2, 10, 4);
    editLayout->setSpacing(4);
    auto* add = Widgets::button(edit, QStringLiteral("超级按钮_添加记录"), QStringLiteral("添加记录"));
    auto* modify = Widgets::button(edit, QStringLiteral("超级按钮_修改记录"), QStringLiteral("修改记录"));
    auto* remove = Widgets::button(edit, QStringLiteral("超级按钮_删除记录"), QStringLiteral("删除记录"));
    auto* quit = Widgets::button(edit, QStringLiteral("超级按钮_退出编辑"), QStringLiteral("退出编辑"));
    auto* import =
        Widgets::button(edit, QStringLiteral("超级按钮_从Excel导入"), QStringLiteral("从Excel导入"));
    for (QPushButton* b : {add, modify, remove, import, quit}) {
        b->setMinimumWidth(110);
        editLayout->addWidget(b);
    }
    editing->addWidget(edit);
    resize(851, 476);

    connect(add, &QPushButton::clicked, this, &StaffWindow::addRecord);
    connect(modify, &QPushButton::clicked, this, &StaffWindow::modifyRecord);
    connect(remove, &QPushButton::clicked, this, &StaffWindow::deleteRecord);
    connect(import, &QPushButton::clicked, this, &StaffWindow::importFromFile);
    // In view-only mode the four writing buttons are disabled. Closing the window stays possible.
    ViewOnly::disableWrites(context.viewOnly, {add, modify, remove, import});
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &CellGrid::cursorMoved, this, &StaffWindow::cursorMoved);
    connect(m_posts, &QListWidget::itemChanged, this, &StaffWindow::postItemChanged);
    // Unticking "on duty" clears every post, and each cleared item runs postItemChanged. Ticking
    // it checks no post, so postsMissing later asks for one.
    connect(m_onDuty, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            for (int i = 0; i < m_posts->count(); ++i)
                m_posts->item(i)->setCheckState(Qt::Unchecked);
    });

    // Kept before the read so that showUnread can disable these buttons if the read fails.
    m_writes = {add, modify, remove, import};
    // Each list item carries its post ID under Qt::UserRole. checkedPostIds and loadEditor match
    // posts by that ID, not by row.
    const bool read = ReadRetry::run(m_db, context, kWhatIsRead, [this] {
        m_posts->clear();
        for (const PostRecord& p : m_store.posts(true)) {
            auto* item = new QListWidgetItem(p.name, m_posts);
            item->setData(Qt::UserRole, p.id);
            item->setCheckState(Qt::Unchecked);
        }
    });
    if (!read) {
        showUnread();
        return;
    }
    // The snapshot of the still-empty editor is taken first, so an empty editor never counts as
    // unsaved. refreshGrid(0, true) then loads the first row, if any.
    m_loadedSnapshot = editorSnapshot();
    refreshGrid(0, true);
}

void StaffWindow::showUnread() {
    // m_unread stops addRecord from trying a second refill after a read has failed.
    m_unread = true;
    m_posts->clear();
    m_rows.clear();
    // With signals blocked, shrinking the grid and clearing the cursor do not fire cursorMoved.
    // The editor's text stays, but m_editorId 0 means no stored person is being edited.
    const bool blocked = m_grid->blockSignals(true);
    m_grid->setRows(1);
    m_grid->setCursor(-1, -1);
    m_grid->blockSignals(blocked);
    m_editorId = 0;
    for (QPushButton* b : m_writes)
        b->setEnabled(false);
}

StaffFilter StaffWindow::filter() const {
    // The radio index maps to a filter. If no radio is checked, everyone is shown.
    const StaffFilter order[4] = {StaffFilter::All, StaffFilter::Disabled, StaffFilter::Active,
                                  StaffFilter::OnDuty};
    for (int i = 0; i < 4; ++i)
        if (m_filters[i]->isChecked())
            return order[i];
    return StaffFilter::All;
}

const StaffRecord* StaffWindow::cursorRecord() const {
    const int r = m_grid->cursorRow();
    // Grid row 0 is the header, so grid row r shows m_rows[r - 1]. The header, or no cursor at
    // all, yields null.
    return r >= 1 && r <= m_rows.size() ? &m_rows[r - 1] : nullptr;
}

bool StaffWindow::refreshGrid(int personId, bool reloadEditor) {
    QHash<int, QString> postNames;
    QList<StaffRecord> rows;
    // Refilled after a save or a filter: unread, the grid would show a department without staff.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead, [&] {
            // Posts and staff are read together, so the post names used below match the rows being
            // read.
            m_db.readTogether([&] {
                postNames.clear();
                for (const PostRecord& p : m_store.posts(false))
                    postNames.insert(p.id, p.name);
                rows = m_store.staff(filter());
            });
        })) {
        showUnread();
        return false;
    }
    m_rows = rows;
    const bool blocked = m_grid->blockSignals(true);
    // Going to zero rows first discards every old cell before the new row count is set.
    m_grid->setRows(0);
    m_grid->setRows(1 + m_rows.size());
    m_grid->setColumns(11);
    for (int c = 0; c < 11; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
        m_grid->setColumnWidthPx(c, kWidths[c]);
    }
    for (int c : {6, 7, 8})
        m_grid->setColumnType(c, CellGrid::CheckColumn);
    int found = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const StaffRecord& s = m_rows[i];
        const int r = i + 1;
        QStringList names;
        // Each character of postIds is read as one digit post ID. For example, "13" shows the
        // names of posts 1 and 3. An ID without a name gives an empty entry.
        for (QChar c : s.postIds)
            names << postNames.value(c.unicode() - u'0');
        const QVariant values[6] = {r, s.name, s.duty, s.title, s.coefficient, s.allowance};
        for (int c = 0; c < 6; ++c)
            m_grid->setCell(r, c, CellGrid::TextCell, values[c]);
        m_grid->setCheck(r, 6, s.bonus);
        m_grid->setCheck(r, 7, s.onDuty);
        m_grid->setCheck(r, 8, s.disabled);
        m_grid->setText(r, 9, names.join(QStringLiteral("、")));
        m_grid->setCell(r, 10, CellGrid::TextCell, s.id);
        // A personId of 0 never matches, so refreshGrid(0, …) always leaves found at -1 and the
        // cursor on the first row.
        if (personId != 0 && s.id == personId)
            found = r;
    }
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 10, CellGrid::AlignCentre);
    // A long name or list of posts widens its column, never cut. The list of posts may be longer than any
    // other column is let grow.
    m_grid->fitColumnsToContents(true);
    // The posts column is widened to its longest text plus 12 pixels of padding, beyond what
    // fitColumnsToContents allowed.
    for (int r = 1; r < m_grid->rowCount(); ++r)
        m_grid->setColumnWidthPx(9,
                                 std::max(m_grid->columnWidthPx(9),
                                          m_grid->fontMetrics().horizontalAdvance(m_grid->text(r, 9)) + 12));
    // The window widens to show every column, as far as the screen leaves room.
    Widgets::growToShow(m_grid, {m_grid->contentWidth(), 0});
    // The editor and the cursor always name the same person: a modify writes the editor's values into
    // that person, never into whoever a refill happened to put on the cursor's old row.
    if (found > 0) {
        m_grid->setCursor(found, 1);
        m_grid->scrollToItem(m_grid->item(found, 1));
    } else {
        // When the person is not among the rows, the cursor goes to the first person, or to
        // nowhere when the list is empty.
        m_grid->setCursor(m_rows.isEmpty() ? -1 : 1, m_rows.isEmpty() ? -1 : 1);
    }
    // The cursor was moved with signals blocked, so cursorMoved did not react and mayDiscardEdits
    // was not asked here. What happens to the editor is decided just below.
    m_grid->blockSignals(blocked);
    // When the person is hidden or gone, loadEditor replaces the editor with the first row. With
    // reloadEditor false and the person still shown, the editor keeps what was typed. The return
    // value tells whether personId was shown.
    if (m_rows.isEmpty() && m_editorId != 0) {
        // Nobody left to edit: what the editor holds is a start for a new person, nothing unsaved.
        m_editorId = 0;
        m_loadedSnapshot = editorSnapshot();
    } else if (found < 0 || reloadEditor)
        loadEditor();
    return found > 0;
}

void StaffWindow::filterChosen(int index) {
    // A filter that hides the person being edited would put someone else into the editor.
    if (index != m_filterIndex && editorChanged()) {
        // filter() already reports the newly clicked radio, so this is the list that would be
        // shown after the change.
        const QList<StaffRecord> shown = m_store.staff(filter());
        const bool stays = std::any_of(shown.cbegin(), shown.cend(),
                                       [this](const StaffRecord& s) { return s.id == m_editorId; });
        if (!stays && !mayDiscardEdits()) {
            // m_filterIndex still names the previous filter, so that radio is checked again and
            // the list stays as it was.
            m_filters[m_filterIndex]->setChecked(true);
            return;
        }
    }
    m_filterIndex = index;
    // Passing m_editorId keeps the cursor on the edited person when they stay visible.
    // reloadEditor false leaves their typed values alone.
    refreshGrid(m_editorId, false);
}

void StaffWindow::cursorMoved() {
    const StaffRecord* s = cursorRecord();
    // Nothing to do for the header row, or when the cursor returns to the person already in the
    // editor.
    if (!s || s->id == m_editorId)
        return;
    if (!mayDiscardEdits()) {
        // Back to the person being edited; the typed values stay.
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].id == m_editorId) {
                const bool blocked = m_grid->blockSignals(true);
                // Signals are blocked so that putting the cursor back does not run cursorMoved
                // again.
                m_grid->setCursor(i + 1, 1);
                m_grid->blockSignals(blocked);
            }
        return;
    }
    loadEditor();
}

// Everything the editor shows, to tell typed changes from what was loaded into it.
QStringList StaffWindow::editorSnapshot() const {
    // The check states become "0" or "1", and the posts become the concatenated ID string from
    // checkedPostIds.
    return {m_name->text(),
            m_duty->text(),
            m_title->text(),
            m_coefficient->text(),
            m_allowance->text(),
            QString::number(m_bonus->isChecked()),
            QString::number(m_onDuty->isChecked()),
            QString::number(m_disabled->isChecked()),
            checkedPostIds()};
}

bool StaffWindow::editorChanged() const {
    return editorSnapshot() != m_loadedSnapshot;
}

bool StaffWindow::mayDiscardEdits() {
    if (!editorChanged())
        return true;
    // With no stored person loaded (m_editorId 0), the question speaks of new input rather than of
    // a named person.
    const QString question = m_editorId ? kAskDiscard.arg(m_loadedName) : kAskDiscardNew;
    return MessageBox::question(question, MessageBox::Title::Ascii);
}

QString StaffWindow::checkedPostIds() const {
    // Checked post IDs are joined in list order with no separator. For example, posts 1 and 3
    // ticked give "13".
    QString ids;
    for (int i = 0; i < m_posts->count(); ++i)
        if (m_posts->item(i)->checkState() == Qt::Checked)
            ids += QString::number(m_posts->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

void StaffWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open with the typed values when the user declines to
    // discard them.
    if (!mayDiscardEdits()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void StaffWindow::loadEditor() {
    const StaffRecord* s = cursorRecord();
    if (!s)
        return;
    m_name->setText(s->name);
    m_duty->setText(s->duty);
    m_title->setText(s->title);
    m_coefficient->setText(NumberText::ofDouble(s->coefficient));
    m_allowance->setText(NumberText::ofDouble(s->allowance));
    // A text longer than its field shows from its start, as it is read.
    for (QLineEdit* e : {m_name, m_duty, m_title, m_coefficient, m_allowance})
        e->setCursorPosition(0);
    m_bonus->setChecked(s->bonus);
    m_onDuty->setChecked(s->onDuty);
    m_disabled->setChecked(s->disabled);
    // The post ticks come from the store for this person, not from the row's postIds.
    const QString stored = m_store.postIdsOf(s->id);
    // Blocked, so postItemChanged does not overwrite the "on duty" box that was just set from the
    // record.
    const bool blocked = m_posts->blockSignals(true);
    for (int i = 0; i < m_posts->count(); ++i) {
        QListWidgetItem* item = m_posts->item(i);
        item->setCheckState(
            stored.contains(QString::number(item->data(Qt::UserRole).toInt())) ? Qt::Checked : Qt::Unchecked);
    }
    m_posts->blockSignals(blocked);
    // Only now does the editor belong to this person. The snapshot is taken last, after every
    // field has been filled.
    m_editorId = s->id;
    m_loadedName = s->name;
    m_loadedRecord = *s;
    m_loadedSnapshot = editorSnapshot();
}

void StaffWindow::postItemChanged() {
    bool any = false;
    for (int i = 0; i < m_posts->count(); ++i)
        any = any || m_posts->item(i)->checkState() == Qt::Checked;
    // "On duty" follows the posts: ticked when any post is ticked, unticked when none is.
    m_onDuty->setChecked(any);
}

bool StaffWindow::postsMissing() {
    // A post is required only for someone on duty. The message is shown here, so callers simply
    // return.
    if (!m_onDuty->isChecked())
        return false;
    for (int i = 0; i < m_posts->count(); ++i)
        if (m_posts->item(i)->checkState() == Qt::Checked)
            return false;
    MessageBox::information(kChoosePosts, MessageBox::Title::Ascii);
    return true;
}

bool StaffWindow::readEditor(StaffRecord* s) {
    s->name = m_name->text();
    s->duty = m_duty->text();
    s->title = m_title->text();
    s->bonus = m_bonus->isChecked();
    s->onDuty = m_onDuty->isChecked();
    s->disabled = m_disabled->isChecked();
    s->postIds = checkedPostIds();
    // False when either number does not parse. addRecord and modifyRecord have already run
    // StaffRules::inputProblem on the same texts.
    return NumberText::parseStrict(m_coefficient->text(), &s->coefficient) &&
           NumberText::parseStrict(m_allowance->text(), &s->allowance);
}

// Trims the three texts of the record in place; says which one cannot be kept and puts the caret there.
bool StaffWindow::textsRefused(StaffRecord* s) {
    struct Text {
        QString* value;
        QLineEdit* edit;
        const char* label;
    };
    const Text texts[3] = {
        {&s->name, m_name, "姓名"}, {&s->duty, m_duty, "职务"}, {&s->title, m_title, "职称"}};
    for (const Text& t : texts) {
        // A nullopt result means the text cannot be kept. The texts before it are already trimmed
        // in the record but not in the editor.
        const std::optional<QString> kept = TextLists::listItemText(*t.value);
        if (!kept) {
            MessageBox::warning(kBadText.arg(QString::fromUtf8(t.label)), MessageBox::Title::Ascii);
            t.edit->setFocus();
            return true;
        }
        *t.value = *kept;
    }
    return false;
}

void StaffWindow::addRecord() {
    // The checks run in order: posts, then name and numbers, then the list-text rules. The first
    // refusal stops the add with nothing written.
    if (postsMissing())
        return;
    if (const QString problem =
            StaffRules::inputProblem(m_name->text(), m_coefficient->text(), m_allowance->text());
        !problem.isEmpty()) {
        MessageBox::information(kAddFailed + QLatin1Char('\n') + problem, MessageBox::Title::Ascii);
        return;
    }
    StaffRecord s;
    readEditor(&s);
    if (textsRefused(&s))
        return;
    int newId = 0;
    if (!m_store.addStaff(s, &newId)) {
        MessageBox::information(kAddFailed + QLatin1Char('\n') + StaffRules::storeProblem(m_db.lastError()),
                                MessageBox::Title::Ascii);
        return;
    }
    MessageBox::information(kAdded, MessageBox::Title::Ascii);
    // The new person is who the editor shows next, even when the chosen filter would hide them.
    if (!refreshGrid(newId, true) && !m_unread) {
        m_filters[0]->setChecked(true);
        refreshGrid(newId, true);
    }
}

void StaffWindow::importFromFile() {
    SheetFile::Book book;
    QString fileName;
    if (!FileDialogs::openSheet(this, QStringLiteral("从Excel导入人员"), &book, &fileName))
        return;
    auto* window = new StaffImportWindow(m_context, book, fileName, this);
    // Qt::Window gives the dialog its own window frame.
    window->setWindowFlag(Qt::Window);
    // A dialog whose read failed is dropped without being shown, since it could not plan anything.
    if (!window->ready()) {
        delete window;
        return;
    }
    // The people come in below what the editor holds; nothing typed there is lost.
    connect(window, &QDialog::accepted, this, [this] { refreshGrid(m_editorId, false); });
    Launcher::showModal(window);
}

void StaffWindow::modifyRecord() {
    // A person must both be under the cursor and be loaded in the editor. The ID written to is the
    // editor's, not the cursor row's.
    if (m_grid->cursorRow() < 1 || m_editorId == 0)
        return;
    StaffRecord s;
    s.id = m_editorId;
    // The stored post list is read before any check. It is passed to modifyStaff along with the
    // record as loaded, and compared afterwards to detect a change of posts.
    const QString oldList = m_store.postIdsOf(s.id);
    if (postsMissing())
        return;
    if (const QString problem =
            StaffRules::inputProblem(m_name->text(), m_coefficient->text(), m_allowance->text());
        !problem.isEmpty()) {
        MessageBox::information(kModifyFailed + QLatin1Char('\n') + problem, MessageBox::Title::Ascii);
        return;
    }
    readEditor(&s);
    if (textsRefused(&s))
        return;
    if (!m_store.modifyStaff(s, oldList, m_loadedRecord)) {
        // The stored person differs from m_loadedRecord, so the change is not written.
        if (m_store.changedElsewhere()) {
            MessageBox::warning(kModifyFailed + QLatin1Char('\n') + m_db.lastError(),
                                MessageBox::Title::Ascii);
            // The typed values were checked against an older person: the newer one is shown instead.
            m_loadedSnapshot = editorSnapshot();
            refreshGrid(s.id, true);
            return;
        }
        MessageBox::information(kModifyFailed + QLatin1Char('\n') +
                                    StaffRules::storeProblem(m_db.lastError()),
                                MessageBox::Title::Ascii);
        return;
    }
    // A change of posts invalidates the duty order set in the rotation settings, so the user is
    // told to set it again.
    if (s.postIds != oldList)
        MessageBox::plain(kPostsChanged, MessageBox::Title::Platform);
    MessageBox::information(kModified, MessageBox::Title::Ascii);
    refreshGrid(s.id, true);
}

void StaffWindow::deleteRecord() {
    const StaffRecord* row = cursorRecord();
    if (!row)
        return;
    // Copied because refreshGrid replaces m_rows, and the name is still needed for the messages
    // afterwards.
    const StaffRecord person = *row;
    // Duty days (and the fees paid for them) must keep pointing at a person.
    if (const int days = m_store.dutyDaysOf(person.id); days > 0) {
        MessageBox::warning(kHasDutyDays.arg(person.name).arg(days), MessageBox::Title::Semicolon);
        return;
    }
    if (!MessageBox::confirm(kAskDelete.arg(person.name), MessageBox::Title::Platform))
        return;
    if (postsMissing())
        return;
    if (m_store.deleteStaff(person.id)) {
        MessageBox::information(kDeleted.arg(person.name), MessageBox::Title::Semicolon);
        // After a delete, the cursor and editor go to the first person shown.
        refreshGrid(0, true);
    } else {
        MessageBox::information(kDeleteFailed.arg(person.name) + QLatin1Char('\n') +
                                    StaffRules::storeProblem(m_db.lastError()),
                                MessageBox::Title::Semicolon);
    }
}
