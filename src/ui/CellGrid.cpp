/*
 * Wraps a QTableWidget in row/column calls: cellItem creates items on demand, shades those in the
 * fixed rows or columns, and applyFlags sets their flags from the fixed counts, the editable
 * switch, a per-cell read-only role and whether the cell holds a check state. A delegate puts a
 * combo box in list-typed columns below the fixed rows and reports the picked entry through
 * listItemSelected. While m_programmatic is nonzero, width changes are not reported, so
 * columnWidthChanged marks only drags by the user. The other signals pass Qt's own on.
 */
#include "CellGrid.h"

#include "storage/NumberText.h"

#include <QComboBox>
#include <QHeaderView>

namespace {
// Set per cell by setReadOnly and read by applyFlags; it survives later setEditable calls.
const int kReadOnlyRole = Qt::UserRole + 40;
// Given only when cellItem creates a cell, so changing the fixed counts later recolours nothing.
const QColor kHeadingBack(236, 240, 245);
} // namespace

class CellGridDelegate : public QStyledItemDelegate {
public:
    explicit CellGridDelegate(CellGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only a list column below the fixed rows gets the combo; every other cell uses the
        // default editor.
        if (m_grid->columnType(index.column()) != CellGrid::ListColumn || index.row() < m_grid->fixedRows())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("下拉列表"));
        // Filled from the grid's list each time an editor opens, so list changes take effect at
        // the next edit.
        for (const auto& [text, data] : m_grid->listItems())
            combo->addItem(text, data);
        // A pick commits and closes at once, so one click ends the edit; const_cast is needed
        // because createEditor is const but emitting is not, and the combo as context ends the
        // connection with the editor.
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<CellGridDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Text not in the list finds -1, leaving no selection, and setModelData then writes
            // nothing.
            combo->setCurrentIndex(combo->findText(index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() < 0)
                return;
            model->setData(index, combo->currentText());
            // Emitted after the model holds the new text, so a listener reading the cell sees the
            // picked entry.
            emit m_grid->listItemSelected(combo->currentText(), combo->currentData());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    CellGrid* m_grid;
};

CellGrid::CellGrid(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(60);
    // The header is a 6 px drag strip; minimum width 0 lets a column be collapsed completely.
    horizontalHeader()->setFixedHeight(6);
    horizontalHeader()->setToolTip(QStringLiteral("拖动这里的分隔线可以调整列宽"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    auto* delegate = new CellGridDelegate(this);
    setItemDelegate(delegate);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    // Fires on every editor close, whether the edit was committed or cancelled.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { emit editingEnded(); });
    connect(this, &QTableWidget::currentCellChanged, this, [this] { emit cursorMoved(); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit doubleClickedCell(); });
    connect(this, &QTableWidget::cellClicked, this, [this] {
        // The position is read from the pointer when the signal is handled, in viewport
        // coordinates.
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        emit clickedAt(p.x(), p.y());
    });
    // setRows, setColumns and setColumnWidthPx raise m_programmatic around their resizing, so only
    // other resizes reach columnWidthChanged.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
        if (m_programmatic == 0)
            emit columnWidthChanged(col);
    });
}

// Re-flags only existing items; cells created later get their flags in cellItem.
void CellGrid::setFixedRows(int rows) {
    m_fixedRows = rows;
    refreshAllFlags();
}

void CellGrid::setFixedColumns(int columns) {
    m_fixedColumns = columns;
    refreshAllFlags();
}

void CellGrid::setRows(int rows) {
    // A counter rather than a flag, so nested guarded calls leave it raised until the outermost
    // ends.
    ++m_programmatic;
    setRowCount(std::max(0, rows));
    --m_programmatic;
}

void CellGrid::setColumns(int columns) {
    ++m_programmatic;
    // Counted before resizing, so only added columns get the blank header item and shrinking adds
    // none.
    const int before = columnCount();
    setColumnCount(std::max(0, columns));
    // The header is only a strip to drag widths by; it shows no numbers.
    for (int c = before; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    --m_programmatic;
}

void CellGrid::addRow() {
    setRows(rowCount() + 1);
}

// Out-of-range cells give null; a missing cell is created left-aligned and vertically centred,
// with flags set before it joins the table.
QTableWidgetItem* CellGrid::cellItem(int row, int col) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        applyFlags(it, row, col);
        if (row < m_fixedRows || col < m_fixedColumns)
            it->setBackground(kHeadingBack);
        setItem(row, col, it);
    }
    return it;
}

// A cell is locked in the fixed region or when marked read-only; with m_fixedRows 1, cell (0,3)
// stays only selectable. An unlocked check cell becomes checkable rather than editable.
void CellGrid::applyFlags(QTableWidgetItem* it, int row, int col) {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool locked = row < m_fixedRows || col < m_fixedColumns || it->data(kReadOnlyRole).toBool();
    if (m_editable && !locked) {
        if (it->data(Qt::CheckStateRole).isValid())
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    it->setFlags(f);
}

// Visits existing items only; missing cells get their flags on creation.
void CellGrid::refreshAllFlags() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                applyFlags(it, r, c);
}

// Out-of-range cells are ignored. Doubles print through NumberText, so 2.50 shows "2.5"; a bool
// shows "1" or "0".
void CellGrid::setCell(int row, int col, int type, const QVariant& value) {
    QTableWidgetItem* it = cellItem(row, col);
    if (!it)
        return;
    if (type == CheckColumn) {
        it->setText(QString());
        it->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else {
        QString text;
        switch (value.typeId()) {
        case QMetaType::Double:
            text = NumberText::ofDouble(value.toDouble());
            break;
        case QMetaType::Float:
            text = NumberText::ofFloat(value.toFloat());
            break;
        case QMetaType::Bool:
            text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        default:
            text = value.toString();
            break;
        }
        // Removing the check state turns a former check cell back into a text cell, which
        // applyFlags then makes editable.
        it->setData(Qt::CheckStateRole, QVariant());
        it->setText(text);
    }
    applyFlags(it, row, col);
}

// A never-set cell reads as an empty string, a check cell as a bool, any other as its text.
QVariant CellGrid::getCell(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    if (!it)
        return QString();
    if (it->data(Qt::CheckStateRole).isValid())
        return it->checkState() == Qt::Checked;
    return it->text();
}

QString CellGrid::text(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

bool CellGrid::checked(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it && it->data(Qt::CheckStateRole).isValid() && it->checkState() == Qt::Checked;
}

void CellGrid::setCursor(int row, int col) {
    setCurrentCell(row, col);
}

void CellGrid::setColumnWidthPx(int col, int px) {
    if (col < 0 || col >= columnCount())
        return;
    ++m_programmatic;
    setColumnWidth(col, std::max(0, px));
    --m_programmatic;
}

int CellGrid::columnWidthPx(int col) const {
    // -1 marks a column outside the grid.
    return col < 0 || col >= columnCount() ? -1 : columnWidth(col);
}

QList<int> CellGrid::columnWidths() const {
    QList<int> out;
    for (int c = 0; c < columnCount(); ++c)
        out << columnWidth(c);
    return out;
}

// Comma-joined pixel widths such as "60,120,0", the form applyColumnWidths reads back.
QString CellGrid::storedColumnWidths() const {
    QStringList parts;
    for (int w : columnWidths())
        parts << QString::number(w);
    return parts.join(QLatin1Char(','));
}

// Blank text changes nothing; extra entries are ignored and columns without an entry keep their
// width. With "80,abc,9000", column 0 gets 80 and the others keep theirs; "80.7" gives 80.
void CellGrid::applyColumnWidths(const QString& stored) {
    if (stored.trimmed().isEmpty())
        return;
    const QStringList items = stored.split(QLatin1Char(','));
    for (int c = 0; c < columnCount() && c < items.size(); ++c) {
        const double w = NumberText::numberOf(items[c]);
        // A width that cannot be a column (missing, zero from a broken entry, absurd) keeps the default.
        if (w >= 1 && w <= 5000)
            setColumnWidthPx(c, static_cast<int>(w));
    }
}

// The range is clamped to the grid, so r2 = 99 on a 5-row grid stops at row 4; a reversed range
// visits nothing, and missing cells are created so formatting reaches empty cells.
template <typename F> void CellGrid::forRange(int r1, int c1, int r2, int c2, F&& f) {
    r1 = std::max(0, r1);
    c1 = std::max(0, c1);
    r2 = std::min(r2, rowCount() - 1);
    c2 = std::min(c2, columnCount() - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (QTableWidgetItem* it = cellItem(r, c))
                f(it, r, c);
}

// A range left empty or of one cell after clamping is skipped; (1,1,2,3) becomes a span of 2 rows
// by 3 columns.
void CellGrid::mergeCells(int r1, int c1, int r2, int c2) {
    r1 = std::max(0, r1);
    c1 = std::max(0, c1);
    r2 = std::min(r2, rowCount() - 1);
    c2 = std::min(c2, columnCount() - 1);
    if (r2 < r1 || c2 < c1 || (r1 == r2 && c1 == c2))
        return;
    setSpan(r1, c1, r2 - r1 + 1, c2 - c1 + 1);
}

void CellGrid::setFontName(int r1, int c1, int r2, int c2, const QString& face) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        // The second family is the fallback for characters the chosen face lacks.
        f.setFamilies({face, QStringLiteral("Noto Sans CJK SC")});
        it->setFont(f);
    });
}

void CellGrid::setFontSize(int r1, int c1, int r2, int c2, int pixels) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        // Kept at least 1 px, so zero or negative sizes still give a visible font.
        f.setPixelSize(std::max(1, pixels));
        it->setFont(f);
    });
}

void CellGrid::setFontStyle(int r1, int c1, int r2, int c2, int style) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        // Bits: 1 bold, 2 italic, 4 underline, 8 strike-out; every call sets all four, so 5 gives
        // bold underline and 0 clears all.
        f.setBold(style & 1);
        f.setItalic(style & 2);
        f.setUnderline(style & 4);
        f.setStrikeOut(style & 8);
        it->setFont(f);
    });
}

void CellGrid::setAlignment(int r1, int c1, int r2, int c2, int align) {
    // Any value other than the two named gives left alignment; vertical centring is always kept.
    const Qt::Alignment h = align == AlignCentre      ? Qt::AlignHCenter
                            : align == AlignRightText ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    forRange(r1, c1, r2, c2,
             [&](QTableWidgetItem* it, int, int) { it->setTextAlignment(h | Qt::AlignVCenter); });
}

void CellGrid::setTextColour(int r1, int c1, int r2, int c2, const QColor& colour) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) { it->setForeground(colour); });
}

void CellGrid::setBackColour(int r1, int c1, int r2, int c2, const QColor& colour) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) { it->setBackground(colour); });
}

void CellGrid::setReadOnly(int r1, int c1, int r2, int c2, bool readOnly) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int r, int c) {
        it->setData(kReadOnlyRole, readOnly);
        applyFlags(it, r, c);
    });
}

void CellGrid::setLineColour(const QColor& colour) {
    // Replaces the widget's whole style sheet with one holding only the grid-line colour.
    setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(colour.name()));
}

// An unchanged value skips the pass over every cell.
void CellGrid::setEditable(bool on) {
    if (m_editable == on)
        return;
    m_editable = on;
    refreshAllFlags();
}

void CellGrid::setColumnType(int col, int type) {
    // Read by the delegate when an editor opens, so it affects the next edit only.
    m_columnTypes[col] = type;
}

void CellGrid::clearListItems() {
    m_listItems.clear();
}

// One list serves every list column; entries keep their order and duplicates stay.
void CellGrid::addListItem(const QString& text, const QVariant& data) {
    m_listItems.append({text, data});
}
