/*
 * Lets tests look inside exported .xlsx workbooks. zipMember walks a zip archive's central
 * directory to find one member by name, then returns its bytes, inflated with zlib when they are
 * compressed. readSheet passes the shared-strings member and the first sheet's member through
 * QXmlStreamReader to fill a SheetContent. cellName turns zero-based row and column numbers into
 * the cell names that SheetContent uses as keys. A failure at any step gives empty bytes, and
 * empty bytes read as an empty sheet.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtEndian>
#include <zlib.h>

// Reads one member of a zip file (an .xlsx workbook is one), so tests can check what an export holds.
inline QByteArray zipMember(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // The end-of-central-directory record is at least 22 bytes long and is the last record, before
    // any archive comment. The search therefore starts 22 bytes from the end and steps back one
    // byte at a time until the signature matches. A file shorter than 22 bytes starts below zero
    // and returns empty.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50)
        --end;
    if (end < 0)
        return {};
    // Offset 16 of the end record holds where the central directory starts, and offset 10 holds
    // how many entries it has. Each central entry is a 46-byte fixed header followed by its name,
    // extra field and comment.
    qsizetype entry = u32(end + 16);
    for (int i = 0; i < u16(end + 10) && entry + 46 <= zip.size(); ++i) {
        const int method = u16(entry + 10);
        const quint32 packed = u32(entry + 20);
        const quint32 size = u32(entry + 24);
        const int nameLength = u16(entry + 28);
        const QString entryName = QString::fromUtf8(zip.mid(entry + 46, nameLength));
        const qsizetype local = u32(entry + 42);
        // The next entry's position is worked out before the name test, so an entry that doesn't
        // match is still stepped over correctly.
        entry += 46 + nameLength + u16(entry + 30) + u16(entry + 32);
        if (entryName != name)
            continue;
        // The central entry points to the member's local header. The local header has its own name
        // and extra lengths, which may differ from the central ones, so the data begins after its
        // 30 bytes plus those two lengths.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        // Method 0 means the member is stored, so its bytes are the content as they are.
        if (method == 0)
            return zip.mid(data, size);
        // Every other method is inflated as raw deflate (negative window bits mean no zlib header)
        // into a buffer of the uncompressed size from the directory. A single inflate call with
        // Z_FINISH is enough because the whole input and the whole output are given at once.
        QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
        z_stream z{};
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = size;
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // Anything short of reaching the stream's end gives an empty result, not a partly filled
        // buffer.
        return rc == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}

// The first sheet of an .xlsx workbook: the value of every cell that holds one, by its name ("B3"), and
// the merged ranges ("A1:A2") in the order the sheet lists them. Numbers keep the text the sheet stores.
struct SheetContent {
    // Keyed by names such as "B3". A shared-string cell holds the looked-up string; every other
    // cell holds the text of its <v> as stored.
    QMap<QString, QString> cells;
    QStringList merges;
    // True where the cell's t attribute is absent or "n", and false for shared strings and every
    // other type. Only cells that had a <v> element appear here.
    QMap<QString, bool> numeric;
};

// Shared strings are read first because sheet cells of type s refer to them by index. A missing
// member gives an empty byte array, so that reader stops at once.
inline SheetContent readSheet(const QString& xlsx) {
    QStringList shared;
    QXmlStreamReader strings(zipMember(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    // Each <si> opens a new string, and every <t> inside it (including runs of rich text) is
    // appended to that string. Index n therefore matches the nth <si>.
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    SheetContent out;
    QXmlStreamReader sheet(zipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // These carry the last <c> element's r and t attributes down to its <v> child.
    QString cell, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            cell = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // QStringList::value gives an empty string for an index outside the list.
            out.cells[cell] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            out.numeric[cell] = type.isEmpty() || type == QLatin1String("n");
        } else if (sheet.name() == QLatin1String("mergeCell")) {
            // Ranges are appended in document order, for example "A1:A2".
            out.merges << sheet.attributes().value(QLatin1String("ref")).toString();
        }
    }
    return out;
}

// "A1" for row 0, column 0.
inline QString cellName(int row, int col) {
    QString letters;
    // Column letters count in base 26 with no zero digit. For column 27, c starts at 28,
    // (28-1)%26=1 gives 'B', then c=1 gives 'A', so the result is "AB". Column 25 gives just "Z",
    // and row 0 gives "1".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}
