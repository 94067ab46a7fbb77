/*
 * Reads and writes the 排班意愿 table through Database. wishes lists a date range with names joined
 * in, put replaces a person's wish for a day, and remove deletes it. Each change runs in one
 * transaction together with its change-history row, and fails as a whole. The category is stored
 * as the text kindText gives and is read back as wanted only when it equals the 希望排 text.
 */
#include "WishStore.h"

#include "core/history/History.h"

namespace {
// Dates are stored as ISO text, so BETWEEN on text compares them in date order.
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}
} // namespace

QString WishStore::kindText(bool wanted) {
    return wanted ? QStringLiteral("希望排") : QStringLiteral("希望不排");
}

bool WishStore::wishes(const QDate& from, const QDate& to, QList<WishEntry>* out) {
    const ReadCheck read(m_db);
    QList<WishEntry> found;
    // The LEFT JOIN keeps wishes of people no longer in 人员信息. Ordering by ID after name keeps
    // namesakes apart.
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT 排班意愿.人员信息ID, 人员信息.姓名, 排班意愿.日期, 排班意愿.类别 FROM 排班意愿 "
            "LEFT JOIN 人员信息 ON 人员信息.ID=排班意愿.人员信息ID WHERE 排班意愿.日期 BETWEEN ? AND ? "
            "ORDER BY 排班意愿.日期, 人员信息.姓名, 排班意愿.人员信息ID"),
        {iso(from), iso(to)});
    while (q.next())
        found.append({q.value(0).toInt(), q.value(1).toString(),
                      QDate::fromString(q.value(2).toString(), Qt::ISODate),
                      q.value(3).toString() == kindText(true)});
    // *out is assigned only when read.failed() is false; otherwise the caller's list stays as it
    // was.
    if (read.failed())
        return false;
    *out = found;
    return true;
}

bool WishStore::put(const WishEntry& wish) {
    return m_db.transaction([&] {
        // The old category is read first so that the history row shows old → new. Deleting and
        // then inserting handles a day with or without an earlier wish the same way and leaves one
        // row per person and day.
        const QVariant before =
            m_db.value(QStringLiteral("SELECT 类别 FROM 排班意愿 WHERE 人员信息ID=? AND 日期=?"),
                       {wish.staffId, iso(wish.date)});
        if (!m_db.exec(QStringLiteral("DELETE FROM 排班意愿 WHERE 人员信息ID=? AND 日期=?"),
                       {wish.staffId, iso(wish.date)}) ||
            !m_db.exec(QStringLiteral("INSERT INTO 排班意愿 (人员信息ID,日期,类别) VALUES (?,?,?)"),
                       {wish.staffId, iso(wish.date), kindText(wish.wanted)}))
            return false;
        // With no earlier wish the history reads, for example, "无 → 希望排".
        const QString was = before.isValid() ? before.toString() : QStringLiteral("无");
        return History::record(m_db, {QStringLiteral("排班意愿"),
                                      {},
                                      iso(wish.date),
                                      wish.name,
                                      QStringLiteral("%1 → %2").arg(was, kindText(wish.wanted)),
                                      {}});
    });
}

bool WishStore::remove(int staffId, const QDate& date) {
    return m_db.transaction([&] {
        const QVariant before = m_db.value(
            QStringLiteral("SELECT 类别 FROM 排班意愿 WHERE 人员信息ID=? AND 日期=?"), {staffId, iso(date)});
        if (!m_db.exec(QStringLiteral("DELETE FROM 排班意愿 WHERE 人员信息ID=? AND 日期=?"),
                       {staffId, iso(date)}))
            return false;
        // When no row was deleted, nothing is recorded and the call still succeeds.
        if (m_db.changes() == 0)
            return true;
        // Only the ID is passed, so the name is looked up for the history row. A person who no
        // longer exists gives an empty name.
        const QString name =
            m_db.value(QStringLiteral("SELECT 姓名 FROM 人员信息 WHERE ID=?"), {staffId}).toString();
        return History::record(m_db, {QStringLiteral("排班意愿"),
                                      {},
                                      iso(date),
                                      name,
                                      QStringLiteral("%1 → 无").arg(before.toString()),
                                      {}});
    });
}
