#pragma once
#include <QList>
#include <QSet>
#include <QString>

// How a person is written wherever people read the rota (screen, paper, workbooks, calendars): the name,
// and where two people of the department share it, the name with the person's ID — "张伟（ID 4）" — the same
// way everywhere, so that two rows never look identical.
namespace PersonNames {

struct Person {
    qint64 id = 0;
    QString name;
};

// The names that more than one of these people hold. Pass everyone whose name can appear together (as a
// rule the whole department, people no longer in use included: their old duties still name them).
QSet<QString> shared(const QList<Person>& people);

// The text for one person. An empty name is always told by its ID.
QString label(const QString& name, qint64 id, const QSet<QString>& sharedNames);

} // namespace PersonNames
