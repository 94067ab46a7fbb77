/*
 * Turns a MonthSheet into one page that is drawn, printed, or saved as a PDF, a PNG or an Excel
 * workbook. The drawn forms all go through paint: columnWidths measures every heading and cell
 * text, naturalSize turns those widths into the page's unscaled size, and paint scales that size
 * to whatever area it is given. print, toPdf and toPng only provide that area. toXlsx instead
 * builds cells through Workbook and reuses the same headings, row texts and shading rules. When
 * Page::draft is set, unsaved cells are shaded in both paths.
 */
#include "MonthSheetExport.h"

#include "core/storage/SafeFile.h"
#include "gui/widgets/PdfText.h"
#include "gui/widgets/Workbook.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {
// Every temporary-file and encoding failure in toPdf and toPng reports this same text, including a
// failure that print had already described.
const QString kNoTemporary = QStringLiteral("无法在临时文件夹中生成文件，请检查临时文件夹的空间和权限。");
const QString kNoPrinter = QStringLiteral("无法开始打印，请检查打印机。");

const QColor kLine(120, 120, 120);
const QColor kHeadingBack(219, 232, 245);
const QColor kWeekendBack(232, 238, 247);
// As the sheet on the screen shades what is not saved yet.
const QColor kProposedBack(255, 244, 204);
const QColor kChangedBack(222, 242, 218);

// The drawing's own units, about a screen pixel each; the page scales them to its size.
constexpr qreal kTitleHeight = 44;
constexpr qreal kHeadingHeight = 28;
constexpr qreal kRowHeight = 20;
constexpr qreal kFooterHeight = 26;
constexpr qreal kPadding = 12;

// The CJK family comes first and the default family stays as a fallback. The pixel size is rounded
// because QFont takes whole pixels.
QFont sheetFont(qreal pixels, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}

// The three day columns come first and then one column per post. Post c is therefore column c + 3
// in every output, which is why the draft checks below subtract 3.
QStringList headings(const MonthSheet& sheet) {
    QStringList out{QStringLiteral("日期"), QStringLiteral("星期"), QStringLiteral("农历")};
    for (int c = 0; c < sheet.postCount(); ++c)
        out << sheet.post(c).name;
    return out;
}

// Gives day d's texts in the same column order as headings, so index c addresses the same column
// in both lists.
QStringList rowTexts(const MonthSheet& sheet, int day) {
    QStringList out{sheet.dayText(day), sheet.weekdayMarkText(day), sheet.lunarText(day)};
    for (int c = 0; c < sheet.postCount(); ++c)
        out << sheet.personText(day, c);
    return out;
}

// The shading of a post's cell that is not saved yet; invalid for a saved one.
QColor unsavedBack(const MonthSheet& sheet, int day, int col) {
    // A saved cell gets an invalid colour, so callers fall back to their own background. An
    // unsaved cell with no saved person (savedStaffId 0) is a proposal; one that replaces a saved
    // person is a change.
    const SheetCell& k = sheet.cell(day, col);
    return !k.unsaved() ? QColor() : k.savedStaffId == 0 ? kProposedBack : kChangedBack;
}

// Each column as wide as its widest text, so a long post name or name is never cut.
QList<qreal> columnWidths(const MonthSheet& sheet) {
    // These fonts must match the ones drawRow and paint use, or the measured widths would not fit
    // the drawn text.
    const QFontMetricsF body(sheetFont(13, false));
    const QFontMetricsF heading(sheetFont(13, true));
    QList<qreal> out;
    const QStringList head = headings(sheet);
    // A heading starts at its own advance plus padding, but never below 40 for a day column or 64
    // for a post. For example, a heading 50 units wide becomes max(64, 62) = 64. Each day's texts
    // can then only widen the column.
    for (int c = 0; c < head.size(); ++c)
        out << std::max(c < 3 ? 40.0 : 64.0, heading.horizontalAdvance(head[c]) + kPadding);
    for (int d = 1; d <= sheet.dayCount(); ++d) {
        const QStringList texts = rowTexts(sheet, d);
        for (int c = 0; c < texts.size(); ++c)
            out[c] = std::max(out[c], body.horizontalAdvance(texts[c]) + kPadding);
    }
    return out;
}

QSizeF naturalSize(const MonthSheet& sheet, const QList<qreal>& widths) {
    // The width is the sum of the columns, but at least 360 so the title has room. The height is
    // fixed per row; for 31 days it is 44 + 28 + 31 × 20 + 26 = 718.
    qreal w = 0;
    for (qreal c : widths)
        w += c;
    return {std::max(w, 360.0),
            kTitleHeight + kHeadingHeight + sheet.dayCount() * kRowHeight + kFooterHeight};
}

// Returns an empty array when the file cannot be opened, which toPdf treats as a failure.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeWorkbook(const MonthSheet& sheet, const MonthSheetExport::Page& page, const QString& path,
                   QString* error) {
    // The string given to the constructor is the sheet's own name, for example "2024年3月".
    Workbook book(QStringLiteral("%1年%2月").arg(sheet.year()).arg(sheet.month()));
    // Every table cell has a border. The shaded fills are the RGB values of kHeadingBack for bold
    // cells and kWeekendBack for plain ones, so the workbook matches the drawn page.
    auto format = [&](bool bold, bool shaded, const QString& numberFormat) {
        Workbook::Style f;
        f.border = true;
        f.bold = bold;
        if (shaded)
            f.background = bold ? 0xDBE8F5 : 0xE8EEF7;
        f.numberFormat = numberFormat;
        return f;
    };
    Workbook::Style titleStyle;
    titleStyle.bold = true;
    titleStyle.fontSize = 16;
    const auto titleFormat = book.addStyle(titleStyle);
    const auto heading = book.addStyle(format(true, true, {}));
    // Index 0 is a weekday and index 1 a weekend; the loop below picks one with shade = weekend ?
    // 1 : 0. dates[] follows the same pattern for the date column.
    const Workbook::StyleId plain[2] = {book.addStyle(format(false, false, {})),
                                        book.addStyle(format(false, true, {}))};
    const QString dayFormat = QStringLiteral("m\"月\"d\"日\"");
    const Workbook::StyleId dates[2] = {book.addStyle(format(false, false, dayFormat)),
                                        book.addStyle(format(false, true, dayFormat))};
    // rgb() carries an opaque alpha byte; masking it off leaves the plain 0xRRGGBB value the other
    // styles use.
    auto shadedAs = [&](const QColor& back) {
        Workbook::Style f = format(false, false, {});
        f.background = back.rgb() & 0xFFFFFF;
        return book.addStyle(f);
    };
    const auto proposed = shadedAs(kProposedBack);
    const auto changed = shadedAs(kChangedBack);

    // Row 0 holds the title merged across every column, row 1 the headings, and day d is in row d
    // + 1.
    const QStringList head = headings(sheet);
    const int lastCol = int(head.size() - 1);
    book.merge(0, 0, 0, lastCol, page.title, titleFormat);
    book.setRowHeight(0, 30);
    // Widths are in the workbook's own column units. The post columns from 3 to lastCol only exist
    // when the sheet has posts, hence the check.
    book.setColumnWidth(0, 0, 10);
    book.setColumnWidth(1, 1, 6);
    book.setColumnWidth(2, 2, 10);
    if (lastCol >= 3)
        book.setColumnWidth(3, lastCol, 12);
    for (int c = 0; c < head.size(); ++c)
        book.text(1, c, head[c], heading);
    // Column 0 is written as a real date with the "m月d日" format, so the text loop starts at column
    // 1.
    for (int d = 1; d <= sheet.dayCount(); ++d) {
        const int r = d + 1;
        const int shade = sheet.weekend(d) ? 1 : 0;
        book.date(r, 0, sheet.date(d), dates[shade]);
        const QStringList texts = rowTexts(sheet, d);
        for (int c = 1; c < texts.size(); ++c) {
            Workbook::StyleId f = plain[shade];
            // Only post columns (c ≥ 3) of a draft page are shaded. The post column is c − 3, and
            // the choice between the two colours follows the same rule as unsavedBack.
            if (page.draft && c >= 3 && sheet.cell(d, c - 3).unsaved())
                f = sheet.cell(d, c - 3).savedStaffId == 0 ? proposed : changed;
            book.text(r, c, texts[c], f);
        }
    }
    // Keeps rows 0 and 1, the title and headings, in view while the days scroll.
    book.freezePanes(2, 0);
    book.printOnOneA4Landscape(page.footer);
    return book.save(path, error);
}
} // namespace

namespace MonthSheetExport {
QString title(const QString& unitName, int year, int month) {
    return QStringLiteral("%1%2年%3月值班表").arg(unitName).arg(year).arg(month);
}

// The drawing is laid out once in natural units and then scaled. A page too small for it shrinks
// it, and a larger one grows it.
void paint(QPainter& painter, const QRectF& area, const MonthSheet& sheet, const Page& page) {
    const QList<qreal> widths = columnWidths(sheet);
    const QSizeF natural = naturalSize(sheet, widths);
    // A single factor keeps the proportions. For example, a 1000 × 700 area and a natural size of
    // 800 × 718 give min(1.25, 0.975) = 0.975.
    const qreal scale = std::min(area.width() / natural.width(), area.height() / natural.height());
    painter.save();
    // The page is centred horizontally and pinned to the top. In the example above, the offset is
    // (1000 − 780) / 2 = 110.
    painter.translate(area.left() + (area.width() - natural.width() * scale) / 2, area.top());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    qreal tableWidth = 0;
    for (qreal w : widths)
        tableWidth += w;
    // The table is narrower than the natural width only when the 360 minimum applies; it is then
    // centred beneath the title.
    const qreal left = (natural.width() - tableWidth) / 2;
    painter.setPen(Qt::black);
    painter.setFont(sheetFont(22, true));
    painter.drawText(QRectF(0, 0, natural.width(), kTitleHeight), Qt::AlignCenter, page.title);

    // day 0: the heading row.
    auto drawRow = [&](qreal top, qreal height, const QStringList& texts, const QColor& back, bool bold,
                       int day) {
        painter.setFont(sheetFont(13, bold));
        qreal x = left;
        for (int c = 0; c < texts.size(); ++c) {
            const QRectF box(x, top, widths[c], height);
            // Only day rows (day > 0) in post columns of a draft get the unsaved colour. It wins
            // over the row's own background, such as a weekend shade.
            const QColor draft = page.draft && day > 0 && c >= 3 ? unsavedBack(sheet, day, c - 3) : QColor();
            if (draft.isValid())
                painter.fillRect(box, draft);
            else if (back.isValid())
                painter.fillRect(box, back);
            painter.setPen(QPen(kLine, 0.6));
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, texts[c]);
            x += widths[c];
        }
    };
    // The rows stack beneath the title in the same order and heights that naturalSize adds up, so
    // the footer lands inside the scaled area.
    qreal top = kTitleHeight;
    drawRow(top, kHeadingHeight, headings(sheet), kHeadingBack, true, 0);
    top += kHeadingHeight;
    for (int d = 1; d <= sheet.dayCount(); ++d) {
        drawRow(top, kRowHeight, rowTexts(sheet, d), sheet.weekend(d) ? kWeekendBack : QColor(), false, d);
        top += kRowHeight;
    }
    painter.setFont(sheetFont(11, false));
    painter.setPen(QColor(80, 80, 80));
    painter.drawText(QRectF(left, top, tableWidth, kFooterHeight), Qt::AlignRight | Qt::AlignVCenter,
                     page.footer);
    painter.restore();
}

void preparePrinter(QPrinter& printer, const Page& page) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    printer.setDocName(page.title);
    printer.setCreator(QStringLiteral("朔岚值班管理助手"));
}

// The paint area is the page's printable size in device pixels at the printer's resolution. Its
// result is whether the painter ended cleanly.
bool print(QPrinter& printer, const MonthSheet& sheet, const Page& page, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = kNoPrinter;
        return false;
    }
    // The origin is (0, 0), so paint places the sheet relative to the printable area the painter
    // starts from.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    paint(painter, area, sheet, page);
    return painter.end();
}

bool toPdf(const MonthSheet& sheet, const Page& page, const QString& path, QString* error) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = kNoTemporary;
        return false;
    }
    // The PDF is written to a temporary directory first, so a failure part-way through never
    // touches the chosen path.
    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The printer lives in its own block. Destroying it finishes the file before readAll reads
        // it back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        preparePrinter(printer, page);
        // A failed print or an error state on the printer both end the export, and the message is
        // replaced with kNoTemporary.
        if (!print(printer, sheet, page, error) || printer.printerState() == QPrinter::Error) {
            *error = kNoTemporary;
            return false;
        }
    }
    const QByteArray bytes = readAll(file);
    if (bytes.isEmpty()) {
        *error = kNoTemporary;
        return false;
    }
    // The bytes pass through PdfText::mendRadicals with the body font before they are written to
    // the user's path.
    return SafeFile::exportFile(path, PdfText::mendRadicals(bytes, sheetFont(13, false)), error);
}

bool toPng(const MonthSheet& sheet, const Page& page, const QString& path, QString* error) {
    const QSizeF natural = naturalSize(sheet, columnWidths(sheet));
    // The natural width is scaled to 1800 pixels. For a natural size of 800 × 718 the scale is
    // 2.25, giving 1800 × 1616 after rounding, plus a 20-pixel white margin on every side: 1840 ×
    // 1656.
    const qreal scale = 1800 / natural.width();
    QImage image((natural * scale).toSize() + QSize(40, 40), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter must end before image.save reads the pixels, so it is scoped to this block.
        QPainter painter(&image);
        paint(painter, QRectF(20, 20, image.width() - 40, image.height() - 40), sheet, page);
    }
    // The PNG is encoded in memory, so the file at the path is written only once the whole picture
    // exists.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        *error = kNoTemporary;
        return false;
    }
    return SafeFile::exportFile(path, bytes, error);
}

bool toXlsx(const MonthSheet& sheet, const Page& page, const QString& path, QString* error) {
    return writeWorkbook(sheet, page, path, error);
}
} // namespace MonthSheetExport
