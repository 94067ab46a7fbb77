/*
 * Lists the staff's leave entries by person, year and month, and edits one entry at a time in the
 * fields under the list. Moving the grid cursor copies the entry into the editor (loadEditor). The
 * add, change and delete buttons read the editor (readEditor), ask about duties the leave would
 * cover, write through m_store, and then refill the list with refreshList or listEntry so the
 * cursor lands on the saved entry. m_rows holds the listed entries in grid order and is all that
 * cursorEntry reads, so it is rebuilt together with the grid. When a read fails, showUnread
 * replaces the list with a notice and turns the writing buttons off.
 */
#include "LeaveWindow.h"

#include "core/masterdata/LeaveRules.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {
const QString kWindowTitle = QStringLiteral("请假登记");
const QString kAllPeople = QStringLiteral("全部人员");
const QString kAllYears = QStringLiteral("全部年份");
const QString kWholeYear = QStringLiteral("全年");
const QString kCount = QStringLiteral("共 %1 条请假记录");
const QString kAdded = QStringLiteral("〖%1〗的请假登记成功！");
const QString kChanged = QStringLiteral("〖%1〗的请假修改成功！");
const QString kDeleted = QStringLiteral("〖%1〗的请假已删除。");
const QString kAddFailed = QStringLiteral("请假登记失败，没有保存：%1");
const QString kChangeFailed = QStringLiteral("请假修改失败，没有保存：%1");
const QString kDeleteFailed = QStringLiteral("请假删除失败：%1");
const QString kGone = QStringLiteral("这条请假记录已不存在（可能已在其它窗口删除）。");
const QString kNotRead = QStringLiteral("未能读取请假记录，列表中没有显示。请关闭窗口，稍后再打开。");
const QString kChooseEntry = QStringLiteral("请先在列表中选择一条请假记录。");
const QString kAskDelete = QStringLiteral("确定要删除〖%1〗%2至%3的%4吗？");
const QString kDateFormat = QStringLiteral("yyyy年M月d日");
const QString kAskDuties = QStringLiteral("〖%1〗在%2至%3已有 %4 个值班：\n%5\n仍然保存这条请假吗？"
                                          "保存后请调整这些日子的值班人员。");
const QString kDutyLine = QStringLiteral("%1 %2");
const QString kMoreDuties = QStringLiteral("……等 %1 个");
// At most this many duties are named in the question; with 14 duties, 10 lines are listed and one
// more line gives the total of 14.
constexpr int kDutiesListed = 10;
// kHeaders and kWidths are indexed by the same column number; column 7 holds the entry ID, has
// width 0 and is also hidden by refreshList.
const char* const kHeaders[8] = {"序号", "姓名", "开始日期", "结束日期", "天数", "类别", "备注", "ID"};
const int kWidths[8] = {40, 110, 120, 120, 50, 60, 226, 0};
constexpr int kWidth = 760;
constexpr int kHeight = 476;

// Builds a calendar-popup date editor with a Chinese locale and the given starting date; the
// parent widget owns it.
QDateEdit* dateBox(QWidget* parent, const QString& name, const QString& accessible, const QDate& date) {
    auto* box = new QDateEdit(date, parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    box->setDisplayFormat(kDateFormat);
    box->setCalendarPopup(true);
    return box;
}
} // namespace

LeaveWindow::LeaveWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_context(context) {
    setObjectName(QStringLiteral("LeaveWindow"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(Widgets::appIcon());
    // The described size is where the window starts; the list grows with the window.
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, kWindowTitle);

    // Each filter points at the member that receives its combo box, so one loop builds all three
    // labels and boxes and stores the pointers.
    struct Filter {
        const char* name;
        const char* label;
        QComboBox** box;
        int boxWidth;
    };
    const Filter filters[3] = {{"组合框_筛选人员", "人员", &m_filterPerson, 130},
                               {"组合框_筛选年份", "年份", &m_filterYear, 96},
                               {"组合框_筛选月份", "月份", &m_filterMonth, 70}};
    auto* filterRow = new QHBoxLayout;
    frame.body->addLayout(filterRow);
    for (const Filter& f : filters) {
        const QString text = QString::fromUtf8(f.label);
        auto* l = Widgets::label(this, QStringLiteral("标签_筛选%1").arg(text), text);
        *f.box = Widgets::combo(this, QString::fromUtf8(f.name), QStringLiteral("筛选%1").arg(text));
        (*f.box)->setMinimumWidth(f.boxWidth);
        (*f.box)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The buddy lets the label's mnemonic move focus to the combo box.
        l->setBuddy(*f.box);
        filterRow->addWidget(l);
        filterRow->addWidget(*f.box);
        filterRow->addSpacing(12);
    }
    m_count = Widgets::label(this, QStringLiteral("标签_记录数"), QString());
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setStyleSheet(QStringLiteral("color:#1f5a94;"));
    // Stretch factor 1 lets the count label take the remaining width of the row, so its right
    // alignment puts the text at the far end.
    filterRow->addWidget(m_count, 1);

    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_请假"));
    m_grid->setAccessibleName(QStringLiteral("请假记录列表"));
    // Row 0 is the fixed header row; entries start at row 1.
    m_grid->setFixedRows(1);
    m_grid->setEditable(false);
    m_grid->setMinimumHeight(120);
    frame.body->addWidget(m_grid, 1);

    auto* area = Widgets::label(this, QStringLiteral("标签_编辑区域"), QStringLiteral("请假信息编辑区域"));
    area->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    frame.body->addWidget(area);
    auto* bar = new QFrame(this);
    bar->setFixedHeight(2);
    bar->setStyleSheet(QStringLiteral("background:#9fc3e6;"));
    frame.body->addWidget(bar);

    auto* editing = new QHBoxLayout;
    frame.body->addLayout(editing);
    auto* fields = new QGridLayout;
    // Columns 3 and 5 hold the two date boxes, and the note spans columns 3 to 5; the stretch
    // gives them the spare width.
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(5, 1);
    editing->addLayout(fields, 1);
    // Makes a right-aligned label with a trailing colon, places it in the field grid and returns
    // it, so the caller can set its buddy.
    const auto fieldLabel = [this, fields](const QString& text, int row, int col) {
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(text), text + QLatin1Char(':'));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(l, row, col);
        return l;
    };
    const QDate today = m_context.today();
    // The combo box is created, stored in m_person and passed to setBuddy in one expression.
    fieldLabel(QStringLiteral("请假人员"), 0, 0)
        ->setBuddy(m_person =
                       Widgets::combo(this, QStringLiteral("组合框_请假人员"), QStringLiteral("请假人员")));
    m_person->setMinimumWidth(130);
    m_person->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fields->addWidget(m_person, 0, 1);
    fieldLabel(QStringLiteral("开始日期"), 0, 2)
        ->setBuddy(m_from = dateBox(this, QStringLiteral("日期框_开始"), QStringLiteral("开始日期"), today));
    fields->addWidget(m_from, 0, 3);
    fieldLabel(QStringLiteral("结束日期"), 0, 4)
        ->setBuddy(m_to = dateBox(this, QStringLiteral("日期框_结束"), QStringLiteral("结束日期"), today));
    fields->addWidget(m_to, 0, 5);
    fieldLabel(QStringLiteral("请假类别"), 1, 0)
        ->setBuddy(m_kind =
                       Widgets::combo(this, QStringLiteral("组合框_请假类别"), QStringLiteral("请假类别")));
    fields->addWidget(m_kind, 1, 1);
    fieldLabel(QStringLiteral("备注"), 1, 2)
        ->setBuddy(m_note = Widgets::edit(this, QStringLiteral("编辑框_备注"), QStringLiteral("备注")));
    fields->addWidget(m_note, 1, 3, 1, 3);
    // Index 0 is preselected so that a new entry has a kind even when the user never opens the
    // box.
    m_kind->addItems(LeaveRules::kinds());
    m_kind->setCurrentIndex(0);

    auto* hint = Widgets::label(
        this, QStringLiteral("标签_请假说明"),
        QStringLiteral("请假期间（含开始和结束当天）软件自动排班时跳过此人，由值班顺序中的下一位接替。"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    fields->addWidget(hint, 2, 1, 1, 5);

    auto* buttons = new QGroupBox(QStringLiteral("编辑操作"), this);
    buttons->setObjectName(QStringLiteral("分组框_编辑操作"));
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setSpacing(2);
    auto* add = Widgets::button(buttons, QStringLiteral("按钮_添加"), QStringLiteral("添加"));
    auto* change = Widgets::button(buttons, QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    auto* remove = Widgets::button(buttons, QStringLiteral("按钮_删除"), QStringLiteral("删除"));
    auto* quit = Widgets::button(buttons, QStringLiteral("按钮_退出"), QStringLiteral("退出"));
    for (QPushButton* b : {add, change, remove, quit})
        buttonColumn->addWidget(b);
    editing->addWidget(buttons);
    resize(kWidth, kHeight);
    // A view-only session sees the entries; the writing buttons say why they cannot be used.
    for (QPushButton* b : {add, change, remove}) {
        // Only the add, change and delete buttons are affected; quit stays usable in a view-only
        // session.
        b->setEnabled(!m_context.viewOnly);
        if (m_context.viewOnly)
            b->setToolTip(Database::kViewOnlyText);
    }

    connect(add, &QPushButton::clicked, this, &LeaveWindow::addEntry);
    connect(change, &QPushButton::clicked, this, &LeaveWindow::changeEntry);
    connect(remove, &QPushButton::clicked, this, &LeaveWindow::deleteEntry);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // refreshList blocks the grid's signals while it refills, so only cursor moves made by the
    // user load the editor.
    connect(m_grid, &CellGrid::cursorMoved, this, &LeaveWindow::loadEditor);
    for (QComboBox* box : {m_filterPerson, m_filterYear, m_filterMonth})
        connect(box, &QComboBox::activated, this, [this] { refreshList(0); });
    // A leave that starts later than it ends is never meant: the end follows a start moved past it.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& from) {
        // Only a start moved past the end pushes the end; an end set before the start is left as
        // it is.
        if (m_to->date() < from)
            m_to->setDate(from);
    });

    QList<StaffRecord> everybody;
    QList<StaffRecord> active;
    // Both staff lists are read in one retried read; a false result is handled after the filters
    // are built, by showUnread.
    const bool read = ReadRetry::run(m_db, m_context, QStringLiteral("人员和请假记录"), [&] {
        everybody = m_master.staff(StaffFilter::All);
        active = m_master.staff(StaffFilter::Active);
    });
    // Names that occur more than once among all staff, the inactive included, go into
    // m_sharedNames; two people both called A are then listed as A with their IDs.
    QSet<QString> seen;
    for (const StaffRecord& s : everybody)
        if (seen.contains(s.name))
            m_sharedNames.insert(s.name);
        else
            seen.insert(s.name);
    // Item data 0 is the personId that refreshList passes on when all people are chosen.
    m_filterPerson->addItem(kAllPeople, 0);
    for (const StaffRecord& s : active) {
        m_filterPerson->addItem(personText(s.id, s.name), s.id);
        m_person->addItem(personText(s.id, s.name), s.id);
    }
    m_filterPerson->setCurrentIndex(0);
    // Index -1 leaves the person field empty, and readEditor then gives personId 0.
    m_person->setCurrentIndex(-1);
    m_filterYear->addItem(kAllYears, 0);
    // For the current year Y the box offers Y-3 through Y+2, six years, so the findData below
    // always finds Y.
    for (int y = today.year() - 3; y <= today.year() + 2; ++y)
        m_filterYear->addItem(QString::number(y), y);
    m_filterYear->setCurrentIndex(m_filterYear->findData(today.year()));
    m_filterMonth->addItem(kWholeYear, 0);
    for (int m = 1; m <= 12; ++m)
        m_filterMonth->addItem(QStringLiteral("%1月").arg(m), m);
    m_filterMonth->setCurrentIndex(0);
    // Kept so that showUnread can turn these buttons off after a failed read.
    m_writes = {add, change, remove};
    if (!read) {
        showUnread();
        return;
    }
    refreshList(0);
}

// An unread list would look like a department where nobody has taken leave.
void LeaveWindow::showUnread() {
    // With m_rows empty, cursorEntry returns null, so change and delete ask for an entry to be
    // chosen; the grid keeps only its header row.
    m_rows.clear();
    m_grid->setRows(1);
    m_count->setText(kNotRead);
    for (QPushButton* b : m_writes)
        b->setEnabled(false);
}

bool LeaveWindow::refreshList(int selectId) {
    const int personId = m_filterPerson->currentData().toInt();
    const int year = m_filterYear->currentData().toInt();
    const int month = m_filterMonth->currentData().toInt();
    // With no year chosen, the range spans every date a QDate here is likely to hold, and the
    // month box is ignored.
    QDate from(1900, 1, 1), to(9999, 12, 31);
    // For month 2 of a leap year, from is the 1st; addMonths(1) gives March 1, and one day less
    // gives February 29.
    if (year > 0 && month > 0) {
        from = QDate(year, month, 1);
        to = from.addMonths(1).addDays(-1);
    } else if (year > 0) {
        from = QDate(year, 1, 1);
        to = QDate(year, 12, 31);
    }
    // A month only narrows a chosen year, so the month box is greyed out under all years, but it
    // keeps its value.
    m_filterMonth->setEnabled(year > 0);
    QList<LeaveEntry> rows;
    if (!ReadRetry::run(m_db, m_context, QStringLiteral("请假记录"),
                        [&] { rows = m_store.leaves(from, to, personId); })) {
        showUnread();
        return false;
    }
    m_rows = rows;
    // Sorted by start date, with the ID breaking ties, so entries that start on the same day
    // always appear in the same order.
    std::sort(m_rows.begin(), m_rows.end(), [](const LeaveEntry& a, const LeaveEntry& b) {
        return a.from != b.from ? a.from < b.from : a.id < b.id;
    });
    // Blocking stops setCursor and the refill from firing cursorMoved into loadEditor; the
    // previous blocking state is restored at the end.
    const bool blocked = m_grid->blockSignals(true);
    // Shrinking to 0 rows first drops every old cell before the new rows are laid out.
    m_grid->setRows(0);
    m_grid->setRows(1 + m_rows.size());
    m_grid->setColumns(8);
    for (int c = 0; c < 8; ++c) {
        m_grid->setText(0, c, QString::fromUtf8(kHeaders[c]));
        m_grid->setColumnWidthPx(c, kWidths[c]);
    }
    m_grid->setColumnHidden(7, true);
    int found = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const LeaveEntry& e = m_rows[i];
        const int r = i + 1;
        m_grid->setCell(r, 0, CellGrid::TextCell, r);
        m_grid->setText(r, 1, personText(e.personId, e.personName));
        m_grid->setCellData(r, 1, e.personId);
        m_grid->setText(r, 2, LeaveRules::dateText(e.from));
        m_grid->setText(r, 3, LeaveRules::dateText(e.to));
        // Both ends count: a leave from the 1st to the 3rd gives daysTo 2, plus 1, so 3 days.
        m_grid->setCell(r, 4, CellGrid::TextCell, int(e.from.daysTo(e.to) + 1));
        m_grid->setText(r, 5, e.kind);
        m_grid->setText(r, 6, e.note);
        m_grid->setCell(r, 7, CellGrid::TextCell, e.id);
        // The entry ID is kept both as the hidden column 7 and as data on column 0.
        m_grid->setCellData(r, 0, e.id);
        if (selectId != 0 && e.id == selectId)
            found = r;
    }
    // Columns 0 to 5 are centred; the note and the hidden ID keep the grid's default alignment.
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 5, CellGrid::AlignCentre);
    m_grid->fitColumnsToContents(true); // a long name or note widens its column, never cut
    m_count->setText(kCount.arg(m_rows.size()));
    // found is set only when selectId is among the listed rows; otherwise the cursor is cleared,
    // while the editor keeps the values it already shows.
    if (found > 0) {
        m_grid->setCursor(found, 1);
        m_grid->scrollToItem(m_grid->item(found, 1));
    } else {
        m_grid->setCursor(-1, -1);
    }
    m_grid->blockSignals(blocked);
    return true;
}

QString LeaveWindow::personText(int personId, const QString& name) const {
    // With the name A shared, person 5 is shown as A（ID 5）; a name no one else has is shown as it
    // is.
    return m_sharedNames.contains(name) ? QStringLiteral("%1（ID %2）").arg(name).arg(personId) : name;
}

// The first refresh keeps the user's filters; they are changed only when the saved entry is not
// among the listed rows.
void LeaveWindow::listEntry(const LeaveEntry& e) {
    refreshList(e.id);
    if (const LeaveEntry* shown = cursorEntry(); shown && shown->id == e.id)
        return;
    // An entry just saved that the filters hide would seem lost: the filters turn to its person and year.
    m_filterPerson->setCurrentIndex(std::max(0, m_filterPerson->findData(e.personId)));
    m_filterYear->setCurrentIndex(std::max(0, m_filterYear->findData(e.from.year())));
    m_filterMonth->setCurrentIndex(0);
    refreshList(e.id);
}

// The pointer points into m_rows and is valid only until the next refreshList, which is why change
// and delete copy the entry before any call that refills.
const LeaveEntry* LeaveWindow::cursorEntry() const {
    const int r = m_grid->cursorRow();
    return r >= 1 && r <= m_rows.size() ? &m_rows[r - 1] : nullptr;
}

void LeaveWindow::choosePerson(int personId, const QString& name) {
    // Active staff are already in the box; anyone else is appended once, and findData finds them
    // on later loads.
    int index = m_person->findData(personId);
    // A person stopped since the leave was entered is not offered for new entries, but keeps theirs.
    if (index < 0) {
        m_person->addItem(personText(personId, name), personId);
        index = m_person->count() - 1;
    }
    m_person->setCurrentIndex(index);
}

// The start is set before the end: a start moved past the old end pushes the end forward, and the
// entry's own end then overwrites that.
void LeaveWindow::loadEditor() {
    const LeaveEntry* e = cursorEntry();
    if (!e)
        return;
    choosePerson(e->personId, e->personName);
    m_from->setDate(e->from);
    m_to->setDate(e->to);
    // A kind not in LeaveRules::kinds() gives index -1, and readEditor then returns an empty kind.
    m_kind->setCurrentIndex(m_kind->findText(e->kind));
    m_note->setText(e->note);
}

LeaveEntry LeaveWindow::readEditor() const {
    LeaveEntry e;
    // No person chosen gives personId 0, which dutiesAccepted passes through to the store's own
    // checks.
    e.personId = m_person->currentIndex() >= 0 ? m_person->currentData().toInt() : 0;
    e.from = m_from->date();
    e.to = m_to->date();
    e.kind = m_kind->currentIndex() >= 0 ? m_kind->currentText() : QString();
    // Leading and trailing blanks are dropped from the note before it is stored.
    e.note = m_note->text().trimmed();
    return e;
}

bool LeaveWindow::dutiesAccepted(const LeaveEntry& e) {
    if (e.personId <= 0 || !e.from.isValid() || !e.to.isValid() || e.from > e.to)
        return true; // the store refuses it with its own reason
    // Only duties of this person on days from e.from through e.to are asked about; an empty list
    // saves without a question.
    const QList<LeaveDuty> duties = m_store.dutiesIn(e.personId, e.from, e.to);
    if (duties.isEmpty())
        return true;
    QStringList lines;
    for (int i = 0; i < duties.size() && i < kDutiesListed; ++i)
        lines << kDutyLine.arg(LeaveRules::dateText(duties[i].date), duties[i].postName);
    if (duties.size() > kDutiesListed)
        lines << kMoreDuties.arg(duties.size());
    // The question names the person as the editor shows them, with the ID where the name is
    // shared; true only when the user confirms.
    return MessageBox::question(
        kAskDuties.arg(m_person->currentText(), LeaveRules::dateText(e.from), LeaveRules::dateText(e.to))
            .arg(duties.size())
            .arg(lines.join(QLatin1Char('\n'))),
        MessageBox::Title::Ascii);
}

void LeaveWindow::addEntry() {
    // readEditor leaves the ID unset; e is passed to add by pointer so the store can fill in what
    // listEntry and the message use afterwards.
    LeaveEntry e = readEditor();
    if (!dutiesAccepted(e))
        return;
    QString refused;
    // A non-empty refused text is a rule the entry breaks and is shown as a warning; an empty one
    // means the write failed, and lastError is shown as an error.
    if (!m_store.add(&e, &refused)) {
        if (refused.isEmpty())
            MessageBox::error(kAddFailed.arg(m_store.lastError()), MessageBox::Title::Ascii);
        else
            MessageBox::warning(refused, MessageBox::Title::Ascii);
        return;
    }
    listEntry(e);
    MessageBox::information(kAdded.arg(e.personName), MessageBox::Title::Ascii);
}

void LeaveWindow::changeEntry() {
    const LeaveEntry* current = cursorEntry();
    if (!current)
        return void(MessageBox::information(kChooseEntry, MessageBox::Title::Ascii));
    // The copy outlives the m_rows refills that follow, and it is handed to change as the entry as
    // it was read.
    const LeaveEntry loaded = *current;
    LeaveEntry e = readEditor();
    e.id = loaded.id;
    if (!dutiesAccepted(e))
        return;
    QString refused;
    if (!m_store.change(e, &refused, loaded)) {
        if (refused.isEmpty())
            MessageBox::error(kChangeFailed.arg(m_store.lastError()), MessageBox::Title::Ascii);
        else
            MessageBox::warning(refused, MessageBox::Title::Ascii);
        // The refresh puts the cursor back on the entry when it is still listed, and loadEditor
        // then shows what was stored; when the entry is gone the cursor is cleared and loadEditor
        // leaves the editor as it was.
        if (m_store.changedElsewhere()) {
            // What another window or computer stored meanwhile is shown, the editor with it.
            refreshList(loaded.id);
            loadEditor();
        }
        return;
    }
    listEntry(e);
    // The person is named from the editor's combo box, not from e.personName.
    MessageBox::information(kChanged.arg(m_person->currentText()), MessageBox::Title::Ascii);
}

void LeaveWindow::deleteEntry() {
    const LeaveEntry* current = cursorEntry();
    if (!current)
        return void(MessageBox::information(kChooseEntry, MessageBox::Title::Ascii));
    // Copied because refreshList below replaces m_rows, which current points into.
    const LeaveEntry e = *current;
    if (!MessageBox::question(
            kAskDelete.arg(e.personName, LeaveRules::dateText(e.from), LeaveRules::dateText(e.to), e.kind),
            MessageBox::Title::Ascii))
        return;
    if (!m_store.remove(e.id, e)) {
        // A failed remove with no error text is reported as an entry that no longer exists.
        const QString why = m_store.lastError().isEmpty() ? kGone : m_store.lastError();
        // The list is refilled on failure as well, so an entry deleted elsewhere drops out of
        // view.
        refreshList(0);
        return void(MessageBox::error(kDeleteFailed.arg(why), MessageBox::Title::Ascii));
    }
    refreshList(0);
    MessageBox::information(kDeleted.arg(e.personName), MessageBox::Title::Ascii);
}
