/*
 * Reads the 节假日 rows whose date falls in a range and turns them into a HolidayCalendar.
 */
#include "HolidayStore.h"

namespace {
// Any other text, including the empty kind a cleared day keeps, gives Ordinary.
DayKind kindFromText(const QString& text) {
    if (text == QStringLiteral("休"))
        return DayKind::DayOff;
    if (text == QStringLiteral("班"))
        return DayKind::MakeUpWorkday;
    return DayKind::Ordinary;
}
} // namespace

HolidayCalendar HolidayStore::calendar(const QDate& from, const QDate& to) {
    QList<HolidayMark> marks;
    // Dates are bound as ISO text, whose string order follows date order, so BETWEEN includes both
    // ends.
    Database::Rows rows =
        m_db.select(QStringLiteral("SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 BETWEEN ? AND ?"),
                    {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    while (rows.next())
        marks.append({QDate::fromString(rows.value(0).toString(), Qt::ISODate),
                      kindFromText(rows.value(1).toString()), rows.value(2).toString()});
    return HolidayCalendar(marks);
}
