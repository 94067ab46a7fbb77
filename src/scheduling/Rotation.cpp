/*
 * Turns a stored rotation into entries and lays a month's duty days along it. The first person
 * follows the previous month's last person, and each later day takes the next entry, wrapping
 * around.
 */
#include "Rotation.h"

#include "masterdata/TextLists.h"

#include <QDate>

namespace Rotation {
// The names decide the count: IDs beyond the last name are dropped, and an ID text that is not a
// number reads as 0.
QList<RotationEntry> fromStored(const QString& names, const QString& ids) {
    const QStringList n = TextLists::splitArrow(names);
    const QStringList i = TextLists::splitArrow(ids);
    QList<RotationEntry> out;
    for (int k = 0; k < n.size(); ++k)
        out.append({n[k], k < i.size() ? i[k].trimmed().toInt() : 0});
    return out;
}

int proposeFirst(const QList<RotationEntry>& rotation, const RotationEntry& previous) {
    if (rotation.isEmpty())
        return -1;
    int s = -1;
    const bool byId = previous.staffId > 0;
    for (int k = 0; k < rotation.size() && s < 0; ++k)
        if (byId ? rotation[k].staffId == previous.staffId
                 : !previous.name.isEmpty() && rotation[k].name == previous.name)
            s = k;
    // A person who is not found leaves s at -1, so the result is 0. With three entries, a previous
    // person at index 0 gives 1, and one at index 2 wraps to 0.
    return s == rotation.size() - 1 ? 0 : s + 1;
}

int firstNotIn(const QList<RotationEntry>& people, const QSet<int>& ids) {
    for (int i = 0; i < people.size(); ++i)
        if (people[i].staffId <= 0 || !ids.contains(people[i].staffId))
            return i;
    return -1;
}

QSet<int> idsOf(const QList<RotationEntry>& people) {
    QSet<int> out;
    for (const RotationEntry& e : people)
        out.insert(e.staffId);
    return out;
}

QList<RotationEntry> buildMonth(const QList<RotationEntry>& rotation, int start, int dayCount) {
    QList<RotationEntry> out;
    if (rotation.isEmpty() || start < 0 || start >= rotation.size())
        return out;
    // j starts one before start, so the first increment lands on it. With three entries, start 2
    // and four days, the days get entries 2, 0, 1, 2.
    int j = start - 1;
    for (int d = 1; d <= dayCount; ++d) {
        if (++j == rotation.size())
            j = 0;
        out.append(rotation[j]);
    }
    return out;
}

QString previousMonthLastDay(int year, int month) {
    // Month 1 gives the 12-31 of the year before, and the text has no zero padding.
    const QDate last = QDate(year, month, 1).addDays(-1);
    return QStringLiteral("%1-%2-%3").arg(last.year()).arg(last.month()).arg(last.day());
}
} // namespace Rotation
