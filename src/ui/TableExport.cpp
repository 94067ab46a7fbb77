/*
 * Builds an .xlsx file with libxlsxwriter inside a temporary folder, reads its bytes back and
 * passes them to SafeFile::exportFile, which writes them to the path. The sheet has the title in
 * row 0, merged across all columns, and the headings in row 1. Data starts at row 2, and the panes
 * are frozen below the headings.
 */
#include "TableExport.h"

#include "storage/SafeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {
// Used for every failure that happens before the workbook's own error code is known.
const QString kNoTemporary = QStringLiteral("无法在临时文件夹中生成文件，请检查临时文件夹的空间和权限。");

// Excel forbids some characters in sheet names and allows 31 at most.
QString sheetNameFor(const QString& name) {
    // For example, "Duty:May?" becomes "Duty_May_". The name is cut to 31 characters and then
    // trimmed, and a name left empty becomes "Sheet1".
    QString out = name;
    for (QChar& ch : out)
        if (QStringLiteral("[]:*?/\\'").contains(ch))
            ch = QLatin1Char('_');
    out = out.left(31).trimmed();
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

// Writes to `error` only when it returns false.
bool writeWorkbook(const TableExport::Table& table, const QString& file, QString* error) {
    const QByteArray fileName = QFile::encodeName(file);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book) {
        *error = kNoTemporary;
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetNameFor(table.sheetName).toUtf8().constData());
    // If the name is still refused, the library's default sheet name is used.
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_bg_color(heading, 0xDBE8F5);
    lxw_format* cell = workbook_add_format(book);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_text_wrap(cell);
    format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);

    // The headings set the column count: row cells past it are dropped, and missing ones are
    // written blank by value(c).
    const int columns = int(table.headings.size());
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.widths.value(c, 12), nullptr);
    const QByteArray titleText = table.title.toUtf8();
    // A merge needs at least two columns, so a one-column sheet writes the title into a single
    // cell.
    if (columns > 1)
        worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(columns - 1), titleText.constData(), title);
    else
        worksheet_write_string(sheet, 0, 0, titleText.constData(), title);
    worksheet_set_row(sheet, 0, 24, nullptr);
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), table.headings[c].toUtf8().constData(), heading);
    // Every cell is text: a name or a change is never turned into a number or run as a formula.
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = table.rows[r].value(c);
            // Rows 0 and 1 hold the title and headings, so table row 0 goes to sheet row 2.
            const lxw_row_t row = lxw_row_t(r + 2);
            if (text.isEmpty())
                worksheet_write_blank(sheet, row, lxw_col_t(c), cell);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), cell);
        }
    worksheet_freeze_panes(sheet, 2, 0);
    // Closing writes the file to disk; its error code is shown to the user.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("生成Excel文件时出错（错误代码%1）。").arg(int(result));
        return false;
    }
    return true;
}
} // namespace

namespace TableExport {
bool toXlsx(const Table& table, const QString& path, QString* error) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xlsx"));
    // The temporary-folder message is used only when nothing more specific was set.
    if (!dir.isValid() || !writeWorkbook(table, file, error)) {
        if (error->isEmpty())
            *error = kNoTemporary;
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = kNoTemporary;
        return false;
    }
    // The temporary folder and its file are removed when `dir` goes out of scope.
    return SafeFile::exportFile(path, f.readAll(), error);
}
} // namespace TableExport
