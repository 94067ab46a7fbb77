/*
 * Turns a stored duty order into a month of days. fromStored splits the saved names and IDs into
 * entries, proposeFirst picks the entry after the previous month's last-day person, and without
 * drops people while keeping the start on someone who stays. buildMonth then walks the order one
 * entry per day. planMonth walks it too, but asks RotaRules on which days the post runs and who is
 * on leave, so one position in the order carries across skipped days and people.
 */
#include "Rotation.h"

#include "core/masterdata/TextLists.h"

#include <QDate>

// A staffId of 0 or less is never on leave, so an entry matched to nobody is never passed over.
// The first covering leave is returned.
const LeaveEntry* RotaRules::leaveOf(int staffId, const QDate& day) const {
    if (staffId <= 0)
        return nullptr;
    for (const LeaveEntry& e : leaves)
        if (e.personId == staffId && e.covers(day))
            return &e;
    return nullptr;
}

namespace Rotation {
QList<RotationEntry> fromStored(const QString& names, const QString& ids) {
    const QStringList n = TextLists::splitArrow(names);
    const QStringList i = TextLists::splitArrow(ids);
    QList<RotationEntry> out;
    // A name without an ID reads as 0, and extra IDs are ignored: names "A→B→C" with ids "1→2"
    // give C with ID 0.
    for (int k = 0; k < n.size(); ++k)
        out.append({n[k], k < i.size() ? i[k].trimmed().toInt() : 0});
    return out;
}

int proposeFirst(const QList<RotationEntry>& rotation, const RotationEntry& previous) {
    if (rotation.isEmpty())
        return -1;
    int s = -1;
    // With no ID and an empty name nothing matches, s stays -1 and the result is 0.
    const bool byId = previous.staffId > 0;
    for (int k = 0; k < rotation.size() && s < 0; ++k)
        if (byId ? rotation[k].staffId == previous.staffId
                 : !previous.name.isEmpty() && rotation[k].name == previous.name)
            s = k;
    // Found at index 1 of 3 gives 2; found at 2, the last, wraps to 0.
    return s == rotation.size() - 1 ? 0 : s + 1;
}

int firstNotIn(const QList<RotationEntry>& people, const QSet<int>& ids) {
    for (int i = 0; i < people.size(); ++i)
        if (people[i].staffId <= 0 || !ids.contains(people[i].staffId))
            return i;
    return -1;
}

QList<RotationEntry> without(const QList<RotationEntry>& rotation, const QSet<int>& ids, int* start) {
    QList<RotationEntry> out;
    // keptAt maps each old index to its index in out, or -1 for a removed entry.
    QList<int> keptAt(rotation.size(), -1);
    for (int i = 0; i < rotation.size(); ++i)
        if (rotation[i].staffId == 0 || !ids.contains(rotation[i].staffId)) {
            keptAt[i] = int(out.size());
            out.append(rotation[i]);
        }
    const int from = *start;
    *start = -1;
    // Walks forward from the old start, wrapping, to the first kept entry. For A,B,C with start 1
    // and B removed, out is A,C and start becomes 1 (C). A start of -1 stays -1.
    for (int k = 0; from >= 0 && k < rotation.size() && *start < 0; ++k)
        *start = keptAt[(from + k) % rotation.size()];
    return out;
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
    // j starts one before start so the first increment lands on it. With 3 entries, start 2 and 4
    // days, this gives 2,0,1,2.
    int j = start - 1;
    for (int d = 1; d <= dayCount; ++d) {
        if (++j == rotation.size())
            j = 0;
        out.append(rotation[j]);
    }
    return out;
}

QList<RotaDay> planMonth(const QList<RotationEntry>& rotation, int start, int year, int month,
                         const RotaRules& rules) {
    QList<RotaDay> out;
    if (rotation.isEmpty() || start < 0 || start >= rotation.size())
        return out;
    const int n = int(rotation.size());
    // With start 0 and n 4, last is 3, so the first step gives k = 0.
    int last = (start + n - 1) % n; // the entry that stood last; the next day goes to the one after it
    const QDate first(year, month, 1);
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const QDate day = first.addDays(d);
        RotaDay planned;
        planned.runs = rules.runsOn(day);
        if (planned.runs) {
            // At most one full round is tried, starting after last. If all n are on leave, person
            // stays empty and last is unchanged, so the next running day begins with the same
            // person. Days the post does not run never move last.
            for (int step = 1; step <= n; ++step) {
                const int k = (last + step) % n;
                if (rules.leaveOf(rotation[k].staffId, day)) {
                    planned.skipped << rotation[k];
                    continue;
                }
                planned.person = rotation[k];
                last = k;
                break;
            }
        }
        out.append(planned);
    }
    return out;
}

QList<RotationEntry> peopleOf(const QList<RotaDay>& days) {
    QList<RotationEntry> out;
    for (const RotaDay& d : days)
        out.append(d.person);
    return out;
}

QString previousMonthLastDay(int year, int month) {
    // Going back one day from the 1st crosses year ends. January 2012 gives "2011-12-31", with no
    // zero padding.
    const QDate last = QDate(year, month, 1).addDays(-1);
    return QStringLiteral("%1-%2-%3").arg(last.year()).arg(last.month()).arg(last.day());
}
} // namespace Rotation
