/*
 * Builds yearly duty-pay statements for one chosen person, or for everybody who served in a chosen
 * year, and shows them in a read-only grid that can be printed or exported. The constructor lays
 * out the controls and fills the year and person choices. build reads fees, duties, holidays and
 * names in one retried read, turns them into PersonStatement values with yearStatements, and hands
 * them to showStatements, which keeps them in m_shown. Printing, PDF and workbook export all start
 * from m_shown through ready() and walk statementRows again with the same m_mode, so screen, paper
 * and files share one row layout.
 */
#include "YearStatementWindow.h"

#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/money/Money.h"
#include "core/money/PersonDuties.h"
#include "core/storage/NumberText.h"
#include "core/storage/SafeFile.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"
#include "gui/widgets/Workbook.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
const QString kTitle = QStringLiteral("个人年度明细");
const QString kEverybody = QStringLiteral("全部人员");
const QString kWhatIsRead = QStringLiteral("值班记录和值班费用");
const QString kBuildFirst = QStringLiteral("请先点“生成明细”。");
const QString kNobody = QStringLiteral("%1年没有值班记录，没有生成明细。");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kSaved = QStringLiteral("年度明细已导出到：%1");
const QString kFailed = QStringLiteral("年度明细导出失败：%1\n%2");
const QString kReplace = QStringLiteral("文件“%1”已经存在，要替换它吗？");
// Background of header and title rows in the grid; other bold rows keep the default background.
const QColor kSectionBack(219, 232, 245);

// The chosen path with the wanted ending; empty when the user cancelled or would not replace a file.
QString savePath(QWidget* parent, const QString& name, const QString& suffix, const QString& filter) {
    // The dialog proposes the name with the ending already added, so the user normally only
    // confirms it.
    const QString chosen = FileDialogs::saveFile(parent, QStringLiteral("导出年度明细"),
                                                 name + QLatin1Char('.') + suffix, {filter});
    if (chosen.isEmpty())
        return {};
    QString path = chosen;
    // The suffix check ignores case: "x.PDF" is kept as it is, "x" becomes "x.pdf", and "x.txt"
    // becomes "x.txt.pdf".
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    // The dialog asked about replacing the name it was given, not the one with the ending added.
    if (path != chosen && QFileInfo::exists(path) && !MessageBox::question(kReplace.arg(path)))
        return {};
    return path;
}
} // namespace

YearStatementWindow::YearStatementWindow(const AppContext& context, FeeMode mode, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_db(QStringLiteral("年度明细")), m_store(m_db),
      m_mode(mode) {
    setObjectName(kTitle);
    setWindowTitle(kTitle);
    // Closing the window destroys it, and with it m_shown and its own database object.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* personLabel = Widgets::label(this, QStringLiteral("标签_人员"), QStringLiteral("人员"));
    m_person = Widgets::combo(this, QStringLiteral("组合框_人员"), QStringLiteral("人员"));
    personLabel->setBuddy(m_person);
    auto* yearLabel = Widgets::label(this, QStringLiteral("标签_年度"), QStringLiteral("年度"));
    m_year = Widgets::combo(this, QStringLiteral("组合框_年度"), QStringLiteral("年度"));
    yearLabel->setBuddy(m_year);
    auto* run = Widgets::button(this, QStringLiteral("按钮_生成明细"), QStringLiteral("生成明细"));
    auto* printButton = Widgets::button(this, QStringLiteral("按钮_打印"), QStringLiteral("打印"));
    auto* pdf = Widgets::button(this, QStringLiteral("按钮_导出PDF"), QStringLiteral("导出PDF"));
    auto* xlsx = Widgets::button(this, QStringLiteral("按钮_导出Excel"), QStringLiteral("导出Excel"));
    m_label = Widgets::label(this, QStringLiteral("标签_提示"), QString());
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_年度明细"));
    m_grid->setAccessibleName(kTitle);
    // The statements are only shown here; nothing typed into the grid would be saved.
    m_grid->setEditable(false);

    auto* top = new QHBoxLayout;
    top->addWidget(personLabel);
    top->addWidget(m_person);
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    for (QPushButton* b : {run, printButton, pdf, xlsx})
        top->addWidget(b);
    top->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(m_label);
    page->addWidget(m_grid, 1);
    resize(900, 640);

    connect(run, &QPushButton::clicked, this, &YearStatementWindow::build);
    connect(printButton, &QPushButton::clicked, this, &YearStatementWindow::print);
    connect(pdf, &QPushButton::clicked, this, &YearStatementWindow::exportPdf);
    connect(xlsx, &QPushButton::clicked, this, &YearStatementWindow::exportWorkbook);
    // Runs last because it fills m_year and m_person, which must exist by then.
    fillChoices();
}

YearStatementWindow::~YearStatementWindow() = default;

void YearStatementWindow::fillChoices() {
    const int thisYear = m_context.today().year();
    // Ten years, ending with the current one: for year Y the items are Y-9 up to Y, each carrying
    // its number as data.
    for (int y = thisYear - 9; y <= thisYear; ++y)
        m_year->addItem(QString::number(y), y);
    // The last item, the current year, is selected first.
    m_year->setCurrentIndex(m_year->count() - 1);
    QList<StaffRecord> staff;
    // The return value is not checked: if the read gives up, staff stays empty and the list offers
    // only the everybody entry.
    ReadRetry::run(m_db, m_context, QStringLiteral("人员名单"),
                   [&] { staff = MasterDataStore(m_db).staff(StaffFilter::All); });
    // Data 0 stands for everybody; build treats a person ID of 0 as "all who served".
    m_person->addItem(kEverybody, 0);
    const QStringList texts = personChoiceTexts(staff);
    // texts[i] belongs to staff[i], so personChoiceTexts must return one text per record in the
    // same order.
    for (int i = 0; i < staff.size(); ++i)
        m_person->addItem(texts[i], staff[i].id);
}

void YearStatementWindow::build() {
    const int year = m_year->currentData().toInt();
    const int personId = m_person->currentData().toInt();
    // The whole calendar year, first to last day, is what the statements cover.
    const QDate from(year, 1, 1);
    const QDate to(year, 12, 31);
    QList<StatementDuty> duties;
    FeeSchedule fees;
    HolidayCalendar holidays;
    QHash<int, QString> names;
    // All four reads share one retried block; if it gives up, the grid, m_shown and m_shownWho
    // keep the previous result.
    if (!ReadRetry::run(m_db, m_context, kWhatIsRead, [&] {
            fees = m_store.feeSchedule();
            duties = m_store.duties(from, to, personId);
            holidays = HolidayStore(m_db).calendar(from, to);
            names = m_store.staffNames();
        }))
        return;
    // Everybody who served that year, in the order of their IDs; a chosen person even without duties.
    QList<QPair<int, QString>> people;
    if (personId != 0) {
        // The combo text is used as the name, so the statement shows the person as they were
        // picked.
        people.append({personId, m_person->currentText()});
    } else {
        QList<int> ids;
        // IDs are collected in first-seen order and then sorted: duties by 7, 3, 7, 5 give 3, 5,
        // 7.
        for (const StatementDuty& d : std::as_const(duties))
            if (!ids.contains(d.personId))
                ids << d.personId;
        std::sort(ids.begin(), ids.end());
        for (int id : std::as_const(ids)) {
            const int index = m_person->findData(id);
            // People no longer in the list fall back to the staff-name table; an ID missing there
            // too gets an empty name.
            people.append({id, index >= 0 ? m_person->itemText(index) : names.value(id)});
        }
        if (people.isEmpty())
            return void(MessageBox::information(kNobody.arg(year)));
    }
    // Set only after a successful read; the label and the export file name use it.
    m_shownWho = personId != 0 ? m_person->currentText() : kEverybody;
    showStatements(yearStatements(year, people, duties, fees, holidays, m_mode));
}

void YearStatementWindow::showStatements(const QList<PersonStatement>& statements) {
    m_shown = statements;
    // Drawing is paused while rows are added one by one and resumed after the columns are fitted.
    m_grid->setUpdatesEnabled(false);
    // Spans are cleared before the rows are dropped so that merges of the old result cannot land
    // on the new rows.
    m_grid->clearSpans();
    m_grid->setRows(0);
    m_grid->setColumns(kStatementColumns);
    m_grid->horizontalHeader()->hide();
    qint64 total = 0;
    for (const PersonStatement& s : statements) {
        total += s.total;
        for (const StatementRow& row : statementRows(s, m_mode)) {
            const int r = m_grid->rowCount();
            m_grid->setRows(r + 1);
            // A row with a single cell, such as a title or a line of text, spans every column.
            if (row.cells.size() == 1)
                m_grid->mergeCells(r, 0, r, kStatementColumns - 1);
            for (int c = 0; c < row.cells.size(); ++c)
                m_grid->setText(r, c, row.cells[c]);
            // Every row other than a plain line is bold; header and title rows are also shaded.
            if (row.kind != StatementRow::Line) {
                m_grid->setFontStyle(r, 0, r, kStatementColumns - 1, 1);
                if (row.kind == StatementRow::Header || row.kind == StatementRow::Title)
                    m_grid->setBackColour(r, 0, r, kStatementColumns - 1, kSectionBack);
            }
        }
        // Added after every person, so the grid also ends with one blank row.
        m_grid->setRows(m_grid->rowCount() + 1); // a blank row between people
    }
    // Without statements the grid has no rows and the range would run from 0 to -1.
    if (m_grid->rowCount() > 0)
        m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, kStatementColumns - 1, CellGrid::AlignCentre);
    m_grid->fitColumnsToContents();
    m_grid->setUpdatesEnabled(true);
    // The total is the sum of s.total over all statements: totals 12050 and 800 give 12850, which
    // fenText turns into the figure shown.
    m_label->setText(QStringLiteral("  %1年 %2 共%3人，合计：￥%4")
                         .arg(m_year->currentText(), m_shownWho)
                         .arg(statements.size())
                         .arg(NumberText::fenText(total)));
}

bool YearStatementWindow::ready() {
    // Print and export call this first, so they never produce an empty document.
    if (m_shown.isEmpty())
        MessageBox::information(kBuildFirst);
    return !m_shown.isEmpty();
}

QString YearStatementWindow::fileName() const {
    return FileDialogs::safeFileName(
        QStringLiteral("%1%2年%3个人年度明细")
            .arg(m_context.unitName,
                 m_shown.value(0).year == 0 ? m_year->currentText() : QString::number(m_shown.value(0).year))
            .arg(m_shownWho));
}

// Each person on a page of their own.
void YearStatementWindow::toDocument(QTextDocument* doc) const {
    QString html;
    for (int i = 0; i < m_shown.size(); ++i) {
        // Every table but the first starts a new page, so no blank page comes first.
        html += QStringLiteral("<div%1>").arg(i > 0 ? QStringLiteral(" style=\"page-break-before:always\"")
                                                    : QString());
        html += QStringLiteral("<table border=1 cellspacing=0 cellpadding=4 width=100%>");
        for (const StatementRow& row : statementRows(m_shown[i], m_mode)) {
            // Single-cell rows span the table; a title is centred, large and bold, other text is
            // left-aligned.
            if (row.cells.size() == 1) {
                const bool title = row.kind == StatementRow::Title;
                html += QStringLiteral("<tr><td colspan=%1 align=%2>%3%4%5</td></tr>")
                            .arg(kStatementColumns)
                            .arg(title ? QStringLiteral("center") : QStringLiteral("left"),
                                 title ? QStringLiteral("<b><big>") : QString(), row.cells[0].toHtmlEscaped(),
                                 title ? QStringLiteral("</big></b>") : QString());
                continue;
            }
            // Plain lines become ordinary cells, headers and other kinds become header cells.
            const QString tag = row.kind == StatementRow::Line ? QStringLiteral("td") : QStringLiteral("th");
            html += QStringLiteral("<tr>");
            for (const QString& cell : row.cells)
                html += QStringLiteral("<%1 align=center>%2</%1>").arg(tag, cell.toHtmlEscaped());
            html += QStringLiteral("</tr>");
        }
        // The unit name is placed at the right under each person's table.
        html += QStringLiteral("</table><p align=right>%1</p></div>").arg(m_context.unitName.toHtmlEscaped());
    }
    doc->setHtml(html);
}

void YearStatementWindow::print() {
    if (!ready())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing, and the document is only built after acceptance.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument doc;
    toDocument(&doc);
    doc.print(&printer);
}

void YearStatementWindow::exportPdf() {
    if (!ready())
        return;
    const QString path = savePath(this, fileName(), QStringLiteral("pdf"), kPdfFilter);
    // An empty path means the user cancelled or declined to replace the file.
    if (path.isEmpty())
        return;
    QTextDocument doc;
    toDocument(&doc);
    QString error;
    if (GridExport::toPdf(doc, path, &error, false))
        MessageBox::information(kSaved.arg(path));
    else
        MessageBox::error(kFailed.arg(path, error));
}

void YearStatementWindow::exportWorkbook() {
    if (!ready())
        return;
    const QString path = savePath(this, fileName(), QStringLiteral("xlsx"), kXlsxFilter);
    if (path.isEmpty())
        return;
    // The sheet is named after the window title via sheetNameFor.
    Workbook book(Workbook::sheetNameFor(kTitle));
    Workbook::Style plain;
    plain.border = true;
    // Each style copies the previous one, so the order matters: bold is plain with bold type,
    // title is bold at size 14 without border, words is plain and left-aligned.
    Workbook::Style bold = plain;
    bold.bold = true;
    Workbook::Style title = bold;
    title.fontSize = 14;
    title.border = false;
    Workbook::Style words = plain;
    words.align = Workbook::Style::Left;
    const Workbook::StyleId plainId = book.addStyle(plain);
    const Workbook::StyleId boldId = book.addStyle(bold);
    const Workbook::StyleId titleId = book.addStyle(title);
    const Workbook::StyleId wordsId = book.addStyle(words);
    // Column 0 is 10 wide, column 1 is 16, and the rest up to the last statement column 12 each.
    book.setColumnWidth(0, 0, 10);
    book.setColumnWidth(1, 1, 16);
    book.setColumnWidth(2, kStatementColumns - 1, 12);
    int r = 0;
    for (const PersonStatement& s : std::as_const(m_shown)) {
        for (const StatementRow& row : statementRows(s, m_mode)) {
            if (row.cells.size() == 1) {
                // A one-cell row is merged across all columns, in the title style or the
                // left-aligned text style.
                book.merge(r, 0, r, kStatementColumns - 1, row.cells[0],
                           row.kind == StatementRow::Title ? titleId : wordsId);
            } else {
                const Workbook::StyleId style = row.kind == StatementRow::Line ? plainId : boldId;
                for (int c = 0; c < row.cells.size(); ++c) {
                    // A missing entry in numbers is read as NaN, so cells without a number, or
                    // with NaN, are written as text and the rest as numbers: cells ["A", "3"] with
                    // numbers [NaN, 3] give the text "A" and the number 3.
                    if (std::isnan(row.numbers.value(c, std::nan(""))))
                        book.text(r, c, row.cells[c], style);
                    else
                        book.number(r, c, row.numbers[c], style);
                }
            }
            ++r;
        }
        // One empty row between people, as in the grid.
        ++r;
    }
    QString error;
    // On failure the path and the error text are shown together.
    if (book.save(path, &error))
        MessageBox::information(kSaved.arg(path));
    else
        MessageBox::error(kFailed.arg(path, error));
}
