/*
 * Writes a duty-count table to an Excel workbook with libxlsxwriter and passes the finished bytes
 * to SafeFile::exportFile. The sheet has a merged title, two merged note rows, a header row, one
 * row per table row and a closing row with the mean. toXlsx has writeWorkbook fill a file in a
 * temporary folder and reads it back, so the target path only ever receives a complete byte array.
 */
#include "FairnessExport.h"

#include "storage/SafeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <xlsxwriter.h>

namespace {
const QString kNoTemporary = QStringLiteral("无法在临时文件夹中生成文件，请检查临时文件夹的空间和权限。");
const char* const kHeaders[6] = {"序号", "姓名", "值班次数", "其中周末", "其中节假日", "与平均相差"};
constexpr lxw_col_t kLastCol = 5;

// Rounds to one decimal: 1.26 gives round(12.6) = 13, so 1.3. The difference and the mean are
// rounded before they are written, so each cell stores the value it shows.
double tenths(double v) {
    return std::round(v * 10.0) / 10.0;
}

bool writeWorkbook(const FairnessTable& table, const FairnessExport::Heading& heading, const QString& file,
                   QString* error) {
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    if (!book) {
        *error = kNoTemporary;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(book, "值班次数统计");
    // Every table cell is centred both ways and has a thin border; bold cells also get a fill
    // colour. The formats are created on the workbook, which owns them until workbook_close.
    auto cellFormat = [&](bool bold, const char* numberFormat) {
        lxw_format* f = workbook_add_format(book);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(f, LXW_BORDER_THIN);
        if (bold) {
            format_set_bold(f);
            format_set_bg_color(f, 0xDBE8F5);
        }
        if (numberFormat)
            format_set_num_format(f, numberFormat);
        return f;
    };
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 16);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* note = workbook_add_format(book);
    format_set_align(note, LXW_ALIGN_LEFT);
    format_set_align(note, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(note);
    lxw_format* head = cellFormat(true, nullptr);
    lxw_format* plain = cellFormat(false, nullptr);
    // The format has three sections: positive, negative and zero. A difference of 1.5 shows as
    // +1.5, -0.3 shows as -0.3, and an exact zero shows as 0.
    lxw_format* signedTenths = cellFormat(false, "+0.0;-0.0;0");
    lxw_format* meanFormat = cellFormat(true, "0.0");

    // Rows 0 to 2 span all six columns, 0 to kLastCol, so the header row and the data start at row
    // 3.
    worksheet_merge_range(ws, 0, 0, 0, kLastCol, heading.title.toUtf8().constData(), title);
    worksheet_set_row(ws, 0, 30, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, kLastCol, heading.scope.toUtf8().constData(), note);
    worksheet_merge_range(ws, 2, 0, 2, kLastCol, heading.rule.toUtf8().constData(), note);
    worksheet_set_row(ws, 2, 32, nullptr);
    worksheet_set_column(ws, 0, 0, 6, nullptr);
    worksheet_set_column(ws, 1, 1, 14, nullptr);
    worksheet_set_column(ws, 2, kLastCol, 12, nullptr);
    for (lxw_col_t c = 0; c <= kLastCol; ++c)
        worksheet_write_string(ws, 3, c, kHeaders[c], head);
    lxw_row_t r = 4;
    const QStringList names = fairnessNameTexts(table.rows);
    for (const FairnessRow& row : table.rows) {
        // Data starts at row 4, so r - 3 numbers people from 1, and r - 4 picks the row's name
        // from names by its position.
        worksheet_write_number(ws, r, 0, double(r - 3), plain);
        worksheet_write_string(ws, r, 1, names[qsizetype(r - 4)].toUtf8().constData(), plain);
        worksheet_write_number(ws, r, 2, row.duties, plain);
        worksheet_write_number(ws, r, 3, row.weekend, plain);
        worksheet_write_number(ws, r, 4, row.holiday, plain);
        worksheet_write_number(ws, r, 5, tenths(row.difference), signedTenths);
        ++r;
    }
    // In the mean row, columns 0 and 1 are merged for the label. Blank cells with the header
    // format fill columns 3 to 5, so the border and fill run across the whole row.
    worksheet_merge_range(ws, r, 0, r, 1, "平均每人", head);
    worksheet_write_number(ws, r, 2, tenths(table.mean), meanFormat);
    for (lxw_col_t c = 3; c <= kLastCol; ++c)
        worksheet_write_blank(ws, r, c, head);
    // workbook_close writes the file and frees the book; a failure reports the library's error
    // code as a number.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("生成Excel文件时出错（错误代码%1）。").arg(int(result));
        return false;
    }
    return true;
}
} // namespace

namespace FairnessExport {
bool toXlsx(const FairnessTable& table, const Heading& heading, const QString& path, QString* error) {
    // The library writes straight to a file name, so the workbook is made aside and then put in place whole.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("counts.xlsx"));
    // When the folder is invalid, writeWorkbook is skipped. Any failure that has no message of its
    // own gets the temporary-folder message, so error must point to a string.
    if (!dir.isValid() || !writeWorkbook(table, heading, file, error)) {
        if (error->isEmpty())
            *error = kNoTemporary;
        return false;
    }
    QFile f(file);
    // A file that cannot be opened or reads empty also counts as failure. The folder and its file
    // are removed when dir goes out of scope.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.isEmpty()) {
        *error = kNoTemporary;
        return false;
    }
    return SafeFile::exportFile(path, bytes, error);
}
} // namespace FairnessExport
