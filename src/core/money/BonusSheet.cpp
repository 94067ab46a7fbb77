/*
 * Holds the bonus split a page shows and keeps it in step with allocateBonus, reallocateBonus and
 * resumBonus. allocate fills one line per staff member from a fresh split; setField and
 * setAllowanceSubtotal then take typed figures, and redistribute or resum feed the lines back
 * through take. The setters, redistribute and resum do nothing until an allocation has succeeded,
 * and a refused allocate or redistribute returns before any member changes.
 */
#include "BonusSheet.h"

#include "core/storage/NumberText.h"

namespace {
// Reads a figure back from its own text, so it carries only the digits the sheet displays and a
// later re-allocation counts with exactly that.
double shown(double v) {
    return NumberText::numberOf(NumberText::ofDouble(v));
}
double shown(float v) {
    return NumberText::numberOf(NumberText::ofFloat(v));
}
double valueOf(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

BonusFailure BonusSheet::allocate(const QList<BonusStaff>& staff, double amount, int months) {
    const BonusResult result = allocateBonus(staff, amount, months);
    if (!result.ok)
        return result.failure;
    m_lines.clear();
    m_lines.reserve(staff.size());
    for (int i = 0; i < staff.size(); ++i) {
        const BonusRow& r = result.rows[i];
        BonusLine l;
        l.person = staff[i];
        l.months = r.months;
        // Figures a re-allocation reads back are stored as shown; the per-coefficient amount and
        // the total are kept at full precision.
        l.allowancePaid = shown(r.allowancePaid);
        l.perCoefficient = r.perCoefficient;
        l.coefficient = shown(valueOf(staff[i].coefficient));
        l.bonus = shown(r.bonus);
        l.tenthsAdded = r.tenthsAdded;
        l.total = r.total;
        m_lines.append(l);
    }
    m_allocated = true;
    m_amount = amount;
    m_months = months;
    m_allowanceSubtotal = result.allowanceSubtotal;
    // Two copies of the subtotal: the single-precision one the getter returns, and a displayed
    // double that typing may replace and that redistribute uses.
    m_allowanceShown = shown(result.allowanceSubtotal);
    m_bonusSubtotal = result.bonusSubtotal;
    m_otherSubtotal = result.otherSubtotal;
    m_total = result.total;
    // A fresh allocation keeps the per-coefficient amount in double precision until a
    // redistribution replaces it.
    m_perCoefficientSingle = false;
    return BonusFailure::None;
}

bool BonusSheet::setField(int line, Field field, double value) {
    if (!m_allocated || line < 0 || line >= m_lines.size())
        return false;
    BonusLine& l = m_lines[line];
    switch (field) {
    case Field::AllowancePaid:
        l.allowancePaid = value;
        break;
    case Field::Coefficient:
        l.coefficient = value;
        break;
    case Field::Bonus:
        // A share typed over is the user's own: no leftover tenth explains it any more.
        l.bonus = value;
        l.tenthsAdded = 0;
        break;
    case Field::Other:
        l.other = value;
        break;
    }
    return true;
}

bool BonusSheet::setAllowanceSubtotal(double value) {
    if (!m_allocated)
        return false;
    // Only the shown copy changes; allowanceSubtotal() still returns the allocation's sum.
    m_allowanceShown = value;
    return true;
}

BonusFailure BonusSheet::redistribute(double amount) {
    if (!m_allocated)
        return BonusFailure::NoCoefficients;
    QList<BonusGridRow> rows;
    rows.reserve(m_lines.size());
    // The grid rows carry the lines as they stand now, typed figures included.
    for (const BonusLine& l : std::as_const(m_lines))
        rows.append({l.allowancePaid, l.coefficient, l.other});
    const Reallocation result = reallocateBonus(rows, amount, m_allowanceShown);
    if (!result.ok)
        return result.failure;
    take(result, true);
    return BonusFailure::None;
}

BonusFailure BonusSheet::resum() {
    if (!m_allocated)
        return BonusFailure::NoCoefficients;
    QList<BonusGridRow> rows;
    QList<double> bonus;
    rows.reserve(m_lines.size());
    for (const BonusLine& l : std::as_const(m_lines)) {
        rows.append({l.allowancePaid, l.coefficient, l.other});
        bonus << l.bonus;
    }
    take(resumBonus(rows, bonus), false);
    return BonusFailure::None;
}

void BonusSheet::take(const Reallocation& result, bool redistributed) {
    for (int i = 0; i < m_lines.size(); ++i) {
        BonusLine& l = m_lines[i];
        if (redistributed) {
            l.perCoefficient = result.perCoefficient;
            // tenthsAdded.value gives 0 for any row past the end of that list.
            l.bonus = shown(result.bonus[i]);
            l.tenthsAdded = result.tenthsAdded.value(i);
        }
        // Totals come from either kind of result; the allowance subtotals stay as they were.
        l.total = result.totals[i];
    }
    if (redistributed)
        m_perCoefficientSingle = true;
    m_bonusSubtotal = result.bonusSum;
    m_otherSubtotal = result.otherSum;
    m_total = result.total;
}

QStringList BonusSheet::notes() const {
    QList<double> coefficients, shares;
    QList<int> added;
    for (const BonusLine& l : m_lines) {
        coefficients << l.coefficient;
        shares << l.bonus;
        added << l.tenthsAdded;
    }
    return remainderNotes(coefficients, shares, added);
}
