#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The two stored list formats: a person's posts as digits without separator ("137"), and a rotation's
// names or IDs joined by "→".
namespace TextLists {
QString joinPostIds(const QList<int>& ids);
QList<int> parsePostIds(const QString& text); // each character one post; non-digits are skipped
QString joinArrow(const QStringList& items);
QStringList splitArrow(const QString& text); // an empty text is an empty list
} // namespace TextLists
