#include "TestSupport.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/storage/Clock.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/masterdata/PostsPage.h"
#include "gui/masterdata/RotationPage.h"
#include "gui/scheduling/DutyAdjustWindow.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/scheduling/SchedulePage.h"
#include "gui/widgets/CellGrid.h"
#include <QScrollBar>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBox>
#include <QTreeWidget>

class SchedulingTest : public QObject {
    Q_OBJECT

    // 甲 1, 乙 2, 丙 3 and two people called 王伟, 4 and 5. Post 1 (检验夜班) turns 甲, 乙, 丙; post 2
    // (急诊检验) turns 王伟 4, 甲, 王伟 5.
    static void seed() {
        Database db(QStringLiteral("seed"));
        static_cast<void>(db.open(Paths::database()));
        MasterDataStore store(db);
        for (const char* n : {"甲", "乙", "丙", "王伟", "王伟"}) {
            StaffRecord s;
            s.name = QString::fromUtf8(n);
            s.onDuty = true;
            s.postIds = QStringLiteral("12");
            QVERIFY2(store.addStaff(s), qPrintable(store.lastError()));
        }
        QVERIFY(store.saveRotation(1, QStringLiteral("甲→乙→丙"), QStringLiteral("1→2→3")));
        QVERIFY(store.saveRotation(2, QStringLiteral("王伟→甲→王伟"), QStringLiteral("4→1→5")));
    }
    static void saveMonth(int postId, int year, int month, const QList<int>& staffIds) {
        Database db(QStringLiteral("seedMonth"));
        static_cast<void>(db.open(Paths::database()));
        DutyStore store(db);
        bool already = false;
        QVERIFY(store.saveMonth(postId, year, month, staffIds, &already));
    }
    static QVariant dbValue(const QString& sql) {
        Database db(QStringLiteral("check"));
        static_cast<void>(db.open(Paths::database()));
        return db.value(sql);
    }
    static int savedPerson(int postId, const QString& date) {
        return dbValue(QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 值班岗位ID=%1 AND 日期='%2'")
                           .arg(postId)
                           .arg(date))
            .toInt();
    }
    static bool dbExec(const QString& sql) {
        Database db(QStringLiteral("change"));
        return db.open(Paths::database()) && db.exec(sql);
    }
    static int recordCount() { return dbValue(QStringLiteral("SELECT count(*) FROM 值班表")).toInt(); }
    static bool pick(QComboBox* box, const QString& text) { return chooseInCombo(box, box->findText(text)); }
    static void click(QWidget* w, const QString& name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }

    struct Page {
        SchedulePage* page;
        QComboBox *post, *year, *month, *person;
        CellGrid* grid;
    };
    static Page pageOf(DutySettingsWindow& w) {
        SchedulePage* p = w.schedulePage();
        return {p,
                child<QComboBox>(p, QStringLiteral("组合框_值班岗位")),
                child<QComboBox>(p, QStringLiteral("组合框_年度")),
                child<QComboBox>(p, QStringLiteral("组合框_月份")),
                child<QComboBox>(p, QStringLiteral("组合框_值班人员")),
                child<CellGrid>(p, QStringLiteral("高级表格_排班"))};
    }

private slots:
    void init() { Clock::setToday(QDate(2026, 5, 10)); }
    void cleanup() { Clock::setToday({}); }

    void buildSaveAndContinue() {
        TestEnv env;
        seed();
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const Page p = pageOf(w);

        click(p.page, QStringLiteral("按钮_保存排班记录")); // nothing built: refused, nothing written
        QVERIFY(env.last().text.contains(QStringLiteral("软件自动排班")));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(env.last().text, QStringLiteral("请选择需要排班的值班岗位!"));

        env.shown.clear();
        QVERIFY(pick(p.post, QStringLiteral("检验夜班")));
        QVERIFY(env.shown.isEmpty()); // no previous record: no message, first person proposed
        QCOMPARE(p.person->currentText(), QStringLiteral("甲"));
        QVERIFY(pick(p.person, QStringLiteral("乙")));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(p.grid->rowCount(), 2 + 31);
        QCOMPARE(p.grid->text(0, 0), QStringLiteral("2026年5月检验夜班值班情况表"));
        QCOMPARE(p.grid->text(2, 1), QStringLiteral("乙"));
        QCOMPARE(p.grid->text(4, 1), QStringLiteral("甲")); // day 3 wraps from the last person to the first
        QCOMPARE(p.grid->text(32, 1), QStringLiteral("乙"));
        QCOMPARE(p.grid->text(32, 2), QStringLiteral("2"));
        // Each day shows its weekday, whole, and the columns fit the grid's width.
        QCOMPARE(p.grid->text(2, 0), QStringLiteral("1 周五"));
        QCOMPARE(p.grid->text(32, 0), QStringLiteral("31 周日"));
        const QTableWidgetItem* day = p.grid->item(32, 0);
        QVERIFY(p.grid->visualItemRect(day).width() >
                QFontMetrics(day->font()).horizontalAdvance(day->text()));
        QCoreApplication::processEvents();
        int used = 0;
        for (int w : p.grid->columnWidths())
            used += w;
        const int room = p.grid->viewport()->width();
        QVERIFY2(used <= room, qPrintable(QStringLiteral("%1 of %2").arg(used).arg(room)));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(p.grid->rowCount(), 33); // a rebuild replaces the rows

        // Another person for day 2 through the drop-down.
        QVERIFY(chooseFromList(p.grid, 3, 1, 0));
        QCOMPARE(p.grid->text(3, 1), QStringLiteral("甲"));
        QCOMPARE(p.grid->text(3, 2), QStringLiteral("1"));

        // The day and ID cells take no typing: a key on them opens no editor and changes nothing.
        for (int col : {0, 2}) {
            const QModelIndex cell = p.grid->model()->index(4, col);
            QTest::mouseClick(p.grid->viewport(), Qt::LeftButton, {}, p.grid->visualRect(cell).center());
            QTest::keyClicks(p.grid, QStringLiteral("77"));
            QTest::keyClick(p.grid, Qt::Key_F2);
            QVERIFY(!p.grid->indexWidget(cell));
            QTest::keyClick(p.grid, Qt::Key_Return);
        }
        QCOMPARE(p.grid->text(4, 0), QStringLiteral("3 周日"));
        QCOMPARE(p.grid->text(4, 2), QStringLiteral("1"));

        // The grid was built for May: once July (as long as May) is chosen it cannot be saved, into either
        // month.
        QVERIFY(pick(p.month, QStringLiteral("7")));
        QCOMPARE(p.post->currentText(), QStringLiteral("检验夜班"));
        click(p.page, QStringLiteral("按钮_保存排班记录"));
        QVERIFY(env.last().text.contains(QStringLiteral("软件自动排班")));
        QCOMPARE(recordCount(), 0);
        QVERIFY(pick(p.month, QStringLiteral("5")));
        click(p.page, QStringLiteral("按钮_保存排班记录"));
        QCOMPARE(env.last().text, QStringLiteral("2026年5月检验夜班值班记录保存成功！"));
        QCOMPARE(recordCount(), 31);
        QCOMPARE(savedPerson(1, QStringLiteral("2026-05-02")), 1);
        QCOMPARE(savedPerson(1, QStringLiteral("2026-05-03")), 1);
        click(p.page, QStringLiteral("按钮_保存排班记录"));
        QVERIFY(env.last().text.contains(QStringLiteral("已有值班记录")));
        QCOMPARE(recordCount(), 31);

        // June continues after the 31st of May.
        QVERIFY(pick(p.month, QStringLiteral("6")));
        QCOMPARE(
            env.last().text,
            QStringLiteral("检验夜班【2026-5-31】值班人员〖乙〗\r\n\r\n电脑推算【2026-6-1】值班人员〖丙〗"));
        QCOMPARE(p.person->currentText(), QStringLiteral("丙"));
    }

    // January continues from the December before the year chosen, whichever of year and month changes last.
    void yearChangeProposesAfresh() {
        TestEnv env;
        seed();
        saveMonth(1, 2026, 12, QList<int>(31, 2));
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const Page p = pageOf(w);
        QVERIFY(pick(p.month, QStringLiteral("1")));
        QVERIFY(pick(p.post, QStringLiteral("检验夜班")));
        QCOMPARE(p.person->currentText(), QStringLiteral("甲")); // nothing on 2025-12-31
        QVERIFY(chooseInComboByKeys(p.year, p.year->findText(QStringLiteral("2027"))));
        QCOMPARE(
            env.last().text,
            QStringLiteral("检验夜班【2026-12-31】值班人员〖乙〗\r\n\r\n电脑推算【2027-1-1】值班人员〖丙〗"));
        QCOMPARE(p.person->currentText(), QStringLiteral("丙"));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(p.grid->text(0, 0), QStringLiteral("2027年1月检验夜班值班情况表"));
        QCOMPARE(p.grid->text(2, 1), QStringLiteral("丙"));
    }

    // Two people called 王伟 stand in post 2's order: each keeps their own days unless a user picks the
    // other one, and the drop-down tells them apart.
    void namesakesKeepTheirDays() {
        TestEnv env;
        seed();
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const Page p = pageOf(w);
        QVERIFY(pick(p.post, QStringLiteral("急诊检验")));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(p.grid->text(4, 1), QStringLiteral("王伟（ID 5）"));
        QCOMPARE(p.grid->text(4, 2), QStringLiteral("5"));

        // Day 3 (the second 王伟): the editor opens on him; Enter leaves it without a choice.
        doubleClickCell(p.grid, 4, 1);
        QComboBox* editor = cellEditor(p.grid, 4, 1);
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), QStringLiteral("王伟（ID 5）"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!cellEditor(p.grid, 4, 1));
        QCOMPARE(p.grid->text(4, 2), QStringLiteral("5"));

        // Day 1: the first 王伟 is replaced by the second one with the keyboard.
        doubleClickCell(p.grid, 2, 1);
        editor = cellEditor(p.grid, 2, 1);
        QVERIFY(editor);
        QVERIFY(chooseInComboByKeys(editor, 2));
        QTRY_VERIFY(!cellEditor(p.grid, 2, 1));
        QCOMPARE(p.grid->text(2, 1), QStringLiteral("王伟（ID 5）"));
        QCOMPARE(p.grid->text(2, 2), QStringLiteral("5"));

        click(p.page, QStringLiteral("按钮_保存排班记录"));
        QCOMPARE(env.last().text, QStringLiteral("2026年5月急诊检验值班记录保存成功！"));
        QCOMPARE(savedPerson(2, QStringLiteral("2026-05-01")), 5);
        QCOMPARE(savedPerson(2, QStringLiteral("2026-05-02")), 1);
        QCOMPARE(savedPerson(2, QStringLiteral("2026-05-03")), 5);
        QCOMPARE(savedPerson(2, QStringLiteral("2026-05-04")), 4);
    }

    // Days must point to people of the order who still exist: a person deleted from the staff stops the
    // build, and an order changed after the build stops the save, naming the day.
    void daysPointToPeopleOfTheOrder() {
        TestEnv env;
        seed();
        QVERIFY(dbExec(QStringLiteral("DELETE FROM 人员信息 WHERE ID=2")));
        DutySettingsWindow w(env.context(), QStringLiteral("软件自动排班"), DutySettingsWindow::ScheduleTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const Page p = pageOf(w);
        QVERIFY(pick(p.post, QStringLiteral("检验夜班")));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QVERIFY(env.last().text.startsWith(QStringLiteral("值班顺序中的〖乙〗没有对应的人员信息")));
        QCOMPARE(p.grid->rowCount(), 2);

        QVERIFY(pick(p.post, QStringLiteral("急诊检验")));
        click(p.page, QStringLiteral("按钮_软件自动排班"));
        QCOMPARE(p.grid->rowCount(), 33);
        {
            Database db(QStringLiteral("reorder"));
            static_cast<void>(db.open(Paths::database()));
            QVERIFY(MasterDataStore(db).saveRotation(2, QStringLiteral("王伟→甲"), QStringLiteral("4→1")));
        }
        click(p.page, QStringLiteral("按钮_保存排班记录"));
        QCOMPARE(env.last().text,
                 QStringLiteral(
                     "2026年5月3日的值班人员〖王伟（ID 5）〗不在〖急诊检验〗的值班顺序中，本月没有保存，"
                     "请重新选择该日的值班人员！"));
        QCOMPARE(recordCount(), 0);
    }

    // The rotation page keeps each place's person by ID: leaving a namesake's drop-down unchosen keeps him,
    // and the ID column takes no typing.
    void rotationPageKeepsNamesakes() {
        TestEnv env;
        seed();
        DutySettingsWindow w(env.context(), QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* post = child<QComboBox>(w.rotationPage(), QStringLiteral("组合框1"));
        auto* grid = child<CellGrid>(w.rotationPage(), QStringLiteral("高级表格1"));
        QVERIFY(pick(post, QStringLiteral("急诊检验")));
        QCOMPARE(grid->rowCount(), 4);

        doubleClickCell(grid, 3, 1);
        QComboBox* editor = cellEditor(grid, 3, 1);
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), QStringLiteral("王伟（ID 5）"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_VERIFY(!cellEditor(grid, 3, 1));
        const QModelIndex id = grid->model()->index(1, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(id).center());
        QTest::keyClicks(grid, QStringLiteral("77"));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->indexWidget(id));
        QCOMPARE(grid->text(1, 2), QStringLiteral("4"));

        QTest::mouseClick(child<QPushButton>(w.rotationPage(), QStringLiteral("按钮2")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("你所设置值班人员排班顺序已成功保存!"));
        QCOMPARE(dbValue(QStringLiteral("SELECT ID顺序 FROM 值班顺序 WHERE 值班岗位=2")).toString(),
                 QStringLiteral("4→1→5"));

        // Picking the first 王伟 for the third place makes him stand twice: refused.
        QVERIFY(chooseFromList(grid, 3, 1, 0));
        QCOMPARE(grid->text(3, 1), QStringLiteral("王伟"));
        QCOMPARE(grid->text(3, 2), QStringLiteral("4"));
        QTest::mouseClick(child<QPushButton>(w.rotationPage(), QStringLiteral("按钮2")), Qt::LeftButton);
        QCOMPARE(env.last().text, QStringLiteral("检测到重复的值班人员信息，请检查！"));
    }

    void recordsBrowser() {
        TestEnv env;
        seed();
        QList<int> aug;
        for (int d = 1; d <= 31; ++d)
            aug << (d - 1) % 3 + 1;
        saveMonth(1, 2026, 8, aug); // starts on a Saturday
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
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

        // Day details: a cursor move by key, then a click.
        grid->setCursor(4, 1);
        QTest::keyClick(grid, Qt::Key_Left); // Sunday 2 August
        QCOMPARE(grid->text(0, 0), QStringLiteral("2026-8-2   农历：丙午年(马)六月二十  值班：乙"));
        QVERIFY(grid->toolTip().startsWith(QStringLiteral("检验科〖2026-8-2〗值班情况\r\n")));
        QVERIFY(grid->toolTip().contains(QStringLiteral("\r\n检验夜班:乙\r\n")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(5, 0)).center());
        QVERIFY(grid->toolTip().contains(
            QStringLiteral("\r\n  1、检验夜班:乙\r\n\r\n  2、急诊检验:王伟（ID 4）\r\n")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 0)).center()); // before the 1st
        QCOMPARE(grid->text(0, 0), QStringLiteral("2026-8-2   农历：丙午年(马)六月二十  值班：乙"));

        const QString pdf = env.dir.filePath(QStringLiteral("month.pdf"));
        QVERIFY(main.recordsPage()->writePdf(pdf));
        QVERIFY(main.recordsPage()->calendarHtml().contains(QStringLiteral("甲")));
    }

    // Two people called 王伟 on one post's month: every place the calendar names them tells them apart,
    // the cells, the day details, and the page printed; a name no one else holds stays plain.
    void recordsCalendarNamesakes() {
        TestEnv env;
        seed();
        QList<int> aug;
        for (int d = 1; d <= 31; ++d)
            aug << (d == 3 ? 1 : d % 2 ? 4 : 5);
        saveMonth(2, 2026, 8, aug); // 1 August is a Saturday
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        QTreeWidgetItem* monthNode = tree->topLevelItem(0)->child(0)->child(0);
        monthNode->parent()->setExpanded(true);
        monthNode->setExpanded(true);
        QTreeWidgetItem* postNode = monthNode->child(0);
        QCOMPARE(postNode->text(0), QStringLiteral("急诊检验"));
        tree->scrollToItem(postNode);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(postNode).center());
        QCOMPARE(main.recordsPage()->displayedPostId(), 2);
        auto* grid = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));
        QCOMPARE(grid->text(3, 6), QStringLiteral("王伟（ID 4）")); // 1st
        QCOMPARE(grid->text(5, 0), QStringLiteral("王伟（ID 5）")); // 2nd
        QCOMPARE(grid->text(5, 1), QStringLiteral("甲"));           // 3rd

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(5, 0)).center());
        QVERIFY(grid->text(0, 0).endsWith(QStringLiteral("值班：王伟（ID 5）")));
        QVERIFY(grid->toolTip().contains(QStringLiteral("急诊检验:王伟（ID 5）")));

        const QString html = main.recordsPage()->calendarHtml();
        QCOMPARE(html.count(QStringLiteral("王伟（ID 4）")), 15);
        QCOMPARE(html.count(QStringLiteral("王伟（ID 5）")), 15);
    }

    // The person picked in DutyAdjustWindow is the person saved, once, with one message; the window closes
    // once. Post 2's order holds two people called 王伟.
    void adjustDay_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    void adjustDay() {
        QFETCH(bool, byKeys);
        TestEnv env;
        seed();
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0)->child(0));
        auto* grid = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));

        doubleClickCell(grid, 4, 0); // the day number of Sunday 2 August
        QPointer<DutyAdjustWindow> adjust = topLevel<DutyAdjustWindow>();
        QVERIFY(adjust);
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_正在调整的值班岗位"))->text(),
                 QStringLiteral("正在修改〖急诊检验→2026年8月2日〗值班记录"));
        // The two 王伟 are told apart wherever the window names them.
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_原值班人员"))->text(),
                 QStringLiteral("王伟（ID 4）"));
        auto* label = child<QLabel>(adjust, QStringLiteral("标签_调整后值班人员"));
        QComboBox* list = adjust->personList();
        QVERIFY(!list->isVisible());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("王伟（ID 4）"));
        QCOMPARE(list->itemText(1), QStringLiteral("甲"));
        QCOMPARE(list->itemText(2), QStringLiteral("王伟（ID 5）"));
        QTest::mouseDClick(label, Qt::LeftButton);
        QVERIFY(list->isVisible());

        // A popup closed with Esc chooses nobody and says nothing.
        env.shown.clear();
        QVERIFY(openPopup(list));
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 4);

        QVERIFY(byKeys ? chooseInComboByKeys(list, 2) : chooseInCombo(list, 2));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("你成功调整了〖急诊检验→2026年8月2日〗值班记录！")});
        QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 5);
        QCOMPARE(grid->text(5, 0), QStringLiteral("王伟（ID 5）"));
        QCOMPARE(grid->text(4, 0), QStringLiteral("2"));
        QTRY_VERIFY(adjust.isNull());

        // Another person: the day's cell and the caption above the calendar name the new one at once.
        doubleClickCell(grid, 4, 0);
        adjust = topLevel<DutyAdjustWindow>();
        QVERIFY(adjust);
        QTest::mouseDClick(child<QLabel>(adjust, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
        QVERIFY(byKeys ? chooseInComboByKeys(adjust->personList(), 1)
                       : chooseInCombo(adjust->personList(), 1));
        QCOMPARE(grid->text(5, 0), QStringLiteral("甲"));
        QVERIFY2(grid->text(0, 0).endsWith(QStringLiteral("值班：甲")), qPrintable(grid->text(0, 0)));
        QTRY_VERIFY(adjust.isNull());
    }

    // Choosing saves at once, so nothing but an entry taken from the opened list may choose: the wheel over
    // the closed box, the keys that step through a closed box and a typed name save nothing and say nothing.
    void adjustOnlyFromTheOpenList_data() {
        QTest::addColumn<int>("wheel");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::newRow("one notch down") << -1 << 0 << QString();
        QTest::newRow("two notches down") << -2 << 0 << QString();
        QTest::newRow("Down") << 0 << int(Qt::Key_Down) << QString();
        QTest::newRow("Up") << 0 << int(Qt::Key_Up) << QString();
        QTest::newRow("PageDown") << 0 << int(Qt::Key_PageDown) << QString();
        QTest::newRow("End") << 0 << int(Qt::Key_End) << QString();
        QTest::newRow("a typed name") << 0 << 0 << QStringLiteral("甲");
    }
    void adjustOnlyFromTheOpenList() {
        QFETCH(int, wheel);
        QFETCH(int, key);
        QFETCH(QString, typed);
        TestEnv env;
        seed();
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        DutyAdjustWindow w(env.context(), 2, QStringLiteral("急诊检验"), QDate(2026, 8, 2),
                           QStringLiteral("王伟"));
        QSignalSpy adjusted(&w, &DutyAdjustWindow::adjusted);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseDClick(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
        QComboBox* list = w.personList();
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(!list->view()->isVisible());
        if (wheel != 0)
            turnWheel(list, wheel);
        if (key != 0)
            QTest::keyClick(list, Qt::Key(key));
        if (!typed.isEmpty())
            typeKeyByKey(list, typed);
        // A key opens the list instead, where Esc leaves it without a choice.
        if (list->view()->isVisible())
            QTest::keyClick(list->view(), Qt::Key_Escape);
        QVERIFY(!list->view()->isVisible());
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(adjusted.size(), 0);
        QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 4);
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员"))->text(), QString());

        // The list opened by such a key takes a choice made inside it.
        if (key != 0) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key(key));
            QAbstractItemView* view = list->view();
            QVERIFY(view->isVisible());
            QTest::keyClick(view, Qt::Key_Home);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
            QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 1);
            QCOMPARE(adjusted.size(), 1);
            QCOMPARE(adjusted.first().at(0).toString(), QStringLiteral("甲"));
        }
    }

    // Another computer changes the day while the window is open, or before it opens (the calendar then
    // shows the old person): the window shows what the day holds, refuses to overwrite the newer change and
    // says who is on the day now; a second choice, made knowing it, is saved.
    void adjustDayChangedElsewhere() {
        TestEnv env;
        seed();
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        const QString jia =
            QStringLiteral("UPDATE 值班表 SET 人员信息ID=(SELECT ID FROM 人员信息 WHERE 姓名='甲') "
                           "WHERE 值班岗位ID=2 AND 日期='2026-08-02'");
        const int jiaId = dbValue(QStringLiteral("SELECT ID FROM 人员信息 WHERE 姓名='甲'")).toInt();
        {
            DutyAdjustWindow w(env.context(), 2, QStringLiteral("急诊检验"), QDate(2026, 8, 2),
                               QStringLiteral("王伟"));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(dbExec(jia)); // the other computer, after this window read the day
            QTest::mouseDClick(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
            QVERIFY(chooseInCombo(w.personList(), 2)); // 王伟 (ID 5)
            QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), jiaId);
            QVERIFY2(env.last().text.contains(QStringLiteral("现在的值班人员是“甲”，本次没有修改")),
                     qPrintable(env.last().text));
            QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_原值班人员"))->text(), QStringLiteral("甲"));
            QVERIFY(w.isVisible());
            QTest::mouseDClick(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
            QVERIFY(chooseInCombo(w.personList(), 2));
            QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 5);
            QCOMPARE(env.last().text, QStringLiteral("你成功调整了〖急诊检验→2026年8月2日〗值班记录！"));
        }
        QVERIFY(dbExec(jia));
        DutyAdjustWindow stale(env.context(), 2, QStringLiteral("急诊检验"), QDate(2026, 8, 2),
                               QStringLiteral("王伟"));
        QCOMPARE(child<QLabel>(&stale, QStringLiteral("标签_原值班人员"))->text(), QStringLiteral("甲"));
    }

    // Closing the window chooses nobody, and a person deleted since the order was set cannot be chosen.
    void adjustWindowRefusals() {
        TestEnv env;
        seed();
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        QVERIFY(dbExec(QStringLiteral("DELETE FROM 人员信息 WHERE ID=5")));
        AppContext context = env.context();
        {
            DutyAdjustWindow w(context, 2, QStringLiteral("急诊检验"), QDate(2026, 8, 2),
                               QStringLiteral("王伟"));
            w.show();
            QTest::mouseDClick(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
            QVERIFY(openPopup(w.personList()));
            QTest::keyClick(w.personList()->view(), Qt::Key_Escape);
            QVERIFY(w.close());
        }
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 4);

        DutyAdjustWindow w(context, 2, QStringLiteral("急诊检验"), QDate(2026, 8, 2), QStringLiteral("王伟"));
        w.show();
        QTest::mouseDClick(child<QLabel>(&w, QStringLiteral("标签_调整后值班人员")), Qt::LeftButton);
        QVERIFY(chooseInCombo(w.personList(), 2));
        QVERIFY(env.last().text.startsWith(QStringLiteral("〖王伟（ID 5）〗没有对应的人员信息")));
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(savedPerson(2, QStringLiteral("2026-08-02")), 4);
        QVERIFY(w.isVisible());
    }

    // After a month is deleted the calendar shows the post's nearest remaining month, and every later
    // action is about that month; with no month left the calendar is empty and nothing is printed.
    void deleteMonthMovesToANeighbour() {
        TestEnv env;
        seed();
        saveMonth(1, 2026, 3, QList<int>(31, 3));
        saveMonth(1, 2026, 7, QList<int>(31, 1));
        saveMonth(1, 2026, 8, QList<int>(31, 2));
        saveMonth(2, 2026, 8, QList<int>(31, 4));
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        auto* grid = child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"));
        auto* title = child<QLabel>(&main, QStringLiteral("标签_值班标签"));
        RecordsPage* records = main.recordsPage();
        QMenu* menu = records->postMenu();
        QTreeWidgetItem* year = tree->topLevelItem(0)->child(0);
        QCOMPARE(year->childCount(), 3);

        // Right-click 8月/检验夜班, then its menu's one item, with OK (Cancel first keeps everything).
        const auto deleteByMenu = [&](QTreeWidgetItem* node) {
            year->setExpanded(true);
            node->parent()->setExpanded(true);
            const QPoint at = tree->visualItemRect(node).center();
            QContextMenuEvent press(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &press);
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        };
        env.answers = {MessageBox::Cancel};
        deleteByMenu(year->child(2)->child(0));
        QCOMPARE(env.last().text,
                 QStringLiteral("你确认要删除2026年8月〖检验夜班〗的值班记录吗，删除后将不能恢复?"));
        QCOMPARE(year->child(2)->childCount(), 2);
        QCOMPARE(title->text(), QStringLiteral("2026年8月检验夜班值班安排表"));

        deleteByMenu(year->child(2)->child(0));
        QCOMPARE(env.last().text, QStringLiteral("2026年8月〖检验夜班〗的值班记录删除成功!"));
        QCOMPARE(year->child(2)->childCount(), 1);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=2")).toInt(), 31);
        // July is nearer than March: tree, calendar and title agree on it.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("检验夜班"));
        QCOMPARE(tree->currentItem()->parent()->text(0), QStringLiteral("7月"));
        QCOMPARE(title->text(), QStringLiteral("2026年7月检验夜班值班安排表"));
        QCOMPARE(records->displayedMonthStart(), QDate(2026, 7, 1));
        QCOMPARE(grid->text(3, 3), QStringLiteral("甲")); // 1 July, a Wednesday

        // A day of the month shown is adjusted on the post shown.
        doubleClickCell(grid, 3, 3);
        QPointer<DutyAdjustWindow> adjust = topLevel<DutyAdjustWindow>();
        QVERIFY(adjust);
        QCOMPARE(child<QLabel>(adjust, QStringLiteral("标签_正在调整的值班岗位"))->text(),
                 QStringLiteral("正在修改〖检验夜班→2026年7月1日〗值班记录"));
        adjust->close();
        QTRY_VERIFY(adjust.isNull());

        deleteByMenu(tree->currentItem());
        deleteByMenu(tree->currentItem()); // then March, the last month of the post
        QCOMPARE(env.last().text, QStringLiteral("2026年3月〖检验夜班〗的值班记录删除成功!"));
        QCOMPARE(title->text(), QStringLiteral("2026年3月检验夜班已无值班记录"));
        QCOMPARE(records->displayedPostId(), 0);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(year->childCount(), 1); // months without records are gone from the tree
        QVERIFY(!records->writePdf(env.dir.filePath(QStringLiteral("deleted.pdf"))));
        QCOMPARE(recordCount(), 31);
    }

    // The duty settings window reads its pages together in one read transaction, which neither writes nor
    // waits for a writer: it opens filled in a view-only session, and while another connection holds an
    // unfinished write it shows what was committed.
    void dutySettingsOpensWithItsData_data() {
        QTest::addColumn<bool>("viewOnly");
        QTest::newRow("view-only session") << true;
        QTest::newRow("another connection writing") << false;
    }
    void dutySettingsOpensWithItsData() {
        QFETCH(bool, viewOnly);
        TestEnv env;
        seed();
        Database writer(QStringLiteral("writer"));
        QVERIFY(writer.open(env.context()));
        if (!viewOnly) {
            QVERIFY(
                writer.exec(writer.onServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(writer.exec(QStringLiteral("UPDATE 值班岗位 SET 值班岗位='改名中' WHERE ID=1")));
        }
        AppContext context = env.context();
        context.viewOnly = viewOnly;
        {
            DutySettingsWindow w(context, QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
            auto* posts = child<CellGrid>(w.postsPage(), QStringLiteral("高级表格_值班模式"));
            QCOMPARE(posts->rowCount(), 10); // the heading and the nine posts
            QCOMPARE(posts->text(1, 1), QStringLiteral("检验夜班"));
            auto* order = child<CellGrid>(w.rotationPage(), QStringLiteral("高级表格1"));
            QCOMPARE(order->rowCount(), 4);
            QCOMPARE(order->text(1, 1), QStringLiteral("甲"));
            QCOMPARE(order->text(3, 1), QStringLiteral("丙"));
        }
        if (!viewOnly)
            QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
    }

    // Only the newest year comes with its months; an older one reads them when it is opened, by its arrow
    // or from the keyboard, and stays open when the records are shown again. A month deleted moves the
    // calendar to the post's nearest month even when that lies in a year not opened yet.
    void recordsTreeFillsYearsWhenOpened() {
        TestEnv env;
        seed();
        saveMonth(1, 2024, 11, QList<int>(30, 1));
        saveMonth(2, 2025, 3, QList<int>(31, 4));
        saveMonth(1, 2026, 2, QList<int>(28, 2));
        MainWindow main(env.context());
        main.resize(1200, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        menu->setCurrentIndex(1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        QTRY_VERIFY(tree->isVisible());
        QTreeWidgetItem* root = tree->topLevelItem(0);
        const auto years = [&root] {
            QStringList out;
            for (int i = 0; i < root->childCount(); ++i)
                out << QStringLiteral("%1:%2").arg(root->child(i)->text(0)).arg(root->child(i)->childCount());
            return out;
        };
        QCOMPARE(years(), (QStringList{QStringLiteral("2024年:0"), QStringLiteral("2025年:0"),
                                       QStringLiteral("2026年:1")}));
        QCOMPARE(root->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

        // The arrow in front of 2025.
        QTreeWidgetItem* y2025 = root->child(1);
        const QRect r = tree->visualItemRect(y2025);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - tree->indentation() / 2, r.center().y()));
        QVERIFY(y2025->isExpanded());
        QCOMPARE(y2025->childCount(), 1);
        QCOMPARE(y2025->child(0)->text(0), QStringLiteral("3月"));
        QCOMPARE(y2025->child(0)->child(0)->text(0), QStringLiteral("急诊检验"));
        QCOMPARE(root->child(0)->childCount(), 0);

        // By keys: 2024 opened with Right, then 2026's February post chosen.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Home);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem(), root->child(0));
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(root->child(0)->childCount(), 1);
        QVERIFY(root->child(0)->isExpanded());
        QTest::keyClick(tree, Qt::Key_Left); // closed again: not opened when the records come back
        for (int i = 0; i < 3; ++i)          // 2025, its 3月, 2026
            QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("2026年"));
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        auto* title = child<QLabel>(&main, QStringLiteral("标签_值班标签"));
        QCOMPARE(title->text(), QStringLiteral("2026年2月检验夜班值班安排表"));

        // Back to the records: 2024 was closed and is read afresh only when opened again.
        menu->setCurrentIndex(0);
        menu->setCurrentIndex(1);
        root = tree->topLevelItem(0);
        QCOMPARE(years(), (QStringList{QStringLiteral("2024年:0"), QStringLiteral("2025年:1"),
                                       QStringLiteral("2026年:1")}));
        QVERIFY(root->child(1)->isExpanded());
        QVERIFY(root->child(2)->isExpanded());
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("检验夜班"));
        QCOMPARE(title->text(), QStringLiteral("2026年2月检验夜班值班安排表"));

        // Deleting 2026-02 of 检验夜班 leaves the post only 2024-11, in the year not read yet.
        const QPoint at = tree->visualItemRect(tree->currentItem()).center();
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &press);
        QMenu* postMenu = main.recordsPage()->postMenu();
        QTRY_VERIFY(postMenu->isVisible());
        QTest::keyClick(postMenu, Qt::Key_Down);
        QTest::keyClick(postMenu, Qt::Key_Return);
        QCOMPARE(env.last().text, QStringLiteral("2026年2月〖检验夜班〗的值班记录删除成功!"));
        QCOMPARE(years(), (QStringList{QStringLiteral("2024年:1"), QStringLiteral("2025年:1")}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("检验夜班"));
        QCOMPARE(tree->currentItem()->parent()->text(0), QStringLiteral("11月"));
        QCOMPARE(title->text(), QStringLiteral("2024年11月检验夜班值班安排表"));
        QCOMPARE(main.recordsPage()->displayedMonthStart(), QDate(2024, 11, 1));
    }
};

QTEST_MAIN(SchedulingTest)
#include "tst_scheduling.moc"
