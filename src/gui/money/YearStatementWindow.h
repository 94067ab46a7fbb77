#pragma once
#include "core/money/MoneyStore.h"
#include "core/storage/AppContext.h"

#include <QWidget>

class CellGrid;
class QComboBox;
class QLabel;
class QTextDocument;

// A person's yearly statement of duty pay, or everybody's, one page each: shown, printed, saved as PDF or
// as a workbook.
class YearStatementWindow : public QWidget {
    Q_OBJECT
public:
    // mode: the amounts the fee page counts.
    YearStatementWindow(const AppContext& context, FeeMode mode, QWidget* parent = nullptr);
    ~YearStatementWindow() override;

private:
    void fillChoices();
    void build();
    void showStatements(const QList<PersonStatement>& statements);
    void print();
    void exportPdf();
    void exportWorkbook();
    bool ready();
    void toDocument(QTextDocument* doc) const;
    QString fileName() const;

    AppContext m_context;
    Database m_db;
    MoneyStore m_store;
    FeeMode m_mode;
    QComboBox* m_person;
    QComboBox* m_year;
    QLabel* m_label;
    CellGrid* m_grid;
    QList<PersonStatement> m_shown;
    QString m_shownWho;
};
