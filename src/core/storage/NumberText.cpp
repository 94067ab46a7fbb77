/*
 * Converts between numbers and text in a few fixed forms. It formats doubles and floats with a
 * bounded number of significant digits, reads a leading number by hand with full-width characters
 * allowed, and checks whole fields against regular expressions. Money is held as qint64 fen:
 * fenOf() and parseFen() produce it, and fenText() and fenTextFixed() print it.
 */
#include "NumberText.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace NumberText {
QString ofDouble(double v) {
    char buf[64];
    // Comparing with zero also catches -0.0, which would otherwise print as "-0".
    std::snprintf(buf, sizeof buf, "%.13g", v == 0 ? 0.0 : v);
    return QString::fromLatin1(buf);
}

QString ofFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v == 0 ? 0.0f : v));
    return QString::fromLatin1(buf);
}

double numberOf(const QString& text) {
    // Read by hand: this runs for every cell of the money grids, where a regular expression costs more
    // than all the arithmetic.
    char buf[64];
    int n = 0;
    int i = 0;
    const int size = text.size();
    auto ascii = [&](int k) -> char {
        const ushort u = text.at(k).unicode();
        // Full-width digits, point, minus and plus map to ASCII. Any other non-ASCII character
        // becomes '\0', which ends the number.
        if (u >= 0xFF10 && u <= 0xFF19)
            return static_cast<char>('0' + (u - 0xFF10));
        if (u == 0xFF0E)
            return '.';
        if (u == 0xFF0D)
            return '-';
        if (u == 0xFF0B)
            return '+';
        return u < 128 ? static_cast<char>(u) : '\0';
    };
    // Only ASCII spaces and tabs are skipped before the number.
    while (i < size && (ascii(i) == ' ' || ascii(i) == '\t'))
        ++i;
    if (i < size && (ascii(i) == '+' || ascii(i) == '-'))
        buf[n++] = ascii(i++);
    int digits = 0;
    bool point = false;
    // At most 40 mantissa characters are kept. Even with 'e', a sign and six exponent digits
    // added, buf stays under its 64 bytes.
    for (; i < size && n < 40; ++i) {
        const char c = ascii(i);
        if (c >= '0' && c <= '9') {
            buf[n++] = c;
            ++digits;
        } else if (c == '.' && !point) {
            buf[n++] = c;
            point = true;
        } else {
            break;
        }
    }
    // A text with no digit, such as "", "-" or ".", gives 0.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when a digit follows 'e' and its optional sign: "1e5" reads as
    // 100000, but "1e" and "1e+" read as 1.
    if (i + 1 < size && (ascii(i) == 'e' || ascii(i) == 'E')) {
        int j = i + 1;
        char exponent[8];
        int e = 0;
        if (ascii(j) == '+' || ascii(j) == '-')
            exponent[e++] = ascii(j++);
        const int firstDigit = e;
        while (j < size && e < 6 && ascii(j) >= '0' && ascii(j) <= '9')
            exponent[e++] = ascii(j++);
        if (e > firstDigit) {
            buf[n++] = 'e';
            for (int k = 0; k < e; ++k)
                buf[n++] = exponent[k];
        }
    }
    buf[n] = '\0';
    return std::strtod(buf, nullptr);
}

bool amountOf(const QString& text, double* out) {
    const double v = numberOf(text);
    // Rejects the infinity strtod gives for "1e400". An empty text passes as 0.
    if (!std::isfinite(v) || std::fabs(v) > kLargestAmount)
        return false;
    *out = v;
    return true;
}

bool parseStrict(const QString& text, double* out) {
    // Accepts "5", "5.", ".5" and "-0.5". A plus sign, spaces or an exponent fail.
    static const QRegularExpression whole(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok;
}

qint64 fenOf(double yuan) {
    // Beyond any amount of money the program takes, and NaN, which no integer can hold.
    if (!(std::fabs(yuan) <= 1e15))
        return 0;
    // The tiny addend absorbs binary error: 1.005 yuan is 101 fen, as it reads.
    const double v = std::floor(std::fabs(yuan) * 100 + 0.000000000001 + 0.5);
    const qint64 fen = static_cast<qint64>(v);
    // The sign is applied after rounding the magnitude, so -0.125 yuan gives -13 fen, just as
    // 0.125 gives 13.
    return yuan < 0 ? -fen : fen;
}

double yuanOf(qint64 fen) {
    return static_cast<double>(fen) / 100.0;
}

QString fenTextFixed(qint64 fen) {
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString fenText(qint64 fen) {
    QString text = fenTextFixed(fen);
    // The fixed form always has a point, so chopping stops there: "200.00" becomes "200." and then
    // "200", and "76.50" becomes "76.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool parseFen(const QString& text, qint64* out) {
    // At most 13 integer digits keeps the product below far inside qint64 before the limit check.
    // "5." is accepted, but ".5" and "+5" are not.
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]{1,13})(?:\\.([0-9]{0,2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const qint64 fen =
        m.captured(2).toLongLong() * 100 + m.captured(3).leftJustified(2, QLatin1Char('0')).toLongLong();
    // The limit is checked on the magnitude, so it holds for either sign.
    if (fen > static_cast<qint64>(kLargestAmount) * 100)
        return false;
    *out = m.captured(1).isEmpty() ? fen : -fen;
    return true;
}
} // namespace NumberText
