/*
 * Converts between numbers and the text shown for them: the two writers print a fixed number of
 * significant digits, numberOf pulls a leading number out of loose input, and parseStrict accepts
 * only a whole plain decimal.
 */
#include "NumberText.h"

#include <QRegularExpression>
#include <cstdio>

namespace NumberText {
QString ofDouble(double v) {
    char buf[64];
    // Negative zero compares equal to 0, so it prints as "0"; 13 significant digits with %g drop
    // trailing zeros, so 0.1+0.2 prints "0.3".
    std::snprintf(buf, sizeof buf, "%.13g", v == 0 ? 0.0 : v);
    return QString::fromLatin1(buf);
}

QString ofFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v == 0 ? 0.0f : v));
    return QString::fromLatin1(buf);
}

// Full-width digits, point and signs are folded to ASCII first, so "１２.5元" reads 12.5; text with
// no leading number gives 0.
double numberOf(const QString& text) {
    QString ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0D)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
        ascii.append(c);
    }
    static const QRegularExpression lead(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const auto m = lead.match(ascii);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool parseStrict(const QString& text, double* out) {
    // Only digits with an optional leading '-' and at most one point pass: "+1", "1e5" and " 1"
    // fail, while "-.5" gives -0.5.
    static const QRegularExpression whole(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok;
}
} // namespace NumberText
