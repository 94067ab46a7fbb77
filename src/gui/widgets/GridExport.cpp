#include "GridExport.h"

#include "CellGrid.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "PdfText.h"
#include "Workbook.h"
#include "core/storage/CsvText.h"
#include "core/storage/NumberText.h"
#include "core/storage/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString kNoTemporary = QStringLiteral("无法在临时文件夹中生成文件，请检查临时文件夹的空间和权限。");

// A grid cell as it is shown: the cell a merge starts at stands for the whole merge.
struct ShownCell {
    int row = 0, col = 0, lastRow = 0, lastCol = 0;
    bool merged() const { return lastRow > row || lastCol > col; }
};

// Qt reports the whole span for every cell inside a merge. Read row by row, the first cell of a merge
// met is its top-left one; the cells it covers are then skipped.
QList<ShownCell> shownCells(const CellGrid& grid) {
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    QList<bool> covered(qsizetype(rows) * cols, false);
    QList<ShownCell> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (covered[qsizetype(r) * cols + c])
                continue;
            const ShownCell cell{r, c, std::min(rows, r + std::max(1, grid.rowSpan(r, c))) - 1,
                                 std::min(cols, c + std::max(1, grid.columnSpan(r, c))) - 1};
            for (int rr = r; rr <= cell.lastRow; ++rr)
                for (int cc = c; cc <= cell.lastCol; ++cc)
                    covered[qsizetype(rr) * cols + cc] = true;
            out << cell;
        }
    return out;
}

bool writeWorkbook(const CellGrid& grid, const QString& path, const QString& sheetName,
                   const QString& heading, QString* error) {
    Workbook book(sheetName);
    Workbook::Style centreStyle;
    centreStyle.border = true;
    centreStyle.wrap = true;
    const auto centre = book.addStyle(centreStyle);
    for (int c = 0; c < grid.columnCount(); ++c)
        book.setColumnWidth(c, c, std::max(4.0, grid.columnWidth(c) / 7.0));
    // The title row says what the sheet holds (unit, period, mode) above the grid's own rows.
    const int top = heading.isEmpty() ? 0 : 1;
    if (top) {
        Workbook::Style titleStyle;
        titleStyle.bold = true;
        titleStyle.fontSize = 13;
        book.merge(0, 0, 0, std::max(0, grid.columnCount() - 1), heading, book.addStyle(titleStyle));
        book.setRowHeight(0, 24);
    }
    for (const ShownCell& cell : shownCells(grid)) {
        const int r = cell.row + top;
        const int c = cell.col;
        if (cell.merged())
            book.merge(r, c, cell.lastRow + top, cell.lastCol, QString(), centre);
        const QString text = grid.text(cell.row, cell.col);
        // A number stays a number for the finance office's sums, but only where Excel shows it exactly
        // as the grid does.
        double v = 0;
        if (NumberText::parseStrict(text, &v) && NumberText::ofDouble(v) == text)
            book.number(r, c, v, centre);
        else if (!text.isEmpty() || !cell.merged())
            book.text(r, c, text, centre);
    }
    return book.save(path, error);
}
} // namespace

namespace GridExport {
bool toCsv(const CellGrid& grid, const QString& path, QString* error, const QString& heading) {
    QList<QStringList> rows(grid.rowCount(), QStringList(grid.columnCount(), QString()));
    for (const ShownCell& cell : shownCells(grid))
        rows[cell.row][cell.col] = CsvText::field(grid.text(cell.row, cell.col));
    QString out;
    if (!heading.isEmpty())
        out += CsvText::field(heading) + QStringLiteral("\r\n");
    for (const QStringList& fields : std::as_const(rows))
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    // The byte-order mark lets Excel read the Chinese texts as UTF-8.
    return SafeFile::exportFile(path, QByteArray("\xEF\xBB\xBF") + out.toUtf8(), error);
}

bool toXlsx(const CellGrid& grid, const QString& path, const QString& sheetName, QString* error,
            const QString& heading) {
    return writeWorkbook(grid, path, sheetName, heading, error);
}

bool toPdf(const QTextDocument& document, const QString& path, QString* error, bool landscape) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        document.print(&printer);
        if (!dir.isValid() || printer.printerState() == QPrinter::Error) {
            *error = kNoTemporary;
            return false;
        }
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
        *error = kNoTemporary;
        return false;
    }
    // The names in the file must be found by a search and copied as they read.
    return SafeFile::exportFile(path, PdfText::mendRadicals(f.readAll(), document.defaultFont()), error);
}

void saveWithDialog(const CellGrid& grid, QWidget* parent, const QString& suggestedName,
                    const QString& heading) {
    QString filter;
    const QString chosen =
        FileDialogs::saveFile(parent, QStringLiteral("导出表格"), suggestedName + QStringLiteral(".xlsx"),
                              {kXlsxFilter, kCsvFilter}, &filter);
    if (chosen.isEmpty())
        return;
    // The type chosen decides the format, and the file name is made to end the way the format does.
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    const bool csv = filter == kCsvFilter || suffix == QStringLiteral("csv");
    const QString wanted = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    QString path = chosen;
    if (suffix == QStringLiteral("xlsx") || suffix == QStringLiteral("csv"))
        path.chop(suffix.size() + 1);
    path += QLatin1Char('.') + wanted;
    if (path != chosen && QFileInfo::exists(path) &&
        !MessageBox::question(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(path)))
        return;
    QString error;
    const bool ok =
        csv ? toCsv(grid, path, &error, heading) : toXlsx(grid, path, suggestedName, &error, heading);
    if (ok)
        MessageBox::information(QStringLiteral("表格已导出到：%1").arg(path));
    else
        MessageBox::error(QStringLiteral("表格导出失败：%1\n%2").arg(path, error));
}
} // namespace GridExport
