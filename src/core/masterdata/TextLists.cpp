/*
 * Reads and writes the two stored list formats, and checks a typed item for characters that would
 * split an arrow-joined list.
 */
#include "TextLists.h"

#include <algorithm>

namespace {
const QChar kArrow(0x2192);

bool breaksLine(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}
} // namespace

namespace TextLists {
QString joinPostIds(const QList<int>& ids) {
    // Only IDs 1 to 9 fit one digit and any other is dropped, so [3, 12, 1] gives "31".
    QString out;
    for (int id : ids)
        if (id >= 1 && id <= 9)
            out += QChar(u'0' + id);
    return out;
}

QList<int> parsePostIds(const QString& text) {
    QList<int> out;
    for (QChar c : text)
        if (c >= u'1' && c <= u'9')
            out << c.unicode() - u'0';
    return out;
}

QString joinArrow(const QStringList& items) {
    return items.join(kArrow);
}

QStringList splitArrow(const QString& text) {
    // QString::split on an empty text gives one empty item, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(kArrow);
}

std::optional<QString> listItemText(const QString& typed) {
    const QString text = typed.trimmed();
    // Trimming runs first, so a line break at either end is dropped rather than refused.
    if (text.contains(kArrow) || std::any_of(text.begin(), text.end(), breaksLine))
        return std::nullopt;
    return text;
}
} // namespace TextLists
