/*
 * Builds the bonus page, where a user types a sum and picks how many months of duty allowance are
 * paid first. Pressing Enter in the amount box or clicking the button runs allocate(): it checks
 * the inputs, has a BonusSheet split the sum, and draws the result into a CellGrid. The grid is
 * always written with its signals blocked, so m_edited collects only cells the user typed over.
 * When editing ends, those figures go into a copy of the sheet, which is then redistributed or
 * re-summed. The copy replaces the sheet only if every step succeeds; otherwise the typed cells
 * are put back. Column widths are kept in the settings file, and the grid can be exported.
 */
#include "BonusPage.h"

#include "core/money/FeeReport.h"
#include "core/money/Money.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kNoAmount = QStringLiteral("请在分配金额编辑框中输入分本金额!");
const QString kDone = QStringLiteral(
    "已为你分配完〖%1〗奖金%2，如果还有其它补贴，请在其它补贴栏中手工输入，软件将会重新分配和汇总！");
// Filled into kDone's second argument only when paidDifferenceText returns something; otherwise
// that argument is empty.
const QString kDifference = QStringLiteral("（系数奖金以角为单位，%1）");
const QString kNoCoefficients = QStringLiteral(
    "人员的分配系数合计为0（或还没有人员），无法按系数分配奖金。请先选择“设置分配系数”设置人员的分配系数。");
const QString kBadAmount =
    QStringLiteral("分配金额必须是一个数字，而且不能超过正负1万亿元（1000000000000），请重新输入。");
const QString kOutOfRange = QStringLiteral(
    "按现在的分配金额和分配系数算出的金额过大，无法分配。请检查分配金额，以及“设置分配系数”中各人的系数。");
const QString kBadCell =
    QStringLiteral("%1的“%2”必须是一个数字，而且不能超过正负1万亿元（1000000000000），已恢复为原来的内容。");
const QString kBadMonths =
    QStringLiteral("“分配前扣除职务补贴月数”只能从列表中选择（不扣除、1个月……12个月）。");
// Section and key under which prepareGrid reads the stored column widths. They are written again
// each time the user changes a column's width.
const QString kSection = QStringLiteral("分配表格");
const QString kKey = QStringLiteral("列宽");
// Labels for the subtotal and total rows, each placed in the cell that spans columns 0 to 3.
const QString kSubtotal = QStringLiteral("金  额  小  计:");
const QString kTotal = QStringLiteral("金 额 总 计:");
// The first person line of the grid, below the two heading rows.
constexpr int kFirstLine = 2;
// The subtotal row's allowance cell, which a user may type over as well.
constexpr int kAllowanceSubtotalColumn = 4;
// Why equal coefficients are paid differently (余数分配); shown, never typed into.
constexpr int kNoteColumn = 13;

// Only OutOfRange has its own message. Any other failure reaching here (callers pass only failures
// other than None) is reported as the missing-coefficients message.
QString failureText(BonusFailure failure) {
    return failure == BonusFailure::OutOfRange ? kOutOfRange : kNoCoefficients;
}
} // namespace

// The person-line columns a user may type a figure into, with the names a user reads above them.
const BonusPage::NumberColumn BonusPage::kNumberColumns[4] = {
    {6, BonusSheet::Field::AllowancePaid, "职务补贴小计"},
    {8, BonusSheet::Field::Coefficient, "系数"},
    {9, BonusSheet::Field::Bonus, "系数奖金小计"},
    {10, BonusSheet::Field::Other, "其它补贴"}};

BonusPage::BonusPage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_store(db) {
    // The controls above the grid, laid out in a strip of their own: the page is wider than what is seen.
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("外形框_奖金分配"));
    auto* amountLabel = Widgets::label(m_box, QStringLiteral("标签1"), QStringLiteral("分配金额"));
    m_amount = Widgets::edit(m_box, QStringLiteral("编辑框_分配金额总计"), QStringLiteral("分配金额"));
    m_amount->setFixedWidth(120);
    amountLabel->setBuddy(m_amount);
    // eventFilter turns Return or Enter in this box into a run of allocate().
    m_amount->installEventFilter(this);
    m_capitals = Widgets::label(m_box, QStringLiteral("标签_金额"),
                                QStringLiteral("请在左边分配金额编辑框中输入本次分配金额"));
    m_capitals->setMinimumWidth(395);
    m_capitals->setStyleSheet(QStringLiteral("color:#b03000;font-weight:bold;"));
    auto* monthsLabel =
        Widgets::label(m_box, QStringLiteral("标签4"), QStringLiteral("分配前扣除职务补贴月数"));
    m_months = Widgets::combo(m_box, QStringLiteral("组合框1"), QStringLiteral("分配前扣除职务补贴月数"));
    m_months->setMinimumWidth(90);
    // An editable box lets the user type any text, and NoInsert keeps typed text out of the list.
    // allocate() therefore accepts the text only if findText matches one of the thirteen items.
    m_months->setEditable(true);
    m_months->setInsertPolicy(QComboBox::NoInsert);
    monthsLabel->setBuddy(m_months);
    // Each item carries its month count as data; 0 means nothing is deducted before the split.
    m_months->addItem(QStringLiteral("不扣除"), 0);
    for (int m = 1; m <= 12; ++m)
        m_months->addItem(QStringLiteral("%1个月").arg(m), m);
    m_months->setCurrentIndex(0);
    m_redistribute = Widgets::radio(m_box, QStringLiteral("单选框_其它补贴控制"),
                                    QStringLiteral("输入其它补贴后重新分配资金"));
    m_keep = Widgets::radio(m_box, QStringLiteral("单选框_其它补贴控制1"),
                            QStringLiteral("输入其它补贴后不重新分配"));
    m_redistribute->setChecked(true);
    auto* run = Widgets::button(m_box, QStringLiteral("按钮_一键分配"), QStringLiteral("一键分配奖金"));
    auto* coefficients =
        Widgets::button(m_box, QStringLiteral("按钮_设置分配系数"), QStringLiteral("设置分配系数"));
    auto* exportButton =
        Widgets::button(m_box, QStringLiteral("按钮_导出奖金分配"), QStringLiteral("导出Excel/CSV"));
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(8, 4, 8, 4);
    auto* lines = new QVBoxLayout;
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amountLabel);
    amountRow->addWidget(m_amount);
    amountRow->addSpacing(6);
    amountRow->addWidget(m_capitals, 1);
    lines->addLayout(amountRow);
    auto* monthsRow = new QHBoxLayout;
    monthsRow->addWidget(monthsLabel);
    monthsRow->addWidget(m_months);
    monthsRow->addSpacing(8);
    monthsRow->addWidget(m_redistribute);
    monthsRow->addWidget(m_keep);
    monthsRow->addStretch(1);
    lines->addLayout(monthsRow);
    boxLayout->addLayout(lines);
    auto* buttons = new QGridLayout;
    buttons->addWidget(run, 0, 0);
    buttons->addWidget(exportButton, 0, 1);
    buttons->addWidget(coefficients, 1, 1);
    for (QPushButton* b : {run, coefficients, exportButton})
        b->setMinimumWidth(100);
    boxLayout->addLayout(buttons);
    boxLayout->addStretch(1);
    // Its own size, laid out, until the page is first placed: its controls are never squeezed to nothing.
    m_box->resize(m_box->sizeHint());
    m_box->layout()->activate();
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_奖金分配"));
    m_grid->setAccessibleName(QStringLiteral("奖金分配表"));
    m_grid->setFixedRows(2);
    prepareGrid();

    // The capitals label follows every keystroke, so it shows the sum being typed before any
    // allocation.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_capitals->setText(QStringLiteral(" 人民币：") + amountInCapitals(NumberText::numberOf(text)));
    });
    connect(run, &QPushButton::clicked, this, &BonusPage::allocate);
    connect(coefficients, &QPushButton::clicked, this, &BonusPage::staffWindowRequested);
    connect(exportButton, &QPushButton::clicked, this, &BonusPage::exportTable);
    // A double-click makes the grid editable only when the cursor is in column 10 (其它补贴), and
    // read-only everywhere else.
    connect(m_grid, &CellGrid::doubleClickedCell, this,
            [this] { m_grid->setEditable(m_grid->cursorColumn() == 10); });
    // Only the user's typing reaches here: the page draws the sheet with the grid's signals blocked.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Each cell is recorded once however often it changes, so editingEnded and undoEdits visit
        // it once.
        if (!m_edited.contains({row, col}))
            m_edited.append({row, col});
    });
    connect(m_grid, &CellGrid::editingEnded, this, &BonusPage::editingEnded);
    connect(m_grid, &CellGrid::columnWidthChanged, this,
            [this] { writeSetting(kSection, kKey, m_grid->storedColumnWidths()); });
}

// The title is built from the unit name, the context's date and the sheet's amount, months and
// total, so it describes the last allocation rather than what the controls show now.
void BonusPage::exportTable() {
    const ExportTitle title =
        bonusExportTitle(m_unitName, m_context.today(), m_sheet.amount(), m_sheet.months(), m_sheet.total());
    GridExport::saveWithDialog(*m_grid, this, title.fileName, title.heading);
}

// Return or Enter in the amount box is consumed after calling allocate(); every other event goes
// on to QWidget's handling.
bool BonusPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_amount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            allocate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The strip of controls fills the top; the grid lies below it, one pixel in from the left and
// short of the bottom. For example, a height of 500 with a 70-pixel strip gives the grid 429
// pixels; a page shorter than the strip gives it 0.
void BonusPage::placeControls(int width, int height) {
    // The described 70 pixels unless a larger font needs more.
    const int top = std::max(70, m_box->minimumSizeHint().height());
    m_box->setGeometry(0, 0, width, top);
    m_grid->setGeometry(1, top, width, std::max(0, height - top - 1));
}

// Resets the grid to just its two heading rows and 14 columns, which drops any person rows.
// Columns 0–3 and 10–13 span both heading rows, while 4–6 and 7–9 share one top cell above their
// sub-headings. Column 12 holds the person's ID.
void BonusPage::prepareGrid() {
    static const char* const top[14] = {"序号",     "姓名", "职务", "职称",     "职务补贴", "",   "",
                                        "系数奖金", "",     "",     "其它补贴", "合计计",   "ID", "备注"};
    static const char* const second[14] = {"",         "",     "",     "", "每月标准", "月数", "小计",
                                           "每系金额", "系数", "小计", "", "",         "",     ""};
    m_grid->clearSpans();
    m_grid->setRows(2);
    m_grid->setColumns(14);
    for (int c : {0, 1, 2, 3})
        m_grid->mergeCells(0, c, 1, c);
    m_grid->mergeCells(0, 4, 0, 6);
    m_grid->mergeCells(0, 7, 0, 9);
    for (int c : {10, 11, 12, 13})
        m_grid->mergeCells(0, c, 1, c);
    for (int c = 0; c < 14; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(top[c]));
        m_grid->setText(1, c, QString::fromUtf8(second[c]));
    }
    m_grid->applyColumnWidths(readSetting(kSection, kKey));
    m_grid->setAlignment(0, 0, 1, 13, CellGrid::AlignCentre);
}

// The checks run in order: an empty amount, a month text not in the list, then an amount that
// cannot be read. Each one stops with a warning before the sheet is touched. Only a successful
// allocation redraws the grid and shows the summary.
void BonusPage::allocate() {
    if (m_amount->text().isEmpty())
        return void(MessageBox::warning(kNoAmount, MessageBox::Title::Ascii));
    // The combo box is editable, so the current index cannot be trusted; the typed text is looked
    // up instead.
    const int monthIndex = m_months->findText(m_months->currentText());
    if (monthIndex < 0)
        return void(MessageBox::warning(kBadMonths, MessageBox::Title::Ascii));
    const int months = m_months->itemData(monthIndex).toInt();
    double amount = 0;
    if (!NumberText::amountOf(m_amount->text(), &amount))
        return void(MessageBox::warning(kBadAmount, MessageBox::Title::Ascii));
    const BonusFailure failure = m_sheet.allocate(m_store.bonusStaff(), amount, months);
    if (failure != BonusFailure::None)
        return void(MessageBox::warning(failureText(failure), MessageBox::Title::Ascii));
    showSheet();
    // The coefficient shares count in tenths of a yuan, so an amount with fen is not paid to the fen: the
    // message names what the table pays, and the difference.
    const QString difference = paidDifferenceText(amount, m_sheet.total());
    MessageBox::information(kDone.arg(amountInCapitals(m_sheet.total()),
                                      difference.isEmpty() ? QString() : kDifference.arg(difference)),
                            MessageBox::Title::Ascii);
}

// Blocking signals keeps the redraw out of m_edited. The rows are two headings, one per person, a
// subtotal and a total. For example, 3 people give 7 rows: people on rows 2–4, the subtotal on row
// 5, the total on row 6. m_edited is cleared at the end because anything typed before has been
// drawn over.
void BonusPage::showSheet() {
    const QSignalBlocker quiet(m_grid);
    m_grid->setUpdatesEnabled(false);
    prepareGrid();
    const int lines = m_sheet.lineCount();
    m_grid->setRows(kFirstLine + lines + 2);
    for (int i = 0; i < lines; ++i) {
        const BonusStaff& p = m_sheet.line(i).person;
        const int r = kFirstLine + i;
        m_grid->setCell(r, 0, CellGrid::TextCell, i + 1);
        m_grid->setText(r, 1, p.name);
        m_grid->setText(r, 2, p.duty);
        m_grid->setText(r, 3, p.title);
        // A person with no allowance stored shows 0.
        m_grid->setCell(r, 4, CellGrid::TextCell,
                        p.allowance.isNull() ? QVariant(0.0) : QVariant(p.allowance.toDouble()));
        m_grid->setCell(r, 5, CellGrid::TextCell, m_sheet.line(i).months);
        m_grid->setCell(r, 12, CellGrid::TextCell, p.id);
        for (const NumberColumn& n : kNumberColumns)
            showField(r, n);
    }
    const int S = subtotalRow();
    const int T = S + 1;
    m_grid->mergeCells(S, 4, S, 6);
    m_grid->mergeCells(S, 7, S, 9);
    m_grid->mergeCells(S, 0, S, 3);
    m_grid->setText(S, 0, kSubtotal);
    // This is the subtotal row's merged cell 4–6 (kAllowanceSubtotalColumn), the one summary
    // figure editingEnded takes from the user.
    m_grid->setCell(S, 4, CellGrid::TextCell, m_sheet.allowanceSubtotal());
    m_grid->mergeCells(T, 0, T, 3);
    // Columns 4 to 10 of the total row hold the total written in capitals.
    m_grid->mergeCells(T, 4, T, 10);
    m_grid->setText(T, 0, kTotal);
    showFigures();
    m_grid->setAlignment(0, 0, T, 13, CellGrid::AlignCentre);
    // The font settings cover only the subtotal and total rows, columns 0 to 12.
    m_grid->setFontName(S, 0, T, 12, QStringLiteral("宋体"));
    m_grid->setFontSize(S, 0, T, 12, 14);
    m_grid->setFontStyle(S, 0, T, 12, 1);
    // Sums and amounts are never shown cut, whatever widths were stored.
    m_grid->fitColumnsToContents(true);
    m_grid->setUpdatesEnabled(true);
    m_edited.clear();
}

// What a distribution or a new sum changes: each line's share and total, the subtotal and total rows.
void BonusPage::showFigures() {
    const QSignalBlocker quiet(m_grid);
    // Indexed by line below, so the sheet is expected to give one note per line.
    const QStringList notes = m_sheet.notes();
    for (int i = 0; i < m_sheet.lineCount(); ++i) {
        const BonusLine& l = m_sheet.line(i);
        const int r = kFirstLine + i;
        m_grid->setText(r, kNoteColumn, notes[i]);
        m_grid->setCell(r, 7, CellGrid::TextCell,
                        m_sheet.perCoefficientSingle() ? QVariant(static_cast<float>(l.perCoefficient))
                                                       : QVariant(l.perCoefficient));
        m_grid->setNumber(r, 9, l.bonus);
        m_grid->setNumber(r, 11, l.total);
    }
    const int S = subtotalRow();
    const int T = S + 1;
    m_grid->setNumber(S, 7, m_sheet.bonusSubtotal());
    m_grid->setNumber(S, 10, m_sheet.otherSubtotal());
    m_grid->setNumber(S, 11, m_sheet.total());
    m_grid->setText(T, 4, amountInCapitals(m_sheet.total()));
    m_grid->setNumber(T, 11, m_sheet.total());
}

void BonusPage::showField(int row, const NumberColumn& column) {
    const QSignalBlocker quiet(m_grid);
    const BonusLine& l = m_sheet.line(row - kFirstLine);
    switch (column.field) {
    case BonusSheet::Field::AllowancePaid:
        return m_grid->setNumber(row, column.column, l.allowancePaid);
    case BonusSheet::Field::Coefficient:
        return m_grid->setNumber(row, column.column, l.coefficient);
    case BonusSheet::Field::Bonus:
        return m_grid->setNumber(row, column.column, l.bonus);
    case BonusSheet::Field::Other:
        // Nothing typed yet reads as an empty cell.
        return m_grid->setText(row, column.column, l.other == 0 ? QString() : NumberText::ofDouble(l.other));
    }
}

// The first row after the people. For example, 3 lines give row 5; with no lines it is row 2,
// right under the headings.
int BonusPage::subtotalRow() const {
    return kFirstLine + m_sheet.lineCount();
}

// A refused edit: the cells typed over show the sheet's figures again.
void BonusPage::undoEdits(const QString& message) {
    const QSignalBlocker quiet(m_grid);
    // Only two kinds of cell are rewritten from the sheet: the subtotal's allowance cell, and
    // person-line cells in kNumberColumns.
    for (const auto& [row, col] : std::as_const(m_edited)) {
        if (row == subtotalRow() && col == kAllowanceSubtotalColumn)
            m_grid->setCell(row, col, CellGrid::TextCell, m_sheet.allowanceSubtotal());
        for (const NumberColumn& n : kNumberColumns)
            if (n.column == col && row >= kFirstLine && row < subtotalRow())
                showField(row, n);
    }
    m_edited.clear();
    MessageBox::warning(message, MessageBox::Title::Ascii);
}

// Before any allocation there is no sheet to change, so the typed cells are forgotten and left as
// typed.
void BonusPage::editingEnded() {
    if (!m_sheet.hasAllocation())
        return m_edited.clear();
    // The user's figures go into a copy, which replaces the sheet once the whole edit is accepted.
    BonusSheet edited = m_sheet;
    for (const auto& [row, col] : std::as_const(m_edited)) {
        const QString text = m_grid->text(row, col);
        double value = 0;
        // The subtotal's allowance cell sets the allowance subtotal directly rather than any
        // person's figure.
        if (row == subtotalRow() && col == kAllowanceSubtotalColumn) {
            if (!NumberText::amountOf(text, &value))
                return undoEdits(kBadCell.arg(QStringLiteral("“金额小计”"), QStringLiteral("职务补贴")));
            edited.setAllowanceSubtotal(value);
            continue;
        }
        for (const NumberColumn& n : kNumberColumns) {
            // A column of the list is applied only on person rows; the same column on heading or
            // summary rows is ignored.
            if (n.column != col || row < kFirstLine || row >= subtotalRow())
                continue;
            const int line = row - kFirstLine;
            if (!NumberText::amountOf(text, &value))
                return undoEdits(kBadCell.arg(
                    QStringLiteral("“%1”（序号%2）").arg(m_sheet.line(line).person.name).arg(line + 1),
                    QString::fromUtf8(n.name)));
            edited.setField(line, n.field, value);
        }
    }
    const bool redistribute = m_redistribute->isChecked();
    double amount = 0;
    // With redistribution the sum is read again from the amount box, which may have changed since
    // the last allocation. It is not read when the figures are only re-summed.
    if (redistribute && !NumberText::amountOf(m_amount->text(), &amount))
        return undoEdits(kBadAmount);
    const BonusFailure failure = redistribute ? edited.redistribute(amount) : edited.resum();
    if (failure != BonusFailure::None)
        return undoEdits(failureText(failure));
    // Only now does the copy become the sheet, and the edit list is emptied.
    m_sheet = edited;
    m_edited.clear();
    // Only the derived figures are redrawn; the typed cells keep the text the user entered.
    showFigures();
    m_grid->fitColumnsToContents(true);
}
