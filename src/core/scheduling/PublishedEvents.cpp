/*
 * Reads and writes the stored events each exported calendar last published, one row per calendar,
 * post and date. kColumns fixes the column order shared by the SELECT, the reads by index and both
 * INSERTs, so these must change together. Dates are stored as yyyy-MM-dd text, and modification
 * times as UTC text without a zone.
 */
#include "PublishedEvents.h"

#include "core/storage/Database.h"

#include <QTimeZone>

namespace {
const char* const kColumns = "值班岗位ID,日期,内容,标题,序号,取消,修改时间";
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Copies every row into a list of values. ok must not be null; it receives whether ReadCheck saw
// the read fail.
QList<QVariantList> rowsOf(Database& db, const QString& sql, const QVariantList& binds, bool* ok) {
    QList<QVariantList> rows;
    const ReadCheck check(db);
    Database::Rows r = db.select(sql, binds);
    while (r.next()) {
        QVariantList row;
        for (int c = 0; c < r.columnCount(); ++c)
            row << r.value(c);
        rows << row;
    }
    *ok = !check.failed();
    return rows;
}
} // namespace

namespace PublishedEvents {
QList<Event> inPeriod(Database& db, int calendar, const QDate& from, const QDate& to, bool* ok) {
    const QList<QVariantList> rows =
        rowsOf(db,
               QStringLiteral("SELECT %1 FROM 日历事件 WHERE 日历=? AND 日期>=? AND 日期<=? "
                              "ORDER BY 日期,值班岗位ID")
                   .arg(QString::fromUtf8(kColumns)),
               {calendar, from.toString(kDateFormat), to.toString(kDateFormat)}, ok);
    QList<Event> events;
    events.reserve(rows.size());
    for (const QVariantList& row : rows) {
        Event e;
        e.postId = row[0].toInt();
        e.date = QDate::fromString(row[1].toString(), kDateFormat);
        e.content = row[2].toString();
        e.title = row[3].toString();
        e.sequence = row[4].toInt();
        e.cancelled = row[5].toInt() != 0;
        e.modified = QDateTime::fromString(row[6].toString(), kTimeFormat);
        // The stored text has no zone, so the time is marked as UTC after parsing, matching the
        // toUTC used by save.
        e.modified.setTimeZone(QTimeZone::utc());
        events << e;
    }
    return events;
}

bool save(Database& db, int calendar, const QList<Event>& events) {
    // Nothing to write: success without running a statement.
    if (events.isEmpty())
        return true;
    // The same statement on both engines: SQLite and PostgreSQL both know ON CONFLICT … DO UPDATE.
    const QString sql =
        QStringLiteral(
            "INSERT INTO 日历事件 (日历,%1) VALUES (?,?,?,?,?,?,?,?) "
            "ON CONFLICT (日历,值班岗位ID,日期) DO UPDATE SET 内容=excluded.内容, "
            "标题=excluded.标题, 序号=excluded.序号, 取消=excluded.取消, 修改时间=excluded.修改时间")
            .arg(QString::fromUtf8(kColumns));
    // The first failed row ends the loop, and false becomes the result of the transaction.
    return db.transaction([&] {
        for (const Event& e : events)
            if (!db.exec(sql, {calendar, e.postId, e.date.toString(kDateFormat), e.content, e.title,
                               e.sequence, e.cancelled ? 1 : 0, e.modified.toUTC().toString(kTimeFormat)}))
                return false;
        return true;
    });
}

// Reads every calendar's rows with 日历 first, so each row binds straight into the INSERT below. A
// failed read is reported on into with from's error, before anything in into is deleted.
bool carryOver(Database& from, Database& into) {
    bool ok = false;
    const QList<QVariantList> rows = rowsOf(
        from, QStringLiteral("SELECT 日历,%1 FROM 日历事件").arg(QString::fromUtf8(kColumns)), {}, &ok);
    if (!ok)
        return into.refuse(from.lastError());
    if (!into.exec(QStringLiteral("DELETE FROM 日历事件")))
        return false;
    const QString sql = QStringLiteral("INSERT INTO 日历事件 (日历,%1) VALUES (?,?,?,?,?,?,?,?)")
                            .arg(QString::fromUtf8(kColumns));
    // Rows are inserted one by one; the first failed insert stops the copy and returns false.
    for (const QVariantList& row : rows)
        if (!into.exec(sql, row))
            return false;
    return true;
}
} // namespace PublishedEvents
