#pragma once
#include <QString>

// How numbers become texts and texts numbers, the same way everywhere in the program.
namespace NumberText {
QString ofDouble(double v); // at most 13 significant digits, no trailing zeros
QString ofFloat(float v);   // at most 6 significant digits
// The decimal number at the start of a text; full-width digits, point and signs count as ASCII; empty is 0.
double numberOf(const QString& text);
// The largest amount of money, either sign, that a typed number may stand for.
constexpr double kLargestAmount = 1e12;
// numberOf for a typed amount: false when the number is not finite or lies beyond ±kLargestAmount.
bool amountOf(const QString& text, double* out);
// Strict reading of a whole field: digits with at most one point and an optional leading minus.
bool parseStrict(const QString& text, double* out);

// Money is counted in whole fen: sums of fen are exact where sums of yuan as doubles drift.
// The fen nearest to a yuan amount, halves away from zero (as roundHalfAway to two decimals).
qint64 fenOf(double yuan);
double yuanOf(qint64 fen);
// "76.5", "200", "33.33", "-5": the amount to the fen, without trailing zeros.
QString fenText(qint64 fen);
// "76.50": always two decimals, for files another program reads.
QString fenTextFixed(qint64 fen);
// A typed amount to the fen: digits with an optional minus and at most two decimals; false for anything
// else, and for an amount beyond kLargestAmount.
bool parseFen(const QString& text, qint64* out);
} // namespace NumberText
