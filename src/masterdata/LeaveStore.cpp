/*
 * Lists the leave entries of the 请假 table that overlap a date range, each with its person's name
 * joined in.
 */
#include "LeaveStore.h"

QList<LeaveEntry> LeaveStore::leaves(const QDate& from, const QDate& to, int personId) {
    QList<LeaveEntry> out;
    // Overlap test: a leave of 1–3 March matches the range 3–5 March because 1 ≤ 5 and 3 ≥ 3.
    // personId is bound twice, once for the zero test and once for the match. The left join keeps
    // entries whose person row is gone, with an empty name.
    Database::Rows rows = m_db.select(
        QStringLiteral("SELECT l.ID, l.人员信息ID, coalesce(p.姓名,''), l.开始, l.结束, l.类别, l.备注 FROM 请假 l "
                       "LEFT JOIN 人员信息 p ON p.ID = l.人员信息ID WHERE l.开始 <= ? AND l.结束 >= ? "
                       "AND (? = 0 OR l.人员信息ID = ?) ORDER BY l.人员信息ID, l.开始"),
        {to.toString(Qt::ISODate), from.toString(Qt::ISODate), personId, personId});
    while (rows.next()) {
        LeaveEntry e;
        e.id = rows.value(0).toInt();
        e.personId = rows.value(1).toInt();
        e.personName = rows.value(2).toString();
        e.from = QDate::fromString(rows.value(3).toString(), Qt::ISODate);
        e.to = QDate::fromString(rows.value(4).toString(), Qt::ISODate);
        e.kind = rows.value(5).toString();
        e.note = rows.value(6).toString();
        out.append(e);
    }
    return out;
}
