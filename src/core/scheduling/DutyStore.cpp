/*
 * Reads and writes the duty table, which holds one record per post and date naming one person,
 * together with the staff and post tables it points to. Dates are stored as ISO text, so string
 * comparisons, BETWEEN and substr on year, month and day all follow calendar order. Every change
 * runs inside one m_db.transaction lambda that returns false at the first failed step and
 * otherwise ends with a History::record row worded by DutyHistory. Changes made by other computers
 * are caught by updates that still require the person read earlier (checked through changes()) and
 * by inserts that hit the unique post-and-date key. Sheet reads are grouped in readTogether so
 * they come from one state.
 */
#include "DutyStore.h"

#include "DutyHistory.h"
#include "FairMonth.h"
#include "core/history/History.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/PersonNames.h"

#include <algorithm>

namespace {
// The same "yyyy-MM-dd" form the table stores; every query parameter below goes through it, so
// text comparisons match dates.
QString iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
// A column that is 1 for a person whose name another person of the staff also has: the statement that
// reads the names tells namesakes apart itself, in the same round trip, without reading the whole staff.
const QString kNamesakeColumn = QStringLiteral("CASE WHEN 人员信息.姓名 IN (SELECT 姓名 FROM 人员信息 GROUP "
                                               "BY 姓名 HAVING count(*)>1) THEN 1 ELSE 0 END");
QString monthFirst(int year, int month) {
    return iso(QDate(year, month, 1));
}
// The month's last day, found from its length: for February 2028, daysInMonth is 29, and the 1st
// plus 28 days is 2028-02-29.
QString monthLast(int year, int month) {
    const QDate first(year, month, 1);
    return iso(first.addDays(first.daysInMonth() - 1));
}

// Names as the change history keeps them: a post without a row keeps its number, a deleted person is
// nobody by name, a namesake is told by the ID.
QString postName(Database& db, int postId) {
    // A post whose row is gone is named by its number, such as "岗位7" for ID 7.
    const QVariant v = db.value(QStringLiteral("SELECT 值班岗位 FROM 值班岗位 WHERE ID=?"), {postId});
    return v.isValid() ? v.toString() : QStringLiteral("岗位%1").arg(postId);
}
QString staffName(Database& db, int staffId) {
    if (staffId == 0)
        return QString();
    const QVariant v = db.value(QStringLiteral("SELECT 姓名 FROM 人员信息 WHERE ID=?"), {staffId});
    return v.isValid() ? MasterDataStore::historyName(db, staffId, v.toString())
                       : QStringLiteral("已删除人员%1").arg(staffId);
}
} // namespace

// The inner join drops a record whose person row is gone, so such a day reads as an empty entry,
// the same as a day with no record.
RotationEntry DutyStore::personOnDay(int postId, const QDate& date) {
    auto q = m_db.select(
        QStringLiteral("SELECT 人员信息.ID, 人员信息.姓名 FROM 值班表 JOIN 人员信息 ON "
                       "值班表.人员信息ID=人员信息.ID WHERE 值班表.日期=? AND 值班表.值班岗位ID=?"),
        {iso(date), postId});
    if (!q.next())
        return {};
    // The name comes from column 1 and the ID from column 0.
    return {q.value(1).toString(), q.value(0).toInt()};
}

// The subquery finds the post's latest date before the given day, and the outer query reads that
// day's record joined to its person.
RotationEntry DutyStore::lastDutyBefore(int postId, const QDate& date, QDate* on) {
    auto q = m_db.select(
        QStringLiteral(
            "SELECT 值班表.日期, 人员信息.ID, 人员信息.姓名 FROM 值班表 JOIN 人员信息 ON "
            "值班表.人员信息ID=人员信息.ID WHERE 值班表.值班岗位ID=? AND 值班表.日期=(SELECT max(日期) "
            "FROM 值班表 WHERE 值班岗位ID=? AND 日期<?)"),
        {postId, postId, iso(date)});
    // Cleared first, so any early return leaves an invalid date rather than a value left from
    // earlier.
    if (on)
        *on = QDate();
    if (!q.next())
        return {};
    if (on)
        *on = QDate::fromString(q.value(0).toString(), Qt::ISODate);
    return {q.value(2).toString(), q.value(1).toInt()};
}

int DutyStore::recordCount(int postId, int year, int month) {
    return m_db
        .value(QStringLiteral("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=? AND 日期 BETWEEN ? AND ?"),
               {postId, monthFirst(year, month), monthLast(year, month)})
        .toInt();
}

// The record count is checked inside the same transaction as the inserts, so a month that already
// has records is refused before anything is written.
bool DutyStore::saveMonth(int postId, int year, int month, const QList<int>& staffIds, bool* alreadySaved) {
    *alreadySaved = false;
    return m_db.transaction([&] {
        if (recordCount(postId, year, month) > 0) {
            *alreadySaved = true;
            return false;
        }
        // Entry i is day i + 1, and a 0 is skipped: {5, 0, 7} writes day 1 for staff 5 and day 3
        // for staff 7.
        for (int i = 0; i < staffIds.size(); ++i)
            if (staffIds[i] != 0 &&
                !m_db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)"),
                           {iso(QDate(year, month, i + 1)), postId, staffIds[i]})) {
                // Another computer saved a day of this month while this one was being saved.
                *alreadySaved = m_db.duplicateKey();
                return false;
            }
        // Counts only the days actually written: 31 entries with 4 zeros give 27. The replaced
        // count is 0 because the month had no records.
        const int days = int(staffIds.size() - staffIds.count(0));
        const QString post = postName(m_db, postId);
        return History::record(m_db, {QStringLiteral("保存排班"),
                                      post,
                                      DutyHistory::monthKey(year, month),
                                      {},
                                      DutyHistory::monthSaved(post, year, month, days, 0),
                                      {}});
    });
}

QList<int> DutyStore::recordYears() {
    // From each year's first date, the first date after that year ("-99" sorts after every day of it).
    QList<int> out;
    // Example: with a minimum date of 2025-03-10, the next step seeks the first date after
    // "2025-99", such as 2027-01-02. The chain stops when that seek yields NULL, and substr keeps
    // the four year digits.
    Database::Rows q = m_db.select(QStringLiteral(
        "WITH RECURSIVE years(d) AS (SELECT min(日期) FROM 值班表 UNION ALL "
        "SELECT (SELECT min(日期) FROM 值班表 WHERE 日期>substr(years.d,1,4)||'-99') FROM years "
        "WHERE d IS NOT NULL) "
        "SELECT substr(d,1,4) FROM years WHERE d IS NOT NULL ORDER BY 1"));
    while (q.next())
        out.append(q.value(0).toString().toInt());
    return out;
}

QList<RecordsTreeMonth> DutyStore::recordsYear(int year) {
    QList<RecordsTreeMonth> out;
    // Through the unique (post, date) index instead of reading every record of the year: the first post,
    // each next post, its first date in the year, and from each month the first date after it ("-99" sorts
    // after every day of that month) while still in the year.
    const QString first = iso(QDate(year, 1, 1));
    const QString last = iso(QDate(year, 12, 31));
    Database::Rows q = m_db.select(
        QStringLiteral(
            "WITH RECURSIVE posts(id) AS (SELECT min(值班岗位ID) FROM 值班表 UNION ALL "
            "SELECT (SELECT min(值班岗位ID) FROM 值班表 WHERE 值班岗位ID>posts.id) FROM posts "
            "WHERE id IS NOT NULL), "
            "months(id, d) AS (SELECT id, (SELECT min(日期) FROM 值班表 WHERE 值班岗位ID=posts.id AND 日期 "
            "BETWEEN ? AND ?) FROM posts WHERE id IS NOT NULL UNION ALL SELECT id, (SELECT min(日期) FROM "
            "值班表 WHERE 值班岗位ID=months.id AND 日期>substr(months.d,1,7)||'-99' AND 日期<=?) FROM months "
            "WHERE d IS NOT NULL) "
            "SELECT substr(months.d,6,2) AS m, months.id, 值班岗位.值班岗位 FROM months "
            "LEFT JOIN 值班岗位 ON 值班岗位.ID=months.id WHERE months.d IS NOT NULL ORDER BY m, months.id"),
        {first, last, last});
    // Rows come ordered by month and then post, so a new month entry is opened only when the month
    // changes from the previous row.
    while (q.next()) {
        const int month = q.value(0).toString().toInt();
        if (out.isEmpty() || out.last().month != month)
            out.append(RecordsTreeMonth{month, {}});
        const int postId = q.value(1).toInt();
        // The LEFT JOIN leaves the name NULL for a post whose row is gone, and such a post is
        // labelled by its number, as postName does.
        const QString name =
            q.value(2).isNull() ? QStringLiteral("岗位%1").arg(postId) : q.value(2).toString();
        out.last().posts.append({postId, name});
    }
    return out;
}

QList<QDate> DutyStore::neighbourMonths(int postId, int year, int month) {
    // A single row with two scalar subqueries: the latest date before the month's 1st and the
    // earliest date after its last day. Either one is NULL when there is none.
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT (SELECT max(日期) FROM 值班表 WHERE 值班岗位ID=? AND 日期<?), "
                                   "(SELECT min(日期) FROM 值班表 WHERE 值班岗位ID=? AND 日期>?)"),
                    {postId, monthFirst(year, month), postId, monthLast(year, month)});
    QList<QDate> out;
    if (!q.next())
        return out;
    for (int c = 0; c < 2; ++c) {
        // A NULL converts to an invalid date and is skipped. A valid date becomes its month's 1st:
        // a record on 2027-03-14 gives 2027-03-01.
        const QDate d = QDate::fromString(q.value(c).toString(), Qt::ISODate);
        if (d.isValid())
            out.append(QDate(d.year(), d.month(), 1));
    }
    return out;
}

QList<MonthCalendar::DayEntry> DutyStore::monthEntries(int postId, int year, int month) {
    QList<MonthCalendar::DayEntry> out;
    // substr(日期,9,2) is the day of the month, so each entry is keyed by its day number. The inner
    // join leaves out records whose person row is gone.
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT CAST(substr(值班表.日期,9,2) AS INTEGER), 人员信息.姓名, 人员信息.ID, %1 FROM 值班表 "
            "JOIN 人员信息 ON 值班表.人员信息ID=人员信息.ID "
            "WHERE 值班表.值班岗位ID=? AND 值班表.日期 BETWEEN ? AND ? "
            "ORDER BY 值班表.日期")
            .arg(kNamesakeColumn),
        {postId, monthFirst(year, month), monthLast(year, month)});
    QList<QPair<int, PersonNames::Person>> days;
    QSet<QString> shared;
    while (q.next()) {
        days.append({q.value(0).toInt(), {q.value(2).toInt(), q.value(1).toString()}});
        // The namesake column marks names that more than one staff row holds, and those names are
        // passed to PersonNames::label.
        if (q.value(3).toInt() != 0)
            shared.insert(days.last().second.name);
    }
    // Ends the read before the labels are built.
    q = Database::Rows();
    for (const auto& [day, p] : days)
        out.append({day, PersonNames::label(p.name, p.id, shared)});
    return out;
}

QList<QPair<QString, QString>> DutyStore::dayDuties(const QDate& date, bool orderByPost) {
    QList<QPair<QString, QString>> out;
    // The inner joins leave out a record whose post or person row is gone. The ORDER BY is added
    // only on request, so otherwise the row order is whatever the database returns.
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT 值班岗位.值班岗位, 人员信息.姓名, 人员信息.ID, %1 FROM 值班表 "
                                   "JOIN 值班岗位 ON 值班岗位.ID=值班表.值班岗位ID "
                                   "JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID WHERE 值班表.日期=?")
                            .arg(kNamesakeColumn) +
                        (orderByPost ? QStringLiteral(" ORDER BY 值班表.值班岗位ID") : QString()),
                    {iso(date)});
    QList<QPair<QString, PersonNames::Person>> duties;
    QSet<QString> shared;
    while (q.next()) {
        duties.append({q.value(0).toString(), {q.value(2).toInt(), q.value(1).toString()}});
        if (q.value(3).toInt() != 0)
            shared.insert(duties.last().second.name);
    }
    q = Database::Rows();
    for (const auto& [post, p] : duties)
        out.append({post, PersonNames::label(p.name, p.id, shared)});
    return out;
}

int DutyStore::recordedStaff(int postId, const QDate& date) {
    // Reads the raw ID without a join, so a person deleted since is still returned. With no
    // record, the invalid value converts to 0.
    return m_db
        .value(QStringLiteral("SELECT 人员信息ID FROM 值班表 WHERE 值班岗位ID=? AND 日期=?"),
               {postId, iso(date)})
        .toInt();
}

bool DutyStore::updateDayPerson(int postId, const QDate& date, int staffId, const QString& reason,
                                int expectedStaffId, bool* changedElsewhere) {
    if (changedElsewhere)
        *changedElsewhere = false;
    return m_db.transaction([&] {
        const int before = recordedStaff(postId, date);
        // An expectedStaffId of -1 or any other negative value skips this check. A non-negative
        // value must equal what the record holds now.
        if (expectedStaffId >= 0 && before != expectedStaffId) {
            if (changedElsewhere)
                *changedElsewhere = true;
            return false;
        }
        // Only a change that reached a record counts as done; the record must still hold the person read
        // just now (on a server another computer may change it in between).
        if (!m_db.exec(QStringLiteral(
                           "UPDATE 值班表 SET 人员信息ID=? WHERE 值班岗位ID=? AND 日期=? AND 人员信息ID=?"),
                       {staffId, postId, iso(date), before}))
            return false;
        // With no record, before is 0, no row matches, and the call fails without setting
        // changedElsewhere. A zero count when a person was recorded means the day changed
        // elsewhere.
        if (m_db.changes() != 1) {
            if (changedElsewhere && before != 0)
                *changedElsewhere = true;
            return false;
        }
        const QString post = postName(m_db, postId);
        const QString from = staffName(m_db, before);
        const QString to = staffName(m_db, staffId);
        // The person column lists the replaced and the new person. The reason is stored trimmed,
        // and DutyHistory::dayReplaced gives an empty text when both names are the same.
        return History::record(m_db, {QStringLiteral("调班"), post, DutyHistory::dayKey(date),
                                      DutyHistory::personsText({from, to}),
                                      DutyHistory::dayReplaced(post, date, from, to), reason.trimmed()});
    });
}

QSet<int> DutyStore::staffIds() {
    QSet<int> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID FROM 人员信息"));
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

bool DutyStore::deleteMonth(int postId, int year, int month) {
    return m_db.transaction([&] {
        // Who was on duty on each day, read in the same transaction as the delete: the history keeps what
        // the month held.
        QList<DutyHistory::DayPerson> before;
        {
            // Reads the month's records before deleting them, so the history row can list each day
            // with its person.
            Database::Rows q = m_db.select(
                QStringLiteral(
                    "SELECT 日期, 人员信息ID FROM 值班表 WHERE 值班岗位ID=? AND 日期 BETWEEN ? AND ? "
                    "ORDER BY 日期"),
                {postId, monthFirst(year, month), monthLast(year, month)});
            QList<QPair<QDate, int>> days;
            while (q.next())
                days.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt()});
            q = Database::Rows();
            // Caches names by ID, so each person is looked up once however many days they hold.
            QHash<int, QString> names;
            for (const auto& [date, staffId] : days) {
                if (!names.contains(staffId))
                    names.insert(staffId, staffName(m_db, staffId));
                before.append({date, names.value(staffId)});
            }
        }
        if (!m_db.exec(QStringLiteral("DELETE FROM 值班表 WHERE 值班岗位ID=? AND 日期 BETWEEN ? AND ?"),
                       {postId, monthFirst(year, month), monthLast(year, month)}))
            return false;
        // A month with no records deleted nothing, so it returns false and no history row is
        // written.
        if (m_db.changes() == 0)
            return false;
        const QString post = postName(m_db, postId);
        QStringList persons;
        // One entry per day, so a name can repeat here; DutyHistory::personsText keeps each name
        // once.
        for (const DutyHistory::DayPerson& d : before)
            persons << d.person;
        return History::record(m_db, {QStringLiteral("删除月份"),
                                      post,
                                      DutyHistory::monthKey(year, month),
                                      DutyHistory::personsText(persons),
                                      DutyHistory::monthDeleted(post, year, month, before),
                                      {}});
    });
}

QList<PostTwoDays> DutyStore::enabledPostsOnDays(const QDate& first, const QDate& second) {
    QList<PostTwoDays> out;
    // Both joins are LEFT joins, so every enabled post gets a row even with no record on either
    // day. The date column is then NULL and the post keeps two empty entries.
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT 值班岗位.ID, 值班岗位.值班岗位, 值班表.日期, 值班表.人员信息ID, 人员信息.姓名 "
            "FROM 值班岗位 LEFT JOIN 值班表 ON 值班表.值班岗位ID=值班岗位.ID AND 值班表.日期 IN (?,?) "
            "LEFT JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID "
            "WHERE 值班岗位.启用否=1 ORDER BY 值班岗位.ID, 值班表.日期"),
        {iso(first), iso(second)});
    while (q.next()) {
        const int postId = q.value(0).toInt();
        if (out.isEmpty() || out.last().postId != postId)
            out.append({postId, q.value(1).toString(), {}, {}});
        if (q.value(2).isNull())
            continue;
        // When the person row is gone, the name is NULL and reads as empty while the staffId is
        // kept, which is the deleted-person form of DayPerson.
        const DayPerson person{q.value(3).toInt(), q.value(4).toString()};
        // A date that matches neither day cannot come back, because of IN (?,?), so anything that
        // is not the first day is the second.
        if (q.value(2).toString() == iso(first))
            out.last().first = person;
        else
            out.last().second = person;
    }
    return out;
}

QList<DutyRecord> DutyStore::dutiesInPeriod(const QDate& from, const QDate& to, int staffId) {
    QList<DutyRecord> out;
    // The (?=0 OR …) condition makes a staffId of 0 select everybody's records. The LEFT joins
    // keep records whose post or person row is gone.
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT 值班表.日期, 值班表.值班岗位ID, 值班岗位.值班岗位, 值班表.人员信息ID, 人员信息.姓名 "
            "FROM 值班表 LEFT JOIN 值班岗位 ON 值班岗位.ID=值班表.值班岗位ID "
            "LEFT JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID "
            "WHERE 值班表.日期 BETWEEN ? AND ? AND (?=0 OR 值班表.人员信息ID=?) "
            "ORDER BY 值班表.日期, 值班表.值班岗位ID"),
        {iso(from), iso(to), staffId, staffId});
    while (q.next()) {
        const int postId = q.value(1).toInt();
        // A missing post row is named by its number, as postName does.
        const QString postName =
            q.value(2).isNull() ? QStringLiteral("岗位%1").arg(postId) : q.value(2).toString();
        out.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), postId, postName,
                    q.value(3).toInt(), q.value(4).toString()});
    }
    return out;
}

QList<SheetRecord> DutyStore::sheetRecords(int year, int month) {
    QList<SheetRecord> out;
    const QDate first(year, month, 1);
    // Each post's latest day before the month is one seek through the post-and-date index; a post that
    // does not run every day continues from wherever it last ran.
    Database::Rows q = m_db.select(
        QStringLiteral("SELECT 值班表.日期, 值班表.值班岗位ID, 值班表.人员信息ID, 人员信息.ID, 人员信息.姓名 "
                       "FROM 值班岗位 JOIN 值班表 ON 值班表.值班岗位ID=值班岗位.ID AND 值班表.日期=(SELECT "
                       "max(日期) FROM 值班表 WHERE 值班岗位ID=值班岗位.ID AND 日期<?) "
                       "LEFT JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID "
                       "UNION ALL "
                       "SELECT 值班表.日期, 值班表.值班岗位ID, 值班表.人员信息ID, 人员信息.ID, 人员信息.姓名 "
                       "FROM 值班表 LEFT JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID "
                       "WHERE 值班表.日期 BETWEEN ? AND ? ORDER BY 1, 2"),
        {iso(first), iso(first), monthLast(year, month)});
    // The final field is true only when the person row still exists (column 3 is not NULL). The
    // staff ID in column 2 is kept either way.
    while (q.next())
        out.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt(),
                    q.value(2).toInt(), q.value(4).toString(), !q.value(3).isNull()});
    return out;
}

MonthSheetData DutyStore::monthSheetData(int year, int month) {
    const QDate first(year, month, 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    MonthSheetData out;
    out.year = year;
    out.month = month;
    // One snapshot: another computer's save between two of these reads cannot mix two states in one sheet.
    m_db.readTogether([&] {
        for (const auto& [post, order] : MasterDataStore(m_db).postsWithRotations(true))
            out.posts.append({post.id, post.name, order.names, order.ids, post.pattern});
        out.records = sheetRecords(year, month);
        QList<PersonNames::Person> people;
        Database::Rows q = m_db.select(QStringLiteral("SELECT ID, 姓名, 停用 FROM 人员信息"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            out.staffIds.insert(id);
            people.append({id, q.value(1).toString()});
            // Any non-zero 停用 value marks the person as stopped.
            if (q.value(2).toInt() != 0)
                out.stoppedIds.insert(id);
        }
        out.sharedNames = PersonNames::shared(people);
        out.holidays = HolidayStore(m_db).calendar(first, last);
        // Reads the whole year's calendar only to learn whether any holiday data exists for that
        // year.
        out.yearHasHolidays =
            HolidayStore(m_db).calendar(QDate(year, 1, 1), QDate(year, 12, 31)).hasYear(year);
        out.leaves = LeaveStore(m_db).leaves(first, last);
    });
    return out;
}

FairHistory DutyStore::fairHistory(int year, int month) {
    const QDate first(year, month, 1);
    const QDate from = FairMonth::historyStart(year, month);
    FairHistory out;
    m_db.readTogether([&] {
        out.duties.clear();
        // Takes the duties from FairMonth::historyStart up to, but not including, the month's 1st,
        // in date and post order.
        Database::Rows q = m_db.select(QStringLiteral("SELECT 日期, 值班岗位ID, 人员信息ID FROM 值班表 WHERE "
                                                      "日期>=? AND 日期<? ORDER BY 日期, 值班岗位ID"),
                                       {iso(from), iso(first)});
        while (q.next())
            out.duties.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt(),
                               q.value(2).toInt()});
        // The calendar covers the history span and the month itself, up to its last day.
        out.calendar = HolidayStore(m_db).calendar(from, first.addDays(first.daysInMonth() - 1));
        out.wishes.clear();
        Database::Rows w = m_db.select(
            QStringLiteral(
                "SELECT 人员信息ID, 日期, 类别 FROM 排班意愿 WHERE 日期 BETWEEN ? AND ? ORDER BY 1, 2"),
            {iso(first), monthLast(year, month)});
        // Only wishes inside the month are read, and a wish counts as wanting the day only when
        // its category is exactly "希望排".
        while (w.next())
            out.wishes.append({w.value(0).toInt(), QDate::fromString(w.value(1).toString(), Qt::ISODate),
                               w.value(2).toString() == QStringLiteral("希望排")});
    });
    return out;
}

// Opens no transaction of its own; each caller runs it inside one. It stops at the first write
// that fails, and clash is set only for the two clash cases.
bool DutyStore::applyWrites(const QList<DutyWrite>& writes, SaveClash* clash) {
    for (const DutyWrite& w : writes) {
        // A previousStaffId of 0 means the day had no record, so it is inserted. Otherwise the
        // update must still find that person on the day.
        if (w.previousStaffId == 0) {
            if (m_db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)"),
                          {iso(w.date), w.postId, w.staffId}))
                continue;
            // The day was saved elsewhere since this sheet read it.
            if (m_db.duplicateKey())
                *clash = {w.postId, w.date, true, false};
            return false;
        }
        if (!m_db.exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=? WHERE 值班岗位ID=? AND 日期=? AND "
                                      "人员信息ID=?"),
                       {w.staffId, w.postId, iso(w.date), w.previousStaffId}))
            return false;
        // Zero changed rows means the day was reassigned or deleted elsewhere. This is reported
        // with the new-day flag off.
        if (m_db.changes() != 1) {
            *clash = {w.postId, w.date, false, false};
            return false;
        }
    }
    return true;
}

bool DutyStore::importDuties(const QList<DutyWrite>& writes, const QString& fileName, SaveClash* clash) {
    *clash = {};
    // An empty import succeeds without a transaction or a history row.
    if (writes.isEmpty())
        return true;
    return m_db.transaction([&] {
        if (!applyWrites(writes, clash))
            return false;
        // Finds the span and the number of replaced days: 40 writes covering 2027-01-01 to
        // 2027-01-31, 5 of them with a previousStaffId, read "…导入值班记录40条（2027-01-01 至
        // 2027-01-31），其中替换已保存的5条".
        QDate first = writes.first().date, last = first;
        int replaced = 0;
        for (const DutyWrite& w : writes) {
            first = std::min(first, w.date);
            last = std::max(last, w.date);
            replaced += w.previousStaffId != 0 ? 1 : 0;
        }
        QString change = QStringLiteral("从“%1”导入值班记录%2条（%3 至 %4）")
                             .arg(fileName)
                             .arg(writes.size())
                             .arg(iso(first), iso(last));
        if (replaced > 0)
            change += QStringLiteral("，其中替换已保存的%1条").arg(replaced);
        return History::record(m_db, {QStringLiteral("保存月排班表"), {}, {}, {}, change, {}});
    });
}

// Unlike lastDutyBefore, there is no join here, so a person deleted since keeps their ID. No
// record gives {postId, invalid date, 0}.
ProposalBasis DutyStore::lastRecordBefore(int postId, const QDate& date) {
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT 日期, 人员信息ID FROM 值班表 WHERE 值班岗位ID=? AND 日期=(SELECT max(日期) FROM "
            "值班表 WHERE 值班岗位ID=? AND 日期<?)"),
        {postId, postId, iso(date)});
    if (!q.next())
        return {postId, {}, 0};
    return {postId, QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt()};
}

bool DutyStore::saveSheet(const QList<DutyWrite>& writes, SaveClash* clash,
                          const QList<ProposalBasis>& bases) {
    *clash = {};
    return m_db.transaction([&] {
        // A proposal continues the rotation from the post's last record before the month; once that record
        // is no longer the one the proposal was made from, the proposal repeats or skips people.
        for (const ProposalBasis& b : bases) {
            // A basis is checked only for a post that has writes. Its month comes from that post's
            // first write in list order.
            const auto first = std::find_if(writes.cbegin(), writes.cend(),
                                            [&](const DutyWrite& w) { return w.postId == b.postId; });
            if (first == writes.cend())
                continue;
            const QDate monthStart(first->date.year(), first->date.month(), 1);
            // The fourth clash field marks this case: the record the proposal continued from has
            // changed.
            if (lastRecordBefore(b.postId, monthStart) != b) {
                *clash = {b.postId, monthStart, false, true};
                return false;
            }
        }
        if (!applyWrites(writes, clash))
            return false;
        // An empty write list still checks nothing against the bases (every basis is skipped), and
        // it returns without a history row.
        if (writes.isEmpty())
            return true;
        QHash<int, QString> posts;
        QHash<int, QString> people;
        // Caches names by ID. An ID of 0 gives an empty name through staffName.
        const auto person = [&](int id) {
            if (!people.contains(id))
                people.insert(id, staffName(m_db, id));
            return people.value(id);
        };
        QList<DutyHistory::SheetChange> changes;
        QStringList persons;
        for (const DutyWrite& w : writes) {
            if (!posts.contains(w.postId))
                posts.insert(w.postId, postName(m_db, w.postId));
            const bool newDay = w.previousStaffId == 0;
            changes.append(
                {posts.value(w.postId), w.date, person(w.previousStaffId), person(w.staffId), newDay});
            // Only replaced days add names to the person column; newly written days do not.
            if (!newDay)
                persons << person(w.previousStaffId) << person(w.staffId);
        }
        // The history row's month is taken from the first write's date.
        const QDate month = writes.first().date;
        return History::record(m_db, {QStringLiteral("保存月排班表"),
                                      {},
                                      DutyHistory::monthKey(month.year(), month.month()),
                                      DutyHistory::personsText(persons),
                                      DutyHistory::sheetSaved(month.year(), month.month(), changes),
                                      {}});
    });
}

bool DutyStore::swapDays(int postId, const QDate& first, int firstStaffId, const QDate& second,
                         int secondStaffId, SaveClash* clash) {
    *clash = {};
    return m_db.transaction([&] {
        // Writes each day as the other day's person, and each write is conditional on its day
        // still holding the person passed in for it. If the second write clashes, the lambda
        // returns false after the first write.
        if (!applyWrites(
                {{postId, first, secondStaffId, firstStaffId}, {postId, second, firstStaffId, secondStaffId}},
                clash))
            return false;
        const QString post = postName(m_db, postId);
        const QString a = staffName(m_db, firstStaffId);
        const QString b = staffName(m_db, secondStaffId);
        return History::record(
            m_db, {QStringLiteral("互换"),
                   post,
                   DutyHistory::dayKey(first) + QStringLiteral("、") + DutyHistory::dayKey(second),
                   DutyHistory::personsText({a, b}),
                   DutyHistory::daysSwapped(post, first, a, second, b),
                   {}});
    });
}
