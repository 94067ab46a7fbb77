/*
 * Turns an amount into Chinese financial capitals, and rounds to k decimals with halves away from
 * zero. Both apply roundUpHalf to the magnitude and restore the sign afterwards.
 */
#include "Money.h"

#include <cmath>

namespace {
// Integer part, plus one when the fraction is a half or more; the tiny addend absorbs binary error.
double roundUpHalf(double v) {
    const double t = v + 0.000000000001;
    double whole = std::floor(t);
    if (t - whole >= 0.5)
        whole += 1;
    return whole;
}
} // namespace

QString amountInCapitals(double amount) {
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("拾佰仟万拾佰仟亿拾佰仟万");
    // NaN fails every comparison, so it is caught before anything converts it to an integer.
    if (!(std::fabs(amount) <= 1e13))
        return QStringLiteral("溢出");
    const bool negative = amount < 0;
    // The amount is rounded to whole fen before any digit is read, so -0.004 gives 零 with no 负.
    const double rounded = roundUpHalf(std::fabs(amount) * 100);
    // Fifteen digits at most: fen, jiao, and yuan up to the 万亿 place.
    if (rounded > 999999999999999.0)
        return QStringLiteral("溢出");
    unsigned long long n = static_cast<unsigned long long>(rounded);
    if (n == 0)
        return QStringLiteral("零");

    // Digits are written from the fen upwards, each one prepended, and a zero fen digit ends the
    // text with 整.
    QString text = n % 10 == 0 ? QStringLiteral("整") : QString();
    enum { None, Digit, Zero } last = None;
    bool yuan = false;
    bool section = false;
    for (int pos = 0; n > 0; ++pos, n /= 10) {
        if (pos == 6 || pos == 10)
            section = false;
        const int d = static_cast<int>(n % 10);
        if (d == 0) {
            // A run of zeros gives a single 零, and only where a nonzero digit lies below it, so
            // trailing zeros write nothing.
            if (last == Digit) {
                text.prepend(u'零');
                last = Zero;
            }
            continue;
        }
        last = Digit;
        if (pos == 0)
            text.prepend(u'分');
        else if (pos == 1)
            text.prepend(u'角');
        else {
            if (!yuan) {
                text.prepend(u'元');
                yuan = true;
            }
            // The first nonzero digit of the 万 or 亿 section adds the section word when its own
            // unit is not that word. For 200000 yuan the only digit is at 拾万, so 万 goes before its
            // 拾, giving 贰拾万元整.
            if (pos >= 6 && !section) {
                if (pos >= 7 && pos <= 9)
                    text.prepend(u'万');
                else if (pos >= 11)
                    text.prepend(u'亿');
                section = true;
            }
            if (pos >= 3)
                text.prepend(units[pos - 3]);
        }
        text.prepend(digits[d]);
    }
    return negative ? QStringLiteral("负") + text : text;
}

double roundHalfAway(double x, int k) {
    if (x == 0)
        return 0;
    static const double powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // A negative k rounds to tens, hundreds and so on, through pow.
    const double scale = k >= 0 && k <= 6 ? powers[k] : std::pow(10.0, k);
    const double r = roundUpHalf(std::fabs(x) * scale) / scale;
    return x < 0 ? -r : r;
}
