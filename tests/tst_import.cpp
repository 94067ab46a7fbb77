/*
 * Tests importing staff lists and duty rotas from workbooks and CSV files, mostly by driving the
 * real windows as a user would. The helpers seed people through MasterDataStore on the database at
 * Paths::database(), read rows back as "a|b|c" strings, and write one-sheet workbooks with
 * libxlsxwriter. They also click the import buttons with the file dialog answered in advance.
 * Every test that touches the database first creates a TestEnv, and checks both what the import
 * windows show and what ends up in the tables and the history.
 */
#include "TestSupport.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/StaffImport.h"
#include "core/scheduling/DutyStore.h"
#include "gui/masterdata/StaffImportWindow.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/scheduling/MonthSheetExport.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/scheduling/RotaImportWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTreeWidget>
#include <xlsxwriter.h>

namespace {
// Adds one person over a fresh connection and returns the new ID, or 0 when the database does not
// open or the insert fails, so callers can test the result for truth or for > 0.
int addPerson(const QString& name, const QString& title = {}, double coefficient = 1,
              const QString& posts = {}) {
    Database db(QStringLiteral("seed"));
    if (!db.open(Paths::database()))
        return 0;
    MasterDataStore store(db);
    StaffRecord s;
    s.name = name;
    s.title = title;
    s.coefficient = coefficient;
    s.postIds = posts;
    // Someone given posts is on duty, and someone without posts is not.
    s.onDuty = !posts.isEmpty();
    int id = 0;
    return store.addStaff(s, &id) ? id : 0;
}

// Each row's columns become text joined by '|'. An empty column leaves two bars side by side, as
// in "张伟|主任医师|1.5||0|0". If the database does not open, the result is an empty list.
QStringList rows(const QString& sql) {
    Database db(QStringLiteral("check"));
    if (!db.open(Paths::database()))
        return {};
    QStringList out;
    Database::Rows q = db.select(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i)
            row << q.value(i).toString();
        out << row.join(u'|');
    }
    return out;
}

// Ordered by date and then post, so two reads of the same records compare equal line by line.
QStringList records() {
    return rows(QStringLiteral("SELECT 日期,值班岗位ID,人员信息ID FROM 值班表 ORDER BY 日期,值班岗位ID"));
}

// A workbook of one sheet whose cells are the given texts (numbers where a cell reads as one), with the
// first row's first cells merged as a title is.
bool writeWorkbook(const QString& path, const QString& sheetName, const QList<QStringList>& cells,
                   int mergeTitleOver = 0) {
    // The path goes through QFile::encodeName so the C library gets the file name in the system's
    // encoding.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) {
            // Any text that parses as a double is written as a numeric cell: "1.2" and "46085" are
            // numbers, while "2026-03-01" and "一点五" stay strings.
            bool isNumber = false;
            const double v = cells[r][c].toDouble(&isNumber);
            // The merge spans column 0 through mergeTitleOver, so 3 merges the first four cells of
            // row 1 under the title text.
            if (r == 0 && c == 0 && mergeTitleOver > 0)
                worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(mergeTitleOver),
                                      cells[0][0].toUtf8().constData(), nullptr);
            else if (isNumber)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, nullptr);
            else if (!cells[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[r][c].toUtf8().constData(),
                                       nullptr);
        }
    // libxlsxwriter writes the file only when the workbook is closed, so this result is the one
    // that tells whether the file exists.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The staff window's import, as a user does it: the button, the file typed into the real file dialog.
StaffImportWindow* openStaffImport(StaffWindow& window, const QString& path) {
    // The dialog's answer is arranged before the click that opens the dialog.
    auto answer = answerFileDialogWith(path, FileDialogSteps(FileDialogSteps::ClickOpen));
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("超级按钮_从Excel导入")), Qt::LeftButton);
    if (!answer->accepted)
        return nullptr;
    // There is no window when the file could not be read, in which case the caller gets null.
    auto* import = topLevel<StaffImportWindow>();
    if (import)
        static_cast<void>(QTest::qWaitForWindowExposed(import));
    return import;
}

// Cells without an item read as an empty string instead of crashing on a null item.
QString previewText(QTableWidget* preview, int row, int col) {
    QTableWidgetItem* item = preview->item(row, col);
    return item ? item->text() : QString();
}

// A records page on its own connection, laid out in three strips: 30 px of controls, a 500 px body
// and a 40 px footer, with the browser opened. Members are destroyed in reverse order, so the page
// goes before the tree and the database connection.
struct Browser {
    explicit Browser(const AppContext& context) {
        static_cast<void>(db.open(Paths::database()));
        tree.resize(200, 400);
        tree.show();
        page = std::make_unique<RecordsPage>(db, context, &tree);
        page->resize(1000, 570);
        page->placeControls(QRect(0, 0, 1000, 30), QRect(0, 30, 1000, 500), QRect(0, 530, 1000, 40));
        page->show();
        page->openBrowser();
    }
    // Same as openStaffImport, but through the records page's rota import button. Null means the
    // dialog was refused or no import window appeared.
    RotaImportWindow* openImport(const QString& path) {
        auto answer = answerFileDialogWith(path, FileDialogSteps(FileDialogSteps::ClickOpen));
        QTest::mouseClick(child<QPushButton>(page.get(), QStringLiteral("按钮_从Excel导入值班")),
                          Qt::LeftButton);
        if (!answer->accepted)
            return nullptr;
        auto* import = topLevel<RotaImportWindow>();
        if (import)
            static_cast<void>(QTest::qWaitForWindowExposed(import));
        return import;
    }
    Database db{QStringLiteral("browser")};
    QTreeWidget tree;
    std::unique_ptr<RecordsPage> page;
};
} // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void guessColumns_data();
    void guessColumns();
    void staffFromWorkbook();
    void staffFromGbkCsvChoosingAColumn();
    void staffFromDamagedFile();
    void rotaGridAsDepartmentsKeepIt();
    void rotaRoundTripOfTheMonthSheet();
    void rotaListWithNamesakesUnknownsAndSavedDays();
};

// Each expected list holds six column indices in the field order of StaffImport::Columns: name,
// 职务, 职称, coefficient, allowance, posts. A value of -1 means no heading matched. For the first
// row, 姓名 sits at index 2 and 值班岗位 at 0, giving {2, 5, 4, 3, 1, 0}.
void TestImport::guessColumns_data() {
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("own names, other order")
        << QStringList{QStringLiteral("值班岗位"), QStringLiteral("固定补贴"), QStringLiteral("姓名"),
                       QStringLiteral("分配系数"), QStringLiteral("职称"),     QStringLiteral("职务")}
        << QList<int>{2, 5, 4, 3, 1, 0};
    // 序号 at index 0 matches no field, so every field lands one column to the right.
    QTest::newRow("the staff grid's own headings") << QStringList{QStringLiteral("序号"),
                                                                  QStringLiteral("姓名"),
                                                                  QStringLiteral("职务"),
                                                                  QStringLiteral("职称"),
                                                                  QStringLiteral("奖金系数"),
                                                                  QStringLiteral("职务补贴"),
                                                                  QStringLiteral("所参与的值班岗位")}
                                                   << QList<int>{1, 2, 3, 4, 5, 6};
    // " 姓 名：" still counts as the name once blanks and the colon are ignored. The empty heading
    // matches nothing, and 系数 alone is enough for the coefficient at index 2.
    QTest::newRow("blanks and colons, a missing field")
        << QStringList{QStringLiteral(" 姓 名："), QString(), QStringLiteral("系数")}
        << QList<int>{0, -1, -1, 2, -1, -1};
    // Extra words around a field's name still match: 人员 is the name, 本人值班岗位 the posts and 专业技术职称
    // the title.
    QTest::newRow("words around a field's name")
        << QStringList{QStringLiteral("人员"), QStringLiteral("本人值班岗位"), QStringLiteral("专业技术职称")}
        << QList<int>{0, -1, 2, -1, -1, 1};
}

void TestImport::guessColumns() {
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, columns);
    const StaffImport::Columns guessed = StaffImport::guessColumns(headings);
    // Columns is compared as a list through its iterators, so its field order is part of what is
    // tested.
    QCOMPARE(QList<int>(guessed.begin(), guessed.end()), columns);
}

// A department's list with a title above the headings, the headings in its own order, and every kind of
// row: new, already there, a namesake the user takes as another person, refused with the reason.
void TestImport::staffFromWorkbook() {
    // 张伟 already exists with identical details, while 王芳 exists with title 护士 where the sheet says
    // 护师. That difference is what makes her a namesake rather than a duplicate.
    TestEnv env;
    QVERIFY(addPerson(QStringLiteral("张伟"), QStringLiteral("主任医师"), 1.5) > 0);
    QVERIFY(addPerson(QStringLiteral("王芳"), QStringLiteral("护士")) > 0);
    const QString path = env.dir.filePath(QStringLiteral("名单.xlsx"));
    // The title is merged over four columns, and the headings are in row 2 in a different order
    // from the program's own.
    QVERIFY(writeWorkbook(
        path, QStringLiteral("人员"),
        {{QStringLiteral("检验科人员名单")},
         {QStringLiteral("值班岗位"), QStringLiteral("姓名"), QStringLiteral("系数"), QStringLiteral("职称")},
         {QStringLiteral("急诊检验、检验夜班"), QStringLiteral("李娜"), QStringLiteral("1.2"),
          QStringLiteral("主治医师")},
         {QString(), QStringLiteral("张伟"), QStringLiteral("1.5"), QStringLiteral("主任医师")},
         {QString(), QStringLiteral("王芳"), QStringLiteral("1"), QStringLiteral("护师")},
         {},
         {QString(), QStringLiteral("赵六"), QStringLiteral("一点五")},
         {QStringLiteral("门诊"), QStringLiteral("钱七")}},
        3));
    StaffWindow window(env.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    StaffImportWindow* import = openStaffImport(window, path);
    QVERIFY(import);
    // The heading row is 1-based: title in row 1, headings in row 2.
    QCOMPARE(child<QSpinBox>(import, QStringLiteral("编辑框_标题行"))->value(), 2);
    QCOMPARE(child<QComboBox>(import, QStringLiteral("下拉框_列_姓名"))->currentText(),
             QStringLiteral("B列：姓名"));
    QCOMPARE(child<QComboBox>(import, QStringLiteral("下拉框_列_分配系数"))->currentText(),
             QStringLiteral("C列：系数"));
    // No column is headed 职务, so that drop-down holds -1 for no column.
    QCOMPARE(child<QComboBox>(import, QStringLiteral("下拉框_列_职务"))->currentData().toInt(), -1);
    auto* preview = child<QTableWidget>(import, QStringLiteral("表格_导入预览"));
    // Seven sheet rows, less the title, the headings and the blank row, leave five preview rows.
    QCOMPARE(preview->rowCount(), 5);
    const QStringList fates{QStringLiteral("新增"), QStringLiteral("已有此人（不导入）"),
                            QStringLiteral("同名：与已有人员同名，其他信息不同"),
                            QStringLiteral("不能导入：分配系数“一点五”不是数字"),
                            QStringLiteral("不能导入：没有名为“门诊”的值班岗位")};
    for (int r = 0; r < fates.size(); ++r)
        QCOMPARE(previewText(preview, r, 8), fates[r]);
    // The posts are shown in another order than the sheet's "急诊检验、检验夜班".
    QCOMPARE(previewText(preview, 0, 7), QStringLiteral("检验夜班、急诊检验"));
    // Column 1 is the sheet row: title 1, headings 2, 李娜 3, 张伟 4, 王芳 5, blank 6, 赵六 7.
    QCOMPARE(previewText(preview, 3, 1), QStringLiteral("7"));
    // The tick boxes are numbered from 1 by preview row, so 3 is 王芳, the namesake. Rows 2 (already
    // there) and 4 (refused) cannot be ticked.
    auto* takeNamesake = child<QCheckBox>(import, QStringLiteral("选择框_导入_3"));
    QVERIFY(!takeNamesake->isChecked());
    QVERIFY(!child<QCheckBox>(import, QStringLiteral("选择框_导入_2"))->isEnabled());
    QVERIFY(!child<QCheckBox>(import, QStringLiteral("选择框_导入_4"))->isEnabled());
    // Clicked near the left edge, where the box itself is drawn.
    QTest::mouseClick(takeNamesake, Qt::LeftButton, {}, QPoint(8, takeNamesake->height() / 2));
    QVERIFY(takeNamesake->isChecked());
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    // Two people come in: 李娜, and 王芳 taken as a second person.
    QCOMPARE(env.last().text, QStringLiteral("已从“名单.xlsx”导入2人。"));
    QTRY_VERIFY(!topLevel<StaffImportWindow>());

    // 李娜 gets posts "12", the IDs of 检验夜班 and 急诊检验, and is on duty. The imported 王芳 is a new row
    // with 护师, and only the two imported rows have 奖金分配 set.
    QCOMPARE(
        rows(QStringLiteral("SELECT 姓名,职称,系数,值班岗位,是否值班,奖金分配 FROM 人员信息 ORDER BY ID")),
        (QStringList{QStringLiteral("张伟|主任医师|1.5||0|0"), QStringLiteral("王芳|护士|1||0|0"),
                     QStringLiteral("李娜|主治医师|1.2|12|1|1"), QStringLiteral("王芳|护师|1||0|1")}));
    // A single history entry is written for the whole import, and it names the people.
    const QStringList history =
        rows(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 内容 LIKE '从%' ORDER BY ID"));
    QCOMPARE(history.size(), 1);
    QVERIFY2(history[0].startsWith(QStringLiteral("从“名单.xlsx”导入2人：李娜")), qPrintable(history[0]));
    // The staff grid shows the people who came in.
    auto* grid = child<CellGrid>(&window, QStringLiteral("高级表格1"));
    // The grid's first row holds headings, so four people make five rows and 李娜, the third person,
    // is at row 3.
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("李娜"));
}

// A GBK CSV as Excel saves it in China, whose name column's heading the guess does not know: the user picks
// the column in the drop-down, and the preview follows.
void TestImport::staffFromGbkCsvChoosingAColumn() {
    TestEnv env;
    const QString path = env.dir.filePath(QStringLiteral("人员.csv"));
    // GB18030 encodes every GBK character the same way, so the file reads as a GBK CSV.
    QStringEncoder gbk("GB18030");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(gbk(QStringLiteral("工号,医生,职务\r\n001,刘洋,主任\r\n002,陈静,\r\n")));
    f.close();
    StaffWindow window(env.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    StaffImportWindow* import = openStaffImport(window, path);
    QVERIFY(import);
    auto* preview = child<QTableWidget>(import, QStringLiteral("表格_导入预览"));
    // None of 工号, 医生 or 职务 is guessed as the name, so nothing is previewed until a name column is
    // chosen.
    QCOMPARE(preview->rowCount(), 0);
    QCOMPARE(child<QLabel>(import, QStringLiteral("标签_导入统计"))->text(),
             QStringLiteral("请先选择哪一列是“姓名”。"));
    auto* nameColumn = child<QComboBox>(import, QStringLiteral("下拉框_列_姓名"));
    // Entry 2 of the drop-down is column B, as the text check confirms.
    QVERIFY(chooseInCombo(nameColumn, 2));
    QCOMPARE(nameColumn->currentText(), QStringLiteral("B列：医生"));
    QCOMPARE(preview->rowCount(), 2);
    QCOMPARE(previewText(preview, 0, 2), QStringLiteral("刘洋"));
    QCOMPARE(previewText(preview, 0, 3), QStringLiteral("主任"));
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    QTRY_VERIFY(!topLevel<StaffImportWindow>());
    // 陈静's empty 职务 field is stored as empty.
    QCOMPARE(rows(QStringLiteral("SELECT 姓名,职务 FROM 人员信息 ORDER BY ID")),
             (QStringList{QStringLiteral("刘洋|主任"), QStringLiteral("陈静|")}));
}

void TestImport::staffFromDamagedFile() {
    TestEnv env;
    // A short file with an .xlsx name that cannot be read as a workbook.
    const QString path = env.dir.filePath(QStringLiteral("坏.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("PK\x03\x04 broken", 11));
    f.close();
    // The dump taken before the attempt proves the failed import leaves the database exactly as it
    // was.
    const Dump before = dumpOf(Paths::database());
    StaffWindow window(env.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No import window opens. The user gets a warning that names the file as damaged.
    QVERIFY(!openStaffImport(window, path));
    QVERIFY2(env.last().text.contains(QStringLiteral("已损坏")), qPrintable(env.last().text));
    QCOMPARE(env.last().flag, int(MessageBox::Warning));
    COMPARE_DUMPS(dumpOf(Paths::database()), before);
}

// A hand-made grid: the month only in the title, days as numbers, a name with its ID, a post the
// program does not have, a remark column, and a footer line under the days.
void TestImport::rotaGridAsDepartmentsKeepIt() {
    // Pure parsing and matching run here, with no database and no window. 2024 is a leap year, so
    // 28 and 29 February are real days and 30 is not.
    SheetFile::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    sheet.rows = {{QStringLiteral("检验科 2024年2月 值班表")},
                  {QStringLiteral("日 期"), QStringLiteral("星期"), QStringLiteral("检验夜班"),
                   QStringLiteral("门诊"), QStringLiteral("急诊检验"), QStringLiteral("备注")},
                  {QStringLiteral("28"), QStringLiteral("三"), QStringLiteral("张伟"), QStringLiteral("赵六"),
                   QString(), QStringLiteral("调休")},
                  {QStringLiteral("29"), QStringLiteral("四"), QStringLiteral("李娜（ID 7）"), QString(),
                   QStringLiteral("王芳")},
                  {QStringLiteral("30"), QString(), QStringLiteral("李娜")},
                  {QStringLiteral("制表：王芳")}};
    // 门诊 is not among these posts, so it is reported in unknownPosts and 赵六 under it yields no
    // entry. The 备注 column and the footer line yield neither entries nor problems.
    const QList<RotaImport::Post> posts{{1, QStringLiteral("检验夜班")}, {2, QStringLiteral("急诊检验")}};
    const RotaImport::SheetRead read = RotaImport::readSheet(sheet, posts);
    QCOMPARE(read.layout, RotaImport::SheetRead::Grid);
    QCOMPARE(read.unknownPosts, QStringList{QStringLiteral("门诊")});
    QStringList entries;
    for (const RotaImport::Entry& e : read.entries)
        entries << QStringLiteral("%1 %2 %3").arg(e.date.toString(Qt::ISODate)).arg(e.postId).arg(e.person);
    // The person text is kept as written, including "（ID 7）", because matching is a separate step.
    QCOMPARE(entries,
             (QStringList{QStringLiteral("2024-02-28 1 张伟"), QStringLiteral("2024-02-29 1 李娜（ID 7）"),
                          QStringLiteral("2024-02-29 2 王芳")}));
    // 30 February is no day: said, not dropped in silence.
    QCOMPARE(read.problems, QStringList{QStringLiteral("Sheet1 第5行：日期“30”无法识别")});

    // Two 李娜 with IDs 3 and 7, and one 张伟 with ID 9.
    const QList<RotaImport::Person> staff{
        {3, QStringLiteral("李娜")}, {7, QStringLiteral("李娜")}, {9, QStringLiteral("张伟")}};
    QCOMPARE(RotaImport::match(QStringLiteral("李娜（ID 7）"), staff).staffId, 7);
    // ID 9 belongs to 张伟, so "李娜（ID 9）" settles nothing and stays a namesake.
    QCOMPARE(RotaImport::match(QStringLiteral("李娜（ID 9）"), staff).kind, RotaImport::Match::Namesake);
    // A bare name shared by two people gives every candidate's ID for the user to choose from.
    QCOMPARE(RotaImport::match(QStringLiteral("李娜"), staff).candidates, (QList<int>{3, 7}));
    QCOMPARE(RotaImport::match(QStringLiteral(" 张伟 "), staff).staffId, 9);
    QCOMPARE(RotaImport::match(QStringLiteral("张三"), staff).kind, RotaImport::Match::Unknown);
}

// The program's own month sheet, written as .xlsx, comes back as the same records, namesakes by their IDs.
void TestImport::rotaRoundTripOfTheMonthSheet() {
    TestEnv env;
    // Two people named 张伟 and one 李娜, all on posts 1 and 2.
    const int a = addPerson(QStringLiteral("张伟"), {}, 1, QStringLiteral("12"));
    const int b = addPerson(QStringLiteral("张伟"), {}, 1, QStringLiteral("12"));
    const int c = addPerson(QStringLiteral("李娜"), {}, 1, QStringLiteral("12"));
    QVERIFY(a && b && c);
    {
        Database db(QStringLiteral("seed"));
        QVERIFY(db.open(Paths::database()));
        DutyStore store(db);
        QList<int> first, second;
        // Post 1 rotates through {a, b, c} by d % 3, so day 1 is b, day 3 is a and day 31 is b.
        // Post 2 alternates c on even days and a on odd days. Days 7, 14, 21 and 28 are 0, meaning
        // no one is on duty.
        for (int d = 1; d <= 31; ++d) {
            first << QList<int>{a, b, c}[d % 3];
            second << (d % 7 == 0 ? 0 : QList<int>{c, a}[d % 2]);
        }
        bool already = false;
        QVERIFY(store.saveMonth(1, 2027, 5, first, &already));
        QVERIFY(store.saveMonth(2, 2027, 5, second, &already));
    }
    const QStringList saved = records();
    // Post 1 has 31 days and post 2 has 31 less the four empty days, giving 58 records.
    QCOMPARE(saved.size(), 31 + 27);
    const QString path = env.dir.filePath(QStringLiteral("五月.xlsx"));
    {
        Database db(QStringLiteral("export"));
        QVERIFY(db.open(Paths::database()));
        const MonthSheetData d = DutyStore(db).monthSheetData(2027, 5);
        const MonthSheet sheet(d.year, d.month, d.posts, d.records, d.staffIds, d.holidays, d.leaves,
                               d.stoppedIds, d.sharedNames);
        QString error;
        QVERIFY2(MonthSheetExport::toXlsx(
                     sheet, {MonthSheetExport::title(QStringLiteral("检验科"), 2027, 5), {}}, path, &error),
                 qPrintable(error));
        // The records are deleted after export, so only the import can bring them back.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM 值班表")));
    }
    Browser browser(env.context());
    RotaImportWindow* import = browser.openImport(path);
    QVERIFY(import);
    auto* sheets = child<QTableWidget>(import, QStringLiteral("表格_工作表"));
    QCOMPARE(sheets->item(0, 0)->text(), QStringLiteral("2027年5月"));
    // The sheet is recognised from its title as May 2027 in the month layout, with all 58 records.
    QCOMPARE(sheets->item(0, 1)->text(), QStringLiteral("月表（每天一行）"));
    QCOMPARE(sheets->item(0, 2)->text(), QStringLiteral("58"));
    // The exported sheet tells the two 张伟 apart by their IDs, so no namesake waits for a choice.
    QCOMPARE(child<QTableWidget>(import, QStringLiteral("表格_同名人员"))->rowCount(), 0);
    QVERIFY2(child<QPlainTextEdit>(import, QStringLiteral("编辑框_不能导入"))->toPlainText().isEmpty(),
             qPrintable(child<QPlainTextEdit>(import, QStringLiteral("编辑框_不能导入"))->toPlainText()));
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(env.last().text, QStringLiteral("已从“五月.xlsx”导入58条值班记录。"));
    QTRY_VERIFY(!topLevel<RotaImportWindow>());
    QCOMPARE(records(), saved);
    // The tree shows the month that came in, and the rotation continues from its last day.
    QCOMPARE(browser.tree.topLevelItem(0)->childCount(), 1);
    Database db(QStringLiteral("after"));
    QVERIFY(db.open(Paths::database()));
    QDate on;
    // Post 1 on 31 May is {a, b, c}[31 % 3], that is b, and the rotation continues from that day.
    QCOMPARE(DutyStore(db).lastDutyBefore(1, QDate(2027, 6, 1), &on).staffId, (QList<int>{a, b, c}[31 % 3]));
    QCOMPARE(on, QDate(2027, 5, 31));
}

// A list of 日期, 岗位, 姓名: a namesake decided once for all its days, an unknown name and an unknown post
// listed, a day saved with another person replaced only once the user ticks so and confirms.
void TestImport::rotaListWithNamesakesUnknownsAndSavedDays() {
    TestEnv env;
    // Two people named 张伟 with different titles, who appear in the namesake drop-down as separate
    // choices.
    const int a = addPerson(QStringLiteral("张伟"), QStringLiteral("主任医师"));
    const int b = addPerson(QStringLiteral("张伟"), QStringLiteral("住院医师"));
    const int c = addPerson(QStringLiteral("李娜"));
    QVERIFY(a && b && c);
    {
        Database db(QStringLiteral("seed"));
        QVERIFY(db.open(Paths::database()));
        SaveClash clash;
        // 2 and 3 March on post 1 are already saved with 李娜.
        QVERIFY(DutyStore(db).importDuties({{1, QDate(2026, 3, 2), c, 0}, {1, QDate(2026, 3, 3), c, 0}},
                                           QStringLiteral("seed"), &clash));
    }
    const QString path = env.dir.filePath(QStringLiteral("三月.xlsx"));
    // Each row tests one case: 1 and 2 March name the ambiguous 张伟, 3 March matches what is saved,
    // and one row has an unknown name. Another row has an unknown post, and the last has a date
    // that cannot be read.
    QVERIFY(
        writeWorkbook(path, QStringLiteral("清单"),
                      {{QStringLiteral("日期"), QStringLiteral("岗位"), QStringLiteral("姓名")},
                       {QStringLiteral("2026-03-01"), QStringLiteral("检验夜班"), QStringLiteral("张伟")},
                       {QStringLiteral("2026/3/2"), QStringLiteral("检验夜班"), QStringLiteral("张伟")},
                       {QStringLiteral("2026年3月3日"), QStringLiteral("检验夜班"), QStringLiteral("李娜")},
                       {QStringLiteral("46085"), QStringLiteral("急诊检验"), QStringLiteral("孙悟空")},
                       {QStringLiteral("2026-03-05"), QStringLiteral("门诊"), QStringLiteral("李娜")},
                       {QStringLiteral("三月六日"), QStringLiteral("检验夜班"), QStringLiteral("李娜")}}));
    Browser browser(env.context());
    RotaImportWindow* import = browser.openImport(path);
    QVERIFY(import);
    const QString listed = child<QPlainTextEdit>(import, QStringLiteral("编辑框_不能导入"))->toPlainText();
    QVERIFY2(listed.contains(QStringLiteral("没有名为“门诊”的值班岗位")), qPrintable(listed));
    QVERIFY2(listed.contains(QStringLiteral("人员名单中没有“孙悟空”")), qPrintable(listed));
    // Row 7 counts the heading row as row 1.
    QVERIFY2(listed.contains(QStringLiteral("清单 第7行：日期“三月六日”无法识别")), qPrintable(listed));
    auto* namesakes = child<QTableWidget>(import, QStringLiteral("表格_同名人员"));
    QCOMPARE(namesakes->rowCount(), 1);
    auto* choice = child<QComboBox>(import, QStringLiteral("下拉框_同名_张伟"));
    // The drop-down holds three entries, and the one chosen by keys below is b, 张伟 the 住院医师.
    QCOMPARE(choice->count(), 3);
    auto* replace = child<QCheckBox>(import, QStringLiteral("选择框_替换"));
    auto* summary = child<QLabel>(import, QStringLiteral("标签_导入统计"));
    // Undecided, the namesake's days wait; the saved 3 March is the same and not written again.
    QCOMPARE(
        summary->text(),
        QStringLiteral(
            "可导入新记录 0 条；与已保存相同 1 条（不再导入）；与已保存不同 0 条；未导入的同名人员 2 条。"));
    // Replacing is offered only once some record differs from a saved one.
    QVERIFY(!replace->isEnabled());
    QVERIFY(chooseInComboByKeys(choice, 2));
    QCOMPARE(choice->currentText(), QStringLiteral("张伟（ID %1，住院医师）").arg(b));
    // With b chosen, 1 March is new and 2 March differs from the saved 李娜.
    QCOMPARE(
        summary->text(),
        QStringLiteral(
            "可导入新记录 1 条；与已保存相同 1 条（不再导入）；与已保存不同 1 条；未导入的同名人员 0 条。"));
    QVERIFY(replace->isEnabled());

    // Without the tick the saved 2 March stays.
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    QTRY_VERIFY(!topLevel<RotaImportWindow>());
    // 1 March came in with b. 2 March stays with c because replacing was not ticked.
    QCOMPARE(records(),
             (QStringList{QStringLiteral("2026-03-01|1|%1").arg(b), QStringLiteral("2026-03-02|1|%1").arg(c),
                          QStringLiteral("2026-03-03|1|%1").arg(c)}));

    // Again, ticking the replacement: asked first; No leaves everything, Yes replaces.
    import = browser.openImport(path);
    QVERIFY(import);
    QVERIFY(chooseInComboByKeys(child<QComboBox>(import, QStringLiteral("下拉框_同名_张伟")), 2));
    replace = child<QCheckBox>(import, QStringLiteral("选择框_替换"));
    QTest::mouseClick(replace, Qt::LeftButton, {}, QPoint(8, replace->height() / 2));
    QVERIFY(replace->isChecked());
    // The answer is queued before the click, so the confirmation box gets No.
    env.answers << MessageBox::No;
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    QVERIFY(env.last().text.contains(QStringLiteral("将替换1天")));
    // After No, the import window stays open and nothing is written.
    QVERIFY(topLevel<RotaImportWindow>());
    QCOMPARE(records().value(1), QStringLiteral("2026-03-02|1|%1").arg(c));
    env.answers << MessageBox::Yes;
    QTest::mouseClick(child<QPushButton>(import, QStringLiteral("按钮_导入")), Qt::LeftButton);
    QTRY_VERIFY(!topLevel<RotaImportWindow>());
    QCOMPARE(records().value(1), QStringLiteral("2026-03-02|1|%1").arg(b));
    const QStringList history =
        rows(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 内容 LIKE '%三月.xlsx%' ORDER BY ID"));
    // One history entry for each import that wrote records, and only the second mentions a
    // replacement.
    QCOMPARE(history.size(), 2);
    QVERIFY2(history[1].contains(QStringLiteral("其中替换已保存的1条")), qPrintable(history[1]));
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
