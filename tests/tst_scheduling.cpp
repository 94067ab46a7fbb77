#include "TestSupport.h"
#include "app/DutySettingsWindow.h"
#include "app/MainWindow.h"
#include "masterdata/MasterDataStore.h"
#include "scheduling/DutyAdjustWindow.h"
#include "scheduling/DutyStore.h"
#include "scheduling/RecordsPage.h"
#include "scheduling/SchedulePage.h"
#include "storage/Clock.h"
#include "ui/CellGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBox>
#include <QTreeWidget>

class SchedulingTest : public QObject {
    Q_OBJECT

    // Three people on post 1 in the order 甲, 乙, 丙.
    static void seed() {
        Database db(QStringLiteral("seed"));
        db.open(Paths::databaseFile());
        MasterDataStore store(db);
        for (const char* n : {"甲", "乙", "丙"}) {
            StaffRecord s;
            s.name = QString::fromUtf8(n);
            s.onDuty = true;
            s.postIds = QStringLiteral("1");
            store.addStaff(s);
        }
        store.saveRotation(1, QStringLiteral("甲→乙→丙"), QStringLiteral("1→2→3"));
    }
    static void choose(QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
    static void click(QWidget* w, const QString& name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }

private slots:
    void init() { Clock::setToday(QDate(2026, 5, 10)); }
    void cleanup() { Clock::setToday({}); }

    void buildSaveAndContinue() {
        TestEnv env;
        seed();
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        SchedulePage* page = w.schedulePage();
        auto* post = child<QComboBox>(page, QStringLiteral("组合框_值班岗位"));
        auto* month = child<QComboBox>(page, QStringLiteral("组合框_月份"));
        auto* person = child<QComboBox>(page, QStringLiteral("组合框_值班人员"));
        auto* grid = child<CellGrid>(page, QStringLiteral("高级表格_排班"));

        click(page, QStringLiteral("按钮_保存排班记录")); // nothing built: refused, nothing written
        QVERIFY(env.last().text.contains(QStringLiteral("软件自动排班")));
        click(page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(env.last().text, QStringLiteral("请选择需要排班的值班岗位!"));

        env.shown.clear();
        choose(post, QStringLiteral("检验夜班"));
        QVERIFY(env.shown.isEmpty()); // no previous record: no message, first person proposed
        QCOMPARE(person->currentText(), QStringLiteral("甲"));
        choose(person, QStringLiteral("乙"));
        click(page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(grid->rowCount(), 2 + 31);
        QCOMPARE(grid->text(0, 0), QStringLiteral("2026年5月检验夜班值班情况表"));
        QCOMPARE(grid->text(2, 1), QStringLiteral("乙"));
        QCOMPARE(grid->text(4, 1), QStringLiteral("甲")); // day 3 wraps from the last person to the first
        QCOMPARE(grid->text(32, 1), QStringLiteral("乙"));
        QCOMPARE(grid->text(32, 2), QStringLiteral("2"));
        click(page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(grid->rowCount(), 33); // a rebuild replaces the rows

        // Another person for day 2 through the drop-down.
        QVERIFY(chooseFromList(grid, 3, 1, 0));
        QCOMPARE(grid->text(3, 2), QStringLiteral("1"));

        // Choosing a month clears the post: the old grid cannot be saved into another month.
        choose(month, QStringLiteral("6"));
        QCOMPARE(post->currentIndex(), -1);
        choose(month, QStringLiteral("5"));
        post->setCurrentIndex(0);
        click(page, QStringLiteral("按钮_保存排班记录"));
        QCOMPARE(env.last().text, QStringLiteral("2026年5月检验夜班值班记录保存成功！"));
        Database db(QStringLiteral("check"));
        db.open(Paths::databaseFile());
        DutyStore store(db);
        QCOMPARE(store.recordCount(1, 2026, 5), 31);
        QCOMPARE(db.value(QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 日期='2026-05-02'")).toInt(),
                 1);
        click(page, QStringLiteral("按钮_保存排班记录"));
        QVERIFY(env.last().text.contains(QStringLiteral("已有值班记录")));
        QCOMPARE(store.recordCount(1, 2026, 5), 31);

        // June continues after the 31st of May.
        choose(month, QStringLiteral("6"));
        choose(post, QStringLiteral("检验夜班"));
        QCOMPARE(
            env.last().text,
            QStringLiteral("检验夜班【2026-5-31】值班人员〖乙〗\r\n\r\n电脑推算【2026-6-1】值班人员〖丙〗"));
        QCOMPARE(person->currentText(), QStringLiteral("丙"));
    }

    void recordsBrowserAdjustAndDelete() {
        TestEnv env;
        seed();
        {
            Database db(QStringLiteral("seed2"));
            db.open(Paths::databaseFile());
            DutyStore store(db);
            bool already = false;
            QList<int> aug;
            for (int d = 1; d <= 31; ++d)
                aug << (d - 1) % 3 + 1;
            QVERIFY(store.saveMonth(1, 2026, 8, aug, &already)); // starts on a Saturday
            QVERIFY(store.saveMonth(2, 2026, 8, QList<int>(31, 2), &already));
        }
        MainWindow main(env.context());
        main.show();
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("检验科值班记录"));
        QTreeWidgetItem* monthNode = root->child(0)->child(0);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("2026年"));
        QCOMPARE(monthNode->text(0), QStringLiteral("8月"));
        QCOMPARE(monthNode->childCount(), 2);
        tree->setCurrentItem(monthNode->child(0));
        auto* grid = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));
        QCOMPARE(grid->rowCount(), 14);
        QCOMPARE(grid->text(1, 0), QStringLiteral("星期日"));
        QCOMPARE(grid->text(2, 6), QStringLiteral("1"));
        QCOMPARE(grid->text(3, 6), QStringLiteral("甲"));
        QCOMPARE(grid->text(12, 0), QStringLiteral("30"));
        QCOMPARE(grid->text(12, 1), QStringLiteral("31"));
        QCOMPARE(child<QLabel>(&main, QStringLiteral("标签_值班标签"))->text(),
                 QStringLiteral("2026年8月检验夜班值班安排表"));
        QCOMPARE(main.recordsPage()->displayedPostId(), 1);

        // Day details: cursor move and click.
        grid->setCursor(4, 0); // Sunday 2 August
        QCOMPARE(grid->text(0, 0), QStringLiteral("2026-8-2   农历：丙午年(马)六月二十  值班：乙"));
        QVERIFY(grid->toolTip().startsWith(QStringLiteral("检验科〖2026-8-2〗值班情况\r\n")));
        QVERIFY(grid->toolTip().contains(QStringLiteral("\r\n检验夜班:乙\r\n")));
        emit grid->clickedAt(1, 1);
        QVERIFY(grid->toolTip().contains(QStringLiteral("\r\n  1、检验夜班:乙\r\n\r\n  2、急诊检验:乙\r\n")));
        grid->setCursor(2, 0); // empty cell before the 1st: nothing changes
        QCOMPARE(grid->text(0, 0), QStringLiteral("2026-8-2   农历：丙午年(马)六月二十  值班：乙"));

        // Adjust the 2nd (double-click on its day number).
        grid->setCursor(4, 0);
        emit grid->doubleClickedCell();
        DutyAdjustWindow* adjust = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<DutyAdjustWindow*>(w); a && a->isVisible())
                adjust = a;
        QVERIFY(adjust);
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_正在调整的值班岗位"))->text(),
                 QStringLiteral("正在修改〖检验夜班→2026年8月2日〗值班记录"));
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_原值班人员"))->text(), QStringLiteral("乙"));
        adjust->personList()->setCurrentIndex(2);
        adjust->personList()->hidePopup();
        QCOMPARE(env.last().text, QStringLiteral("你成功调整了〖检验夜班→2026年8月2日〗值班记录！"));
        QCOMPARE(grid->text(5, 0), QStringLiteral("丙"));
        QCOMPARE(grid->text(4, 0), QStringLiteral("2"));
        Database db(QStringLiteral("check"));
        db.open(Paths::databaseFile());
        QCOMPARE(
            db.value(QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 日期='2026-08-02' AND 值班岗位ID=1"))
                .toInt(),
            3);

        // A printed month: the PDF is written.
        const QString pdf = env.dir.filePath(QStringLiteral("month.pdf"));
        QVERIFY(main.recordsPage()->writePdf(pdf));
        QVERIFY(main.recordsPage()->calendarHtml().contains(QStringLiteral("丙")));

        // Delete the month: Cancel keeps it, OK removes it and its node.
        env.answers = {MessageBox::Cancel};
        main.recordsPage()->deleteMonth();
        QCOMPARE(env.last().text,
                 QStringLiteral("你确认要删除2026年8月〖检验夜班〗的值班记录吗，删除后将不能恢复?"));
        QCOMPARE(monthNode->childCount(), 2);
        main.recordsPage()->deleteMonth();
        QCOMPARE(env.last().text, QStringLiteral("2026年8月〖检验夜班〗的值班记录删除成功!"));
        QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示;"));
        QCOMPARE(monthNode->childCount(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=1")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=2")).toInt(), 31);
    }
};

QTEST_MAIN(SchedulingTest)
#include "tst_scheduling.moc"
