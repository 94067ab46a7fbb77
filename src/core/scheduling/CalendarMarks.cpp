/*
 * Produces the marks the duty calendars show: a day's holiday text, the leave a duty falls in, and
 * that leave as a line of text.
 */
#include "CalendarMarks.h"

namespace CalendarMarks {
QString dayMark(const HolidayCalendar& calendar, const QDate& date) {
    switch (calendar.kind(date)) {
    case DayKind::DayOff: {
        const QString name = calendar.name(date);
        return name.isEmpty() ? QStringLiteral("休") : name;
    }
    case DayKind::MakeUpWorkday:
        return QStringLiteral("班");
    case DayKind::Ordinary:
        break;
    }
    return {};
}

const LeaveEntry* leaveCovering(const QList<LeaveEntry>& leaves, int personId, const QDate& date) {
    // Person 0 is never looked up.
    if (personId == 0)
        return nullptr;
    for (const LeaveEntry& l : leaves)
        if (l.personId == personId && l.covers(date))
            return &l;
    return nullptr;
}

QString leaveConflictText(const LeaveEntry& leave) {
    QString text =
        QStringLiteral("%1请假：%2 至 %3")
            .arg(leave.personName, leave.from.toString(Qt::ISODate), leave.to.toString(Qt::ISODate));
    if (!leave.kind.isEmpty())
        text += QStringLiteral("（%1）").arg(leave.kind);
    if (!leave.note.isEmpty())
        text += QStringLiteral("，%1").arg(leave.note);
    return text;
}
} // namespace CalendarMarks
