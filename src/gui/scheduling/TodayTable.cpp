/*
 * Builds a read-only grid of who is on duty today and tomorrow: a header row naming the post
 * column and both days, then one row per post returned by DutyStore::enabledPostsOnDays. refresh()
 * re-reads everything and rewrites every cell. The constructor, showEvent and setHolidayLookup all
 * call it, and refreshIfDayChanged calls it only once m_context.today() differs from the stored
 * m_day. resizeEvent places the title above the grid and sizes the first two columns, and the last
 * column stretches.
 */
#include "TodayTable.h"

#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/PersonNames.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/Widgets.h"

#include <QHeaderView>

namespace {
const QString kTitle = QStringLiteral("今明两天值班安排");
const QString kNotRead = QStringLiteral("未能读取今明两天的值班安排：%1");
const QString kPostHeader = QStringLiteral("值班岗位");
const QString kToday = QStringLiteral("今天");
const QString kTomorrow = QStringLiteral("明天");
const QString kUnscheduled = QStringLiteral("未排班");
// A record can outlive the person it names when the person's row is deleted.
const QString kPersonGone = QStringLiteral("（人员已删除）");
// Indexed by QDate::dayOfWeek() - 1, since Qt counts Monday as 1 and Sunday as 7; a Sunday gives
// index 6, 星期日.
const char* const kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
const int kTitleHeight = 26;
const int kRowHeight = 26;

// A post with nobody reads 未排班. A scheduled record whose name came back empty shows the
// deleted-person text.
QString personText(const DayPerson& p, const QSet<QString>& sharedNames) {
    if (!p.scheduled())
        return kUnscheduled;
    return p.name.isEmpty() ? kPersonGone : PersonNames::label(p.name, p.staffId, sharedNames);
}
} // namespace

TodayTable::TodayTable(Database& db, const AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_db(db), m_store(db) {
    setObjectName(QStringLiteral("今日值班"));
    m_title = Widgets::label(this, QStringLiteral("标签_今日值班"), kTitle, QRect());
    m_title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#1f4f80;"));
    m_grid = new CellGrid(this);
    m_grid->setObjectName(QStringLiteral("高级表格_今日值班"));
    m_grid->setAccessibleName(kTitle);
    m_grid->setEditable(false);
    m_grid->setFixedRows(1);
    m_grid->setColumns(3);
    m_grid->setRows(1);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    refresh();
}

void TodayTable::setHolidayLookup(HolidayLookup lookup) {
    m_holidays = std::move(lookup);
    refresh();
}

QString TodayTable::dayHeader(const QString& which, const QDate& day) const {
    // For example, "今天 3月5日 星期三", with the holiday's name appended after a space when the lookup
    // gives one.
    QString text = QStringLiteral("%1 %2月%3日 %4")
                       .arg(which)
                       .arg(day.month())
                       .arg(day.day())
                       .arg(QString::fromUtf8(kWeekdays[day.dayOfWeek() - 1]));
    // Without a lookup the header keeps the date alone.
    const QString holiday = m_holidays ? m_holidays(day) : QString();
    if (!holiday.isEmpty())
        text += QStringLiteral(" ") + holiday;
    return text;
}

void TodayTable::refresh() {
    m_day = m_context.today();
    const QDate tomorrow = m_day.addDays(1);
    // The check is taken before both reads, and failed() is consulted after them, so a failure in
    // either empties the table.
    const ReadCheck check(m_db);
    m_rows = m_store.enabledPostsOnDays(m_day, tomorrow);
    QList<PersonNames::Person> everyone;
    // Names are labelled against every staff record (StaffFilter::All), not only the people on
    // these rows.
    for (const StaffRecord& s : MasterDataStore(m_db).staff(StaffFilter::All))
        everyone.append({s.id, s.name});
    const QSet<QString> sharedNames = PersonNames::shared(everyone);
    // Unread, every post would show 未排班: the table shows no rows and says why.
    const bool failed = check.failed();
    if (failed)
        m_rows.clear();
    m_title->setText(failed ? kNotRead.arg(m_db.lastError()) : kTitle);

    // Repainting stays off while every cell is rewritten and is turned back on at the end.
    m_grid->setUpdatesEnabled(false);
    // Row 0 is the fixed header, so three posts need four rows.
    m_grid->setRows(1 + m_rows.size());
    m_grid->setText(0, 0, kPostHeader);
    m_grid->setText(0, 1, dayHeader(kToday, m_day));
    m_grid->setText(0, 2, dayHeader(kTomorrow, tomorrow));
    for (int i = 0; i < m_rows.size(); ++i) {
        const PostTwoDays& row = m_rows[i];
        const int r = i + 1;
        m_grid->setText(r, 0, row.postName);
        // Column 0 carries the post id and each day cell carries its staff id, both under
        // Qt::UserRole.
        m_grid->item(r, 0)->setData(Qt::UserRole, row.postId);
        const DayPerson* days[2] = {&row.first, &row.second};
        for (int d = 0; d < 2; ++d) {
            m_grid->setText(r, d + 1, personText(*days[d], sharedNames));
            m_grid->item(r, d + 1)->setData(Qt::UserRole, days[d]->staffId);
            // Unscheduled cells are grey and scheduled ones black.
            m_grid->setTextColour(r, d + 1, r, d + 1,
                                  days[d]->scheduled() ? QColor(0, 0, 0) : QColor(160, 160, 160));
        }
    }
    m_grid->setAlignment(0, 0, m_grid->rowCount() - 1, 2, CellGrid::AlignCentre);
    m_grid->setFontStyle(0, 0, 0, 2, 1);
    m_grid->setUpdatesEnabled(true);
}

void TodayTable::refreshIfDayChanged() {
    if (m_context.today() != m_day)
        refresh();
}

// Three posts give four rows: 26 + 4 × 26 = 130 px, plus both frame edges and the header's height.
int TodayTable::preferredHeight() const {
    return kTitleHeight + m_grid->rowCount() * kRowHeight + 2 * m_grid->frameWidth() +
           m_grid->horizontalHeader()->height();
}

void TodayTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void TodayTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_title->setGeometry(0, 0, width(), kTitleHeight);
    // The grid's height is clamped at zero when the widget is shorter than the title.
    m_grid->setGeometry(0, kTitleHeight, width(), std::max(0, height() - kTitleHeight));
    // The post column takes at most 140 px or a quarter of the width. At 400 px wide it gets 100,
    // column 1 gets (400 − 100) / 2 − 2 = 148, and the stretched last column takes the rest.
    const int postWidth = std::min(140, width() / 4);
    m_grid->setColumnWidthPx(0, postWidth);
    m_grid->setColumnWidthPx(1, std::max(0, (width() - postWidth) / 2 - 2));
}
