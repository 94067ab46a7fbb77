#pragma once
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVariant>

class QTableView;

// The one grid of the program. Rows and columns count from 0 and the heading rows are ordinary rows the
// program writes into; the widget's own headers stay hidden but for a thin strip to drag column widths.
class CellGrid : public QTableWidget {
    Q_OBJECT
public:
    enum CellType { TextCell = 1, ListColumn = 4, CheckColumn = 5 };
    enum Align { AlignLeftText = 0, AlignCentre = 2, AlignRightText = 3 };

    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    // Rows (from the top) drawn and locked as headings.
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }
    void setFixedColumns(int columns);

    void setRows(int rows);
    void setColumns(int columns);
    void addRow();

    // Type 1: a text, or a number shown as text (int plain, double 13 and float 6 significant digits).
    // Type 5: a truth value shown as a tick.
    void setCell(int row, int col, int type, const QVariant& value);
    void setText(int row, int col, const QString& text) { setCell(row, col, TextCell, text); }
    void setNumber(int row, int col, double value) { setCell(row, col, TextCell, value); }
    void setCheck(int row, int col, bool on) { setCell(row, col, CheckColumn, on); }
    QVariant getCell(int row, int col) const; // a QString, or a bool in a check cell
    // A value the cell carries but never shows, such as the ID of the person whose name it shows. A list
    // cell opens its drop-down on the item with this value.
    void setCellData(int row, int col, const QVariant& value);
    QVariant cellData(int row, int col) const;
    QString text(int row, int col) const;
    bool checked(int row, int col) const;

    int cursorRow() const { return currentRow(); }
    int cursorColumn() const { return currentColumn(); }
    void setCursor(int row, int col);

    void setColumnWidthPx(int col, int px);
    int columnWidthPx(int col) const; // -1 outside the grid
    QList<int> columnWidths() const;
    // "40,120,30"; missing or bad items keep the current width. When nothing usable is stored the columns
    // take the width of their content once the filling that follows is done.
    void applyColumnWidths(const QString& stored);
    QString storedColumnWidths() const;
    // Each column as wide as its widest cell (cells merged across columns aside); growOnly never narrows.
    void fitColumnsToContents(bool growOnly = false);
    // The room the grid needs to show every column (every row) without scrolling, frame and scroll bars
    // included: what a layout is asked for when the whole of a short grid must be seen.
    int contentWidth() const;
    int contentHeight() const;
    // Drops every merge, in the heading strip too.
    void clearSpans();
    // A row is brought into sight below the heading rows, never under them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    void mergeCells(int r1, int c1, int r2, int c2);
    void setFontName(int r1, int c1, int r2, int c2, const QString& face);
    void setFontSize(int r1, int c1, int r2, int c2, int pixels);
    void setFontStyle(int r1, int c1, int r2, int c2, int style);
    void setAlignment(int r1, int c1, int r2, int c2, int align);
    void setTextColour(int r1, int c1, int r2, int c2, const QColor& colour);
    void setBackColour(int r1, int c1, int r2, int c2, const QColor& colour);
    void setReadOnly(int r1, int c1, int r2, int c2, bool readOnly);
    void setLineColour(const QColor& colour);

    bool editable() const { return m_editable; }
    void setEditable(bool on);

    void setColumnType(int col, int type);
    int columnType(int col) const { return m_columnTypes.value(col, TextCell); }
    void clearListItems();
    // Items of one text are told apart in the drop-down by their data ("王伟（ID 3）"); the cell then
    // shows the text alone.
    void addListItem(const QString& text, const QVariant& data = {});
    const QList<QPair<QString, QVariant>>& listItems() const { return m_listItems; }
    QStringList listLabels() const { return distinctLabels(m_listItems); } // the drop-down's texts
    // Texts for a list of (text, data) items in which items of one text carry their data in brackets.
    static QStringList distinctLabels(const QList<QPair<QString, QVariant>>& items);

signals:
    void cursorMoved();
    void editingEnded();
    // The user changed a column's width: once, when a drag of the heading's edge ends.
    void columnWidthChanged(int col);
    void clickedAt(int x, int y);
    // Only a choice the user made in the drop-down; leaving it without choosing reports nothing.
    void listItemSelected(int row, const QString& text, const QVariant& data);
    void doubleClickedCell();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    friend class CellGridDelegate;
    // The heading rows drawn again over the top of the viewport while the rows below are scrolled.
    void placeFrozenRows();
    void copyToFrozenRows();
    int frozenHeight() const;

    QTableWidgetItem* cellItem(int row, int col);
    template <typename F> void forRange(int r1, int c1, int r2, int c2, F&& f);
    void applyFlags(QTableWidgetItem* item, int row, int col);
    void refreshAllFlags();

    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = true;
    int m_programmatic = 0;
    QMetaObject::Connection m_editorClosed;
    QMetaObject::Connection m_cursorChanged;
    QHash<int, int> m_columnTypes;
    QList<QPair<QString, QVariant>> m_listItems;
    QTableView* m_frozen = nullptr;
    bool m_fitWhenFilled = false;
    // While the mouse holds the heading, widths change with every step; they are reported at the release.
    bool m_headingHeld = false;
    QList<int> m_resizedWhileHeld;
};
