// Windows as they stand on a 1366 × 768 screen, the smallest the department's computers have: no text is cut,
// in the grids or beside them, with the system font or one step larger, and a month of the single-post rota
// shows all its days at once.
#include "TestSupport.h"
#include "core/masterdata/MasterDataStore.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/masterdata/StaffWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

namespace {
const QString kLongName = QStringLiteral("欧阳慕容司马上官雪");
const QString kLongUnit = QStringLiteral("第一人民医院医学检验与病理诊断中心");

// Every visible label, button, tick box and drop-down of the window that is smaller than its text needs.
QStringList cutControls(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        QSize need;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            need = l->wordWrap() ? QSize(0, l->heightForWidth(l->width())) : l->sizeHint();
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QGroupBox*>(w)) {
            if (qobject_cast<QAbstractButton*>(w) && qobject_cast<QAbstractButton*>(w)->text().isEmpty())
                continue;
            need = w->minimumSizeHint().expandedTo(qobject_cast<QGroupBox*>(w) ? QSize() : w->sizeHint());
        } else {
            continue;
        }
        if (w->width() < need.width() || w->height() < need.height())
            cut << QStringLiteral("%1 %2×%3 < %4×%5")
                       .arg(w->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    }
    return cut;
}

// Every cell of the grid whose text is wider than its column (or its merged columns) or taller than its row.
QStringList cutCells(const CellGrid* grid) {
    QStringList cut;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* it = grid->item(r, c);
            if (!it || it->text().isEmpty() || grid->isColumnHidden(c))
                continue;
            int width = 0;
            for (int s = c; s < c + grid->columnSpan(r, c); ++s)
                width += grid->columnWidth(s);
            const QFontMetrics fm(it->font());
            // The delegate keeps a few pixels clear on each side of the text.
            if (fm.horizontalAdvance(it->text()) + 6 > width || fm.height() > grid->rowHeight(r))
                cut << QStringLiteral("%1,%2 \"%3\" in %4×%5")
                           .arg(r)
                           .arg(c)
                           .arg(it->text())
                           .arg(width)
                           .arg(grid->rowHeight(r));
        }
    return cut;
}

bool onScreen(const QWidget* window) {
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

// The application font for one test row: the system's, or one step (a point) larger.
struct FontStep {
    explicit FontStep(bool larger) : kept(QApplication::font()) {
        QFont f = kept;
        f.setPointSizeF(f.pointSizeF() + (larger ? 1 : 0));
        QApplication::setFont(f);
    }
    ~FontStep() { QApplication::setFont(kept); }
    FontStep(const FontStep&) = delete;
    FontStep& operator=(const FontStep&) = delete;
    QFont kept;
};

void clickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}
} // namespace

class LayoutsTest : public QObject {
    Q_OBJECT

    // Five people on the first post, one of them with a long name; she is on every post.
    static void seed() {
        Database db(QStringLiteral("seed"));
        QVERIFY(db.open(Paths::database()));
        MasterDataStore store(db);
        QStringList names{kLongName};
        for (const char* n : {"张伟", "王芳", "李娜", "刘洋"})
            names << QString::fromUtf8(n);
        for (int i = 0; i < names.size(); ++i) {
            StaffRecord s;
            s.name = names[i];
            s.duty = QStringLiteral("主任医师兼科室副主任");
            s.title = QStringLiteral("主任技师");
            s.coefficient = 1.25;
            s.allowance = 1200;
            s.onDuty = true;
            s.bonus = true;
            s.postIds = i == 0 ? QStringLiteral("123456789") : QStringLiteral("1");
            QVERIFY2(store.addStaff(s), qPrintable(store.lastError()));
        }
        QVERIFY(store.saveRotation(1, names.join(QStringLiteral("→")), QStringLiteral("1→2→3→4→5")));
        QVERIFY(db.exec(QStringLiteral("UPDATE 单位名称 SET 单位名称=? WHERE ID=1"), {kLongUnit}));
    }

    static void fontSteps() {
        QTest::addColumn<bool>("larger");
        QTest::newRow("system font") << false;
        QTest::newRow("one step larger") << true;
    }

private slots:
    void staffWindow_data() { fontSteps(); }
    void staffWindow() {
        QFETCH(bool, larger);
        const FontStep font(larger);
        TestEnv env;
        seed();
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The described size is where it starts, unless the texts need more; it widens to show every column.
        if (!larger)
            QCOMPARE(w.height(), 476);
        QVERIFY(w.width() >= 851);
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->text(1, 1), kLongName);
        QVERIFY2(cutCells(grid).isEmpty(), qPrintable(cutCells(grid).join(QLatin1Char('\n'))));
        QVERIFY2(cutControls(&w).isEmpty(), qPrintable(cutControls(&w).join(QLatin1Char('\n'))));
        QVERIFY(onScreen(&w));
        if (!larger)
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    void dutySettingsPages_data() { fontSteps(); }
    void dutySettingsPages() {
        QFETCH(bool, larger);
        const FontStep font(larger);
        TestEnv env;
        seed();
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!larger)
            QCOMPARE(w.size(), QSize(638, 391));
        auto* tabs = child<QTabWidget>(&w, QStringLiteral("高级选择夹2"));
        for (int page = 0; page < 3; ++page) {
            clickTab(tabs, page);
            QWidget* shown = tabs->currentWidget();
            QVERIFY2(cutControls(&w).isEmpty(),
                     qPrintable(QString::number(page) + cutControls(&w).join(QLatin1Char('\n'))));
            const auto grids = shown->findChildren<CellGrid*>();
            QCOMPARE(grids.size(), 1);
            QVERIFY2(cutCells(grids[0]).isEmpty(), qPrintable(cutCells(grids[0]).join(QLatin1Char('\n'))));
        }

        // The rotation's grid shows the long name whole, and again once it is chosen for another place.
        clickTab(tabs, 1);
        auto* order = child<CellGrid>(tabs->widget(1), QStringLiteral("高级表格1"));
        QCOMPARE(order->text(1, 1), kLongName);
        QVERIFY(chooseFromList(order, 5, 1, 0));
        QCOMPARE(order->text(5, 1), kLongName);
        QVERIFY2(cutCells(order).isEmpty(), qPrintable(cutCells(order).join(QLatin1Char('\n'))));
        QVERIFY(order->horizontalScrollBar()->maximum() == 0);

        // A month of 31 days on the single-post rota: every day in sight at once, nothing cut, the window
        // still on the screen.
        clickTab(tabs, 2);
        QWidget* rota = tabs->widget(2);
        QVERIFY(chooseInCombo(child<QComboBox>(rota, QStringLiteral("组合框_月份")), 0));
        QVERIFY(chooseInCombo(child<QComboBox>(rota, QStringLiteral("组合框_值班岗位")), 0));
        QTest::mouseClick(child<QPushButton>(rota, QStringLiteral("按钮_软件自动排班")), Qt::LeftButton);
        auto* month = child<CellGrid>(rota, QStringLiteral("高级表格_排班"));
        QCOMPARE(month->rowCount(), 2 + 31);
        QVERIFY(!month->findItems(kLongName, Qt::MatchExactly).isEmpty());
        QVERIFY2(cutCells(month).isEmpty(), qPrintable(cutCells(month).join(QLatin1Char('\n'))));
        QVERIFY2(cutControls(&w).isEmpty(), qPrintable(cutControls(&w).join(QLatin1Char('\n'))));
        QVERIFY(onScreen(&w));
        QCOMPARE(month->horizontalScrollBar()->maximum(), 0);
        if (!larger) {
            QCOMPARE(month->verticalScrollBar()->maximum(), 0);
            const QRect last = month->visualItemRect(month->item(32, 1));
            QVERIFY(month->viewport()->rect().contains(last));
        }
    }

    // A long unit name in the records tree's root is shown whole; the tree scrolls sideways to it.
    void recordsTreeRoot() {
        TestEnv env;
        seed();
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        QAbstractButton* group = nullptr;
        for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
            if (b->text() == menu->itemText(1))
                group = b;
        QVERIFY(group);
        QTest::mouseClick(group, Qt::LeftButton);
        QTRY_COMPARE(menu->currentIndex(), 1);
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), kLongUnit + QStringLiteral("值班记录"));
        const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
        QVERIFY(needed > tree->viewport()->width()); // the name is longer than the tree is wide
        QVERIFY(tree->columnWidth(0) >= needed);
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    }
};

// The screen is set before the application starts: the offscreen platform's own is 800 × 600.
int main(int argc, char** argv) {
    QTemporaryDir config;
    QFile file(config.filePath(QStringLiteral("screen.json")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1366,"height":768,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0)
        qFatal("cannot write the screen's configuration");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    LayoutsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layouts.moc"
