/*
 * Builds a page that counts each person's duties in a date range, for one post or all posts, and
 * shows them as a table beside a stacked bar chart. count() reads the holiday calendar and duty
 * groups, builds the fairness table, and records the range and post used. Export then describes
 * what was counted, not what the controls show now. showTable fills the grid, the summary, the
 * rule text and the chart. placeControls lays out the strip, the texts, the grid on the left and
 * the chart on the right with its axis below. It remembers the size so that fillChart can lay out
 * again when the chart's height changes.
 */
#include "FairnessPage.h"

#include "FairnessExport.h"
#include "core/accounts/AccountStore.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "gui/widgets/BarChart.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>

namespace {
const QString kBadRange = QStringLiteral("开始日期不能晚于结束日期，请重新选择！");
const QString kCountFirst = QStringLiteral("请先点击“统计”，再导出统计结果！");
const QString kReplace = QStringLiteral("文件“%1”已经存在，要替换它吗？");
const QString kExported = QStringLiteral("值班次数统计已导出到：%1");
const QString kExportFailed = QStringLiteral("值班次数统计导出失败：%1\n%2");
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kAllPosts = QStringLiteral("全部岗位");
const QString kHint = QStringLiteral("请选择值班岗位和时间，然后点击“统计”");
const char* const kHeaders[6] = {"序号", "姓名", "值班次数", "其中周末", "其中节假日", "与平均相差"};
const char* const kSetNames[3] = {"平日", "周末", "节假日"};
const QColor kSetColours[3] = {QColor(91, 155, 213), QColor(237, 125, 49), QColor(192, 0, 0)};
const QString kChartTitle = QStringLiteral("值班次数");
// Pixels per person, so that each name keeps a readable line of its own however many people there are.
constexpr int kBarPitch = 30;
} // namespace

FairnessPage::FairnessPage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_db(db), m_store(db) {
    setObjectName(QStringLiteral("值班次数统计"));
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("外形框_值班次数"));
    m_box->setStyleSheet(
        QStringLiteral("#外形框_值班次数{background:#eef4fa;border-bottom:1px solid #9fc3e6;}"));
    auto* postLabel = Widgets::label(m_box, QStringLiteral("标签_统计岗位"), QStringLiteral("值班岗位"));
    m_post = Widgets::combo(m_box, QStringLiteral("组合框_统计岗位"), QStringLiteral("值班岗位"));
    m_post->setMinimumWidth(170);
    postLabel->setBuddy(m_post);

    const QDate today = m_context.today();
    auto dateBox = [this](const char* name, const char* accessible, const QDate& date) {
        auto* box = new QDateEdit(date, m_box);
        box->setObjectName(QString::fromUtf8(name));
        box->setAccessibleName(QString::fromUtf8(accessible));
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        return box;
    };
    auto* fromLabel = Widgets::label(m_box, QStringLiteral("标签_统计时间"), QStringLiteral("统计时间"));
    // The range starts on 1 January of the context's current year and ends on its current date.
    m_from = dateBox("日期框_统计开始", "开始日期", QDate(today.year(), 1, 1));
    fromLabel->setBuddy(m_from);
    auto* to = Widgets::label(m_box, QStringLiteral("标签_统计至"), QStringLiteral("→"));
    m_to = dateBox("日期框_统计结束", "结束日期", today);

    auto* run = Widgets::button(m_box, QStringLiteral("按钮_统计次数"), QStringLiteral("统计"));
    auto* excel = Widgets::button(m_box, QStringLiteral("按钮_导出次数"), QStringLiteral("导出Excel"));
    auto* boxLayout = new QGridLayout(m_box);
    boxLayout->setContentsMargins(10, 6, 10, 6);
    boxLayout->addWidget(postLabel, 0, 0);
    boxLayout->addWidget(m_post, 0, 1, 1, 3);
    boxLayout->addWidget(fromLabel, 1, 0);
    boxLayout->addWidget(m_from, 1, 1);
    boxLayout->addWidget(to, 1, 2);
    boxLayout->addWidget(m_to, 1, 3);
    boxLayout->setColumnMinimumWidth(4, 10);
    for (QPushButton* b : {run, excel})
        b->setMinimumWidth(90);
    boxLayout->addWidget(run, 0, 5);
    boxLayout->addWidget(excel, 1, 5);
    boxLayout->setColumnStretch(6, 1);

    // Its own size, laid out, until the page is first placed: its controls are never squeezed to nothing.
    m_box->resize(m_box->sizeHint());
    m_box->layout()->activate();
    m_summary = Widgets::label(this, QStringLiteral("标签_次数提示"), kHint, QRect());
    m_summary->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:#1f5a94;"));
    m_rule = Widgets::label(this, QStringLiteral("标签_平均说明"), fairnessRuleText(false), QRect());
    m_rule->setStyleSheet(QStringLiteral("color:#555;"));

    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_值班次数"));
    m_grid->setAccessibleName(QStringLiteral("值班次数统计表"));
    m_grid->setEditable(false);
    m_grid->setFixedRows(1);
    m_grid->setColumns(6);
    m_grid->setRows(1);
    for (int c = 0; c < 6; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    const int widths[6] = {44, 110, 70, 70, 80, 84};
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidthPx(c, widths[c]);

    // No parent is given; the scroll area takes ownership once setWidget is called.
    m_chart = new BarChart;
    m_chart->setObjectName(QStringLiteral("图表_值班次数"));
    m_chart->setAccessibleName(QStringLiteral("值班次数图"));
    QList<BarChart::Series> sets;
    for (int s = 0; s < 3; ++s)
        sets.append({QString::fromUtf8(kSetNames[s]), kSetColours[s]});
    m_chart->setSeries(sets);
    m_chart->setAxisTitle(kChartTitle);
    m_chartArea = new QScrollArea(this);
    m_chartArea->setObjectName(QStringLiteral("滚动框_值班次数图"));
    m_chartArea->setWidgetResizable(true);
    m_chartArea->setFrameShape(QFrame::NoFrame);
    m_chartArea->setWidget(m_chart);
    // Under the area, not in it: the counts' scale stays in sight while a long chart scrolls.
    m_chartAxis = m_chart->createValueAxis(this);
    // Called before any count, with an empty table, so the chart starts empty. m_placed is still
    // empty, so nothing is placed yet.
    fillChart();

    connect(run, &QPushButton::clicked, this, &FairnessPage::count);
    connect(excel, &QPushButton::clicked, this, &FairnessPage::exportExcel);
    // Filled last, so the post box already exists and holds "全部岗位" as its first item.
    fillPosts();
}

// The strip, the summary and the rule are stacked at the top. The grid takes half the width, but
// at most 480 pixels: 1200 gives 480 and 800 gives 400. The chart fills the rest of the width, 8
// pixels to the right of the grid.
void FairnessPage::placeControls(int width, int height) {
    // The described rows unless a larger font needs more.
    const int boxHeight = std::max(72, m_box->minimumSizeHint().height());
    const int summaryHeight = std::max(28, m_summary->sizeHint().height());
    const int ruleHeight = std::max(20, m_rule->sizeHint().height());
    m_box->setGeometry(0, 0, width, boxHeight);
    m_summary->setGeometry(6, boxHeight, width - 6, summaryHeight);
    m_rule->setGeometry(6, boxHeight + summaryHeight, width - 6, ruleHeight);
    const int gridWidth = std::min(480, width / 2);
    const int top = boxHeight + summaryHeight + ruleHeight + 2;
    m_grid->setGeometry(1, top, gridWidth, std::max(0, height - top - 1));
    m_placed = QSize(width, height);
    // A short chart keeps its axis right under its last row, not at the foot of the page.
    const int axisHeight = m_chartAxis->sizeHint().height();
    // The chart area is as tall as the space left above the axis, but no taller than the chart's
    // maximum height. For example, with 3 people and plenty of room it stays 240 high, and the
    // axis sits right under it.
    const int areaHeight = std::min(m_chart->maximumHeight(), std::max(0, height - top - 1 - axisHeight));
    const QRect area(gridWidth + 8, top, std::max(0, width - gridWidth - 8), areaHeight);
    m_chartArea->setGeometry(area);
    m_chartAxis->setGeometry(area.left(), area.bottom() + 1, area.width(), axisHeight);
}

// The chosen post is kept by ID across the refill. If that post is no longer listed, the box falls
// back to item 0, all posts.
void FairnessPage::fillPosts() {
    const int keep = m_post->currentData().toInt();
    const QList<PostRecord> posts = MasterDataStore(m_db).posts(true);
    m_post->clear();
    m_post->addItem(kAllPosts, 0);
    for (const PostRecord& p : posts)
        m_post->addItem(p.name, p.id);
    const int at = m_post->findData(keep);
    m_post->setCurrentIndex(at < 0 ? 0 : at);
}

// Refills the posts, then counts again with whatever the controls show.
void FairnessPage::refresh() {
    fillPosts();
    count();
}

void FairnessPage::count() {
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // A range of a single day, with from equal to to, is accepted.
    if (from > to)
        return void(MessageBox::information(kBadRange));
    const int postId = m_post->currentData().toInt();
    const HolidayCalendar calendar = HolidayStore(m_db).calendar(from, to);
    const QList<DutyDayGroup> groups = m_store.dutyDayGroups(from, to, postId, markedDates(calendar));
    const QList<QPair<int, QString>> members =
        postId == 0 ? QList<QPair<int, QString>>() : m_store.postMembers(postId);
    m_table = fairnessTable(groups, calendar, members, m_store.staffNames());
    m_counted = true;
    // These record what was counted, for the summary, the rule text and a later export.
    m_shownFrom = from;
    m_shownTo = to;
    m_shownPostId = postId;
    m_shownPostName = m_post->currentText();
    showTable(m_shownPostName);
}

void FairnessPage::showTable(const QString& postName) {
    const QList<FairnessRow>& rows = m_table.rows;
    const QStringList names = fairnessNameTexts(rows);
    m_grid->setUpdatesEnabled(false);
    // clearContents also empties the heading row, so the headings are written again.
    m_grid->clearContents();
    m_grid->setRows(1 + rows.size());
    for (int c = 0; c < 6; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    for (int i = 0; i < rows.size(); ++i) {
        const FairnessRow& row = rows[i];
        const int r = i + 1;
        m_grid->setCell(r, 0, CellGrid::TextCell, r);
        m_grid->setText(r, 1, names[i]);
        // The person's ID is kept with the name cell.
        m_grid->setCellData(r, 1, row.personId);
        m_grid->setCell(r, 2, CellGrid::TextCell, row.duties);
        m_grid->setCell(r, 3, CellGrid::TextCell, row.weekend);
        m_grid->setCell(r, 4, CellGrid::TextCell, row.holiday);
        m_grid->setText(r, 5, differenceText(row.difference));
    }
    m_grid->setAlignment(0, 0, rows.size(), 5, CellGrid::AlignCentre);
    m_grid->fitColumnsToContents(true);
    m_grid->setUpdatesEnabled(true);
    m_summary->setText(fairnessSummary(m_table, postName, m_shownFrom, m_shownTo));
    m_rule->setText(fairnessRuleText(m_shownPostId != 0));
    fillChart();
}

// Each person gives one stack made of the ordinary, weekend and holiday counts.
void FairnessPage::fillChart() {
    const QList<FairnessRow>& rows = m_table.rows;
    QList<QList<int>> values;
    values.reserve(rows.size());
    for (const FairnessRow& row : rows)
        values.append({row.ordinary(), row.weekend, row.holiday});
    m_chart->setData(fairnessNameTexts(rows), values);
    // Many people scroll; a few keep bars of a sensible thickness at the top instead of filling the page.
    // The legend takes about 60 pixels; the axis lies below, apart.
    m_chart->setMinimumHeight(60 + kBarPitch * int(rows.size()));
    m_chart->setMaximumHeight(std::max(240, 60 + 56 * int(rows.size())));
    // Once the page has been placed, the layout is redone so that the area and the axis follow the
    // new height.
    if (!m_placed.isEmpty())
        placeControls(m_placed.width(), m_placed.height());
}

// Read at each export: the name may have been changed on the main page since the page was built.
QString FairnessPage::unitName() {
    return AccountStore(m_db).unitName();
}

// Exports only after a count. The suggested file name uses the counted post, or none for all
// posts, and the counted period.
void FairnessPage::exportExcel() {
    if (!m_counted)
        return void(MessageBox::information(kCountFirst));
    const QString chosen = FileDialogs::saveFile(
        this, QStringLiteral("导出Excel"),
        fairnessFileName(m_shownPostId == 0 ? QString() : m_shownPostName, m_shownFrom, m_shownTo),
        {kXlsxFilter});
    if (chosen.isEmpty())
        return;
    QString path = chosen;
    // A name not ending in .xlsx gets the ending added; for example, "表.xls" becomes "表.xls.xlsx".
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    // The dialog asked about replacing the name it was given, not the one with the ending added.
    if (path != chosen && QFileInfo::exists(path) && !MessageBox::question(kReplace.arg(path)))
        return;
    // The heading uses the unit name read now, but the period and post that were counted.
    const FairnessExport::Heading heading{
        unitName() + QStringLiteral("值班次数统计"),
        QStringLiteral("统计时间：%1　　值班岗位：%2")
            .arg(fairnessPeriodText(m_shownFrom, m_shownTo), m_shownPostName),
        fairnessRuleText(m_shownPostId != 0)};
    QString error;
    if (FairnessExport::toXlsx(m_table, heading, path, &error))
        MessageBox::information(kExported.arg(path));
    else
        MessageBox::error(kExportFailed.arg(path, error));
}
