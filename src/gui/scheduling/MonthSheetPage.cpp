/*
 * Shows a department's month as a grid with one row per day and one list column per post, and lets
 * the user fill it, change it, check it and save it. load reads the month's data from the duty
 * store under ReadRetry and builds a MonthSheet, which holds every draft edit; buildGrid and
 * showCells then redraw the grid, the conflict list and the summary from it. People are filled in
 * by proposeAll from the rotations, by fairMonth through a solver on a worker thread, by hand from
 * the drop-down, or by swapSelected. saveAll runs the shared rule check and the conflict
 * questions, then writes through saveSheet. After a clash, load(true) keeps the draft on top of
 * fresh records. Printing and exporting hand the sheet to MonthSheetExport.
 */
#include "MonthSheetPage.h"

#include "MonthSheetExport.h"
#include "core/scheduling/CalendarMarks.h"
#include "core/scheduling/FairMonth.h"
#include "core/scheduling/RestRuleStore.h"
#include "core/storage/IniFile.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <utility>

namespace {
// Messages shown to the user, and tooltip texts filled in with QString::arg. The numbered
// placeholders are replaced in order.
const QString kSummary = QStringLiteral("%1 个岗位，其中 %2 个已保存；%3 处冲突");
const QString kSummaryPending = QStringLiteral("；%1 个班次还没有保存");
const QString kSummaryNoOrder = QStringLiteral("；未设置值班顺序，不能自动排班：%1");
const QString kSummaryGone = QStringLiteral("；值班顺序中有已删除的人员，不能自动排班：%1");
const QString kSummaryAllStopped = QStringLiteral("；值班顺序中的人员都已停用，不能自动排班：%1");
const QString kSummaryStopped = QStringLiteral("；已停用的人员不参加排班：%1");
const QString kStoppedPost = QStringLiteral("%1（%2）");
const QString kNoHolidayYear = QStringLiteral(
    "%1年的节假日数据尚未录入，按节假日排班的岗位无法确定值班日子，请先在〖节假日设置〗中录入。");
const QString kNoPosts = QStringLiteral("没有启用的值班岗位，请先在〖值班岗位设置〗中启用岗位。");
const QString kAllSaved =
    QStringLiteral("%1年%2月所有岗位都已保存，没有需要自动排班的岗位。如需重排某个岗位，"
                   "请先在〖值班记录〗中删除该岗位本月的值班记录。");
const QString kNoneProposed = QStringLiteral("没有可以自动排班的岗位：\n%1");
const QString kNoOrderLine = QStringLiteral("〖%1〗还没有设置值班顺序");
const QString kGoneLine = QStringLiteral("〖%1〗的值班顺序中〖%2〗没有对应的人员信息（可能已删除）");
const QString kAllStoppedLine = QStringLiteral("〖%1〗的值班顺序中的人员都已停用");
const QString kAskConflicts = QStringLiteral("有 %1 处冲突，仍然保存吗？");
const QString kAskLeaveConflicts = QStringLiteral("有 %1 处冲突，仍然保存吗？\n其中请假期间仍排班：\n%2");
const QString kLeaveAskLine = QStringLiteral("%1 %2（%3）〖%4〗");
const QString kEmptyRunDay =
    QStringLiteral("%1年%2月%3日〖%4〗值班顺序中的人员都在请假，这一天还没有值班人员，本月没有保存。"
                   "请选择该日的值班人员！");
const QString kPreviousChanged =
    QStringLiteral("〖%1〗%2年%3月之前最后一天的值班记录已在其它窗口更改，本次没有写入任何记录。\n"
                   "该岗位本月的排班已按新的记录重新推算，请检查后再选择“保存全部”。");
const QString kDiscardUnsaved = QStringLiteral("有 %1 个班次尚未保存，确定放弃吗？");
const QString kAskOutsideOrder =
    QStringLiteral("换班后〖%1〗将排在〖%2〗，但不在〖%2〗的值班顺序（%3）中。仍然换班吗？");
const QString kDraft = QStringLiteral("（草稿，未保存）");
const QString kNothingToSave = QStringLiteral("%1年%2月没有需要保存的排班或调整。");
const QString kSaved = QStringLiteral("%1年%2月值班记录保存成功！");
const QString kSavedNew = QStringLiteral("\n新排班：%1（共 %2 个班次）");
const QString kSavedChanged = QStringLiteral("\n调整：%1 个班次");
const QString kSaveFailed = QStringLiteral("%1年%2月值班记录保存失败，没有写入任何记录：%3");
const QString kTaken =
    QStringLiteral("〖%1〗%2年%3月%4日已有值班记录（可能刚在其它窗口保存），本次没有写入任何"
                   "记录。\n表格已按数据库中的记录刷新，请检查后再选择“保存全部”。");
const QString kChanged = QStringLiteral("〖%1〗%2年%3月%4日的值班记录已在其它窗口调整或删除，本次没有写入任何"
                                        "记录。\n表格已按数据库中的记录刷新，请检查后再选择“保存全部”。");
const QString kDiscard =
    QStringLiteral("%1年%2月还有 %3 个班次没有保存，换到其它月份将放弃这些排班。要换吗？");
const QString kSwapChoose =
    QStringLiteral("请先选择要换班的两个值班格：单击第一个，按住Ctrl键再单击第二个，然后选择“换班”。");
const QString kSwapEmpty = QStringLiteral("所选的值班格中有还没有排班的，不能换班。请先“一键排全科室”。");
const QString kSwapSamePerson = QStringLiteral("所选的两个值班格是同一个人，不需要换班。");
const QString kSwapNotRunning = QStringLiteral("所选的值班格中有岗位不排班的日子（灰色），不能换班。");
const QString kConflictLine = QStringLiteral("%1（星期%2）  %3  同一天排在：%4");
const QString kLeaveConflictLine = QStringLiteral("%1（星期%2）  %3  请假（%4）期间仍排在：%5");
const QString kNoConflict = QStringLiteral("本月没有冲突：没有人同一天在两个岗位值班。");
const QString kProposedTip = QStringLiteral("电脑推算的排班，还没有保存");
const QString kChangedTip = QStringLiteral("已调整（原为%1），还没有保存");
const QString kConflictTip = QStringLiteral("%1 这一天同时排在：%2");
// As the single-post rota shows them.
const QString kNotRunning = QStringLiteral("不排班");
const QString kNotRunningTip = QStringLiteral("〖%1〗的排班规律是“%2”，这一天不排班");
const QString kSkippedTip = QStringLiteral("%1请假（%2），由%3接替");
const QString kNobodyTip = QStringLiteral("值班顺序中的人员都在请假，请选择值班人员");
const QString kPrintFailed = QStringLiteral("打印失败：%1");
const QString kExported = QStringLiteral("%1年%2月值班表已导出到：%3");
const QString kExportFailed = QStringLiteral("导出失败：%1\n%2");
const QString kReplace = QStringLiteral("文件“%1”已经存在，要替换它吗？");
const QString kPrintDate = QStringLiteral("打印日期：%1年%2月%3日");
const QString kWhatIsRead = QStringLiteral("%1年%2月的值班安排");
const QString kUnread = QStringLiteral("%1年%2月的值班安排没有读取，这里不显示（这不表示没有排班）。"
                                       "请重新选择月份或重新打开本页再读取。");

// Texts for the fair-month run: its progress, its result status, and the explanation lines built
// from FairMonth::explain.
const QString kFairRunning = QStringLiteral("正在公平排班（最多 %1 秒）……");
const QString kFairOptimal = QStringLiteral("公平排班完成：已找到最优排班。");
const QString kFairTimeLimit = QStringLiteral("公平排班完成：到了 %1 秒的时间限制，距最优不超过 %2%。");
const QString kFairImpossible = QStringLiteral("公平排班无法排出本月：%1");
const QString kFairCancelled = QStringLiteral("公平排班已取消，表格没有改变。");
const QString kFairPosts = QStringLiteral("排班岗位：%1（已保存的日子不变，结果是还没有保存的草稿）");
const QString kFairSkipped = QStringLiteral("未参加公平排班：%1");
const QString kFairMonthLine = QStringLiteral("本月：违反规则 %1 处");
const QString kFairWishLine = QStringLiteral("个人意愿：满足 %1 条，共 %2 条");
const QString kFairGroupLine = QStringLiteral("〖%1〗全年值班最多 %2 次、最少 %3 次");
const QString kFairPeopleHead = QStringLiteral("每人今年值班次数：之前 → 之后（公平份额），周末、节假日：");
const QString kFairPersonLine = QStringLiteral("  %1  %2 → %3（%4），周末 %5，节假日 %6");
const QString kFairUnread = QStringLiteral("排班规则或以前的值班记录无法读取，没有公平排班：%1");
const QString kRefused = QStringLiteral("%1年%2月的排班违反下列规则，没有保存：\n%3");
const QString kAskRules = QStringLiteral("%1年%2月的排班不符合科室的排班规则：\n%3\n仍然保存吗？");
const QString kMoreBroken = QStringLiteral("……等共 %1 处");
const QString kSettingsSection = QStringLiteral("公平排班");
const QString kSecondsKey = QStringLiteral("时间限制");
constexpr int kFairLines = 10; // broken rules named in a message; the rest are counted
constexpr int kProgressHeight = 26;
constexpr int kExplainHeight = 150;

const QColor kProposedBack(255, 244, 204);
const QColor kChangedBack(222, 242, 218);
const QColor kWeekendBack(232, 238, 247);
const QColor kDayBack(246, 248, 251);
const QColor kConflictText(208, 0, 0);
const QColor kWeekendText(176, 58, 46);
const QColor kLeaveBack(255, 205, 205);
const QColor kNotRunningBack(232, 232, 232);
const QColor kNotRunningText(130, 130, 130);
const QColor kSkippedBack(255, 226, 196);
constexpr int kDayColumns = 3;
constexpr int kTopHeight = 36;
constexpr int kHeadingHeight = 28;
constexpr int kMinRowHeight = 16;

// These values index kFormats, so their order must match that array's order.
enum ExportKind { PdfFile, ExcelFile, PictureFile };
struct ExportFormat {
    const char* caption;
    const char* suffix;
    const char* filter;
};
// Each entry holds the dialog caption, the file ending added to the file name, and the file-type
// filter.
const ExportFormat kFormats[3] = {{"导出PDF", "pdf", "PDF 文件 (*.pdf)"},
                                  {"导出Excel", "xlsx", "Excel 工作簿 (*.xlsx)"},
                                  {"导出图片", "png", "PNG 图片 (*.png)"}};

// Where the sheet goes in an area of the page: rows as tall as fit (never below a readable height), the
// posts sharing what the day columns leave.
struct SheetGeometry {
    int rowHeight = kMinRowHeight;
    QList<int> columnWidths;
};
// Fits the grid to its area. Each row gets its share of the height, and the posts share the width
// the day columns leave.
SheetGeometry sheetGeometry(int width, int height, int days, int posts, int scrollBar) {
    SheetGeometry g;
    // Two pixels of frame and the heading come off the height first. With a height of 600 and 31
    // days, the rows area is 570 and each row is 570 / 31 = 18 pixels tall.
    const int rowsArea = std::max(0, height - kHeadingHeight - 2);
    g.rowHeight = days > 0 ? std::max(kMinRowHeight, rowsArea / days) : kMinRowHeight;
    // The scroll bar takes width only when the minimum row height pushes the rows past the area;
    // otherwise every row fits and no bar appears.
    const int usable = width - 2 - (g.rowHeight * days > rowsArea ? scrollBar : 0);
    g.columnWidths = {70, 64, 74}; // the weekday with the holiday's name: "三 国庆"
    // 208 is the sum of the three day columns above.
    const int left = usable - 208;
    // The remainder is handed out one pixel at a time to the first columns. With 490 pixels left
    // over 4 posts, the widths are 123, 123, 122 and 122. No column goes below 60, so many posts
    // may overflow and scroll.
    for (int c = 0; c < posts; ++c)
        g.columnWidths << std::max(60, left / posts + (c < left % posts ? 1 : 0));
    return g;
}

// A sheet with proposals or changes not yet saved goes out marked as a draft, so that nobody takes it for
// the rota.
MonthSheetExport::Page printedPage(const AppContext& context, const MonthSheet& sheet) {
    // The print date is the context's today, not the date of the month shown.
    const QDate today = context.today();
    const bool draft = sheet.pendingCount() > 0;
    return {MonthSheetExport::title(context.unitName, sheet.year(), sheet.month()) +
                (draft ? kDraft : QString()),
            kPrintDate.arg(today.year()).arg(today.month()).arg(today.day()), draft};
}

// Replaces each of the characters Windows forbids in file names with '_', because the title is
// offered as the default export name.
QString safeFileName(QString name) {
    for (QChar& ch : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    return name;
}
} // namespace

// One row of kButtons; the constructor turns each row into a push button.
struct MonthSheetPage::ButtonSpec {
    const char* text;
    int width;
    const char* tip; // none: no tooltip
    bool writes;     // disabled in a view-only session
    void (*action)(MonthSheetPage&);
};

// The page's buttons, in the order they stand.
const MonthSheetPage::ButtonSpec MonthSheetPage::kButtons[] = {
    {"一键排全科室", 104, "为本月还没有保存的岗位，按各自的值班顺序接着上月最后一天推算排班", false,
     [](MonthSheetPage& p) { p.proposeAll(); }},
    {"公平排班", 80,
     "为本月还没有保存的岗位一起排班：遵守请假、停用和排班规则，让每人全年的值班次数、周末和节假日尽量均衡",
     false, [](MonthSheetPage& p) { p.fairMonth(); }},
    {"保存全部", 80, nullptr, true, [](MonthSheetPage& p) { p.saveAll(); }},
    {"换班", 56, "单击一个值班格，按住Ctrl键再单击另一个，然后换班", false,
     [](MonthSheetPage& p) { p.swapSelected(); }},
    {"打印", 56, nullptr, false, [](MonthSheetPage& p) { p.printSheet(); }},
    {"导出PDF", 76, nullptr, false, [](MonthSheetPage& p) { p.exportFile(PdfFile); }},
    {"导出Excel", 84, nullptr, false, [](MonthSheetPage& p) { p.exportFile(ExcelFile); }},
    {"导出图片", 80, nullptr, false, [](MonthSheetPage& p) { p.exportFile(PictureFile); }},
};

// The constructor creates every widget with zero geometry; placeControls positions them once the
// page is sized. It ends by reading the current month.
MonthSheetPage::MonthSheetPage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_db(db), m_context(context), m_duty(db) {
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("外形框_月排班"));
    m_box->setStyleSheet(
        QStringLiteral("#外形框_月排班{background:#eef4fa;border-bottom:1px solid #9fc3e6;}"));
    m_yearLabel = Widgets::label(m_box, QStringLiteral("标签_年份"), QStringLiteral("年份"), QRect());
    m_year = Widgets::combo(m_box, QStringLiteral("组合框_年份"), QStringLiteral("年份"), QRect());
    m_yearLabel->setBuddy(m_year);
    m_monthLabel = Widgets::label(m_box, QStringLiteral("标签_月份"), QStringLiteral("月份"), QRect());
    m_month = Widgets::combo(m_box, QStringLiteral("组合框_月份"), QStringLiteral("月份"), QRect());
    m_monthLabel->setBuddy(m_month);
    const QDate today = m_context.today();
    // The year list spans ten years back and five ahead, so the current year is always in it and
    // findData finds it.
    for (int y = today.year() - 10; y <= today.year() + 5; ++y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(m_year->findData(today.year()));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m), m);
    m_month->setCurrentIndex(today.month() - 1);
    // m_buttons is built in kButtons order. placeControls and load rely on m_buttons[i] matching
    // kButtons[i].
    for (const ButtonSpec& b : kButtons) {
        QPushButton* button = Widgets::button(m_box, QStringLiteral("按钮_%1").arg(QString::fromUtf8(b.text)),
                                              QString::fromUtf8(b.text), QRect());
        if (b.tip)
            button->setToolTip(QString::fromUtf8(b.tip));
        // Only the function pointer is captured, so each button calls its own row's action on this
        // page.
        connect(button, &QPushButton::clicked, this, [this, action = b.action] { action(*this); });
        if (b.writes)
            ViewOnly::disableWrites(context.viewOnly, {button});
        m_buttons << button;
    }
    m_summary = Widgets::label(this, QStringLiteral("标签_排班概况"), QString(), QRect());
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(QStringLiteral("color:#1f5a94;font-weight:bold;"));

    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_全科室月排班"));
    m_grid->setAccessibleName(QStringLiteral("全科室月排班表"));
    // Extended selection is what lets swapSelected read two cells picked with Ctrl-click.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setFixedColumns(kDayColumns);
    m_grid->setWordWrap(false);
    // The post names stay in view while the days scroll, so they are the grid's own heading.
    m_grid->horizontalHeader()->setFixedHeight(kHeadingHeight);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setToolTip(QString());
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:#dbe8f5;color:#1f3f60;font-weight:bold;"
                       "border:none;border-right:1px solid #9fc3e6;border-bottom:1px solid #9fc3e6;}"));
    // Rows keep the height placeControls computes instead of following their contents.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_conflicts = new QListWidget(this);
    m_conflicts->setObjectName(QStringLiteral("列表框_冲突"));
    m_conflicts->setAccessibleName(QStringLiteral("冲突"));
    m_conflicts->setUniformItemSizes(true);
    m_conflicts->setStyleSheet(QStringLiteral("QListWidget{background:#fdf6f6;border:1px solid #e3b9b9;}"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条_公平排班"));
    m_progress->setAccessibleName(QStringLiteral("公平排班进度"));
    m_progress->hide();
    m_cancel = Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), QRect());
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &MonthSheetPage::cancelFairMonth);
    m_explain = new QPlainTextEdit(this);
    m_explain->setObjectName(QStringLiteral("文本框_排班说明"));
    m_explain->setAccessibleName(QStringLiteral("公平排班说明"));
    m_explain->setReadOnly(true);
    m_explain->hide();
    // The timer ticks every 100 ms and sets the bar to the elapsed tenths of a second, capped at
    // the maximum. fairMonth sets that maximum to seconds × 10, so the bar fills exactly at the
    // time limit.
    m_tick = new QTimer(this);
    m_tick->setInterval(100);
    connect(m_tick, &QTimer::timeout, this, [this] {
        m_progress->setValue(std::min<int>(m_progress->maximum(), int(m_runTime.elapsed() / 100)));
    });

    // activated fires only on a user choice. The index changes made programmatically in
    // monthChosen therefore do not call it again.
    connect(m_year, &QComboBox::activated, this, &MonthSheetPage::monthChosen);
    connect(m_month, &QComboBox::activated, this, &MonthSheetPage::monthChosen);
    connect(m_grid, &CellGrid::listItemSelected, this, &MonthSheetPage::personChosen);
    // Each post has its own people: the drop-down offers those of the column the cursor is in.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int col) { offerPeopleOf(col); });
    connect(m_conflicts, &QListWidget::itemClicked, this, &MonthSheetPage::conflictClicked);
    load(false);
}

int MonthSheetPage::chosenYear() const {
    return m_year->currentData().toInt();
}

int MonthSheetPage::chosenMonth() const {
    return m_month->currentData().toInt();
}

void MonthSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls(width(), height());
}

void MonthSheetPage::showEvent(QShowEvent* event) {
    // std::exchange returns the old flag and sets it. The first non-spontaneous show therefore
    // sees false and skips the reload, and every later one reloads. Spontaneous shows, which come
    // from the window system, never reload.
    QWidget::showEvent(event);
    // Other windows may have saved, adjusted or deleted days while the page was hidden. The first show
    // comes straight after the constructor's read, which is not repeated.
    if (!event->spontaneous() && std::exchange(m_shown, true))
        reload();
}

void MonthSheetPage::placeControls(int width, int height) {
    // The area is kept, so that later changes to conflicts, the summary or the run state can lay
    // out again without a resize event.
    m_area = QSize(width, height);
    int x = 8;
    m_yearLabel->setGeometry(x, 6, 30, 24);
    m_year->setGeometry(x + 32, 6, 70, 24);
    x += 110;
    m_monthLabel->setGeometry(x, 6, 30, 24);
    m_month->setGeometry(x + 32, 6, 52, 24);
    x += 96;
    // The buttons are placed left to right from kButtons widths with a 6-pixel gap; x ends just
    // past the last one.
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setGeometry(x, 5, kButtons[i].width, 26);
        x += kButtons[i].width + 6;
    }
    // The summary goes beside the buttons where it fits whole, otherwise below them, as many lines as its
    // text needs.
    int top = kTopHeight;
    // The summary goes beside the buttons only if at least 320 pixels remain and its wrapped text
    // fits in the top bar's 34 pixels. Otherwise it gets its own band below them, and the band's
    // height pushes everything else down.
    const int besideWidth = width - x - 14;
    if (besideWidth >= 320 && m_summary->heightForWidth(besideWidth) <= kTopHeight - 2) {
        m_summary->setGeometry(x + 6, 1, besideWidth, kTopHeight - 2);
    } else {
        const int lineWidth = std::max(0, width - 16);
        const int needed = std::max(24, m_summary->heightForWidth(lineWidth) + 4);
        m_summary->setGeometry(8, kTopHeight, lineWidth, needed);
        top += needed;
    }
    m_box->setGeometry(0, 0, width, top);
    m_summary->raise();
    // A few conflicts show whole; more scroll in a list that leaves the month its room.
    const int lines = std::clamp(m_conflictCount, 1, height >= 900 ? 6 : 3);
    const int lineHeight =
        m_conflicts->count() > 0 ? m_conflicts->sizeHintForRow(0) : m_conflicts->fontMetrics().height() + 2;
    const int listHeight = lines * lineHeight + 2 * m_conflicts->frameWidth();
    // While the fair month is built, its progress; after it, its explanation, below the conflicts.
    const bool running = m_thread != nullptr;
    // Only one of the progress bar and the explanation is shown at a time, because they share
    // fairTop. The height reserved depends on which one it is: the run takes priority while the
    // thread exists.
    const int fairHeight = running ? kProgressHeight + 4 : !m_explain->isHidden() ? kExplainHeight + 4 : 0;
    // The grid gets whatever is left and may shrink to zero.
    const int gridHeight = std::max(0, height - top - listHeight - 4 - fairHeight);
    m_grid->setGeometry(0, top + 2, width, gridHeight);
    m_conflicts->setGeometry(0, top + 4 + gridHeight, width, listHeight);
    const int fairTop = top + 4 + gridHeight + listHeight + 4;
    m_progress->setGeometry(8, fairTop, std::max(0, width - 96), kProgressHeight);
    m_cancel->setGeometry(width - 80, fairTop, 72, kProgressHeight);
    m_explain->setGeometry(0, fairTop, width, kExplainHeight);
    // Uses the grid's final height so the rows fill it. This is computed from m_sheet, so it has
    // to run again after a new sheet is loaded.
    const SheetGeometry g = sheetGeometry(width, gridHeight, m_sheet.dayCount(), m_sheet.postCount(),
                                          m_grid->verticalScrollBar()->sizeHint().width());
    m_grid->verticalHeader()->setDefaultSectionSize(g.rowHeight);
    // Widths are only applied to columns that exist. While the grid is empty after an unread
    // month, nothing is set.
    for (int c = 0; c < g.columnWidths.size() && c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidthPx(c, g.columnWidths[c]);
}

void MonthSheetPage::reload() {
    load(true);
}

// keepChanges re-applies the current draft to the freshly read records. It is used after another
// window may have written and after a save clash. false starts the month clean.
void MonthSheetPage::load(bool keepChanges) {
    const int year = chosenYear();
    const int month = chosenMonth();
    MonthSheetData d;
    // On a failed read the old sheet stays when keepChanges is set, so a later read can merge it
    // again. The grid is still cleared, so nothing stale is shown as the month.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead.arg(year).arg(month),
                        [&] { d = m_duty.monthSheetData(year, month); })) {
        // A draft of the month stays for the next read; one the user chose to leave goes.
        if (!keepChanges)
            m_sheet = MonthSheet();
        showUnread();
        return;
    }
    // showUnread disables the grid and every button, so a successful read must enable them again.
    // The grid stays disabled while a fair-month thread runs.
    m_grid->setEnabled(m_thread == nullptr); // a fair month being built keeps the cells as it read them
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(!kButtons[i].writes || !m_context.viewOnly);
    // The new sheet is built from this read alone. keepChangesFrom then layers the previous
    // sheet's unsaved cells on top of it.
    MonthSheet fresh(d.year, d.month, d.posts, d.records, d.staffIds, d.holidays, d.leaves, d.stoppedIds,
                     d.sharedNames);
    if (keepChanges)
        fresh.keepChangesFrom(m_sheet);
    m_sheet = fresh;
    m_yearHasHolidays = d.yearHasHolidays;
    buildGrid();
}

void MonthSheetPage::showUnread() {
    // Signals are blocked so that emptying the grid does not fire currentCellChanged into
    // offerPeopleOf or any other handler.
    const bool blocked = m_grid->blockSignals(true);
    m_grid->clearSelection();
    m_grid->setRows(0);
    m_grid->setColumns(0);
    m_grid->blockSignals(blocked);
    // A disabled grid is what marks the month as unread: monthChosen uses it to allow reading the
    // same month again.
    m_grid->setEnabled(false);
    for (QPushButton* b : m_buttons)
        b->setEnabled(false);
    m_conflicts->clear();
    m_conflictCount = 0;
    m_summary->setText(kUnread.arg(chosenYear()).arg(chosenMonth()));
    // Uses the stored area, because no resize follows this change.
    placeControls(m_area.width(), m_area.height());
}

void MonthSheetPage::monthChosen() {
    // The month shown is not read again; one that could not be read is.
    if (m_grid->isEnabled() && chosenYear() == m_sheet.year() && chosenMonth() == m_sheet.month())
        return;
    // Refusing puts both combos back on the sheet's own month, so the combos never name a month
    // other than the one shown.
    if (const int pending = m_sheet.pendingCount(); pending > 0) {
        if (!MessageBox::question(kDiscard.arg(m_sheet.year()).arg(m_sheet.month()).arg(pending))) {
            // findData matches the stored year and month numbers, not the item text.
            m_year->setCurrentIndex(m_year->findData(m_sheet.year()));
            m_month->setCurrentIndex(m_month->findData(m_sheet.month()));
            return;
        }
    }
    m_explain->hide();
    load(false);
}

void MonthSheetPage::buildGrid() {
    // Updates stay off while thousands of cells are set, and signals are blocked so the rebuild
    // does not fire cell-change handlers.
    m_grid->setUpdatesEnabled(false);
    const bool blocked = m_grid->blockSignals(true);
    m_grid->clearSelection();
    // The rows are emptied before the column count changes, so no old row survives into the new
    // layout.
    m_grid->setRows(0);
    m_grid->setColumns(kDayColumns + m_sheet.postCount());
    m_grid->setRows(m_sheet.dayCount());
    QStringList headings{QStringLiteral("日期"), QStringLiteral("星期"), QStringLiteral("农历")};
    for (int c = 0; c < m_sheet.postCount(); ++c) {
        headings << m_sheet.post(c).name;
        m_grid->setColumnType(kDayColumns + c, CellGrid::ListColumn);
    }
    for (int c = 0; c < headings.size(); ++c)
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(headings[c]));
    // Day d is grid row d − 1. Only the three day columns are filled here; the post cells are
    // filled by showCells.
    for (int d = 1; d <= m_sheet.dayCount(); ++d) {
        const int r = d - 1;
        m_grid->setText(r, 0, m_sheet.dayText(d));
        m_grid->setText(r, 1, m_sheet.weekdayMarkText(d));
        m_grid->setText(r, 2, m_sheet.lunarText(d));
        m_grid->setBackColour(r, 0, r, kDayColumns - 1, m_sheet.weekend(d) ? kWeekendBack : kDayBack);
        m_grid->setTextColour(r, 0, r, kDayColumns - 1, m_sheet.weekend(d) ? kWeekendText : Qt::black);
    }
    if (m_sheet.dayCount() > 0)
        m_grid->setAlignment(0, 0, m_sheet.dayCount() - 1, m_grid->columnCount() - 1, CellGrid::AlignCentre);
    m_grid->blockSignals(blocked);
    // currentCellChanged was blocked during the rebuild, so the drop-down is refreshed for the
    // current column by hand.
    offerPeopleOf(m_grid->currentColumn());
    showCells();
    m_grid->setUpdatesEnabled(true);
}

void MonthSheetPage::showCells() {
    // Conflicts are computed once for the whole redraw and reused for the tips and the list.
    const QList<SheetConflict> conflicts = m_sheet.conflicts();
    for (int d = 1; d <= m_sheet.dayCount(); ++d)
        for (int c = 0; c < m_sheet.postCount(); ++c) {
            const SheetCell& k = m_sheet.cell(d, c);
            const int r = d - 1;
            const int g = kDayColumns + c;
            // A record kept from before the post's pattern changed still shows, but is never rewritten.
            const bool runs = m_sheet.runs(d, c);
            // A cell shows a person whenever it has one, even on a day the post does not run; only
            // a non-running empty cell shows 不排班.
            m_grid->setText(r, g, runs || k.staffId != 0 ? m_sheet.personText(d, c) : kNotRunning);
            // The staff ID goes into the cell data, and an empty cell gets no data rather than 0.
            m_grid->setCellData(r, g, k.staffId != 0 ? QVariant(k.staffId) : QVariant());
            // A post without an order offers nobody to choose, as in DutyAdjustWindow.
            m_grid->setReadOnly(r, g, r, g,
                                !runs || !m_sheet.editable(d, c) || m_sheet.rotation(c).isEmpty());
            // A person on leave that day, entered after the duty was saved or chosen by hand.
            const LeaveEntry* leave =
                CalendarMarks::leaveCovering(m_sheet.leaves(), k.staffId, m_sheet.date(d));
            // Being on leave counts as a conflict for the red text and the font style, even when
            // there is no double duty.
            const bool conflict = m_sheet.inConflict(d, c) || leave;
            // The style combines 1 for a conflict with 2 for an unsaved cell, so a cell can carry
            // both.
            m_grid->setFontStyle(r, g, r, g, (conflict ? 1 : 0) | (k.unsaved() ? 2 : 0));
            m_grid->setTextColour(r, g, r, g, conflict ? kConflictText : QColor(Qt::black));
            // This is the base colour. Leave, a non-running day and skipped people then override
            // it in that order of priority, further down.
            m_grid->setBackColour(r, g, r, g,
                                  !k.unsaved() ? (m_sheet.weekend(d) ? kWeekendBack : QColor(Qt::white))
                                  : k.savedStaffId == 0 ? kProposedBack
                                                        : kChangedBack);
            QStringList tips;
            if (!runs)
                tips << kNotRunningTip.arg(m_sheet.post(c).name, postPatternText(m_sheet.post(c).pattern));
            for (const RotationEntry& away : k.skipped) {
                const LeaveEntry* off =
                    CalendarMarks::leaveCovering(m_sheet.leaves(), away.staffId, m_sheet.date(d));
                tips << kSkippedTip.arg(away.name, off ? off->kind : QString(), k.name);
            }
            if (runs && k.staffId == 0 && !k.skipped.isEmpty())
                tips << kNobodyTip;
            if (k.unsaved() && k.savedStaffId == 0)
                tips << kProposedTip;
            // The old name is looked up in the post's current rotation. A saved person who is no
            // longer in it is shown as 另一人.
            if (k.unsaved() && k.savedStaffId != 0) {
                QString before;
                for (const RotationEntry& e : m_sheet.rotation(c))
                    if (e.staffId == k.savedStaffId)
                        before = e.name;
                tips << kChangedTip.arg(before.isEmpty() ? QStringLiteral("另一人") : before);
            }
            // Only double-duty conflicts of this person on this day are named here. Leave
            // conflicts get their own tip from leaveConflictText below.
            if (conflict)
                for (const SheetConflict& x : conflicts)
                    if (x.day == d && x.staffId == k.staffId && !x.onLeave) {
                        QStringList posts;
                        for (int col : x.columns)
                            posts << m_sheet.post(col).name;
                        tips << kConflictTip.arg(m_sheet.personText(d, c), posts.join(QStringLiteral("、")));
                    }
            if (leave) {
                m_grid->setBackColour(r, g, r, g, kLeaveBack);
                tips << CalendarMarks::leaveConflictText(*leave);
            } else if (!runs) {
                m_grid->setBackColour(r, g, r, g, kNotRunningBack);
                if (!conflict)
                    m_grid->setTextColour(r, g, r, g, kNotRunningText);
            } else if (!k.skipped.isEmpty()) {
                m_grid->setBackColour(r, g, r, g, k.staffId == 0 ? kLeaveBack : kSkippedBack);
            }
            m_grid->item(r, g)->setToolTip(tips.join(QLatin1Char('\n')));
        }
    showConflicts(conflicts);
    showSummary();
}

void MonthSheetPage::showConflicts(const QList<SheetConflict>& conflicts) {
    // The list is rebuilt from scratch on every redraw.
    m_conflicts->clear();
    for (const SheetConflict& k : conflicts) {
        QStringList posts;
        for (int col : k.columns)
            posts << m_sheet.post(col).name;
        const QString who = m_sheet.label({k.name, k.staffId});
        // A leave conflict also names the kind of leave. Both kinds of line give the day, the
        // weekday, the person and the posts.
        const QString line = k.onLeave
                                 ? kLeaveConflictLine.arg(m_sheet.dayText(k.day), m_sheet.weekdayText(k.day),
                                                          who, k.leaveKind, posts.join(QStringLiteral("、")))
                                 : kConflictLine.arg(m_sheet.dayText(k.day), m_sheet.weekdayText(k.day), who,
                                                     posts.join(QStringLiteral("、")));
        auto* item = new QListWidgetItem(line, m_conflicts);
        item->setForeground(kConflictText);
        // The day and the first post column are stored so a click can jump to the cell. The "no
        // conflict" item stores neither.
        item->setData(Qt::UserRole, k.day);
        item->setData(Qt::UserRole + 1, k.columns.first());
    }
    if (conflicts.isEmpty())
        (new QListWidgetItem(kNoConflict, m_conflicts))->setForeground(QColor(60, 110, 60));
    // Only a change in the number of conflicts can change the list's height, so layout runs only
    // then.
    if (conflicts.size() != m_conflictCount) {
        m_conflictCount = int(conflicts.size());
        // The area the page was given, which can be smaller than the widget the main window shows it in.
        placeControls(m_area.width(), m_area.height());
    }
}

void MonthSheetPage::showSummary() {
    // With no posts, only the kNoPosts text is shown and none of the counts.
    if (m_sheet.postCount() == 0)
        return m_summary->setText(kNoPosts);
    QString text = kSummary.arg(m_sheet.postCount()).arg(m_sheet.savedPostCount()).arg(m_conflictCount);
    if (const int pending = m_sheet.pendingCount(); pending > 0)
        text += kSummaryPending.arg(pending);
    // Only unsaved posts are examined, because saved ones are never proposed. A post falls into at
    // most one group: a block reason first, and a list of stopped people only when nothing blocks
    // it.
    QStringList noOrder, gone, allStopped, stopped;
    bool holidaysNeeded = false;
    for (int c = 0; c < m_sheet.postCount(); ++c) {
        if (m_sheet.postSaved(c))
            continue;
        // Any unsaved post whose pattern is not EveryDay needs the year's holidays. The
        // missing-holiday warning is then added if the year has none.
        holidaysNeeded = holidaysNeeded || m_sheet.post(c).pattern != PostPattern::EveryDay;
        if (m_sheet.block(c) == ProposalBlock::NoOrder)
            noOrder << m_sheet.post(c).name;
        else if (m_sheet.block(c) == ProposalBlock::GonePerson)
            gone << m_sheet.post(c).name;
        else if (m_sheet.block(c) == ProposalBlock::AllStopped)
            allStopped << m_sheet.post(c).name;
        else if (const QList<RotationEntry> off = m_sheet.stoppedIn(c); !off.isEmpty()) {
            QStringList names;
            for (const RotationEntry& e : off)
                names << m_sheet.label(e);
            stopped << kStoppedPost.arg(m_sheet.post(c).name, names.join(QStringLiteral("、")));
        }
    }
    if (!noOrder.isEmpty())
        text += kSummaryNoOrder.arg(noOrder.join(QStringLiteral("、")));
    if (!gone.isEmpty())
        text += kSummaryGone.arg(gone.join(QStringLiteral("、")));
    if (!allStopped.isEmpty())
        text += kSummaryAllStopped.arg(allStopped.join(QStringLiteral("、")));
    if (!stopped.isEmpty())
        text += kSummaryStopped.arg(stopped.join(QStringLiteral("；")));
    if (holidaysNeeded && !m_yearHasHolidays)
        text += QStringLiteral("；") + kNoHolidayYear.arg(m_sheet.year());
    // A relayout is needed only when the text, and so possibly its line count, changed. It is
    // skipped before the page has ever been sized.
    const bool changed = text != m_summary->text();
    m_summary->setText(text);
    m_summary->setToolTip(text);
    // Another text may need another number of lines.
    if (changed && m_area.isValid())
        placeControls(m_area.width(), m_area.height());
}

void MonthSheetPage::offerPeopleOf(int gridColumn) {
    // The list is cleared first, so a day column or an out-of-range column offers nobody.
    m_grid->clearListItems();
    const int col = gridColumn - kDayColumns;
    if (col < 0 || col >= m_sheet.postCount())
        return;
    for (const RotationEntry& e : m_sheet.rotation(col))
        m_grid->addListItem(m_sheet.label(e), e.staffId);
}

void MonthSheetPage::personChosen(int row, const QString&, const QVariant& id) {
    // The list shows namesakes with their IDs; the sheet keeps the person's own name.
    const int col = m_grid->currentColumn() - kDayColumns;
    if (col < 0 || col >= m_sheet.postCount())
        return;
    // The chosen ID is matched back to a rotation entry. An ID that is not in the post's rotation
    // changes nothing. Grid row r is day r + 1.
    for (const RotationEntry& e : m_sheet.rotation(col))
        if (e.staffId == id.toInt())
            m_sheet.setPerson(row + 1, col, e);
    showCells();
}

void MonthSheetPage::proposeAll() {
    // proposeUnsaved returns the columns it filled. If any were filled the redraw is all that is
    // needed; otherwise the messages below explain why nothing happened.
    const QList<int> filled = m_sheet.proposeUnsaved();
    showCells();
    // When nothing was filled, the cause is found in order: no posts, all posts saved, and then
    // each unsaved post's block reason.
    if (!filled.isEmpty())
        return;
    if (m_sheet.postCount() == 0)
        return void(MessageBox::information(kNoPosts));
    if (m_sheet.savedPostCount() == m_sheet.postCount())
        return void(MessageBox::information(kAllSaved.arg(m_sheet.year()).arg(m_sheet.month())));
    QStringList lines;
    for (int c = 0; c < m_sheet.postCount(); ++c) {
        if (m_sheet.postSaved(c))
            continue;
        if (m_sheet.block(c) == ProposalBlock::NoOrder)
            lines << kNoOrderLine.arg(m_sheet.post(c).name);
        else if (m_sheet.block(c) == ProposalBlock::GonePerson)
            lines << kGoneLine.arg(m_sheet.post(c).name, m_sheet.goneName(c));
        else if (m_sheet.block(c) == ProposalBlock::AllStopped)
            lines << kAllStoppedLine.arg(m_sheet.post(c).name);
    }
    MessageBox::information(kNoneProposed.arg(lines.join(QLatin1Char('\n'))));
}

MonthSheetPage::~MonthSheetPage() {
    // The worker thread holds its own reference to the run, but the QThread cannot be deleted
    // while running. The destructor therefore cancels, waits for the solver to return, and only
    // then deletes it.
    if (m_thread) {
        m_run->cancelled = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool MonthSheetPage::readFairData(FairRota::Rules* rules, FairHistory* history) {
    const int year = m_sheet.year();
    const int month = m_sheet.month();
    RestRuleStore store(m_db);
    bool rulesRead = false;
    // The history is read only after the rules loaded, inside the same retried read. A false
    // rulesRead is a different failure from a failed read: it is reported with the database's last
    // error.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead.arg(year).arg(month), [&] {
            rulesRead = store.load(rules);
            if (rulesRead)
                *history = m_duty.fairHistory(year, month);
        }))
        return false;
    if (!rulesRead) {
        MessageBox::error(kFairUnread.arg(m_db.lastError()));
        return false;
    }
    return true;
}

void MonthSheetPage::fairMonth() {
    // Only one run at a time is allowed; while it runs, the button box is also disabled.
    if (m_thread)
        return;
    if (m_sheet.postCount() == 0)
        return void(MessageBox::information(kNoPosts));
    if (m_sheet.savedPostCount() == m_sheet.postCount())
        return void(MessageBox::information(kAllSaved.arg(m_sheet.year()).arg(m_sheet.month())));
    FairRota::Rules rules;
    FairHistory history;
    if (!readFairData(&rules, &history))
        return;
    // FairMonth::problem fills columns with the posts it will solve. Every unsaved post left out
    // is then explained in the skipped list.
    QList<int> columns;
    auto run = std::make_shared<FairRun>();
    run->problem = FairMonth::problem(m_sheet, history, rules, &columns);
    QStringList skipped;
    // Any unsaved post left out that is neither NoOrder nor GonePerson is reported with the
    // all-stopped line.
    for (int c = 0; c < m_sheet.postCount(); ++c) {
        if (m_sheet.postSaved(c) || columns.contains(c))
            continue;
        if (m_sheet.block(c) == ProposalBlock::NoOrder)
            skipped << kNoOrderLine.arg(m_sheet.post(c).name);
        else if (m_sheet.block(c) == ProposalBlock::GonePerson)
            skipped << kGoneLine.arg(m_sheet.post(c).name, m_sheet.goneName(c));
        else
            skipped << kAllStoppedLine.arg(m_sheet.post(c).name);
    }
    if (columns.isEmpty())
        return void(MessageBox::information(kNoneProposed.arg(skipped.join(QLatin1Char('\n')))));
    // A missing, non-numeric or non-positive setting falls back to a 10-second limit.
    const double seconds = readSetting(kSettingsSection, kSecondsKey).toDouble();
    run->seconds = seconds > 0 ? seconds : 10;
    m_run = run;
    // The lambda owns a copy of the shared run, so the problem, the result and the cancel flag are
    // still valid when fairMonthDone reads them. Cancelling is polled through the atomic flag.
    m_thread = QThread::create([run] {
        FairRota::Options options;
        options.seconds = run->seconds;
        options.cancelled = [run] { return run->cancelled.load(); };
        run->result = FairRota::solve(run->problem, options);
    });
    // finished is delivered to this page's thread, so fairMonthDone runs on the GUI thread after
    // the solver has returned.
    connect(m_thread, &QThread::finished, this, &MonthSheetPage::fairMonthDone);
    QStringList posts;
    for (int c : std::as_const(columns))
        posts << m_sheet.post(c).name;
    m_explain->setPlainText(kFairPosts.arg(posts.join(QStringLiteral("、"))) +
                            (skipped.isEmpty()
                                 ? QString()
                                 : QLatin1Char('\n') + kFairSkipped.arg(skipped.join(QStringLiteral("；")))));
    // The range is in tenths of a second, to match the timer. For a 10-second limit the range is 0
    // to 100, and at 4.3 s the bar shows 43.
    m_progress->setRange(0, int(run->seconds * 10));
    m_progress->setValue(0);
    m_progress->setFormat(kFairRunning.arg(run->seconds));
    m_progress->setTextVisible(true);
    // m_thread is already set, so the layout made by setRunning reserves the progress bar's
    // height. The clock and the thread start only after that.
    setRunning(true);
    m_runTime.start();
    m_tick->start();
    m_thread->start();
}

void MonthSheetPage::setRunning(bool running) {
    // The month, its cells and every button wait for the run: its result belongs to the sheet it read.
    m_box->setEnabled(!running);
    m_grid->setEnabled(!running);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_cancel->setEnabled(running);
    if (running)
        m_explain->hide();
    // The progress bar appears or disappears here, so the grid is resized to match.
    placeControls(m_area.width(), m_area.height());
}

void MonthSheetPage::cancelFairMonth() {
    if (!m_run)
        return;
    // Cancelling only sets the flag; the solver stops when it next checks. fairMonthDone then
    // reports the cancellation and leaves the sheet alone.
    m_run->cancelled = true;
    m_cancel->setEnabled(false);
}

void MonthSheetPage::fairMonthDone() {
    m_tick->stop();
    // The thread is the sender of the signal being handled, so it is deleted later rather than at
    // once. m_thread is cleared before setRunning(false), so the layout no longer reserves the
    // progress bar.
    m_thread->deleteLater();
    m_thread = nullptr;
    // m_run is taken and cleared, and the local reference keeps the run alive for the rest of this
    // function.
    const std::shared_ptr<FairRun> run = std::exchange(m_run, nullptr);
    const FairRota::Result& r = run->result;
    // The explanation fairMonth wrote (posts solved and posts skipped) is kept. The status line
    // goes in front of it and the details after it.
    QStringList lines{m_explain->toPlainText()};
    using Status = FairRota::Result::Status;
    // 取消 means the sheet stays as it is, even where the solver had just finished.
    if (run->cancelled) {
        lines.prepend(kFairCancelled);
    } else if (r.status == Status::Optimal || r.status == Status::TimeLimit) {
        // The gap is printed as a percentage with one decimal; for example, a gap of 0.034 prints
        // as 3.4.
        lines.prepend(r.status == Status::Optimal
                          ? kFairOptimal
                          : kFairTimeLimit.arg(run->seconds).arg(r.gap * 100, 0, 'f', 1));
        // The duties are applied only if the sheet still shows the month that was solved. The
        // explanation is built from the run's own problem either way.
        if (m_sheet.year() == run->problem.year && m_sheet.month() == run->problem.month)
            FairMonth::propose(m_sheet, r.duties);
        const FairExplanation e = FairMonth::explain(run->problem, r.duties);
        lines << kFairMonthLine.arg(e.conflicts);
        if (e.wishes > 0)
            lines << kFairWishLine.arg(e.wishesMet).arg(e.wishes);
        for (const FairGroupLine& g : e.groups)
            lines << kFairGroupLine.arg(g.posts.join(QStringLiteral("、"))).arg(g.largest).arg(g.smallest);
        lines << kFairPeopleHead;
        for (const FairPersonLine& p : e.people)
            lines << kFairPersonLine.arg(p.name)
                         .arg(p.before)
                         .arg(p.after)
                         .arg(p.share, 0, 'f', 1)
                         .arg(p.weekendAfter)
                         .arg(p.holidayAfter);
    } else {
        lines.prepend(kFairImpossible.arg(r.reason));
    }
    m_explain->setPlainText(lines.join(QLatin1Char('\n')));
    m_explain->show();
    setRunning(false);
    showCells();
}

void MonthSheetPage::saveAll() {
    const int year = m_sheet.year();
    const int month = m_sheet.month();
    // writes holds everything unsaved. An empty list means there are neither new days nor changed
    // days.
    const QList<DutyWrite> writes = m_sheet.writes();
    if (writes.isEmpty())
        return void(MessageBox::information(kNothingToSave.arg(year).arg(month)));
    // A new month is saved whole, as the single-post rota saves it: a day it runs without anybody would
    // leave the post counted as saved with a gap in it.
    for (int c = 0; c < m_sheet.postCount(); ++c)
        if (const int day = m_sheet.emptyRunDay(c); day > 0)
            return void(MessageBox::information(
                kEmptyRunDay.arg(year).arg(month).arg(day).arg(m_sheet.post(c).name)));
    // Whoever made the month (the rotation, the solver or a hand), what it writes passes the one checker.
    FairRota::Rules rules;
    // The same rules and history the solver uses. A failed read stops the save before any check
    // runs.
    FairHistory history;
    if (!readFairData(&rules, &history))
        return;
    QStringList refused, asked;
    // Each broken rule either refuses the save outright or only asks for confirmation. Any refusal
    // wins, and no question is asked then.
    for (const FairRota::Broken& b : FairMonth::brokenBySave(m_sheet, history, rules))
        (FairMonth::refusesSave(b) ? refused : asked) << b.text;
    // At most kFairLines lines are named, followed by the total. For example, 13 broken rules show
    // 10 lines and then "……等共 13 处".
    const auto named = [](const QStringList& lines) {
        QStringList out = lines.mid(0, kFairLines);
        if (lines.size() > kFairLines)
            out << kMoreBroken.arg(lines.size());
        return out.join(QLatin1Char('\n'));
    };
    if (!refused.isEmpty())
        return void(MessageBox::warning(kRefused.arg(year).arg(month).arg(named(refused))));
    if (!asked.isEmpty() && !MessageBox::question(kAskRules.arg(year).arg(month).arg(named(asked))))
        return;
    // Conflicts are asked about last, after the rules. Leave conflicts are listed one by one;
    // double duties are only counted.
    if (const QList<SheetConflict> conflicts = m_sheet.conflicts(); !conflicts.isEmpty()) {
        QStringList onLeave;
        for (const SheetConflict& k : conflicts)
            if (k.onLeave)
                onLeave << kLeaveAskLine.arg(m_sheet.dayText(k.day), m_sheet.label({k.name, k.staffId}),
                                             k.leaveKind, m_sheet.post(k.columns.first()).name);
        const QString ask =
            onLeave.isEmpty() ? kAskConflicts.arg(conflicts.size())
                              : kAskLeaveConflicts.arg(conflicts.size()).arg(onLeave.join(QLatin1Char('\n')));
        if (!MessageBox::question(ask))
            return;
    }
    // The success text is composed before the write, because load(false) afterwards clears the
    // pending counts it is built from.
    const MonthSheet::Pending pending = m_sheet.pending();
    QString done = kSaved.arg(year).arg(month);
    if (!pending.newColumns.isEmpty()) {
        QStringList posts;
        for (int col : pending.newColumns)
            posts << m_sheet.post(col).name;
        done += kSavedNew.arg(posts.join(QStringLiteral("、"))).arg(pending.newDays);
    }
    if (pending.changedDays > 0)
        done += kSavedChanged.arg(pending.changedDays);

    // saveSheet fills clash when it finds the records no longer match the sheet's bases. Any other
    // failure leaves clash empty and is reported with the store's last error.
    SaveClash clash;
    // The proposal bases let the store detect that the days before the month changed since the
    // proposal was made.
    if (m_duty.saveSheet(writes, &clash, m_sheet.proposalBases())) {
        load(false);
        MessageBox::information(done);
        emit dutiesSaved();
        return;
    }
    // A failure without a clash keeps the draft as it is and does not reload.
    if (!clash.found())
        return void(MessageBox::error(kSaveFailed.arg(year).arg(month).arg(m_duty.lastError())));
    QString post;
    for (int c = 0; c < m_sheet.postCount(); ++c)
        if (m_sheet.post(c).id == clash.postId)
            post = m_sheet.post(c).name;
    // The draft is re-applied to the fresh records before the warning, so the user sees the
    // current state and can save again.
    load(true);
    if (clash.previousChanged)
        return void(MessageBox::warning(kPreviousChanged.arg(post).arg(year).arg(month)));
    MessageBox::warning((clash.newRecord ? kTaken : kChanged)
                            .arg(post)
                            .arg(clash.date.year())
                            .arg(clash.date.month())
                            .arg(clash.date.day()));
}

void MonthSheetPage::swapSelected() {
    QList<QPair<int, int>> cells; // day, post column
    // Selected day-column cells are ignored, so only post cells count towards the two required.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        if (index.column() >= kDayColumns)
            cells.append({index.row() + 1, index.column() - kDayColumns});
    if (cells.size() != 2)
        return void(MessageBox::information(kSwapChoose));
    // Sorting orders the pair by day and then column, so the result does not depend on which cell
    // was clicked first.
    std::sort(cells.begin(), cells.end());
    if (!m_sheet.runs(cells[0].first, cells[0].second) || !m_sheet.runs(cells[1].first, cells[1].second))
        return void(MessageBox::information(kSwapNotRunning));
    // Across posts, each person lands on the other's post: one outside that post's order is asked about.
    const SheetCell& first = m_sheet.cell(cells[0].first, cells[0].second);
    const SheetCell& second = m_sheet.cell(cells[1].first, cells[1].second);
    // The order question is asked only for a swap that can go through, so MonthSheet::swap's
    // refusals below are never preceded by a pointless question.
    const bool swappable = m_sheet.editable(cells[0].first, cells[0].second) &&
                           m_sheet.editable(cells[1].first, cells[1].second) && first.staffId != 0 &&
                           second.staffId != 0 && first.staffId != second.staffId;
    // Within one post nobody changes post. Across posts, each person is checked against the other
    // post's rotation, so refusing either question cancels the whole swap.
    if (swappable && cells[0].second != cells[1].second) {
        for (int i = 0; i < 2; ++i) {
            const SheetCell& moving = m_sheet.cell(cells[i].first, cells[i].second);
            const int to = cells[1 - i].second;
            // A person already in the target post's order needs no question.
            if (Rotation::idsOf(m_sheet.rotation(to)).contains(moving.staffId))
                continue;
            QStringList order;
            for (const RotationEntry& e : m_sheet.rotation(to))
                order << m_sheet.label(e);
            const QString orderText =
                order.isEmpty() ? QStringLiteral("未设置") : order.join(QStringLiteral("→"));
            if (!MessageBox::question(kAskOutsideOrder.arg(
                    m_sheet.personText(cells[i].first, cells[i].second), m_sheet.post(to).name, orderText)))
                return;
        }
    }
    // Only a completed swap redraws. Each refusal maps to its own message; SameCell reuses the
    // how-to-choose text.
    switch (m_sheet.swap(cells[0].first, cells[0].second, cells[1].first, cells[1].second)) {
    case MonthSheet::SwapResult::Swapped:
        showCells();
        break;
    case MonthSheet::SwapResult::SameCell:
        MessageBox::information(kSwapChoose);
        break;
    case MonthSheet::SwapResult::NotEditable:
        MessageBox::information(kSwapEmpty);
        break;
    case MonthSheet::SwapResult::SamePerson:
        MessageBox::information(kSwapSamePerson);
        break;
    }
}

void MonthSheetPage::conflictClicked(QListWidgetItem* item) {
    if (!item->data(Qt::UserRole).isValid())
        return;
    // The stored day and post column convert back to grid row day − 1 and column post + 3.
    const int row = item->data(Qt::UserRole).toInt() - 1;
    const int col = item->data(Qt::UserRole + 1).toInt() + kDayColumns;
    m_grid->setCurrentCell(row, col);
    m_grid->scrollToItem(m_grid->item(row, col));
    m_grid->setFocus();
}

void MonthSheetPage::printSheet() {
    if (m_sheet.postCount() == 0)
        return void(MessageBox::information(kNoPosts));
    // The page is built before the dialog, so the dialog already shows the document's title.
    const MonthSheetExport::Page page = printedPage(m_context, m_sheet);
    QPrinter printer(QPrinter::HighResolution);
    // The A4 landscape layout is only the starting point; whatever the user sets in the dialog is
    // what print uses.
    MonthSheetExport::preparePrinter(printer, page);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!MonthSheetExport::print(printer, m_sheet, page, &error))
        MessageBox::error(kPrintFailed.arg(error));
}

void MonthSheetPage::exportFile(int kind) {
    if (m_sheet.postCount() == 0)
        return void(MessageBox::information(kNoPosts));
    // kind is an ExportKind value and selects the caption, ending and filter.
    const ExportFormat& format = kFormats[kind];
    const QString suffix = QString::fromLatin1(format.suffix);
    const MonthSheetExport::Page page = printedPage(m_context, m_sheet);
    const QString chosen = FileDialogs::saveFile(this, QString::fromUtf8(format.caption),
                                                 safeFileName(page.title) + QLatin1Char('.') + suffix,
                                                 {QString::fromUtf8(format.filter)});
    if (chosen.isEmpty())
        return;
    QString path = chosen;
    // The ending is compared case-insensitively. "表.PDF" is kept as it is, while "表" becomes
    // "表.pdf".
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    // The dialog asked about replacing the name it was given, not the one with the ending added.
    if (path != chosen && QFileInfo::exists(path) && !MessageBox::question(kReplace.arg(path)))
        return;
    QString error;
    // The same kind also picks the writer; anything other than PdfFile or ExcelFile gets a
    // picture.
    const bool ok = kind == PdfFile     ? MonthSheetExport::toPdf(m_sheet, page, path, &error)
                    : kind == ExcelFile ? MonthSheetExport::toXlsx(m_sheet, page, path, &error)
                                        : MonthSheetExport::toPng(m_sheet, page, path, &error);
    if (ok)
        MessageBox::information(kExported.arg(m_sheet.year()).arg(m_sheet.month()).arg(path));
    else
        MessageBox::error(kExportFailed.arg(path, error));
}

int MonthSheetPage::unsavedCount() const {
    return m_sheet.pendingCount();
}

// Asks only when something is unsaved. Returns true when there is nothing to lose or the user
// agrees to discard it.
bool MonthSheetPage::mayDiscard() {
    const int pending = unsavedCount();
    return pending == 0 || MessageBox::question(kDiscardUnsaved.arg(pending));
}
