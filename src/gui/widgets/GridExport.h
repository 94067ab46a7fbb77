#pragma once
#include <QString>

class CellGrid;
class QTextDocument;
class QWidget;

// Saves what a grid shows, merged cells included, for the finance office. Each function writes the whole
// file or leaves the old one as it was, and puts a Chinese text for the user into `error` on failure.
namespace GridExport {
// heading, when given, is a first row saying what the file holds (unit, period, mode).
bool toCsv(const CellGrid& grid, const QString& path, QString* error, const QString& heading = {});
bool toXlsx(const CellGrid& grid, const QString& path, const QString& sheetName, QString* error,
            const QString& heading = {});
// Asks for a file name (suggestedName, without ending, is proposed) and saves in the format chosen;
// reports the outcome.
void saveWithDialog(const CellGrid& grid, QWidget* parent, const QString& suggestedName,
                    const QString& heading = {});
// A document printed to a PDF file, in landscape unless said otherwise.
bool toPdf(const QTextDocument& document, const QString& path, QString* error, bool landscape = true);
} // namespace GridExport
