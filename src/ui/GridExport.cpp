#include "GridExport.h"

#include "CellGrid.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "PdfText.h"
#include "storage/CsvText.h"
#include "storage/NumberText.h"
#include "storage/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <xlsxwriter.h>

namespace {
const QString kTitle = QStringLiteral("朔岚软件友情提示：");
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

// Excel forbids some characters in sheet names and allows 31 at most.
QString sheetNameFor(const QString& name) {
    QString out = name;
    for (QChar& ch : out)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char('_');
    out = out.left(31).trimmed();
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

// Written to a file of its own in a temporary folder, because the library writes straight to a file name.
bool writeWorkbook(const CellGrid& grid, const QString& file, const QString& sheetName,
                   const QString& heading, QString* error) {
    const QByteArray fileName = QFile::encodeName(file);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book) {
        *error = kNoTemporary;
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetNameFor(sheetName).toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* centre = workbook_add_format(book);
    format_set_align(centre, LXW_ALIGN_CENTER);
    format_set_align(centre, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(centre, LXW_BORDER_THIN);
    format_set_text_wrap(centre);
    for (int c = 0; c < grid.columnCount(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, grid.columnWidth(c) / 7.0),
                             nullptr);
    // The title row says what the sheet holds (unit, period, mode) above the grid's own rows.
    const lxw_row_t top = heading.isEmpty() ? 0 : 1;
    if (top) {
        lxw_format* title = workbook_add_format(book);
        format_set_bold(title);
        format_set_font_size(title, 13);
        format_set_align(title, LXW_ALIGN_CENTER);
        format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
        const QByteArray text = heading.toUtf8();
        if (grid.columnCount() > 1)
            worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(grid.columnCount() - 1), text.constData(), title);
        else
            worksheet_write_string(sheet, 0, 0, text.constData(), title);
        worksheet_set_row(sheet, 0, 24, nullptr);
    }
    for (const ShownCell& cell : shownCells(grid)) {
        const lxw_row_t r = lxw_row_t(cell.row) + top;
        const lxw_col_t c = lxw_col_t(cell.col);
        if (cell.merged())
            worksheet_merge_range(sheet, r, c, lxw_row_t(cell.lastRow) + top, lxw_col_t(cell.lastCol), "",
                                  centre);
        const QString text = grid.text(cell.row, cell.col);
        // A number stays a number for the finance office's sums, but only where Excel shows it exactly
        // as the grid does.
        double v = 0;
        if (NumberText::parseStrict(text, &v) && NumberText::ofDouble(v) == text)
            worksheet_write_number(sheet, r, c, v, centre);
        else if (!text.isEmpty())
            worksheet_write_string(sheet, r, c, text.toUtf8().constData(), centre);
        else if (!cell.merged())
            worksheet_write_blank(sheet, r, c, centre);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("生成Excel文件时出错（错误代码%1）。").arg(int(result));
        return false;
    }
    return true;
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
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xlsx"));
    if (!dir.isValid() || !writeWorkbook(grid, file, sheetName, heading, error)) {
        if (error->isEmpty())
            *error = kNoTemporary;
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = kNoTemporary;
        return false;
    }
    return SafeFile::exportFile(path, f.readAll(), error);
}

bool toPdf(const QTextDocument& document, const QString& path, QString* error) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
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
        MessageBox::show(kTitle, QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(path),
                         MessageBox::Question | MessageBox::YesNo) != MessageBox::Yes)
        return;
    QString error;
    const bool ok =
        csv ? toCsv(grid, path, &error, heading) : toXlsx(grid, path, suggestedName, &error, heading);
    if (ok)
        MessageBox::show(kTitle, QStringLiteral("表格已导出到：%1").arg(path), MessageBox::Information);
    else
        MessageBox::show(kTitle, QStringLiteral("表格导出失败：%1\n%2").arg(path, error), MessageBox::Error);
}
} // namespace GridExport
