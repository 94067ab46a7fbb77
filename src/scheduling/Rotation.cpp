#include "Rotation.h"

#include "masterdata/TextLists.h"

#include <QDate>

namespace Rotation {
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
    for (int k = 0; k < rotation.size() && s < 0 && previous.staffId > 0; ++k)
        if (rotation[k].staffId == previous.staffId)
            s = k;
    for (int k = 0; k < rotation.size() && s < 0 && !previous.name.isEmpty(); ++k)
        if (rotation[k].name == previous.name)
            s = k;
    return s == rotation.size() - 1 ? 0 : s + 1;
}

QList<RotationEntry> buildMonth(const QList<RotationEntry>& rotation, int start, int dayCount) {
    QList<RotationEntry> out;
    if (rotation.isEmpty() || start < 0 || start >= rotation.size())
        return out;
    int j = start - 1;
    for (int d = 1; d <= dayCount; ++d) {
        if (++j == rotation.size())
            j = 0;
        out.append(rotation[j]);
    }
    return out;
}

QString previousMonthLastDay(int year, int month) {
    const QDate last = QDate(year, month, 1).addDays(-1);
    return QStringLiteral("%1-%2-%3").arg(last.year()).arg(last.month()).arg(last.day());
}
} // namespace Rotation
