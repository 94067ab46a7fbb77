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
} // namespace NumberText
