#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Tables users bring in from spreadsheets: Excel workbooks (.xlsx) and CSV files as Excel saves them, in
// UTF-8 or, as it does in China, GBK/GB18030. Every cell comes back as its text: a number as its shortest
// decimal text ("2", "1.2"), a date as the serial number the workbook keeps (dateOf turns it into a date),
// and the cells a merged area covers as the text of its first cell.
namespace SheetFile {

struct Sheet {
    QString name;
    QList<QStringList> rows; // row by row from the top; a short row ends at its last cell with a value
    QString cell(int row, int col) const { return rows.value(row).value(col); }
};

struct Book {
    QList<Sheet> sheets; // in the workbook's order; a CSV file is one sheet named after the file
};

// The most one member of a workbook, or a CSV file, may hold once unpacked: far beyond any department's
// staff list or rotas, yet small enough that a crafted file cannot exhaust the memory.
constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
// Beyond these a cell is not a table a person keeps by hand; the file is refused.
constexpr int kMaxRows = 100000;
constexpr int kMaxColumns = 256;

// Reads the workbook or CSV file (told apart by its first bytes, not its name). On false, error holds a
// plain Chinese sentence saying why: damaged, password-protected, an old .xls, too large, unreadable.
[[nodiscard]] bool read(const QString& path, Book* book, QString* error);

// The text of CSV bytes: a byte-order mark decides, else valid UTF-8 is UTF-8, else GB18030 (which GBK is
// part of).
QString decodeText(const QByteArray& bytes);
// Comma-separated rows with double-quoted fields as Excel writes them; a file with tabs and no commas
// (Excel's "Unicode text") is split at the tabs.
QList<QStringList> csvRows(const QString& text);

// A cell as a date: a workbook's serial number (days since 1899-12-30), or a text such as 2024-05-01,
// 2024/5/1, 2024.5.1 or 2024年5月1日. Invalid when it is none of these.
QDate dateOf(const QString& cell);

} // namespace SheetFile
