/*
 * Builds one post's duty month and saves it. When a post is chosen, postChosen loads its rotation
 * into the person list and proposes the first-day person from the record of the previous month's
 * last day. build lays the month along the rotation into m_days and the grid, and records in
 * m_built what it was built for. personChosen changes single days. save refuses unless m_built
 * still matches the current choices, checks every day against the stored rotation and the staff
 * table again, and writes the month all at once. fillChoices must run before the page is used,
 * because it fills the post and year lists.
 */
#include "SchedulePage.h"

#include "ui/CellGrid.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDate>
#include <QScrollBar>
#include <QStyle>

namespace {
// The two message titles differ only in the width of their colon; build's checks use kAscii, and
// the other messages use kWide.
const QString kWide = QStringLiteral("朔岚软件友情提示：");
const QString kAscii = QStringLiteral("朔岚软件友情提示:");
const QString kNoOrder =
    QStringLiteral("〖%1〗的人员值班顺序还未设置，请到〖值班顺序设置〗窗口设置后才能进行软件自动排班！");
// The arguments are the post, the previous month's last date, the person on that day, the year and
// month being scheduled, and the proposed first-day person, in the order postChosen passes them.
const QString kProposal = QStringLiteral("%1【%2】值班人员〖%3〗\r\n\r\n电脑推算【%4-%5-1】值班人员〖%6〗");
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
// Rows low enough that about half the month shows at once.
const int kDayRowHeight = 20;
} // namespace

// The four labelled combo boxes are stacked 30 px apart, and each label is made the buddy of its
// box. Only the months are filled here; posts and years come from fillChoices.
SchedulePage::SchedulePage(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_master(db), m_duty(db) {
    struct Choice {
        const char* name;
        const char* label;
        QComboBox** box;
    };
    // Each choice carries the address of its member pointer, so the loop stores each created box
    // in its member.
    const Choice choices[4] = {{"组合框_值班岗位", "请选择排班岗位", &m_post},
                               {"组合框_年度", "请选择排班年度", &m_year},
                               {"组合框_月份", "选择排班月份", &m_month},
                               {"组合框_值班人员", "一号值班人员", &m_person}};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf8(choices[i].label);
        auto* l =
            Widgets::label(this, QStringLiteral("标签_%1").arg(text), text, QRect(250, 8 + i * 30, 100, 24));
        *choices[i].box =
            Widgets::combo(this, QString::fromUtf8(choices[i].name), text, QRect(352, 8 + i * 30, 130, 24));
        l->setBuddy(*choices[i].box);
    }
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m), m);
    auto* buildButton = Widgets::button(this, QStringLiteral("按钮_软件自动排班"),
                                        QStringLiteral("软件自动排班"), QRect(490, 8, 100, 40));
    auto* saveButton = Widgets::button(this, QStringLiteral("按钮_保存排班记录"),
                                       QStringLiteral("保存排班记录"), QRect(490, 68, 100, 40));
    auto* hint = Widgets::label(this, QStringLiteral("透明标签_操作提示"), kHint, QRect(250, 128, 340, 160));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_排班"));
    m_grid->setAccessibleName(QStringLiteral("排班表"));
    m_grid->setGeometry(4, 4, 236, 290);
    // Two fixed rows hold the title and the column headers; the day rows follow from row 2.
    m_grid->setFixedRows(2);
    m_grid->setRows(2);
    m_grid->setColumns(3);

    // Another year or month continues from another last day, so the proposal is made afresh.
    connect(m_post, &QComboBox::activated, this, &SchedulePage::postChosen);
    // Changing the year or month re-runs the proposal only when a post is chosen.
    for (QComboBox* box : {m_year, m_month})
        connect(box, &QComboBox::activated, this, [this] {
            if (m_post->currentIndex() >= 0)
                postChosen();
        });
    connect(buildButton, &QPushButton::clicked, this, &SchedulePage::build);
    connect(saveButton, &QPushButton::clicked, this, &SchedulePage::save);
    connect(m_grid, &CellGrid::listItemSelected, this, &SchedulePage::personChosen);
}

// The post index is set to -1, so nothing is proposed until the user picks a post. A year Y gives
// the list Y-2 to Y+7, and index 2 selects Y itself.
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
    // The month items run 1 to 12 in order, so month m is at index m - 1.
    m_month->setCurrentIndex(today.month() - 1);
}

QString SchedulePage::postText() const {
    return m_post->currentIndex() >= 0 ? m_post->currentText() : QString();
}

// The person list is cleared first, so an unset order leaves it empty, and build then refuses with
// kNoPerson. An order that is set but has no IDs also stops here, without a message.
void SchedulePage::postChosen() {
    m_person->clear();
    const int postId = m_post->currentData().toInt();
    const RotationRecord stored = m_master.rotation(postId);
    if (!stored.isSet()) {
        MessageBox::show(kWide, kNoOrder.arg(postText()), MessageBox::Information);
        return;
    }
    if (stored.ids.isEmpty())
        return;
    const QList<RotationEntry> rotation = Rotation::fromStored(stored.names, stored.ids);
    for (const RotationEntry& e : rotation)
        m_person->addItem(e.name, e.staffId);
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    const QString prevDate = Rotation::previousMonthLastDay(year, month);
    // Day 1 minus one day also handles January: it yields the 31st of December of the year before.
    const RotationEntry previous = m_duty.personOnDay(postId, QDate(year, month, 1).addDays(-1));
    const QString prevPerson = previous.name;
    const int proposed = Rotation::proposeFirst(rotation, previous);
    // Setting index -1, which proposeFirst returns for an empty rotation, leaves no person chosen.
    // The message appears only when a previous person was found.
    m_person->setCurrentIndex(proposed);
    if (!prevPerson.isEmpty())
        MessageBox::show(kWide,
                         kProposal.arg(postText(), prevDate, prevPerson, m_year->currentText(),
                                       m_month->currentText(), m_person->currentText()),
                         MessageBox::Information);
}

// The checks run in display order and stop at the first missing choice. The rotation is read back
// from the person list that postChosen filled, so the order is the one loaded when the post was
// chosen.
void SchedulePage::build() {
    if (m_post->currentIndex() < 0)
        return void(MessageBox::show(kAscii, kNoPost, MessageBox::Information));
    if (m_year->currentIndex() < 0)
        return void(MessageBox::show(kAscii, kNoYear, MessageBox::Information));
    if (m_month->currentIndex() < 0)
        return void(MessageBox::show(kAscii, kNoMonth, MessageBox::Information));
    if (m_person->currentIndex() < 0)
        return void(MessageBox::show(kAscii,
                                     kNoPerson.arg(m_year->currentText(), m_month->currentText(), postText()),
                                     MessageBox::Information));
    QList<RotationEntry> rotation;
    for (int i = 0; i < m_person->count(); ++i)
        rotation.append({m_person->itemText(i), m_person->itemData(i).toInt()});
    // An entry without an ID, or with the ID of a person deleted since the order was set, would give days
    // that point to nobody.
    if (const int gone = Rotation::firstNotIn(rotation, m_duty.staffIds()); gone >= 0)
        return void(MessageBox::show(kAscii, kEmptyId.arg(rotation[gone].name), MessageBox::Information));
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    // The day count comes from the month, for example 29 for February of a leap year. Day 1 is the
    // chosen first-day person.
    m_days = Rotation::buildMonth(rotation, m_person->currentIndex(), QDate(year, month, 1).daysInMonth());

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
    // The day with its weekday, the ID narrow, and the person takes the rest of the grid's width.
    const int dayWidth = 64;
    const int idWidth = 34;
    m_grid->setColumnWidthPx(0, dayWidth);
    m_grid->setColumnWidthPx(2, idWidth);
    // A month never fits the grid's height, so its scroll bar is always there.
    const int room =
        m_grid->width() - 2 * m_grid->frameWidth() -
        m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid->verticalScrollBar());
    m_grid->setColumnWidthPx(1, std::max(80, room - dayWidth - idWidth));
    m_grid->setRows(2 + m_days.size());
    // dayOfWeek returns 1 for Monday through 7 for Sunday, hence weekday - 1.
    static const char* const weekdays[7] = {"一", "二", "三", "四", "五", "六", "日"};
    for (int d = 1; d <= m_days.size(); ++d) {
        const int weekday = QDate(year, month, d).dayOfWeek();
        m_grid->setText(d + 1, 0,
                        QStringLiteral("%1 周%2").arg(d).arg(QString::fromUtf8(weekdays[weekday - 1])));
        m_grid->setRowHeight(d + 1, kDayRowHeight);
        showDay(d);
    }
    // Only the person is chosen; the day and the ID follow from the row and the choice.
    m_grid->setReadOnly(2, 0, m_grid->rowCount() - 1, 0, true);
    m_grid->setReadOnly(2, 2, m_grid->rowCount() - 1, 2, true);
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 2, CellGrid::AlignCentre);
    // The list column offers the rotation's entries, so personChosen receives both a name and its
    // ID.
    m_grid->clearListItems();
    for (const RotationEntry& e : rotation)
        m_grid->addListItem(e.name, e.staffId);
    m_grid->setColumnType(1, CellGrid::ListColumn);
    // save compares this record with the current choices, so a change of post, year or month after
    // building blocks saving.
    m_built = {m_post->currentData().toInt(), year, month};
}

// Column 1 gets the name as text and the ID as cell data, and column 2 shows the ID.
void SchedulePage::showDay(int day) {
    const RotationEntry& e = m_days[day - 1];
    m_grid->setText(day + 1, 1, e.name);
    m_grid->setCellData(day + 1, 1, e.staffId);
    m_grid->setCell(day + 1, 2, CellGrid::TextCell, e.staffId);
}

// Day d sits in row d + 1, so the day is row - 1. Header rows and rows outside the month are
// ignored.
void SchedulePage::personChosen(int row, const QString& name, const QVariant& id) {
    const int day = row - 1;
    if (day < 1 || day > m_days.size())
        return;
    m_days[day - 1] = {name, id.toInt()};
    showDay(day);
}

// The grid must have been built for exactly the post, year and month chosen now, and must cover
// every day of that month.
void SchedulePage::save() {
    const int postId = m_post->currentIndex() >= 0 ? m_post->currentData().toInt() : -1;
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    if (postId < 0 || m_built.postId != postId || m_built.year != year || m_built.month != month ||
        m_days.size() != QDate(year, month, 1).daysInMonth())
        return void(MessageBox::show(kWide, kNotBuilt, MessageBox::Information));
    // The order may have changed, or a person been deleted, since the month was built.
    const RotationRecord stored = m_master.rotation(postId);
    const QList<RotationEntry> rotation = Rotation::fromStored(stored.names, stored.ids);
    const QString y = m_year->currentText();
    const QString m = m_month->currentText();
    if (const int d = Rotation::firstNotIn(m_days, Rotation::idsOf(rotation)); d >= 0)
        return void(
            MessageBox::show(kWide, kNotInOrder.arg(y, m, QString::number(d + 1), m_days[d].name, postText()),
                             MessageBox::Information));
    if (const int d = Rotation::firstNotIn(m_days, m_duty.staffIds()); d >= 0)
        return void(MessageBox::show(kWide, kGoneOnDay.arg(y, m, QString::number(d + 1), m_days[d].name),
                                     MessageBox::Information));
    QList<int> staffIds;
    for (const RotationEntry& e : m_days)
        staffIds << e.staffId;
    bool alreadySaved = false;
    // saveMonth writes all days or none. An existing month gets its own message, and any other
    // failure appends the store's last error.
    if (m_duty.saveMonth(postId, year, month, staffIds, &alreadySaved))
        MessageBox::show(kWide, kSaved.arg(y, m, postText()), MessageBox::Information);
    else if (alreadySaved)
        MessageBox::show(kWide, kAlreadySaved.arg(y, m, postText()), MessageBox::Information);
    else
        MessageBox::show(kWide, kSaveFailed.arg(y, m, postText(), m_duty.lastError()),
                         MessageBox::Information);
}
