/*
 * Drives the main window's six-step start list through real clicks and window activation. The
 * helpers read the step buttons' texts, treating a leading ☑ as done, and raise the main window.
 * The first test checks that a step is ticked only once the main window is back in front, both
 * when the step is done in its own dialog and when data is written through a separate database
 * connection. The second checks that hiding the list survives reactivation and a new main window
 * on the same environment.
 */
#include "TestSupport.h"
#include "core/accounts/AccountStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "gui/app/MainWindow.h"

#include <QPointer>

namespace {
// Reads the texts of step buttons 1 to 6 in order, so entry i-1 belongs to step i.
QStringList stepTexts(MainWindow& main) {
    QStringList out;
    for (int i = 1; i <= 6; ++i)
        out << child<QPushButton>(&main, QStringLiteral("按钮_开始步骤_%1").arg(i))->text();
    return out;
}

// The step ticked, as the list shows it.
bool ticked(MainWindow& main, int step) {
    // value() returns an empty string for a step outside 1 to 6, so such a step reads as not
    // ticked.
    return stepTexts(main).value(step - 1).startsWith(QStringLiteral("☑"));
}

void bringToFront(MainWindow& main) {
    // The tests expect ticks to refresh when the main window comes to the front, so each check
    // waits until it is really active.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
}
} // namespace

class TestFirstSteps : public QObject {
    Q_OBJECT
private slots:
    void ticksAsTheDataComeIn();
    void hiddenForGood();
};

// A new department sees the six steps, none done. A step clicked opens its window; what is done there, or
// elsewhere meanwhile, is ticked when the main window comes back to the front.
void TestFirstSteps::ticksAsTheDataComeIn() {
    TestEnv env;
    MainWindow main(env.context());
    main.show();
    bringToFront(main);
    auto* panel = child<QFrame>(&main, QStringLiteral("外形框_开始步骤"));
    QVERIFY(panel->isVisible());
    QCOMPARE(
        stepTexts(main),
        (QStringList{QStringLiteral("☐  1. 修改初始密码"), QStringLiteral("☐  2. 设置单位名称"),
                     QStringLiteral("☐  3. 录入人员（或从Excel导入）"), QStringLiteral("☐  4. 设置值班岗位"),
                     QStringLiteral("☐  5. 设置值班顺序"), QStringLiteral("☐  6. 排第一个月")}));

    QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("按钮_开始步骤_3")), Qt::LeftButton);
    // The step button opens a modal window; the QPointer turns null once that window is deleted.
    QPointer<QWidget> staff = QApplication::activeModalWidget();
    QVERIFY(staff);
    QCOMPARE(staff->objectName(), QStringLiteral("StaffWindow"));
    auto* name = child<QLineEdit>(staff, QStringLiteral("编辑框_姓名"));
    name->setFocus();
    typeKeyByKey(name, QStringLiteral("刘洋"));
    for (const char* field : {"编辑框_系数", "编辑框_固定补贴"}) {
        auto* edit = child<QLineEdit>(staff, QString::fromUtf8(field));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("1"));
    }
    QTest::mouseClick(child<QPushButton>(staff, QStringLiteral("超级按钮_添加记录")), Qt::LeftButton);
    QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录成功"));
    // The record is saved but the list has not refreshed, because the main window has not been
    // raised again.
    QVERIFY(!ticked(main, 3));
    staff->close();
    // Polls until the staff window is gone, so the main window can be raised after it.
    QTRY_VERIFY(!staff);
    bringToFront(main);
    QTRY_VERIFY(ticked(main, 3));
    QVERIFY(!ticked(main, 2));

    // Steps done on another computer count as well.
    {
        // A separately named connection on the same database file writes the unit name and a
        // rotation outside the main window; the block ends it before the check.
        Database db(QStringLiteral("elsewhere"));
        QVERIFY(db.open(Paths::database()));
        QVERIFY(AccountStore(db).setUnitName(QStringLiteral("微生物室")));
        MasterDataStore store(db);
        QVERIFY(store.saveRotation(1, QStringLiteral("刘洋"), QStringLiteral("1")));
    }
    // Activating another widget first takes the front from main, so raising main again is a fresh
    // activation.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    bringToFront(main);
    QTRY_VERIFY(ticked(main, 2));
    QVERIFY(ticked(main, 5));
    QVERIFY(!ticked(main, 1));
    QVERIFY(!ticked(main, 4));
    QVERIFY(!ticked(main, 6));
    QVERIFY(panel->isVisible());
}

// "不再显示" hides the list, also the next time the program starts.
void TestFirstSteps::hiddenForGood() {
    TestEnv env;
    {
        MainWindow main(env.context());
        main.show();
        bringToFront(main);
        auto* panel = child<QFrame>(&main, QStringLiteral("外形框_开始步骤"));
        QVERIFY(panel->isVisible());
        QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("按钮_隐藏开始步骤")), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Coming back to the front must not show the list again.
        bringToFront(main);
        QVERIFY(!panel->isVisible());
    }
    // A second window on the same environment acts as the next start, so the hidden choice must be
    // stored outside the first window.
    MainWindow again(env.context());
    again.show();
    bringToFront(again);
    QVERIFY(!child<QFrame>(&again, QStringLiteral("外形框_开始步骤"))->isVisible());
}

// QTEST_MAIN creates a full QApplication, which these widgets and the activation waits need.
QTEST_MAIN(TestFirstSteps)
#include "tst_firststeps.moc"
