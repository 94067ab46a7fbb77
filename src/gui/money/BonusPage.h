#pragma once
#include "core/money/BonusSheet.h"
#include "core/money/MoneyStore.h"
#include "core/storage/AppContext.h"

#include <QList>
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
    // The context gives the date the export's title names.
    BonusPage(Database& db, const AppContext& context, QWidget* parent = nullptr);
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
    // A person-line column the user may type a figure into, and the figure it stands for.
    struct NumberColumn {
        int column;
        BonusSheet::Field field;
        const char* name;
    };
    static const NumberColumn kNumberColumns[4];

    void prepareGrid();
    // Draws the whole sheet; the figures alone after a re-allocation.
    void showSheet();
    void showFigures();
    void showField(int row, const NumberColumn& column);
    int subtotalRow() const;
    // The cells typed over show the sheet's figures again, and the message says why.
    void undoEdits(const QString& message);

    void exportTable();

    AppContext m_context;

    MoneyStore m_store;
    QString m_unitName;
    BonusSheet m_sheet;
    QWidget* m_box; // the controls above the grid
    QLineEdit* m_amount;
    QLabel* m_capitals;
    QComboBox* m_months;
    QRadioButton* m_redistribute;
    QRadioButton* m_keep;
    CellGrid* m_grid;
    // The cells the user changed since the last edit was taken up.
    QList<std::pair<int, int>> m_edited;
};
