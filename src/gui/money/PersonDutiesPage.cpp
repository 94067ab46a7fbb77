/*
 * Shows one person's duties over a period: a dated list with weekday and lunar date, then a fee
 * summary per post, a total row and the sum in capitals. query checks the choices and calls load,
 * which reads duties, fee schedule, counts and names, builds m_report with personDutyReport and
 * hands it to showReport. load records the person, period, mode and person text it used; print and
 * the Excel export read those, not the controls, and refuse until a person has been queried. The
 * calendar export instead reads the controls directly, for one person or the whole department, and
 * needs no query. refresh refills the person list and loads the shown report again, or clears it
 * when that person is no longer listed.
 */
#include "PersonDutiesPage.h"

#include "core/accounts/AccountStore.h"
#include "core/masterdata/PersonNames.h"
#include "core/money/Money.h"
#include "core/scheduling/IcsExport.h"
#include "core/scheduling/Lunar.h"
#include "core/storage/NumberText.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTextDocument>

namespace {
const QString kChoosePerson = QStringLiteral("请先选择值班人员！");
const QString kQueryFirst = QStringLiteral("请先选择值班人员并点击“查询”！");
const QString kBadRange = QStringLiteral("开始日期不能晚于结束日期，请重新选择！");
const QString kReplace = QStringLiteral("文件“%1”已经存在，要替换它吗？");
// %1 is the file path and %2 the number of events publish reports.
const QString kCalendarSaved = QStringLiteral("日历已导出到：%1\n共%2次值班。\n导入手机或电脑的日历即可查看；"
                                              "以后重新导出再导入时，已有的值班会被更新，不会重复。");
// Added to the message only when publish reports at least one cancelled duty.
const QString kCancelled = QStringLiteral("\n另有%1次值班已取消或换人，导入后会从日历中去掉。");
const QString kCalendarFailed = QStringLiteral("日历导出失败：%1\n%2");
const QString kCalendarFilter = QStringLiteral("iCalendar 日历文件 (*.ics)");
const QString kHint = QStringLiteral("请选择值班人员和时间，然后点击“查询”");
const QString kPickPerson = QStringLiteral("请选择人员");
const QString kNoPeople = QStringLiteral("（还没有人员）");
// Header texts for the duty list; the summary below reuses the same five columns with kSumHeaders,
// its first text spanning columns 0 and 1.
const char* const kHeaders[5] = {"序号", "日期", "星期", "农历", "值班岗位"};
const char* const kSumHeaders[4] = {"值班岗位", "天数", "元/天", "合计"};
// Monday first, because dayOfWeek runs from 1 for Monday to 7 for Sunday and weekdayText subtracts
// one.
const char* const kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
const QColor kSectionBack(219, 232, 245);

// Month and day are written without leading zeros.
QString dateText(const QDate& d) {
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}
QString weekdayText(const QDate& d) {
    return QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]);
}
QString lunarText(const QDate& d) {
    return lunarDateText(d, QStringLiteral("%M%D"));
}
// A line without a per-day rate gets an empty cell, the same in the grid and in print.
QString perDayText(const FeeLine& line) {
    return line.perDay ? NumberText::fenText(*line.perDay) : QString();
}
// A name fit for a file: the characters Windows forbids and line breaks become "_".
QString fileNameOf(QString name) {
    // Example: "A/B:C" becomes "A_B_C"; control characters such as tabs are replaced as well.
    for (QChar& ch : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return name;
}
} // namespace

PersonDutiesPage::PersonDutiesPage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_db(db), m_duties(db), m_money(db), m_staff(db) {
    setObjectName(QStringLiteral("查人员值班"));
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("外形框_人员值班"));
    m_box->setStyleSheet(
        QStringLiteral("#外形框_人员值班{background:#eef4fa;border-bottom:1px solid #9fc3e6;}"));
    auto* personLabel = Widgets::label(m_box, QStringLiteral("标签_值班人员"), QStringLiteral("值班人员"));
    m_person = Widgets::combo(m_box, QStringLiteral("组合框_值班人员"), QStringLiteral("值班人员"));
    m_person->setMinimumWidth(170);
    personLabel->setBuddy(m_person);

    // Each choice carries the period it stands for as its id in the group.
    const struct {
        const char* name;
        const char* text;
        PersonPeriod period;
    } periods[4] = {{"单选框_本月值班", "本月", PersonPeriod::ThisMonth},
                    {"单选框_下月值班", "下月", PersonPeriod::NextMonth},
                    {"单选框_今年值班", "今年", PersonPeriod::ThisYear},
                    {"单选框_自定义值班", "自定义", PersonPeriod::Custom}};
    m_periods = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i)
        m_periods->addButton(
            Widgets::radio(m_box, QString::fromUtf8(periods[i].name), QString::fromUtf8(periods[i].text)),
            int(periods[i].period));
    // A checked button in an exclusive group keeps checkedId always a valid PersonPeriod.
    m_periods->button(int(PersonPeriod::ThisMonth))->setChecked(true);
    const QDate today = m_context.today();
    // Both date boxes start at today with a calendar popup and the same display format.
    auto dateBox = [this, today](const char* name, const char* accessible) {
        auto* box = new QDateEdit(today, m_box);
        box->setObjectName(QString::fromUtf8(name));
        box->setAccessibleName(QString::fromUtf8(accessible));
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        return box;
    };
    m_from = dateBox("日期框_开始", "开始日期");
    auto* to = Widgets::label(m_box, QStringLiteral("标签_至"), QStringLiteral("→"));
    m_to = dateBox("日期框_结束", "结束日期");
    auto* modeLabel = Widgets::label(m_box, QStringLiteral("标签_统计方式"), QStringLiteral("统计"));
    m_mode = Widgets::combo(m_box, QStringLiteral("组合框_统计方式"), QStringLiteral("统计"));
    // Each item's data is the FeeMode, which chosenMode reads back.
    m_mode->addItem(QStringLiteral("统计值班费"), int(FeeMode::Fee));
    m_mode->addItem(QStringLiteral("统计奖金补助"), int(FeeMode::Bonus));
    m_mode->addItem(QStringLiteral("二者合并统计"), int(FeeMode::Both));
    modeLabel->setBuddy(m_mode);

    auto* run = Widgets::button(m_box, QStringLiteral("按钮_查询人员值班"), QStringLiteral("查询"));
    auto* print = Widgets::button(m_box, QStringLiteral("按钮_打印人员值班"), QStringLiteral("打印"));
    auto* excel = Widgets::button(m_box, QStringLiteral("按钮_导出人员值班"), QStringLiteral("导出Excel"));
    auto* calendar = Widgets::button(m_box, QStringLiteral("按钮_导出日历"), QStringLiteral("导出日历"));
    m_wholeDepartment = Widgets::check(m_box, QStringLiteral("复选框_全科室日历"), QStringLiteral("全科室"));

    // Two lines of choices at the left, the buttons in two rows at the right.
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(10, 6, 10, 6);
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(6);
    auto* first = new QHBoxLayout;
    first->addWidget(personLabel);
    first->addWidget(m_person);
    first->addSpacing(10);
    for (QAbstractButton* r : m_periods->buttons())
        first->addWidget(r);
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(m_from);
    second->addWidget(to);
    second->addWidget(m_to);
    second->addSpacing(10);
    second->addWidget(modeLabel);
    second->addWidget(m_mode);
    second->addStretch(1);
    choices->addLayout(first, 0, 0);
    choices->addLayout(second, 1, 0);
    boxLayout->addLayout(choices);
    boxLayout->addSpacing(20);
    auto* buttons = new QGridLayout;
    buttons->addWidget(run, 0, 0);
    buttons->addWidget(print, 0, 1);
    buttons->addWidget(excel, 0, 2);
    buttons->addWidget(calendar, 1, 0);
    buttons->addWidget(m_wholeDepartment, 1, 1);
    for (QPushButton* b : {run, print, excel, calendar})
        b->setMinimumWidth(90);
    boxLayout->addLayout(buttons);
    boxLayout->addStretch(1);
    m_wholeDepartment->setToolTip(QStringLiteral("勾选后导出所选时间内全科室所有人员的值班"));

    // Its own size, laid out, until the page is first placed: its controls are never squeezed to nothing.
    m_box->resize(m_box->sizeHint());
    m_box->layout()->activate();
    m_label = Widgets::label(this, QStringLiteral("标签_人员值班提示"), kHint, QRect());
    m_label->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:#1f5a94;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_人员值班"));
    m_grid->setAccessibleName(QStringLiteral("人员值班表"));
    // The grid only displays the report; its cells are rebuilt by showReport.
    m_grid->setEditable(false);
    m_grid->setFixedRows(1);
    m_grid->setColumns(5);
    m_grid->setRows(1);
    for (int c = 0; c < 5; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    // Fixed pixel widths; unlike the fee page, none are stored in the settings.
    const int widths[5] = {50, 130, 70, 90, 140};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidthPx(c, widths[c]);

    connect(run, &QPushButton::clicked, this, &PersonDutiesPage::query);
    // activated fires only on the user's pick, so choosing a person runs the query at once while
    // fillPersons' own changes do not.
    connect(m_person, &QComboBox::activated, this, &PersonDutiesPage::query);
    connect(print, &QPushButton::clicked, this, &PersonDutiesPage::print);
    connect(excel, &QPushButton::clicked, this, &PersonDutiesPage::exportExcel);
    connect(calendar, &QPushButton::clicked, this, &PersonDutiesPage::exportCalendar);
    // Called last, once the combo and grid exist.
    fillPersons();
}

void PersonDutiesPage::placeControls(int width, int height) {
    // The choices keep their described 72 pixels unless a larger font needs more.
    const int top = std::max(72, m_box->minimumSizeHint().height());
    const int labelHeight = std::max(30, m_label->sizeHint().height());
    m_box->setGeometry(0, 0, width, top);
    // The label is inset 6 pixels from the left and shortened by the same amount.
    m_label->setGeometry(6, top, width - 6, labelHeight);
    m_grid->setGeometry(1, top + labelHeight, width, std::max(0, height - top - labelHeight - 1));
}

int PersonDutiesPage::chosenPersonId() const {
    // With nothing chosen the data is an invalid variant, so this returns 0, which query and
    // exportCalendar treat as no person.
    return m_person->currentData().toInt();
}

void PersonDutiesPage::fillPersons() {
    // The chosen ID is kept across the refill; if that person is gone, findData returns -1 and the
    // combo shows its placeholder.
    const int keep = chosenPersonId();
    const QList<StaffRecord> staff = m_staff.staff(StaffFilter::All);
    const QStringList texts = personChoiceTexts(staff);
    // Signals are blocked while clearing and refilling, and the previous blocking state is
    // restored afterwards.
    const bool blocked = m_person->blockSignals(true);
    m_person->clear();
    for (int i = 0; i < staff.size(); ++i)
        m_person->addItem(texts[i], staff[i].id);
    m_person->setPlaceholderText(staff.isEmpty() ? kNoPeople : kPickPerson);
    m_person->setCurrentIndex(keep > 0 ? m_person->findData(keep) : -1);
    m_person->blockSignals(blocked);
}

void PersonDutiesPage::refresh() {
    fillPersons();
    // Nothing shown: only the list is refilled.
    if (m_shownPersonId == 0)
        return;
    // The shown person is no longer listed, so the report is emptied and showReport puts back the
    // header row and hint.
    if (m_person->findData(m_shownPersonId) < 0) {
        m_shownPersonId = 0;
        m_report = {};
        showReport();
        return;
    }
    // Reloads with the stored range and mode, not the controls, so a report stays on the dates it
    // was first queried for.
    load(m_shownPersonId, m_period, m_shownMode);
}

PeriodRange PersonDutiesPage::chosenPeriod() const {
    return personPeriodRange(PersonPeriod(m_periods->checkedId()), m_context.today(), m_from->date(),
                             m_to->date());
}

FeeMode PersonDutiesPage::chosenMode() const {
    return FeeMode(m_mode->currentData().toInt());
}

QString PersonDutiesPage::unitName() {
    // The name is read once and kept in m_context; an empty stored name is read again on the next
    // call.
    if (m_context.unitName.isEmpty())
        m_context.unitName = AccountStore(m_db).unitName();
    return m_context.unitName;
}

void PersonDutiesPage::query() {
    const int personId = chosenPersonId();
    if (personId == 0)
        return void(MessageBox::information(kChoosePerson));
    const PeriodRange period = chosenPeriod();
    // A custom range whose start lies after its end is refused before anything is read.
    if (period.from > period.to)
        return void(MessageBox::information(kBadRange));
    load(personId, period, chosenMode());
}

void PersonDutiesPage::load(int personId, const PeriodRange& period, FeeMode mode) {
    // The shown members are set before the reads, so later exports and refresh use this person,
    // range and mode.
    m_shownPersonId = personId;
    m_period = period;
    m_shownMode = mode;
    m_personText = m_person->itemText(m_person->findData(personId));
    // The schedule is read first because dutyCounts needs its change days within the range.
    const FeeSchedule fees = m_money.feeSchedule();
    m_report =
        personDutyReport(personId, m_duties.dutiesInPeriod(period.from, period.to, personId),
                         m_money.dutyCounts(period.from, period.to, fees.changeDays(period.from, period.to)),
                         m_money.staffNames(), fees, mode);
    showReport();
}

void PersonDutiesPage::showReport() {
    m_grid->setUpdatesEnabled(false);
    m_grid->clearSpans();
    m_grid->clearContents();
    m_grid->setRows(1);
    for (int c = 0; c < 5; ++c)
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
    if (m_shownPersonId == 0) {
        m_label->setText(kHint);
        m_grid->setUpdatesEnabled(true);
        return;
    }
    const QList<DutyRecord>& duties = m_report.duties;
    const QList<FeeLine>& lines = m_report.fees.lines;
    // Example: 3 duties and 2 fee lines put the summary header at row 4, lines at rows 5–6, the
    // total at row 7 and the capitals at row 8, so setRows(9).
    const int sumHeader = 1 + duties.size();
    const int totalRow = sumHeader + lines.size() + 1;
    m_grid->setRows(totalRow + 2);
    for (int i = 0; i < duties.size(); ++i) {
        const DutyRecord& d = duties[i];
        const int r = i + 1;
        m_grid->setCell(r, 0, CellGrid::TextCell, i + 1);
        m_grid->setText(r, 1, dateText(d.date));
        m_grid->setText(r, 2, weekdayText(d.date));
        m_grid->setText(r, 3, lunarText(d.date));
        m_grid->setText(r, 4, d.postName);
        // The post ID is kept in column 4's user data beside the post name.
        m_grid->item(r, 4)->setData(Qt::UserRole, d.postId);
    }
    m_grid->mergeCells(sumHeader, 0, sumHeader, 1);
    for (int c = 0; c < 4; ++c)
        m_grid->setText(sumHeader, c == 0 ? 0 : c + 1, QString::fromUtf8(kSumHeaders[c]));
    m_grid->setBackColour(sumHeader, 0, sumHeader, 4, kSectionBack);
    m_grid->setFontStyle(sumHeader, 0, sumHeader, 4, 1);
    for (int j = 0; j < lines.size(); ++j) {
        const int r = sumHeader + 1 + j;
        m_grid->mergeCells(r, 0, r, 1);
        m_grid->setText(r, 0, lines[j].postName);
        m_grid->setCell(r, 2, CellGrid::TextCell, lines[j].days);
        m_grid->setText(r, 3, perDayText(lines[j]));
        m_grid->setNumber(r, 4, NumberText::yuanOf(lines[j].amount));
    }
    m_grid->mergeCells(totalRow, 0, totalRow, 1);
    m_grid->setText(totalRow, 0, QStringLiteral("合计"));
    m_grid->setCell(totalRow, 2, CellGrid::TextCell, m_report.totalDays);
    m_grid->setNumber(totalRow, 4, NumberText::yuanOf(m_report.fees.total));
    // The amount in capitals spans all five columns of the last row.
    m_grid->mergeCells(totalRow + 1, 0, totalRow + 1, 4);
    m_grid->setText(totalRow + 1, 0,
                    QStringLiteral("人民币：") + amountInCapitals(NumberText::yuanOf(m_report.fees.total)));
    m_grid->setFontStyle(totalRow, 0, totalRow + 1, 4, 1);
    m_grid->setAlignment(0, 0, totalRow + 1, 4, CellGrid::AlignCentre);
    m_grid->setUpdatesEnabled(true);
    // The label is built from the shown person text, range, report and mode; printHtml repeats it
    // under the heading.
    m_label->setText(personReportLabel(m_personText, m_period, m_report, m_shownMode));
}

QString PersonDutiesPage::printHtml() const {
    // Every cell's text is HTML-escaped before it goes into the table.
    auto cell = [](const QString& text) {
        return QStringLiteral("<td align=center>%1</td>").arg(text.toHtmlEscaped());
    };
    // The heading is person text, period text and "值班情况", the same words exportExcel uses for the
    // file name.
    QString html = QStringLiteral("<h2 align=center>%1</h2><p align=center>%2</p>"
                                  "<table border=1 cellspacing=0 cellpadding=5 width=100%><tr>")
                       .arg((m_personText + m_period.text + QStringLiteral("值班情况")).toHtmlEscaped(),
                            m_label->text().toHtmlEscaped());
    for (const char* h : kHeaders)
        html += QStringLiteral("<th bgcolor=#dbe8f5>%1</th>").arg(QString::fromUtf8(h));
    html += QStringLiteral("</tr>");
    for (int i = 0; i < m_report.duties.size(); ++i) {
        const DutyRecord& d = m_report.duties[i];
        html += QStringLiteral("<tr>") + cell(QString::number(i + 1)) + cell(dateText(d.date)) +
                cell(weekdayText(d.date)) + cell(lunarText(d.date)) + cell(d.postName) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><br><table border=1 cellspacing=0 cellpadding=5 width=100%><tr>");
    for (const char* h : kSumHeaders)
        html += QStringLiteral("<th bgcolor=#dbe8f5>%1</th>").arg(QString::fromUtf8(h));
    html += QStringLiteral("</tr>");
    for (const FeeLine& line : m_report.fees.lines)
        html += QStringLiteral("<tr>") + cell(line.postName) + cell(QString::number(line.days)) +
                cell(perDayText(line)) + cell(NumberText::fenText(line.amount)) + QStringLiteral("</tr>");
    // The total row leaves the per-day cell empty, since a rate has no meaning for the sum.
    html += QStringLiteral("<tr>") + cell(QStringLiteral("合计")) +
            cell(QString::number(m_report.totalDays)) + cell(QString()) +
            cell(NumberText::fenText(m_report.fees.total)) + QStringLiteral("</tr></table>");
    html += QStringLiteral("<p>人民币：%1</p><p align=right>%2</p>")
                .arg(amountInCapitals(NumberText::yuanOf(m_report.fees.total)),
                     m_context.unitName.toHtmlEscaped());
    return html;
}

void PersonDutiesPage::print() {
    // Before the first query there is no report to print.
    if (m_shownPersonId == 0)
        return void(MessageBox::information(kQueryFirst));
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument doc;
    doc.setHtml(printHtml());
    doc.print(&printer);
}

void PersonDutiesPage::exportExcel() {
    if (m_shownPersonId == 0)
        return void(MessageBox::information(kQueryFirst));
    // The grid is saved as shown, under a file name built from the shown person and period.
    GridExport::saveWithDialog(*m_grid, this,
                               fileNameOf(m_personText + m_period.text + QStringLiteral("值班情况")));
}

void PersonDutiesPage::exportCalendar() {
    // Reads the checkboxes and date boxes now, so the export needs no earlier query; with the
    // whole department checked, the chosen person is ignored.
    const bool everybody = m_wholeDepartment->isChecked();
    const int personId = chosenPersonId();
    if (!everybody && personId == 0)
        return void(MessageBox::information(kChoosePerson));
    const PeriodRange period = chosenPeriod();
    if (period.from > period.to)
        return void(MessageBox::information(kBadRange));
    // The department's file is named after the unit, which unitName may read from the database
    // first.
    const QString who = everybody ? unitName() + QStringLiteral("全科室") : m_person->currentText();
    const QString name = who + period.text + QStringLiteral("值班日历");
    const QString chosen = FileDialogs::saveFile(
        this, QStringLiteral("导出日历"), fileNameOf(name) + QStringLiteral(".ics"), {kCalendarFilter});
    if (chosen.isEmpty())
        return;
    QString path = chosen;
    // An ".ics" ending in any case is kept; any other name gets ".ics" added, so "duty.txt"
    // becomes "duty.txt.ics".
    if (QFileInfo(path).suffix().compare(QStringLiteral("ics"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".ics");
    // The dialog asked about replacing the name it was given, not the one with the ending added.
    if (path != chosen && QFileInfo::exists(path) && !MessageBox::question(kReplace.arg(path)))
        return;
    const QList<DutyRecord> duties =
        m_duties.dutiesInPeriod(period.from, period.to, everybody ? 0 : personId);
    IcsExport::Options options;
    options.unitName = unitName();
    options.calendarName = name;
    options.namesInSummary = everybody;
    // Shared names are worked out from all staff only for the department export, where names
    // appear in each event's summary.
    if (everybody) {
        QList<PersonNames::Person> people;
        for (const StaffRecord& s : m_staff.staff(StaffFilter::All))
            people.append({s.id, s.name});
        options.sharedNames = PersonNames::shared(people);
    }
    // Each person's calendar and the department's keep their own record of what phones were given.
    const IcsExport::Publication calendar =
        IcsExport::publish(m_db, everybody ? PublishedEvents::kDepartment : personId, period.from, period.to,
                           duties, options, !m_context.viewOnly);
    // A publish error skips the write; either failure ends in the same error message with the
    // path.
    QString error = calendar.error;
    if (error.isEmpty() && IcsExport::writeFile(path, calendar.text, &error))
        MessageBox::information(kCalendarSaved.arg(path).arg(calendar.events) +
                                (calendar.cancelled > 0 ? kCancelled.arg(calendar.cancelled) : QString()));
    else
        MessageBox::error(kCalendarFailed.arg(path, error));
}
