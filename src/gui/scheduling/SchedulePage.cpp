/*
 * Page for building one post's rota for a month. The user picks the post, year, month and the
 * person for the first day. postChosen reads the post's order, drops disabled staff and proposes
 * who follows the last saved duty. build plans the month from the post's pattern, holidays and
 * leaves, and shows it in the grid; personChosen lets the user change a day's person. save checks
 * the result against the stored order and the staff list, then writes the month. m_built records
 * which post, year and month the grid holds, so save refuses once the choices differ. A close
 * filter on the top window asks before unsaved days are lost.
 */
#include "SchedulePage.h"

#include "core/masterdata/LeaveRules.h"
#include "core/masterdata/PersonNames.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kNoOrder =
    QStringLiteral("〖%1〗的人员值班顺序还未设置，请到〖值班顺序设置〗窗口设置后才能进行软件自动排班！");
// %7 is the first running day and %6 the proposed person; postChosen passes seven arguments, so
// each fills the placeholder with its own number.
const QString kProposal = QStringLiteral("%1【%2】值班人员〖%3〗\r\n\r\n电脑推算【%4-%5-%7】值班人员〖%6〗");
const QString kNoRunDays = QStringLiteral("%1年%2月〖%3〗按排班规律“%4”没有需要值班的日子。");
const QString kNoHolidayYear =
    QStringLiteral("%1年的节假日数据尚未录入，〖%2〗按排班规律“%"
                   "3”无法确定哪些日子需要值班，请先在〖节假日设置〗中录入%1年的节假日。");
const QString kStopped = QStringLiteral("值班顺序中的〖%1〗已停用，不参加〖%2〗的排班。");
const QString kAllStopped = QStringLiteral(
    "〖%1〗值班顺序中的人员都已停用，不能自动排班，请到〖值班顺序设置〗窗口重新设置值班顺序！");
const QString kDiscardUnsaved = QStringLiteral("有 %1 个班次尚未保存，确定放弃吗？");
const QString kNothingToSave = QStringLiteral("%1年%2月〖%3〗没有需要值班的日子，没有可保存的值班记录。");
const QString kNobodyFree =
    QStringLiteral("%1年%2月%3日〖%4〗值班顺序中的人员都在请假，这一天还没有值班人员，本月没有保存。"
                   "请双击该日选择值班人员！");
const QString kNotRunning = QStringLiteral("不排班");
const QString kNotRunningTip = QStringLiteral("〖%1〗的排班规律是“%2”，这一天不排班");
const QString kSkippedTip = QStringLiteral("%1请假（%2），由%3接替");
const QString kNobodyTip = QStringLiteral("值班顺序中的人员都在请假，请选择值班人员");
const QString kNotesTitle = QStringLiteral("本月排班说明（%1）：");
const QString kNotesRunDays = QStringLiteral("需要值班 %1 天，不排班 %2 天（灰色）。");
const QString kNotesEveryDay = QStringLiteral("每天都需要值班。");
const QString kNotesSkipped = QStringLiteral("因请假顺延（橙色）：");
const QString kNotesSkippedLine = QStringLiteral("%1日 %2 → %3");
const QString kNotesNobody = QStringLiteral("无人可排（红色）：%1日，请双击选择值班人员。");
const QString kNotesNoHolidays = QStringLiteral("%1年的节假日数据尚未录入。");
const QColor kNotRunningBack(232, 232, 232);
const QColor kNotRunningText(130, 130, 130);
const QColor kSkippedBack(255, 226, 196);
const QColor kNobodyBack(255, 205, 205);
const QString kNoPost = QStringLiteral("请选择需要排班的值班岗位!");
const QString kNoYear = QStringLiteral("请选择你要排班的年份!");
const QString kNoMonth = QStringLiteral("请选择你要排班的月份!");
const QString kNoPerson = QStringLiteral("请选择%1年%2月1日%3的值班人员!!");
const QString kNotInOrder = QStringLiteral(
    "%1年%2月%3日的值班人员〖%4〗不在〖%5〗的值班顺序中，本月没有保存，请重新选择该日的值班人员！");
const QString kGoneOnDay = QStringLiteral(
    "%1年%2月%3日的值班人员〖%4〗没有对应的人员信息（可能已删除），本月没有保存，请重新选择该日的值班人员！");
const QString kEmptyId = QStringLiteral(
    "值班顺序中的〖%"
    "1〗没有对应的人员信息（可能已改名或删除），请到〖值班顺序设置〗窗口重新设置值班顺序后再排班！");
const QString kSaved = QStringLiteral("%1年%2月%3值班记录保存成功！");
const QString kSaveFailed = QStringLiteral("%1年%2月%3值班记录保存失败，没有保存任何记录：%4");
const QString kAlreadySaved = QStringLiteral("%1年%2月%"
                                             "3已有值班记录，本次没有保存。如需重新排班，请先在〖值班记录〗中"
                                             "右键单击该岗位，删除本月值班记录后再保存。");
const QString kNotBuilt =
    QStringLiteral("请先选择排班岗位、年份和月份，并选择“软件自动排班”生成本月排班后再保存！");
const QString kHint = QStringLiteral(
    "操作提示：  \r\n\r\n     1、先在值班顺序设置中设置好人员的值班顺序。\r\n    \r\n     "
    "2、选择排班岗位后选择排班月份1号的值班人员后，"
    "选择“软件自动排班”。\r\n\r\n     3、双击值班人员列，可以修改值班人员顺序，修改后选择“保存排班记录”。");
} // namespace

SchedulePage::SchedulePage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_db(db), m_master(db), m_duty(db), m_holidays(db), m_leaves(db) {
    // The table pairs object name, label and member pointer, so the loop below builds all four
    // combos and assigns the members through box.
    struct Choice {
        const char* name;
        const char* label;
        QComboBox** box;
    };
    const Choice choices[4] = {{"组合框_值班岗位", "请选择排班岗位", &m_post},
                               {"组合框_年度", "请选择排班年度", &m_year},
                               {"组合框_月份", "选择排班月份", &m_month},
                               {"组合框_值班人员", "一号值班人员", &m_person}};
    auto* choiceGrid = new QGridLayout;
    choiceGrid->setVerticalSpacing(6);
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf8(choices[i].label);
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(text), text);
        *choices[i].box = Widgets::combo(this, QString::fromUtf8(choices[i].name), text);
        (*choices[i].box)->setMinimumWidth(130);
        (*choices[i].box)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        l->setBuddy(*choices[i].box);
        choiceGrid->addWidget(l, i, 0);
        choiceGrid->addWidget(*choices[i].box, i, 1);
    }
    // Month items carry 1 to 12 as data, so currentData gives the month number directly.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m), m);
    auto* buildButton =
        Widgets::button(this, QStringLiteral("按钮_软件自动排班"), QStringLiteral("软件自动排班"));
    auto* saveButton =
        Widgets::button(this, QStringLiteral("按钮_保存排班记录"), QStringLiteral("保存排班记录"));
    ViewOnly::disableWrites(context.viewOnly, {saveButton});
    auto* hint = Widgets::label(this, QStringLiteral("透明标签_操作提示"), kHint);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    m_hint = hint;
    m_planNotes = Widgets::label(this, QStringLiteral("标签_排班说明"), QString());
    m_planNotes->setWordWrap(true);
    m_planNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_planNotes->setStyleSheet(QStringLiteral("color:#1f3f60;"));
    m_planNotes->hide();
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_排班"));
    m_grid->setAccessibleName(QStringLiteral("排班表"));
    // The first two rows are fixed: the title row and the column header row.
    m_grid->setFixedRows(2);
    m_grid->setRows(2);
    m_grid->setColumns(3);
    m_grid->setMinimumWidth(236);

    // The month's grid down the left; the choices and the buttons beside each other at the right, the hint
    // (or the notes on the month built) below them.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(m_grid);
    auto* right = new QVBoxLayout;
    auto* controls = new QHBoxLayout;
    controls->addLayout(choiceGrid);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {buildButton, saveButton}) {
        b->setMinimumSize(100, 40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    controls->addLayout(buttons);
    right->addLayout(controls);
    right->addWidget(m_hint);
    right->addWidget(m_planNotes, 1);
    right->addStretch(1);
    page->addLayout(right, 1);

    // Another year or month continues from another last day, so the proposal is made afresh.
    connect(m_post, &QComboBox::activated, this, &SchedulePage::postChosen);
    for (QComboBox* box : {m_year, m_month})
        connect(box, &QComboBox::activated, this, [this] {
            if (m_post->currentIndex() >= 0)
                postChosen();
        });
    connect(buildButton, &QPushButton::clicked, this, &SchedulePage::build);
    connect(saveButton, &QPushButton::clicked, this, &SchedulePage::save);
    connect(m_grid, &CellGrid::listItemSelected, this, &SchedulePage::personChosen);
}

// Posts are listed without a selection, so the first choice of one fires activated. Years run from
// two before to seven after today's year, ten items, and index 2 is the current year. The month
// index is month − 1.
void SchedulePage::fillChoices(const QList<PostRecord>& enabledPosts) {
    m_post->clear();
    for (const PostRecord& p : enabledPosts)
        m_post->addItem(p.name, p.id);
    m_post->setCurrentIndex(-1);
    const QDate today = m_context.today();
    m_year->clear();
    for (int y = today.year() - 2; y <= today.year() + 7; ++y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(2);
    m_month->setCurrentIndex(today.month() - 1);
}

// Empty while no post is chosen, so messages built from it show no post name.
QString SchedulePage::postText() const {
    return m_post->currentIndex() >= 0 ? m_post->currentText() : QString();
}

// Besides returning the month's pattern, calendar and leaves, this sets m_yearHasHolidays from a
// whole-year calendar; build and showNotes read that flag afterwards. If no post has the given ID,
// the pattern stays at its default.
RotaRules SchedulePage::rulesFor(int postId, int year, int month) {
    const QDate first(year, month, 1);
    // For a 30-day month, last is first plus 29 days.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    RotaRules rules;
    // Read afresh: the posts page of the same window may have changed the pattern since the list was filled.
    for (const PostRecord& p : m_master.posts(false))
        if (p.id == postId)
            rules.pattern = p.pattern;
    rules.calendar = m_holidays.calendar(first, last);
    m_yearHasHolidays = m_holidays.calendar(QDate(year, 1, 1), QDate(year, 12, 31)).hasYear(year);
    rules.leaves = m_leaves.leaves(first, last);
    return rules;
}

void SchedulePage::showPlanNotes(bool shown) {
    m_planNotes->setVisible(shown);
    m_hint->setVisible(!shown);
}

void SchedulePage::postChosen() {
    // The person list is emptied and the notes hidden first, so every early return leaves the page
    // without a stale proposal.
    m_person->clear();
    showPlanNotes(false);
    const int postId = m_post->currentData().toInt();
    RotationRecord stored;
    // An order that could not be read is not an order that was never set.
    if (!ReadRetry::run(m_db, m_context, QStringLiteral("值班顺序"),
                        [&] { stored = m_master.rotation(postId); }))
        return;
    // An order that was never set gets a message. An order that is set but has no IDs returns
    // silently.
    if (!stored.isSet()) {
        MessageBox::information(kNoOrder.arg(postText()));
        return;
    }
    if (stored.ids.isEmpty())
        return;
    const QList<RotationEntry> rotation = Rotation::fromStored(stored.names, stored.ids);
    // Namesakes are told apart by their IDs; people marked 停用 are left out and pass their turn on.
    QList<PersonNames::Person> people;
    // IDs of staff marked disabled. The full staff list feeds the namesake check, so a disabled
    // person still counts when deciding whether a name is shared.
    QSet<int> stopped;
    for (const StaffRecord& s : m_master.staff(StaffFilter::All)) {
        people.append({s.id, s.name});
        if (s.disabled)
            stopped.insert(s.id);
    }
    const QSet<QString> shared = PersonNames::shared(people);
    const auto label = [&shared](const RotationEntry& e) {
        // Entries without an ID show their bare name; the others use PersonNames::label, which is
        // given the set of shared names to work with.
        return e.staffId == 0 ? e.name : PersonNames::label(e.name, e.staffId, shared);
    };
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    // The rotation continues from the post's last duty, however many days it did not run since.
    const QDate first(year, month, 1);
    QDate prevDay;
    // The post's last saved duty before the first of the month, with its date returned in prevDay.
    // This is how the proposal continues across months in which the post did not run.
    const RotationEntry previous = m_duty.lastDutyBefore(postId, first, &prevDay);
    int proposed = Rotation::proposeFirst(rotation, previous);
    // proposed is an index into the full order; without removes the disabled people and is given
    // proposed to adjust, and setCurrentIndex below uses it on the shortened list.
    const QList<RotationEntry> inUse = Rotation::without(rotation, stopped, &proposed);
    for (const RotationEntry& e : inUse)
        m_person->addItem(label(e), e.staffId);
    m_person->setCurrentIndex(proposed);
    QStringList stoppedNames;
    for (const RotationEntry& e : rotation)
        if (e.staffId != 0 && stopped.contains(e.staffId))
            stoppedNames << label(e);
    if (inUse.isEmpty())
        return void(MessageBox::information(kAllStopped.arg(postText())));
    const QString stoppedNote = stoppedNames.isEmpty()
                                    ? QString()
                                    : kStopped.arg(stoppedNames.join(QStringLiteral("、")), postText());
    // With no earlier duty the first proposal stands without a message, apart from the note on
    // disabled people.
    if (previous.name.isEmpty()) {
        if (!stoppedNote.isEmpty())
            MessageBox::information(stoppedNote);
        return;
    }
    const QString prevPerson = label(previous);
    const RotaRules rules = rulesFor(postId, year, month);
    // The search stops at the month's last day even if no day runs there. A pattern first running
    // on the 3rd gives 3, and a 30-day month with no running day gives 30.
    int firstRunDay = 1;
    while (firstRunDay < first.daysInMonth() && !rules.runsOn(QDate(year, month, firstRunDay)))
        ++firstRunDay;
    const QString prevDate =
        QStringLiteral("%1-%2-%3").arg(prevDay.year()).arg(prevDay.month()).arg(prevDay.day());
    MessageBox::information(kProposal.arg(postText(), prevDate, prevPerson, m_year->currentText(),
                                          m_month->currentText(), m_person->currentText(),
                                          QString::number(firstRunDay)) +
                            (stoppedNote.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + stoppedNote));
}

void SchedulePage::build() {
    // The choices are checked in order, and only the first one missing is reported.
    if (m_post->currentIndex() < 0)
        return void(MessageBox::information(kNoPost, MessageBox::Title::Ascii));
    if (m_year->currentIndex() < 0)
        return void(MessageBox::information(kNoYear, MessageBox::Title::Ascii));
    if (m_month->currentIndex() < 0)
        return void(MessageBox::information(kNoMonth, MessageBox::Title::Ascii));
    if (m_person->currentIndex() < 0)
        return void(
            MessageBox::information(kNoPerson.arg(m_year->currentText(), m_month->currentText(), postText()),
                                    MessageBox::Title::Ascii));
    // The order comes back from the person combo, so disabled people stay out, and each name is
    // the label shown there rather than the stored name.
    QList<RotationEntry> rotation;
    for (int i = 0; i < m_person->count(); ++i)
        rotation.append({m_person->itemText(i), m_person->itemData(i).toInt()});
    // An entry without an ID, or with the ID of a person deleted since the order was set, would give days
    // that point to nobody.
    if (const int gone = Rotation::firstNotIn(rotation, m_duty.staffIds()); gone >= 0)
        return void(MessageBox::information(kEmptyId.arg(rotation[gone].name), MessageBox::Title::Ascii));
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    m_rules = rulesFor(m_post->currentData().toInt(), year, month);
    // The plan starts from the chosen first-day person, given as an index into the order without
    // the disabled people.
    m_days = Rotation::planMonth(rotation, m_person->currentIndex(), year, month, m_rules);
    m_built = {m_post->currentData().toInt(), year, month};
    // Set as soon as a month is built, so closing asks even if no day was edited.
    m_unsaved = true;

    // The grid is reset to two rows and three columns, and the title is merged across row 0. Day d
    // then sits on row d + 1.
    m_grid->clearSpans();
    m_grid->setRows(2);
    m_grid->setColumns(3);
    m_grid->mergeCells(0, 0, 0, 2);
    m_grid->setText(0, 0,
                    QStringLiteral("%1年%2月%3值班情况表")
                        .arg(m_year->currentText(), m_month->currentText(), postText()));
    m_grid->setText(1, 0, QStringLiteral("日期"));
    m_grid->setText(1, 1, QStringLiteral("%1值班人员").arg(postText()));
    m_grid->setText(1, 2, QStringLiteral("ID"));
    // The day with its weekday, the ID narrow, the person wider; each widens with its longest text.
    m_grid->setColumnWidthPx(0, 64);
    m_grid->setColumnWidthPx(1, 104);
    m_grid->setColumnWidthPx(2, 34);
    m_grid->setRows(2 + m_days.size());
    // Rows no higher than their text, so that the whole month shows at once on a screen 768 pixels high.
    const int dayRowHeight = m_grid->fontMetrics().height() + 1;
    for (int r : {0, 1})
        m_grid->setRowHeight(r, m_grid->fontMetrics().height() + 4);
    // QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, hence the index dayOfWeek − 1.
    static const char* const weekdays[7] = {"一", "二", "三", "四", "五", "六", "日"};
    for (int d = 1; d <= m_days.size(); ++d) {
        const QDate date(year, month, d);
        m_grid->setText(
            d + 1, 0,
            QStringLiteral("%1 周%2").arg(d).arg(QString::fromUtf8(weekdays[date.dayOfWeek() - 1])));
        m_grid->item(d + 1, 0)->setToolTip(m_rules.calendar.name(date));
        m_grid->setRowHeight(d + 1, dayRowHeight);
        showDay(d);
    }
    // Only the person is chosen; the day and the ID follow from the row and the choice.
    m_grid->setReadOnly(2, 0, m_grid->rowCount() - 1, 0, true);
    m_grid->setReadOnly(2, 2, m_grid->rowCount() - 1, 2, true);
    // On a day the post does not run, the person cell is read-only, so no one can be put on it.
    for (int d = 1; d <= m_days.size(); ++d)
        if (!m_days[d - 1].runs)
            m_grid->setReadOnly(d + 1, 1, d + 1, 1, true);
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 2, CellGrid::AlignCentre);
    m_grid->clearListItems();
    // The list offered in the person column is the same order, and a pick there arrives in
    // personChosen with the entry's staff ID.
    for (const RotationEntry& e : rotation)
        m_grid->addListItem(e.name, e.staffId);
    m_grid->setColumnType(1, CellGrid::ListColumn);
    showWholeMonth();
    showNotes();
    showPlanNotes(true);
    // Without the year's holidays every pattern but 每天 runs on the wrong days, or on none.
    if (m_rules.pattern != PostPattern::EveryDay && !m_yearHasHolidays)
        MessageBox::information(kNoHolidayYear.arg(year).arg(postText(), postPatternText(m_rules.pattern)));
    else if (std::none_of(m_days.cbegin(), m_days.cend(), [](const RotaDay& d) { return d.runs; }))
        MessageBox::information(kNoRunDays.arg(m_year->currentText(), m_month->currentText(), postText(),
                                               postPatternText(m_rules.pattern)));
}

// A day the post does not run shows 不排班 in grey, with no cell data and an empty ID. A running day
// shows the person, with the ID as data and in column 2, left empty when the ID is 0. Its tooltip
// lists each person skipped for leave. The row is red when nobody was free, orange when someone
// was skipped, and white otherwise.
void SchedulePage::showDay(int day) {
    const RotaDay& planned = m_days[day - 1];
    const int r = day + 1;
    const QDate date(m_built.year, m_built.month, day);
    QColor back = Qt::white;
    QString tip;
    if (!planned.runs) {
        m_grid->setText(r, 1, kNotRunning);
        m_grid->setCellData(r, 1, QVariant());
        m_grid->setText(r, 2, QString());
        back = kNotRunningBack;
        tip = kNotRunningTip.arg(postText(), postPatternText(m_rules.pattern));
    } else {
        m_grid->setText(r, 1, planned.person.name);
        m_grid->setCellData(r, 1,
                            planned.person.staffId != 0 ? QVariant(planned.person.staffId) : QVariant());
        m_grid->setCell(r, 2, CellGrid::TextCell,
                        planned.person.staffId != 0 ? QVariant(planned.person.staffId) : QVariant(QString()));
        QStringList lines;
        for (const RotationEntry& away : planned.skipped) {
            // A skipped person without a matching leave entry gets an empty leave kind in the
            // tooltip.
            const LeaveEntry* leave = m_rules.leaveOf(away.staffId, date);
            lines << kSkippedTip.arg(away.name, leave ? leave->kind : QString(), planned.person.name);
        }
        if (planned.nobodyFree()) {
            back = kNobodyBack;
            lines << kNobodyTip;
        } else if (!planned.skipped.isEmpty()) {
            back = kSkippedBack;
        }
        tip = lines.join(QLatin1Char('\n'));
    }
    m_grid->setBackColour(r, 0, r, 2, back);
    m_grid->setTextColour(r, 0, r, 2, planned.runs ? QColor(Qt::black) : kNotRunningText);
    m_grid->item(r, 1)->setToolTip(tip);
}

// Notes count the running days and list skipped days and days with nobody free. For example, a
// 30-day month with 22 running days gives "需要值班 22 天，不排班 8 天"; when every day runs, the every-day
// line is shown instead.
void SchedulePage::showNotes() {
    int runDays = 0;
    QStringList skipped, nobody;
    for (int d = 1; d <= m_days.size(); ++d) {
        const RotaDay& planned = m_days[d - 1];
        runDays += planned.runs ? 1 : 0;
        if (planned.nobodyFree())
            nobody << QString::number(d);
        else if (planned.runs && !planned.skipped.isEmpty()) {
            QStringList away;
            for (const RotationEntry& e : planned.skipped)
                away << e.name;
            skipped << kNotesSkippedLine.arg(d).arg(away.join(QStringLiteral("、")), planned.person.name);
        }
    }
    QStringList lines{kNotesTitle.arg(postPatternText(m_rules.pattern))};
    lines << (runDays == m_days.size() ? kNotesEveryDay
                                       : kNotesRunDays.arg(runDays).arg(m_days.size() - runDays));
    if (!skipped.isEmpty())
        lines << kNotesSkipped + skipped.join(QStringLiteral("；"));
    if (!nobody.isEmpty())
        lines << kNotesNobody.arg(nobody.join(QStringLiteral("、")));
    if (m_rules.pattern != PostPattern::EveryDay && !m_yearHasHolidays)
        lines << kNotesNoHolidays.arg(m_built.year);
    m_planNotes->setText(lines.join(QLatin1Char('\n')));
}

void SchedulePage::personChosen(int row, const QString& name, const QVariant& id) {
    // Row 0 and row 1 are the headers, so day = row − 1. A pick on a header row, or on a day that
    // does not run, is ignored.
    const int day = row - 1;
    if (day < 1 || day > m_days.size() || !m_days[day - 1].runs)
        return;
    // The user's choice stands on its own: the note of whom the proposal passed over goes with it.
    m_days[day - 1] = RotaDay{{name, id.toInt()}, true, {}};
    m_unsaved = true;
    showDay(day);
    showWholeMonth();
    showNotes();
}

// The title row is merged and left out of the fit. If the title, plus a 12-pixel margin, is wider
// than the three columns, the difference goes to the person column. For example, columns 64 + 104
// + 34 = 202 and a title of 250 pixels make the person column 48 pixels wider.
void SchedulePage::showWholeMonth() {
    // The month title spans the columns and is left out of the fit; the columns below must carry it.
    m_grid->fitColumnsToContents(true);
    const int titleWidth = m_grid->fontMetrics().horizontalAdvance(m_grid->text(0, 0)) + 12;
    const int columns = m_grid->columnWidthPx(0) + m_grid->columnWidthPx(1) + m_grid->columnWidthPx(2);
    if (titleWidth > columns)
        m_grid->setColumnWidthPx(1, m_grid->columnWidthPx(1) + titleWidth - columns);
    Widgets::growToShow(m_grid, {m_grid->contentWidth(), m_grid->contentHeight()});
}

void SchedulePage::save() {
    const int postId = m_post->currentIndex() >= 0 ? m_post->currentData().toInt() : -1;
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    // Saving needs a grid built for exactly the current post, year and month, with one planned day
    // for each day of that month.
    if (postId < 0 || m_built.postId != postId || m_built.year != year || m_built.month != month ||
        m_days.size() != QDate(year, month, 1).daysInMonth())
        return void(MessageBox::information(kNotBuilt));
    // The order may have changed, or a person been deleted, since the month was built.
    const RotationRecord stored = m_master.rotation(postId);
    const QList<RotationEntry> rotation = Rotation::fromStored(stored.names, stored.ids);
    const QString y = m_year->currentText();
    const QString m = m_month->currentText();
    // Only the days the post runs hold a person; each of them must.
    QList<RotationEntry> standing;
    // dayOf[i] is the day of the month of standing[i], so a failing index can be reported as a
    // date.
    QList<int> dayOf;
    for (int d = 1; d <= m_days.size(); ++d) {
        const RotaDay& planned = m_days[d - 1];
        if (!planned.runs)
            continue;
        // A running day with nobody free blocks the whole save; nothing is written for the month.
        if (planned.nobodyFree())
            return void(MessageBox::information(kNobodyFree.arg(y, m, QString::number(d), postText())));
        standing << planned.person;
        dayOf << d;
    }
    if (standing.isEmpty())
        return void(MessageBox::information(kNothingToSave.arg(y, m, postText())));
    // Each person must be in the stored order as read now; after that, each must still have a
    // staff ID in the store.
    if (const int i = Rotation::firstNotIn(standing, Rotation::idsOf(rotation)); i >= 0)
        return void(MessageBox::information(
            kNotInOrder.arg(y, m, QString::number(dayOf[i]), standing[i].name, postText())));
    if (const int i = Rotation::firstNotIn(standing, m_duty.staffIds()); i >= 0)
        return void(
            MessageBox::information(kGoneOnDay.arg(y, m, QString::number(dayOf[i]), standing[i].name)));
    QList<int> staffIds;
    // One ID per day of the month, in day order, so index d − 1 belongs to day d.
    for (const RotaDay& planned : std::as_const(m_days))
        staffIds << planned.person.staffId; // 0 on a day the post does not run: no record
    bool alreadySaved = false;
    // alreadySaved separates a month that already has records from any other failure. m_unsaved is
    // cleared only on success.
    if (m_duty.saveMonth(postId, year, month, staffIds, &alreadySaved)) {
        m_unsaved = false;
        MessageBox::information(kSaved.arg(y, m, postText()));
    } else if (alreadySaved)
        MessageBox::information(kAlreadySaved.arg(y, m, postText()));
    else
        MessageBox::information(kSaveFailed.arg(y, m, postText(), m_duty.lastError()));
}

// Counts the planned days with a person's ID. Days the post does not run, and days with nobody
// free, carry 0 and are not counted; after a successful save the count is 0.
int SchedulePage::unsavedCount() const {
    if (!m_unsaved)
        return 0;
    return int(std::count_if(m_days.cbegin(), m_days.cend(),
                             [](const RotaDay& d) { return d.person.staffId != 0; }));
}

// The filter sits on whatever top-level window holds the page when it is shown; if that window
// changes, the filter moves from the old window to the new one.
void SchedulePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window closes by ×, Alt+F4 or Esc alike; each must first ask about a month not yet saved.
    if (m_closeWatched != window()) {
        if (m_closeWatched)
            m_closeWatched->removeEventFilter(this);
        m_closeWatched = window();
        m_closeWatched->installEventFilter(this);
    }
}

bool SchedulePage::eventFilter(QObject* watched, QEvent* event) {
    // A close is blocked only when days are unsaved and the user declines to discard them;
    // otherwise it passes on unchanged.
    if (watched == m_closeWatched && event->type() == QEvent::Close) {
        if (const int pending = unsavedCount();
            pending > 0 && !MessageBox::question(kDiscardUnsaved.arg(pending))) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
