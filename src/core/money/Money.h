#pragma once
#include <QString>

// An amount of money in Chinese financial capitals: 12.3 → 壹拾贰元叁角整.
QString amountInCapitals(double amount);
// Rounding to k decimals with halves away from zero: round(3166.6665, 1) = 3166.7, round(-2.25, 1) = -2.3.
double roundHalfAway(double x, int k);
