// Opens the main window on a data folder, fills its heaviest pages (the newest month's calendar, ten years
// of fees, the bonus split) and prints the peak resident memory of the process in kilobytes.
#include "app/MainWindow.h"
#include "money/BonusPage.h"
#include "money/FeePage.h"
#include "storage/Paths.h"
#include "ui/MessageBox.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBox>
#include <QTreeWidget>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initResources();
    // The flag must be present and must not be the last argument. Otherwise the usage text is
    // printed and the program exits with status 2.
    const int i = QCoreApplication::arguments().indexOf(QStringLiteral("--data-dir"));
    if (i < 0 || i + 1 >= QCoreApplication::arguments().size()) {
        std::fprintf(stderr, "usage: bench_memory --data-dir DIR\n");
        return 2;
    }
    Paths::setRunDir(QCoreApplication::arguments().at(i + 1));
    // Every message box is answered with Ok at once, so dialogs raised while loading or computing
    // never wait for a click.
    MessageBox::setHandler([](const QString&, const QString&, int) { return int(MessageBox::Ok); });
    AppContext context;
    context.databaseFile = Paths::databaseFile();
    MainWindow main(context);
    main.show();
    main.findChild<QToolBox*>(QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
    auto* tree = main.findChild<QTreeWidget*>(QStringLiteral("树型框1"));
    // The walk goes from the root's last child to that child's last child, then selects its first
    // child. A root without children, or a last child without children, leaves the selection
    // unchanged.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root && root->childCount() > 0) {
        QTreeWidgetItem* year = root->child(root->childCount() - 1);
        QTreeWidgetItem* month = year->child(year->childCount() - 1);
        if (month && month->childCount() > 0)
            tree->setCurrentItem(month->child(0));
    }
    // Pending events run here so work queued by the selection is done before the next page is
    // filled.
    QApplication::processEvents();
    FeePage* fees = main.feePage();
    // The custom range from 1900-01-01 to 2100-12-31 is set before compute, so every stored fee
    // record falls inside it.
    fees->findChild<QRadioButton*>(QStringLiteral("单选框_自定义"))->setChecked(true);
    fees->findChild<QDateEdit*>(QStringLiteral("日期框1"))->setDate(QDate(1900, 1, 1));
    fees->findChild<QDateEdit*>(QStringLiteral("日期框2"))->setDate(QDate(2100, 12, 31));
    main.menuItemClicked(2, 0);
    fees->compute();
    QApplication::processEvents();
    main.menuItemClicked(2, 1);
    // The total to allocate is set to 100000 before allocate runs.
    main.bonusPage()
        ->findChild<QLineEdit*>(QStringLiteral("编辑框_分配金额总计"))
        ->setText(QStringLiteral("100000"));
    main.bonusPage()->allocate();
    QApplication::processEvents();
    // ru_maxrss is the highest resident size the process has reached so far, so it covers every
    // step above and not only the current moment.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
