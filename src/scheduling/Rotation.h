#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct RotationEntry {
    QString name;
    int staffId = 0; // 0: the name matched nobody when the order was saved
};

namespace Rotation {
// The rotation as stored: names and IDs side by side. IDs missing at the end read as 0.
QList<RotationEntry> fromStored(const QString& names, const QString& ids);
// Index of the first-day person: the one after the previous month's last-day person, wrapping from last
// to first; the first person when the previous one is unknown or not in the rotation. A previous person
// known by ID is found by ID alone, so a namesake who stays in the rotation is somebody else; only a
// previous person without an ID is looked up by whole name.
int proposeFirst(const QList<RotationEntry>& rotation, const RotationEntry& previous);
// The first entry whose ID is not among `ids` (an entry without an ID never is), or -1 when all are.
int firstNotIn(const QList<RotationEntry>& people, const QSet<int>& ids);
QSet<int> idsOf(const QList<RotationEntry>& people);
// Days 1..dayCount along the rotation, day 1 being entry start.
QList<RotationEntry> buildMonth(const QList<RotationEntry>& rotation, int start, int dayCount);
// The last day of the month before the given one.
QString previousMonthLastDay(int year, int month); // "2011-4-30"
} // namespace Rotation
