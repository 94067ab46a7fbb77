#include "CsvText.h"

#include "NumberText.h"

namespace {
bool looksLikeFormula(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    return i < text.size() && formulaStarts.contains(text.at(i));
}
} // namespace

namespace CsvText {
QString protect(const QString& text) {
    // A text that already starts with quotes before a formula character gets one more, so that reading
    // it back (which takes one away) gives the text itself.
    double number = 0;
    if (!looksLikeFormula(text) || NumberText::parseStrict(text, &number))
        return text;
    return QLatin1Char('\'') + text;
}

QString unprotect(const QString& text) {
    if (text.startsWith(QLatin1Char('\'')) && looksLikeFormula(text))
        return text.mid(1);
    return text;
}

QString field(const QString& plain) {
    const QString text = protect(plain);
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}
} // namespace CsvText
