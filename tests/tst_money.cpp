#include "TestSupport.h"
#include "ZipRead.h"
#include "masterdata/MasterDataStore.h"
#include "money/BonusPage.h"
#include "money/FeePage.h"
#include "storage/Clock.h"
#include "storage/IniFile.h"
#include "ui/CellGrid.h"
#include "ui/GridExport.h"
#include "app/MainWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class MoneyTest : public QObject {
    Q_OBJECT

    static void exec(const QString& sql) {
        Database db(QStringLiteral("seed"));
        db.open(Paths::databaseFile());
        QVERIFY2(db.exec(sql), qPrintable(db.lastError() + sql));
    }
    static void click(QWidget* w, const QString& name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }

private slots:
    void init() { Clock::setToday(QDate(2026, 3, 15)); }
    void cleanup() { Clock::setToday({}); }

    void fees() {
        TestEnv env;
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

        child<QRadioButton>(page, QStringLiteral("单选框_二者合并统计"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("106.5"));
        QCOMPARE(grid->rowCount(), 4);

        // Custom range: both end days count.
        child<QRadioButton>(page, QStringLiteral("单选框_统计值班费"))->setChecked(true);
        child<QRadioButton>(page, QStringLiteral("单选框_自定义"))->setChecked(true);
        child<QDateEdit>(page, QStringLiteral("日期框1"))->setDate(QDate(2026, 2, 28));
        child<QDateEdit>(page, QStringLiteral("日期框2"))->setDate(QDate(2026, 4, 4));
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(grid->rowCount() - 1, 5), QStringLiteral("￥327.5"));
        child<QRadioButton>(page, QStringLiteral("单选框_上月"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 1), QStringLiteral("李四"));
        child<QRadioButton>(page, QStringLiteral("单选框_去年"))->setChecked(true);
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->text(1, 5), QStringLiteral("50"));

        // Widening a column stores every width; the next run applies them.
        grid->horizontalHeader()->resizeSection(6, 123);
        const QString stored = readSetting(QStringLiteral("劳务费表格"), QStringLiteral("列宽"));
        QCOMPARE(stored.split(QLatin1Char(',')).size(), 7);
        QVERIFY(stored.endsWith(QStringLiteral(",123")));
        writeSetting(QStringLiteral("劳务费表格"), QStringLiteral("列宽"), QStringLiteral("40,x"));
        click(page, QStringLiteral("按钮_计算值班劳务费"));
        QCOMPARE(grid->columnWidth(0), 40);

        // Export: CSV read back, and a real .xlsx file.
        QString error;
        const QString csv = env.dir.filePath(QStringLiteral("fees.csv"));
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

    void bonusWorkedExample() {
        TestEnv env;
        exec(QStringLiteral("INSERT INTO 人员信息 (姓名,系数,固定补贴,停用) VALUES "
                            "('A',1,200,0),('B',1.5,300,1),('C',2,0,0)"));
        MainWindow main(env.context());
        main.show();
        BonusPage* page = main.bonusPage();
        auto* amount = child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"));
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(env.last().text, QStringLiteral("请在分配金额编辑框中输入分本金额!"));
        QCOMPARE(env.last().flag, 48);
        QTest::keyClicks(amount, QStringLiteral("10000"));
        QCOMPARE(child<QLabel>(page, QStringLiteral("标签_金额"))->text(),
                 QStringLiteral(" 人民币：壹万元整"));
        auto* months = child<QComboBox>(page, QStringLiteral("组合框1"));
        months->setCurrentIndex(1);

        // An edit before any allocation changes nothing.
        emit grid->editingEnded();
        QCOMPARE(grid->rowCount(), 2);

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
        grid->setCursor(2, 10);
        emit grid->doubleClickedCell();
        QVERIFY(grid->editable());
        grid->item(2, 10)->setText(QStringLiteral("300"));
        emit grid->editingEnded();
        QCOMPARE(grid->text(2, 7), QStringLiteral("2044.44"));
        QCOMPARE(grid->text(2, 9), QStringLiteral("2044.4"));
        QCOMPARE(grid->text(2, 11), QStringLiteral("2544.4"));
        QCOMPARE(grid->text(3, 11), QStringLiteral("3366.7"));
        QCOMPARE(grid->text(4, 11), QStringLiteral("4088.9"));
        QCOMPARE(grid->text(5, 7), QStringLiteral("9200"));
        QCOMPARE(grid->text(5, 10), QStringLiteral("300"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10000"));

        // Without redistribution only the sums follow the edit.
        child<QRadioButton>(page, QStringLiteral("单选框_其它补贴控制1"))->setChecked(true);
        grid->item(3, 10)->setText(QStringLiteral("100"));
        emit grid->editingEnded();
        QCOMPARE(grid->text(3, 9), QStringLiteral("3066.7"));
        QCOMPARE(grid->text(3, 11), QStringLiteral("3466.7"));
        QCOMPARE(grid->text(5, 10), QStringLiteral("400"));
        QCOMPARE(grid->text(6, 11), QStringLiteral("10100"));

        grid->setCursor(2, 3);
        emit grid->doubleClickedCell();
        QVERIFY(!grid->editable());

        // A months text that is no entry is refused.
        months->setEditText(QStringLiteral("13个月"));
        click(page, QStringLiteral("按钮_一键分配"));
        QVERIFY(env.last().text.contains(QStringLiteral("只能从列表中选择")));
    }

    void noCoefficients() {
        TestEnv env;
        MainWindow main(env.context());
        BonusPage* page = main.bonusPage();
        child<QLineEdit>(page, QStringLiteral("编辑框_分配金额总计"))->setText(QStringLiteral("1000"));
        click(page, QStringLiteral("按钮_一键分配"));
        QVERIFY(env.last().text.contains(QStringLiteral("合计为0")));
        QCOMPARE(child<CellGrid>(page, QStringLiteral("高级表格_奖金分配"))->rowCount(), 2);
    }
};

QTEST_MAIN(MoneyTest)
#include "tst_money.moc"
