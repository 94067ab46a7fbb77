/*
 * Lets the user bring staff in from a spreadsheet book: pick a sheet, a heading row and, for each
 * field, a column, while a preview table shows what becomes of every data row. The constructor
 * first reads the department's existing staff and posts. Only when that read succeeds are the
 * controls wired up, in the chain sheetChosen → layoutChanged → fillPreview; each step rebuilds
 * what the steps after it depend on. fillPreview keeps m_plan and m_take in step, one checkbox per
 * planned row, and importChosen reads both to hand the ticked records to the store in a single
 * call.
 */
#include "StaffImportWindow.h"

#include "core/masterdata/StaffHistory.h"
#include "core/masterdata/StaffRules.h"
#include "core/storage/NumberText.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("从Excel导入人员");
const QString kWhatIsRead = QStringLiteral("人员信息");
const QString kNoColumn = QStringLiteral("（不导入）");
const QString kNeedName = QStringLiteral("请先选择哪一列是“姓名”。");
const QString kNothingChosen = QStringLiteral("没有勾选要导入的人员。");
const QString kImported = QStringLiteral("已从“%1”导入%2人。");
const QString kImportFailed = QStringLiteral("导入失败，没有导入任何人员。\n%1");
const QString kSummary = QStringLiteral("新增 %1 人，已有 %2 人，同名待定 %3 人，不能导入 %4 行。"
                                        "同名人员勾选“导入”即作为另一人添加。");
const char* const kPreviewHeaders[] = {"导入",     "行号",     "姓名",     "职务",    "职称",
                                       "分配系数", "固定补贴", "值班岗位", "处理结果"};
constexpr int kPreviewColumns = 9;

// Turns a zero-based column index into spreadsheet letters, in bijective base 26. For 0, c becomes
// 1, which gives "A". For 27, c becomes 28: (27 % 26) gives 'B' and c drops to 1, then that gives
// 'A' in front, so the result is "AB".
QString columnLetter(int c) {
    QString out;
    for (++c; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}
} // namespace

StaffImportWindow::StaffImportWindow(const AppContext& context, const SheetFile::Book& book,
                                     const QString& fileName, QWidget* parent)
    : QDialog(parent), m_context(context), m_book(book), m_fileName(fileName) {
    setObjectName(QStringLiteral("StaffImportWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(Widgets::appIcon());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Widgets::label(this, QStringLiteral("标签_文件"), QStringLiteral("文件：%1").arg(fileName)));

    auto* choices = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_sheet = Widgets::combo(this, QStringLiteral("下拉框_工作表"), QStringLiteral("工作表"));
    for (const SheetFile::Sheet& s : m_book.sheets)
        m_sheet->addItem(s.name);
    form->addRow(QStringLiteral("工作表："), m_sheet);
    m_headingRow = new QSpinBox(this);
    m_headingRow->setObjectName(QStringLiteral("编辑框_标题行"));
    m_headingRow->setAccessibleName(QStringLiteral("标题所在行"));
    m_headingRow->setMinimum(1);
    form->addRow(QStringLiteral("标题所在行："), m_headingRow);
    choices->addLayout(form);
    auto* columns = new QFormLayout;
    auto* columns2 = new QFormLayout;
    // Each field gets a combo whose item data is a zero-based column index, or -1 for the "not
    // imported" choice. The first three fields go in the left form and the rest in the right.
    for (int f = 0; f < StaffImport::FieldCount; ++f) {
        const QString field = StaffImport::fieldName(f);
        m_columns[f] =
            Widgets::combo(this, QStringLiteral("下拉框_列_%1").arg(field), field + QStringLiteral("列"));
        m_columns[f]->setMinimumWidth(150);
        (f < 3 ? columns : columns2)->addRow(field + QStringLiteral("："), m_columns[f]);
    }
    choices->addLayout(columns);
    choices->addLayout(columns2);
    choices->addStretch(1);
    layout->addLayout(choices);

    m_preview = new QTableWidget(0, kPreviewColumns, this);
    m_preview->setObjectName(QStringLiteral("表格_导入预览"));
    m_preview->setAccessibleName(QStringLiteral("导入预览"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const char* h : kPreviewHeaders)
        headers << QString::fromUtf8(h);
    m_preview->setHorizontalHeaderLabels(headers);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_preview, 1);
    m_summary = Widgets::label(this, QStringLiteral("标签_导入统计"), QString());
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* import = Widgets::button(this, QStringLiteral("按钮_导入"), QStringLiteral("导入"));
    auto* cancel = Widgets::button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(980, 560);

    connect(import, &QPushButton::clicked, this, &StaffImportWindow::importChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Plans compare the sheet against the department's existing staff and posts, so both must be
    // read before any preview can be drawn.
    m_ready = ReadRetry::run(m_db, context, kWhatIsRead, [this] {
        m_existing = m_store.staff(StaffFilter::All);
        m_posts = m_store.posts(true);
    });
    // On a failed read the change signals are never connected, so no preview is ever computed. The
    // caller learns of the failure through ready().
    if (!m_ready) {
        import->setEnabled(false);
        return;
    }
    // These connections are made only after a successful read, so fillPreview never runs with
    // empty m_existing or m_posts.
    connect(m_sheet, &QComboBox::currentIndexChanged, this, &StaffImportWindow::sheetChosen);
    connect(m_headingRow, &QSpinBox::valueChanged, this, &StaffImportWindow::layoutChanged);
    for (QComboBox* c : m_columns)
        connect(c, &QComboBox::currentIndexChanged, this, &StaffImportWindow::fillPreview);
    sheetChosen();
}

const SheetFile::Sheet& StaffImportWindow::sheet() const {
    // When no sheet is selected the index is -1, and the first sheet is used instead.
    return m_book.sheets.at(std::max(0, m_sheet->currentIndex()));
}

void StaffImportWindow::sheetChosen() {
    // Both setMaximum and setValue can emit valueChanged. Blocking the spin box keeps
    // layoutChanged from running for those calls, and it is then called exactly once below.
    const QSignalBlocker blocked(m_headingRow);
    m_headingRow->setMaximum(std::max<int>(1, int(sheet().rows.size())));
    // guessHeadingRow returns a zero-based row, while the spin box counts from 1.
    m_headingRow->setValue(StaffImport::guessHeadingRow(sheet().rows) + 1);
    layoutChanged();
}

// The heading row names the columns; each field's column is guessed from it anew.
void StaffImportWindow::layoutChanged() {
    // The spin box is 1-based, hence the -1. value() gives an empty list when the row is missing,
    // so every column heading is then blank.
    const QStringList headings = sheet().rows.value(m_headingRow->value() - 1);
    // The combos offer as many columns as the widest row has, even where the heading row is
    // shorter.
    int width = 0;
    for (const QStringList& row : sheet().rows)
        width = std::max(width, int(row.size()));
    const StaffImport::Columns guessed = StaffImport::guessColumns(headings);
    for (int f = 0; f < StaffImport::FieldCount; ++f) {
        const QSignalBlocker blocked(m_columns[f]);
        m_columns[f]->clear();
        m_columns[f]->addItem(kNoColumn, -1);
        for (int c = 0; c < width; ++c)
            m_columns[f]->addItem(QStringLiteral("%1列：%2").arg(columnLetter(c), headings.value(c)), c);
        // A guessed column of -1 lands on index 0, the "not imported" item. Column c lands on
        // index c + 1.
        m_columns[f]->setCurrentIndex(guessed[f] + 1);
    }
    fillPreview();
}

void StaffImportWindow::fillPreview() {
    StaffImport::Columns columns;
    for (int f = 0; f < StaffImport::FieldCount; ++f)
        columns[f] = m_columns[f]->currentData().toInt();
    // Without a name column there is nothing to plan. The preview is then emptied and the summary
    // asks for a name column.
    m_plan = columns[StaffImport::Name] < 0
                 ? QList<StaffImport::Row>()
                 : StaffImport::plan(sheet().rows, m_headingRow->value() - 1, columns, m_existing, m_posts);
    QHash<int, QString> postNames;
    for (const PostRecord& p : m_posts)
        postNames.insert(p.id, p.name);
    // Shrinking to zero rows first drops the previous checkboxes and items before the new rows are
    // created.
    m_preview->setRowCount(0);
    m_take.clear();
    m_preview->setRowCount(int(m_plan.size()));
    // The counts are indexed by the integer value of each row's fate and go into the summary in
    // order 0 to 3. The fate values must therefore run 0..3 in the summary's order: new, existing,
    // namesake, refused.
    int counts[4] = {0, 0, 0, 0};
    for (int r = 0; r < m_plan.size(); ++r) {
        const StaffImport::Row& row = m_plan[r];
        const StaffRecord& s = row.record;
        ++counts[int(row.fate)];
        auto* take = new QCheckBox(m_preview);
        take->setObjectName(QStringLiteral("选择框_导入_%1").arg(r + 1));
        take->setAccessibleName(QStringLiteral("导入第%1行").arg(row.sheetRow + 1));
        // New rows start ticked. Namesakes start unticked but can be ticked. Every other fate gets
        // a disabled box that never imports.
        const bool decidable = row.fate == StaffImport::Fate::New || row.fate == StaffImport::Fate::Namesake;
        take->setChecked(row.fate == StaffImport::Fate::New);
        take->setEnabled(decidable);
        m_preview->setCellWidget(r, 0, take);
        m_take << take;
        const bool refused = row.fate == StaffImport::Fate::Refused;
        const QStringList texts = {QString::number(row.sheetRow + 1),
                                   s.name,
                                   s.duty,
                                   s.title,
                                   refused ? QString() : NumberText::ofDouble(s.coefficient),
                                   refused ? QString() : NumberText::ofDouble(s.allowance),
                                   StaffHistory::postsText(s.postIds, postNames),
                                   StaffImport::fateText(row)};
        // Column 0 holds the checkbox, so each text goes one column to the right.
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (refused)
                item->setForeground(QColor(192, 0, 0));
            else if (row.fate == StaffImport::Fate::Namesake)
                item->setBackground(QColor(255, 244, 204));
            m_preview->setItem(r, c + 1, item);
        }
    }
    m_preview->resizeColumnsToContents();
    m_summary->setText(columns[StaffImport::Name] < 0
                           ? kNeedName
                           : kSummary.arg(counts[0]).arg(counts[1]).arg(counts[2]).arg(counts[3]));
}

void StaffImportWindow::importChosen() {
    if (m_columns[StaffImport::Name]->currentData().toInt() < 0) {
        MessageBox::information(kNeedName);
        return;
    }
    QList<StaffRecord> people;
    // m_take has one box per m_plan row, by index. A row is taken only if its box is both enabled
    // and ticked.
    for (int r = 0; r < m_plan.size(); ++r)
        if (m_take[r]->isEnabled() && m_take[r]->isChecked())
            people << m_plan[r].record;
    if (people.isEmpty()) {
        MessageBox::information(kNothingChosen);
        return;
    }
    // All chosen people go to the store in one call. On failure the store's error is turned into
    // the message.
    if (!m_store.importStaff(people, m_fileName)) {
        MessageBox::warning(kImportFailed.arg(StaffRules::storeProblem(m_store.lastError())));
        return;
    }
    MessageBox::information(kImported.arg(m_fileName).arg(people.size()));
    // Accepting the dialog is what the staff window listens for to refill its grid.
    accept();
}
