/*
 * Drives the main window's duty-fee and bonus pages as a user would, with simulated clicks and
 * keys, after seeding a test database through SQL. It then checks the grid texts, the messages
 * recorded by TestEnv, and the xlsx, csv and pdf files read back from disk. The static helpers do
 * the shared steps: exec seeds rows, openMoneyPage and showBonusPage navigate, typeIntoCell edits
 * a cell, and checkSheet compares a workbook with a grid. init pins the clock to 2026-03-15 before
 * every test, so period choices and dated names are fixed. Other slots call NumberText,
 * remainderNotes, yearStatements and assembleFees directly, some of them fed by _data tables.
 */
#include "TestSupport.h"
#include "ZipRead.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/money/Money.h"
#include "core/money/MoneyStore.h"
#include "core/money/YearStatement.h"
#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "gui/app/MainWindow.h"
#include "gui/money/BonusPage.h"
#include "gui/money/FeePage.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/GridExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QToolBox>
#include <cmath>
#include <iterator>

// Qt Test runs every private slot as a test, with init before it and cleanup after it. The static
// helpers above the slots run only when a test calls them. Most tests build a TestEnv and seed it
// with exec before they create the MainWindow.
class MoneyTest : public QObject {
    Q_OBJECT

    static void exec(const QString& sql) {
        // Each call opens a connection of its own, and the result of open is discarded. The
        // message of the QVERIFY2 below joins db.lastError() with the SQL text, so a failed seed
        // names its statement.
        Database db(QStringLiteral("seed"));
        static_cast<void>(db.open(Paths::database()));
        // QVERIFY2 returns from exec only, not from the calling test. A failed seed is recorded,
        // and the test goes on with whatever rows did get in.
        QVERIFY2(db.exec(sql), qPrintable(db.lastError() + sql));
    }
    static void click(QWidget* w, const QString& name) {
        // QTest::mouseClick with no position given clicks the centre of the widget.
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    // Through the navigation: the group "值班费统计", then its item (0 fees, 1 bonus).
    static void openMoneyPage(MainWindow& main, int item) {
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        // The loop does not stop at the first match, so every toolbox button with the group's text
        // is clicked.
        for (auto* button : menu->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("值班费统计"))
                QTest::mouseClick(button, Qt::LeftButton);
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_值班费统计"));
        // QTRY_VERIFY polls until the list is shown, because the item rectangle used below only
        // means something on a visible, laid-out list.
        QTRY_VERIFY(list->isVisible());
        // The click goes to the viewport, which receives a list view's mouse events, at the centre
        // of the chosen item's rectangle.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(item)).center());
    }
    // The main window shown and its bonus page opened through the menu, as a user does.
    static BonusPage* showBonusPage(MainWindow& main) {
        main.show();
        openMoneyPage(main, 1);
        BonusPage* page = main.bonusPage();
        // Returns nullptr when the window has no bonus page, or when the page does not become
        // visible within qWaitFor's default timeout. Callers follow up with QVERIFY(page).
        return page && QTest::qWaitFor([page] { return page->isVisible(); }) ? page : nullptr;
    }
    static void doubleClickCell(CellGrid* grid, int row, int col) {
        const QModelIndex index = grid->model()->index(row, col);
        // scrollTo comes first so the cell lies inside the viewport. The visualRect of a cell
        // scrolled out of view falls outside the viewport, and the clicks would miss it.
        grid->scrollTo(index);
        // What a mouse sends: press and release, then the second press arrives as a double-click.
        const QPoint at = grid->visualRect(index).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Double-click a cell, replace its text by typing and end with Enter, as a user does.
    static void typeIntoCell(CellGrid* grid, int row, int col, const QString& text) {
        doubleClickCell(grid, row, col);
        // The editor is looked up as a QLineEdit child of the viewport. Ctrl+A selects its current
        // text, so the typed text replaces it instead of being added to it.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY2(editor, "no editor opened");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        // Return commits the value. QTRY_VERIFY then waits until the editor is gone, so the checks
        // that follow read the grid after the commit and after any recalculation it caused.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->viewport()->findChild<QLineEdit*>());
    }
    // The workbook holds exactly the merges given and every text the grid shows, each in its own cell.
    static void checkSheet(const CellGrid* grid, const QString& xlsx, const QStringList& merges) {
        // readSheet gives the cells by name, which of them hold numbers, and the merge ranges.
        // Both merge lists are sorted before the comparison, so the order in which the exporter
        // writes merges does not matter.
        const SheetContent sheet = readSheet(xlsx);
        QStringList written = sheet.merges;
        QStringList wanted = merges;
        written.sort();
        wanted.sort();
        QCOMPARE(written, wanted);
        int shown = 0;
        // Every non-empty grid text must sit in the cell at the same position. cellName maps a
        // zero-based row and column to a sheet name; for example, grid (1, 1) is B2, as the fee
        // test's merge B2:B3 over grid rows 1 and 2 shows.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString text = grid->text(r, c);
                if (text.isEmpty())
                    continue;
                ++shown;
                const QString name = cellName(r, c);
                QVERIFY2(sheet.cells.contains(name), qPrintable(name + QStringLiteral(" missing: ") + text));
                const QString value = sheet.cells[name];
                // A numeric cell holds a value, not text, so it is turned back into text with
                // NumberText::ofDouble before the comparison. For example, a cell holding 76.5
                // must read back as the grid's 76.5.
                QCOMPARE(sheet.numeric[name] ? NumberText::ofDouble(value.toDouble()) : value, text);
            }
        // Equal counts mean the workbook holds no cell that the grid leaves empty, such as a
        // second copy of a merged text.
        QCOMPARE(sheet.cells.size(), shown);
    }

private slots:
    // With today pinned to 2026-03-15, the default period is March 2026, 上月 is February 2026 and
    // 去年 is 2025. Dated export names use this day unless a test gives the context its own clock.
    void init() { Clock::setToday(QDate(2026, 3, 15)); }
    void cleanup() { Clock::setToday({}); }

    void fees() {
        TestEnv env;
        // Worked numbers for March 2026: 张三 has three days on post 1 at 25.5 (76.5) and four days
        // on post 2 at 50 (200), 276.5 in all. 李四's duties fall on 28 February, 4 April and 31
        // December 2025, all outside March. The table is therefore a header, 张三's two lines with
        // name and total merged over them, and the totals row: 4 rows. The 200 in row 2 is the
        // post-2 line, not the fixed allowance.
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (姓名,系数,固定补贴) VALUES ('张三',1,200),('李四',1.5,300)"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=25.5, 奖金提取=10 WHERE ID=1"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=50, 奖金提取=5 WHERE ID=2"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-03-01',1,1),('2026-03-02',1,1),('2026-03-31',1,1),"
                            "('2026-03-03',2,1),('2026-03-04',2,1),('2026-03-05',2,1),('2026-03-06',2,1),"
                            "('2026-02-28',1,2),('2026-04-04',1,2),('2025-12-31',2,2)"));
        MainWindow main(env.context());
        main.show();
        FeePage* page = main.feePage();
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_分配"));
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->text(1, 1), QStringLiteral("张三"));
        QCOMPARE(grid->rowSpan(1, 1), 2);
        QCOMPARE(grid->text(1, 3), QStringLiteral("3"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("76.5"));
        QCOMPARE(grid->text(2, 5), QStringLiteral("200"));
        QCOMPARE(grid->text(1, 6), QStringLiteral("276.5"));
        QCOMPARE(grid->text(3, 1), QStringLiteral("人民币：贰佰柒拾陆元伍角整"));
        QCOMPARE(grid->text(3, 5), QStringLiteral("￥276.5"));
        QCOMPARE(child<QLabel>(page, QStringLiteral("标签_提示"))->text(),
                 QStringLiteral("  〖2026年3月〗检验值班费共计：￥276.5"));

        // In combined mode post 1 pays 25.5 + 10 = 35.5 a day, and 3 × 35.5 = 106.5. Only amounts
        // change, so the table still has 4 rows.
        child<QRadioButton>(page, QStringLiteral("单选框_二者合并统计"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("106.5"));
        QCOMPARE(grid->rowCount(), 4);

        // Custom range: both end days count.
        child<QRadioButton>(page, QStringLiteral("单选框_统计值班费"))->setChecked(true);
        child<QRadioButton>(page, QStringLiteral("单选框_自定义"))->setChecked(true);
        // 28 February to 4 April takes in 张三's seven March duties (276.5) and 李四's two post-1 days
        // at the ends, 2 × 25.5 = 51. The total is 327.5.
        child<QDateEdit>(page, QStringLiteral("日期框1"))->setDate(QDate(2026, 2, 28));
        child<QDateEdit>(page, QStringLiteral("日期框2"))->setDate(QDate(2026, 4, 4));
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(grid->rowCount() - 1, 5), QStringLiteral("￥327.5"));
        // 张三 on two posts, then 李四: the workbook holds every cell of both and the totals.
        QString error;
        const QString feesXlsx = env.dir.filePath(QStringLiteral("custom.xlsx"));
        QVERIFY(GridExport::toXlsx(*grid, feesXlsx, QStringLiteral("劳务费"), &error));
        // A2:A3, B2:B3 and G2:G3 are 张三's number, name and person total over his two lines. B5:E5
        // and F5:G5 are the capitals and the amount in the totals row, which is the grid's fifth
        // row after the header, 张三 × 2 and 李四.
        checkSheet(grid, feesXlsx, {"A2:A3", "B2:B3", "G2:G3", "B5:E5", "F5:G5"});
        // A failed check inside checkSheet returns only from checkSheet, so the test asks QTest
        // whether it has failed and stops here.
        if (QTest::currentTestFailed())
            return;
        // 上月 is February 2026, which holds only 李四's 28 February duty. 去年 is 2025, which holds
        // only his 31 December duty on post 2, at 50.
        child<QRadioButton>(page, QStringLiteral("单选框_上月"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 1), QStringLiteral("李四"));
        child<QRadioButton>(page, QStringLiteral("单选框_去年"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("50"));

        // Widening a column stores every width; the next run applies them.
        grid->horizontalHeader()->resizeSection(6, 123);
        // The widths are read back from the settings store: seven of them, the last one being the
        // 123 just set.
        const QString stored = readSetting(QStringLiteral("劳务费表格"), QStringLiteral("列宽"));
        QCOMPARE(stored.split(QLatin1Char(',')).size(), 7);
        QVERIFY(stored.endsWith(QStringLiteral(",123")));
        // After the next run only column 0 is checked, so an unreadable second entry must not stop
        // the readable first one from being applied.
        writeSetting(QStringLiteral("劳务费表格"), QStringLiteral("列宽"), QStringLiteral("40,x"));
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->columnWidth(0), 40);

        // Export: CSV read back, and a real .xlsx file.
        const QString csv = env.dir.filePath(QStringLiteral("fees.csv"));
        // The table exported is the last one computed, the 2025 table with 李四 alone. So the
        // capitals read 伍拾元整, the amount is ￥50, and the totals row is the sheet's third row.
        QVERIFY(GridExport::toCsv(*grid, csv, &error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("序号,姓名,值班岗位,天数,元/天,合计,总计")));
        QVERIFY(text.contains(QStringLiteral("合计,人民币：伍拾元整")));
        const QString xlsx = env.dir.filePath(QStringLiteral("fees.xlsx"));
        QVERIFY(GridExport::toXlsx(*grid, xlsx, QStringLiteral("劳务费"), &error));
        const QString strings = QString::fromUtf8(zipMember(xlsx, QStringLiteral("xl/sharedStrings.xml")));
        QVERIFY(strings.contains(QStringLiteral("人民币：伍拾元整")));
        QVERIFY(strings.contains(QStringLiteral("￥50")));
        const QString sheet = QString::fromUtf8(zipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
        QVERIFY(
            sheet.contains(QStringLiteral("<mergeCell ref=\"B3:E3\"/>"))); // the capitals span 姓名 to 元/天
        QVERIFY(sheet.contains(QStringLiteral("<v>50</v>")));              // amounts stay numbers
    }

    // Amounts are money to the fen: a per-day amount of 100/3 pays 33.33 a day, and every total is the sum
    // of the rows above it, never a figure such as 66.66666666667.
    void feesToTheFen() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴) VALUES ('张三',1,0),('李四',1,0)"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=100.0/3, 奖金提取=0.1 WHERE ID=3"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=0.2, 奖金提取=0.1 WHERE ID=4"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-03-01',3,1),('2026-03-02',3,1),('2026-03-03',3,2),"
                            "('2026-03-04',4,2),('2026-03-05',4,2),('2026-03-06',4,2)"));
        MainWindow main(env.context());
        main.show();
        FeePage* page = main.feePage();
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_分配"));
        auto* label = child<QLabel>(page, QStringLiteral("标签_提示"));
        // Post 3 pays 100/3 a day, shown as 33.33, and 张三's two days come to 2 × 3333 fen = 66.66.
        // 李四 has one post-3 day (33.33) and three post-4 days at 0.2 (0.6), 33.93 in all, on two
        // lines. The rows are header, 张三, 李四 × 2 and totals: 5. The grand total is 66.66 + 33.93 =
        // 100.59.
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->text(1, 4), QStringLiteral("33.33"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("66.66"));
        QCOMPARE(grid->text(1, 6), QStringLiteral("66.66"));
        QCOMPARE(grid->text(2, 5), QStringLiteral("33.33"));
        QCOMPARE(grid->text(3, 5), QStringLiteral("0.6"));
        QCOMPARE(grid->text(2, 6), QStringLiteral("33.93"));
        QCOMPARE(grid->text(4, 1), QStringLiteral("人民币：壹佰元零伍角玖分"));
        QCOMPARE(grid->text(4, 5), QStringLiteral("￥100.59"));
        QCOMPARE(label->text(), QStringLiteral("  〖2026年3月〗检验值班费共计：￥100.59"));

        // Fee and bonus together: 0.2 + 0.1 a day is 0.3, not 0.30000000000000004.
        QTest::mouseClick(child<QRadioButton>(page, QStringLiteral("单选框_二者合并统计")), Qt::LeftButton);
        // Combined, the daily amounts are 33.33 + 0.1 = 33.43 and 0.2 + 0.1 = 0.3. 张三 gets 2 ×
        // 33.43 = 66.86 and 李四 gets 33.43 + 3 × 0.3 = 34.33, which together make 101.19.
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 4), QStringLiteral("33.43"));
        QCOMPARE(grid->text(3, 4), QStringLiteral("0.3"));
        QCOMPARE(grid->text(3, 5), QStringLiteral("0.9"));
        QCOMPARE(grid->text(4, 5), QStringLiteral("￥101.19"));
    }

    void bonusWorkedExample() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES "
                            "('A',1,200,1),('B',1.5,300,1),('C',2,0,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* amount = child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        // Enter with an empty amount is refused with a message, and nothing is allocated.
        // env.last() is the latest message TestEnv recorded, with its text and flag.
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(env.last().text, QStringLiteral("请在分配金额编辑框中输入分本金额!"));
        QCOMPARE(env.last().flag, 48);
        QTest::keyClicks(amount, QStringLiteral("10000"));
        // The capitals label follows the typing: it already reads 壹万元整 before Enter is pressed.
        QCOMPARE(child<QLabel>(page, QStringLiteral("标签_金额"))->text(),
                 QStringLiteral(" 人民币：壹万元整"));
        auto* months = child<QComboBox>(page, QStringLiteral("组合框1"));
        months->setCurrentIndex(1);

        // The allowances 200 + 300 + 0 = 500 are taken off first, leaving 9500 to share over
        // coefficients 1 + 1.5 + 2 = 4.5, a unit of 2111.111. Rounded to the tenth, the shares are
        // 2111.1, 3166.7 and 4222.2, summing to 9500.0. With the allowances added, the totals are
        // 2311.1, 3466.7 and 4222.2, 10000 in all. The rows are two headers, three people, the
        // subtotal and the capitals: 7.
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(env.last().text, QStringLiteral("已为你分配完〖壹万元整〗奖金，如果还有其它补贴，请在其它补"
                                                 "贴栏中手工输入，软件将会重新分配和汇总！"));
        QCOMPARE(grid->rowCount(), 7);
        const char* const expected[3][4] = {{"200", "2111.111", "2111.1", "2311.1"},
                                            {"300", "2111.111", "3166.7", "3466.7"},
                                            {"0", "2111.111", "4222.2", "4222.2"}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(grid->text(2 + i, 6), QString::fromLatin1(expected[i][0]));
            QCOMPARE(grid->text(2 + i, 7), QString::fromLatin1(expected[i][1]));
            QCOMPARE(grid->text(2 + i, 9), QString::fromLatin1(expected[i][2]));
            QCOMPARE(grid->text(2 + i, 11), QString::fromLatin1(expected[i][3]));
        }
        QCOMPARE(grid->text(5, 0), QStringLiteral("金  额  小  计:"));
        QCOMPARE(grid->text(5, 4), QStringLiteral("500"));
        QCOMPARE(grid->text(5, 7), QStringLiteral("9500"));
        QCOMPARE(grid->text(5, 11), QStringLiteral("10000"));
        QCOMPARE(grid->text(6, 4), QStringLiteral("壹万元整"));

        // Other subsidy typed after a double-click in its column; the rest is distributed again.
        typeIntoCell(grid, 2, 10, QStringLiteral("300"));
        // A's 300 leaves 9500 − 300 = 9200 to share, a unit of 9200 / 4.5 = 2044.44. A gets 2044.4
        // + 200 + 300 = 2544.4, B gets 3066.7 + 300 allowance = 3366.7, and C gets 4088.9. The
        // grand total stays 10000.
        QCOMPARE(grid->text(2, 7), QStringLiteral("2044.44"));
        QCOMPARE(grid->text(2, 9), QStringLiteral("2044.4"));
        QCOMPARE(grid->text(2, 11), QStringLiteral("2544.4"));
        QCOMPARE(grid->text(3, 11), QStringLiteral("3366.7"));
        QCOMPARE(grid->text(4, 11), QStringLiteral("4088.9"));
        QCOMPARE(grid->text(5, 7), QStringLiteral("9200"));
        QCOMPARE(grid->text(5, 10), QStringLiteral("300"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10000"));

        // The bonus table as a workbook: every cell, and exactly the merges shown.
        QString error;
        const QString xlsx = env.dir.filePath(QStringLiteral("bonus.xlsx"));
        QVERIFY(GridExport::toXlsx(*grid, xlsx, QStringLiteral("奖金分配表"), &error));
        // The header's rows 1–2 merge vertically for single columns and horizontally for the
        // column groups E–G and H–J. Rows 6 and 7 are the subtotal and capitals rows.
        checkSheet(grid, xlsx,
                   {"A1:A2", "B1:B2", "C1:C2", "D1:D2", "E1:G1", "H1:J1", "K1:K2", "L1:L2", "M1:M2", "N1:N2",
                    "E6:G6", "H6:J6", "A6:D6", "A7:D7", "E7:K7"});
        if (QTest::currentTestFailed())
            return;

        // Without redistribution only the sums follow the edit.
        QTest::mouseClick(child<QRadioButton>(page, QStringLiteral("单选框_其它补贴控制1")), Qt::LeftButton);
        // With redistribution off, B's 100 is simply added. B's share stays 3066.7, and B's total
        // becomes 3366.7 + 100 = 3466.7. The other-subsidy sum is 300 + 100 = 400, and the grand
        // total is 10100, no longer the amount typed.
        typeIntoCell(grid, 3, 10, QStringLiteral("100"));
        QCOMPARE(grid->text(3, 9), QStringLiteral("3066.7"));
        QCOMPARE(grid->text(3, 11), QStringLiteral("3466.7"));
        QCOMPARE(grid->text(5, 10), QStringLiteral("400"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10100"));

        // The choices' texts are not covered by the buttons.
        for (const char* name : {"单选框_其它补贴控制", "单选框_其它补贴控制1"})
            for (auto* button : page->findChildren<QPushButton*>())
                QVERIFY(!button->geometry().intersects(
                    child<QRadioButton>(page, QString::fromUtf8(name))->geometry()));

        // A double-click elsewhere locks the grid again.
        doubleClickCell(grid, 2, 3);
        QVERIFY(!grid->editable());
        QVERIFY(!grid->viewport()->findChild<QLineEdit*>());

        // A months text that is no entry is refused.
        months->setEditText(QStringLiteral("13个月"));
        click(page, QStringLiteral("按钮_一键分配"));
        QVERIFY(env.last().text.contains(QStringLiteral("只能从列表中选择")));
    }

    // Whether the sheet holds a split is the page's own state: a caption typed over in the subtotal row
    // does not stop later edits from being distributed.
    void bonusEditsAfterCaptionTypedOver() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES "
                            "('A',1,200,1),('B',1.5,300,1),('C',2,0,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        auto* amount = child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"));
        QTest::keyClicks(amount, QStringLiteral("10000"));
        child<QComboBox>(page, QStringLiteral("组合框1"))->setCurrentIndex(1);
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(grid->text(5, 0), QStringLiteral("金  额  小  计:"));

        // While the grid is editable, a click on a cell and a key open its editor.
        const auto typeOver = [grid](int row, int col, const QString& text) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, col)).center());
            QTest::keyClicks(grid, text);
            auto* editor = grid->viewport()->findChild<QLineEdit*>();
            QVERIFY2(editor, "no editor opened");
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!grid->viewport()->findChild<QLineEdit*>());
        };
        typeOver(5, 0, QStringLiteral("x"));
        QCOMPARE(grid->text(5, 0), QStringLiteral("x"));

        // These are the same numbers as in bonusWorkedExample: A's 300 leaves 9200, a unit of
        // 2044.44.
        typeIntoCell(grid, 2, 10, QStringLiteral("300"));
        QCOMPARE(grid->text(2, 9), QStringLiteral("2044.4"));
        QCOMPARE(grid->text(2, 11), QStringLiteral("2544.4"));
        QCOMPARE(grid->text(5, 10), QStringLiteral("300"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10000"));

        // A coefficient typed over is taken up like the other subsidy: C's share goes to A and B.
        typeOver(4, 8, QStringLiteral("0"));
        // With C's coefficient at 0, the 9200 is shared over 1 + 1.5 = 2.5, a unit of 3680: A gets
        // 3680, B 5520 and C 0. A's total is 3680 + 200 + 300 = 4180, and with B's 5520 + 300 the
        // grand total stays 10000.
        QCOMPARE(grid->text(2, 9), QStringLiteral("3680"));
        QCOMPARE(grid->text(3, 9), QStringLiteral("5520"));
        QCOMPARE(grid->text(4, 9), QStringLiteral("0"));
        QCOMPARE(grid->text(2, 11), QStringLiteral("4180"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10000"));
    }

    // Only staff who take part in the bonus and have not stopped get a row, and the coefficient shares,
    // each rounded to 0.1 yuan, add up to the amount less the allowances.
    void bonusParticipantsAndExactSums() {
        TestEnv env;
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配,停用) VALUES "
            "('A',1,200,1,0),('离职',1,300,1,1),('不参与',1,0,0,0),('D',1,0,1,0),('E',1,0,1,0)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计")),
                         QStringLiteral("50200"));
        child<QComboBox>(page, QStringLiteral("组合框1"))->setCurrentIndex(1);
        // 离职 has stopped and 不参与 takes no part, so only A, D and E get rows: 2 + 3 + 2 = 7. 50200
        // less A's 200 leaves 50000, a unit of 16666.667. Three shares of 16666.7 would make
        // 50000.1, yet the subtotal must read exactly 50000.
        click(page, QStringLiteral("按钮_一键分配"));
        QCOMPARE(grid->rowCount(), 2 + 3 + 2);
        QCOMPARE(grid->text(2, 1), QStringLiteral("A"));
        QCOMPARE(grid->text(3, 1), QStringLiteral("D"));
        QCOMPARE(grid->text(4, 1), QStringLiteral("E"));
        QCOMPARE(grid->text(2, 7), QStringLiteral("16666.667"));
        QCOMPARE(grid->text(5, 4), QStringLiteral("200"));
        QCOMPARE(grid->text(5, 7), QStringLiteral("50000")); // not 50000.1
        QCOMPARE(grid->text(6, 11), QStringLiteral("50200"));
        QCOMPARE(grid->text(6, 4), QStringLiteral("伍万零贰佰元整"));

        // A's 100 leaves 49900 to share, a unit of 16633.3. Three shares of 16633.3 would make
        // 49899.9, yet the subtotal must read 49900. The grand total and its capitals stay at
        // 50200.
        typeIntoCell(grid, 2, 10, QStringLiteral("100"));
        QCOMPARE(grid->text(2, 7), QStringLiteral("16633.3"));
        QCOMPARE(grid->text(5, 7), QStringLiteral("49900")); // not 49899.9
        QCOMPARE(grid->text(6, 11), QStringLiteral("50200"));
        QCOMPARE(grid->text(6, 4), QStringLiteral("伍万零贰佰元整"));
    }

    // A number beyond a million million, or an infinite one, is refused and the sheet stays as it was.
    void bonusHugeNumbers() {
        TestEnv env;
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES ('A',1,200,1),('B',0,0,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        auto* amount = child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"));
        // 1e400 overflows a double. The capitals label shows 溢出 at once, and Enter is refused,
        // leaving the grid with only its two header rows.
        QTest::keyClicks(amount, QStringLiteral("1e400"));
        QCOMPARE(child<QLabel>(page, QStringLiteral("标签_金额"))->text(), QStringLiteral(" 人民币：溢出"));
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(env.last().text.startsWith(QStringLiteral("分配金额必须是一个数字")));
        QCOMPARE(grid->rowCount(), 2);

        amount->clear();
        // A has coefficient 1 and allowance 200; B has coefficient 0. The rows are headers 0–1, A
        // at 2, B at 3, the subtotal at 4 and the last row at 5, whose column 11 holds the 1000.
        QTest::keyClicks(amount, QStringLiteral("1000"));
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(grid->text(5, 11), QStringLiteral("1000"));
        // Each value, whether infinite either way or two million million, is refused with exactly
        // one message naming B as 序号2. The cell goes back to its empty text, the other-subsidy
        // subtotal stays 0, and the totals and capitals stay at 1000.
        for (const char* huge : {"1e400", "-1e400", "2000000000000"}) {
            const int before = env.shown.size();
            typeIntoCell(grid, 3, 10, QString::fromLatin1(huge));
            QCOMPARE(env.shown.size(), before + 1);
            QCOMPARE(env.last().text,
                     QStringLiteral("“B”（序号2）的“其它补贴”必须是一个数字，而且不能超过正负1万亿元"
                                    "（1000000000000），已恢复为原来的内容。"));
            QCOMPARE(grid->text(3, 10), QString());
            QCOMPARE(grid->text(4, 10), QStringLiteral("0"));
            QCOMPARE(grid->text(5, 11), QStringLiteral("1000"));
            QCOMPARE(grid->text(5, 4), QStringLiteral("壹仟元整"));
        }
        // The largest amount allowed still goes through.
        typeIntoCell(grid, 3, 10, QStringLiteral("1e12"));
        QCOMPARE(grid->text(4, 10), QStringLiteral("1000000000000"));
    }

    // A vertical merge followed by a plain row, a header merge over a data row and a horizontal merge
    // followed by a cell: each merge is written once, from its top-left cell, and no text is lost.
    void exportMergesAndTexts() {
        TestEnv env;
        CellGrid grid;
        grid.setColumns(3);
        grid.setRows(5);
        // mergeCells takes the first row and column, then the last row and column. So (0,0)–(1,0)
        // is A1:A2, (0,1)–(0,2) is B1:C1 and (3,0)–(3,1) is A4:B4, the ranges checkSheet expects
        // below.
        grid.mergeCells(0, 0, 1, 0);
        grid.mergeCells(0, 1, 0, 2);
        grid.mergeCells(3, 0, 3, 1);
        // Each merge's text sits in its top-left cell only, and its other cells are empty. The
        // last row holds 007, a text with a comma and quotes, and 1e400, which is too large for a
        // double.
        const char* const texts[5][3] = {{"序号", "职务补贴", ""},
                                         {"", "每月标准", "月数"},
                                         {"1", "张三", "76.5"},
                                         {"人民币：壹万元整", "", "￥10000"},
                                         {"007", "a,\"b\"", "1e400"}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                grid.setText(r, c, QString::fromUtf8(texts[r][c]));
        QString error;
        const QString xlsx = env.dir.filePath(QStringLiteral("grid.xlsx"));
        // The sheet name contains brackets, and the export must still succeed.
        QVERIFY(GridExport::toXlsx(grid, xlsx, QStringLiteral("表[1]"), &error));
        checkSheet(&grid, xlsx, {"A1:A2", "B1:C1", "A4:B4"});
        if (QTest::currentTestFailed())
            return;
        const SheetContent sheet = readSheet(xlsx);
        QVERIFY(sheet.numeric[QStringLiteral("C3")]); // amounts stay numbers
        // 007 stays text, which keeps its leading zeros.
        QVERIFY(!sheet.numeric[QStringLiteral("A5")]);

        const QString csv = env.dir.filePath(QStringLiteral("grid.csv"));
        QVERIFY(GridExport::toCsv(grid, csv, &error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // lets Excel read the texts as UTF-8
        // CSV has no merges, so the other cells of a merged range become empty fields. Lines end
        // in CRLF, and a field holding a comma or quotes is quoted with its quotes doubled: a,"b"
        // becomes "a,""b""".
        QCOMPARE(
            QString::fromUtf8(bytes.mid(3)),
            QStringLiteral("序号,职务补贴,\r\n,每月标准,月数\r\n1,张三,76.5\r\n人民币：壹万元整,,￥10000\r\n"
                           "007,\"a,\"\"b\"\"\",1e400\r\n"));
    }

    // A file that cannot be written is reported in Chinese, and no success is claimed.
    void exportFailures() {
        TestEnv env;
        CellGrid grid;
        grid.setColumns(1);
        grid.setRows(1);
        grid.setText(0, 0, QStringLiteral("合计"));
        // toPdf takes a QTextDocument; this one holds only the text 值班表.
        QTextDocument document(QStringLiteral("值班表"));
        for (const char* type : {"xlsx", "csv", "pdf"}) // a folder where the file should go
            QVERIFY(QDir(env.dir.path()).mkdir(QStringLiteral("folder.") + QLatin1String(type)));
        const QString missing = env.dir.filePath(QStringLiteral("没有这个文件夹/表"));
        // The first path lies under a folder that does not exist; the second names the folders
        // made above. Both must fail for all three formats with a message that starts 无法写入该文件.
        for (const QString& path : {missing, env.dir.filePath(QStringLiteral("folder"))}) {
            QString error;
            QVERIFY(!GridExport::toXlsx(grid, path + QStringLiteral(".xlsx"), QStringLiteral("表"), &error));
            QVERIFY2(error.startsWith(QStringLiteral("无法写入该文件")), qPrintable(error));
            error.clear();
            QVERIFY(!GridExport::toCsv(grid, path + QStringLiteral(".csv"), &error));
            QVERIFY2(error.startsWith(QStringLiteral("无法写入该文件")), qPrintable(error));
            error.clear();
            QVERIFY(!GridExport::toPdf(document, path + QStringLiteral(".pdf"), &error));
            QVERIFY2(error.startsWith(QStringLiteral("无法写入该文件")), qPrintable(error));
        }
        // A PDF that can be written replaces the old file as a whole.
        const QString pdf = env.dir.filePath(QStringLiteral("month.pdf"));
        // A file containing "old" stands where the PDF will go. After the export the file must
        // start with %PDF, so the old bytes are not left at its front.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QString error;
        QVERIFY2(GridExport::toPdf(document, pdf, &error), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll().startsWith("%PDF"));
    }

    // The coefficient shares count in tenths of a yuan: an amount with fen is paid to the tenth, and the
    // message and the exported sheet name what is paid and the difference, not the amount typed.
    void bonusAmountWithFen() {
        TestEnv env;
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES ('A',1,0,1),('B',2,0,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        auto* amount = child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"));
        // Shares count in tenths, so 12345.67 is paid as 12345.7. The message and the exported
        // title state the 0.03 difference, and the title also keeps the typed amount with its fen
        // in capitals.
        QTest::keyClicks(amount, QStringLiteral("12345.67"));
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(grid->text(5, 11), QStringLiteral("12345.7"));
        QCOMPARE(grid->text(5, 4), QStringLiteral("壹万贰仟叁佰肆拾伍元柒角整"));
        QCOMPARE(env.last().text,
                 QStringLiteral(
                     "已为你分配完〖壹万贰仟叁佰肆拾伍元柒角整〗奖金（系数奖金以角为单位，实际分配12345.7元，"
                     "比分配金额12345.67元多0.03元），如果还有其它补贴，请在其它补贴栏中手工输入，"
                     "软件将会重新分配和汇总！"));
        const QString path = env.dir.filePath(QStringLiteral("bonus.xlsx"));
        // answerFileDialogWith prepares an answer for the file dialog before the click that opens
        // it. The returned record tells whether the dialog was accepted, which name it offered
        // and, in a later test, which folder it opened in.
        const auto answer =
            answerFileDialogWith(QFileInfo(path).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(page, QStringLiteral("按钮_导出奖金分配"));
        QVERIFY(answer->accepted);
        QCOMPARE(
            readSheet(path).cells.value(QStringLiteral("A1")),
            QStringLiteral("检验科奖金分配表　分配金额总计：12345.67元（壹万贰仟叁佰肆拾伍元陆角柒分）　"
                           "实际分配12345.7元，比分配金额12345.67元多0.03元　不扣除职务补贴　2026年3月15日"));
    }

    // Choosing the CSV type in the save dialog gives a .csv file, whatever ending the typed name has.
    void exportChoosesTypeInDialog() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES ('A',1,200,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计")),
                         QStringLiteral("1000"));
        click(page, QStringLiteral("按钮_一键分配"));
        const QString base = env.dir.filePath(QStringLiteral("export"));
        // The CSV type chosen from the dialog's list, the dialog put in the test's folder, a name typed
        // without an ending, then "Save".
        const auto answer = answerFileDialogWith(
            QFileInfo(base).fileName(), FileDialogSteps().inFolder(env.dir.path()).choosingNextFileType());
        click(page, QStringLiteral("按钮_导出奖金分配"));
        QVERIFY(answer->accepted);
        // The offered name is the xlsx default, dated by the pinned 15 March 2026. Choosing CSV in
        // the dialog gives base.csv although the typed name had no ending, and no file named base
        // alone is made.
        QCOMPARE(answer->offered, QStringLiteral("检验科奖金分配表_2026年3月15日.xlsx"));
        QCOMPARE(env.last().text, QStringLiteral("表格已导出到：%1.csv").arg(base));
        QVERIFY(!QFileInfo::exists(base));
        QFile f(base + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first line says what the file holds; the table follows.
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("检验科奖金分配表　分配金额总计：1000元（壹仟元整）　"
                                                "不扣除职务补贴　2026年3月15日"));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("序号,姓名,职务,职称,职务补贴")));
    }

    // The bonus table's export is dated by the session's clock, and the next export's dialog opens in the
    // folder the last one was saved to.
    void exportDatedBySessionAndRemembersFolder() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES ('A',1,200,1)"));
        AppContext context = env.context();
        // The context's clock says 8 January 2027 while Clock is pinned to 15 March 2026. The
        // offered name shows which clock the export uses.
        context.clock = [] { return QDate(2027, 1, 8); };
        MainWindow main(context);
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计")),
                         QStringLiteral("1000"));
        click(page, QStringLiteral("按钮_一键分配"));
        const QString folder = env.dir.filePath(QStringLiteral("导出"));
        QVERIFY(QDir().mkpath(folder));
        auto answer = answerFileDialogWith(QStringLiteral("first.xlsx"), FileDialogSteps().inFolder(folder));
        click(page, QStringLiteral("按钮_导出奖金分配"));
        QVERIFY(answer->accepted);
        QCOMPARE(answer->offered, QStringLiteral("检验科奖金分配表_2027年1月8日.xlsx"));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("first.xlsx"))));
        // There is no inFolder step this time. The dialog must open on its own in the first
        // export's folder, which openedIn reports.
        answer = answerFileDialogWith(QStringLiteral("second.xlsx"));
        click(page, QStringLiteral("按钮_导出奖金分配"));
        QVERIFY(answer->accepted);
        QCOMPARE(answer->openedIn, folder);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("second.xlsx"))));
    }

    // The fee export is named by unit, content and period, and its sheet starts with a title row saying so.
    void feeExportNamedByContent() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,是否值班,值班岗位) VALUES ('张三',1,'1')"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2026-02-10',1,1)"));
        MainWindow main(env.context());
        main.show();
        openMoneyPage(main, 0);
        FeePage* page = main.feePage();
        // 上月 is February 2026, the month of the single duty on 10 February. The title runs from 1
        // to 28 February.
        QTest::mouseClick(child<QRadioButton>(page, QStringLiteral("单选框_上月")), Qt::LeftButton);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        const QString path = env.dir.filePath(QStringLiteral("fee.xlsx"));
        const auto answer =
            answerFileDialogWith(QFileInfo(path).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(page, QStringLiteral("按钮_导出劳务费"));
        QCOMPARE(answer->offered, QStringLiteral("检验科值班费统计_2026年2月.xlsx"));
        QCOMPARE(env.last().text, QStringLiteral("表格已导出到：%1").arg(path));
        const SheetContent sheet = readSheet(path);
        QCOMPARE(sheet.cells.value(QStringLiteral("A1")),
                 QStringLiteral("检验科值班费统计　2026年2月1日至2026年2月28日　统计值班费"));
        // The title row spans the table's seven columns, A to G, which moves the header to row 2
        // and 张三 to row 3.
        QVERIFY(sheet.merges.contains(QStringLiteral("A1:G1")));
        QCOMPARE(sheet.cells.value(QStringLiteral("A2")), QStringLiteral("序号"));
        QCOMPARE(sheet.cells.value(QStringLiteral("B3")), QStringLiteral("张三"));
    }

    // Two people of one name are two rows that say who is who, on screen and in the workbook; a name of
    // its own stays plain. The second 张伟 is told apart although the period holds no duty of the first
    // one's namesake on the same post.
    void namesakesInTheFeeTable() {
        TestEnv env;
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (ID,姓名) VALUES (4,'张伟'),(7,'张伟'),(9,'李娜'),(11,'王芳')"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=80 WHERE ID=1"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-03-01',1,4),('2026-03-02',1,4),('2026-03-03',1,4),"
                            "('2026-03-04',1,7),('2026-03-05',1,7),('2026-03-06',1,7),('2026-03-07',1,7),"
                            "('2026-03-08',1,9)"));
        MainWindow main(env.context());
        main.show();
        openMoneyPage(main, 0);
        FeePage* page = main.feePage();
        // Post 1 pays 80 a day. ID 4 has three days (240), ID 7 has four (320) and 李娜 has one. 王芳
        // has no duty and gets no row, so the rows are header, three people and totals: 5.
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_分配"));
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->text(1, 1), QStringLiteral("张伟（ID 4）"));
        QCOMPARE(grid->text(1, 6), QStringLiteral("240"));
        QCOMPARE(grid->text(2, 1), QStringLiteral("张伟（ID 7）"));
        QCOMPARE(grid->text(2, 6), QStringLiteral("320"));
        QCOMPARE(grid->text(3, 1), QStringLiteral("李娜"));
        const QString path = env.dir.filePath(QStringLiteral("fee.xlsx"));
        const auto answer =
            answerFileDialogWith(QFileInfo(path).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(page, QStringLiteral("按钮_导出劳务费"));
        QVERIFY(answer->accepted);
        const SheetContent sheet = readSheet(path);
        // In the workbook the title row moves every grid row down by one, so grid row 1 becomes
        // sheet row 3.
        QCOMPARE(sheet.cells.value(QStringLiteral("B3")), QStringLiteral("张伟（ID 4）"));
        QCOMPARE(sheet.cells.value(QStringLiteral("G3")), QStringLiteral("240"));
        QCOMPARE(sheet.cells.value(QStringLiteral("B4")), QStringLiteral("张伟（ID 7）"));
        QCOMPARE(sheet.cells.value(QStringLiteral("G4")), QStringLiteral("320"));
        QCOMPARE(sheet.cells.value(QStringLiteral("B5")), QStringLiteral("李娜"));
    }

    void noCoefficients() {
        // No staff are inserted, so the coefficients sum to 0. 一键分配 refuses with a message that
        // says so, and the grid keeps only its two header rows.
        TestEnv env;
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"))->setText(QStringLiteral("1000"));
        click(page, QStringLiteral("按钮_一键分配"));
        QVERIFY(env.last().text.contains(QStringLiteral("合计为0")));
        QCOMPARE(child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"))->rowCount(), 2);
    }

    // Each duty is priced at the amounts in force on its day. The changes are made through the store as the
    // posts page makes them; the expected total is summed here day by day from the same changes.
    void feesByDate_data() {
        QTest::addColumn<QString>("changes"); // post:day:fee:bonus, in the order they are made
        QTest::addColumn<QString>("duties");  // day:post, all by person 1, and day:post:person
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("lines"); // the fee table's rows for person 1
        // Post 1 is delivered at 60 a day (bonus 20), post 2 at 50 (bonus 15).
        QTest::newRow("day before, the day, day after")
            << "1:2026-03-10:90:20"
            << "2026-03-09:1 2026-03-10:1 2026-03-11:1" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << 2;
        // 30 and 31 December are at 60, 1 January 2027 is at 75.5 from the change, and 2 January
        // is on post 2 at 50. That gives person 1 three lines, one per post and price.
        QTest::newRow("across a year end") << "1:2027-01-01:75.5:20"
                                           << "2026-12-30:1 2026-12-31:1 2027-01-01:1 2027-01-02:2"
                                           << QDate(2026, 12, 1) << QDate(2027, 1, 31) << 3;
        // The duties fall at 60 on the 9th, 90 on the 15th and 60 again on the 25th. The two days
        // at 60 make one line, so there are two lines.
        QTest::newRow("raised and lowered back: one line per price")
            << "1:2026-03-10:90:20 1:2026-03-20:60:20"
            << "2026-03-09:1 2026-03-15:1 2026-03-25:1" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << 2;
        // The changes are made latest first: 100 from 1 June, then 80 from 10 March. The duties
        // fall at 60, 80, 80 and 100, which is three prices and three lines.
        QTest::newRow("a change dated earlier than a later one")
            << "1:2026-06-01:100:20 1:2026-03-10:80:20"
            << "2026-03-09:1 2026-03-10:1 2026-05-31:1 2026-06-01:1" << QDate(2026, 3, 1)
            << QDate(2026, 6, 30) << 3;
        // Person 1 has post 1 at 60 and 61.11 and post 2 at 50 and 33.33, four lines. The 21st is
        // person 2's day at 33.33, which counts only in the grand total.
        QTest::newRow("two posts changed on different days")
            << "1:2026-03-05:61.11:20 2:2026-03-20:33.33:15"
            << "2026-03-04:1 2026-03-05:1 2026-03-19:2 2026-03-20:2 2026-03-21:2:2" << QDate(2026, 3, 1)
            << QDate(2026, 3, 31) << 4;
        // Only 31 March at 60 lies in the period; 1 April, the change day, falls outside it.
        QTest::newRow("period ends the day before the change")
            << "1:2026-04-01:90:20"
            << "2026-03-31:1 2026-04-01:1" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << 1;
        // 2020-01-01 is priced at the delivered 60 although every change comes years later. 11
        // March, at 90, makes the second line.
        QTest::newRow("a duty years before the changes")
            << "1:2026-03-10:90:20 1:2026-03-12:95:20"
            << "2020-01-01:1 2026-03-11:1" << QDate(2020, 1, 1) << QDate(2026, 3, 31) << 2;
    }
    void feesByDate() {
        QFETCH(QString, changes);
        QFETCH(QString, duties);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, lines);
        TestEnv env;
        QVERIFY(env.ready);
        exec(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三'),(2,'李四')"));
        // What the department paid per day, by post: the delivered amount on every day, then each change.
        QMap<int, QMap<QDate, double>> paid = {{1, {{QDate(1900, 1, 1), 60}}},
                                               {2, {{QDate(1900, 1, 1), 50}}}};
        {
            Database db(QStringLiteral("changes"));
            QVERIFY(db.open(env.context()));
            // Each change passes both the edited record and the record as loaded, with the day the
            // change takes effect. This connection lives only inside this block.
            MasterDataStore store(db);
            for (const QString& change : changes.split(QLatin1Char(' '))) {
                const QStringList f = change.split(QLatin1Char(':'));
                const int post = f[0].toInt();
                const QDate day = QDate::fromString(f[1], Qt::ISODate);
                PostRecord p;
                for (const PostRecord& r : store.posts(false))
                    if (r.id == post)
                        p = r;
                const PostRecord loaded = p;
                p.fee = f[2].toDouble();
                p.bonus = f[3].toDouble();
                QVERIFY2(store.updatePost(p, loaded, day), qPrintable(store.lastError()));
                paid[post][day] = p.fee;
            }
        }
        double expected = 0;
        QMap<int, qint64> own;
        for (const QString& duty : duties.split(QLatin1Char(' '))) {
            const QStringList f = duty.split(QLatin1Char(':'));
            const QDate day = QDate::fromString(f[0], Qt::ISODate);
            const int post = f[1].toInt();
            const int person = f.size() > 2 ? f[2].toInt() : 1;
            exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('%1',%2,%3)")
                     .arg(f[0])
                     .arg(post)
                     .arg(person));
            // Duties outside the period are still stored, so the page itself must leave them out.
            if (day < from || day > to)
                continue;
            const QMap<QDate, double>& rates = paid[post];
            // upperBound finds the first change after the day, so the entry before it is the one
            // in force, and a change applies from its own day. For example, with 1900 → 60 and
            // 2026-03-10 → 90, 10 March gets 90 and 9 March gets 60. The begin() case guards days
            // before 1900.
            auto in = rates.upperBound(day);
            const double fee = (in == rates.begin() ? in : std::prev(in)).value();
            expected += fee;
            // Per-person totals are kept in whole fen to compare with the person's total cell; for
            // example, 61.11 becomes 6111.
            own[person] += qRound64(fee * 100);
        }
        MainWindow main(env.context());
        main.show();
        openMoneyPage(main, 0);
        FeePage* page = main.feePage();
        QTest::mouseClick(child<QRadioButton>(page, QStringLiteral("单选框_自定义")), Qt::LeftButton);
        child<QDateEdit>(page, QStringLiteral("日期框1"))->setDate(from);
        child<QDateEdit>(page, QStringLiteral("日期框2"))->setDate(to);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_分配"));
        const int last = grid->rowCount() - 1;
        QCOMPARE(grid->text(last, 5), QStringLiteral("￥") + NumberText::ofDouble(expected));
        QCOMPARE(grid->text(last, 1), QStringLiteral("人民币：") + amountInCapitals(expected));
        // The row span of person 1's name cell is their number of lines, one per post and price.
        QCOMPARE(grid->rowSpan(1, 1), lines);
        QCOMPARE(grid->text(1, 6), NumberText::fenText(own[1]));
        // Each line is its days times its price.
        for (int r = 1; r < last; ++r)
            QCOMPARE(NumberText::fenOf(grid->text(r, 3).toInt() * grid->text(r, 4).toDouble()),
                     NumberText::fenOf(grid->text(r, 5).toDouble()));
    }

    // A file from before dated amounts: every post's amounts hold since the earliest duty record, and the
    // totals read as they did.
    void olderFileGetsDatedFees() {
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database db(QStringLiteral("old"));
            QVERIFY(db.open(env.context()));
            // Dropping 岗位费用 and setting the stored version to 5 makes the file look older than
            // dated amounts. A server database keeps its version in a table; a local SQLite file
            // keeps it in user_version.
            QVERIFY(db.exec(QStringLiteral("DROP TABLE 岗位费用")));
            QVERIFY(db.exec(testOnServer() ? QStringLiteral("UPDATE 数据库版本 SET 版本=5")
                                           : QStringLiteral("PRAGMA user_version = 5")));
            QVERIFY(db.exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=33.33, 奖金提取=0.5 WHERE ID=3")));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三')")));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                                           "('2019-05-03',3,1),('2026-03-02',3,1),('2021-01-01',1,1)")));
        }
        QString error;
        // Schema::prepare upgrades the file. Afterwards 岗位费用 holds 9 rows dated 2019-05-03, the
        // earliest duty, although other duties come later. Post 3's 33.33 and 0.5 are stored as
        // 3333 and 50 fen.
        QVERIFY2(Schema::prepare(Paths::database(), &error), qPrintable(error));
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(env.context()));
        QCOMPARE(Schema::storedVersion(db), Schema::currentVersion);
        QCOMPARE(
            db.value(QStringLiteral("SELECT count(*) FROM 岗位费用 WHERE 执行日期='2019-05-03'")).toInt(), 9);
        Database::Rows q =
            db.select(QStringLiteral("SELECT 值班费用_分,奖金提取_分 FROM 岗位费用 WHERE 值班岗位ID=3"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 3333);
        QCOMPARE(q.value(1).toLongLong(), 50);
        // The select result is dropped before the same connection runs the next statements.
        q = Database::Rows();
        // A duty entered later for a day before them is paid at the first amounts, never at nothing.
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2018-01-01',3,1)")));
        MoneyStore store(db);
        const FeeSchedule fees = store.feeSchedule();
        const FeeTable table =
            assembleFees(store.dutyCounts(QDate(2018, 1, 1), QDate(2026, 12, 31)), {}, fees, FeeMode::Both);
        QCOMPARE(table.grandTotal, qint64(3 * 3383 + 8000));
    }

    // Amounts are whole fen: typed, stored, summed and shown.
    void fenTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fixed");
        // Columns: the typed text, whether parseFen accepts it, the fen it reads, fenText without
        // trailing zeros and fenTextFixed with two decimals. For example, 76.5 reads as 7650 fen
        // and shows as 76.5 and 76.50.
        QTest::newRow("whole") << "200" << true << qint64(20000) << "200"
                               << "200.00";
        QTest::newRow("jiao") << "76.5" << true << qint64(7650) << "76.5"
                              << "76.50";
        QTest::newRow("fen") << "33.33" << true << qint64(3333) << "33.33"
                             << "33.33";
        QTest::newRow("fen only") << "0.05" << true << qint64(5) << "0.05"
                                  << "0.05";
        QTest::newRow("negative") << "-5" << true << qint64(-500) << "-5"
                                  << "-5.00";
        QTest::newRow("negative fen") << "-0.07" << true << qint64(-7) << "-0.07"
                                      << "-0.07";
        QTest::newRow("point at the end") << "12." << true << qint64(1200) << "12"
                                          << "12.00";
        // These texts are rejected: more than two decimals, an empty text, a lone minus, 6O with a
        // letter O, and anything beyond 1000000000000 yuan, even by one fen.
        QTest::newRow("three decimals") << "33.333" << false << qint64(0) << ""
                                        << "";
        QTest::newRow("empty") << "" << false << qint64(0) << ""
                               << "";
        QTest::newRow("minus alone") << "-" << false << qint64(0) << ""
                                     << "";
        QTest::newRow("letters") << "6O" << false << qint64(0) << ""
                                 << "";
        QTest::newRow("largest") << "1000000000000" << true << qint64(100000000000000) << "1000000000000"
                                 << "1000000000000.00";
        QTest::newRow("beyond the largest") << "1000000000000.01" << false << qint64(0) << ""
                                            << "";
    }
    void fenTexts() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(qint64, fen);
        QFETCH(QString, shown);
        QFETCH(QString, fixed);
        qint64 read = 0;
        QCOMPARE(NumberText::parseFen(typed, &read), ok);
        if (!ok)
            return;
        QCOMPARE(read, fen);
        QCOMPARE(NumberText::fenText(fen), shown);
        QCOMPARE(NumberText::fenTextFixed(fen), fixed);
        // For every accepted row, turning the fen into yuan and back must give the same fen, the
        // largest amount included.
        QCOMPARE(NumberText::fenOf(NumberText::yuanOf(fen)), fen);
    }
    void fenFromYuan() {
        // fenOf rounds to the nearest fen with halves away from zero: 100/3 gives 3333, −2.225
        // gives −223 and 0.1 + 0.2 gives 30. NaN gives 0.
        QCOMPARE(NumberText::fenOf(100.0 / 3), qint64(3333));
        QCOMPARE(NumberText::fenOf(1.005), qint64(101)); // as it reads, not as the binary value lies
        QCOMPARE(NumberText::fenOf(-2.225), qint64(-223));
        QCOMPARE(NumberText::fenOf(0.1 + 0.2), qint64(30));
        QCOMPARE(NumberText::fenOf(std::nan("")), qint64(0));
    }

    // Where the leftover tenths went: only the people whose pay differs from someone with the same
    // coefficient are named, by what they took or gave.
    void remainderNotes_data() {
        QTest::addColumn<QList<double>>("coefficients");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QStringList>("notes");
        // added is counted in tenths of a yuan per person. Here three people with coefficient 1
        // share 100; the first takes the extra tenth and is the only one named.
        QTest::newRow("one tenth to the first of three")
            << QList<double>{1, 1, 1} << QList<double>{33.4, 33.3, 33.3} << QList<int>{1, 0, 0}
            << QStringList{QStringLiteral("余数分配+0.1元"), QString(), QString()};
        // The first of two equals gets −1 tenth, and the note shows the tenth given back.
        QTest::newRow("one tenth given back")
            << QList<double>{1, 1} << QList<double>{33.3, 33.4} << QList<int>{-1, 0}
            << QStringList{QStringLiteral("余数分配-0.1元"), QString()};
        // The person with coefficient 1.5 took a tenth but has no one with the same coefficient to
        // differ from, so no note is written.
        QTest::newRow("a tenth to someone without an equal")
            << QList<double>{1, 1.5} << QList<double>{40, 60.1} << QList<int>{0, 1}
            << QStringList{QString(), QString()};
        // Both people with coefficient 2 took the tenth, so they still match each other and nobody
        // is named.
        QTest::newRow("everyone of a coefficient got it")
            << QList<double>{2, 2, 1} << QList<double>{20.1, 20.1, 10} << QList<int>{1, 1, 0}
            << QStringList{QString(), QString(), QString()};
    }
    void remainderNotes() {
        QFETCH(QList<double>, coefficients);
        QFETCH(QList<double>, shares);
        QFETCH(QList<int>, added);
        QFETCH(QStringList, notes);
        // The :: reaches the free function, which the slot of the same name would otherwise hide
        // inside this class.
        QCOMPARE(::remainderNotes(coefficients, shares, added), notes);
    }

    // On the page: 100 among three equal coefficients pays 33.4, 33.3 and 33.3; the 33.4 says why, and
    // the exported table says it too. A re-allocation after other subsidies says it afresh.
    void bonusNoteOnTheSheetAndInTheExport() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,奖金分配) VALUES "
                            "('A',1,0,1),('B',1,0,1),('C',1,0,1)"));
        MainWindow main(env.context());
        BonusPage* page = showBonusPage(main);
        QVERIFY(page);
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计")),
                         QStringLiteral("100"));
        // 100 among three coefficients of 1 is 33.333 each. Counted in tenths, the first person
        // gets 33.4 and the others 33.3, and column 13, headed 备注, carries +0.1 on the first row
        // only.
        click(page, QStringLiteral("按钮_一键分配"));
        QCOMPARE(grid->text(0, 13), QStringLiteral("备注"));
        QStringList shares, notes;
        for (int r = 2; r < 5; ++r) {
            shares << grid->text(r, 9);
            notes << grid->text(r, 13);
        }
        QCOMPARE(shares,
                 QStringList({QStringLiteral("33.4"), QStringLiteral("33.3"), QStringLiteral("33.3")}));
        QCOMPARE(notes, QStringList({QStringLiteral("余数分配+0.1元"), QString(), QString()}));

        const QString path = env.dir.filePath(QStringLiteral("bonus.xlsx"));
        const auto answer =
            answerFileDialogWith(QFileInfo(path).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(page, QStringLiteral("按钮_导出奖金分配"));
        QVERIFY(answer->accepted);
        const SheetContent sheet = readSheet(path);
        // The export's title row moves every grid row down by one: grid row 0 is sheet row 2 and
        // grid row 2 is sheet row 4, in column N.
        QCOMPARE(sheet.cells.value(QStringLiteral("N2")), QStringLiteral("备注"));
        QCOMPARE(sheet.cells.value(QStringLiteral("N4")), QStringLiteral("余数分配+0.1元"));
        QCOMPARE(sheet.cells.value(QStringLiteral("J4")), QStringLiteral("33.4"));

        // 10 of other subsidies for C: 90 left, 30 each, nothing left over, no note.
        typeIntoCell(grid, 4, 10, QStringLiteral("10"));
        QCOMPARE(grid->text(2, 9), QStringLiteral("30"));
        QCOMPARE(grid->text(2, 13), QString());
    }

    // A department's year with a fee raised on 1 February, a holiday, a weekend day and a 班 Sunday.
    static void seedYear(Database& db) {
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (1,'张三'),(2,'李四'),(3,'王五')")));
        MasterDataStore store(db);
        // The first post, checked to be ID 1, rises to 90 from 1 February. The fee-page totals
        // below bear out 60 for it before the raise and 50 for post 2.
        PostRecord post = store.posts(false).value(0);
        QCOMPARE(post.id, 1);
        const PostRecord loaded = post;
        post.fee = 90;
        QVERIFY(store.updatePost(post, loaded, QDate(2026, 2, 1)));
        // The holidays are replaced: 1 January becomes a day off and Sunday 4 January a 班 day.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM 节假日")));
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO 节假日 (日期,类别,名称) VALUES ('2026-01-01','休','元旦'),('2026-01-04','班','')")));
        // 张三 has 31 December 2025 (outside 2026), 1 and 3 January on post 1, 4 January on post 2,
        // and 7 February and 2 March on post 1 at 90. 李四 has 31 January on post 2 and 31 December
        // on post 1. 王五 has no duties.
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
            "('2025-12-31',1,1),('2026-01-01',1,1),('2026-01-03',1,1),('2026-01-04',2,1),('2026-02-07',1,1),"
            "('2026-03-02',1,1),('2026-01-31',2,2),('2026-12-31',1,2)")));
    }
    static QWidget* topLevel(const QString& name) {
        // Returns the first visible top-level widget with the given object name, or nullptr. A
        // closed window with that name is passed over.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    void yearStatement() {
        const QList<StatementDuty> duties = {{1, 1, QDate(2026, 1, 1)}, {1, 1, QDate(2026, 1, 3)},
                                             {1, 2, QDate(2026, 1, 4)}, {1, 1, QDate(2026, 2, 7)},
                                             {1, 1, QDate(2025, 2, 7)}, {2, 2, QDate(2026, 1, 31)}};
        // Amounts are in fen. Post 1 changes to 6000 from 2020 and to 9000 from 1 February 2026;
        // the posts list gives post 2 at 5000.
        const FeeSchedule fees(
            {{1, QDate(2020, 1, 1), 6000, 0}, {1, QDate(2026, 2, 1), 9000, 0}},
            {{1, {QStringLiteral("夜班"), 9000, 2000}}, {2, {QStringLiteral("白班"), 5000, 0}}});
        const HolidayCalendar holidays({{QDate(2026, 1, 1), DayKind::DayOff, QStringLiteral("元旦")},
                                        {QDate(2026, 1, 4), DayKind::MakeUpWorkday, QString()}});
        // Only 张三 and 王五 are asked for, so person 2's duty does not appear. The 2025 duty falls
        // outside the year.
        const QList<PersonStatement> all =
            yearStatements(2026, {{1, QStringLiteral("张三")}, {3, QStringLiteral("王五")}}, duties, fees,
                           holidays, FeeMode::Fee);
        QCOMPARE(all.size(), 2);
        const PersonStatement& s = all[0];
        QCOMPARE(s.lines.size(), 13); // January on two posts, every other month once
        QCOMPARE(s.lines[0].month, 1);
        // January on post 1 is 1 January (the holiday) and 3 January (a Saturday): 2 days, one of
        // each kind.
        QCOMPARE(s.lines[0].days, 2);
        QCOMPARE(s.lines[0].holidayDays, 1);
        QCOMPARE(s.lines[0].weekendDays, 1);
        QCOMPARE(s.lines[1].weekendDays, 0); // a 班 Sunday is a working day
        // lines[2] is February: 7 February, after the raise, at 9000.
        QCOMPARE(s.lines[2].amount, qint64(9000));
        // The year's total is 26000 fen. The weekend days are 3 January and 7 February (15000),
        // and the holiday is 1 January (6000).
        QCOMPARE(s.total, qint64(6000 + 6000 + 5000 + 9000));
        QCOMPARE(s.weekendTotal, qint64(6000 + 9000));
        QCOMPARE(s.holidayTotal, qint64(6000));
        // 王五 served no day yet still gets a line for every month, with a total of 0.
        QCOMPARE(all[1].lines.size(), 12);
        QCOMPARE(all[1].total, qint64(0));
        const QList<StatementRow> rows = statementRows(s, FeeMode::Fee);
        QCOMPARE(rows.first().cells.first(), QStringLiteral("2026年张三值班费年度明细"));
        QCOMPARE(rows.last().cells.first(), QStringLiteral("全年合计人民币：贰佰陆拾元整（￥260）"));
        // The totals row is in yuan: 4 days for 260, 2 weekend days for 150 and 1 holiday for 60.
        // The last row gives the year's total in capitals, with the figure.
        QCOMPARE(rows[rows.size() - 2].cells,
                 QStringList({QStringLiteral("全年合计"), QString(), QStringLiteral("4"),
                              QStringLiteral("260"), QStringLiteral("2"), QStringLiteral("150"),
                              QStringLiteral("1"), QStringLiteral("60")}));
    }

    // The statement of everybody and the payroll file, read back from the real exports, add up to the fee
    // page's totals for the same year, person by person.
    void statementAndPayrollMatchTheFeePage() {
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(env.context()));
            seedYear(db);
            if (QTest::currentTestFailed())
                return;
        }
        MainWindow main(env.context());
        main.show();
        openMoneyPage(main, 0);
        FeePage* page = main.feePage();
        // 今年 is 2026. 张三 has 60 + 60 on post 1 in January, 50 on post 2, and 90 + 90 after the
        // raise: 350. 李四 has 50 + 90 = 140. Together that is 490.
        QTest::mouseClick(child<QRadioButton>(page, QStringLiteral("单选框_今年")), Qt::LeftButton);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_分配"));
        QCOMPARE(grid->text(1, 1), QStringLiteral("张三"));
        QCOMPARE(grid->text(1, 6), QStringLiteral("350"));
        // persons counts those who served in 2026, since 王五 has no duty. It is also the page count
        // expected in the PDF below.
        const int persons = 2;
        QCOMPARE(grid->text(grid->rowCount() - 1, 5), QStringLiteral("￥490"));
        const QString zhang = grid->text(1, 6);
        // 李四's row lies below however many lines 张三's merged total spans.
        const QString li = grid->text(1 + grid->rowSpan(1, 6), 6);
        QCOMPARE(li, QStringLiteral("140"));

        // The statement of everybody: one block per person who served, every month in each.
        click(page, QStringLiteral("按钮_个人年度明细"));
        QWidget* window = topLevel(QStringLiteral("个人年度明细"));
        QVERIFY(window);
        QCOMPARE(child<QComboBox>(window, QStringLiteral("组合框_年度"))->currentText(),
                 QStringLiteral("2026"));
        QCOMPARE(child<QComboBox>(window, QStringLiteral("组合框_人员"))->currentText(),
                 QStringLiteral("全部人员"));
        click(window, QStringLiteral("按钮_生成明细"));
        QVERIFY(child<QLabel>(window, QStringLiteral("标签_提示"))
                    ->text()
                    .contains(QStringLiteral("共2人，合计：￥490")));
        const QString xlsx = env.dir.filePath(QStringLiteral("statement.xlsx"));
        auto answer =
            answerFileDialogWith(QFileInfo(xlsx).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(window, QStringLiteral("按钮_导出Excel"));
        QVERIFY(answer->accepted);
        QCOMPARE(env.last().text, QStringLiteral("年度明细已导出到：%1").arg(xlsx));
        const SheetContent sheet = readSheet(xlsx);
        QMap<QString, QStringList> months; // per person title, the months listed
        QMap<QString, QString> totals;
        QString current;
        // Column A of the first 200 rows is scanned. A title starts a person's block, a row ending
        // in 月 adds that month once even if it repeats for a second post, and the 全年合计 row gives
        // the total from column D.
        for (int r = 1; r < 200; ++r) {
            const QString a = sheet.cells.value(QStringLiteral("A%1").arg(r));
            if (a.endsWith(QStringLiteral("值班费年度明细")))
                current = a;
            else if (a.endsWith(u'月') && !months[current].contains(a))
                months[current] << a;
            else if (a == QStringLiteral("全年合计"))
                totals[current] = sheet.cells.value(QStringLiteral("D%1").arg(r));
        }
        QStringList twelve;
        for (int m = 1; m <= 12; ++m)
            twelve << QStringLiteral("%1月").arg(m);
        // Only the two people who served have blocks, and each block lists all twelve months.
        QCOMPARE(months.keys(), QStringList({QStringLiteral("2026年张三值班费年度明细"),
                                             QStringLiteral("2026年李四值班费年度明细")}));
        for (const QStringList& listed : std::as_const(months))
            QCOMPARE(listed, twelve);
        QCOMPARE(totals.value(QStringLiteral("2026年张三值班费年度明细")), zhang);
        QCOMPARE(totals.value(QStringLiteral("2026年李四值班费年度明细")), li);

        // As a PDF: real text, one page per person.
        const QString pdf = env.dir.filePath(QStringLiteral("statement.pdf"));
        answer = answerFileDialogWith(QFileInfo(pdf).fileName(), FileDialogSteps().inFolder(env.dir.path()));
        click(window, QStringLiteral("按钮_导出PDF"));
        QVERIFY(answer->accepted);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // [^s] keeps /Type /Pages, the page tree node, out of the count. /ToUnicode below shows
        // the PDF maps its glyphs back to text.
        static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page[^s]"));
        QCOMPARE(QString::fromLatin1(bytes).count(pageObject), persons);
        QVERIFY(bytes.contains("/ToUnicode"));

        // One person, chosen with the keys: only their block.
        auto* person = child<QComboBox>(window, QStringLiteral("组合框_人员"));
        person->setFocus();
        // Two steps down from 全部人员 reach 李四.
        QTest::keyClick(person, Qt::Key_Down);
        QTest::keyClick(person, Qt::Key_Down);
        QCOMPARE(person->currentText(), QStringLiteral("李四"));
        click(window, QStringLiteral("按钮_生成明细"));
        auto* statement = child<CellGrid>(window, QStringLiteral("高级表格_年度明细"));
        QCOMPARE(statement->text(0, 0), QStringLiteral("2026年李四值班费年度明细"));
        QCOMPARE(statement->rowCount(), 1 + 1 + 12 + 2 + 1);
        window->close();

        // The payroll of the year, in every format, read back: a row per person in the fixed columns.
        for (int type = 0; type < 3; ++type) {
            const QString base = env.dir.filePath(QStringLiteral("payroll%1").arg(type));
            answer =
                answerFileDialogWith(QFileInfo(base).fileName(),
                                     FileDialogSteps().inFolder(env.dir.path()).choosingFileTypeBelow(type));
            click(page, QStringLiteral("按钮_导出工资表"));
            QVERIFY(answer->accepted);
            QList<QStringList> rows;
            if (type == 0) {
                QCOMPARE(env.last().text, QStringLiteral("工资表已导出到：%1.xlsx（2人）").arg(base));
                const SheetContent book = readSheet(base + QStringLiteral(".xlsx"));
                // Sheet rows 1–3 are the header, 张三 and 李四. cellName takes zero-based rows, hence
                // r − 1.
                for (int r = 1; r <= 3; ++r) {
                    QStringList row;
                    for (int c = 0; c < 21; ++c)
                        row << book.cells.value(cellName(r - 1, c));
                    rows << row;
                }
                // U2 is the 21st column, 合计, on 张三's row, and it holds a number.
                QVERIFY(book.numeric[QStringLiteral("U2")]);
            } else {
                QFile csv(base + QStringLiteral(".csv"));
                QVERIFY(csv.open(QIODevice::ReadOnly));
                QByteArray raw = csv.readAll();
                QString text;
                if (type == 1) {
                    QVERIFY(raw.startsWith("\xEF\xBB\xBF"));
                    text = QString::fromUtf8(raw.mid(3));
                } else {
                    QVERIFY(!raw.startsWith("\xEF\xBB\xBF"));
                    QVERIFY(raw.contains(QByteArray("\xD5\xC5\xC8\xFD"))); // 张三 in GBK
                    QStringDecoder gbk("GBK");
                    text = gbk.decode(raw);
                }
                // The last line also ends in CRLF, which leaves an empty element that takeLast
                // removes and checks.
                QStringList lines = text.split(QStringLiteral("\r\n"));
                QCOMPARE(lines.takeLast(), QString());
                for (const QString& line : std::as_const(lines))
                    rows << line.split(QLatin1Char(','));
            }
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows[0].size(), 21);
            QCOMPARE(rows[0].mid(0, 4),
                     QStringList({QStringLiteral("ID"), QStringLiteral("姓名"),
                                  QStringLiteral("检验夜班天数"), QStringLiteral("检验夜班金额")}));
            QCOMPARE(rows[0].last(), QStringLiteral("合计"));
            // For 张三, post 1 has 4 days and 60 + 60 + 90 + 90 = 300; post 2 has 1 day and 50.
            QCOMPARE(rows[1].mid(0, 6),
                     QStringList({QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("4"),
                                  type == 0 ? QStringLiteral("300") : QStringLiteral("300.00"),
                                  QStringLiteral("1"),
                                  type == 0 ? QStringLiteral("50") : QStringLiteral("50.00")}));
            // The row totals are compared with the fee page's person totals in fen, because the
            // formats write them differently.
            QCOMPARE(NumberText::fenOf(rows[1].last().toDouble()), NumberText::fenOf(zhang.toDouble()));
            QCOMPARE(NumberText::fenOf(rows[2].last().toDouble()), NumberText::fenOf(li.toDouble()));
            QCOMPARE(rows[2][1], QStringLiteral("李四"));
        }
    }
};

// QTEST_MAIN creates the application object and runs every slot. The .moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(MoneyTest)
#include "tst_money.moc"
