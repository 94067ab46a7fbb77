/*
 * Implements a QTableWidget grid whose cells are addressed by row and column and whose items are
 * created only when a cell is first set or formatted. Heading rows and columns stay read-only and
 * shaded, and each column can hold ticks or a drop-down list. Font, colour, alignment and
 * read-only settings apply to rectangular ranges. One delegate class paints ticks centred in their
 * cells, toggles them there, and writes a drop-down's entry back only when it was picked from the
 * opened list. A second table view, sharing the model and selection, lies over the top of the
 * viewport to keep the heading rows in sight once the grid scrolls: copyToFrozenRows copies
 * heights, widths, hidden columns and spans to it, and placeFrozenRows shows, sizes or hides it.
 * Widths set by the code are counted in m_programmatic and not reported; widths the user drags are
 * reported through columnWidthChanged, held back until the mouse leaves the header.
 */
#include "CellGrid.h"

#include "ChoiceBox.h"
#include "core/storage/NumberText.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace {
// Roles on the grid's own items: a per-cell read-only mark that applyFlags honours, and the value
// a list cell carries beside its text.
const int kReadOnlyRole = Qt::UserRole + 40;
const int kValueRole = Qt::UserRole + 41;
// Roles on the drop-down's entries, holding each entry's text and value; the label it shows comes
// from listLabels and can differ from that text.
const int kItemTextRole = Qt::UserRole;
const int kItemValueRole = Qt::UserRole + 1;
const QColor kHeadingBack(236, 240, 245);
// Limits for fitColumnsToContents: the widest content plus 12, kept between 24 and 480. An empty
// column gives 0 + 12, raised to 24; content 500 wide gives 480.
const int kFitPadding = 12;
const int kFitMinimum = 24;
const int kFitMaximum = 480;

// Any check state, checked or not, makes a tick cell; setCell clears the role for other kinds so
// such cells stop counting as ticks.
bool isCheckCell(const QModelIndex& index) {
    return index.data(Qt::CheckStateRole).isValid();
}

// Falls back to the application's style when the option carries no widget.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// A tick stands in the middle of its cell, as every other cell's content does.
QRect centredCheckRect(const QStyleOptionViewItem& option) {
    QStyle* style = styleOf(option);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}
} // namespace

// Two instances exist, one on the grid and one on the heading view; both ask the grid for column
// kinds, the heading-row count and the list entries.
class CellGridDelegate : public QStyledItemDelegate {
public:
    explicit CellGridDelegate(CellGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only list columns below the heading rows get the drop-down; every other cell gets the
        // base class's editor.
        if (m_grid->columnType(index.column()) != CellGrid::ListColumn || index.row() < m_grid->fixedRows())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new ChoiceBox(parent);
        combo->setObjectName(QStringLiteral("下拉列表"));
        // Entry i pairs label i with listItems()[i], so the text and value stored in a cell are
        // the item's own even when its shown label was made distinct.
        const QStringList labels = m_grid->listLabels();
        for (int i = 0; i < labels.size(); ++i) {
            combo->addItem(labels[i]);
            combo->setItemData(i, m_grid->listItems()[i].first, kItemTextRole);
            combo->setItemData(i, m_grid->listItems()[i].second, kItemValueRole);
        }
        // Only an entry taken from the opened list is a choice: Qt also moves the current index while it
        // merely shows the editor, and a wheel or an arrow key over the closed editor would step through it.
        connect(combo, &ChoiceBox::picked, combo, [this, combo] {
            // The mark tells setModelData that this commit comes from a pick; commitData writes
            // the cell and closeEditor ends editing. Both are signals, emitted here from inside a
            // const method, hence the cast.
            combo->setProperty(kChosen, true);
            auto* self = const_cast<CellGridDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }

    // Chooses the entry the editor opens on: one matching both value and text, else, when the cell
    // has a value, one matching that value, else one matching the text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo)
            return QStyledItemDelegate::setEditorData(editor, index);
        const QString text = index.data().toString();
        const QVariant value = index.data(kValueRole);
        int byValue = -1;
        int byBoth = -1;
        int byText = -1;
        // Walking backwards leaves each index on the first match. With entries (Li,1), (Wang,2),
        // (Li,3): text Li with value 3 gives 2; text Li with value 9 gives -1, so nothing is
        // chosen; text Li with no value gives 0.
        for (int i = combo->count() - 1; i >= 0; --i) {
            const bool sameText = combo->itemData(i, kItemTextRole).toString() == text;
            const bool sameValue = value.isValid() && combo->itemData(i, kItemValueRole) == value;
            if (sameValue && sameText)
                byBoth = i;
            if (sameValue)
                byValue = i;
            if (sameText)
                byText = i;
        }
        // A cell that carries a value opens on that value's item or on none: a namesake is somebody else.
        combo->setCurrentIndex(byBoth >= 0 ? byBoth : value.isValid() ? byValue : byText);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo)
            return QStyledItemDelegate::setModelData(editor, model, index);
        // Enter, Tab or a click elsewhere also ask for the data; without a choice there is nothing to give.
        if (!combo->property(kChosen).toBool() || combo->currentIndex() < 0)
            return;
        // Cleared so that a later commit from the same editor without a fresh pick writes nothing.
        combo->setProperty(kChosen, false);
        const QString text = combo->currentData(kItemTextRole).toString();
        const QVariant value = combo->currentData(kItemValueRole);
        // The text and the value go in as two setData calls, then listItemSelected reports the
        // row, text and value.
        model->setData(index, text);
        model->setData(index, value, kValueRole);
        emit m_grid->listItemSelected(index.row(), text, value);
    }

    // Tick cells are drawn in two steps: the item's face without the style's own left-hand
    // indicator, then the indicator alone in the centred rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!isCheckCell(index))
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle* style = styleOf(opt);
        const Qt::CheckState state = opt.checkState;
        // Without this the style would also draw a tick at the cell's left.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionViewItem box = opt;
        box.rect = centredCheckRect(option);
        // Focus and any earlier on/off flags are stripped so the box shows only the item's state;
        // a partial check is drawn as NoChange.
        box.state &=
            ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= state == Qt::Checked     ? QStyle::State_On
                     : state == Qt::Unchecked ? QStyle::State_Off
                                              : QStyle::State_NoChange;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
    }

    // The base class looks for the tick at the cell's left; here it is in the middle.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!isCheckCell(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const Qt::ItemFlags flags = model->flags(index);
        // A cell that is not checkable or is disabled takes no toggle; this covers heading cells,
        // read-only cells and a grid that is not editable.
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) ||
            !(option.state & QStyle::State_Enabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Another button, or a click outside the centred tick, is left to the view, for
            // instance to select the cell.
            if (me->button() != Qt::LeftButton ||
                !centredCheckRect(option).contains(me->position().toPoint()))
                return false;
            if (event->type() != QEvent::MouseButtonRelease)
                return true; // the release toggles; a press or double-click on the tick does nothing else
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // Checked becomes unchecked; unchecked or partial becomes checked.
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    static constexpr const char* kChosen = "chosenByUser";
    CellGrid* m_grid;
};

CellGrid::CellGrid(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    // Rows can be made as low as 1 pixel.
    verticalHeader()->setMinimumSectionSize(1);
    // 24 pixels, or more where a larger font would not fit.
    verticalHeader()->setDefaultSectionSize(std::max(24, fontMetrics().height() + 6));
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(60);
    // The header stays a 6-pixel strip, only for dragging widths.
    horizontalHeader()->setFixedHeight(6);
    horizontalHeader()->setToolTip(QStringLiteral("拖动这里的分隔线可以调整列宽"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    auto* delegate = new CellGridDelegate(this);
    setItemDelegate(delegate);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    // An editor still open when the grid goes closes while the base classes are torn down; by then this
    // grid's own signals must not be emitted any more.
    m_editorClosed =
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { emit editingEnded(); });
    // Kept, like m_editorClosed, so the destructor can cut it.
    m_cursorChanged = connect(this, &QTableWidget::currentCellChanged, this, [this] { emit cursorMoved(); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit doubleClickedCell(); });
    connect(this, &QTableWidget::cellClicked, this, [this] {
        // The position is read from the cursor when the slot runs and is given in viewport
        // coordinates.
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        emit clickedAt(p.x(), p.y());
    });
    // Keeps the heading view's column as wide as the grid's. A width the code did not set cancels
    // any pending fit, and is reported at once, or, while the header is held down, once per column
    // on release.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (m_frozen)
            m_frozen->setColumnWidth(col, width);
        if (m_programmatic == 0) {
            m_fitWhenFilled = false;
            if (!m_headingHeld)
                emit columnWidthChanged(col);
            else if (!m_resizedWhileHeld.contains(col))
                m_resizedWhileHeld.append(col);
        }
    });
    // The filter tells a drag in progress apart from a finished one.
    horizontalHeader()->viewport()->installEventFilter(this);

    // Pixel steps, so that a row scrolled up to the heading rows can stop just below them.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Sharing the model and selection keeps the heading view's content and selected cell the
    // grid's own; its delegate refers back to this grid.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("固定标题行"));
    m_frozen->setModel(model());
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setItemDelegate(new CellGridDelegate(this));
    // Neither focus nor editors here: editing happens only in the grid.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->horizontalHeader()->hide();
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setMinimumSectionSize(0);
    m_frozen->verticalHeader()->setMinimumSectionSize(1);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setWordWrap(true);
    m_frozen->hide();
    connect(m_frozen, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
    connect(m_frozen, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.row(), index.column()); });
    // The heading view follows the grid's horizontal scrolling; vertical scrolling only decides
    // whether it is shown.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_frozen->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CellGrid::placeFrozenRows);
    // Only heading rows are mirrored; rows below are hidden in the heading view anyway.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        if (m_frozen && row < m_fixedRows) {
            m_frozen->setRowHeight(row, height);
            placeFrozenRows();
        }
    });
}

bool CellGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_headingHeld = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headingHeld = false;
            // The list is emptied before the signals go out, and the mark is already cleared, so a
            // width changed by a slot is reported straight away.
            const QList<int> resized = std::exchange(m_resizedWhileHeld, {});
            for (int col : resized)
                emit columnWidthChanged(col);
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

CellGrid::~CellGrid() {
    disconnect(m_editorClosed);
    disconnect(m_cursorChanged);
    // The heading view shares this grid's model and selection; it goes while both are still whole.
    delete std::exchange(m_frozen, nullptr);
}

// Negative counts become 0; flags of existing items are redone and the heading view is rebuilt.
void CellGrid::setFixedRows(int rows) {
    m_fixedRows = std::max(0, rows);
    refreshAllFlags();
    copyToFrozenRows();
}

// The height of the heading rows that exist: 2 heading rows of 24 in a grid with 1 row give 24.
int CellGrid::frozenHeight() const {
    int h = 0;
    for (int r = 0; r < m_fixedRows && r < rowCount(); ++r)
        h += rowHeight(r);
    return h;
}

void CellGrid::copyToFrozenRows() {
    if (!m_frozen)
        return;
    m_frozen->clearSpans();
    for (int r = 0; r < rowCount(); ++r) {
        // Every row past the heading rows is hidden in the heading view, so it shows only those.
        m_frozen->setRowHidden(r, r >= m_fixedRows);
        if (r < m_fixedRows)
            m_frozen->setRowHeight(r, rowHeight(r));
    }
    for (int c = 0; c < columnCount(); ++c) {
        m_frozen->setColumnWidth(c, columnWidth(c));
        m_frozen->setColumnHidden(c, isColumnHidden(c));
        // Only spans that start in a heading row are copied.
        for (int r = 0; r < m_fixedRows && r < rowCount(); ++r)
            if (rowSpan(r, c) > 1 || columnSpan(r, c) > 1)
                m_frozen->setSpan(r, c, rowSpan(r, c), columnSpan(r, c));
    }
    placeFrozenRows();
}

void CellGrid::placeFrozenRows() {
    if (!m_frozen)
        return;
    // At scroll value 0 the grid's own heading rows are in place, so the heading view is needed
    // only once the grid has scrolled and has rows below the heading.
    const bool show = m_fixedRows > 0 && rowCount() > m_fixedRows && verticalScrollBar()->value() > 0;
    if (!show) {
        m_frozen->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    // It never grows taller than the viewport, even when the heading rows are.
    m_frozen->setGeometry(area.x(), area.y(), area.width(), std::min(area.height(), frozenHeight()));
    m_frozen->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    // The offset is applied once more after showing, so the view opens at the grid's offset.
    if (m_frozen->isHidden()) {
        m_frozen->show();
        m_frozen->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
}

void CellGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // A new size can move the viewport, so the heading view is placed again.
    placeFrozenRows();
}

void CellGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    placeFrozenRows();
}

void CellGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    // Heading rows, and a grid at the top, need no correction.
    if (!index.isValid() || index.row() < m_fixedRows || verticalScrollBar()->value() == 0)
        return;
    // A row that came to rest under the heading rows is moved down into sight.
    const int hidden = frozenHeight() - visualRect(index).top();
    if (hidden > 0)
        verticalScrollBar()->setValue(std::max(0, verticalScrollBar()->value() - hidden));
}

void CellGrid::clearSpans() {
    QTableWidget::clearSpans();
    if (m_frozen)
        m_frozen->clearSpans();
}

void CellGrid::setFixedColumns(int columns) {
    // Only flags are redone; the heading view covers rows, not columns.
    m_fixedColumns = columns;
    refreshAllFlags();
}

void CellGrid::setRows(int rows) {
    // Counted as the code's own change, so a column resize it sets off is not reported as the
    // user's.
    ++m_programmatic;
    setRowCount(std::max(0, rows));
    --m_programmatic;
    copyToFrozenRows();
}

void CellGrid::setColumns(int columns) {
    ++m_programmatic;
    // Only columns added now get an empty header item; existing ones keep theirs.
    const int before = columnCount();
    setColumnCount(std::max(0, columns));
    // The header is only a strip to drag widths by; it shows no numbers.
    for (int c = before; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    --m_programmatic;
    copyToFrozenRows();
}

void CellGrid::addRow() {
    setRows(rowCount() + 1);
}

// Out-of-range cells give null. A new item is left- and centre-aligned, takes the grid's flags
// and, in a heading row or column, the heading shade.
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

// Each cell is enabled and selectable; edit rights come only when the grid is editable and the
// cell is neither a heading cell nor marked read-only, as a checkable tick or as editable text.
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

void CellGrid::refreshAllFlags() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                applyFlags(it, r, c);
}

void CellGrid::setCell(int row, int col, int type, const QVariant& value) {
    QTableWidgetItem* it = cellItem(row, col);
    if (!it)
        return;
    // A tick cell keeps no text, only its check state.
    if (type == CheckColumn) {
        it->setText(QString());
        it->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else {
        QString text;
        // Doubles and floats are written by NumberText and a bool as 1 or 0; anything else uses
        // QVariant's own text.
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
        it->setData(Qt::CheckStateRole, QVariant());
        it->setText(text);
    }
    // Switching between tick and text changes which edit flag applies, so flags are redone last.
    applyFlags(it, row, col);
}

// A cell with no item gives an empty string, a tick cell a bool, any other its text.
QVariant CellGrid::getCell(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    if (!it)
        return QString();
    if (it->data(Qt::CheckStateRole).isValid())
        return it->checkState() == Qt::Checked;
    return it->text();
}

void CellGrid::setCellData(int row, int col, const QVariant& value) {
    if (QTableWidgetItem* it = cellItem(row, col))
        it->setData(kValueRole, value);
}

QVariant CellGrid::cellData(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->data(kValueRole) : QVariant();
}

QString CellGrid::text(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

// False for a cell that is not a tick cell.
bool CellGrid::checked(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it && it->data(Qt::CheckStateRole).isValid() && it->checkState() == Qt::Checked;
}

void CellGrid::setCursor(int row, int col) {
    setCurrentCell(row, col);
}

// Out-of-range columns are ignored and negative widths become 0; the change counts as the code's,
// so it is not reported.
void CellGrid::setColumnWidthPx(int col, int px) {
    if (col < 0 || col >= columnCount())
        return;
    ++m_programmatic;
    setColumnWidth(col, std::max(0, px));
    --m_programmatic;
}

int CellGrid::columnWidthPx(int col) const {
    return col < 0 || col >= columnCount() ? -1 : columnWidth(col);
}

QList<int> CellGrid::columnWidths() const {
    QList<int> out;
    for (int c = 0; c < columnCount(); ++c)
        out << columnWidth(c);
    return out;
}

// Widths 60, 120 and 0 give "60,120,0".
QString CellGrid::storedColumnWidths() const {
    QStringList parts;
    for (int w : columnWidths())
        parts << QString::number(w);
    return parts.join(QLatin1Char(','));
}

// Entries past the column count are ignored. For three columns, "80.7,0,9000" sets the first to 80
// and leaves the other two as they are; one usable entry is enough to cancel the fit.
void CellGrid::applyColumnWidths(const QString& stored) {
    bool any = false;
    const QStringList items = stored.split(QLatin1Char(','));
    for (int c = 0; c < columnCount() && c < items.size(); ++c) {
        const double w = NumberText::numberOf(items[c]);
        // A width that cannot be a column (missing, zero from a broken entry, absurd) keeps the default.
        if (w >= 1 && w <= 5000) {
            setColumnWidthPx(c, static_cast<int>(w));
            any = true;
        }
    }
    if (any) {
        m_fitWhenFilled = false;
        return;
    }
    // Nothing stored: the window fills the grid right after this call, so fit once that is done.
    m_fitWhenFilled = true;
    // Deferred to the event loop; a width dragged before then clears m_fitWhenFilled and the fit
    // does not happen.
    QTimer::singleShot(0, this, [this] {
        if (m_fitWhenFilled)
            fitColumnsToContents();
        m_fitWhenFilled = false;
    });
}

// Hidden columns and cells spanning several columns are skipped; a tick counts as the indicator's
// width, and text is measured line by line in the item's font. With growOnly a column only ever
// widens.
void CellGrid::fitColumnsToContents(bool growOnly) {
    const QStyle* st = style();
    const int tick = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        int widest = 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QTableWidgetItem* it = item(r, c);
            if (!it || columnSpan(r, c) > 1)
                continue;
            if (it->data(Qt::CheckStateRole).isValid()) {
                widest = std::max(widest, tick);
                continue;
            }
            const QFontMetrics fm(it->font());
            for (const QString& line : it->text().split(QLatin1Char('\n')))
                widest = std::max(widest, fm.horizontalAdvance(line));
        }
        const int wanted = std::clamp(widest + kFitPadding, kFitMinimum, kFitMaximum);
        if (!growOnly || wanted > columnWidth(c))
            setColumnWidthPx(c, wanted);
    }
}

// The width that shows every visible column without horizontal scrolling: both frame sides, the
// row header if shown and, unless always off, room for the vertical scroll bar.
int CellGrid::contentWidth() const {
    int w = 2 * frameWidth() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return w;
}

// Counts the header strip and visible rows only; no room is added for a horizontal scroll bar.
int CellGrid::contentHeight() const {
    int h = 2 * frameWidth() + (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height());
    for (int r = 0; r < rowCount(); ++r)
        if (!isRowHidden(r))
            h += rowHeight(r);
    return h;
}

// The range is clamped to the grid and empty cells get items, so formatting also reaches cells not
// yet filled; a reversed range does nothing.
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

void CellGrid::mergeCells(int r1, int c1, int r2, int c2) {
    r1 = std::max(0, r1);
    c1 = std::max(0, c1);
    r2 = std::min(r2, rowCount() - 1);
    c2 = std::min(c2, columnCount() - 1);
    // An empty range or a single cell makes no span.
    if (r2 < r1 || c2 < c1 || (r1 == r2 && c1 == c2))
        return;
    setSpan(r1, c1, r2 - r1 + 1, c2 - c1 + 1);
    // Spans starting in a heading row are repeated on the heading view.
    if (m_frozen && r1 < m_fixedRows)
        m_frozen->setSpan(r1, c1, r2 - r1 + 1, c2 - c1 + 1);
}

void CellGrid::setFontName(int r1, int c1, int r2, int c2, const QString& face) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        f.setFamilies({face, QStringLiteral("Noto Sans CJK SC")});
        it->setFont(f);
    });
}

void CellGrid::setFontSize(int r1, int c1, int r2, int c2, int pixels) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        // Sizes below 1 pixel become 1.
        f.setPixelSize(std::max(1, pixels));
        it->setFont(f);
    });
}

void CellGrid::setFontStyle(int r1, int c1, int r2, int c2, int style) {
    forRange(r1, c1, r2, c2, [&](QTableWidgetItem* it, int, int) {
        QFont f = it->font();
        // Bits of style: 1 bold, 2 italic, 4 underline, 8 strikeout; 5 gives bold and underlined.
        f.setBold(style & 1);
        f.setItalic(style & 2);
        f.setUnderline(style & 4);
        f.setStrikeOut(style & 8);
        it->setFont(f);
    });
}

void CellGrid::setAlignment(int r1, int c1, int r2, int c2, int align) {
    // Any other value aligns left; text is always centred vertically.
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
        // The mark goes in first because applyFlags reads it.
        it->setData(kReadOnlyRole, readOnly);
        applyFlags(it, r, c);
    });
}

void CellGrid::setLineColour(const QColor& colour) {
    // The style sheet replaces any earlier one, on the grid and on the heading view alike.
    setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(colour.name()));
    if (m_frozen)
        m_frozen->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(colour.name()));
}

void CellGrid::setEditable(bool on) {
    if (m_editable == on)
        return;
    m_editable = on;
    refreshAllFlags();
}

void CellGrid::setColumnType(int col, int type) {
    // Read back through columnType by the delegate when it opens an editor.
    m_columnTypes[col] = type;
}

void CellGrid::clearListItems() {
    m_listItems.clear();
}

// Entries keep their order and duplicates are allowed; distinctLabels tells equal texts apart.
void CellGrid::addListItem(const QString& text, const QVariant& data) {
    m_listItems.append({text, data});
}

// Texts used more than once get their value appended: ("Li",7), ("Wang",8), ("Li",9) give "Li（ID
// 7）", "Wang", "Li（ID 9）". A repeated text whose value is invalid stays plain.
QStringList CellGrid::distinctLabels(const QList<QPair<QString, QVariant>>& items) {
    QHash<QString, int> uses;
    for (const auto& item : items)
        ++uses[item.first];
    QStringList out;
    for (const auto& [text, data] : items)
        out << (uses.value(text) > 1 && data.isValid()
                    ? QStringLiteral("%1（ID %2）").arg(text, data.toString())
                    : text);
    return out;
}
