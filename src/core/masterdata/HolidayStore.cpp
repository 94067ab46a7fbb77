/*
 * Reads and writes the 节假日 table one day or one whole year at a time, each write in one
 * transaction together with its History::record row. markDay and clearDay both go through
 * writeMark. When given the mark the window showed, writeMark writes only if the stored row still
 * holds that mark; otherwise it refuses with the current mark and sets m_changedElsewhere.
 * importYear replaces a year from HolidayFile text, and exportYear produces that text. Failures
 * end in fail, which keeps the message in m_error.
 */
#include "HolidayStore.h"

#include "core/history/History.h"
#include "core/storage/HolidayFile.h"

namespace {
const char* const kHistoryKind = "节假日";

// Any other stored text, including the empty text a cleared day holds, reads as Ordinary.
DayKind kindFromText(const QString& text) {
    if (text == QStringLiteral("休"))
        return DayKind::DayOff;
    if (text == QStringLiteral("班"))
        return DayKind::MakeUpWorkday;
    return DayKind::Ordinary;
}

// Used in history rows and refusals: the kind letter, followed by a space and the name when there
// is one.
QString markText(DayKind kind, const QString& name) {
    if (kind == DayKind::Ordinary)
        return QStringLiteral("（无）");
    const QString text = HolidayStore::kindText(kind);
    return name.isEmpty() ? text : text + u' ' + name;
}

QDate firstDay(int year) {
    return QDate(year, 1, 1);
}
QDate lastDay(int year) {
    return QDate(year, 12, 31);
}
} // namespace

QString HolidayStore::kindText(DayKind kind) {
    switch (kind) {
    case DayKind::DayOff:
        return QStringLiteral("休");
    case DayKind::MakeUpWorkday:
        return QStringLiteral("班");
    case DayKind::Ordinary:
        break;
    }
    return {};
}

// Returns false so that callers can write `return fail(...)` and `ok || fail(...)`.
bool HolidayStore::fail(const QString& why) {
    m_error = why;
    return false;
}

HolidayCalendar HolidayStore::calendar(const QDate& from, const QDate& to) {
    QList<HolidayMark> marks;
    // ISO dates compare as text in date order, so BETWEEN includes both ends of the period.
    Database::Rows rows =
        m_db.select(QStringLiteral("SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 BETWEEN ? AND ?"),
                    {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    while (rows.next())
        marks.append({QDate::fromString(rows.value(0).toString(), Qt::ISODate),
                      kindFromText(rows.value(1).toString()), rows.value(2).toString()});
    return HolidayCalendar(marks);
}

bool HolidayStore::writeMark(const QString& day, const QString& kind, const QString& name,
                             const std::optional<HolidayMark>& shown) {
    // On a date that already has a row, excluded holds the values this statement tried to insert,
    // so the row takes the new kind and name.
    static const QString upsert =
        QStringLiteral("INSERT INTO 节假日 (日期,类别,名称) VALUES (?,?,?) ON CONFLICT (日期) DO UPDATE "
                       "SET 类别=excluded.类别, 名称=excluded.名称");
    if (!shown)
        return m_db.exec(upsert, {day, kind, name});
    // A day without a row inserts; a row still holding the mark shown is updated; else nothing is written.
    if (!m_db.exec(upsert + QStringLiteral(" WHERE 节假日.类别=? AND 节假日.名称=?"),
                   {day, kind, name, kindText(shown->kind),
                    shown->kind == DayKind::Ordinary ? QString() : shown->name}))
        return false;
    // 1 means a row was inserted or the guarded update matched. 0 means the stored kind or name
    // differs from the shown mark. A shown Ordinary mark compares with empty texts, which matches
    // a day clearDay has emptied.
    if (m_db.changes() == 1)
        return true;
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The current mark is read back so the message can name it. The refusal fails the enclosing
    // transaction, and the flag tells the caller to reload.
    const HolidayCalendar now = calendar(date, date);
    m_changedElsewhere = true;
    return m_db.refuse(
        QStringLiteral("%1 刚被其他窗口或其他电脑改为“%2”，本次修改没有保存。日历已显示最新内容，"
                       "请核对后再改。")
            .arg(day, markText(now.kind(date), now.name(date))));
}

bool HolidayStore::markDay(const QDate& date, DayKind kind, const QString& name,
                           const std::optional<HolidayMark>& shown) {
    // Reset on every call, so the flag only describes this call.
    m_changedElsewhere = false;
    if (kind == DayKind::Ordinary)
        return fail(QStringLiteral("请选择“休”或“班”。"));
    const QString trimmed = name.trimmed();
    // The trimmed name is both the one checked and the one stored and recorded.
    const QString why = HolidayFile::checkMark(date, kindText(kind), trimmed);
    if (!why.isEmpty())
        return fail(why);
    const QString day = date.toString(Qt::ISODate);
    const bool ok = m_db.transaction([&] {
        // Read inside the transaction, so the history's before-text is exactly the state this
        // write replaces.
        const HolidayCalendar before = calendar(date, date);
        return writeMark(day, kindText(kind), trimmed, shown) &&
               History::record(m_db, {QString::fromUtf8(kHistoryKind),
                                      {},
                                      day,
                                      {},
                                      QStringLiteral("%1：%2 → %3")
                                          .arg(day, markText(before.kind(date), before.name(date)),
                                               markText(kind, trimmed)),
                                      {}});
    });
    // After a failed transaction, lastError holds either the refusal from writeMark or the
    // database's own error.
    return ok || fail(m_db.lastError());
}

bool HolidayStore::clearDay(const QDate& date, const std::optional<HolidayMark>& shown) {
    m_changedElsewhere = false;
    if (!date.isValid())
        return fail(QStringLiteral("日期无效。"));
    const QString day = date.toString(Qt::ISODate);
    // Starts true, so a transaction that fails before the lambda runs reports lastError rather
    // than "nothing to clear".
    bool wasMarked = true;
    const bool ok = m_db.transaction([&] {
        const HolidayCalendar before = calendar(date, date);
        // The shown mark decides when it is given. An unmarked day makes the lambda return false,
        // and the message below replaces the database's error.
        wasMarked = (shown ? shown->kind : before.kind(date)) != DayKind::Ordinary;
        // Clearing stores empty kind and name rather than deleting the row. kindFromText reads
        // such a row as Ordinary.
        return wasMarked && writeMark(day, QString(), QString(), shown) &&
               History::record(m_db, {QString::fromUtf8(kHistoryKind),
                                      {},
                                      day,
                                      {},
                                      QStringLiteral("%1：%2 → %3")
                                          .arg(day, markText(before.kind(date), before.name(date)),
                                               markText(DayKind::Ordinary, {})),
                                      {}});
    });
    if (!wasMarked)
        return fail(QStringLiteral("%1 没有设置为休或班，无需清除。").arg(day));
    return ok || fail(m_db.lastError());
}

bool HolidayStore::importYear(int year, const QString& text) {
    QList<HolidayFileRow> rows;
    QString why;
    if (!HolidayFile::parse(text, &rows, &why, year))
        return fail(why);
    // An empty file is refused, so an import never just deletes a year's marks.
    if (rows.isEmpty())
        return fail(QStringLiteral("文件中没有 %1 年的节假日。").arg(year));
    const bool ok = m_db.transaction([&] {
        // The history row records summary counts, for example "休 28 天、班 5 天" before and after.
        const QString before = holidayCountsText(calendar(firstDay(year), lastDay(year)));
        // Every mark of the year goes first, so days the file no longer lists are removed. The
        // plain INSERT below relies on that.
        if (!m_db.exec(QStringLiteral("DELETE FROM 节假日 WHERE 日期 BETWEEN ? AND ?"),
                       {firstDay(year).toString(Qt::ISODate), lastDay(year).toString(Qt::ISODate)}))
            return false;
        for (const HolidayFileRow& r : rows)
            if (!m_db.exec(QStringLiteral("INSERT INTO 节假日 (日期,类别,名称) VALUES (?,?,?)"),
                           {r.date.toString(Qt::ISODate), r.kind, r.name}))
                return false;
        const QString after = holidayCountsText(calendar(firstDay(year), lastDay(year)));
        return History::record(m_db,
                               {QString::fromUtf8(kHistoryKind),
                                {},
                                QString::number(year),
                                {},
                                QStringLiteral("导入 %1 年节假日：%2 → %3").arg(year).arg(before, after),
                                {}});
    });
    return ok || fail(m_db.lastError());
}

QString HolidayStore::exportYear(int year) {
    QList<HolidayFileRow> rows;
    // Cleared days, stored as Ordinary rows, are left out of the file.
    for (const HolidayMark& m : calendar(firstDay(year), lastDay(year)).marks())
        if (m.kind != DayKind::Ordinary)
            rows.append({m.date, kindText(m.kind), m.name});
    return HolidayFile::write(rows, {QStringLiteral("%1 年法定节假日（休）与调休上班日（班）").arg(year)});
}
