/*
 * Builds the sheet in rows: row 0 holds the title merged across the heading columns, row 1 the
 * headings, and the data starts at row 2. Each of the three styles is added to the book before the
 * cells use it.
 */
#include "TableExport.h"

#include "Workbook.h"

namespace TableExport {
bool toXlsx(const Table& table, const QString& path, QString* error) {
    Workbook book(table.sheetName);
    Workbook::Style titleStyle;
    titleStyle.bold = true;
    titleStyle.fontSize = 14;
    const auto title = book.addStyle(titleStyle);
    Workbook::Style headingStyle;
    headingStyle.bold = true;
    headingStyle.border = true;
    headingStyle.valign = Workbook::Style::Bottom;
    headingStyle.background = 0xDBE8F5;
    const auto heading = book.addStyle(headingStyle);
    Workbook::Style cellStyle;
    cellStyle.align = Workbook::Style::None;
    cellStyle.valign = Workbook::Style::Top;
    cellStyle.border = true;
    cellStyle.wrap = true;
    const auto cell = book.addStyle(cellStyle);

    const int columns = int(table.headings.size());
    for (int c = 0; c < columns; ++c)
        book.setColumnWidth(c, c, table.widths.value(c, 12));
    // With no headings, the merge still spans column 0 alone.
    book.merge(0, 0, 0, std::max(0, columns - 1), table.title, title);
    book.setRowHeight(0, 24);
    for (int c = 0; c < columns; ++c)
        book.text(1, c, table.headings[c], heading);
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            book.text(int(r + 2), c, table.rows[r].value(c), cell);
    book.freezePanes(2, 0);
    return book.save(path, error);
}
} // namespace TableExport
