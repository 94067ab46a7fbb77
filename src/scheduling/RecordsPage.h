#pragma once
#include "DutyStore.h"

#include <QWidget>

class CellGrid;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// Page "值班记录" of the main window: the tree of saved months, the week-band calendar of one post's
// month, the day details, the adjustment of a day and the deletion of a month, printing.
class RecordsPage : public QWidget {
    Q_OBJECT
public:
    RecordsPage(Database& db, QTreeWidget* tree, QWidget* parent = nullptr);
    void placeControls(const QRect& title, const QRect& grid, const QRect& strip);
    QWidget* printStrip() const { return m_strip; }
    void openBrowser();
    void buildTree();
    void deleteMonth();
    bool writePdf(const QString& path);
    QString calendarHtml() const;
    QMenu* postMenu() const { return m_menu; }

private:
    void nodeChanged(QTreeWidgetItem* node);
    void showMonth(QTreeWidgetItem* node);
    void applyFormats();
    void showDayDetails(bool fromClick);
    void adjustDay();
    bool cursorDay(int* day, QString* person) const;
    void printMonth();
    void savePdf();

    DutyStore m_store;
    QTreeWidget* m_tree;
    QLabel* m_title;
    CellGrid* m_grid;
    QWidget* m_strip;
    QLabel* m_hint;
    QMenu* m_menu;
};
