/*
 * Writes a fairness table to an .xlsx workbook. The title, scope and rule each take a merged row
 * across the six columns, and the headings sit on row 3. Each person gets one row from row 4,
 * followed by a row with the mean. Differences and the mean are rounded to tenths before they are
 * stored as numbers, and the save's result and error text are passed back.
 */
#include "FairnessExport.h"

#include "gui/widgets/Workbook.h"

#include <cmath>

namespace {
const char* const kHeaders[6] = {"序号", "姓名", "值班次数", "其中周末", "其中节假日", "与平均相差"};
constexpr int kLastCol = 5;

// Rounds to one decimal, halves away from zero; for example, 1.26 becomes 1.3.
double tenths(double v) {
    return std::round(v * 10.0) / 10.0;
}
} // namespace

namespace FairnessExport {
bool toXlsx(const FairnessTable& table, const Heading& heading, const QString& path, QString* error) {
    Workbook book(QStringLiteral("值班次数统计"));
    // Every table cell gets a border; bold cells also get the pale blue background. Each call adds
    // a new style to the workbook.
    auto cellFormat = [&](bool bold, const QString& numberFormat) {
        Workbook::Style f;
        f.border = true;
        if (bold) {
            f.bold = true;
            f.background = 0xDBE8F5;
        }
        f.numberFormat = numberFormat;
        return book.addStyle(f);
    };
    Workbook::Style titleStyle;
    titleStyle.bold = true;
    titleStyle.fontSize = 16;
    const auto title = book.addStyle(titleStyle);
    Workbook::Style noteStyle;
    noteStyle.align = Workbook::Style::Left;
    noteStyle.wrap = true;
    const auto note = book.addStyle(noteStyle);
    const auto head = cellFormat(true, {});
    const auto plain = cellFormat(false, {});
    // Positive differences show a plus sign, negative ones a minus, and zero shows as plain 0.
    const auto signedTenths = cellFormat(false, QStringLiteral("+0.0;-0.0;0"));
    const auto meanFormat = cellFormat(true, QStringLiteral("0.0"));

    book.merge(0, 0, 0, kLastCol, heading.title, title);
    book.setRowHeight(0, 30);
    book.merge(1, 0, 1, kLastCol, heading.scope, note);
    book.merge(2, 0, 2, kLastCol, heading.rule, note);
    book.setRowHeight(2, 32);
    book.setColumnWidth(0, 0, 6);
    book.setColumnWidth(1, 1, 14);
    book.setColumnWidth(2, kLastCol, 12);
    for (int c = 0; c <= kLastCol; ++c)
        book.text(3, c, QString::fromUtf8(kHeaders[c]), head);
    int r = 4;
    const QStringList names = fairnessNameTexts(table.rows);
    for (const FairnessRow& row : table.rows) {
        // Rows start at 4, so r − 3 numbers the people from 1, and r − 4 indexes names in step
        // with table.rows.
        book.number(r, 0, double(r - 3), plain);
        book.text(r, 1, names[qsizetype(r - 4)], plain);
        book.number(r, 2, row.duties, plain);
        book.number(r, 3, row.weekend, plain);
        book.number(r, 4, row.holiday, plain);
        book.number(r, 5, tenths(row.difference), signedTenths);
        ++r;
    }
    // The mean's label spans the first two columns. The remaining cells after the mean are written
    // blank with the heading style so that the row keeps its borders.
    book.merge(r, 0, r, 1, QStringLiteral("平均每人"), head);
    book.number(r, 2, tenths(table.mean), meanFormat);
    for (int c = 3; c <= kLastCol; ++c)
        book.blank(r, c, head);
    return book.save(path, error);
}
} // namespace FairnessExport
