/*
 * Builds and edits one month's duty grid for every post given. The constructor sorts the records
 * into the month's cells and finds, for each post, the latest record before the 1st, which the
 * rotation continues from. It then stores why each post's proposal would be blocked. Proposals
 * fill unsaved posts column by column through the static propose, which chains the Rotation
 * helpers, and setPerson and swap change only cells that editable admits. Each cell keeps both the
 * person shown and the person saved, so writes, pendingCount and pending report only differences.
 * keepChangesFrom carries an older sheet's unsaved work onto a freshly read one. m_posts,
 * m_rotations, m_previous, m_basis, m_saved, m_proposed, m_blocks and m_goneNames are all indexed
 * by column.
 */
#include "MonthSheet.h"

#include "CalendarMarks.h"
#include "Lunar.h"
#include "core/masterdata/PersonNames.h"

#include <QHash>
#include <algorithm>

MonthSheet::MonthSheet(int year, int month, const QList<SheetPost>& posts, const QList<SheetRecord>& records,
                       const QSet<int>& staffIds, const HolidayCalendar& calendar,
                       const QList<LeaveEntry>& leaves, const QSet<int>& stoppedIds,
                       const QSet<QString>& sharedNames)
    : m_year(year), m_month(month), m_posts(posts), m_calendar(calendar), m_leaves(leaves),
      m_staffIds(staffIds), m_stoppedIds(stoppedIds), m_sharedNames(sharedNames) {
    const QDate first(year, month, 1);
    // Maps a post ID to its column. A record whose post is not in posts finds no column and is
    // dropped.
    QHash<int, int> columnOf;
    for (int c = 0; c < posts.size(); ++c) {
        columnOf.insert(posts[c].id, c);
        m_rotations.append(Rotation::fromStored(posts[c].orderNames, posts[c].orderIds));
    }
    // A post with no record before the month continues from an empty entry, and its basis has no
    // date.
    m_previous.fill(RotationEntry{}, posts.size());
    for (const SheetPost& p : posts)
        m_basis.append({p.id, {}, 0});
    // The date of the latest pre-month record seen so far for each column, so records may come in
    // any order; an invalid date means none has been seen yet.
    QList<QDate> previousDate(posts.size());
    m_saved.fill(false, posts.size());
    m_proposed.fill(false, posts.size());
    m_days.fill(QList<SheetCell>(posts.size()), first.daysInMonth());
    for (const SheetRecord& r : records) {
        const auto col = columnOf.constFind(r.postId);
        if (col == columnOf.constEnd())
            continue;
        // The rotation continues from the post's latest day before the month, read as the single-post rota
        // reads it, through the staff table: a deleted person is nobody.
        if (r.date < first) {
            // Only a strictly later date replaces the earlier one, so of two records on the same
            // last day the first one read stays.
            if (!previousDate[*col].isValid() || r.date > previousDate[*col]) {
                previousDate[*col] = r.date;
                // The basis keeps the stored staff ID even when that person has no staff row. A
                // later comparison in keepChangesFrom then sees exactly the record as read.
                m_previous[*col] = r.personExists ? RotationEntry{r.name, r.staffId} : RotationEntry{};
                m_basis[*col] = {r.postId, r.date, r.staffId};
            }
            continue;
        }
        // Records before the 1st were handled above, so this drops only those after the month.
        if (r.date.year() != year || r.date.month() != month)
            continue;
        // The shown and saved staff IDs start equal, so a cell read from a record is not unsaved.
        // A second record for the same post and day overwrites the first. A single record marks
        // the whole post as saved.
        SheetCell& cell = m_days[r.date.day() - 1][*col];
        cell = {r.staffId, r.name, r.staffId, {}};
        m_saved[*col] = true;
    }
    fillBlocks(staffIds);
}

void MonthSheet::fillBlocks(const QSet<int>& staffIds) {
    m_blocks.clear();
    m_goneNames.clear();
    for (int c = 0; c < m_posts.size(); ++c) {
        ProposalBlock block = ProposalBlock::None;
        QString gone;
        // propose runs here only for its block reason and gone name; the days it builds are
        // dropped.
        propose(m_posts[c], m_previous[c], staffIds, m_year, m_month, m_calendar, m_leaves, m_stoppedIds,
                &block, &gone);
        m_blocks.append(block);
        m_goneNames.append(gone);
    }
}

QList<RotaDay> MonthSheet::propose(const SheetPost& post, const RotationEntry& previous,
                                   const QSet<int>& staffIds, int year, int month,
                                   const HolidayCalendar& calendar, const QList<LeaveEntry>& leaves,
                                   const QSet<int>& stoppedIds, ProposalBlock* block, QString* goneName) {
    // These locals let callers pass null pointers, so the code below can write through block and
    // goneName without checking.
    ProposalBlock ignoredBlock;
    QString ignoredName;
    block = block ? block : &ignoredBlock;
    goneName = goneName ? goneName : &ignoredName;
    *block = ProposalBlock::None;
    goneName->clear();
    // No names, or names without IDs: the single-post rota offers nobody for the 1st and builds nothing.
    if (post.orderNames.isEmpty() || post.orderIds.isEmpty()) {
        *block = ProposalBlock::NoOrder;
        return {};
    }
    const QList<RotationEntry> rotation = Rotation::fromStored(post.orderNames, post.orderIds);
    // A negative start means the order gives nobody to continue with, which is reported the same
    // way as a missing order.
    int start = Rotation::proposeFirst(rotation, previous);
    if (start < 0) {
        *block = ProposalBlock::NoOrder;
        return {};
    }
    // This check runs on the whole order before stopped people are removed, so a person without a
    // staff row blocks the post even when they are also stopped.
    if (const int gone = Rotation::firstNotIn(rotation, staffIds); gone >= 0) {
        *block = ProposalBlock::GonePerson;
        *goneName = rotation[gone].name;
        return {};
    }
    // Whose turn it is comes from the whole order; people no longer in use then pass their turn on.
    const QList<RotationEntry> inUse = Rotation::without(rotation, stoppedIds, &start);
    if (start < 0) {
        *block = ProposalBlock::AllStopped;
        return {};
    }
    return Rotation::planMonth(inUse, start, year, month, RotaRules{post.pattern, calendar, leaves});
}

int MonthSheet::savedPostCount() const {
    return int(std::count(m_saved.begin(), m_saved.end(), true));
}

QList<int> MonthSheet::proposeUnsaved() {
    QList<int> filled;
    for (int c = 0; c < m_posts.size(); ++c)
        if (!m_saved[c] && proposeColumn(c))
            filled << c;
    return filled;
}

bool MonthSheet::proposeColumn(int c) {
    const QList<RotaDay> days =
        propose(m_posts[c], m_previous[c], m_staffIds, m_year, m_month, m_calendar, m_leaves, m_stoppedIds);
    // Every day of the column is rewritten, and days past the returned list get a default day.
    // savedStaffId is 0 because only posts without a record reach this point.
    for (int d = 0; d < m_days.size(); ++d) {
        const RotaDay planned = d < days.size() ? days[d] : RotaDay{};
        m_days[d][c] = {planned.person.staffId, planned.person.name, 0, planned.skipped};
    }
    // A column counts as proposed only when the proposal produced days, which in turn decides
    // which empty days editable opens.
    m_proposed[c] = !days.isEmpty();
    return m_proposed[c];
}

QList<RotaDay> MonthSheet::rotationProposal(int col) const {
    return propose(m_posts[col], m_previous[col], m_staffIds, m_year, m_month, m_calendar, m_leaves,
                   m_stoppedIds);
}

bool MonthSheet::proposeColumnWith(int col, const QList<RotationEntry>& byDay) {
    // The list must give one entry per day of the month. For example, a list of 30 entries for a
    // 31-day month is refused and changes nothing.
    if (col < 0 || col >= m_posts.size() || m_saved[col] || byDay.size() != m_days.size())
        return false;
    for (int d = 0; d < m_days.size(); ++d)
        m_days[d][col] = {byDay[d].staffId, byDay[d].name, 0, {}};
    m_proposed[col] = true;
    return true;
}

QList<RotationEntry> MonthSheet::stoppedIn(int col) const {
    QList<RotationEntry> out;
    // Entries without an ID cannot be marked stopped and are left out.
    for (const RotationEntry& e : m_rotations[col])
        if (e.staffId != 0 && m_stoppedIds.contains(e.staffId))
            out << e;
    return out;
}

int MonthSheet::emptyRunDay(int col) const {
    // Only an unsaved post with pending cells, which is a proposed one, can have such a day. A
    // saved post reports 0 even where it has gaps.
    if (m_saved[col] || pendingCount(col) == 0)
        return 0;
    for (int d = 1; d <= m_days.size(); ++d)
        if (runs(d, col) && cell(d, col).staffId == 0)
            return d;
    return 0;
}

QList<ProposalBasis> MonthSheet::proposalBases() const {
    QList<ProposalBasis> out;
    // Only posts that a save would write as new contribute their basis.
    for (int c = 0; c < m_posts.size(); ++c)
        if (!m_saved[c] && pendingCount(c) > 0)
            out << m_basis[c];
    return out;
}

QString MonthSheet::label(const RotationEntry& person) const {
    // A person without an ID is shown by name alone; otherwise PersonNames adds the ID when the
    // name is among the shared names.
    return person.staffId == 0 ? person.name : PersonNames::label(person.name, person.staffId, m_sharedNames);
}

bool MonthSheet::editable(int day, int col) const {
    if (day < 1 || day > m_days.size() || col < 0 || col >= m_posts.size())
        return false;
    const SheetCell& k = cell(day, col);
    // An occupied cell or a cell with a saved record is always editable. An empty day is editable
    // only where the post runs and the column is saved or proposed.
    return k.staffId != 0 || k.savedStaffId != 0 || ((m_saved[col] || m_proposed[col]) && runs(day, col));
}

bool MonthSheet::setPerson(int day, int col, const RotationEntry& person) {
    // A non-positive ID is refused, so setPerson cannot empty a cell.
    if (!editable(day, col) || person.staffId <= 0)
        return false;
    SheetCell& c = m_days[day - 1][col];
    c.staffId = person.staffId;
    c.name = person.name;
    c.skipped.clear(); // the user's choice, no longer the proposal's
    return true;
}

MonthSheet::SwapResult MonthSheet::swap(int dayA, int colA, int dayB, int colB) {
    if (dayA == dayB && colA == colB)
        return SwapResult::SameCell;
    // Both cells must hold someone, so a swap never moves a person into an empty cell.
    if (!editable(dayA, colA) || !editable(dayB, colB) || cell(dayA, colA).staffId == 0 ||
        cell(dayB, colB).staffId == 0)
        return SwapResult::NotEditable;
    SheetCell& a = m_days[dayA - 1][colA];
    SheetCell& b = m_days[dayB - 1][colB];
    if (a.staffId == b.staffId)
        return SwapResult::SamePerson;
    // Only the shown person moves, and each cell keeps its savedStaffId. For example, cells saved
    // with 5 and 7 become 7 over 5 and 5 over 7, and both count as unsaved.
    std::swap(a.staffId, b.staffId);
    std::swap(a.name, b.name);
    a.skipped.clear();
    b.skipped.clear();
    return SwapResult::Swapped;
}

QList<SheetConflict> MonthSheet::conflicts() const {
    QList<SheetConflict> out;
    // Conflicts are gathered one day at a time: first people on several posts, then people on
    // leave.
    for (int d = 0; d < m_days.size(); ++d) {
        QList<SheetConflict> day;
        for (int c = 0; c < m_posts.size(); ++c) {
            const SheetCell& cell = m_days[d][c];
            if (cell.staffId == 0)
                continue;
            auto same = std::find_if(day.begin(), day.end(),
                                     [&](const SheetConflict& k) { return k.staffId == cell.staffId; });
            // Columns are appended in ascending order because c only grows.
            if (same == day.end())
                day.append({d + 1, cell.staffId, cell.name, {c}, false, {}});
            else
                same->columns << c;
        }
        for (const SheetConflict& k : std::as_const(day))
            if (k.columns.size() > 1)
                out << k;
        // A duty inside its person's leave, saved before the leave was entered or chosen by hand.
        for (int c = 0; c < m_posts.size(); ++c) {
            const SheetCell& cell = m_days[d][c];
            if (const LeaveEntry* leave = CalendarMarks::leaveCovering(m_leaves, cell.staffId, date(d + 1)))
                out << SheetConflict{d + 1, cell.staffId, cell.name, {c}, true, leave->kind};
        }
    }
    return out;
}

bool MonthSheet::inConflict(int day, int col) const {
    const int id = cell(day, col).staffId;
    if (id == 0)
        return false;
    // Mirrors conflicts() for a single cell: leave first, then the same person in any other column
    // that day.
    if (CalendarMarks::leaveCovering(m_leaves, id, date(day)))
        return true;
    for (int c = 0; c < m_posts.size(); ++c)
        if (c != col && cell(day, c).staffId == id)
            return true;
    return false;
}

QList<DutyWrite> MonthSheet::writes() const {
    QList<DutyWrite> out;
    // Rows come post by post and, within a post, day by day. previousStaffId is the cell's saved
    // person, so 0 means a new record.
    for (int c = 0; c < m_posts.size(); ++c)
        for (int d = 1; d <= m_days.size(); ++d)
            if (const SheetCell& k = cell(d, c); k.unsaved())
                out.append({m_posts[c].id, date(d), k.staffId, k.savedStaffId});
    return out;
}

int MonthSheet::pendingCount() const {
    int n = 0;
    for (int c = 0; c < m_posts.size(); ++c)
        n += pendingCount(c);
    return n;
}

int MonthSheet::pendingCount(int col) const {
    // Counts the days of the column whose shown person differs from the saved one.
    return int(std::count_if(m_days.begin(), m_days.end(),
                             [col](const QList<SheetCell>& day) { return day[col].unsaved(); }));
}

MonthSheet::Pending MonthSheet::pending() const {
    Pending out;
    for (int c = 0; c < m_posts.size(); ++c) {
        const int n = pendingCount(c);
        // Unsaved changes on a post without records count as a new month; on a saved post they
        // count as changed days.
        if (n > 0 && !m_saved[c]) {
            out.newColumns << c;
            out.newDays += n;
        } else if (n > 0) {
            out.changedDays += n;
        }
    }
    return out;
}

QList<int> MonthSheet::keepChangesFrom(const MonthSheet& older) {
    QList<int> remade;
    if (older.m_year != m_year || older.m_month != m_month)
        return remade;
    for (int oc = 0; oc < older.m_posts.size(); ++oc) {
        int c = 0;
        // Posts are matched by ID because the two sheets may order or hold their columns
        // differently.
        while (c < m_posts.size() && m_posts[c].id != older.m_posts[oc].id)
            ++c;
        if (c == m_posts.size())
            continue;
        // A proposal is a whole month: it stays only while nobody has saved the post's month meanwhile.
        if (!older.m_saved[oc] && m_saved[c])
            continue;
        // A proposal continues one rotation: when the day it continued from changed, it is wrong as a whole.
        if (older.m_proposed[oc] && older.m_basis[oc] != m_basis[c]) {
            if (proposeColumn(c))
                remade << c;
            continue;
        }
        // The proposed flag survives only while the post is still unsaved on the fresh sheet.
        m_proposed[c] = older.m_proposed[oc] && !m_saved[c];
        for (int d = 1; d <= m_days.size(); ++d) {
            const SheetCell& was = older.cell(d, oc);
            SheetCell& now = m_days[d - 1][c];
            // A change is carried only while the saved person under it is the same. For example,
            // an older cell saved with 5 and changed to 9 keeps 9 if 5 is still saved, but yields
            // to a 7 saved meanwhile.
            if (was.unsaved() && now.savedStaffId == was.savedStaffId) {
                now.staffId = was.staffId;
                now.name = was.name;
                now.skipped = was.skipped;
            }
        }
    }
    return remade;
}

QString MonthSheet::dayText(int day) const {
    // For example, month 1 and day 5 give "1月5日".
    return QStringLiteral("%1月%2日").arg(m_month).arg(day);
}

QString MonthSheet::weekdayText(int day) const {
    static const char* const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    // dayOfWeek gives 1 for Monday through 7 for Sunday, which indexes the names from 0 to 6.
    return QString::fromUtf8(names[date(day).dayOfWeek() - 1]);
}

QString MonthSheet::weekdayMarkText(int day) const {
    const QString mark = CalendarMarks::dayMark(m_calendar, date(day));
    // A day without a holiday mark shows the weekday alone, with no trailing space.
    return mark.isEmpty() ? weekdayText(day) : weekdayText(day) + u' ' + mark;
}

QString MonthSheet::lunarText(int day) const {
    return lunarDateText(date(day), QStringLiteral("%M%D"));
}
