/*
 * Builds a three-tab settings window whose pages all work on one Database opened by the window: a
 * posts and fees editor, a rotation order editor and the schedule page. The constructor fills the
 * schedule and rotation pages with enabled posts, and the posts page with its own filtered list.
 * The title and starting tab come from the session. PostsPage loads the cursor row into its
 * editors when the cursor moves, then writes them back and refills. RotationPage shows a post's
 * saved order, or its staff when none is saved, lets rows be changed through a list column, and
 * saves names and IDs as arrow-joined lists.
 */
#include "DutySettingsWindow.h"

#include "TextLists.h"
#include "app/Session.h"
#include "scheduling/SchedulePage.h"
#include "storage/IniFile.h"
#include "storage/NumberText.h"
#include "storage/Paths.h"
#include "ui/CellGrid.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>

namespace {
// The two titles differ only in the colon character. Save results use the first and the duplicate
// warning uses the second.
const QString kTitleAscii = QStringLiteral("朔岚软件友情提示:");
const QString kTitleWide = QStringLiteral("朔岚软件友情提示：");
const QString kPostSaved = QStringLiteral("值班岗位及值班费用信息修改成功!");
const QString kPostFailed = QStringLiteral("值班岗位及值班费用信息修改失败!");
const QString kNoOrder =
    QStringLiteral("【%1】还没设置排班顺序,请在排班列表中设置后选择〖保存值班人员顺序〗");
const QString kDuplicate = QStringLiteral("检测到重复的值班人员信息，请检查！");
const QString kOrderSaved = QStringLiteral("你所设置值班人员排班顺序已成功保存!");
const QString kOrderFailed = QStringLiteral("你所设置值班人员排班顺序保存失败!");
const QString kOrderHint =
    QStringLiteral("操作提示：\r\n\r\n    1、选择需设置的值班岗位\r\n\r\n    "
                   "2、双击值班人员列表，调整值班人员顺序，调\r\n\r\n整完毕后选择"
                   "“保存值班人员顺序”。\r\n\r\n    3、请注意值班人员列表人员不能重复。");
// The "enabled only" checkbox is stored under this section and key as "1" or "0".
const QString kEnabledSection = QStringLiteral("启用控制");
const QString kEnabledKey = QStringLiteral("数值");
} // namespace

DutySettingsWindow::DutySettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DutySettingsWindow"));
    setWindowIcon(Widgets::appIcon());
    setFixedSize(606, 391);
    // The title label starts empty and gets the session's text at the end of the constructor.
    QLabel* title = Widgets::titleBar(this, QString(), 606);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("高级选择夹2"));
    m_pages->setGeometry(3, 40, 600, 326);
    // The database is opened before the pages because each page's store is built on it.
    m_db.open(Paths::databaseFile());
    m_posts = new PostsPage(m_db);
    m_rotation = new RotationPage(m_db);
    m_schedule = new SchedulePage(m_db);
    m_pages->addTab(m_posts, QStringLiteral("岗位及费用设置"));
    m_pages->addTab(m_rotation, QStringLiteral("值班顺序设置"));
    m_pages->addTab(m_schedule, QStringLiteral("电脑自动排班"));
    Widgets::creditBar(this, 369, 606);

    MasterDataStore store(m_db);
    // Only enabled posts feed the schedule and rotation pages, whatever the posts page's checkbox
    // says.
    const QList<PostRecord> enabled = store.posts(true);
    m_schedule->fillChoices(enabled);
    m_posts->fillGrid();
    m_rotation->fillPosts(enabled);
    title->setText(session().settingsPageTitle);
    setWindowTitle(session().settingsPageTitle);
    // A stored tab index outside 0..2 is clamped, so 5 opens the last tab and -1 opens the first.
    m_pages->setCurrentIndex(std::clamp(session().settingsPageIndex, 0, 2));
}

PostsPage::PostsPage(Database& db, QWidget* parent) : QWidget(parent), m_store(db) {
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_值班模式"));
    m_grid->setAccessibleName(QStringLiteral("值班岗位列表"));
    m_grid->setGeometry(4, 4, 375, 198);
    m_grid->setFixedRows(1);
    m_grid->setFixedColumns(1);
    m_enabledOnly = Widgets::check(this, QStringLiteral("选择框_显示控制"),
                                   QStringLiteral("只显示已启用的岗位"), QRect(392, 6, 190, 22));
    // Only a stored value of exactly "1" checks the box. Anything else, including a missing key,
    // leaves it unchecked.
    m_enabledOnly->setChecked(readSetting(kEnabledSection, kEnabledKey) == QStringLiteral("1"));

    // These three arrays run in parallel. Each label's object name is "标签_" plus its text, and
    // each edit is stored into its member through the pointer in edits.
    const char* const names[3] = {"编辑框_值班岗位", "编辑框_值班费用", "编辑框_奖金分配"};
    const char* const labels[3] = {"值班岗位", "值班费用", "奖金分配提取金额"};
    QLineEdit** edits[3] = {&m_name, &m_fee, &m_bonus};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::fromUtf8(labels[i]);
        auto* l =
            Widgets::label(this, QStringLiteral("标签_%1").arg(text), text, QRect(392, 36 + i * 30, 110, 24));
        *edits[i] = Widgets::edit(this, QString::fromUtf8(names[i]), text, QRect(500, 36 + i * 30, 88, 24));
        l->setBuddy(*edits[i]);
    }
    // Typing is limited to number characters, but modify still parses both fields strictly.
    Widgets::allowNumberCharacters(m_fee);
    Widgets::allowNumberCharacters(m_bonus);
    m_enabled = Widgets::check(this, QStringLiteral("选择框_启用否"), QStringLiteral("启用本值班岗位"),
                               QRect(392, 128, 190, 22));
    auto* modify = Widgets::button(this, QStringLiteral("超级按钮_修改记录"), QStringLiteral("修改记录"),
                                   QRect(392, 162, 90, 30));
    auto* quit = Widgets::button(this, QStringLiteral("超级按钮_退出编辑"), QStringLiteral("退出编辑"),
                                 QRect(494, 162, 90, 30));
    auto* vertical = Widgets::label(this, QStringLiteral("标签_值班注意事项"),
                                    QStringLiteral("值\n班\n注\n意\n事\n项"), QRect(4, 208, 20, 86));
    vertical->setAlignment(Qt::AlignCenter);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("编辑框_注意事项"));
    m_notes->setAccessibleName(QStringLiteral("值班注意事项"));
    m_notes->setGeometry(26, 208, 562, 86);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(m_grid, &CellGrid::cursorMoved, this, &PostsPage::loadEditor);
    connect(modify, &QPushButton::clicked, this, &PostsPage::modify);
    connect(quit, &QPushButton::clicked, this, [this] { window()->close(); });
    // clicked fires only on user action, so the grid is refilled and the choice saved only when
    // the user toggles it.
    connect(m_enabledOnly, &QCheckBox::clicked, this, [this](bool on) {
        fillGrid();
        writeSetting(kEnabledSection, kEnabledKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void PostsPage::fillGrid() {
    static const char* const headers[6] = {"序号", "值班岗位", "值班费用", "奖金提取", "ID", "启用本岗位"};
    // Column 4 has width 0 and is hidden. It holds the post ID that loadEditor and modify read
    // back.
    static const int widths[6] = {35, 85, 60, 60, 0, 70};
    const QList<PostRecord> posts = m_store.posts(m_enabledOnly->isChecked());
    // Signals are blocked during the rebuild so cursorMoved does not call loadEditor on a
    // half-filled grid. The earlier blocked state is restored afterwards rather than forced off.
    const bool blocked = m_grid->blockSignals(true);
    // The cursor row is read before the grid is emptied. It is restored only if it still exists:
    // with the cursor on row 7 and five posts, rows run 0..5 and the cursor is dropped.
    const int cursorRow = m_grid->cursorRow();
    // Shrinking to zero rows first discards the old contents before the grid is regrown to one
    // header row plus one row per post.
    m_grid->setRows(0);
    m_grid->setRows(1 + posts.size());
    m_grid->setColumns(6);
    for (int c = 0; c < 6; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(headers[c]));
        m_grid->setColumnWidthPx(c, widths[c]);
    }
    m_grid->setColumnHidden(4, true);
    m_grid->setColumnType(5, CellGrid::CheckColumn);
    for (int i = 0; i < posts.size(); ++i) {
        const PostRecord& p = posts[i];
        const int r = i + 1;
        m_grid->setCell(r, 0, CellGrid::TextCell, r);
        m_grid->setText(r, 1, p.name);
        m_grid->setNumber(r, 2, p.fee);
        m_grid->setNumber(r, 3, p.bonus);
        m_grid->setCell(r, 4, CellGrid::TextCell, p.id);
        m_grid->setCheck(r, 5, p.enabled);
    }
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 5, CellGrid::AlignCentre);
    if (cursorRow >= 0 && cursorRow < m_grid->rowCount())
        m_grid->setCursor(cursorRow, 1);
    m_grid->blockSignals(blocked);
}

void PostsPage::loadEditor() {
    // Row 0 is the header, so a cursor row below 1 means no post is selected.
    const int r = m_grid->cursorRow();
    if (r < 1)
        return;
    m_fee->setText(m_grid->text(r, 2));
    m_name->setText(m_grid->text(r, 1));
    m_bonus->setText(m_grid->text(r, 3));
    m_enabled->setChecked(m_grid->checked(r, 5));
    // Notes are not shown in the grid, so they are fetched from the store by the hidden ID.
    m_notes->setPlainText(m_store.postNotes(m_grid->text(r, 4).toInt()));
}

void PostsPage::modify() {
    const int r = m_grid->cursorRow();
    if (r < 1)
        return;
    PostRecord p;
    // The ID comes from the hidden column, and the name, flag and notes from the editors.
    p.id = m_grid->text(r, 4).toInt();
    p.name = m_name->text();
    p.enabled = m_enabled->isChecked();
    p.notes = m_notes->toPlainText();
    // If either number fails to parse, the store is never called. A parse error and a store
    // failure give the same failure message.
    if (NumberText::parseStrict(m_fee->text(), &p.fee) &&
        NumberText::parseStrict(m_bonus->text(), &p.bonus) && m_store.updatePost(p)) {
        MessageBox::show(kTitleAscii, kPostSaved, 64);
        // Refilling shows the saved values, and fillGrid keeps the cursor on the same row.
        fillGrid();
    } else {
        MessageBox::show(kTitleAscii, kPostFailed, 64);
    }
}

RotationPage::RotationPage(Database& db, QWidget* parent) : QWidget(parent), m_store(db) {
    auto* postLabel = Widgets::label(this, QStringLiteral("标签_值班岗位"), QStringLiteral("值班岗位"),
                                     QRect(6, 8, 60, 24));
    m_post =
        Widgets::combo(this, QStringLiteral("组合框1"), QStringLiteral("值班岗位"), QRect(70, 8, 172, 24));
    postLabel->setBuddy(m_post);
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格1"));
    m_grid->setAccessibleName(QStringLiteral("人员值班顺序"));
    m_grid->setGeometry(4, 38, 238, 256);
    m_grid->setFixedRows(1);
    m_grid->setFixedColumns(1);
    auto* orderLabel = Widgets::label(this, QStringLiteral("标签_值班顺序"), QStringLiteral("值班顺序"),
                                      QRect(252, 8, 80, 24));
    m_order = new QPlainTextEdit(this);
    m_order->setObjectName(QStringLiteral("编辑框_值班顺序"));
    m_order->setAccessibleName(QStringLiteral("值班顺序"));
    m_order->setGeometry(252, 34, 336, 86);
    orderLabel->setBuddy(m_order);
    auto* hint = Widgets::label(this, QStringLiteral("标签_操作提示"), kOrderHint, QRect(252, 124, 336, 134));
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    auto* save = Widgets::button(this, QStringLiteral("按钮2"), QStringLiteral("保存值班人员排序"),
                                 QRect(420, 262, 168, 30));
    // activated fires only when the user picks an entry, so fillPosts calls showOrder itself.
    connect(m_post, &QComboBox::activated, this, &RotationPage::showOrder);
    connect(m_grid, &CellGrid::listItemSelected, this, &RotationPage::nameChosen);
    connect(save, &QPushButton::clicked, this, &RotationPage::save);
}

void RotationPage::fillPosts(const QList<PostRecord>& posts) {
    m_post->clear();
    for (const PostRecord& p : posts)
        m_post->addItem(p.name, p.id);
    // The first post is selected, or none when the list is empty.
    m_post->setCurrentIndex(m_post->count() > 0 ? 0 : -1);
    showOrder();
}

void RotationPage::showOrder() {
    // Shrinking to the header row alone clears the previous post's people before the grid is
    // refilled.
    m_grid->setRows(1);
    m_grid->setColumns(3);
    const char* const headers[3] = {"序号", "人员值班顺序", "ID"};
    const int widths[3] = {60, 120, 40};
    for (int c = 0; c < 3; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(headers[c]));
        m_grid->setColumnWidthPx(c, widths[c]);
    }
    const int postId = m_post->currentIndex() >= 0 ? m_post->currentData().toInt() : -1;
    const RotationRecord saved = m_store.rotation(postId);
    QList<QPair<int, QString>> people;
    // A saved order is split into parallel name and ID lists. If there are fewer IDs than names,
    // the extra names get ID 0. For example, names A→B→C with IDs 3→5 give C the ID 0, shown as an
    // empty cell.
    if (saved.isSet()) {
        m_order->setPlainText(saved.names);
        const QStringList names = TextLists::splitArrow(saved.names);
        const QStringList ids = TextLists::splitArrow(saved.ids);
        for (int i = 0; i < names.size(); ++i)
            people.append({i < ids.size() ? ids[i].toInt() : 0, names[i]});
    } else {
        // With no saved order, the text box shows a hint naming the post, and the grid starts from
        // the post's staff.
        m_order->setPlainText(kNoOrder.arg(m_post->currentText()));
        people = m_store.staffOfPost(postId);
    }
    // The drop-down list is rebuilt from the same people, so a row can be changed only to someone
    // already in this order.
    m_grid->clearListItems();
    m_grid->setRows(1 + people.size());
    for (int i = 0; i < people.size(); ++i) {
        const auto& [id, name] = people[i];
        m_grid->setCell(i + 1, 0, CellGrid::TextCell, i + 1);
        m_grid->setText(i + 1, 1, name);
        m_grid->setText(i + 1, 2, id > 0 ? QString::number(id) : QString());
        m_grid->addListItem(name, id);
    }
    m_grid->setColumnType(1, CellGrid::ListColumn);
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 2, CellGrid::AlignCentre);
}

// When a name is picked for the cursor row, that person's ID is written into column 2. An ID of 0
// or less empties the cell.
void RotationPage::nameChosen(const QString&, const QVariant& id) {
    const int r = m_grid->cursorRow();
    if (r >= 1)
        m_grid->setText(r, 2, id.toInt() > 0 ? QString::number(id.toInt()) : QString());
}

void RotationPage::save() {
    // People are told apart by ID, so two colleagues who share a name can both stand in one order.
    QStringList names;
    QStringList ids;
    QSet<QString> seen;
    bool duplicate = false;
    for (int r = 1; r < m_grid->rowCount(); ++r) {
        const QString name = m_grid->text(r, 1);
        const QString id = m_grid->text(r, 2);
        // A row without an ID is keyed by its name, so two rows with the same name and no ID count
        // as duplicates.
        const QString key = id.isEmpty() ? QStringLiteral("name:") + name : QStringLiteral("id:") + id;
        // The loop keeps going after a duplicate is found. The built lists are then discarded by
        // the early return.
        duplicate = duplicate || seen.contains(key);
        seen.insert(key);
        names << name;
        ids << id;
    }
    if (duplicate) {
        MessageBox::show(kTitleWide, kDuplicate, 64);
        return;
    }
    // With no post selected, nothing is saved and the failure message is shown.
    if (m_post->currentIndex() >= 0 &&
        m_store.saveRotation(m_post->currentData().toInt(), TextLists::joinArrow(names),
                             TextLists::joinArrow(ids))) {
        MessageBox::show(kTitleAscii, kOrderSaved, 64);
        // After a successful save, the text box shows the new arrow-joined order in place of any
        // hint.
        m_order->setPlainText(TextLists::joinArrow(names));
    } else {
        MessageBox::show(kTitleAscii, kOrderFailed, 64);
    }
}
