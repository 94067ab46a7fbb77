/*
 * Edits the order in which staff take turns on a chosen post. fillPosts fills the post box and
 * shows the first post's order. showOrder reads the saved rotation and builds m_rows as ID and
 * name pairs, either from the saved order or, when none is set, from the post's staff. It also
 * offers those same people as the list choices in column 1. nameChosen replaces one row with a
 * person picked from that list, and save checks for repeats before writing the names and IDs
 * together with m_loadedIds, the IDs as they were read.
 */
#include "RotationPage.h"
#include "core/history/History.h"

#include "core/masterdata/TextLists.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
const QString kNoOrder =
    QStringLiteral("【%1】还没设置排班顺序,请在排班列表中设置后选择〖保存值班人员顺序〗");
const QString kDuplicate = QStringLiteral("检测到重复的值班人员信息，请检查！");
const QString kOrderSaved = QStringLiteral("你所设置值班人员排班顺序已成功保存!");
const QString kOrderFailed = QStringLiteral("你所设置值班人员排班顺序保存失败!");
const QString kOrderHint =
    QStringLiteral("操作提示：\r\n\r\n    1、选择需设置的值班岗位\r\n\r\n    "
                   "2、双击值班人员列表，调整值班人员顺序，调\r\n\r\n整完毕后选择"
                   "“保存值班人员顺序”。\r\n\r\n    3、请注意值班人员列表人员不能重复。");
// A user made 查看 elsewhere is told why the save failed; other failures keep the window's own text.
QString withRefusal(const QString& failed, const QString& why) {
    return why == History::kNoLongerAdministrator ? failed + QLatin1Char('\n') + why : failed;
}
} // namespace

RotationPage::RotationPage(Database& db, QWidget* parent) : QWidget(parent), m_store(db) {
    auto* postLabel = Widgets::label(this, QStringLiteral("标签_值班岗位"), QStringLiteral("值班岗位"));
    m_post = Widgets::combo(this, QStringLiteral("组合框1"), QStringLiteral("值班岗位"));
    m_post->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    postLabel->setBuddy(m_post);
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格1"));
    m_grid->setAccessibleName(QStringLiteral("人员值班顺序"));
    m_grid->setFixedRows(1);
    m_grid->setFixedColumns(1);
    auto* orderLabel = Widgets::label(this, QStringLiteral("标签_值班顺序"), QStringLiteral("值班顺序"));
    m_order = new QPlainTextEdit(this);
    m_order->setObjectName(QStringLiteral("编辑框_值班顺序"));
    m_order->setAccessibleName(QStringLiteral("值班顺序"));
    m_order->setMinimumHeight(54);
    orderLabel->setBuddy(m_order);
    auto* hint = Widgets::label(this, QStringLiteral("标签_操作提示"), kOrderHint);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    auto* save = Widgets::button(this, QStringLiteral("按钮2"), QStringLiteral("保存值班人员排序"));
    save->setMinimumSize(168, 30);

    // The order grid widens with the longest name it holds; the order text and the hint take the rest.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 6, 4, 4);
    auto* left = new QVBoxLayout;
    auto* postRow = new QHBoxLayout;
    postRow->addWidget(postLabel);
    postRow->addWidget(m_post, 1);
    left->addLayout(postRow);
    left->addWidget(m_grid, 1);
    page->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(orderLabel);
    right->addWidget(m_order, 1);
    right->addWidget(hint);
    right->addStretch(1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(save);
    right->addLayout(saveRow);
    page->addLayout(right, 1);
    // activated fires only for the user's choice; fillPosts calls showOrder itself.
    connect(m_post, &QComboBox::activated, this, &RotationPage::showOrder);
    // A pick in the list column replaces that row's person.
    connect(m_grid, &CellGrid::listItemSelected, this, &RotationPage::nameChosen);
    connect(save, &QPushButton::clicked, this, &RotationPage::save);
    ViewOnly::disableWrites(db.viewOnly(), {save});
}

void RotationPage::fillPosts(const QList<PostRecord>& posts) {
    m_post->clear();
    for (const PostRecord& p : posts)
        m_post->addItem(p.name, p.id);
    // The first post is chosen when any exist; with none, index -1 makes showOrder read postId -1.
    m_post->setCurrentIndex(m_post->count() > 0 ? 0 : -1);
    showOrder();
}

void RotationPage::showOrder() {
    // Shrinking to the header row drops the old rows before the grid is rebuilt.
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
    // Kept so that save can pass the store the IDs as they were read.
    m_loadedIds = saved.ids;
    m_rows.clear();
    if (saved.isSet()) {
        m_order->setPlainText(saved.names);
        const QStringList names = TextLists::splitArrow(saved.names);
        const QStringList ids = TextLists::splitArrow(saved.ids);
        // Names and IDs are paired by position; three names with only two IDs give the third row
        // ID 0.
        for (int i = 0; i < names.size(); ++i)
            m_rows.append({i < ids.size() ? ids[i].toInt() : 0, names[i]});
    } else {
        m_order->setPlainText(kNoOrder.arg(m_post->currentText()));
        m_rows = m_store.staffOfPost(postId);
    }
    // The list choices are exactly the people in the order as read, so a pick can only reorder or
    // repeat them.
    m_grid->clearListItems();
    m_grid->setRows(1 + m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setCell(i + 1, 0, CellGrid::TextCell, i + 1);
        showRow(i);
        m_grid->addListItem(m_rows[i].second, m_rows[i].first);
    }
    m_grid->setColumnType(1, CellGrid::ListColumn);
    // IDs come from the chosen person only.
    m_grid->setReadOnly(1, 2, m_grid->rowCount() - 1, 2, true);
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 2, CellGrid::AlignCentre);
    showAllColumns();
}

void RotationPage::showAllColumns() {
    m_grid->fitColumnsToContents(true);
    // The grid widens to its content width, so the longest name is shown uncut.
    Widgets::growToShow(m_grid, {m_grid->contentWidth(), 0});
}

void RotationPage::showRow(int index) {
    const auto& [id, name] = m_rows[index];
    m_grid->setText(index + 1, 1, name);
    m_grid->setCellData(index + 1, 1, id);
    // A row with no ID, 0, shows an empty ID cell.
    m_grid->setText(index + 1, 2, id > 0 ? QString::number(id) : QString());
}

void RotationPage::nameChosen(int row, const QString& name, const QVariant& id) {
    // The header row and rows beyond m_rows are ignored.
    if (row < 1 || row > m_rows.size())
        return;
    m_rows[row - 1] = {id.toInt(), name};
    showRow(row - 1);
    showAllColumns();
}

void RotationPage::save() {
    // People are told apart by ID, so two colleagues who share a name can both stand in one order.
    QStringList names;
    QStringList ids;
    QSet<QString> seen;
    bool duplicate = false;
    for (const auto& [id, name] : m_rows) {
        // Rows with IDs are compared by ID and rows without one by name: the same name under IDs 3
        // and 7 passes, and the same name twice with no ID is a repeat.
        const QString key = id > 0 ? QStringLiteral("id:%1").arg(id) : QStringLiteral("name:") + name;
        // The loop runs to the end, so names and ids are complete even when a repeat was found.
        duplicate = duplicate || seen.contains(key);
        seen.insert(key);
        names << name;
        ids << (id > 0 ? QString::number(id) : QString());
    }
    if (duplicate) {
        MessageBox::information(kDuplicate);
        return;
    }
    // With no post chosen, nothing is written and the failure text is shown.
    const bool chosen = m_post->currentIndex() >= 0;
    if (chosen && m_store.saveRotation(m_post->currentData().toInt(), TextLists::joinArrow(names),
                                       TextLists::joinArrow(ids), m_loadedIds)) {
        MessageBox::information(kOrderSaved, MessageBox::Title::Ascii);
        // After a save, the order text and m_loadedIds reflect what was just written, so the next
        // save compares against it.
        m_order->setPlainText(TextLists::joinArrow(names));
        m_loadedIds = TextLists::joinArrow(ids);
    } else if (chosen && m_store.changedElsewhere()) {
        MessageBox::warning(kOrderFailed + QLatin1Char('\n') + m_store.lastError(), MessageBox::Title::Ascii);
        // The order stored elsewhere is read again and replaces the rows on screen.
        showOrder();
    } else {
        MessageBox::information(withRefusal(kOrderFailed, m_store.lastError()), MessageBox::Title::Ascii);
    }
}
