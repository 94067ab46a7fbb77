/*
 * Finds the names that more than one ID holds, then writes a person as the bare name, or as the
 * name with the ID when that name is shared or empty.
 */
#include "PersonNames.h"

#include <QHash>

namespace PersonNames {

QSet<QString> shared(const QList<Person>& people) {
    QHash<QString, qint64> firstHolder;
    QSet<QString> out;
    for (const Person& p : people) {
        auto it = firstHolder.constFind(p.name);
        // The same ID listed twice does not count as a second holder, so duplicates of one person
        // never mark the name as shared.
        if (it == firstHolder.constEnd())
            firstHolder.insert(p.name, p.id);
        else if (it.value() != p.id)
            out.insert(p.name);
    }
    return out;
}

QString label(const QString& name, qint64 id, const QSet<QString>& sharedNames) {
    if (name.isEmpty() || sharedNames.contains(name))
        return QStringLiteral("%1（ID %2）").arg(name).arg(id);
    return name;
}

} // namespace PersonNames
