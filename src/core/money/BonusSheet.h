#pragma once
#include "BonusAllocation.h"

#include <QList>

// One person's line of the split, in the figures the sheet counts with.
struct BonusLine {
    BonusStaff person;
    int months = 0;
    double allowancePaid = 0;
    double perCoefficient = 0;
    double coefficient = 0;
    double bonus = 0;
    double other = 0;
    double total = 0;
    int tenthsAdded = 0; // see BonusRow
};

// The bonus split the bonus page shows: a line per person, the subtotals and the total, and whether there
// is a split at all. Plain values: the page draws it and hands it what the user typed.
//
// A re-allocation counts with the figures as the sheet shows them (a double to 13 significant digits, the
// single-precision allowance subtotal to 6), so every figure a re-allocation reads is kept that way.
class BonusSheet {
public:
    // The figures of a line that a user may type over.
    enum class Field { AllowancePaid, Coefficient, Bonus, Other };

    // Splits amount among staff after paying months of their allowances. A refused split leaves the sheet
    // as it was and says why.
    BonusFailure allocate(const QList<BonusStaff>& staff, double amount, int months);
    bool hasAllocation() const { return m_allocated; }

    int lineCount() const { return m_lines.size(); }
    const BonusLine& line(int i) const { return m_lines[i]; }
    // The amount and months of the allocation shown.
    double amount() const { return m_amount; }
    int months() const { return m_months; }
    // Single precision, as the sheet has always summed it.
    float allowanceSubtotal() const { return m_allowanceSubtotal; }
    double bonusSubtotal() const { return m_bonusSubtotal; }
    double otherSubtotal() const { return m_otherSubtotal; }
    // What the sheet pays in all.
    double total() const { return m_total; }
    // After a redistribution the amount per coefficient is held in single precision.
    bool perCoefficientSingle() const { return m_perCoefficientSingle; }

    // Per line, where the leftover tenths explain a difference between equal coefficients (remainderNotes).
    QStringList notes() const;

    // A typed figure; false without an allocation or outside its lines.
    bool setField(int line, Field field, double value);
    // The allowance subtotal typed over; a redistribution takes it as what the allowances paid.
    bool setAllowanceSubtotal(double value);

    // Distributes again what is left of amount after the allowances and the other subsidies. A refused
    // re-allocation leaves the sheet as it was and says why.
    BonusFailure redistribute(double amount);
    // Sums the lines again as they stand, distributing nothing.
    BonusFailure resum();

private:
    void take(const Reallocation& result, bool redistributed);

    bool m_allocated = false;
    QList<BonusLine> m_lines;
    double m_amount = 0;
    int m_months = 0;
    float m_allowanceSubtotal = 0;
    double m_allowanceShown = 0; // the subtotal as the sheet shows it, or as typed
    double m_bonusSubtotal = 0;
    double m_otherSubtotal = 0;
    double m_total = 0;
    bool m_perCoefficientSingle = false;
};
