#pragma once
#include "core/history/HistoryStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QWidget>

class CellGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// 操作记录: the change history, newest first, narrowed by period, kind and person, one page at a time,
// and exported to Excel. It only reads.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(const AppContext& context, QWidget* parent = nullptr);
    static constexpr int kPageSize = 200;

    // The rows the grid shows, in its order.
    const QList<HistoryRow>& shownRows() const { return m_rows; }
    // The file name an export proposes for the current filters.
    QString suggestedFileName() const;

private:
    HistoryFilter filter() const;
    void periodChanged();
    void reload();
    void showPage(int page);
    void exportRows();

    Database m_db{QStringLiteral("history")};
    HistoryStore m_store{m_db};
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_kind;
    QLineEdit* m_person;
    QPushButton* m_export;
    CellGrid* m_grid;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_pageText;
    QList<HistoryRow> m_rows;
    int m_total = 0;
    int m_page = 0;
};
