#include "TestSupport.h"
#include "app/DutySettingsWindow.h"
#include "masterdata/PostsPage.h"
#include "masterdata/RotationPage.h"
#include "masterdata/MasterDataStore.h"
#include "masterdata/StaffWindow.h"
#include "storage/IniFile.h"
#include "ui/CellGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

class MasterDataTest : public QObject {
    Q_OBJECT

    static void type(QWidget* w, const QString& name, const QString& text) {
        auto* e = child<QLineEdit>(w, name);
        e->clear();
        e->insert(text);
    }
    static void click(QWidget* w, const QString& name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    static void tickPosts(QWidget* w, const QList<int>& rows) {
        auto* list = child<QListWidget>(w, QStringLiteral("选择列表框1"));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    static void addPerson(StaffWindow& w, const QString& name, const QList<int>& posts,
                          const QString& coefficient = QStringLiteral("1")) {
        type(&w, QStringLiteral("编辑框_姓名"), name);
        type(&w, QStringLiteral("编辑框_系数"), coefficient);
        type(&w, QStringLiteral("编辑框_固定补贴"), QStringLiteral("100"));
        tickPosts(&w, posts);
        click(&w, QStringLiteral("超级按钮_添加记录"));
    }

private slots:
    void staffAddModifyDelete() {
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->text(0, 9), QStringLiteral("所参与的值班岗位"));
        click(&w, QStringLiteral("超级按钮_修改记录")); // no row: nothing
        QVERIFY(env.shown.isEmpty());

        addPerson(w, QStringLiteral("O'Brien"), {1, 4});
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录成功"));
        QVERIFY(child<QCheckBox>(&w, QStringLiteral("选择框2"))
                    ->isChecked()); // ticking a post ticks the duty box
        addPerson(w, QStringLiteral("王伟"), {1});
        addPerson(w, QStringLiteral("王伟"), {1});
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->text(1, 1), QStringLiteral("O'Brien"));
        QCOMPARE(grid->text(1, 9), QStringLiteral("急诊检验、周末白班"));
        QVERIFY(grid->checked(1, 7));

        // A number field that is no number writes nothing.
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("1.2.3"));
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录失败"));
        QCOMPARE(grid->rowCount(), 4);

        // Ticking the duty box without posts is refused.
        tickPosts(&w, {});
        child<QCheckBox>(&w, QStringLiteral("选择框2"))->setChecked(true);
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text, QStringLiteral("请选择你参与的具体的值班岗位信息!"));

        Database db(QStringLiteral("check"));
        db.open(Paths::databaseFile());
        MasterDataStore store(db);
        QVERIFY(store.saveRotation(2, QStringLiteral("O'Brien"), QStringLiteral("1")));
        QVERIFY(store.saveRotation(3, QStringLiteral("x"), QStringLiteral("9")));
        QVERIFY(store.saveRotation(5, QStringLiteral("O'Brien"), QStringLiteral("1")));

        // Unchanged posts: no order is wiped and no notice shown.
        grid->setCursor(2, 1);
        grid->setCursor(1, 1);
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("1.5"));
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("科室人员相关信息修改成功!")});
        QVERIFY(store.rotation(2).isSet());
        QCOMPARE(grid->text(1, 4), QStringLiteral("1.5"));

        // Moving from posts 2 and 5 to 2 and 3: the orders of 2, 3 and 5 are wiped, nothing else.
        grid->setCursor(1, 1);
        tickPosts(&w, {1, 2});
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.shown.first().title, QStringLiteral("信息："));
        QCOMPARE(env.shown.first().flag, 0);
        QVERIFY(!store.rotation(2).isSet() && !store.rotation(3).isSet() && !store.rotation(5).isSet());
        QCOMPARE(store.postIdsOf(grid->text(1, 10).toInt()), QStringLiteral("23"));

        // Delete asks first; Cancel keeps the person.
        grid->setCursor(2, 1);
        env.answers = {MessageBox::Cancel};
        click(&w, QStringLiteral("超级按钮_删除记录"));
        QCOMPARE(env.last().text, QStringLiteral("你是否真的要删除〖王伟〗的相关信息?"));
        QCOMPARE(grid->rowCount(), 4);
        grid->setCursor(2, 1);
        click(&w, QStringLiteral("超级按钮_删除记录"));
        QCOMPARE(env.last().text, QStringLiteral("〖王伟〗的相关信息删除成功!"));
        QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示;"));
        QCOMPARE(grid->rowCount(), 3);

        QTest::mouseClick(child<QWidget>(&w, QStringLiteral("单选框_仅显示停用人员")), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCOMPARE(grid->rowCount(), 1);
    }

    void settingsOpeningAndPosts() {
        TestEnv env;
        {
            DutySettingsWindow w(env.context(), QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
            QCOMPARE(w.windowTitle(), QStringLiteral("值班顺序设置"));
            QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_主标题"))->text(),
                     QStringLiteral("值班顺序设置"));
            QCOMPARE(child<QTabWidget>(&w, QStringLiteral("高级选择夹2"))->currentIndex(), 1);
            auto* years = child<QComboBox>(&w, QStringLiteral("组合框_年度"));
            QCOMPARE(years->count(), 10);
            QCOMPARE(years->currentText().toInt(), QDate::currentDate().year());
            QCOMPARE(child<QComboBox>(&w, QStringLiteral("组合框_值班岗位"))->currentIndex(), -1);
        }
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_值班模式"));
        QCOMPARE(grid->rowCount(), 10); // all nine posts without the setting
        grid->setCursor(3, 1);
        type(&w, QStringLiteral("编辑框_值班岗位"), QStringLiteral("夜班 'A'"));
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("25.5"));
        child<QCheckBox>(&w, QStringLiteral("选择框_启用否"))->setChecked(false);
        child<QPlainTextEdit>(&w, QStringLiteral("编辑框_注意事项"))
            ->setPlainText(QStringLiteral("第一行\n第二行"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        QCOMPARE(grid->text(3, 1), QStringLiteral("夜班 'A'"));
        QCOMPARE(grid->text(3, 2), QStringLiteral("25.5"));
        QVERIFY(!grid->checked(3, 5));
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("-"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改失败!"));
        grid->setCursor(1, 1);
        grid->setCursor(3, 1);
        QCOMPARE(child<QPlainTextEdit>(&w, QStringLiteral("编辑框_注意事项"))->toPlainText(),
                 QStringLiteral("第一行\n第二行"));
        QCOMPARE(child<QLineEdit>(&w, QStringLiteral("编辑框_值班费用"))->text(), QStringLiteral("25.5"));

        QTest::mouseClick(child<QCheckBox>(&w, QStringLiteral("选择框_显示控制")), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCOMPARE(readSetting(QStringLiteral("启用控制"), QStringLiteral("数值")), QStringLiteral("1"));
        QCOMPARE(grid->rowCount(), 6); // the delivered database enables six posts; one was just disabled
    }

    void rotationOrder() {
        TestEnv env;
        {
            StaffWindow staff(env.context());
            addPerson(staff, QStringLiteral("王伟"), {0});
            addPerson(staff, QStringLiteral("王伟"), {0});
            addPerson(staff, QStringLiteral("李娜"), {0, 1});
        }
        DutySettingsWindow w(env.context(), QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
        w.show();
        auto* grid = child<CellGrid>(w.rotationPage(), QStringLiteral("高级表格1"));
        auto* text = child<QPlainTextEdit>(w.rotationPage(), QStringLiteral("编辑框_值班顺序"));
        QCOMPARE(text->toPlainText(),
                 QStringLiteral("【检验夜班】还没设置排班顺序,请在排班列表中设置后选择〖保存值班人员顺序〗"));
        QCOMPARE(grid->rowCount(), 4);
        click(w.rotationPage(), QStringLiteral("按钮2")); // two different 王伟 can stand in one order
        QCOMPARE(env.last().text, QStringLiteral("你所设置值班人员排班顺序已成功保存!"));
        Database db(QStringLiteral("check"));
        db.open(Paths::databaseFile());
        MasterDataStore store(db);
        QCOMPARE(store.rotation(1).names, QStringLiteral("王伟→王伟→李娜"));
        QCOMPARE(store.rotation(1).ids, QStringLiteral("1→2→3"));

        // Choosing the same person twice is refused and changes nothing.
        QVERIFY(chooseFromList(grid, 3, 1, 0));
        QCOMPARE(grid->text(3, 1), QStringLiteral("王伟"));
        QCOMPARE(grid->text(3, 2), QStringLiteral("1"));
        click(w.rotationPage(), QStringLiteral("按钮2"));
        QCOMPARE(env.last().text, QStringLiteral("检测到重复的值班人员信息，请检查！"));
        QCOMPARE(store.rotation(1).ids, QStringLiteral("1→2→3"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班顺序")).toInt(), 1);
    }
};

QTEST_MAIN(MasterDataTest)
#include "tst_masterdata.moc"
