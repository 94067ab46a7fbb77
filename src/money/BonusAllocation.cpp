/*
 * Computes bonus shares by coefficient. allocateBonus builds the rows from staff records, and
 * reallocateBonus divides the amount again after the table was edited. resumBonus keeps the
 * bonuses as shown and only recomputes the totals.
 */
#include "BonusAllocation.h"

#include "Money.h"
#include "storage/NumberText.h"

namespace {
// Null counts as 0, numeric variants convert directly, and anything else is parsed as text.
double number(const QVariant& v) {
    if (v.isNull())
        return 0.0;
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::Float)
        return v.toDouble();
    return NumberText::numberOf(v.toString());
}
} // namespace

// Example: amount 10000, 2 months, allowances 100 and 200, coefficients 1.0 and 1.5. Then 10000 −
// 300 × 2 = 9400, and 9400 / 2.5 = 3760 per coefficient. The bonuses are 3760 and 5640, the totals
// 3960 and 6040, and the sum is 10000.
BonusResult allocateBonus(const QList<BonusStaff>& staff, double amount, int months) {
    BonusResult out;
    double allowanceSum = 0;
    float coefficientSum = 0;
    for (const BonusStaff& s : staff) {
        allowanceSum += number(s.allowance);
        coefficientSum = static_cast<float>(coefficientSum + number(s.coefficient));
    }
    // A zero coefficient sum returns before ok is set and before any row is added.
    if (coefficientSum == 0)
        return out;
    // The per-coefficient amount keeps 3 decimals; each person's bonus keeps 1 decimal.
    const double perCoefficient = roundHalfAway((amount - allowanceSum * months) / coefficientSum, 3);
    out.rows.reserve(staff.size());
    for (const BonusStaff& s : staff) {
        BonusRow r;
        r.months = months;
        r.allowancePaid = number(s.allowance) * months;
        r.perCoefficient = perCoefficient;
        r.bonus = roundHalfAway(perCoefficient * number(s.coefficient), 1);
        r.total = r.allowancePaid + r.bonus;
        out.allowanceSubtotal = static_cast<float>(out.allowanceSubtotal + r.allowancePaid);
        out.bonusSubtotal += r.bonus;
        out.rows.append(r);
    }
    out.total = static_cast<double>(out.allowanceSubtotal) + out.bonusSubtotal + out.otherSubtotal;
    out.ok = true;
    return out;
}

Reallocation reallocateBonus(const QList<BonusGridRow>& rows, double amount, double allowanceSubtotalShown) {
    Reallocation out;
    float coefficientSum = 0;
    float allowanceSum = 0;
    for (const BonusGridRow& r : rows) {
        out.otherSum += r.other;
        coefficientSum = static_cast<float>(coefficientSum + r.coefficient);
        allowanceSum = static_cast<float>(allowanceSum + r.allowancePaid);
    }
    if (coefficientSum == 0)
        return out;
    // The allowance part comes from the subtotal cell as shown, not from the rows, and the other
    // allowances are also taken off before dividing. The per-coefficient amount keeps 2 decimals.
    const double base = allowanceSubtotalShown + out.otherSum;
    out.bonus.reserve(rows.size());
    out.totals.reserve(rows.size());
    out.perCoefficient = static_cast<float>(roundHalfAway((amount - base) / coefficientSum, 2));
    for (const BonusGridRow& r : rows) {
        const double bonus = roundHalfAway(static_cast<double>(out.perCoefficient) * r.coefficient, 1);
        out.bonus << bonus;
        out.totals << r.allowancePaid + bonus + r.other;
        out.bonusSum += bonus;
    }
    out.total = out.bonusSum + static_cast<double>(allowanceSum) + out.otherSum;
    out.ok = true;
    return out;
}

// Nothing is divided here, so there is no zero-sum check. A row without a matching bonus entry
// counts 0.
Reallocation resumBonus(const QList<BonusGridRow>& rows, const QList<double>& bonusColumn) {
    Reallocation out;
    float allowanceSum = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const double bonus = i < bonusColumn.size() ? bonusColumn[i] : 0;
        out.otherSum += rows[i].other;
        allowanceSum = static_cast<float>(allowanceSum + rows[i].allowancePaid);
        out.bonus << bonus;
        out.totals << rows[i].allowancePaid + bonus + rows[i].other;
        out.bonusSum += bonus;
    }
    out.total = out.bonusSum + static_cast<double>(allowanceSum) + out.otherSum;
    out.ok = true;
    return out;
}
