#pragma once
#include "MoneyStore.h"

#include <QMap>
#include <QWidget>
#include <utility>

class CellGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Splits a bonus sum by coefficients after paying out months of the fixed allowances.
class BonusPage : public QWidget {
    Q_OBJECT
public:
    explicit BonusPage(Database& db, QWidget* parent = nullptr);
    void placeControls(int width, int height);
    void allocate();
    void editingEnded();
    void setUnitName(const QString& name) { m_unitName = name; }

signals:
    // "设置分配系数": the staff window, opened by whoever shows this page.
    void staffWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareGrid();
    bool hasAllocation() const;
    // The numbers a re-allocation reads back, as last accepted, so that a refused edit can be undone.
    void rememberNumbers();
    void restoreNumbers();
    // The number of a cell; a text that is no amount is refused with a message and every edit undone.
    bool readNumber(int row, int col, double* out);

    void exportTable();

    MoneyStore m_store;
    QString m_unitName;
    // The amount and months of the split the grid shows, for the export's name and title row.
    double m_shownAmount = 0;
    int m_shownMonths = 0;
    double m_shownPaid = 0; // what the table pays in all, as its total row shows
    QWidget* m_box;         // the controls above the grid
    QLineEdit* m_amount;
    QLabel* m_capitals;
    QComboBox* m_months;
    QRadioButton* m_redistribute;
    QRadioButton* m_keep;
    CellGrid* m_grid;
    QMap<std::pair<int, int>, QString> m_numbers;
};
