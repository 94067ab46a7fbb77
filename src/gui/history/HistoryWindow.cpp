/*
 * Shows the operation history in a read-only grid, filtered by a date range, a kind and part of a
 * person's name, one page at a time, and exports the whole filtered set to an xlsx workbook. A
 * date change runs periodChanged, which rebuilds the list of kinds and then calls reload. A change
 * of kind or person runs reload, which recounts and shows page 0. The paging buttons call
 * showPage, which reads only the rows of one page. m_total and m_page are shared by these steps,
 * and grid row 0 is always the heading row.
 */
#include "HistoryWindow.h"

#include "gui/widgets/CellGrid.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/TableExport.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kWindowTitle = QStringLiteral("操作记录");
const QString kAllKinds = QStringLiteral("全部");
const QString kNothing = QStringLiteral("所选条件下没有操作记录，没有可导出的内容。");
const QString kExported = QStringLiteral("操作记录已导出到：%1");
const QString kExportFailed = QStringLiteral("操作记录导出失败：%1\n%2");
const QString kPage = QStringLiteral("第 %1/%2 页，共 %3 条");
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QStringList kHeadings = {QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("计算机"),
                               QStringLiteral("类别"), QStringLiteral("岗位"), QStringLiteral("日期"),
                               QStringLiteral("人员"), QStringLiteral("内容"), QStringLiteral("原因")};
// Pixels on screen and characters in the workbook; the change itself takes what is left.
const QList<int> kWidths = {150, 80, 110, 100, 100, 100, 110, 0, 160};
// Both width lists follow kHeadings column by column, and the constructor indexes kWidths for
// every heading, so each list needs at least as many entries as there are headings.
const QList<int> kExcelWidths = {20, 10, 14, 12, 12, 12, 14, 60, 24};
// The content column stretches to fill the grid, and it is also where the centring of data rows
// stops: columns 0 to 6 are centred, while 内容 and 原因 keep the grid's own alignment.
constexpr int kContentColumn = 7;

QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The order matches kHeadings, and the same list feeds both the grid and the export.
QStringList cells(const HistoryRow& r) {
    return {r.time, r.user, r.computer, r.kind, r.post, r.date, r.person, r.change, r.reason};
}

QLabel* fieldLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* l = Widgets::label(parent, name, text, QRect());
    l->setBuddy(buddy);
    return l;
}
} // namespace

HistoryWindow::HistoryWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(Widgets::appIcon());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = Widgets::titleBar(this, kWindowTitle, 0);
    title->setMinimumHeight(34);
    layout->addWidget(title);

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(12, 0, 12, 0);
    const QDate today = context.today();
    // The period opens as one calendar month before the context's today, ending on today.
    m_from = new QDateEdit(today.addMonths(-1), this);
    m_from->setObjectName(QStringLiteral("日期框_开始日期"));
    m_from->setAccessibleName(QStringLiteral("开始日期"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("日期框_结束日期"));
    m_to->setAccessibleName(QStringLiteral("结束日期"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // The rows follow a date once it is typed whole (Enter, Tab or the calendar), not at each digit.
        d->setKeyboardTracking(false);
        d->setMinimumWidth(120);
    }
    m_kind = Widgets::combo(this, QStringLiteral("组合框_类别"), QStringLiteral("类别"), QRect());
    m_kind->setMinimumWidth(130);
    m_person = Widgets::edit(this, QStringLiteral("编辑框_人员"), QStringLiteral("人员"), QRect());
    m_person->setPlaceholderText(QStringLiteral("姓名或其中几个字"));
    m_person->setClearButtonEnabled(true);
    m_person->setMinimumWidth(150);
    m_export = Widgets::button(this, QStringLiteral("按钮_导出Excel"), QStringLiteral("导出Excel"), QRect());
    filters->addWidget(
        fieldLabel(this, QStringLiteral("标签_开始日期"), QStringLiteral("开始日期："), m_from));
    filters->addWidget(m_from);
    filters->addSpacing(8);
    filters->addWidget(fieldLabel(this, QStringLiteral("标签_结束日期"), QStringLiteral("结束日期："), m_to));
    filters->addWidget(m_to);
    filters->addSpacing(16);
    filters->addWidget(fieldLabel(this, QStringLiteral("标签_类别"), QStringLiteral("类别："), m_kind));
    filters->addWidget(m_kind);
    filters->addSpacing(16);
    filters->addWidget(fieldLabel(this, QStringLiteral("标签_人员"), QStringLiteral("人员："), m_person));
    filters->addWidget(m_person);
    filters->addStretch(1);
    filters->addWidget(m_export);
    layout->addLayout(filters);

    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_操作记录"));
    m_grid->setAccessibleName(kWindowTitle);
    m_grid->setEditable(false);
    m_grid->setColumns(int(kHeadings.size()));
    // Row 0 is fixed and holds the headings, so data row r of the page is grid row r + 1.
    m_grid->setFixedRows(1);
    m_grid->setRows(1);
    for (int c = 0; c < kHeadings.size(); ++c) {
        m_grid->setText(0, c, kHeadings[c]);
        if (kWidths[c] > 0)
            m_grid->setColumnWidthPx(c, kWidths[c]);
    }
    m_grid->setAlignment(0, 0, 0, int(kHeadings.size()) - 1, CellGrid::AlignCentre);
    m_grid->setFontStyle(0, 0, 0, int(kHeadings.size()) - 1, 1);
    m_grid->setBackColour(0, 0, 0, int(kHeadings.size()) - 1, QColor(0xdb, 0xe8, 0xf5));
    m_grid->horizontalHeader()->setSectionResizeMode(kContentColumn, QHeaderView::Stretch);
    auto* gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(12, 0, 12, 0);
    gridBox->addWidget(m_grid);
    layout->addLayout(gridBox, 1);

    auto* paging = new QHBoxLayout;
    paging->setContentsMargins(12, 0, 12, 0);
    m_previous = Widgets::button(this, QStringLiteral("按钮_上一页"), QStringLiteral("上一页"), QRect());
    m_next = Widgets::button(this, QStringLiteral("按钮_下一页"), QStringLiteral("下一页"), QRect());
    m_pageText = Widgets::label(this, QStringLiteral("标签_页码"), QString(), QRect());
    m_pageText->setAlignment(Qt::AlignCenter);
    m_pageText->setMinimumWidth(220);
    paging->addStretch(1);
    paging->addWidget(m_previous);
    paging->addWidget(m_pageText);
    paging->addWidget(m_next);
    paging->addStretch(1);
    layout->addLayout(paging);
    auto* credit = Widgets::creditBar(this, 0, 0);
    credit->setMinimumHeight(22);
    layout->addWidget(credit);

    connect(m_from, &QDateEdit::dateChanged, this, &HistoryWindow::periodChanged);
    connect(m_to, &QDateEdit::dateChanged, this, &HistoryWindow::periodChanged);
    // activated fires only on a choice by the user, not on the setCurrentIndex in periodChanged,
    // so rebuilding the list does not start a second reload; periodChanged calls reload itself.
    connect(m_kind, &QComboBox::activated, this, &HistoryWindow::reload);
    // The grid is recounted and reread on every keystroke in the person filter.
    connect(m_person, &QLineEdit::textChanged, this, &HistoryWindow::reload);
    // showPage clamps the page number, so a click past either end would stay on the first or last
    // page.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::exportRows);

    // Without a primary screen, a 1366 by 768 area is assumed.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1366, 768);
    // The window is at most 1280 by 720 and is kept 40 and 60 pixels smaller than the available
    // area: with 1366 by 728 available it becomes 1280 by 668.
    resize(std::min(1280, screen.width() - 40), std::min(720, screen.height() - 60));
    // When the first read fails, the grid falls back to its heading row and the total is cleared,
    // so the window still opens.
    if (!ReadRetry::run(m_db, context, QStringLiteral("操作记录"), [this] { periodChanged(); })) {
        m_rows.clear();
        m_total = 0;
        m_grid->setRows(1);
    }
}

// The kind's data is empty for 全部, which leaves the kind unfiltered.
HistoryFilter HistoryWindow::filter() const {
    return {m_from->date(), m_to->date(), m_kind->currentData().toString(), m_person->text()};
}

// The kinds offered are those the period holds; the kind chosen stays while the period still has it.
void HistoryWindow::periodChanged() {
    // The kinds, the count and the first page are read together: one snapshot of the history.
    m_db.readTogether([this] {
        // The kind is remembered by its data, not its index, because the list is rebuilt below.
        const QString chosen = m_kind->currentData().toString();
        m_kind->clear();
        m_kind->addItem(kAllKinds, QString());
        for (const QString& kind : m_store.kinds(m_from->date(), m_to->date()))
            m_kind->addItem(kind, kind);
        // When the new period lacks the chosen kind, findData gives -1 and the max turns it into
        // 0, which is 全部.
        m_kind->setCurrentIndex(std::max(0, m_kind->findData(chosen)));
        reload();
    });
}

void HistoryWindow::reload() {
    m_db.readTogether([this] {
        // The count for the whole filter sets the page count used by showPage.
        m_total = m_store.count(filter());
        showPage(0);
    });
}

void HistoryWindow::showPage(int page) {
    // Rounding up, with at least one page: a total of 0 gives 1 page, and a total of 2 × kPageSize
    // + 1 gives 3 pages.
    const int pages = std::max(1, (m_total + kPageSize - 1) / kPageSize);
    // Out-of-range requests land on the nearest page, so page 0 after a reload is always valid.
    m_page = std::clamp(page, 0, pages - 1);
    // Only one page is read, starting at m_page × kPageSize.
    m_rows = m_store.rows(filter(), kPageSize, m_page * kPageSize);
    // One extra row is kept for the headings; an empty page leaves only the heading row.
    m_grid->setRows(int(m_rows.size()) + 1);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList texts = cells(m_rows[r]);
        for (int c = 0; c < texts.size(); ++c)
            m_grid->setText(r + 1, c, texts[c]);
        // Each row's id is kept as data in its first cell.
        m_grid->setCellData(r + 1, 0, m_rows[r].id);
    }
    // Without rows, the range would run from row 1 to row 0, so centring is skipped.
    if (!m_rows.isEmpty())
        m_grid->setAlignment(1, 0, int(m_rows.size()), kContentColumn - 1, CellGrid::AlignCentre);
    // With no matching records the text reads "第 1/1 页，共 0 条".
    m_pageText->setText(kPage.arg(m_page + 1).arg(pages).arg(m_total));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
}

QString HistoryWindow::suggestedFileName() const {
    // The suggested name adds only the filters in use, then the period, for example
    // 操作记录_kind_person_from至to.xlsx.
    QString name = kWindowTitle;
    if (const QString kind = m_kind->currentData().toString(); !kind.isEmpty())
        name += QLatin1Char('_') + kind;
    if (const QString person = m_person->text().trimmed(); !person.isEmpty())
        name += QLatin1Char('_') + person;
    name += QStringLiteral("_%1至%2.xlsx").arg(dayText(m_from->date()), dayText(m_to->date()));
    // A name typed with a slash or the like must not turn into a folder.
    for (QChar& ch : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    return name;
}

void HistoryWindow::exportRows() {
    const HistoryFilter f = filter();
    // The rows are read again with -1 instead of a page size, and the result serves as the full
    // set for the workbook and its count, not the page on screen.
    const QList<HistoryRow> all = m_store.rows(f, -1);
    // With nothing to export, the user is told so before any file dialog opens, so no empty
    // workbook is written.
    if (all.isEmpty())
        return void(MessageBox::information(kNothing));
    QString path =
        FileDialogs::saveFile(this, QStringLiteral("导出操作记录"), suggestedFileName(), {kXlsxFilter});
    if (path.isEmpty())
        return;
    // The suffix check ignores case: "log.XLSX" stays, "log" becomes "log.xlsx" and "log.txt"
    // becomes "log.txt.xlsx".
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    TableExport::Table table;
    table.sheetName = kWindowTitle;
    QStringList narrowed;
    if (!f.kind.isEmpty())
        narrowed << QStringLiteral("类别：") + f.kind;
    if (!f.person.trimmed().isEmpty())
        narrowed << QStringLiteral("人员：") + f.person.trimmed();
    // The title names the period, then any filters in use in brackets, then the count, for example
    // "操作记录 from至to（类别：X，人员：Y） 共 12 条".
    table.title =
        QStringLiteral("操作记录 %1至%2").arg(dayText(f.from), dayText(f.to)) +
        (narrowed.isEmpty() ? QString() : QStringLiteral("（%1）").arg(narrowed.join(QStringLiteral("，")))) +
        QStringLiteral(" 共 %1 条").arg(all.size());
    table.headings = kHeadings;
    table.widths = kExcelWidths;
    for (const HistoryRow& r : all)
        table.rows << cells(r);
    QString error;
    if (TableExport::toXlsx(table, path, &error))
        MessageBox::information(kExported.arg(path));
    else
        MessageBox::error(kExportFailed.arg(path, error));
}
