#pragma once
#include <QString>

// Fields of the CSV files the program writes for spreadsheets, the same way in every file.
namespace CsvText {
// A spreadsheet runs a field that starts like a formula ("=HYPERLINK(...)" in a person's name); a leading
// quote makes it show as text. A plain number such as -12.5 stays a number for the finance office's sums.
QString protect(const QString& text);
// The text protect was given, for files the program reads back.
QString unprotect(const QString& text);
// protect, then in double quotes where the field holds a comma, a quote or a line break.
QString field(const QString& text);
} // namespace CsvText
