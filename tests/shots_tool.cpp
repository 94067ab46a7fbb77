/*
 * Seeds one department and saves pictures of the program's windows. Eight staff, one rotation and
 * four saved months of duties are written through MasterDataStore and DutyStore. The main window
 * is then driven into each state worth showing and grabbed to a PNG. Before every grab,
 * processEvents drains the queue so layout and painting have caught up. The run also writes one
 * month of records as a PDF. It then shows the login, about and staff windows and each page of the
 * duty settings window.
 */
#include "TestSupport.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "gui/app/AboutWindow.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/money/BonusPage.h"
#include "gui/money/FeePage.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/widgets/CellGrid.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before any widget exists, so every window built afterwards inherits this family and the
    // pictures don't depend on the system's default font.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(font);
    TestEnv env;
    {
        // The seeding connection lives only in this block and is destroyed before any window is
        // built.
        Database db(QStringLiteral("s"));
        // The pictures are of this department: a seed that fails stops the tool, saying why.
        const auto need = [&db](bool ok) {
            if (!ok)
                qFatal("seed: %s", qPrintable(db.lastError()));
        };
        need(db.open(Paths::database()));
        MasterDataStore st(db);
        const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏"};
        for (int i = 0; i < 8; ++i) {
            StaffRecord s;
            s.name = QString::fromUtf8(names[i]);
            s.duty = QStringLiteral("检验师");
            s.title = QStringLiteral("主管技师");
            // Coefficients cycle 1, 1.5, 2 (i=4: 4%3=1 gives 1.5), and allowances cycle 0, 100,
            // 200, 300.
            s.coefficient = 1 + i % 3 * 0.5;
            s.allowance = 100 * (i % 4);
            s.onDuty = true;
            s.bonus = true;
            // Odd-indexed people get "12" and even-indexed people get "1".
            s.postIds = i % 2 ? QStringLiteral("12") : QStringLiteral("1");
            need(st.addStaff(s));
        }
        need(st.saveRotation(1, QStringLiteral("张伟→王芳→李娜→刘洋→陈静→杨帆→赵磊→黄敏"),
                             QStringLiteral("1→2→3→4→5→6→7→8")));
        DutyStore d(db);
        bool a;
        QList<int> ids;
        // Thirty-one ids cycling 1 to 8: day 1 gets 1, and day 9 gets 1 again. The list suits
        // August, October and December, which all have 31 days.
        for (int i = 0; i < 31; ++i)
            ids << i % 8 + 1;
        need(d.saveMonth(1, 2026, 8, ids, &a));
        need(d.saveMonth(1, 2026, 12, ids, &a));
        need(d.saveMonth(2, 2026, 12, ids, &a));
        need(d.saveMonth(1, 2026, 10, ids, &a));
    }
    auto save = [](QWidget* w, const char* f) { w->grab().save(QString::fromLatin1("/tmp/shots/") + f); };
    MainWindow main(env.context());
    main.show();
    // Resizing after show() and then processing events lets the first picture be taken at this
    // size.
    main.resize(1366, 738);
    QApplication::processEvents();
    save(&main, "main_full.png");
    // A second picture of the same window after toggleSize.
    main.toggleSize();
    QApplication::processEvents();
    save(&main, "main_small.png");
    child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
    auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
    tree->expandAll();
    // Four levels down the expanded tree. The second picture below takes the third child at the
    // second level instead.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0)->child(0));
    QApplication::processEvents();
    child<CellGrid>(&main, QStringLiteral("高级表格_值班表格"))->setCursor(5, 3);
    QApplication::processEvents();
    save(&main, "calendar6.png");
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(2)->child(0));
    QApplication::processEvents();
    save(&main, "calendar_dec.png");
    main.recordsPage()->writePdf(QStringLiteral("/tmp/shots/month.pdf"));
    child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(2);
    // The radio button is checked in code, so compute() is called directly rather than waiting for
    // a click.
    main.feePage()->findChild<QRadioButton*>(QStringLiteral("单选框_今年"))->setChecked(true);
    main.feePage()->compute();
    QApplication::processEvents();
    save(&main, "fees.png");
    main.openEntry(QStringLiteral("奖金分配助手"));
    main.bonusPage()
        ->findChild<QLineEdit*>(QStringLiteral("编辑框_分配金额总计"))
        ->setText(QStringLiteral("10000"));
    main.bonusPage()->allocate();
    QApplication::processEvents();
    save(&main, "bonus.png");
    main.openEntry(QStringLiteral("软件使用帮助"));
    QApplication::processEvents();
    save(&main, "help.png");
    main.openEntry(QStringLiteral("访问朔岚网站"));
    QApplication::processEvents();
    save(&main, "web.png");
    LoginWindow login(env.context());
    login.show();
    QApplication::processEvents();
    save(&login, "login.png");
    AboutWindow about;
    about.show();
    QApplication::processEvents();
    save(&about, "about.png");
    StaffWindow staff(env.context());
    staff.show();
    QApplication::processEvents();
    save(&staff, "staff.png");
    for (int p = 0; p < 3; ++p) {
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::Page(p));
        w.show();
        if (p == 2) {
            auto* post = w.findChild<QComboBox*>(QStringLiteral("组合框_值班岗位"));
            post->setCurrentIndex(0);
            // setCurrentIndex alone doesn't emit activated, which Qt sends only for a user's
            // choice, so the signal is emitted by hand before the automatic schedule is run.
            emit post->activated(0);
            w.findChild<QPushButton*>(QStringLiteral("按钮_软件自动排班"))->click();
        }
        QApplication::processEvents();
        // The pictures are named settings0.png to settings2.png, one for each page.
        save(&w, QString::fromLatin1("settings%1.png").arg(p).toLatin1().constData());
    }
    // The event loop is never entered. Each picture depends only on the processEvents calls above.
    return 0;
}
