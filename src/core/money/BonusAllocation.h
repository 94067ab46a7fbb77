#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One person taking part in the allocation (staff who stopped, or who are not in the bonus, are not).
struct BonusStaff {
    int id = 0;
    QString name, duty, title;
    QVariant coefficient, allowance; // as read; an empty value counts as 0
};

// The computed columns of one person; rows[i] belongs to staff[i] of the allocation's input, which keeps
// the texts and the values as read (columns 1-4, 8 and 12).
struct BonusRow {
    int months = 0;
    double allowancePaid = 0; // column 6
    double perCoefficient = 0;
    double bonus = 0;    // column 9
    double total = 0;    // column 11
    int tenthsAdded = 0; // tenths of a yuan the share got (or, negative, gave) beyond its own rounding
};

enum class BonusFailure {
    None,
    NoCoefficients, // the coefficients add up to 0, nothing can be shared
    OutOfRange,     // a share would exceed what the sheet can count in tenths of a yuan
};

// Every coefficient share is rounded to 0.1 yuan, and the shares add up exactly to the sum they split
// (rounded to 0.1 yuan): the tenths rounding leaves over go to the shares it cut the most.
struct BonusResult {
    bool ok = false;
    BonusFailure failure = BonusFailure::None;
    QList<BonusRow> rows;
    float allowanceSubtotal = 0; // single precision, as the sheet has always summed it
    double bonusSubtotal = 0;
    double otherSubtotal = 0;
    double total = 0;
};

BonusResult allocateBonus(const QList<BonusStaff>& staff, double amount, int months);

// One person row as it stands in the grid after an allocation: columns 6, 8 and 10.
struct BonusGridRow {
    double allowancePaid = 0;
    double coefficient = 0;
    double other = 0;
};
struct Reallocation {
    bool ok = false;
    BonusFailure failure = BonusFailure::None;
    float perCoefficient = 0; // single precision after rounding to 2 decimals
    QList<double> bonus;      // column 9 per row
    QList<double> totals;     // column 11 per row
    QList<int> tenthsAdded;   // as BonusRow::tenthsAdded, per row
    double otherSum = 0;
    double bonusSum = 0;
    double total = 0;
};
// Distributes again what is left after allowances and other subsidies.
Reallocation reallocateBonus(const QList<BonusGridRow>& rows, double amount, double allowanceSubtotalShown);
// Sums again without distributing: row totals from the shown bonus column.
Reallocation resumBonus(const QList<BonusGridRow>& rows, const QList<double>& bonusColumn);

// Why two people with the same coefficient are paid differently: the tenths left over after rounding went
// to some of them. Per person, "余数分配+0.1元" (or "余数分配-0.1元") where the person's share took or gave
// such a tenth and someone with the same coefficient is paid a different share; empty elsewhere.
QStringList remainderNotes(const QList<double>& coefficients, const QList<double>& shares,
                           const QList<int>& tenthsAdded);
