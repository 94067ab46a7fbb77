/*
 * Rewrites codes in a PDF's text maps so that radicals read as the ideographs the font draws with
 * the same glyph. radicalTwins pairs them through QRawFont. mendRadicals finds each
 * begincmap…endcmap span, and mendMap walks it line by line, decides which codes are characters
 * and overwrites their four hex digits, so the output is exactly as long as the input.
 */
#include "PdfText.h"

#include <QHash>
#include <QRawFont>

namespace {
// Radicals (CJK Radicals Supplement and Kangxi Radicals) and the unified ideograph the font draws with the
// same glyph.
QHash<ushort, ushort> radicalTwins(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    QHash<ushort, ushort> out;
    if (!raw.isValid())
        return out;
    QString ideographs;
    for (ushort c = 0x4E00; c <= 0x9FFF; ++c)
        ideographs += QChar(c);
    // One glyph index comes back per character, so index i stands for U+4E00 + i; glyph 0 means
    // the font has no glyph for that character.
    const QList<quint32> ideographGlyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, ushort> byGlyph;
    for (int i = 0; i < ideographGlyphs.size(); ++i)
        if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
            byGlyph.insert(ideographGlyphs[i], ushort(0x4E00 + i));
    QString radicals;
    for (ushort c = 0x2E80; c <= 0x2FDF; ++c)
        radicals += QChar(c);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (int i = 0; i < radicalGlyphs.size(); ++i)
        if (const auto twin = byGlyph.constFind(radicalGlyphs[i]);
            radicalGlyphs[i] != 0 && twin != byGlyph.cend())
            out.insert(ushort(0x2E80 + i), *twin);
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A code "<XXXX>" at `at` (the '<'), read as a number; -1 when it is not four hex digits.
int fourDigitCode(const QByteArray& pdf, qsizetype at) {
    // Example: "<2F49>" gives 0x2F49, while a longer code such as "<00012F49>" has '2' at at + 5
    // and gives -1.
    if (at + 5 >= pdf.size() || pdf[at + 5] != '>')
        return -1;
    int value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = hexValue(pdf[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void writeCode(QByteArray& pdf, qsizetype at, ushort value) {
    static const char digits[] = "0123456789ABCDEF";
    // Digits are written from last to first, lowest nibble first: 0x4E00 puts '0', '0', 'E', '4'
    // into at + 4 down to at + 1, in upper case, and leaves the brackets alone.
    for (int i = 4; i >= 1; --i, value >>= 4)
        pdf[at + i] = digits[value & 0xF];
}

// Within one text map: in "<lo> <hi> [<u> …]" and "<lo> <lo> <u>" lines of a bfrange section, and in
// "<code> <u>" lines of a bfchar section, the <u> codes are characters; everything else is left alone.
void mendMap(QByteArray& pdf, qsizetype from, qsizetype to, const QHash<ushort, ushort>& twins) {
    enum Section { None, Range, Char } section = None;
    qsizetype line = from;
    while (line < to) {
        qsizetype end = pdf.indexOf('\n', line);
        if (end < 0 || end > to)
            end = to;
        const QByteArray text = pdf.mid(line, end - line);
        if (text.contains("beginbfrange"))
            section = Range;
        else if (text.contains("beginbfchar"))
            section = Char;
        else if (text.contains("endbfrange") || text.contains("endbfchar"))
            section = None;
        else if (section != None) {
            QList<qsizetype> codes;
            QList<bool> inArray;
            bool array = false;
            for (qsizetype i = line; i < end; ++i) {
                if (pdf[i] == '[')
                    array = true;
                else if (pdf[i] == ']')
                    array = false;
                else if (pdf[i] == '<') {
                    codes << i;
                    inArray << array;
                }
            }
            for (int k = 0; k < codes.size(); ++k) {
                // In bfchar the second code is the character. In bfrange, array entries are
                // characters, and so is the third code when the line holds three codes and the
                // first two read the same. When lo is below hi, that third code starts a run the
                // PDF counts up from, and changing it would shift every code after it.
                const bool character =
                    section == Char
                        ? k == 1
                        : inArray[k] || (k == 2 && codes.size() == 3 &&
                                         fourDigitCode(pdf, codes[0]) == fourDigitCode(pdf, codes[1]));
                const int value = character ? fourDigitCode(pdf, codes[k]) : -1;
                // Value is -1 for codes not taken as characters or not four hex digits; the value
                // >= 0 test throws away whatever ushort(-1) would find.
                if (const auto twin = twins.constFind(ushort(value)); value >= 0 && twin != twins.cend())
                    writeCode(pdf, codes[k], *twin);
            }
        }
        line = end + 1;
    }
}
} // namespace

namespace PdfText {
QByteArray mendRadicals(const QByteArray& pdf, const QFont& font) {
    const QHash<ushort, ushort> twins = radicalTwins(font);
    if (twins.isEmpty())
        return pdf;
    QByteArray out = pdf;
    qsizetype from = 0;
    // Each map is searched from the end of the previous one; a begincmap with no endcmap after it
    // ends the search and is left as it was.
    while ((from = out.indexOf("begincmap", from)) >= 0) {
        const qsizetype to = out.indexOf("endcmap", from);
        if (to < 0)
            break;
        mendMap(out, from, to, twins);
        from = to;
    }
    return out;
}
} // namespace PdfText
