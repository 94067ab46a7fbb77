#include "GridExport.h"

#include "CellGrid.h"
#include "MessageBox.h"
#include "storage/NumberText.h"

#include <QFileDialog>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}
} // namespace

namespace GridExport {
bool toCsv(const CellGrid& grid, const QString& path, QString* error) {
    QString out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < grid.columnCount(); ++c)
            fields << csvField(grid.text(r, c));
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QSaveFile f(path);
    // The byte-order mark lets Excel read the Chinese texts as UTF-8.
    if (!f.open(QIODevice::WriteOnly) || f.write("\xEF\xBB\xBF") < 0 || f.write(out.toUtf8()) < 0 ||
        !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

bool toXlsx(const CellGrid& grid, const QString& path, const QString& sheetName, QString* error) {
    const QByteArray file = path.toUtf8();
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        *error = QStringLiteral("无法创建文件");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format* centre = workbook_add_format(book);
    format_set_align(centre, LXW_ALIGN_CENTER);
    format_set_align(centre, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(centre, LXW_BORDER_THIN);
    for (int c = 0; c < grid.columnCount(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, grid.columnWidth(c) / 7.0),
                             nullptr);
    auto write = [&](int r, int c) {
        const QString text = grid.text(r, c);
        double v = 0;
        if (NumberText::parseStrict(text, &v))
            worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, centre);
        else
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), centre);
    };
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            const int rs = grid.rowSpan(r, c);
            const int cs = grid.columnSpan(r, c);
            if (rs > 1 || cs > 1) {
                const QString text = grid.text(r, c);
                worksheet_merge_range(sheet, lxw_row_t(r), lxw_col_t(c), lxw_row_t(r + rs - 1),
                                      lxw_col_t(c + cs - 1), "", centre);
                double v = 0;
                if (NumberText::parseStrict(text, &v))
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, centre);
                else
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                           centre);
                continue;
            }
            // Cells covered by a merge other than its top-left one stay empty.
            bool covered = false;
            for (int rr = 0; rr <= r && !covered; ++rr)
                for (int cc = 0; cc <= c && !covered; ++cc)
                    if ((rr != r || cc != c) && rr + grid.rowSpan(rr, cc) > r &&
                        cc + grid.columnSpan(rr, cc) > c &&
                        (grid.rowSpan(rr, cc) > 1 || grid.columnSpan(rr, cc) > 1))
                        covered = true;
            if (!covered)
                write(r, c);
        }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

void saveWithDialog(const CellGrid& grid, QWidget* parent, const QString& suggestedName) {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("导出表格"), suggestedName + QStringLiteral(".xlsx"),
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"), &filter);
    if (path.isEmpty())
        return;
    const bool csv =
        path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) || filter.contains(QStringLiteral("csv"));
    if (!csv && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    const bool ok = csv ? toCsv(grid, path, &error) : toXlsx(grid, path, suggestedName.left(31), &error);
    if (ok)
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), QStringLiteral("表格已导出到：%1").arg(path),
                         64);
    else
        MessageBox::show(QStringLiteral("朔岚软件友情提示："),
                         QStringLiteral("表格导出失败：%1\n%2").arg(path, error), 16);
}
} // namespace GridExport
