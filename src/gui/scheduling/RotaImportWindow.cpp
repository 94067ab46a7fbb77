/*
 * Dialog that reads every sheet of a workbook against the known posts and gathers the duty
 * entries. It also matches each name to the staff list and lets the user say once which person a
 * shared name means. The constructor builds the tables, then runs one retried read that loads
 * posts, staff and the saved duties over the span of the entries. fillSheets and fillNamesakes
 * fill their tables once. updatePlan reruns the plan whenever a namesake choice or the replace box
 * changes, and importChosen writes the plan's new days in one store call, adding the differing
 * days only when replace is ticked.
 */
#include "RotaImportWindow.h"

#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/StaffRules.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("从Excel导入值班");
const QString kWhatIsRead = QStringLiteral("人员、岗位和值班记录");
const QString kNotTaken = QStringLiteral("不导入");
const QString kReplace = QStringLiteral("替换已保存的不同记录（%1天）");
const QString kSummary = QStringLiteral(
    "可导入新记录 %1 条；与已保存相同 %2 条（不再导入）；与已保存不同 %3 条；未导入的同名人员 %4 条。");
const QString kNothing = QStringLiteral("没有可导入的值班记录。");
const QString kNoLayout = QStringLiteral(
    "“%1”中没有找到值班表：需要一行标题，含“日期”和各岗位名称（每天一行），或含“日期”“岗位”“姓名”三列。");
const QString kAskReplace = QStringLiteral("将替换%1天已保存的值班人员，替换前的人员记入修改记录。确定吗？");
const QString kImported = QStringLiteral("已从“%1”导入%2条值班记录。");
const QString kClash =
    QStringLiteral("%1 %2 的值班记录刚被其他窗口或电脑修改，没有导入任何记录，请重新导入。");
const QString kFailed = QStringLiteral("导入失败，没有导入任何记录。\n%1");
} // namespace

RotaImportWindow::RotaImportWindow(const AppContext& context, const SheetFile::Book& book,
                                   const QString& fileName, QWidget* parent)
    : QDialog(parent), m_context(context), m_fileName(fileName) {
    setObjectName(QStringLiteral("RotaImportWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(Widgets::appIcon());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Widgets::label(this, QStringLiteral("标签_文件"), QStringLiteral("文件：%1").arg(fileName)));
    // One row per sheet, in the workbook's order: sheet name, recognised layout, number of entries
    // read.
    m_sheets = new QTableWidget(0, 3, this);
    m_sheets->setObjectName(QStringLiteral("表格_工作表"));
    m_sheets->setAccessibleName(QStringLiteral("工作表"));
    m_sheets->setHorizontalHeaderLabels(
        {QStringLiteral("工作表"), QStringLiteral("格式"), QStringLiteral("记录数")});
    m_sheets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sheets->verticalHeader()->hide();
    m_sheets->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_sheets, 1);
    layout->addWidget(Widgets::label(this, QStringLiteral("标签_同名人员"),
                                     QStringLiteral("同名人员（每个姓名选一次，是哪一位）：")));
    m_namesakes = new QTableWidget(0, 2, this);
    m_namesakes->setObjectName(QStringLiteral("表格_同名人员"));
    m_namesakes->setAccessibleName(QStringLiteral("同名人员"));
    m_namesakes->setHorizontalHeaderLabels({QStringLiteral("表中姓名"), QStringLiteral("对应人员")});
    m_namesakes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_namesakes->verticalHeader()->hide();
    m_namesakes->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_namesakes, 1);
    layout->addWidget(
        Widgets::label(this, QStringLiteral("标签_未导入"), QStringLiteral("不能导入的内容：")));
    m_problems = new QPlainTextEdit(this);
    m_problems->setObjectName(QStringLiteral("编辑框_不能导入"));
    m_problems->setAccessibleName(QStringLiteral("不能导入的内容"));
    m_problems->setReadOnly(true);
    layout->addWidget(m_problems, 1);
    // Starts at 0 days; updatePlan rewrites the count and enables the box only when some saved day
    // differs.
    m_replace = Widgets::check(this, QStringLiteral("选择框_替换"), kReplace.arg(0));
    layout->addWidget(m_replace);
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
    resize(760, 620);
    connect(import, &QPushButton::clicked, this, &RotaImportWindow::importChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QList<RotaImport::SheetRead> reads;
    MasterDataStore master(m_db);
    // Every collection is cleared at the top of the lambda, so running it again rebuilds the
    // posts, staff, entries and saved map instead of doubling them.
    m_ready = ReadRetry::run(m_db, context, kWhatIsRead, [&] {
        m_staff.clear();
        m_staffTexts.clear();
        m_postNames.clear();
        m_saved.clear();
        QList<RotaImport::Post> posts;
        for (const PostRecord& p : master.posts(false)) {
            posts.append({p.id, p.name});
            m_postNames.insert(p.id, p.name);
        }
        for (const StaffRecord& s : master.staff(StaffFilter::All)) {
            m_staff.append({s.id, s.name});
            // The combo text for a person: the ID, then duty and title where they are not empty,
            // then 已停用 for disabled staff. A disabled person without duty or title therefore reads
            // as the name followed by （ID n，已停用）.
            QStringList about{QStringLiteral("ID %1").arg(s.id)};
            for (const QString& t : {s.duty, s.title})
                if (!t.isEmpty())
                    about << t;
            if (s.disabled)
                about << QStringLiteral("已停用");
            m_staffTexts.insert(s.id,
                                QStringLiteral("%1（%2）").arg(s.name, about.join(QStringLiteral("，"))));
        }
        reads.clear();
        m_entries.clear();
        // reads gets one element per sheet in book order; fillSheets relies on this to pair
        // reads[i] with book.sheets[i].name.
        for (const SheetFile::Sheet& sheet : book.sheets) {
            reads << RotaImport::readSheet(sheet, posts);
            m_entries << reads.last().entries;
        }
        // With no entries nothing is queried and m_saved stays empty; the dialog still opens and
        // shows the sheet table and problems.
        if (m_entries.isEmpty())
            return;
        // The span runs from the earliest to the latest entry date across all sheets. For example,
        // entries on March 3 and January 28 give January 28 to March 3. Every saved duty in that
        // span goes into m_saved as (post, date) → staff ID, including days that no entry touches.
        QDate first = m_entries.first().date, last = first;
        for (const RotaImport::Entry& e : m_entries) {
            first = std::min(first, e.date);
            last = std::max(last, e.date);
        }
        for (const DutyRecord& r : m_store.dutiesInPeriod(first, last, 0))
            m_saved.insert({r.postId, r.date}, r.staffId);
    });
    // After a failed read the import button is disabled and the tables stay empty; the caller can
    // check ready().
    if (!m_ready) {
        import->setEnabled(false);
        return;
    }
    fillSheets(book, reads);
    fillNamesakes();
    // Connected only after the tables are filled. The first updatePlan is called directly, because
    // no toggle has happened yet.
    connect(m_replace, &QCheckBox::toggled, this, &RotaImportWindow::updatePlan);
    updatePlan();
}

// m_listed gathers, per sheet, an unrecognised layout, the post names not found and the row
// problems. Clashes are then computed once over the entries of all sheets together, after the
// loop.
void RotaImportWindow::fillSheets(const SheetFile::Book& book, const QList<RotaImport::SheetRead>& reads) {
    m_sheets->setRowCount(int(reads.size()));
    for (int i = 0; i < reads.size(); ++i) {
        const RotaImport::SheetRead& r = reads[i];
        const QString name = book.sheets[i].name;
        const QString layout = r.layout == RotaImport::SheetRead::Grid ? QStringLiteral("月表（每天一行）")
                               : r.layout == RotaImport::SheetRead::List
                                   ? QStringLiteral("清单（日期、岗位、姓名）")
                                   : QStringLiteral("未识别，不导入");
        m_sheets->setItem(i, 0, new QTableWidgetItem(name));
        m_sheets->setItem(i, 1, new QTableWidgetItem(layout));
        m_sheets->setItem(i, 2, new QTableWidgetItem(QString::number(r.entries.size())));
        if (r.layout == RotaImport::SheetRead::None)
            m_listed << kNoLayout.arg(name);
        for (const QString& p : r.unknownPosts)
            m_listed << QStringLiteral("%1：没有名为“%2”的值班岗位").arg(name, p);
        m_listed << r.problems;
    }
    m_sheets->resizeColumnsToContents();
    m_listed << RotaImport::clashes(m_entries, m_postNames);
}

// A name is listed once, in the order it first appears among the entries, with the candidates from
// its first Namesake match. Names that match one person or nobody get no row.
void RotaImportWindow::fillNamesakes() {
    QStringList names;
    QHash<QString, QList<int>> candidates;
    for (const RotaImport::Entry& e : m_entries) {
        const RotaImport::Match m = RotaImport::match(e.person, m_staff);
        if (m.kind == RotaImport::Match::Namesake && !candidates.contains(m.name)) {
            names << m.name;
            candidates.insert(m.name, m.candidates);
        }
    }
    m_namesakes->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        m_namesakes->setItem(i, 0, new QTableWidgetItem(names[i]));
        auto* choice = Widgets::combo(m_namesakes, QStringLiteral("下拉框_同名_%1").arg(names[i]),
                                      QStringLiteral("%1是哪一位").arg(names[i]));
        // Item 0 carries ID 0, so a name left on 不导入 reaches the plan as 0.
        choice->addItem(kNotTaken, 0);
        for (int id : candidates.value(names[i]))
            choice->addItem(m_staffTexts.value(id), id);
        m_namesakes->setCellWidget(i, 1, choice);
        m_namesakeChoices.append({names[i], choice});
        // Each change of a choice reruns the plan, so the summary and the problem list follow the
        // current selections.
        connect(choice, &QComboBox::currentIndexChanged, this, &RotaImportWindow::updatePlan);
    }
    m_namesakes->resizeColumnsToContents();
}

// Maps each shared name to the staff ID chosen in its combo, or to 0 when 不导入 is selected.
QHash<QString, int> RotaImportWindow::chosenNamesakes() const {
    QHash<QString, int> out;
    for (const auto& [name, choice] : m_namesakeChoices)
        out.insert(name, choice->currentData().toInt());
    return out;
}

// The problem text is rebuilt from the fixed m_listed plus this plan's unknown names, so repeated
// runs replace the unknown-name lines instead of adding to them.
void RotaImportWindow::updatePlan() {
    m_plan = RotaImport::plan(m_entries, m_staff, chosenNamesakes(), m_saved);
    QStringList lines = m_listed;
    for (const QString& name : m_plan.unknownNames)
        lines << QStringLiteral("人员名单中没有“%1”").arg(name);
    m_problems->setPlainText(lines.join(u'\n'));
    m_replace->setText(kReplace.arg(m_plan.differing.size()));
    m_replace->setEnabled(!m_plan.differing.isEmpty());
    m_summary->setText(kSummary.arg(m_plan.newDays.size())
                           .arg(m_plan.same)
                           .arg(m_plan.differing.size())
                           .arg(m_plan.notTaken));
}

void RotaImportWindow::importChosen() {
    QList<DutyWrite> writes = m_plan.newDays;
    // The box counts only while enabled: a tick left on from an earlier plan that no longer
    // differs adds nothing.
    const bool replace = m_replace->isEnabled() && m_replace->isChecked();
    if (replace)
        writes << m_plan.differing;
    if (writes.isEmpty()) {
        MessageBox::information(kNothing);
        return;
    }
    // The confirmation is asked only when saved days would be replaced; new days alone are written
    // without asking.
    if (replace && !MessageBox::question(kAskReplace.arg(m_plan.differing.size())))
        return;
    SaveClash clash;
    // When the store reports a clash, the message names its date in ISO form and its post. Any
    // other failure shows the store's error through StaffRules::storeProblem.
    if (!m_store.importDuties(writes, m_fileName, &clash)) {
        if (clash.found())
            MessageBox::warning(
                kClash.arg(clash.date.toString(Qt::ISODate), m_postNames.value(clash.postId)));
        else
            MessageBox::warning(kFailed.arg(StaffRules::storeProblem(m_store.lastError())));
        return;
    }
    MessageBox::information(kImported.arg(m_fileName).arg(writes.size()));
    // accept is reached only after the import succeeded; cancel and every failure leave the dialog
    // open or rejected.
    accept();
}
