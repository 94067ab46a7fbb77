/*
 * Reads a spreadsheet file into a Book of named sheets whose rows are lists of cell texts. read
 * looks at the first bytes: a zip goes to readXlsx, which reads workbook.xml, its relationships
 * and the shared strings, then each worksheet through readWorksheet. An OLE compound file is
 * refused as an old or password-protected workbook, and anything else is decoded as text and split
 * by csvRows. Every path keeps to kMaxBytes, kMaxRows and kMaxColumns and leaves a user-facing
 * message in error when it fails. dateOf turns one cell's text, a serial number or a written date,
 * into a QDate.
 */
#include "SheetFile.h"

#include "CsvText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <zip.h>

#include <memory>

namespace {
// Each message takes the file's bare name, without its folder, as %1.
const QString kCannotOpen = QStringLiteral("无法打开文件“%1”：%2");
const QString kDamaged =
    QStringLiteral("文件“%1”已损坏，或不是 Excel 工作簿（.xlsx）或 CSV 文件，无法读取。");
const QString kEncrypted = QStringLiteral(
    "工作簿“%1”设有打开密码，无法读取。请在 Excel 中取消密码（文件 → 信息 → 保护工作簿），另存为 .xlsx "
    "后再导入。");
const QString kOldExcel =
    QStringLiteral("“%1”是旧版 Excel 文件（.xls）。请在 Excel 中另存为“Excel 工作簿（.xlsx）”后再导入。");
const QString kTooLarge = QStringLiteral("文件“%1”过大（内容超过 %2 MB），无法导入。");
const QString kTooManyCells =
    QStringLiteral("工作表“%1”的内容超出可导入的范围（最多 %2 行、%3 列），请只保留需要导入的内容后再试。");
const QString kNoSheets = QStringLiteral("工作簿“%1”中没有工作表。");

using ZipPtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;

struct Failure {
    QString text;
};

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// One member of the workbook, read no further than the cap whatever its header claims: a zip bomb stops at
// the cap, not at the end of the memory.
bool readMember(zip_t* zip, const QString& path, const QString& name, QByteArray* out, bool required,
                QString* error) {
    // A missing required member means a damaged workbook. A missing optional one returns true and
    // leaves out untouched.
    const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), 0);
    if (index < 0) {
        if (required)
            *error = kDamaged.arg(fileName(path));
        return !required;
    }
    zip_file_t* member = zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (!member) {
        // The three password and encryption codes get the password message; any other open failure
        // counts as damage.
        const int code = zip_error_code_zip(zip_get_error(zip));
        *error = (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                     ? kEncrypted.arg(fileName(path))
                     : kDamaged.arg(fileName(path));
        return false;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(member, buffer, sizeof buffer);
        if (n < 0) {
            *error = kDamaged.arg(fileName(path));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The cap is checked before appending, so bytes never grows past kMaxBytes, however large
        // the member claims to be.
        if (bytes.size() + n > SheetFile::kMaxBytes) {
            *error = kTooLarge.arg(fileName(path)).arg(SheetFile::kMaxBytes / (1024 * 1024));
            ok = false;
            break;
        }
        bytes.append(buffer, qsizetype(n));
    }
    // A member whose bytes fail their checksum is reported when it is closed.
    if (zip_fclose(member) != 0 && ok) {
        *error = kDamaged.arg(fileName(path));
        ok = false;
    }
    // out is assigned only on success, so a failed read leaves the caller's buffer as it was.
    if (ok)
        *out = std::move(bytes);
    return ok;
}

// All the text of one element and its children, leaving the reader on its end tag. Phonetic guides (rPh)
// are the reading of the text, not text.
QString elementText(QXmlStreamReader& xml) {
    QString out;
    int phonetic = 0;
    // depth starts at 1 because the reader is already on the element's start tag. The loop ends on
    // its matching end tag, and the phonetic counter skips text at any depth inside rPh.
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
        } else if (xml.isCharacters() && phonetic == 0) {
            out += xml.text();
        }
    }
    return out;
}

// Each si becomes one entry, and its position is the index a t="s" cell refers to. A workbook
// without sharedStrings.xml gives an empty list here, so any shared-string cell in it later fails
// as damaged.
QStringList sharedStrings(const QByteArray& bytes) {
    QStringList out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            out << elementText(xml);
    return out;
}

// "BC12" → column 54 (from 0), row 11 (from 0); false when it is no cell reference.
bool cellRef(QStringView ref, int* row, int* col) {
    // Letters count in base 26 with A as 1, so "BC" is 2×26+3 = 55. The caps on c and r are
    // checked before each next step so the ints cannot overflow. A reference needs both ASCII
    // letters and digits, and row 0 is rejected.
    int c = 0, r = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 20000)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || r > 10000000)
            return false;
        r = r * 10 + ref[i].digitValue();
    }
    if (r == 0)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double v = raw.toDouble(&ok);
    // 15 significant digits drop binary noise, so "0.30000000000000004" becomes "0.3". Text that
    // is not a number, including an empty value, comes back unchanged.
    return ok ? QString::number(v, 'g', 15) : raw;
}

struct Merge {
    int top, left, bottom, right;
};

// Pads the sheet with empty rows, and the row with empty cells, up to the target, so rows may
// differ in length.
void putCell(SheetFile::Sheet* sheet, int row, int col, const QString& text) {
    while (sheet->rows.size() <= row)
        sheet->rows.append(QStringList());
    QStringList& cells = sheet->rows[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

bool readWorksheet(const QByteArray& bytes, const QStringList& shared, SheetFile::Sheet* sheet,
                   QString* error) {
    QXmlStreamReader xml(bytes);
    QList<Merge> merges;
    // nextRow and nextCol place a cell that has no r attribute; lastRow places a row that has no
    // number.
    int nextRow = 0;
    int nextCol = 0;
    int lastRow = -1;
    const auto tooLarge = [&] {
        *error = kTooManyCells.arg(sheet->name).arg(SheetFile::kMaxRows).arg(SheetFile::kMaxColumns);
        return false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            // A row without its number follows the one before.
            nextRow = ok && number > 0 ? number - 1 : lastRow + 1;
            lastRow = nextRow;
            nextCol = 0;
        } else if (xml.name() == u"c") {
            const auto attributes = xml.attributes();
            // A cell's own reference wins; without one, the cell goes just right of the previous
            // cell.
            int row = nextRow, col = nextCol;
            if (attributes.hasAttribute(QLatin1String("r")) &&
                !cellRef(attributes.value(QLatin1String("r")), &row, &col)) {
                xml.raiseError(QStringLiteral("bad cell reference"));
                break;
            }
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value, inlineText;
            bool hasInline = false;
            // Reads up to the cell's end tag. readElementText and elementText leave the reader on
            // the end tag of v or is, so depth counts only the other children, such as a formula.
            for (int depth = 1; depth > 0 && !xml.atEnd();) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                    } else if (xml.name() == u"is") {
                        inlineText = elementText(xml);
                        hasInline = true;
                    } else {
                        ++depth;
                    }
                } else if (xml.isEndElement()) {
                    --depth;
                }
            }
            nextRow = row;
            nextCol = col + 1;
            QString text;
            // A shared-string index outside the list stops the sheet as damaged. str (a formula's
            // text) and e (an error value) keep the value as written. b becomes TRUE or FALSE, and
            // any other type is read as a number.
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= shared.size()) {
                    xml.raiseError(QStringLiteral("bad shared string"));
                    break;
                }
                text = shared.at(index);
            } else if (type == u"inlineStr" || hasInline) {
                text = inlineText;
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else if (type == u"b") {
                text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                text = numberText(value);
            }
            // Empty cells are skipped before the limit check, so a blank cell far out neither
            // trips the limit nor grows the rows.
            if (text.isEmpty())
                continue;
            if (row >= SheetFile::kMaxRows || col >= SheetFile::kMaxColumns)
                return tooLarge();
            putCell(sheet, row, col, text);
        } else if (xml.name() == u"mergeCell") {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const QStringList corners = ref.split(QLatin1Char(':'));
            Merge m{};
            // A merge reference that cannot be read, or whose corners are reversed, is dropped
            // without an error.
            if (corners.size() == 2 && cellRef(corners[0], &m.top, &m.left) &&
                cellRef(corners[1], &m.bottom, &m.right) && m.top <= m.bottom && m.left <= m.right)
                merges.append(m);
        }
    }
    // Both raiseError calls and malformed XML end here with the parser's text, which readXlsx
    // replaces with its damaged-file message.
    if (xml.hasError()) {
        *error = xml.errorString();
        return false;
    }
    // A merged area shows its first cell's text all over; reading it so, each day or post of a merged
    // block carries the name written once. Only down to the last row with a value of its own: a merge may
    // span a whole column.
    for (const Merge& m : merges) {
        // Only empty cells are filled. For example, a merge A1:C1 with "X" in A1 puts "X" into B1
        // and C1, unless those cells already have text.
        const QString text = sheet->cell(m.top, m.left);
        if (text.isEmpty())
            continue;
        // The row clamp uses the rows already read, and the column clamp keeps the fill within
        // kMaxColumns.
        const int bottom = std::min<int>(m.bottom, int(sheet->rows.size()) - 1);
        const int right = std::min(m.right, SheetFile::kMaxColumns - 1);
        for (int r = m.top; r <= bottom; ++r)
            for (int c = m.left; c <= right; ++c)
                if (sheet->cell(r, c).isEmpty())
                    putCell(sheet, r, c, text);
    }
    return true;
}

// workbook.xml names the sheets and their relationship IDs; the relationships give the members.
bool readXlsx(const QString& path, SheetFile::Book* book, QString* error) {
    int code = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency on opening; zip_discard closes
    // it without writing anything.
    ZipPtr zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code),
               &zip_discard);
    if (!zip) {
        *error = kDamaged.arg(fileName(path));
        return false;
    }
    QByteArray workbook, relations, strings;
    // The || chain stops at the first member that fails, with error already set by readMember.
    if (!readMember(zip.get(), path, QStringLiteral("xl/workbook.xml"), &workbook, true, error) ||
        !readMember(zip.get(), path, QStringLiteral("xl/_rels/workbook.xml.rels"), &relations, true, error) ||
        !readMember(zip.get(), path, QStringLiteral("xl/sharedStrings.xml"), &strings, false, error))
        return false;

    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(relations);
        while (!xml.atEnd()) {
            // Maps each relationship Id to its Target path, for looking up the sheets' r:id below.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
        }
        if (xml.hasError()) {
            *error = kDamaged.arg(fileName(path));
            return false;
        }
    }
    QList<QPair<QString, QString>> sheets; // name, member
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
                continue;
            QString id;
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            QString target = targets.value(id);
            if (target.isEmpty())
                continue; // a chart sheet or a broken link: no table to read
            // An absolute target "/xl/worksheets/sheet1.xml" loses its slash, and a relative
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", the member's name inside
            // the zip.
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            sheets.append({xml.attributes().value(QLatin1String("name")).toString(), target});
        }
        if (xml.hasError()) {
            *error = kDamaged.arg(fileName(path));
            return false;
        }
    }
    if (sheets.isEmpty()) {
        *error = kNoSheets.arg(fileName(path));
        return false;
    }
    const QStringList shared = sharedStrings(strings);
    // Sheets are read in workbook order, and the first failing sheet stops the whole read.
    for (const auto& [name, member] : sheets) {
        QByteArray bytes;
        if (!readMember(zip.get(), path, member, &bytes, true, error))
            return false;
        SheetFile::Sheet sheet;
        sheet.name = name;
        QString why;
        if (!readWorksheet(bytes, shared, &sheet, &why)) {
            *error = why.startsWith(QStringLiteral("工作表")) ? why : kDamaged.arg(fileName(path));
            return false;
        }
        book->sheets.append(sheet);
    }
    return true;
}

// An OLE compound file: an old .xls, or a workbook with an opening password, which Excel stores encrypted
// inside such a file with the stream names below.
bool isEncryptedPackage(const QByteArray& head) {
    // The stream name is stored as UTF-16 in the compound file's directory, so its two-byte form
    // is searched in the bytes read.
    const QString marker = QStringLiteral("EncryptedPackage");
    const QByteArray utf16(reinterpret_cast<const char*>(marker.utf16()), marker.size() * 2);
    return head.contains(utf16);
}
} // namespace

namespace SheetFile {

QString decodeText(const QByteArray& bytes) {
    // A byte-order mark decides the decoding and is stripped before it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    // Stateless, so hasError covers the whole input. Text that is not valid UTF-8 is decoded as
    // GB18030, or as the local 8-bit encoding when that codec is not available.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    return gb.isValid() ? gb(bytes) : QString::fromLocal8Bit(bytes);
}

QList<QStringList> csvRows(const QString& text) {
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(firstBreak < 0 ? text.size() : firstBreak);
    // Only the first line decides the separator: a tab, if that line has a tab and no comma;
    // otherwise a comma.
    const QChar separator =
        firstLine.contains(u'\t') && !firstLine.contains(u',') ? QLatin1Char('\t') : QLatin1Char(',');
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    // The protection quote the program's own files put before a formula-like text is taken away again; a
    // quoted field keeps what the user wrote.
    const auto endField = [&] {
        row << (wasQuoted ? field : CsvText::unprotect(field));
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        rows << row;
        row.clear();
    };
    // A quote opens a quoted field only at the field's start, and "" inside quotes gives one
    // quote. Text after a closing quote is added unquoted. \r is dropped outside quotes, so CRLF
    // lines split like LF ones, but it is kept inside quotes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += ch;
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"' && field.isEmpty()) {
            quoted = wasQuoted = true;
        } else if (ch == separator) {
            endField();
        } else if (ch == u'\n') {
            endRow();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    // Closes a last line that has no newline; a lone quoted empty field still makes a row.
    if (!field.isEmpty() || !row.isEmpty() || wasQuoted)
        endRow();
    // Blank lines at the end are dropped; blank lines between rows stay as empty rows.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QDate dateOf(const QString& cell) {
    const QString text = cell.trimmed();
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    if (isNumber) {
        // 1 is 1900-01-01; the workbook format counts a 29 February 1900 that never was, so from 61 on
        // the days are counted from 1899-12-30. Beyond 9999-12-31 there is no date.
        if (serial < 1 || serial > 2958465)
            return {};
        // The fraction, the time of day, is cut off.
        const qint64 days = qint64(serial);
        return days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    // A four-digit year, then month and day, separated by -, / or . or written with 年, 月 and an
    // optional 日; a trailing time is allowed and ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?"
                       "(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    // Numbers that form no real day, such as month 13, give an invalid QDate.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool read(const QString& path, Book* book, QString* error) {
    *book = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = kCannotOpen.arg(fileName(path), file.errorString());
        return false;
    }
    // peek does not consume, and four bytes are enough to tell a zip ("PK") from an OLE compound
    // file.
    const QByteArray head = file.peek(4);
    if (head.startsWith("PK")) {
        // Closed before libzip opens the same path on its own.
        file.close();
        return readXlsx(path, book, error);
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4)) {
        *error = isEncryptedPackage(file.read(std::min<qint64>(file.size(), kMaxBytes)))
                     ? kEncrypted.arg(fileName(path))
                     : kOldExcel.arg(fileName(path));
        return false;
    }
    if (file.size() > kMaxBytes) {
        *error = kTooLarge.arg(fileName(path)).arg(kMaxBytes / (1024 * 1024));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Text has no NUL bytes, except in UTF-16, which starts with its byte-order mark.
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        *error = kDamaged.arg(fileName(path));
        return false;
    }
    Sheet sheet;
    // completeBaseName keeps inner dots, so "roster.v2.csv" gives the sheet name "roster.v2".
    sheet.name = QFileInfo(path).completeBaseName();
    sheet.rows = csvRows(decodeText(bytes));
    // The row and column limits are checked only after the whole text is parsed; kMaxBytes already
    // bounds that text.
    if (sheet.rows.size() > kMaxRows) {
        *error = kTooManyCells.arg(sheet.name).arg(kMaxRows).arg(kMaxColumns);
        return false;
    }
    for (QStringList& row : sheet.rows)
        if (row.size() > kMaxColumns) {
            *error = kTooManyCells.arg(sheet.name).arg(kMaxRows).arg(kMaxColumns);
            return false;
        }
    book->sheets.append(sheet);
    return true;
}

} // namespace SheetFile
