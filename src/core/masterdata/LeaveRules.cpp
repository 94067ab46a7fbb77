/*
 * Checks a leave entry against fixed rules and turns dates and entries into the Chinese text the
 * user reads and the change history keeps. refusal runs its checks in a set order and returns the
 * first message that applies, so each later check may rely on the earlier ones having passed: the
 * overlap test only runs once both dates are valid and in order.
 */
#include "LeaveRules.h"

namespace LeaveRules {
QStringList kinds() {
    return {QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("年假"), QStringLiteral("婚假"),
            QStringLiteral("产假"), QStringLiteral("进修"), QStringLiteral("其它")};
}

QString dateText(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString refusal(const LeaveEntry& entry, const QList<LeaveEntry>& others) {
    if (entry.personId <= 0)
        return QStringLiteral("请选择请假的人员。");
    if (!entry.from.isValid() || !entry.to.isValid())
        return QStringLiteral("开始日期或结束日期不是有效的日期，请重新填写。");
    if (entry.from > entry.to)
        return QStringLiteral("开始日期（%1）晚于结束日期（%2），请改正后再保存。")
            .arg(dateText(entry.from), dateText(entry.to));
    // Only the exact strings of kinds() pass, so a kind typed with a stray space or in another
    // script is refused.
    if (!kinds().contains(entry.kind))
        return QStringLiteral("请选择请假类别。");
    for (const LeaveEntry& other : others) {
        // Only a stored entry (ID not 0) is passed over as itself; a new entry's ID 0 never
        // matches another entry.
        if (other.id == entry.id && entry.id != 0)
            continue;
        // Both ranges include their end days, so touching ends overlap: another entry ending on
        // the day this one starts is refused.
        if (other.personId == entry.personId && other.from <= entry.to && other.to >= entry.from)
            return QStringLiteral("与〖%1〗已登记的请假重叠：%2至%3（%4），请改正后再保存。")
                .arg(other.personName, dateText(other.from), dateText(other.to), other.kind);
    }
    return {};
}

QString historyText(const LeaveEntry& entry) {
    QString text = QStringLiteral("%1 %2 %3 至 %4")
                       .arg(entry.personName, entry.kind, entry.from.toString(Qt::ISODate),
                            entry.to.toString(Qt::ISODate));
    if (!entry.note.isEmpty())
        text += QStringLiteral("（%1）").arg(entry.note);
    return text;
}
} // namespace LeaveRules
