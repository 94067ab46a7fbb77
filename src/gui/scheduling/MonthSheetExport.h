#pragma once
#include "core/scheduling/MonthSheet.h"

#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

// The department's month sheet on paper and in files: one A4 landscape page, the title above the table
// (weekends shaded), the print date below. Text is drawn as text, so a PDF can be searched and copied.
// Each write replaces the whole file or leaves the old one as it was, and puts a Chinese text for the
// user into `error` on failure.
namespace MonthSheetExport {
struct Page {
    QString title;      // "{单位名称}{年}年{月}月值班表"
    QString footer;     // "打印日期：…"
    bool draft = false; // unsaved proposals and changes are shaded as on the screen
};
QString title(const QString& unitName, int year, int month);

// Draws the page into `area`, shrunk or grown to fit, centred across.
void paint(QPainter& painter, const QRectF& area, const MonthSheet& sheet, const Page& page);
// A4 landscape with narrow margins; the user may still change it in the print dialog.
void preparePrinter(QPrinter& printer, const Page& page);
bool print(QPrinter& printer, const MonthSheet& sheet, const Page& page, QString* error);
bool toPdf(const MonthSheet& sheet, const Page& page, const QString& path, QString* error);
// A picture about 1800 pixels wide: readable on a phone, small enough for a chat group.
bool toPng(const MonthSheet& sheet, const Page& page, const QString& path, QString* error);
// The title, the headings and one row per day; the date column holds dates, not texts.
bool toXlsx(const MonthSheet& sheet, const Page& page, const QString& path, QString* error);
} // namespace MonthSheetExport
