#include "FeePage.h"

#include "core/masterdata/PersonNames.h"
#include "core/money/Money.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("劳务费表格");
const QString kKey = QStringLiteral("列宽");
const QString kWhatIsRead = QStringLiteral("值班记录和值班费用");
const QString kNotRead =
    QStringLiteral("未能读取值班记录和值班费用，没有统计劳务费。请稍后再点“一键生成数据”。");
const char* const kHeaders[7] = {"序号", "姓名", "值班岗位", "天数", "元/天", "合计", "总计"};

// Everyone's name as the table and its workbook write it: a name two people share with the person's ID.
QHash<int, QString> namesAsShown(const QHash<int, QString>& names) {
    QList<PersonNames::Person> people;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        people.append({it.key(), it.value()});
    const QSet<QString> shared = PersonNames::shared(people);
    QHash<int, QString> out;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(it.key(), PersonNames::label(it.value(), it.key(), shared));
    return out;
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
    m_periods = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i)
        m_periods->addButton(
            Widgets::radio(m_box, QString::fromUtf8(periods[i].name), QString::fromUtf8(periods[i].text)),
            int(periods[i].period));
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
    m_modes->button(int(FeeMode::Fee))->setChecked(true);

    auto* run = Widgets::button(m_box, QStringLiteral("按钮_计算值班劳务费"), QStringLiteral("一键生成数据"));
    auto* settings =
        Widgets::button(m_box, QStringLiteral("按钮_设置值班费"), QStringLiteral("设置值班费用"));
    auto* exportButton =
        Widgets::button(m_box, QStringLiteral("按钮_导出劳务费"), QStringLiteral("导出Excel/CSV"));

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
    for (QPushButton* b : {run, settings, exportButton})
        b->setMinimumWidth(110);
    boxLayout->addLayout(buttons);
    boxLayout->addStretch(1);
    // Its own size, laid out, until the page is first placed: its controls are never squeezed to nothing.
    m_box->resize(m_box->sizeHint());
    m_box->layout()->activate();
    m_label = Widgets::label(this, QStringLiteral("标签_提示"), QStringLiteral("本次分配金额"), QRect());
    m_label->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:#1f5a94;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_分配"));
    m_grid->setAccessibleName(QStringLiteral("劳务费统计表"));
    m_grid->setFixedRows(1);
    m_grid->setColumns(7);
    m_grid->setRows(1);
    for (int c = 0; c < 7; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));

    connect(run, &QPushButton::clicked, this, &FeePage::compute);
    connect(settings, &QPushButton::clicked, this, &FeePage::postSettingsRequested);
    connect(exportButton, &QPushButton::clicked, this, &FeePage::exportTable);
    connect(m_grid, &CellGrid::columnWidthChanged, this,
            [this] { writeSetting(kSection, kKey, m_grid->storedColumnWidths()); });
}

void FeePage::exportTable() {
    const PeriodRange shown = m_shown.from.isValid()
                                  ? m_shown
                                  : periodRange(FeePeriod::ThisMonth, m_context.today(), QDate(), QDate());
    const ExportTitle title = feeExportTitle(m_unitName, shown.from, shown.to, m_shownMode);
    GridExport::saveWithDialog(*m_grid, this, title.fileName, title.heading);
}

void FeePage::placeControls(int width, int height) {
    // The described rows unless a larger font needs more.
    const int top = std::max(70, m_box->minimumSizeHint().height());
    const int labelHeight = std::max(30, m_label->sizeHint().height());
    m_box->setGeometry(0, 0, width, top);
    m_label->setGeometry(0, top, width, labelHeight);
    m_grid->setGeometry(1, top + labelHeight, width, std::max(0, height - top - labelHeight - 1));
}

void FeePage::startDateToMonthStart() {
    const QDate d = m_from->date();
    m_from->setDate(QDate(d.year(), d.month(), 1));
}

void FeePage::compute() {
    const FeePeriod period = FeePeriod(m_periods->checkedId());
    const FeeMode mode = FeeMode(m_modes->checkedId());
    const PeriodRange range = periodRange(period, m_context.today(), m_from->date(), m_to->date());
    QList<DutyCount> counts;
    QHash<int, QString> names;
    QHash<int, PostAmounts> amounts;
    // Unread counts would add up to ￥0: a period worth money would seem to have earned nothing.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead, [&] {
            counts = m_store.dutyCounts(range.from, range.to);
            // The whole department: a namesake counts even in a period without their duties.
            names = m_store.staffNames();
            amounts = m_store.postAmounts();
        })) {
        m_grid->clearSpans();
        m_grid->setRows(1);
        m_label->setText(kNotRead);
        return;
    }
    m_shown = range;
    m_shownMode = mode;
    const FeeTable table = assembleFees(counts, namesAsShown(names), amounts, mode);

    m_grid->setUpdatesEnabled(false);
    m_grid->clearSpans();
    m_grid->setRows(1);
    m_grid->setColumns(7);
    for (int c = 0; c < 7; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    m_grid->applyColumnWidths(readSetting(kSection, kKey));
    int rows = 1;
    for (const FeePerson& p : table.persons)
        rows += p.lines.size();
    m_grid->setRows(rows + 1);
    int first = 1;
    for (const FeePerson& p : table.persons) {
        const int last = first + p.lines.size() - 1;
        for (int c : {0, 1, 6})
            m_grid->mergeCells(first, c, last, c);
        m_grid->setCell(first, 0, CellGrid::TextCell, p.number);
        m_grid->setText(first, 1, p.name);
        for (int j = 0; j < p.lines.size(); ++j) {
            const FeeLine& line = p.lines[j];
            m_grid->setText(first + j, 2, line.postName);
            m_grid->setCell(first + j, 3, CellGrid::TextCell, line.days);
            m_grid->setCell(first + j, 4, CellGrid::TextCell,
                            line.perDay.isNull() ? QVariant(QString()) : QVariant(line.perDay.toDouble()));
            m_grid->setNumber(first + j, 5, line.amount);
        }
        m_grid->setNumber(first, 6, p.total);
        first = last + 1;
    }
    const int L = rows;
    m_grid->mergeCells(L, 1, L, 4);
    m_grid->mergeCells(L, 5, L, 6);
    m_grid->setText(L, 0, QStringLiteral("合计"));
    m_grid->setText(L, 1, QStringLiteral("人民币：") + amountInCapitals(table.grandTotal));
    m_grid->setText(L, 5, QStringLiteral("￥") + NumberText::ofDouble(table.grandTotal));
    m_grid->setAlignment(0, 0, L, 6, CellGrid::AlignCentre);
    m_grid->setUpdatesEnabled(true);
    m_label->setText(feeLabel(range, table.grandTotal));
}
