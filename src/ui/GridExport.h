#pragma once
#include <QString>

class CellGrid;
class QTextDocument;
class QWidget;

// Saves what a grid shows, merged cells included, for the finance office. Each function writes the whole
// file or leaves the old one as it was, and puts a Chinese text for the user into `error` on failure.
namespace GridExport {
bool toCsv(const CellGrid& grid, const QString& path, QString* error);
bool toXlsx(const CellGrid& grid, const QString& path, const QString& sheetName, QString* error);
// Asks for a file name and saves in the format chosen; reports the outcome.
void saveWithDialog(const CellGrid& grid, QWidget* parent, const QString& suggestedName);
// A document printed to a PDF file in landscape.
bool toPdf(const QTextDocument& document, const QString& path, QString* error);
} // namespace GridExport
