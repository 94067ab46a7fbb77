#include "BonusAllocation.h"

#include "Money.h"
#include "core/storage/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
double number(const QVariant& v) {
    if (v.isNull())
        return 0.0;
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::Float)
        return v.toDouble();
    return NumberText::numberOf(v.toString());
}

// Beyond this a share no longer counts in whole tenths of a yuan without loss; such input is refused
// rather than shown as a figure that does not add up.
constexpr double kLargestShare = 1e13;

bool inRange(double v) {
    return std::fabs(v) <= kLargestShare; // false for NaN too
}

// Shares rounded one by one to 0.1 yuan rarely add up to the sum they split. The tenths that are missing
// (or too many) go one at a time to the shares that rounding cut the most (or raised the most), so the
// shares add up to `target` exactly. Only shares of a non-zero coefficient take part.
bool settleTenths(QList<double>& shares, const QList<double>& coefficients, double target,
                  QList<int>* added) {
    added->fill(0, shares.size());
    const double coefficientTotal = std::accumulate(coefficients.begin(), coefficients.end(), 0.0);
    const QList<double>& shown = shares;
    QList<int> eligible;
    eligible.reserve(shares.size());
    for (int i = 0; i < shares.size(); ++i)
        if (coefficients[i] != 0)
            eligible << i;
    if (eligible.isEmpty() || coefficientTotal == 0 || !inRange(target))
        return false;
    QList<long long> tenths(shares.size());
    long long* tenth = tenths.data();
    long long given = 0;
    for (int i = 0; i < shares.size(); ++i) {
        if (!inRange(shown[i]))
            return false;
        tenth[i] = std::llround(shown[i] * 10);
        given += tenth[i];
    }
    const long long wanted = std::llround(roundHalfAway(target, 1) * 10);
    long long missing = wanted - given;
    if (missing == 0)
        return true;
    const long long step = missing > 0 ? 1 : -1;
    // What rounding took from each share (negative: what it added), measured against its exact part.
    QList<double> cut(shares.size());
    for (int i : std::as_const(eligible))
        cut[i] = target * coefficients[i] / coefficientTotal - shares[i];
    std::stable_sort(eligible.begin(), eligible.end(),
                     [&](int a, int b) { return step > 0 ? cut[a] > cut[b] : cut[a] < cut[b]; });
    const long long n = eligible.size();
    const long long each = missing / n; // whole rounds of one tenth for everybody
    missing -= each * n;
    for (int k = 0; k < n; ++k) {
        const long long extra = each + (k < std::llabs(missing) ? step : 0);
        tenths[eligible[k]] += extra;
        (*added)[eligible[k]] = static_cast<int>(extra);
    }
    for (int i = 0; i < shares.size(); ++i)
        shares[i] = static_cast<double>(tenths[i]) / 10;
    return true;
}
} // namespace

BonusResult allocateBonus(const QList<BonusStaff>& staff, double amount, int months) {
    BonusResult out;
    // The sum divides as the database adds it up, in double precision, and is then held in single
    // precision: adding single-precision values person by person would drift with every addend.
    double allowanceSum = 0;
    double coefficientTotal = 0;
    QList<double> coefficients;
    coefficients.reserve(staff.size());
    for (const BonusStaff& s : staff) {
        allowanceSum += number(s.allowance);
        coefficients << number(s.coefficient);
        coefficientTotal += coefficients.last();
    }
    const float coefficientSum = static_cast<float>(coefficientTotal);
    if (coefficientSum == 0) {
        out.failure = BonusFailure::NoCoefficients;
        return out;
    }
    const double distributed = amount - allowanceSum * months;
    const double perCoefficient = roundHalfAway(distributed / coefficientSum, 3);
    QList<double> shares;
    shares.reserve(staff.size());
    for (double c : std::as_const(coefficients))
        shares << roundHalfAway(perCoefficient * c, 1);
    QList<int> added;
    if (!inRange(distributed) || !inRange(perCoefficient) ||
        !settleTenths(shares, coefficients, distributed, &added)) {
        out.failure = BonusFailure::OutOfRange;
        return out;
    }
    out.rows.reserve(staff.size());
    for (int i = 0; i < staff.size(); ++i) {
        BonusRow r;
        r.months = months;
        r.allowancePaid = number(staff[i].allowance) * months;
        r.perCoefficient = perCoefficient;
        r.bonus = shares[i];
        r.tenthsAdded = added[i];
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
    const qsizetype n = rows.size();
    float coefficientSum = 0;
    float allowanceSum = 0;
    // Filled through their data pointers: the grid's rows are re-allocated at every edit of a cell.
    QList<double> coefficients(n);
    double* coefficient = coefficients.data();
    for (qsizetype i = 0; i < n; ++i) {
        const BonusGridRow& r = rows[i];
        out.otherSum += r.other;
        coefficientSum = static_cast<float>(coefficientSum + r.coefficient);
        allowanceSum = static_cast<float>(allowanceSum + r.allowancePaid);
        coefficient[i] = r.coefficient;
    }
    if (coefficientSum == 0) {
        out.failure = BonusFailure::NoCoefficients;
        return out;
    }
    const double distributed = amount - (allowanceSubtotalShown + out.otherSum);
    out.perCoefficient = static_cast<float>(roundHalfAway(distributed / coefficientSum, 2));
    QList<double> shares(n);
    double* share = shares.data();
    for (qsizetype i = 0; i < n; ++i)
        share[i] = roundHalfAway(static_cast<double>(out.perCoefficient) * coefficient[i], 1);
    if (!inRange(distributed) || !inRange(out.perCoefficient) ||
        !settleTenths(shares, coefficients, distributed, &out.tenthsAdded)) {
        out.failure = BonusFailure::OutOfRange;
        return out;
    }
    out.totals.resize(n);
    double* total = out.totals.data();
    for (qsizetype i = 0; i < n; ++i) {
        total[i] = rows[i].allowancePaid + shares[i] + rows[i].other;
        out.bonusSum += shares[i];
    }
    out.bonus = shares;
    out.total = out.bonusSum + static_cast<double>(allowanceSum) + out.otherSum;
    out.ok = true;
    return out;
}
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

QStringList remainderNotes(const QList<double>& coefficients, const QList<double>& shares,
                           const QList<int>& tenthsAdded) {
    QStringList notes;
    for (int i = 0; i < shares.size(); ++i) {
        const int added = i < tenthsAdded.size() ? tenthsAdded[i] : 0;
        bool differs = false;
        for (int j = 0; j < shares.size() && !differs && added != 0; ++j)
            differs = j != i && coefficients[j] == coefficients[i] &&
                      std::llround(shares[j] * 10) != std::llround(shares[i] * 10);
        notes << (differs ? QStringLiteral("余数分配%1%2元")
                                .arg(added > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                     NumberText::ofDouble(std::abs(added) / 10.0))
                          : QString());
    }
    return notes;
}
