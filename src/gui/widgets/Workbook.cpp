/*
 * Builds a one-sheet .xlsx with libxlsxwriter inside a private temporary folder, then reads the
 * finished file back and hands its bytes to SafeFile::exportFile. Book holds the library's
 * workbook, sheet and format handles. When the folder, workbook or sheet could not be made, its
 * pointers stay null, every writer does nothing and save reports kNoTemporary. Styles are
 * registered first with addStyle and then named by index in each write. save closes the library
 * workbook and works at most once; the destructor closes a workbook that was never saved.
 */
#include "Workbook.h"

#include "core/storage/SafeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {
// Shown by save when the workbook never started or its file came back missing or empty.
const QString kNoTemporary = QStringLiteral("无法在临时文件夹中生成文件，请检查临时文件夹的空间和权限。");
} // namespace

// Library handles and what must outlive them. The temporary folder is removed with this struct,
// after the Workbook destructor has closed the workbook.
struct Workbook::Book {
    QTemporaryDir dir;
    QString file;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    // An entry's position in this list is the StyleId that addStyle handed out for it.
    QList<lxw_format*> styles;
    QByteArray footer; // the library keeps a pointer to it until the book is closed
    // Set by save before closing, so neither a second save nor the destructor closes the library
    // workbook again.
    bool closed = false;

    // Any id outside the list, such as the default -1, gives nullptr, which the library writes
    // with its default format.
    lxw_format* style(StyleId id) const { return id >= 0 && id < styles.size() ? styles[id] : nullptr; }
};

Workbook::Workbook(const QString& sheetName) : m_book(std::make_unique<Book>()) {
    // The library writes straight to a file name, so the workbook is made aside and then put in place whole.
    if (!m_book->dir.isValid())
        return;
    m_book->file = m_book->dir.filePath(QStringLiteral("book.xlsx"));
    m_book->book = workbook_new(QFile::encodeName(m_book->file).constData());
    if (!m_book->book)
        return;
    // If the library refuses even the cleaned name, a null name lets it choose its default sheet
    // name.
    m_book->sheet = workbook_add_worksheet(m_book->book, sheetNameFor(sheetName).toUtf8().constData());
    if (!m_book->sheet)
        m_book->sheet = workbook_add_worksheet(m_book->book, nullptr);
}

Workbook::~Workbook() {
    // A workbook given up on is closed into its temporary folder, which goes with it.
    if (m_book->book && !m_book->closed)
        workbook_close(m_book->book);
}

// Returns -1 without a workbook, which style() later maps to the default look. Align None and
// VAlign Bottom set nothing and leave the library's defaults.
Workbook::StyleId Workbook::addStyle(const Style& style) {
    if (!m_book->book)
        return -1;
    lxw_format* f = workbook_add_format(m_book->book);
    if (style.bold)
        format_set_bold(f);
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.align == Style::Centre)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (style.align == Style::Left)
        format_set_align(f, LXW_ALIGN_LEFT);
    if (style.valign == Style::Middle)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    else if (style.valign == Style::Top)
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (style.border)
        format_set_border(f, LXW_BORDER_THIN);
    if (style.wrap)
        format_set_text_wrap(f);
    // Only the low 24 bits are used, so 0xFF336699 becomes 0x336699.
    if (style.background)
        format_set_bg_color(f, lxw_color_t(*style.background & 0xFFFFFF));
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    m_book->styles << f;
    return StyleId(m_book->styles.size() - 1);
}

void Workbook::setColumnWidth(int first, int last, double width) {
    if (m_book->sheet)
        worksheet_set_column(m_book->sheet, lxw_col_t(first), lxw_col_t(last), width, nullptr);
}

void Workbook::setRowHeight(int row, double height) {
    if (m_book->sheet)
        worksheet_set_row(m_book->sheet, lxw_row_t(row), height, nullptr);
}

void Workbook::text(int row, int col, const QString& text, StyleId style) {
    if (!m_book->sheet)
        return;
    if (text.isEmpty())
        return blank(row, col, style);
    // Written as a string cell, so text such as "=1+1" or "007" stays as typed.
    worksheet_write_string(m_book->sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                           m_book->style(style));
}

void Workbook::number(int row, int col, double value, StyleId style) {
    if (m_book->sheet)
        worksheet_write_number(m_book->sheet, lxw_row_t(row), lxw_col_t(col), value, m_book->style(style));
}

void Workbook::date(int row, int col, const QDate& date, StyleId style) {
    if (!m_book->sheet)
        return;
    // The time fields are zero; the style's number format decides how the date is shown.
    lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0};
    worksheet_write_datetime(m_book->sheet, lxw_row_t(row), lxw_col_t(col), &when, m_book->style(style));
}

void Workbook::blank(int row, int col, StyleId style) {
    if (m_book->sheet)
        worksheet_write_blank(m_book->sheet, lxw_row_t(row), lxw_col_t(col), m_book->style(style));
}

void Workbook::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text,
                     StyleId style) {
    if (!m_book->sheet)
        return;
    // A one-cell range takes the text path, which also turns empty text into a styled blank.
    if (firstRow == lastRow && firstCol == lastCol)
        return this->text(firstRow, firstCol, text, style);
    worksheet_merge_range(m_book->sheet, lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                          lxw_col_t(lastCol), text.toUtf8().constData(), m_book->style(style));
}

void Workbook::freezePanes(int rows, int cols) {
    if (m_book->sheet)
        worksheet_freeze_panes(m_book->sheet, lxw_row_t(rows), lxw_col_t(cols));
}

void Workbook::printOnOneA4Landscape(const QString& footer) {
    if (!m_book->sheet)
        return;
    worksheet_set_landscape(m_book->sheet);
    worksheet_set_paper(m_book->sheet, 9); // A4
    worksheet_fit_to_pages(m_book->sheet, 1, 1);
    // "&R" puts the footer text in the right-hand section of the page footer.
    m_book->footer = QStringLiteral("&R%1").arg(footer).toUtf8();
    worksheet_set_footer(m_book->sheet, m_book->footer.constData());
}

// error must not be null, because every failure path writes to it.
bool Workbook::save(const QString& path, QString* error) {
    if (!m_book->book || !m_book->sheet || m_book->closed) {
        *error = kNoTemporary;
        return false;
    }
    // Marked closed before the call, so a failed close is not tried again by the destructor.
    m_book->closed = true;
    const lxw_error result = workbook_close(m_book->book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("生成Excel文件时出错（错误代码%1）。").arg(int(result));
        return false;
    }
    QFile f(m_book->file);
    // An unreadable or empty file counts as a failure, so an empty file is never exported.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.isEmpty()) {
        *error = kNoTemporary;
        return false;
    }
    return SafeFile::exportFile(path, bytes, error);
}

// Trace: in "Q1/Q2: 'plan'" the / and : are replaced, giving "Q1_Q2_ 'plan'", and then the
// trailing quote is dropped, leaving "Q1_Q2_ 'plan". A name that ends up empty becomes Sheet1.
QString Workbook::sheetNameFor(const QString& name) {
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
