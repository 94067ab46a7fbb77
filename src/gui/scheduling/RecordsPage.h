#pragma once
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/storage/AppContext.h"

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
    RecordsPage(Database& db, const AppContext& context, QTreeWidget* tree, QWidget* parent = nullptr);
    // The post and month the calendar shows; 0 and an invalid date before one is chosen.
    int displayedPostId() const { return m_postId; }
    QDate displayedMonthStart() const { return m_monthStart; }
    void setUnitName(const QString& name) { m_context.unitName = name; }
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
    void fillYear(QTreeWidgetItem* yearNode);
    void addMonths(QTreeWidgetItem* yearNode, const QList<RecordsTreeMonth>& months);
    void showMonth(QTreeWidgetItem* node);
    void showNoMonth(const QString& title);
    void applyFormats();
    void showDayDetails(bool fromClick);
    void adjustDay();
    bool cursorDay(int* day, QString* person) const;
    // The day of the month shown in a day-number row's cell, carried as the cell's data; 0 for a blank.
    int dayAt(int dayRow, int col) const;
    void printMonth();
    void swapDays();
    void savePdf();
    void importFromFile();

    Database& m_db;
    AppContext m_context;
    DutyStore m_store;
    HolidayStore m_holidays;
    LeaveStore m_leaves;
    int m_postId = 0;
    QString m_postName;
    QDate m_monthStart;
    QTreeWidget* m_tree;
    QLabel* m_title;
    CellGrid* m_grid;
    QWidget* m_strip;
    QLabel* m_hint;
    QMenu* m_menu;
};
