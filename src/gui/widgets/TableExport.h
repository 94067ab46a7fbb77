#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A list of rows saved as an Excel workbook: a title row across the columns, a heading row, then the rows,
// every cell as text. Written to a temporary file first, so a failed export leaves no half file and an
// old file of that name as it was; `error` then holds a Chinese text for the user.
namespace TableExport {
struct Table {
    QString sheetName;
    QString title;
    QStringList headings;
    QList<int> widths; // in characters, one per column
    QList<QStringList> rows;
};
bool toXlsx(const Table& table, const QString& path, QString* error);
} // namespace TableExport
