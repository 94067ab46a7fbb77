#pragma once
#include "core/money/FairnessCounts.h"
#include "core/money/MoneyStore.h"
#include "core/storage/AppContext.h"

#include <QWidget>

class BarChart;
class CellGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QScrollArea;

// Page "值班次数统计": per person the duties of a period on one post or on all, how many fell on weekends
// and on statutory holidays, and how far each lies from the mean; a stacked bar chart beside the table,
// and the table as an Excel workbook.
class FairnessPage : public QWidget {
    Q_OBJECT
public:
    FairnessPage(Database& db, const AppContext& context, QWidget* parent = nullptr);
    void placeControls(int width, int height);
    // Reads the posts again, keeps the chosen one, and counts afresh for the period shown in the boxes.
    // The owner calls it when the page is brought up.
    void refresh();
    const FairnessTable& table() const { return m_table; }

private:
    void fillPosts();
    void count();
    void showTable(const QString& postName);
    void fillChart();
    void exportExcel();
    QString unitName();

    AppContext m_context;
    Database& m_db;
    MoneyStore m_store;
    FairnessTable m_table;
    // What the result shows, for the export's title and file name.
    bool m_counted = false;
    QDate m_shownFrom, m_shownTo;
    int m_shownPostId = 0;
    QString m_shownPostName;

    QFrame* m_box;
    QComboBox* m_post;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLabel* m_summary;
    QLabel* m_rule;
    CellGrid* m_grid;
    QScrollArea* m_chartArea;
    BarChart* m_chart;
    QWidget* m_chartAxis;
    QSize m_placed; // the room placeControls last gave the page
};
