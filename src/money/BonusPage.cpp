/*
 * Shows the bonus allocation page: a strip of controls above a CellGrid with two header rows, one
 * row per person, a subtotal row and a total row. allocate reads the amount and the deducted
 * months, runs allocateBonus on the staff from m_store, fills the grid and snapshots its editable
 * numbers with rememberNumbers. When a cell edit ends, editingEnded reads those numbers back and
 * recomputes with reallocateBonus or resumBonus, as the radio buttons say. A bad cell or amount,
 * or a failed recomputation, restores the snapshot. exportTable builds its title from the amount,
 * months and total last shown.
 */
#include "BonusPage.h"

#include "FeeReport.h"
#include "Money.h"
#include "storage/Clock.h"
#include "storage/IniFile.h"
#include "storage/NumberText.h"
#include "ui/CellGrid.h"
#include "ui/GridExport.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("朔岚软件友情提示:");
const QString kNoAmount = QStringLiteral("请在分配金额编辑框中输入分本金额!");
const QString kDone = QStringLiteral(
    "已为你分配完〖%1〗奖金%2，如果还有其它补贴，请在其它补贴栏中手工输入，软件将会重新分配和汇总！");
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
const QString kSection = QStringLiteral("分配表格");
const QString kKey = QStringLiteral("列宽");
const QString kSubtotal = QStringLiteral("金  额  小  计:");
const QString kTotal = QStringLiteral("金 额 总 计:");
// The person-row columns that a re-allocation reads back, with the names a user reads above them.
const int kNumberColumns[4] = {6, 8, 9, 10};
// Index k names the column kNumberColumns[k]; readNumber uses the pair in its warning.
const char* const kNumberNames[4] = {"职务补贴小计", "系数", "系数奖金小计", "其它补贴"};

// Every failure except OutOfRange is reported with the no-coefficients text.
QString failureText(BonusFailure failure) {
    return failure == BonusFailure::OutOfRange ? kOutOfRange : kNoCoefficients;
}
} // namespace

BonusPage::BonusPage(Database& db, QWidget* parent) : QWidget(parent), m_store(db) {
    // The controls above the grid, laid out in a strip of their own: the page is wider than what is seen.
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("外形框_奖金分配"));
    auto* amountLabel = Widgets::label(m_box, QStringLiteral("标签1"), QStringLiteral("分配金额"));
    m_amount = Widgets::edit(m_box, QStringLiteral("编辑框_分配金额总计"), QStringLiteral("分配金额"));
    m_amount->setFixedWidth(120);
    amountLabel->setBuddy(m_amount);
    // The filter lets Return or Enter in the amount box start an allocation.
    m_amount->installEventFilter(this);
    m_capitals = Widgets::label(m_box, QStringLiteral("标签_金额"),
                                QStringLiteral("请在左边分配金额编辑框中输入本次分配金额"));
    m_capitals->setMinimumWidth(395);
    m_capitals->setStyleSheet(QStringLiteral("color:#b03000;font-weight:bold;"));
    auto* monthsLabel =
        Widgets::label(m_box, QStringLiteral("标签4"), QStringLiteral("分配前扣除职务补贴月数"));
    m_months = Widgets::combo(m_box, QStringLiteral("组合框1"), QStringLiteral("分配前扣除职务补贴月数"));
    m_months->setMinimumWidth(90);
    m_months->setEditable(true);
    // Editable with NoInsert: typed text is never added as an item, and allocate refuses text that
    // matches no item.
    m_months->setInsertPolicy(QComboBox::NoInsert);
    monthsLabel->setBuddy(m_months);
    // Each item's data is its month count, 0 for 不扣除, and allocate reads that data.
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
    // The two header rows that prepareGrid builds.
    m_grid->setFixedRows(2);
    prepareGrid();

    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Updated on every keystroke, before any allocation has run.
        m_capitals->setText(QStringLiteral(" 人民币：") + amountInCapitals(NumberText::numberOf(text)));
    });
    connect(run, &QPushButton::clicked, this, &BonusPage::allocate);
    connect(coefficients, &QPushButton::clicked, this, &BonusPage::staffWindowRequested);
    connect(exportButton, &QPushButton::clicked, this, &BonusPage::exportTable);
    // A double click makes the grid editable only in column 10 (其它补贴) and read-only anywhere else.
    connect(m_grid, &CellGrid::doubleClickedCell, this,
            [this] { m_grid->setEditable(m_grid->cursorColumn() == 10); });
    connect(m_grid, &CellGrid::editingEnded, this, &BonusPage::editingEnded);
    // Widths are saved on each change and applied again by prepareGrid.
    connect(m_grid, &CellGrid::columnWidthChanged, this,
            [this] { writeSetting(kSection, kKey, m_grid->storedColumnWidths()); });
}

void BonusPage::exportTable() {
    const ExportTitle title =
        bonusExportTitle(m_unitName, Clock::today(), m_shownAmount, m_shownMonths, m_shownPaid);
    GridExport::saveWithDialog(*m_grid, this, title.fileName, title.heading);
}

bool BonusPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_amount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from also reaching the line edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            allocate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The grid starts at x 1 and leaves one pixel below it; its height never goes below 0.
void BonusPage::placeControls(int width, int height) {
    // The described 70 pixels unless a larger font needs more.
    const int top = std::max(70, m_box->minimumSizeHint().height());
    m_box->setGeometry(0, 0, width, top);
    m_grid->setGeometry(1, top, width, std::max(0, height - top - 1));
}

// Resets the grid to its 13-column, two-row header, dropping any person and sum rows. Columns 0–3
// and 10–12 span both header rows, while 4–6 and 7–9 share a heading above their own sub-headings.
// Column 12 holds the person ID.
void BonusPage::prepareGrid() {
    static const char* const top[13] = {"序号",     "姓名", "职务", "职称",     "职务补贴", "",  "",
                                        "系数奖金", "",     "",     "其它补贴", "合计计",   "ID"};
    static const char* const second[13] = {"",         "",     "",     "", "每月标准", "月数", "小计",
                                           "每系金额", "系数", "小计", "", "",         ""};
    m_grid->clearSpans();
    m_grid->setRows(2);
    m_grid->setColumns(13);
    for (int c : {0, 1, 2, 3})
        m_grid->mergeCells(0, c, 1, c);
    m_grid->mergeCells(0, 4, 0, 6);
    m_grid->mergeCells(0, 7, 0, 9);
    for (int c : {10, 11, 12})
        m_grid->mergeCells(0, c, 1, c);
    for (int c = 0; c < 13; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(top[c]));
        m_grid->setText(1, c, QString::fromUtf8(second[c]));
    }
    m_grid->applyColumnWidths(readSetting(kSection, kKey));
    m_grid->setAlignment(0, 0, 1, 12, CellGrid::AlignCentre);
}

// The checks run in order: empty amount, month item, amount as a number, then the allocation
// itself. Any failure leaves the grid as it was.
void BonusPage::allocate() {
    if (m_amount->text().isEmpty())
        return void(MessageBox::show(kTitle, kNoAmount, MessageBox::Warning));
    // Matching by text lets a typed "3个月" find item 3, whose data gives 3 months.
    const int monthIndex = m_months->findText(m_months->currentText());
    if (monthIndex < 0)
        return void(MessageBox::show(kTitle, kBadMonths, MessageBox::Warning));
    const int months = m_months->itemData(monthIndex).toInt();
    double amount = 0;
    if (!NumberText::amountOf(m_amount->text(), &amount))
        return void(MessageBox::show(kTitle, kBadAmount, MessageBox::Warning));
    const QList<BonusStaff> staff = m_store.bonusStaff();
    const BonusResult result = allocateBonus(staff, amount, months);
    if (!result.ok)
        return void(MessageBox::show(kTitle, failureText(result.failure), MessageBox::Warning));
    // Kept only after a successful allocation, for the export title.
    m_shownAmount = amount;
    m_shownMonths = months;

    // Repaints are held off while every cell is rewritten.
    m_grid->setUpdatesEnabled(false);
    prepareGrid();
    // Two headers, one row per person, then subtotal and total: 3 people give 7 rows, so S is 5
    // and T is 6.
    m_grid->setRows(2 + result.rows.size() + 2);
    for (int i = 0; i < result.rows.size(); ++i) {
        const BonusRow& b = result.rows[i];
        // result.rows[i] belongs to staff[i], because allocateBonus appends its rows in staff
        // order.
        const BonusStaff& p = staff[i];
        const int r = 2 + i;
        m_grid->setCell(r, 0, CellGrid::TextCell, i + 1);
        m_grid->setText(r, 1, p.name);
        m_grid->setText(r, 2, p.duty);
        m_grid->setText(r, 3, p.title);
        // A null allowance or coefficient is shown as 0, the value allocateBonus used for it.
        m_grid->setCell(r, 4, CellGrid::TextCell,
                        p.allowance.isNull() ? QVariant(0.0) : QVariant(p.allowance.toDouble()));
        m_grid->setCell(r, 5, CellGrid::TextCell, b.months);
        m_grid->setNumber(r, 6, b.allowancePaid);
        m_grid->setNumber(r, 7, b.perCoefficient);
        m_grid->setCell(r, 8, CellGrid::TextCell,
                        p.coefficient.isNull() ? QVariant(0.0) : QVariant(p.coefficient.toDouble()));
        m_grid->setNumber(r, 9, b.bonus);
        m_grid->setNumber(r, 11, b.total);
        m_grid->setCell(r, 12, CellGrid::TextCell, p.id);
    }
    const int S = m_grid->rowCount() - 2;
    const int T = S + 1;
    m_grid->mergeCells(S, 4, S, 6);
    m_grid->mergeCells(S, 7, S, 9);
    m_grid->mergeCells(S, 0, S, 3);
    m_grid->setText(S, 0, kSubtotal);
    // The allowance subtotal sits in the merged cells 4–6. editingEnded reads it back from column
    // 4 as the allowance part of a re-allocation.
    m_grid->setCell(S, 4, CellGrid::TextCell, result.allowanceSubtotal);
    m_grid->setNumber(S, 7, result.bonusSubtotal);
    m_grid->setNumber(S, 10, result.otherSubtotal);
    m_grid->setNumber(S, 11, result.total);
    m_grid->mergeCells(T, 0, T, 3);
    m_grid->mergeCells(T, 4, T, 10);
    m_grid->setText(T, 0, kTotal);
    // The total in capitals fills the merged cells 4–10.
    m_grid->setText(T, 4, amountInCapitals(result.total));
    m_grid->setNumber(T, 11, result.total);
    m_grid->setAlignment(0, 0, T, 12, CellGrid::AlignCentre);
    m_grid->setFontName(S, 0, T, 12, QStringLiteral("宋体"));
    m_grid->setFontSize(S, 0, T, 12, 14);
    m_grid->setFontStyle(S, 0, T, 12, 1);
    // Sums and amounts are never shown cut, whatever widths were stored.
    m_grid->fitColumnsToContents(true);
    m_grid->setUpdatesEnabled(true);
    // The snapshot is taken once the grid is full, so a bad edit later returns to exactly this
    // state.
    rememberNumbers();
    m_shownPaid = result.total;
    // The coefficient shares count in tenths of a yuan, so an amount with fen is not paid to the fen: the
    // message names what the table pays, and the difference.
    const QString difference = paidDifferenceText(amount, result.total);
    MessageBox::show(kTitle,
                     kDone.arg(amountInCapitals(result.total),
                               difference.isEmpty() ? QString() : kDifference.arg(difference)),
                     MessageBox::Information);
}

// Five rows is the least an allocation can have: two headers, one person, subtotal and total. A
// grid just reset by prepareGrid has two rows and gives false, so an edit there recomputes
// nothing.
bool BonusPage::hasAllocation() const {
    const int n = m_grid->rowCount();
    return n >= 5 && m_grid->text(n - 2, 0) == kSubtotal && m_grid->text(n - 1, 0) == kTotal;
}

// Keeps the cells that editingEnded reads back: columns 6, 8, 9 and 10 of each person row, and the
// allowance subtotal.
void BonusPage::rememberNumbers() {
    m_numbers.clear();
    const int S = m_grid->rowCount() - 2;
    for (int r = 2; r < S; ++r)
        for (int c : kNumberColumns)
            m_numbers.insert({r, c}, m_grid->text(r, c));
    m_numbers.insert({S, 4}, m_grid->text(S, 4));
}

void BonusPage::restoreNumbers() {
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        m_grid->setText(it.key().first, it.key().second, it.value());
}

// For a person cell, the warning names the person, the sequence number and the column. The only
// other cell read, the subtotal at column 4, keeps the default names. Every remembered cell is
// restored, so all edits since the last snapshot are undone, not just the bad one.
bool BonusPage::readNumber(int row, int col, double* out) {
    if (NumberText::amountOf(m_grid->text(row, col), out))
        return true;
    QString where = QStringLiteral("“金额小计”");
    QString what = QStringLiteral("职务补贴");
    for (int k = 0; k < 4; ++k)
        if (kNumberColumns[k] == col && row < m_grid->rowCount() - 2) {
            where = QStringLiteral("“%1”（序号%2）").arg(m_grid->text(row, 1), m_grid->text(row, 0));
            what = QString::fromUtf8(kNumberNames[k]);
        }
    restoreNumbers();
    MessageBox::show(kTitle, kBadCell.arg(where, what), MessageBox::Warning);
    return false;
}

void BonusPage::editingEnded() {
    if (!hasAllocation())
        return;
    const int S = m_grid->rowCount() - 2;
    const int T = S + 1;
    QList<BonusGridRow> rows;
    QList<double> bonusColumn;
    // Stops at the first unreadable cell; its readNumber call has already restored the grid and
    // shown the warning.
    for (int r = 2; r < S; ++r) {
        BonusGridRow row;
        double bonus = 0;
        if (!readNumber(r, 6, &row.allowancePaid) || !readNumber(r, 8, &row.coefficient) ||
            !readNumber(r, 9, &bonus) || !readNumber(r, 10, &row.other))
            return;
        rows.append(row);
        bonusColumn << bonus;
    }
    double allowanceShown = 0;
    if (!readNumber(S, 4, &allowanceShown))
        return;
    const bool redistribute = m_redistribute->isChecked();
    double amount = 0;
    // The amount is read again from the box, so an amount changed since the allocation is the one
    // redistributed.
    if (redistribute && !NumberText::amountOf(m_amount->text(), &amount)) {
        restoreNumbers();
        return void(MessageBox::show(kTitle, kBadAmount, MessageBox::Warning));
    }
    // In keep mode, the bonus column is summed as edited and nothing is divided.
    const Reallocation result =
        redistribute ? reallocateBonus(rows, amount, allowanceShown) : resumBonus(rows, bonusColumn);
    if (!result.ok) {
        restoreNumbers();
        return void(MessageBox::show(kTitle, failureText(result.failure), MessageBox::Warning));
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Only redistribution rewrites the per-coefficient and bonus columns; both modes rewrite
        // the totals.
        if (redistribute) {
            m_grid->setCell(2 + i, 7, CellGrid::TextCell, result.perCoefficient);
            m_grid->setNumber(2 + i, 9, result.bonus[i]);
        }
        m_grid->setNumber(2 + i, 11, result.totals[i]);
    }
    m_grid->setNumber(S, 10, result.otherSum);
    m_grid->setNumber(S, 7, result.bonusSum);
    m_grid->setNumber(S, 11, result.total);
    m_grid->setNumber(T, 11, result.total);
    m_grid->setText(T, 4, amountInCapitals(result.total));
    m_grid->fitColumnsToContents(true);
    // The recomputed grid becomes the new restore point.
    rememberNumbers();
    m_shownPaid = result.total;
}
