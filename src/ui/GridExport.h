#pragma once
#include <QString>

class CellGrid;
class QWidget;

// Saves what a grid shows, merged cells included, for the finance office.
namespace GridExport {
bool toCsv(const CellGrid& grid, const QString& path, QString* error);
bool toXlsx(const CellGrid& grid, const QString& path, const QString& sheetName, QString* error);
// Asks for a file name and saves in the format its ending names; reports the outcome.
void saveWithDialog(const CellGrid& grid, QWidget* parent, const QString& suggestedName);
} // namespace GridExport
