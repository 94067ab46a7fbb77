#pragma once
#include "core/money/MoneyStore.h"

#include <QWidget>

class CellGrid;
class QButtonGroup;
class QDateEdit;
class QFrame;
class QLabel;

// Duty labour fees of every person over a chosen period.
class FeePage : public QWidget {
    Q_OBJECT
public:
    // The context opens the connection again when a failed read is tried again.
    FeePage(Database& db, const AppContext& context, QWidget* parent = nullptr);
    void placeControls(int width, int height);
    void startDateToMonthStart();
    void compute();
    void setUnitName(const QString& name) { m_unitName = name; }

signals:
    // The posts and fees window, opened by whoever shows this page.
    void postSettingsRequested();

private:
    void exportTable();
    void exportPayroll();
    void openStatement();

    Database& m_db;
    AppContext m_context;
    MoneyStore m_store;
    QString m_unitName;
    // What the grid shows, for the export's name and title row.
    PeriodRange m_shown;
    FeeMode m_shownMode = FeeMode::Fee;
    FeeTable m_shownTable;
    QHash<int, QString> m_shownPosts; // post names by ID, as the run read them
    QFrame* m_box;
    // The checked button's id is the chosen FeePeriod and FeeMode.
    QButtonGroup* m_periods;
    QButtonGroup* m_modes;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLabel* m_label;
    CellGrid* m_grid;
};
