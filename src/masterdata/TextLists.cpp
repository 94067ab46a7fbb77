/*
 * Converts between post-ID lists and digit strings, and between string lists and arrow-joined
 * text.
 */
#include "TextLists.h"

namespace TextLists {
// IDs outside 1–9 are dropped: {1, 12, 3} gives "13".
QString joinPostIds(const QList<int>& ids) {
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
    return items.join(QChar(0x2192));
}

QStringList splitArrow(const QString& text) {
    // Without the empty check, QString::split would return one empty item.
    return text.isEmpty() ? QStringList() : text.split(QChar(0x2192));
}
} // namespace TextLists
