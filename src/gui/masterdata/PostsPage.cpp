/*
 * Edits the duty posts: the grid lists them, the fields beside it edit one post, and the notes and
 * fee history run along the bottom. A cursor move in the grid loads that post into the editor,
 * recording its ID in m_editorId and its record as read in m_loaded. modify builds a PostRecord
 * from the fields and hands it to the store together with m_loaded and the chosen effective date.
 * After a save or a change made elsewhere, fillGrid refills the list and keeps the cursor on the
 * post in the editor. The enabled-only check box is stored as a setting and read back at
 * construction.
 */
#include "PostsPage.h"
#include "core/history/History.h"

#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kPostSaved = QStringLiteral("值班岗位及值班费用信息修改成功!");
const QString kPostFailed = QStringLiteral("值班岗位及值班费用信息修改失败!");
const QString kEnabledSection = QStringLiteral("启用控制");
const QString kEnabledKey = QStringLiteral("数值");
const QString kFeesFromLabel = QStringLiteral("执行日期");
const QString kFeesFromTip =
    QStringLiteral("修改的值班费用和奖金提取从这一天起执行，此前的值班仍按原来的费用统计");
const QString kHistoryLine = QStringLiteral("%1起：值班费用 %2，奖金提取 %3");
const QString kBadAmount = QStringLiteral("值班费用和奖金提取须是数字，最多到分（两位小数）。");
const QString kPatternLabel = QStringLiteral("排班规律");
const QString kPatternTip =
    QStringLiteral("每天：每天都排班\n工作日：周一至周五（法定节假日除外）及调休上班日\n"
                   "周末及节假日：周六、周日（调休上班日除外）及法定节假日\n仅节假日：只在法定节假日排班");
// A user made 查看 elsewhere is told why the save failed; other failures keep the window's own text.
QString withRefusal(const QString& failed, const QString& why) {
    // Only the exact not-administrator text is appended; any other reason is dropped and the plain
    // failure text is shown.
    return why == History::kNoLongerAdministrator ? failed + QLatin1Char('\n') + why : failed;
}
} // namespace

PostsPage::PostsPage(Database& db, QWidget* parent) : QWidget(parent), m_store(db) {
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_值班模式"));
    m_grid->setAccessibleName(QStringLiteral("值班岗位列表"));
    m_grid->setFixedRows(1);
    // The fixed first column is the row number, so a cursor never rests on it.
    m_grid->setFixedColumns(1);
    m_enabledOnly =
        Widgets::check(this, QStringLiteral("选择框_显示控制"), QStringLiteral("只显示已启用的岗位"));
    // Only the stored text "1" checks the box; any other value, a missing one included, leaves it
    // unchecked.
    m_enabledOnly->setChecked(readSetting(kEnabledSection, kEnabledKey) == QStringLiteral("1"));

    // names, labels and edits are parallel arrays: entry i is the object name, label text and
    // member of one field.
    const char* const names[3] = {"编辑框_值班岗位", "编辑框_值班费用", "编辑框_奖金分配"};
    const char* const labels[3] = {"值班岗位", "值班费用", "奖金分配提取金额"};
    QLineEdit** edits[3] = {&m_name, &m_fee, &m_bonus};
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(2);
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::fromUtf8(labels[i]);
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(text), text);
        *edits[i] = Widgets::edit(this, QString::fromUtf8(names[i]), text);
        l->setBuddy(*edits[i]);
        fields->addWidget(l, i, 0);
        fields->addWidget(*edits[i], i, 1);
    }
    auto* patternLabel = Widgets::label(this, QStringLiteral("标签_排班规律"), kPatternLabel);
    m_pattern = Widgets::combo(this, QStringLiteral("组合框_排班规律"), kPatternLabel);
    patternLabel->setBuddy(m_pattern);
    fields->addWidget(patternLabel, 3, 0);
    fields->addWidget(m_pattern, 3, 1);
    for (PostPattern pattern : allPostPatterns())
        m_pattern->addItem(postPatternText(pattern), int(pattern));
    m_pattern->setToolTip(kPatternTip);
    // A changed fee asks from which day it holds: the first day of next month unless the user says otherwise.
    auto* fromLabel = Widgets::label(this, QStringLiteral("标签_执行日期"), kFeesFromLabel);
    const QDate today = Clock::today();
    // Today's month is taken back to its 1st and moved on one month, so any day of a month gives
    // the 1st of the next one, and December rolls over to January of the following year.
    m_feesFrom = new QDateEdit(QDate(today.year(), today.month(), 1).addMonths(1), this);
    m_feesFrom->setObjectName(QStringLiteral("日期框_执行日期"));
    m_feesFrom->setAccessibleName(kFeesFromLabel);
    m_feesFrom->setCalendarPopup(true);
    m_feesFrom->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_feesFrom->setToolTip(kFeesFromTip);
    fromLabel->setBuddy(m_feesFrom);
    // The fee and bonus fields are limited to number characters; modify still parses them and
    // refuses amounts that do not fit.
    Widgets::allowNumberCharacters(m_fee);
    Widgets::allowNumberCharacters(m_bonus);
    m_enabled = Widgets::check(this, QStringLiteral("选择框_启用否"), QStringLiteral("启用本值班岗位"));
    auto* modify = Widgets::button(this, QStringLiteral("超级按钮_修改记录"), QStringLiteral("修改记录"));
    auto* quit = Widgets::button(this, QStringLiteral("超级按钮_退出编辑"), QStringLiteral("退出编辑"));
    auto* vertical =
        Widgets::label(this, QStringLiteral("标签_值班注意事项"), QStringLiteral("值\n班\n注\n意\n事\n项"));
    vertical->setAlignment(Qt::AlignCenter);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("编辑框_注意事项"));
    m_notes->setAccessibleName(QStringLiteral("值班注意事项"));
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The grid takes what the editor beside it leaves; the notes run along the whole bottom.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    auto* editor = new QVBoxLayout;
    editor->setSpacing(2);
    editor->addWidget(m_enabledOnly);
    editor->addLayout(fields);
    editor->addWidget(m_enabled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify);
    buttons->addWidget(quit);
    editor->addLayout(buttons);
    editor->addStretch(1);
    top->addLayout(editor);
    // The grid and editor take three parts of the height and the notes and history two.
    page->addLayout(top, 3);
    m_history = new QListWidget(this);
    m_history->setObjectName(QStringLiteral("列表框_费用历史"));
    m_history->setAccessibleName(QStringLiteral("值班费用历史"));
    // The day a change takes effect sits over the amounts the post has had, beside the notes.
    auto* fees = new QVBoxLayout;
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(fromLabel);
    fromRow->addWidget(m_feesFrom, 1);
    fees->addLayout(fromRow);
    fees->addWidget(m_history, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(vertical);
    bottom->addWidget(m_notes, 1);
    bottom->addLayout(fees, 1);
    page->addLayout(bottom, 2);

    connect(m_grid, &CellGrid::cursorMoved, this, &PostsPage::loadEditor);
    connect(modify, &QPushButton::clicked, this, &PostsPage::modify);
    // In a view-only session the modify button is disabled; quit and the enabled-only filter stay
    // usable.
    ViewOnly::disableWrites(db.viewOnly(), {modify});
    // Closes the top-level window that holds this page, not only the page.
    connect(quit, &QPushButton::clicked, this, [this] { window()->close(); });
    // clicked fires only for the user's clicks; the grid is refilled first and the choice is then
    // stored as "1" or "0".
    connect(m_enabledOnly, &QCheckBox::clicked, this, [this](bool on) {
        fillGrid();
        writeSetting(kEnabledSection, kEnabledKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void PostsPage::fillGrid() {
    static const char* const headers[7] = {"序号", "值班岗位",   "值班费用", "奖金提取",
                                           "ID",   "启用本岗位", "排班规律"};
    static const int widths[7] = {36, 70, 60, 60, 0, 70, 82};
    // The enabled-only choice is passed to the store, so hidden posts are not in m_rows at all.
    m_rows = m_store.posts(m_enabledOnly->isChecked());
    const bool blocked = m_grid->blockSignals(true);
    // The cursor keeps its column across the refill, but never lands on the fixed column 0.
    const int cursorColumn = std::max(1, m_grid->cursorColumn());
    m_grid->setRows(0);
    m_grid->setRows(1 + m_rows.size());
    m_grid->setColumns(7);
    for (int c = 0; c < 7; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(headers[c]));
        m_grid->setColumnWidthPx(c, widths[c]);
    }
    m_grid->setColumnHidden(4, true);
    // Column 5 shows the enabled flag as a check box.
    m_grid->setColumnType(5, CellGrid::CheckColumn);
    int editorRow = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PostRecord& p = m_rows[i];
        const int r = i + 1;
        m_grid->setCell(r, 0, CellGrid::TextCell, r);
        m_grid->setText(r, 1, p.name);
        m_grid->setNumber(r, 2, p.fee);
        m_grid->setNumber(r, 3, p.bonus);
        m_grid->setCell(r, 4, CellGrid::TextCell, p.id);
        m_grid->setCheck(r, 5, p.enabled);
        m_grid->setText(r, 6, postPatternText(p.pattern));
        // Matched by ID, not by row, because the refill can move or drop posts.
        if (m_editorId != 0 && p.id == m_editorId)
            editorRow = r;
    }
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 6, CellGrid::AlignCentre);
    m_grid->fitColumnsToContents(true); // a long post name widens its column, never cut
    // The cursor follows the post the editor shows, wherever the refill put it; a post the refill left out
    // takes the editor with it, so that a modify can never land on the post that took its row.
    if (editorRow > 0) {
        m_grid->setCursor(editorRow, cursorColumn);
        m_grid->scrollToItem(m_grid->item(editorRow, cursorColumn));
    } else {
        m_grid->setCursor(-1, -1);
        clearEditor();
    }
    m_grid->blockSignals(blocked);
}

void PostsPage::loadEditor() {
    const int r = m_grid->cursorRow();
    // A cursor on the header row or beyond the listed posts leaves the editor as it is.
    if (r < 1 || r > m_rows.size())
        return;
    const PostRecord& p = m_rows[r - 1];
    // The copy is what modify compares against when saving.
    m_loaded = p;
    m_fee->setText(NumberText::ofDouble(p.fee));
    m_name->setText(p.name);
    m_bonus->setText(NumberText::ofDouble(p.bonus));
    m_enabled->setChecked(p.enabled);
    m_pattern->setCurrentIndex(m_pattern->findData(int(p.pattern)));
    // The notes are read from the store for this post.
    m_notes->setPlainText(m_store.postNotes(p.id));
    // m_editorId is set before fillHistory, which reads it.
    m_editorId = p.id;
    fillHistory();
}

// The amounts the post has had, newest first, each with the day it took effect.
void PostsPage::fillHistory() {
    m_history->clear();
    // With no post in the editor the history list stays empty.
    if (m_editorId == 0)
        return;
    for (const DatedPostFee& f : m_store.feeHistory(m_editorId))
        m_history->addItem(kHistoryLine.arg(f.from.toString(QStringLiteral("yyyy年M月d日")),
                                            NumberText::fenText(f.fee), NumberText::fenText(f.bonus)));
}

void PostsPage::clearEditor() {
    // Clearing the ID first makes fillHistory empty the history list and makes modify do nothing
    // until another post is loaded.
    m_editorId = 0;
    m_name->clear();
    m_fee->clear();
    m_bonus->clear();
    m_enabled->setChecked(false);
    m_pattern->setCurrentIndex(-1);
    m_notes->clear();
    fillHistory();
}

void PostsPage::modify() {
    // Needs both a cursor on a post row and a post in the editor.
    if (m_grid->cursorRow() < 1 || m_editorId == 0)
        return;
    PostRecord p;
    p.id = m_editorId;
    p.name = m_name->text();
    p.enabled = m_enabled->isChecked();
    p.pattern = postPatternFromInt(m_pattern->currentData().toInt());
    p.notes = m_notes->toPlainText();
    qint64 fee = 0;
    qint64 bonus = 0;
    // && stops at the first field that fails; bonus then stays 0.
    const bool numbers =
        NumberText::parseFen(m_fee->text(), &fee) && NumberText::parseFen(m_bonus->text(), &bonus);
    // The amounts are held in fen while parsing and converted to yuan for the record.
    p.fee = NumberText::yuanOf(fee);
    p.bonus = NumberText::yuanOf(bonus);
    if (!numbers) {
        MessageBox::information(kPostFailed + QLatin1Char('\n') + kBadAmount, MessageBox::Title::Ascii);
        return;
    }
    // The store gets the post as it was read and the day from which changed fees apply.
    if (m_store.updatePost(p, m_loaded, m_feesFrom->date())) {
        MessageBox::information(kPostSaved, MessageBox::Title::Ascii);
        fillGrid();
        loadEditor();
    } else if (m_store.changedElsewhere()) {
        MessageBox::warning(kPostFailed + QLatin1Char('\n') + m_store.lastError(), MessageBox::Title::Ascii);
        fillGrid();
        loadEditor();
    } else {
        // Other failures show only the window's own text, plus the reason when the user is no
        // longer an administrator.
        MessageBox::information(withRefusal(kPostFailed, m_store.lastError()), MessageBox::Title::Ascii);
    }
}
