/*
 * Builds the labour-fee page: a top box with period and sum-kind radio groups, two date boxes and
 * five buttons, then a heading label and a grid. compute reads the fee schedule, duty counts and
 * staff names inside one retried read, turns them into a FeeTable, and fills the grid with one
 * merged block of rows per person and a closing total row. A successful run also records its
 * range, mode, table and post names in the m_shown members. The table and payroll exports take
 * their title, period and figures from those members, so they describe the last successful run
 * rather than whatever the controls show now. Column widths the user drags are saved to the
 * settings and applied again at the start of each run.
 */
#include "FeePage.h"

#include "YearStatementWindow.h"
#include "core/masterdata/PersonNames.h"
#include "core/money/Money.h"
#include "core/money/Payroll.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "core/storage/SafeFile.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"
#include "gui/widgets/Workbook.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStringEncoder>
#include <QVBoxLayout>

namespace {
// Settings section and key under which the grid's column widths are written on every change and
// read back by compute.
const QString kSection = QStringLiteral("劳务费表格");
const QString kKey = QStringLiteral("列宽");
const QString kWhatIsRead = QStringLiteral("值班记录和值班费用");
// Replaces the heading when the read is given up, so the page never shows a total for counts it
// could not read.
const QString kNotRead =
    QStringLiteral("未能读取值班记录和值班费用，没有统计劳务费。请稍后再点“一键生成数据”。");
// exportPayroll compares the filter the dialog returns with these exact texts to pick the format,
// so a change here must keep all three distinct.
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kUtf8Filter = QStringLiteral("CSV 文件 UTF-8 (*.csv)");
const QString kGbkFilter = QStringLiteral("CSV 文件 GBK (*.csv)");
const QString kReplace = QStringLiteral("文件“%1”已经存在，要替换它吗？");
const QString kPayrollSaved = QStringLiteral("工资表已导出到：%1（%2人）");
const QString kPayrollFailed = QStringLiteral("工资表导出失败：%1\n%2");
const QString kNotGbk = QStringLiteral(
    "有的姓名或岗位名称含有GBK编码无法表示的字符，没有导出。请改用“CSV 文件 UTF-8”或Excel格式导出。");
// The grid's seven header texts; compute merges column 6 down each person's rows, so it holds one
// total per person.
const char* const kHeaders[7] = {"序号", "姓名", "值班岗位", "天数", "元/天", "合计", "总计"};

// Everyone's name as the table and its workbook write it: a name two people share with the person's ID.
QHash<int, QString> namesAsShown(const QHash<int, QString>& names) {
    QList<PersonNames::Person> people;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        people.append({it.key(), it.value()});
    // Both loops walk the same hash, so every ID in names gets exactly one label in the result.
    const QSet<QString> shared = PersonNames::shared(people);
    QHash<int, QString> out;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(it.key(), PersonNames::label(it.value(), it.key(), shared));
    return out;
}
// Writes one sheet: the header in row 0, then a row per person with ID, name, a days/amount pair
// per post (post p in columns 2+2p and 3+2p, so post 0 in 2 and 3, post 1 in 4 and 5) and the
// total in the last column. Amounts go through yuanOf and are shown with two decimals by the money
// style; save's result and error pass straight to the caller.
bool writePayrollWorkbook(const QStringList& header, const QList<Payroll::Row>& rows, const QString& path,
                          QString* error) {
    Workbook book(QStringLiteral("工资表"));
    Workbook::Style head;
    head.bold = true;
    head.border = true;
    Workbook::Style cell;
    cell.border = true;
    Workbook::Style money = cell;
    money.numberFormat = QStringLiteral("0.00");
    const Workbook::StyleId headId = book.addStyle(head);
    const Workbook::StyleId cellId = book.addStyle(cell);
    const Workbook::StyleId moneyId = book.addStyle(money);
    book.setColumnWidth(0, Payroll::kColumns - 1, 12);
    for (int c = 0; c < header.size(); ++c)
        book.text(0, c, header[c], headId);
    for (int i = 0; i < rows.size(); ++i) {
        const Payroll::Row& r = rows[i];
        // Data starts at row 1 because row 0 holds the header.
        book.number(i + 1, 0, r.personId, cellId);
        book.text(i + 1, 1, r.name, cellId);
        for (int p = 0; p < Payroll::kPosts; ++p) {
            book.number(i + 1, 2 + 2 * p, r.days[p], cellId);
            book.number(i + 1, 3 + 2 * p, NumberText::yuanOf(r.amounts[p]), moneyId);
        }
        book.number(i + 1, Payroll::kColumns - 1, NumberText::yuanOf(r.total), moneyId);
    }
    // Keeps the header row and the ID and name columns in view while the sheet is scrolled.
    book.freezePanes(1, 2);
    return book.save(path, error);
}
} // namespace

FeePage::FeePage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_db(db), m_context(context), m_store(db) {
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("外形框_值班费"));
    m_box->setStyleSheet(
        QStringLiteral("#外形框_值班费{background:#eef4fa;border-bottom:1px solid #9fc3e6;}"));
    // Each choice carries the period it stands for as its id in the group.
    const struct {
        const char* name;
        const char* text;
        FeePeriod period;
    } periods[5] = {{"单选框_本月", "本月数据", FeePeriod::ThisMonth},
                    {"单选框_上月", "上月数据", FeePeriod::LastMonth},
                    {"单选框_今年", "今年数据", FeePeriod::ThisYear},
                    {"单选框_去年", "去年数据", FeePeriod::LastYear},
                    {"单选框_自定义", "自定义", FeePeriod::Custom}};
    // Each button's id is the enum value cast to int; compute and the exports cast checkedId back
    // to the enum.
    m_periods = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i)
        m_periods->addButton(
            Widgets::radio(m_box, QString::fromUtf8(periods[i].name), QString::fromUtf8(periods[i].text)),
            int(periods[i].period));
    // With one button checked in an exclusive group, checkedId is always one of the five periods.
    m_periods->button(int(FeePeriod::ThisMonth))->setChecked(true);
    const QDate today = m_context.today();
    m_from = new QDateEdit(today, m_box);
    m_from->setObjectName(QStringLiteral("日期框1"));
    m_from->setAccessibleName(QStringLiteral("开始日期"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    auto* arrow = Widgets::label(m_box, QStringLiteral("标签3"), QStringLiteral("→"));
    m_to = new QDateEdit(today, m_box);
    m_to->setObjectName(QStringLiteral("日期框2"));
    m_to->setAccessibleName(QStringLiteral("结束日期"));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy年M月d日"));

    auto* modeBox = new QFrame(m_box);
    modeBox->setObjectName(QStringLiteral("外形框2"));
    auto* modeColumn = new QVBoxLayout(modeBox);
    modeColumn->setContentsMargins(4, 0, 4, 0);
    modeColumn->setSpacing(0);
    const struct {
        const char* name;
        const char* text;
        FeeMode mode;
    } modes[3] = {{"单选框_统计值班费", "统计值班费", FeeMode::Fee},
                  {"单选框_统计奖金补助", "统计奖金补助", FeeMode::Bonus},
                  {"单选框_二者合并统计", "二者合并统计", FeeMode::Both}};
    m_modes = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        QRadioButton* mode =
            Widgets::radio(modeBox, QString::fromUtf8(modes[i].name), QString::fromUtf8(modes[i].text));
        m_modes->addButton(mode, int(modes[i].mode));
        modeColumn->addWidget(mode);
    }
    // Matches the initial m_shownMode, so an export before any run titles itself as a fee table.
    m_modes->button(int(FeeMode::Fee))->setChecked(true);

    auto* run = Widgets::button(m_box, QStringLiteral("按钮_计算值班劳务费"), QStringLiteral("一键生成数据"));
    auto* settings =
        Widgets::button(m_box, QStringLiteral("按钮_设置值班费"), QStringLiteral("设置值班费用"));
    auto* exportButton =
        Widgets::button(m_box, QStringLiteral("按钮_导出劳务费"), QStringLiteral("导出Excel/CSV"));
    auto* statement =
        Widgets::button(m_box, QStringLiteral("按钮_个人年度明细"), QStringLiteral("个人年度明细"));
    auto* payroll = Widgets::button(m_box, QStringLiteral("按钮_导出工资表"), QStringLiteral("导出工资表"));

    // The periods over the dates at the left, then the three kinds of sum, then the buttons.
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(10, 4, 10, 4);
    auto* periodColumn = new QVBoxLayout;
    auto* periodRow = new QHBoxLayout;
    for (QAbstractButton* r : m_periods->buttons())
        periodRow->addWidget(r);
    periodColumn->addLayout(periodRow);
    auto* dateRow = new QHBoxLayout;
    for (QDateEdit* d : {m_from, m_to})
        d->setMinimumWidth(130);
    dateRow->addWidget(m_from);
    dateRow->addWidget(arrow);
    dateRow->addWidget(m_to);
    dateRow->addStretch(1);
    periodColumn->addLayout(dateRow);
    boxLayout->addLayout(periodColumn);
    boxLayout->addSpacing(20);
    boxLayout->addWidget(modeBox);
    auto* buttons = new QGridLayout;
    buttons->addWidget(run, 0, 0);
    buttons->addWidget(exportButton, 0, 1);
    buttons->addWidget(settings, 1, 0);
    buttons->addWidget(statement, 1, 1);
    buttons->addWidget(payroll, 0, 2);
    for (QPushButton* b : {run, settings, exportButton, statement, payroll})
        b->setMinimumWidth(110);
    boxLayout->addLayout(buttons);
    boxLayout->addStretch(1);
    // Its own size, laid out, until the page is first placed: its controls are never squeezed to nothing.
    m_box->resize(m_box->sizeHint());
    m_box->layout()->activate();
    // The empty rectangle leaves the label's geometry to placeControls.
    m_label = Widgets::label(this, QStringLiteral("标签_提示"), QStringLiteral("本次分配金额"), QRect());
    m_label->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:#1f5a94;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_分配"));
    m_grid->setAccessibleName(QStringLiteral("劳务费统计表"));
    // Until the first run the grid holds only its fixed header row.
    m_grid->setFixedRows(1);
    m_grid->setColumns(7);
    m_grid->setRows(1);
    for (int c = 0; c < 7; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));

    connect(run, &QPushButton::clicked, this, &FeePage::compute);
    // The page only signals; whoever shows it opens the posts and fees window.
    connect(settings, &QPushButton::clicked, this, &FeePage::postSettingsRequested);
    connect(exportButton, &QPushButton::clicked, this, &FeePage::exportTable);
    connect(statement, &QPushButton::clicked, this, &FeePage::openStatement);
    connect(payroll, &QPushButton::clicked, this, &FeePage::exportPayroll);
    // Every width change rewrites all stored widths under kSection and kKey; compute applies them
    // again on each run.
    connect(m_grid, &CellGrid::columnWidthChanged, this,
            [this] { writeSetting(kSection, kKey, m_grid->storedColumnWidths()); });
}

void FeePage::exportTable() {
    // Before any successful run m_shown.from is invalid, so the title falls back to this month
    // counted from today while the grid holds only headers.
    const PeriodRange shown = m_shown.from.isValid()
                                  ? m_shown
                                  : periodRange(FeePeriod::ThisMonth, m_context.today(), QDate(), QDate());
    const ExportTitle title = feeExportTitle(m_unitName, shown.from, shown.to, m_shownMode);
    GridExport::saveWithDialog(*m_grid, this, title.fileName, title.heading);
}

void FeePage::openStatement() {
    // The window is given the mode checked now, which may differ from the mode of the last run.
    Launcher::showModal(new YearStatementWindow(m_context, FeeMode(m_modes->checkedId()), this));
}

// What the table shows, one row per person in the fixed columns of Payroll; the period and amounts are the
// page's, so the file adds up to the page's total. Without a run yet, the page runs first.
void FeePage::exportPayroll() {
    // compute returns before setting m_shown when its read is given up, so the second check stops
    // the export if even that run produced nothing.
    if (!m_shown.from.isValid())
        compute();
    if (!m_shown.from.isValid())
        return;
    const QString name = FileDialogs::safeFileName(
        QStringLiteral("%1值班费工资表_%2").arg(m_unitName, periodFileText(m_shown.from, m_shown.to)));
    QString filter;
    const QString chosen =
        FileDialogs::saveFile(this, QStringLiteral("导出工资表"), name + QStringLiteral(".xlsx"),
                              {kXlsxFilter, kUtf8Filter, kGbkFilter}, &filter);
    if (chosen.isEmpty())
        return;
    // The format follows the chosen filter, not the ending the user typed.
    const bool csv = filter == kUtf8Filter || filter == kGbkFilter;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    QString path = chosen;
    // A typed .xlsx or .csv ending, in any case, is cut off and the filter's ending added:
    // "pay.CSV" under the Excel filter becomes "pay.xlsx", and "pay" becomes "pay.xlsx".
    const QString typed = QFileInfo(chosen).suffix().toLower();
    if (typed == QStringLiteral("xlsx") || typed == QStringLiteral("csv"))
        path.chop(typed.size() + 1);
    path += QLatin1Char('.') + suffix;
    // The dialog only asked about the name as chosen; when the ending changed it, replacing the
    // other file needs its own question.
    if (path != chosen && QFileInfo::exists(path) && !MessageBox::question(kReplace.arg(path)))
        return;
    // Rows and header both come from the same run, so the post columns line up with the amounts
    // the page showed.
    const QList<Payroll::Row> rows = Payroll::rows(m_shownTable);
    const QStringList header = Payroll::header(m_shownPosts);
    QString error;
    bool ok = false;
    if (!csv) {
        ok = writePayrollWorkbook(header, rows, path, &error);
    } else if (filter == kUtf8Filter) {
        // The byte-order mark lets Excel read the Chinese texts as UTF-8.
        ok = SafeFile::exportFile(path, QByteArray("\xEF\xBB\xBF") + Payroll::csv(header, rows).toUtf8(),
                                  &error);
    } else {
        // isValid is false where no GBK encoder exists; that case gets the same warning as an
        // unwritable name.
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(Payroll::csv(header, rows));
        // A name GBK cannot write would arrive as "?": finance would pay a name nobody has.
        if (gbk.hasError() || !gbk.isValid())
            return void(MessageBox::warning(kNotGbk));
        ok = SafeFile::exportFile(path, bytes, &error);
    }
    if (ok)
        MessageBox::information(kPayrollSaved.arg(path).arg(rows.size()));
    else
        MessageBox::error(kPayrollFailed.arg(path, error));
}

void FeePage::placeControls(int width, int height) {
    // The described rows unless a larger font needs more.
    const int top = std::max(70, m_box->minimumSizeHint().height());
    const int labelHeight = std::max(30, m_label->sizeHint().height());
    m_box->setGeometry(0, 0, width, top);
    m_label->setGeometry(0, top, width, labelHeight);
    // Example: height 500 with top 70 and a 30-pixel label gives the grid 399 pixels from y 100; a
    // height too small for the box and label gives 0 rather than a negative height.
    m_grid->setGeometry(1, top + labelHeight, width, std::max(0, height - top - labelHeight - 1));
}

// Keeps year and month and sets the day to 1, so a start on the 17th becomes the 1st; the end date
// is left alone.
void FeePage::startDateToMonthStart() {
    const QDate d = m_from->date();
    m_from->setDate(QDate(d.year(), d.month(), 1));
}

void FeePage::compute() {
    const FeePeriod period = FeePeriod(m_periods->checkedId());
    const FeeMode mode = FeeMode(m_modes->checkedId());
    // periodRange gets today and both date boxes, whatever period is checked.
    const PeriodRange range = periodRange(period, m_context.today(), m_from->date(), m_to->date());
    QList<DutyCount> counts;
    QHash<int, QString> names;
    FeeSchedule fees;
    // Unread counts would add up to ￥0: a period worth money would seem to have earned nothing.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead, [&] {
            // The schedule is read first because dutyCounts needs its change days inside the
            // range.
            fees = m_store.feeSchedule();
            counts = m_store.dutyCounts(range.from, range.to, fees.changeDays(range.from, range.to));
            // The whole department: a namesake counts even in a period without their duties.
            names = m_store.staffNames();
        })) {
        // The grid drops back to its header row and the label shows kNotRead; compute returns
        // before any m_shown member is set.
        m_grid->clearSpans();
        m_grid->setRows(1);
        m_label->setText(kNotRead);
        return;
    }
    // Recorded only after a successful read, as the exports rely on them matching the grid.
    m_shown = range;
    m_shownMode = mode;
    const FeeTable table = assembleFees(counts, namesAsShown(names), fees, mode);
    m_shownTable = table;
    m_shownPosts.clear();
    // Only post IDs 1 to kPosts that the schedule knows get a name for the payroll header.
    for (int id = 1; id <= Payroll::kPosts; ++id)
        if (fees.knows(id))
            m_shownPosts.insert(id, fees.postName(id));

    // Painting is held off while the grid is rebuilt and turned back on once the total row is
    // written.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearSpans();
    m_grid->setRows(1);
    m_grid->setColumns(7);
    for (int c = 0; c < 7; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    // Saved widths are applied after the columns are reset, so they survive every run.
    m_grid->applyColumnWidths(readSetting(kSection, kKey));
    // One header row plus one row per fee line; setRows adds one more for the total. Example: two
    // people with 2 and 1 lines give rows 4 and five grid rows, people at rows 1–2 and 3, total at
    // row 4.
    int rows = 1;
    for (const FeePerson& p : table.persons)
        rows += p.lines.size();
    m_grid->setRows(rows + 1);
    int first = 1;
    for (const FeePerson& p : table.persons) {
        const int last = first + p.lines.size() - 1;
        // Number, name and total are merged over the person's lines and written once, in their
        // first row.
        for (int c : {0, 1, 6})
            m_grid->mergeCells(first, c, last, c);
        m_grid->setCell(first, 0, CellGrid::TextCell, p.number);
        m_grid->setText(first, 1, p.name);
        for (int j = 0; j < p.lines.size(); ++j) {
            const FeeLine& line = p.lines[j];
            m_grid->setText(first + j, 2, line.postName);
            m_grid->setCell(first + j, 3, CellGrid::TextCell, line.days);
            m_grid->setCell(first + j, 4, CellGrid::TextCell,
                            line.perDay ? QVariant(NumberText::yuanOf(*line.perDay)) : QVariant(QString()));
            m_grid->setNumber(first + j, 5, NumberText::yuanOf(line.amount));
        }
        m_grid->setNumber(first, 6, NumberText::yuanOf(p.total));
        // The next person starts directly under this one's last line.
        first = last + 1;
    }
    const int L = rows;
    // The total row merges columns 1–4 for the amount in capitals and 5–6 for the figure.
    m_grid->mergeCells(L, 1, L, 4);
    m_grid->mergeCells(L, 5, L, 6);
    m_grid->setText(L, 0, QStringLiteral("合计"));
    m_grid->setText(L, 1,
                    QStringLiteral("人民币：") + amountInCapitals(NumberText::yuanOf(table.grandTotal)));
    // fenText writes the grand total with the ￥ sign in front.
    m_grid->setText(L, 5, QStringLiteral("￥") + NumberText::fenText(table.grandTotal));
    m_grid->setAlignment(0, 0, L, 6, CellGrid::AlignCentre);
    m_grid->setUpdatesEnabled(true);
    // The heading states the range and grand total of this run.
    m_label->setText(feeLabel(range, table.grandTotal));
}
