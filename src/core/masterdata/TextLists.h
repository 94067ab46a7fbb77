#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The two stored list formats: a person's posts as digits without separator ("137"), and a rotation's
// names or IDs joined by "→".
namespace TextLists {
QString joinPostIds(const QList<int>& ids);
QList<int> parsePostIds(const QString& text); // each character one post; non-digits are skipped
QString joinArrow(const QStringList& items);
QStringList splitArrow(const QString& text); // an empty text is an empty list

// A typed name, duty or title as it is kept: blanks at either end dropped. A name is one item of a
// rotation's arrow-joined list, so a text that still holds "→" or a line break would split into two
// items there: such a text is refused (no value).
std::optional<QString> listItemText(const QString& typed);
} // namespace TextLists
