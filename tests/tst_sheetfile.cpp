/*
 * Tests how SheetFile turns .xlsx and .csv files into a Book of named sheets with rows of text,
 * and how SheetFile::dateOf reads dates out of cell text. Each test writes a file into a
 * QTemporaryDir, calls SheetFile::read, and then checks the sheets, rows and cells, or the error
 * text when the file is refused. Workbooks come from two sources: libxlsxwriter, and the namespace
 * helpers below, which assemble zip members by hand. kStaffRows is used twice: it is the source of
 * the CSV bytes and also the expected result, so the bytes and the expectation cannot drift apart.
 */
#include "core/storage/SheetFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>
#include <zip.h>

namespace {
// A workbook of hand-written members, for what Excel writes but our writer does not (inline strings,
// rows without numbers) and for broken ones.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    // libzip puts its error code here when opening fails; only the returned handle is checked.
    int code = 0;
    // ZIP_TRUNCATE lets refused() rewrite the same path several times, each time replacing the
    // earlier members instead of adding to them.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    for (const auto& [name, bytes] : members) {
        // libzip frees the copy once the archive is written.
        void* copy = malloc(size_t(bytes.size()));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // Abandons the archive, so nothing is written to path.
            zip_discard(zip);
            return false;
        }
    }
    // Nothing reaches the disk until zip_close, so its result is the only sign that the whole
    // archive was written.
    return zip_close(zip) == 0;
}

// Sheet i gets sheetId and r:id "rId(i+1)", which pairs it with worksheets/sheet(i+1).xml from
// relationsXml; two names give rId1 and rId2. Names are inserted without XML escaping.
QByteArray workbookXml(const QStringList& sheetNames) {
    QByteArray out =
        "<?xml version=\"1.0\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (int i = 0; i < sheetNames.size(); ++i)
        out += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                   .arg(sheetNames[i])
                   .arg(i + 1)
                   .toUtf8();
    return out + "</sheets></workbook>";
}

// Maps each rIdN to worksheets/sheetN.xml for N from 1 to sheets, relative to the xl folder.
QByteArray relationsXml(int sheets) {
    QByteArray out = "<?xml version=\"1.0\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= sheets; ++i)
        out += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"x\" Target=\"worksheets/sheet%1.xml\"/>")
                   .arg(i)
                   .toUtf8();
    return out + "</Relationships>";
}

// The tail goes after sheetData, which is where mergeCells sits in a worksheet.
QByteArray sheetXml(const QByteArray& data, const QByteArray& tail = {}) {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
           "main\"><sheetData>" +
           data + "</sheetData>" + tail + "</worksheet>";
}

// The smallest workbook the reader is given: no content types, styles or shared strings.
// workbook.xml must stay first, because refused() drops it with removeFirst.
QList<QPair<QString, QByteArray>> oneSheetMembers(const QByteArray& sheet) {
    return {{QStringLiteral("xl/workbook.xml"), workbookXml({QStringLiteral("Sheet1")})},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), relationsXml(1)},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
}

// Succeeds only if every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// The third row has a comma in one field and quotes in another, so CSV quoting is exercised.
const QList<QStringList> kStaffRows = {
    {QStringLiteral("职称"), QStringLiteral("姓名"), QStringLiteral("分配系数")},
    {QStringLiteral("主治医师"), QStringLiteral("张伟"), QStringLiteral("1.2")},
    {QStringLiteral("护师, 主管"), QStringLiteral("李\"娜\""), QStringLiteral("1")},
};
} // namespace

// Each slot with a _data suffix supplies the rows for the slot of the same name without it.
class TestSheetFile : public QObject {
    Q_OBJECT
private slots:
    void excelWorkbook();
    void handWrittenMembers();
    void csvInEveryEncoding_data();
    void csvInEveryEncoding();
    void csvFields();
    void refused_data();
    void refused();
    void dates_data();
    void dates();
};

// What Excel keeps the way libxlsxwriter writes it: shared strings, numbers, dates as styled serial numbers,
// merged cells, and several sheets by name.
void TestSheetFile::excelWorkbook() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // libxlsxwriter writes the file only in workbook_close, which is checked below.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* staff = workbook_add_worksheet(book, "人员名单");
    lxw_worksheet* rota = workbook_add_worksheet(book, "2024年5月");
    // Column B is left empty, so the reader must fill the gap with an empty string: row 0 reads
    // back as three fields.
    worksheet_write_string(staff, 0, 0, "职称", nullptr);
    worksheet_write_string(staff, 0, 2, "姓名", nullptr);
    worksheet_write_string(staff, 1, 0, "主治医师", nullptr);
    worksheet_write_string(staff, 1, 2, "张伟", nullptr);
    // 1.2 and 300 must come back as "1.2" and "300", with no trailing ".0".
    worksheet_write_number(staff, 1, 3, 1.2, nullptr);
    worksheet_write_number(staff, 1, 4, 300, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    worksheet_merge_range(rota, 0, 0, 0, 3, "五月值班表", nullptr);
    // Puts 2024-05-03 to 2024-05-05 in rows 2 to 4 of column A, as serial numbers with a date
    // format.
    for (int day = 3; day <= 5; ++day) {
        lxw_datetime date = {2024, 5, day, 0, 0, 0};
        worksheet_write_datetime(rota, lxw_row_t(day - 1), 0, &date, dateFormat);
    }
    worksheet_merge_range(rota, 2, 1, 4, 1, "王芳", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    SheetFile::Book read;
    QString error;
    QVERIFY2(SheetFile::read(path, &read, &error), qPrintable(error));
    QCOMPARE(read.sheets.size(), 2);
    const SheetFile::Sheet& s = read.sheets[0];
    QCOMPARE(s.name, QStringLiteral("人员名单"));
    QCOMPARE(s.rows[0], (QStringList{QStringLiteral("职称"), QString(), QStringLiteral("姓名")}));
    QCOMPARE(s.rows[1], (QStringList{QStringLiteral("主治医师"), QString(), QStringLiteral("张伟"),
                                     QStringLiteral("1.2"), QStringLiteral("300")}));
    const SheetFile::Sheet& r = read.sheets[1];
    QCOMPARE(r.name, QStringLiteral("2024年5月"));
    // A merge across shows its text in every cell, one down in every row it spans.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(r.cell(0, c), QStringLiteral("五月值班表"));
    for (int row = 2; row <= 4; ++row)
        QCOMPARE(r.cell(row, 1), QStringLiteral("王芳"));
    QVERIFY(r.cell(1, 1).isEmpty());
    QCOMPARE(SheetFile::dateOf(r.cell(2, 0)), QDate(2024, 5, 3));
    QCOMPARE(SheetFile::dateOf(r.cell(4, 0)), QDate(2024, 5, 5));
}

// Inline strings, formula results, rich text with a phonetic guide, rows and cells without references, and
// a merge over a whole column that must not fill a million rows.
void TestSheetFile::handWrittenMembers() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
    // String 0 is rich text made of two runs plus a phonetic rPh; the expected result joins the
    // runs and drops the phonetic text. String 1 keeps its spaces because of xml:space="preserve".
    const QByteArray strings =
        "<?xml version=\"1.0\"?><sst><si><r><t>刘</t></r><r><t>洋</t></r><rPh><t>liu</t></rPh></si>"
        "<si><t xml:space=\"preserve\"> 夜班 </t></si></sst>";
    // The first row is numbered 2, so rows[0] is empty. A cell with no reference takes the next
    // column (C), and the formula in E2 reads as its cached value, leaving D empty. The unnumbered
    // row becomes row 3: its boolean 1 reads as "TRUE", and 0.30000000000000004 reads as "0.3".
    QList<QPair<QString, QByteArray>> members = oneSheetMembers(
        sheetXml("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>值班岗位</t></is></c>"
                 "<c t=\"s\"><v>0</v></c><c r=\"E2\" t=\"str\"><f>A1</f><v>公式结果</v></c></row>"
                 "<row><c t=\"s\"><v>1</v></c><c t=\"b\"><v>1</v></c><c><v>0.30000000000000004</v></c></row>",
                 "<mergeCells count=\"1\"><mergeCell ref=\"A3:A1048576\"/></mergeCells>"));
    members.append({QStringLiteral("xl/sharedStrings.xml"), strings});
    QVERIFY(writeZip(path, members));

    SheetFile::Book book;
    QString error;
    QVERIFY2(SheetFile::read(path, &book, &error), qPrintable(error));
    const SheetFile::Sheet& s = book.sheets.value(0);
    // Three rows, even though the merge runs down to the sheet's last possible row.
    QCOMPARE(s.rows.size(), 3);
    QVERIFY(s.rows[0].isEmpty());
    QCOMPARE(s.rows[1], (QStringList{QString(), QStringLiteral("值班岗位"), QStringLiteral("刘洋"), QString(),
                                     QStringLiteral("公式结果")}));
    QCOMPARE(s.rows[2],
             (QStringList{QStringLiteral(" 夜班 "), QStringLiteral("TRUE"), QStringLiteral("0.3")}));
}

// Applies CSV quoting: a field that holds a comma or a quote is wrapped in quotes with its inner
// quotes doubled, so 李"娜" becomes "李""娜""". Every row ends in CRLF.
void TestSheetFile::csvInEveryEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QString text;
    for (const QStringList& row : kStaffRows) {
        QStringList fields;
        // Taken by value because replace changes the string in place.
        for (QString f : row)
            fields << (f.contains(u',') || f.contains(u'"')
                           ? QStringLiteral("\"%1\"").arg(
                                 f.replace(QStringLiteral("\""), QStringLiteral("\"\"")))
                           : f);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("GB18030 as Excel saves it in China") << gb18030(text);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Commas become tabs, and then the two quoted fields are put back unquoted: after the swap,
    // the first field had become "护师\t 主管", and the replace restores its comma. The reader must
    // find the tab separator and the BOM and still produce kStaffRows.
    QTest::newRow("UTF-16 with tabs (Unicode text)")
        << QByteArray(utf16(QString(text)
                                .replace(QStringLiteral(","), QStringLiteral("\t"))
                                .replace(QStringLiteral("\"护师\t 主管\""), QStringLiteral("护师, 主管"))
                                .replace(QStringLiteral("\"李\"\"娜\"\"\""), QStringLiteral("李\"娜\""))));
}

void TestSheetFile::csvInEveryEncoding() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The expected sheet name is the file name without its suffix.
    const QString path = dir.filePath(QStringLiteral("人员.csv"));
    QVERIFY(writeBytes(path, bytes));
    SheetFile::Book book;
    QString error;
    QVERIFY2(SheetFile::read(path, &book, &error), qPrintable(error));
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, QStringLiteral("人员"));
    QCOMPARE(book.sheets[0].rows, kStaffRows);
}

void TestSheetFile::csvFields() {
    // Trace: "b\nc" keeps its newline inside quotes; a leading apostrophe is dropped from the
    // unquoted '=1+1 but kept inside quotes; the two trailing empty fields are dropped; the blank
    // line and the lone "" each give an empty row; """" gives a single quote.
    const QList<QStringList> rows =
        SheetFile::csvRows(QStringLiteral("a,\"b\nc\",'=1+1,\"'=2\",,\n\n\"\"\nlast,\"\"\"\""));
    QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b\nc"), QStringLiteral("=1+1"),
                                        QStringLiteral("'=2")},
                                       {},
                                       {},
                                       {QStringLiteral("last"), QStringLiteral("\"")}}));
}

void TestSheetFile::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("saying");
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(504, '\0');
    const QString encrypted = QStringLiteral("EncryptedPackage");
    // The name EncryptedPackage follows as UTF-16 code units, and the reader must report a
    // workbook with an open password.
    QTest::newRow("password-protected workbook")
        << ole + QByteArray(reinterpret_cast<const char*>(encrypted.utf16()), encrypted.size() * 2) +
               QByteArray(64, '\0')
        << QStringLiteral("设有打开密码");
    // The same header followed by "Workbook" must be reported as an old Excel file.
    QTest::newRow("old .xls") << ole + QByteArray("Workbook") << QStringLiteral("旧版 Excel");
    // Begins like a zip entry but stops after 18 bytes.
    QTest::newRow("zip cut short") << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00garbage", 18)
                                   << QStringLiteral("已损坏");
    // Holds a NUL byte, so it cannot be read as CSV text.
    QTest::newRow("binary that is no text") << QByteArray("\x01\x02\x00\x03", 4) << QStringLiteral("已损坏");
}

// Each refusal says why in words a user can act on; a real workbook damaged in two ways is refused too.
void TestSheetFile::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, saying);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.xlsx"));
    QVERIFY(writeBytes(path, bytes));
    SheetFile::Book book;
    QString error;
    // A refusal must name the file and leave the book without sheets.
    QVERIFY(!SheetFile::read(path, &book, &error));
    QVERIFY2(error.contains(saying), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("名单.xlsx")));
    QVERIFY(book.sheets.isEmpty());

    // The extra cases below run once, in this row only, and reuse the same path.
    if (QByteArray(QTest::currentDataTag()) != "zip cut short")
        return;
    // A workbook without its list of sheets, and one whose sheet is no XML.
    QList<QPair<QString, QByteArray>> members = oneSheetMembers(sheetXml("<row><c><v>1</v></c></row>"));
    // Drops xl/workbook.xml, the list of sheets.
    members.removeFirst();
    QVERIFY(writeZip(path, members));
    QVERIFY(!SheetFile::read(path, &book, &error));
    QVERIFY2(error.contains(QStringLiteral("已损坏")), qPrintable(error));
    // The tags are never closed, so this sheet is not well-formed XML.
    QVERIFY(writeZip(path, oneSheetMembers("<worksheet><sheetData><row><c><v>1</sheetData>")));
    QVERIFY(!SheetFile::read(path, &book, &error));
    QVERIFY2(error.contains(QStringLiteral("已损坏")), qPrintable(error));
    // A member that unpacks to more than the cap (a zip bomb in small) stops at the cap.
    QByteArray huge = sheetXml(QByteArray(SheetFile::kMaxBytes + 1024, ' '));
    QVERIFY(writeZip(path, oneSheetMembers(huge)));
    huge.clear();
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    QVERIFY(!SheetFile::read(path, &book, &error));
    QVERIFY2(error.contains(QStringLiteral("过大")), qPrintable(error));
    // A value far beyond any hand-kept table.
    QVERIFY(
        writeZip(path, oneSheetMembers(sheetXml("<row r=\"200000\"><c r=\"A200000\"><v>1</v></c></row>"))));
    QVERIFY(!SheetFile::read(path, &book, &error));
    QVERIFY2(error.contains(QStringLiteral("超出可导入的范围")), qPrintable(error));
}

void TestSheetFile::dates_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("date");
    // The fraction .75 in the next row is a time of day and must not move the date.
    QTest::newRow("serial") << QStringLiteral("45413") << QDate(2024, 5, 1);
    QTest::newRow("serial with time") << QStringLiteral("45413.75") << QDate(2024, 5, 1);
    QTest::newRow("serial 1") << QStringLiteral("1") << QDate(1900, 1, 1);
    // Serial 60 stands for 1900-02-29, a day that does not exist, so later serials are one day
    // ahead of a plain count: 1900-01-01 plus 60 days is March 2, and minus one day gives March 1.
    QTest::newRow("serial after the false 1900-02-29") << QStringLiteral("61") << QDate(1900, 3, 1);
    QTest::newRow("iso") << QStringLiteral("2024-05-01") << QDate(2024, 5, 1);
    QTest::newRow("slashes, no zeros") << QStringLiteral("2024/5/1") << QDate(2024, 5, 1);
    QTest::newRow("dots") << QStringLiteral("2024.12.31") << QDate(2024, 12, 31);
    QTest::newRow("Chinese") << QStringLiteral("2024年5月1日") << QDate(2024, 5, 1);
    QTest::newRow("with a time") << QStringLiteral("2024/5/1 8:00") << QDate(2024, 5, 1);
    // 2023 is not a leap year, so this and the rows below must give a null QDate; a month and day
    // with no year is also refused.
    QTest::newRow("no such day") << QStringLiteral("2023-02-29") << QDate();
    QTest::newRow("month and day only") << QStringLiteral("5月1日") << QDate();
    QTest::newRow("a name") << QStringLiteral("张伟") << QDate();
    QTest::newRow("zero") << QStringLiteral("0") << QDate();
    QTest::newRow("negative") << QStringLiteral("-3") << QDate();
}

void TestSheetFile::dates() {
    QFETCH(QString, cell);
    QFETCH(QDate, date);
    QCOMPARE(SheetFile::dateOf(cell), date);
}

// The test runs without a GUI application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheetfile.moc"
