/*
 * Shows saved duty records as a tree of year, month and post nodes beside a week-band calendar
 * grid of one post's month, and runs the day details, day adjustment, two-day swap, month
 * deletion, printing, PDF export and sheet import from it. buildTree reads the years, and the
 * months of the years in view, in one read; fillYear reads any other year when it is expanded.
 * Choosing a depth-4 post node calls showMonth, which reads the whole month and then sets
 * m_postId, m_postName and m_monthStart. The grid actions read those fields, and showNoMonth
 * resets them so that printing, saving and swapping refuse to run. Grid rows 0 and 1 hold the
 * caption and the weekday names; from row 2 each week takes two rows, the even day-number row
 * above the odd person row.
 */
#include "RecordsPage.h"

#include "DutyAdjustWindow.h"
#include "RotaImportWindow.h"
#include "core/scheduling/CalendarMarks.h"
#include "core/scheduling/Lunar.h"
#include "core/storage/SheetFile.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QHeaderView>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTextDocument>
#include <QTreeWidget>

namespace {
// Used as the title while no post-month is shown, and as the message when printing or saving is
// asked for without one.
const QString kChoosePost = QStringLiteral("请在左边树形框中选择相应的值班岗位");
const QString kTreeTip = QStringLiteral(
    "操作提示:\r\n\r\n1、右键单击值班岗位删除本月值班记录！\r\n\r\n2、双击值班人员可以修改当日值班人员！");
const QString kGridHint =
    QStringLiteral("双击姓名进入值班调整窗口,然后双击『调整后值班人员』右边即可修改值班人员.");
// In deleteMonth, %1, %2 and %3 take the year node's text, the month node's text and the post
// name.
const QString kAskDelete = QStringLiteral("你确认要删除%1%2〖%3〗的值班记录吗，删除后将不能恢复?");
const QString kDeleted = QStringLiteral("%1%2〖%3〗的值班记录删除成功!");
const QString kDeleteFailed = QStringLiteral("%1%2〖%3〗的值班记录删除失败!");
// Title after a deletion when the post has no month left to move to.
const QString kNoRecords = QStringLiteral("%1%2%3已无值班记录");
const QString kSwapChoose =
    QStringLiteral("请先选择要换班的两天：单击第一天的值班人员，按住Ctrl键再单击第二天的，然后选择“换班”。");
const QString kSwapNobody = QStringLiteral("所选的日子没有值班记录，不能换班。");
const QString kSwapSamePerson = QStringLiteral("所选的两天是同一个人值班，不需要换班。");
const QString kSwapped = QStringLiteral("你成功将〖%1〗%2与%3的值班人员互换！");
const QString kSwapChanged = QStringLiteral("〖%1〗%2的值班记录已在其它窗口调整或删除，没有换班。");
// %4 takes the duty store's last error.
const QString kSwapFailed = QStringLiteral("〖%1〗%2与%3换班失败，值班记录没有改变：%4");
const QString kRecordsRead = QStringLiteral("值班记录");
const QString kMonthRead = QStringLiteral("〖%1〗%2年%3月的值班记录");
// Shown when a read fails, so that an empty tree or grid is not taken for a month without duties.
const QString kUnread = QStringLiteral("值班记录没有读取，这里不显示（这不表示没有记录）");
const QString kDayUnread = QStringLiteral("这一天的值班情况没有读取：%1");
const QColor kLightBlue(170, 215, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kLines(0, 136, 255);
// These two colour a person cell whose person is on leave that day.
const QColor kConflictBack(255, 205, 205);
const QColor kConflictText(176, 0, 0);
// Index 0 is Sunday, so columns 0 and 6 are the weekend columns painted red in the header and in
// the print.
const char* const kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// Counts the node and its ancestors. Root is 1, year 2, month 3 and post 4; null is 0. For a post
// node the loop climbs month, year and root, so it returns 4.
int nodeDepth(const QTreeWidgetItem* node) {
    int d = 1;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++d;
    return node ? d : 0;
}

// The number under Qt::UserRole is the year, the month number or the post ID, depending on depth.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int value) {
    auto* node = new QTreeWidgetItem(parent, {text});
    node->setData(0, Qt::UserRole, value);
    return node;
}

// A null node reads as 0, so a lookup on a missing node gives a value no year, month or post has.
int value(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toInt() : 0;
}

// Set on a year node once its months have been read.
constexpr int kFilledRole = Qt::UserRole + 1;

// Returns the first child holding wanted. A null parent gives null, which lets deleteMonth chain
// lookups without checking each step.
QTreeWidgetItem* childWithValue(QTreeWidgetItem* parent, int wanted) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (value(parent->child(i)) == wanted)
            return parent->child(i);
    return nullptr;
}
} // namespace

// Builds the title, grid, button strip and delete menu, and wires the tree and grid signals. The
// stores are built on the same Database that the reads go through.
RecordsPage::RecordsPage(Database& db, const AppContext& context, QTreeWidget* tree, QWidget* parent)
    : QWidget(parent), m_db(db), m_context(context), m_store(db), m_holidays(db), m_leaves(db), m_tree(tree) {
    m_title = Widgets::label(this, QStringLiteral("标签_值班标签"), kChoosePost, QRect());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(
        QStringLiteral("font-size:18px;font-weight:bold;color:#1f5a94;background:#dbe8f5;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_值班表格"));
    m_grid->setAccessibleName(QStringLiteral("值班日历"));
    m_grid->horizontalHeader()->setDefaultSectionSize(65);
    m_grid->setFixedRows(2);
    m_grid->setColumns(7);
    m_grid->setRows(1);
    // Set once: a style sheet set again restyles the whole grid, which showing a month must not pay for.
    m_grid->setLineColour(kLines);
    m_strip = new QFrame(this);
    m_strip->setObjectName(QStringLiteral("外形框_打印表格"));
    m_strip->resize(600, 40);
    m_hint = Widgets::label(m_strip, QStringLiteral("标签_操作提示标签"), QString(), QRect(8, 8, 600, 24));
    m_hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    auto* swap = Widgets::button(m_strip, QStringLiteral("按钮_换班"), QStringLiteral("换班"), QRect());
    swap->setToolTip(QStringLiteral("单击一天的值班人员，按住Ctrl键再单击另一天的，然后换班"));
    auto* print = Widgets::button(m_strip, QStringLiteral("按钮_打印值班表"),
                                  QStringLiteral("打印本月值班表"), QRect());
    auto* pdf =
        Widgets::button(m_strip, QStringLiteral("按钮_保存PDF"), QStringLiteral("保存为PDF"), QRect());
    print->setObjectName(QStringLiteral("按钮_打印值班表"));
    auto* import = Widgets::button(m_strip, QStringLiteral("按钮_从Excel导入值班"),
                                   QStringLiteral("从Excel导入值班"), QRect());
    connect(import, &QPushButton::clicked, this, &RecordsPage::importFromFile);
    connect(print, &QPushButton::clicked, this, &RecordsPage::printMonth);
    connect(pdf, &QPushButton::clicked, this, &RecordsPage::savePdf);
    // Two days are picked for a swap with Ctrl held, as in the department's month sheet.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(swap, &QPushButton::clicked, this, &RecordsPage::swapDays);

    m_menu = new QMenu(QStringLiteral("删除记录"), this);
    m_menu->setObjectName(QStringLiteral("删除记录"));
    m_menu->addAction(QStringLiteral("删除本岗位值班记录"), this, &RecordsPage::deleteMonth);
    // The swap and import buttons and the menu's delete action are the writing controls handed to
    // ViewOnly::disableWrites; print and PDF are not.
    ViewOnly::disableWrites(context.viewOnly, QList<QWidget*>{swap, import});
    ViewOnly::disableWrites(context.viewOnly, m_menu->actions());
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { nodeChanged(node); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &RecordsPage::fillYear);
    // The right-clicked node becomes current first, so deleteMonth acts on the node under the
    // cursor. For a post node this also shows its month through currentItemChanged. The menu pops
    // up only over post nodes.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* node = m_tree->itemAt(pos);
        if (!node)
            return;
        m_tree->setCurrentItem(node);
        if (nodeDepth(node) == 4)
            m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    // A cursor move refreshes the details without numbering the list; a click numbers it and
    // passes true on to dayDuties.
    connect(m_grid, &CellGrid::cursorMoved, this, [this] { showDayDetails(false); });
    connect(m_grid, &CellGrid::clickedAt, this, [this] { showDayDetails(true); });
    connect(m_grid, &CellGrid::doubleClickedCell, this, &RecordsPage::adjustDay);
}

// The buttons are right-aligned at 125 px steps and the hint gets the space left of them. Example:
// a 600 px strip with four buttons gives left = 100, so the hint is 90 px wide and the buttons sit
// at 100, 225, 350 and 475.
void RecordsPage::placeControls(const QRect& title, const QRect& grid, const QRect& strip) {
    m_title->setGeometry(title);
    m_grid->setGeometry(grid);
    m_strip->setGeometry(strip);
    const int w = strip.width();
    auto buttons = m_strip->findChildren<QPushButton*>();
    const int left = w - int(buttons.size()) * 125;
    m_hint->setGeometry(8, 8, std::max(0, left - 10), 24);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(std::max(0, left + i * 125), 6, 118, 28);
    // Row heights and column widths follow the grid's size, so a shown month is reformatted
    // whenever the grid is placed again.
    if (m_grid->rowCount() > 1)
        applyFormats();
}

// Empties the calendar back to one row before rebuilding the tree. The chosen post is then chosen
// again by buildTree where it still exists.
void RecordsPage::openBrowser() {
    m_grid->clearSpans();
    m_grid->setRows(1);
    m_grid->setColumns(7);
    m_title->setText(kChoosePost);
    buildTree();
}

// The tree is read afresh each time the page opens; the years and months the user had opened, and the
// post and month chosen, are opened and chosen again where they still exist. Only the years in view get
// their months: the newest, the ones open and the one chosen; any other is filled when it is opened, so
// opening the records costs the same however many years they span.
void RecordsPage::buildTree() {
    // Collects the open years and months of the old tree before it is cleared.
    QSet<QPair<int, int>> expanded; // (year, 0) or (year, month)
    QList<int> chosen;              // year, month, post
    if (QTreeWidgetItem* root = m_tree->topLevelItem(0)) {
        for (int y = 0; y < root->childCount(); ++y) {
            const QTreeWidgetItem* yearNode = root->child(y);
            if (yearNode->isExpanded())
                expanded.insert({value(yearNode), 0});
            for (int m = 0; m < yearNode->childCount(); ++m)
                if (yearNode->child(m)->isExpanded())
                    expanded.insert({value(yearNode), value(yearNode->child(m))});
        }
    }
    // Filled only when a post node is current. Otherwise chosen stays empty and no node is chosen
    // again.
    if (const QTreeWidgetItem* current = m_tree->currentItem(); nodeDepth(current) == 4)
        chosen = {value(current->parent()->parent()), value(current->parent()), value(current)};
    QTreeWidgetItem* again = nullptr;
    // The years, and the months of the years in view, in one read.
    const auto inView = [&](const QList<int>& years, int year) {
        return year == years.last() || expanded.contains({year, 0}) ||
               (!chosen.isEmpty() && chosen[0] == year);
    };
    QList<int> years;
    QHash<int, QList<RecordsTreeMonth>> months;
    // The map is cleared at the start of the lambda, so a repeated run begins from empty and does
    // not keep months from an earlier attempt.
    const bool read = ReadRetry::run(m_db, m_context, kRecordsRead, [&] {
        m_db.readTogether([&] {
            years = m_store.recordYears();
            months.clear();
            for (const int year : years)
                if (inView(years, year))
                    months.insert(year, m_store.recordsYear(year));
        });
    });

    // Signals stay off while nodes are cleared, added and expanded, so currentItemChanged and
    // itemExpanded do not reach nodeChanged or fillYear on a half-built tree.
    const bool blocked = m_tree->blockSignals(true);
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {m_context.unitName + QStringLiteral("值班记录")});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    if (!read) {
        // Unread, the tree would look like a department without records.
        years.clear();
        root->setToolTip(0, kUnread);
        showNoMonth(kUnread);
    }
    for (const int year : years) {
        QTreeWidgetItem* yearNode = addNode(root, QStringLiteral("%1年").arg(year), year);
        const bool open = expanded.contains({year, 0});
        if (inView(years, year)) {
            addMonths(yearNode, months.value(year));
            for (int m = 0; m < yearNode->childCount(); ++m) {
                QTreeWidgetItem* monthNode = yearNode->child(m);
                monthNode->setExpanded(expanded.contains({year, value(monthNode)}));
                for (int p = 0; p < monthNode->childCount(); ++p)
                    if (chosen == QList<int>{year, value(monthNode), value(monthNode->child(p))})
                        again = monthNode->child(p);
            }
        } else {
            // An unread year has no children. The forced indicator still lets the user expand it,
            // which calls fillYear.
            yearNode->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        yearNode->setExpanded(open);
    }
    root->setExpanded(true);
    m_tree->blockSignals(blocked);
    applyFormats();
    if (again) {
        // Chosen as a click would: the month is shown again.
        m_tree->setCurrentItem(again);
        m_tree->scrollToItem(again);
    }
}

// A year node's months and their posts, read when the node is first needed.
void RecordsPage::fillYear(QTreeWidgetItem* yearNode) {
    // Only year nodes (depth 2) are filled, and only once. A null node has depth 0 and returns
    // here, which deleteMonth relies on.
    if (nodeDepth(yearNode) != 2 || yearNode->data(0, kFilledRole).toBool())
        return;
    QList<RecordsTreeMonth> months;
    if (!ReadRetry::run(m_db, m_context, QStringLiteral("%1年的值班记录").arg(value(yearNode)),
                        [&] { months = m_store.recordsYear(value(yearNode)); })) {
        // Left unfilled: opening the year again reads it again.
        const bool blocked = m_tree->blockSignals(true);
        yearNode->setExpanded(false);
        m_tree->blockSignals(blocked);
        return;
    }
    addMonths(yearNode, months);
}

void RecordsPage::addMonths(QTreeWidgetItem* yearNode, const QList<RecordsTreeMonth>& months) {
    // The filled flag stops later expansions from reading again. Dropping the forced indicator
    // means a year read with no months shows no arrow.
    yearNode->setData(0, kFilledRole, true);
    yearNode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    for (const RecordsTreeMonth& m : months) {
        QTreeWidgetItem* monthNode = addNode(yearNode, QStringLiteral("%1月").arg(m.month), m.month);
        for (const auto& [postId, name] : m.posts)
            addNode(monthNode, name, postId);
    }
}

// Choosing the root, a year or a month leaves the calendar unchanged.
void RecordsPage::nodeChanged(QTreeWidgetItem* node) {
    if (nodeDepth(node) == 4)
        showMonth(node);
}

// node must be a post node, since its parent is read as the month and its grandparent as the year.
// Example: February 2024 gives monthStart 1 February and, with 29 days, monthEnd 29 February.
void RecordsPage::showMonth(QTreeWidgetItem* node) {
    const int year = value(node->parent()->parent());
    const int month = value(node->parent());
    const int postId = value(node);
    // The month's days, holidays, leaves and the people on duty, each read once for the whole month.
    const QDate monthStart(year, month, 1);
    const QDate monthEnd = monthStart.addDays(monthStart.daysInMonth() - 1);
    QList<MonthCalendar::DayEntry> entries;
    HolidayCalendar holidays;
    QList<LeaveEntry> leaves;
    QList<DutyRecord> duties;
    if (!ReadRetry::run(m_db, m_context, kMonthRead.arg(node->text(0)).arg(year).arg(month), [&] {
            m_db.readTogether([&] {
                entries = m_store.monthEntries(postId, year, month);
                holidays = m_holidays.calendar(monthStart, monthEnd);
                leaves = m_leaves.leaves(monthStart, monthEnd);
                duties = m_store.dutiesInPeriod(monthStart, monthEnd, 0);
            });
        }))
        return showNoMonth(kUnread);
    // These fields are set only after a successful read, so they always describe the month on the
    // grid.
    m_postId = postId;
    m_postName = node->text(0);
    m_monthStart = monthStart;
    const MonthCalendar::Layout layout = MonthCalendar::place(monthStart, entries);
    // Holds only this post's duties. A day without a record looks up 0, and a second record for
    // the same day replaces the first.
    QHash<int, int> personOn; // day → person ID
    for (const DutyRecord& r : duties)
        if (r.postId == postId)
            personOn.insert(r.date.day(), r.staffId);

    // Signals stay off while the grid is rebuilt, so cursor and click signals do not reach
    // showDayDetails on a half-filled grid.
    const bool blocked = m_grid->blockSignals(true);
    m_grid->clearSpans();
    // Shrinking to the two header rows before clearing and growing back to layout.rowCount means
    // the week rows of the previous month are not carried over.
    m_grid->setRows(2);
    m_grid->clearContents();
    m_grid->setRows(layout.rowCount);
    // Row 0 becomes one cell across all seven columns. showDayDetails writes the caption into it
    // at (0,0).
    m_grid->mergeCells(0, 0, 0, 6);
    for (int c = 0; c < 7; ++c)
        m_grid->setText(1, c, QString::fromUtf8(kWeekdays[c]));
    m_grid->setTextColour(0, 0, 0, 0, kBlue);
    m_grid->setTextColour(1, 0, 1, 0, kRed);
    m_grid->setTextColour(1, 6, 1, 6, kRed);
    for (const MonthCalendar::Placed& p : layout.cells) {
        const QDate date(year, month, p.entry.day);
        const QString mark = CalendarMarks::dayMark(holidays, date);
        m_grid->setText(p.row, p.col,
                        mark.isEmpty() ? QString::number(p.entry.day)
                                       : QStringLiteral("%1 %2").arg(p.entry.day).arg(mark));
        // The day number is also kept as cell data, because the text may carry a holiday mark
        // after the number. dayAt and calendarHtml read the number from here.
        m_grid->setCellData(p.row, p.col, p.entry.day);
        m_grid->setText(p.row + 1, p.col, p.entry.name);
        // Holidays are red like weekends; a weekend worked in exchange is an ordinary working day.
        m_grid->setTextColour(p.row, p.col, p.row + 1, p.col,
                              holidays.isRestDay(date) ? kRed : QColor(Qt::black));
        // When the day's duty person has leave covering the date, the person cell is recoloured
        // and its tooltip gives the leave.
        if (const LeaveEntry* leave =
                CalendarMarks::leaveCovering(leaves, personOn.value(p.entry.day), date)) {
            m_grid->setTextColour(p.row + 1, p.col, p.row + 1, p.col, kConflictText);
            m_grid->setBackColour(p.row + 1, p.col, p.row + 1, p.col, kConflictBack);
            m_grid->item(p.row + 1, p.col)->setToolTip(CalendarMarks::leaveConflictText(*leave));
        }
    }
    m_grid->setReadOnly(0, 0, m_grid->rowCount() - 1, 6, true);
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 6, CellGrid::AlignCentre);
    // Formatted before signals are restored, so the finished grid is the first thing any signal
    // sees.
    applyFormats();
    m_grid->blockSignals(blocked);
    m_title->setText(node->parent()->parent()->text(0) + node->parent()->text(0) + node->text(0) +
                     QStringLiteral("值班安排表"));
    m_tree->setToolTip(kTreeTip);
    m_hint->setText(kGridHint);
}

// Column widths come from the grid's width and week-row heights from its height and row count, so
// this runs again after any resize or row change. Row 0 is 30 px and row 1 is 40 px. Even rows
// from 2 on are day-number rows and odd rows are person rows with a larger font. The header rows,
// and day-number rows at index 10 or below, get the light-blue background.
void RecordsPage::applyFormats() {
    const int rows = m_grid->rowCount();
    const int h = m_grid->height();
    m_grid->horizontalHeader()->setDefaultSectionSize(
        std::max(1, MonthCalendar::columnWidth(m_grid->width())));
    for (int c = 0; c < 7 && c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidthPx(c, std::max(1, MonthCalendar::columnWidth(m_grid->width())));
    if (rows > 0)
        m_grid->setRowHeight(0, 30);
    if (rows > 1)
        m_grid->setRowHeight(1, 40);
    m_grid->setFontStyle(0, 0, 1, 6, 1);
    m_grid->setFontSize(0, 0, 1, 6, 15);
    m_grid->setBackColour(0, 0, 1, 6, kLightBlue);
    for (int i = 2; i < rows; ++i) {
        const bool dayRow = i % 2 == 0;
        m_grid->setRowHeight(i, std::max(1, dayRow ? MonthCalendar::dayRowHeight(h, rows)
                                                   : MonthCalendar::nameRowHeight(h, rows)));
        m_grid->setFontSize(i, 0, i, 6, dayRow ? 15 : 17);
        m_grid->setFontStyle(i, 0, i, 6, 1);
        if (dayRow && i <= 10)
            m_grid->setBackColour(i, 0, i, 6, kLightBlue);
    }
}

int RecordsPage::dayAt(int dayRow, int col) const {
    // A cell without a duty is no day for the actions below, as a blank one.
    if (m_grid->text(dayRow + 1, col).isEmpty())
        return 0;
    return m_grid->cellData(dayRow, col).toInt();
}

// Either row of a week band maps to its day-number row; for example a cursor on row 5 gives row 4.
// person is written even when the result is false. The result is true only for a cell that has a
// day and a person, with a month shown.
bool RecordsPage::cursorDay(int* day, QString* person) const {
    const int r = m_grid->cursorRow();
    const int c = m_grid->cursorColumn();
    if (r < 2 || c < 0 || !m_monthStart.isValid())
        return false;
    const int dayRow = r % 2 == 0 ? r : r - 1;
    *person = m_grid->text(dayRow + 1, c);
    *day = dayAt(dayRow, c);
    return *day > 0;
}

// Writes the date, the lunar date and the person into the caption cell, then lists the day's
// duties from the store in the grid's tooltip. A click numbers the entries and heads them with the
// unit name.
void RecordsPage::showDayDetails(bool fromClick) {
    int day = 0;
    QString person;
    if (!cursorDay(&day, &person))
        return;
    const QDate start = m_monthStart;
    const QDate date(start.year(), start.month(), day);
    const QString dateText = QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(day);
    m_grid->setText(0, 0,
                    QStringLiteral("%1   农历：%2  值班：%3")
                        .arg(dateText, lunarDateText(date, QStringLiteral("%Y年(%S)%M%D")), person));
    QString list;
    // If the read fails, the tooltip reports the database error instead of an empty list. The
    // caption has already been updated by then.
    const ReadCheck check(m_db);
    const auto duties = m_store.dayDuties(date, fromClick);
    if (check.failed())
        return m_grid->setToolTip(kDayUnread.arg(m_db.lastError()));
    for (int i = 0; i < duties.size(); ++i)
        list += fromClick
                    ? QStringLiteral("\r\n  %1、%2:%3\r\n").arg(i + 1).arg(duties[i].first, duties[i].second)
                    : QStringLiteral("\r\n%1:%2\r\n").arg(duties[i].first, duties[i].second);
    const QString head = fromClick ? m_context.unitName : QStringLiteral("检验科");
    m_grid->setToolTip(QStringLiteral("%1〖%2〗值班情况\r\n%3").arg(head, dateText, list));
}

// Opens the adjustment window for the day under the cursor. nameRow is the band's person row: a
// cursor on day row 4 or person row 5 both give 5.
void RecordsPage::adjustDay() {
    int day = 0;
    QString person;
    if (!cursorDay(&day, &person))
        return;
    const QDate date(m_monthStart.year(), m_monthStart.month(), day);
    const int r = m_grid->cursorRow();
    const int c = m_grid->cursorColumn();
    const int nameRow = r % 2 == 1 ? r : r + 1;
    auto* w = new DutyAdjustWindow(m_context, m_postId, m_postName, date, person);
    // nameRow and c are captured when the window opens, so the new name goes into the cell that
    // was double-clicked even if the cursor moves before adjusted fires.
    connect(w, &DutyAdjustWindow::adjusted, this, [this, nameRow, c](const QString& name) {
        m_grid->setText(nameRow, c, name);
        // The caption above the calendar names the day's person too.
        showDayDetails(true);
    });
    Launcher::showModal(w);
}

// Gathers distinct days from the selected cells. A day's number cell and person cell count once,
// and header rows and dayless cells are skipped.
void RecordsPage::swapDays() {
    QList<int> days;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes()) {
        if (index.row() < 2)
            continue;
        const int dayRow = index.row() % 2 == 0 ? index.row() : index.row() - 1;
        const int day = dayAt(dayRow, index.column());
        if (day > 0 && !days.contains(day))
            days << day;
    }
    // Exactly two days of a shown month are needed; one, three or none gives the help text.
    if (m_postId <= 0 || !m_monthStart.isValid() || days.size() != 2)
        return void(MessageBox::information(kSwapChoose));
    std::sort(days.begin(), days.end());
    const QDate a(m_monthStart.year(), m_monthStart.month(), days[0]);
    const QDate b(m_monthStart.year(), m_monthStart.month(), days[1]);
    // The people are read again from the store rather than the grid. staffId 0 means the day has
    // no record.
    const RotationEntry first = m_store.personOnDay(m_postId, a);
    const RotationEntry second = m_store.personOnDay(m_postId, b);
    if (first.staffId == 0 || second.staffId == 0)
        return void(MessageBox::information(kSwapNobody));
    if (first.staffId == second.staffId)
        return void(MessageBox::information(kSwapSamePerson));
    const auto text = [](const QDate& d) {
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    };
    // Both days in one transaction, each only while it still holds the person read above.
    SaveClash clash;
    // A clash names the day that no longer held its person. Any other failure shows the store's
    // error.
    if (!m_store.swapDays(m_postId, a, first.staffId, b, second.staffId, &clash)) {
        if (clash.found())
            MessageBox::warning(kSwapChanged.arg(m_postName, text(clash.date)));
        else
            MessageBox::error(kSwapFailed.arg(m_postName, text(a), text(b), m_store.lastError()));
    } else {
        MessageBox::information(kSwapped.arg(m_postName, text(a), text(b)));
    }
    // The month is read and shown again whatever the outcome, provided the tree still shows the
    // same post.
    if (QTreeWidgetItem* node = m_tree->currentItem(); nodeDepth(node) == 4 && value(node) == m_postId)
        showMonth(node);
}

// Acts on the tree's current node, which the context menu sets to the right-clicked post.
void RecordsPage::deleteMonth() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (nodeDepth(node) != 4)
        return;
    const QString yearText = node->parent()->parent()->text(0);
    const QString monthText = node->parent()->text(0);
    const QString post = node->text(0);
    if (!MessageBox::confirm(kAskDelete.arg(yearText, monthText, post), MessageBox::Title::Platform))
        return;
    const int postId = value(node);
    // The first day of the deleted month, built from the year and month node values.
    const QDate month(value(node->parent()->parent()), value(node->parent()), 1);
    if (!m_store.deleteMonth(postId, month.year(), month.month()))
        return void(MessageBox::information(kDeleteFailed.arg(yearText, monthText, post),
                                            MessageBox::Title::Semicolon));
    MessageBox::information(kDeleted.arg(yearText, monthText, post), MessageBox::Title::Semicolon);

    // The calendar moves to the post's nearest remaining month, so that the tree's current node, the
    // calendar and every later action (adjusting a day, printing) are about the same post-month. That
    // month may lie in a year whose months were not read yet.
    QList<QDate> otherMonths;
    // Unread, the post's other months are not known, which is not the same as none left.
    const bool known = ReadRetry::run(m_db, m_context, kRecordsRead, [&] {
        otherMonths = m_store.neighbourMonths(postId, month.year(), month.month());
    });
    if (!known)
        otherMonths.clear();
    // A negative index is treated as no month to move to. An empty list, as after a failed read,
    // is treated the same way.
    const int nearest = MonthCalendar::nearestMonth(otherMonths, month);
    // Signals stay off while nodes are deleted, so removing the current node does not make some
    // neighbour current and show it mid-edit.
    const bool blocked = m_tree->blockSignals(true);
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    QTreeWidgetItem* monthNode = node->parent();
    QTreeWidgetItem* yearNode = monthNode->parent();
    // The post node goes first, then its month and year nodes if they are left empty.
    delete node;
    if (monthNode->childCount() == 0)
        delete monthNode;
    if (yearNode->childCount() == 0)
        delete yearNode;
    QTreeWidgetItem* target = nullptr;
    if (nearest >= 0) {
        const QDate other = otherMonths[nearest];
        // The target year may not be read yet, so fillYear reads it. If the year or month node is
        // missing, or the read fails, target stays null and the root becomes current.
        QTreeWidgetItem* otherYear = childWithValue(root, other.year());
        fillYear(otherYear);
        target = childWithValue(childWithValue(otherYear, other.month()), postId);
    }
    // The current node is set with signals off, so the month is shown explicitly below.
    m_tree->setCurrentItem(target ? target : root);
    m_tree->blockSignals(blocked);
    if (target) {
        m_tree->scrollToItem(target);
        showMonth(target);
    } else {
        // known tells "no records left" apart from a read that failed.
        showNoMonth(known ? kNoRecords.arg(yearText, monthText, post) : kUnread);
    }
}

// Clearing the post ID and date makes printing, saving, swapping and the day actions refuse until
// a month is shown again.
void RecordsPage::showNoMonth(const QString& title) {
    m_postId = 0;
    m_postName.clear();
    m_monthStart = QDate();
    const bool blocked = m_grid->blockSignals(true);
    m_grid->clearSpans();
    m_grid->setRows(1);
    m_grid->clearContents();
    m_grid->blockSignals(blocked);
    m_grid->setToolTip(QString());
    m_title->setText(title);
}

// Builds an HTML table from the grid as shown: the title, the weekday header with red weekends,
// and one table row per week band. Each day cell has the grid's day text, the lunar day and the
// person in bold. A day cell is red when its grid text is kRed, and cells without day data stay
// empty.
QString RecordsPage::calendarHtml() const {
    QString html =
        QStringLiteral("<h2 align=center>%1</h2><table border=1 cellspacing=0 cellpadding=6 width=100% "
                       "style='border-color:#0088ff'><tr>")
            .arg(m_title->text().toHtmlEscaped());
    for (int c = 0; c < 7; ++c)
        html += QStringLiteral("<th bgcolor=#aad7ff style='color:%1'>%2</th>")
                    .arg(c == 0 || c == 6 ? QStringLiteral("#ff0000") : QStringLiteral("#000000"),
                         QString::fromUtf8(kWeekdays[c]));
    html += QStringLiteral("</tr>");
    const QDate start = m_monthStart;
    // r + 1 < rowCount ensures each day row has its person row; with 12 rows, r runs 2, 4, 6, 8,
    // 10.
    for (int r = 2; r + 1 < m_grid->rowCount(); r += 2) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < 7; ++c) {
            const int day = m_grid->cellData(r, c).toInt();
            const QColor shown = m_grid->item(r, c) ? m_grid->item(r, c)->foreground().color() : QColor();
            const QString colour = shown == kRed ? QStringLiteral("#ff0000") : QStringLiteral("#000000");
            QString cell;
            if (day > 0)
                cell = QStringLiteral("<b>%1</b> <small>%2</small><br><b style='font-size:15pt'>%3</b>")
                           .arg(m_grid->text(r, c).toHtmlEscaped())
                           .arg(lunarDateText(QDate(start.year(), start.month(), day), QStringLiteral("%D")),
                                m_grid->text(r + 1, c).toHtmlEscaped());
            html += QStringLiteral("<td align=center style='color:%1'>%2</td>").arg(colour, cell);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p align=right>%1</p>").arg(m_context.unitName.toHtmlEscaped());
    return html;
}

// Writes only while a month is shown. The font is set so the Chinese text has glyphs in the PDF.
bool RecordsPage::writePdf(const QString& path) {
    if (m_postId <= 0 || !m_monthStart.isValid())
        return false;
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Noto Sans CJK SC"), 11));
    doc.setHtml(calendarHtml());
    QString error;
    return GridExport::toPdf(doc, path, &error);
}

// Needs a shown month with at least one week row past the two header rows. Printing is landscape,
// and a cancelled dialog prints nothing.
void RecordsPage::printMonth() {
    if (m_postId <= 0 || !m_monthStart.isValid() || m_grid->rowCount() < 3)
        return void(MessageBox::information(kChoosePost));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument doc;
    doc.setHtml(calendarHtml());
    doc.print(&printer);
}

// The suggested file name is the calendar title; an empty path means the dialog was cancelled.
void RecordsPage::savePdf() {
    if (m_postId <= 0 || !m_monthStart.isValid() || m_grid->rowCount() < 3)
        return void(MessageBox::information(kChoosePost));
    const QString path =
        FileDialogs::saveFile(this, QStringLiteral("保存为PDF"), m_title->text() + QStringLiteral(".pdf"),
                              {QStringLiteral("PDF 文件 (*.pdf)")});
    if (path.isEmpty())
        return;
    if (writePdf(path))
        MessageBox::information(QStringLiteral("值班表已保存为PDF文件：%1").arg(path));
    else
        MessageBox::error(QStringLiteral("PDF文件保存失败，请检查保存位置：%1").arg(path));
}

// Opens a sheet file and hands it to the import window. A window that is not ready is deleted
// before showing, and an accepted import rebuilds the tree.
void RecordsPage::importFromFile() {
    SheetFile::Book book;
    QString fileName;
    if (!FileDialogs::openSheet(this, QStringLiteral("从Excel导入值班"), &book, &fileName))
        return;
    auto* window = new RotaImportWindow(m_context, book, fileName, this);
    window->setWindowFlag(Qt::Window);
    if (!window->ready()) {
        delete window;
        return;
    }
    // The tree shows the months that came in.
    connect(window, &QDialog::accepted, this, [this] { openBrowser(); });
    Launcher::showModal(window);
}
