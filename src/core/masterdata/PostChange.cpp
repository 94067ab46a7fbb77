/*
 * Compares a post before and after a save, field by field, and builds the history text. The text
 * is the old name followed by each differing field as old → new, joined by ；.
 */
#include "PostChange.h"

#include "core/storage/NumberText.h"

#include <QStringList>

namespace PostChange {
QString text(const PostRecord& before, const PostRecord& after) {
    const auto yesNo = [](bool on) { return on ? QStringLiteral("是") : QStringLiteral("否"); };
    QStringList parts;
    // Fields are compared by their shown text, so two amounts that NumberText::ofDouble prints
    // alike count as unchanged.
    const auto add = [&parts](const QString& field, const QString& was, const QString& now) {
        if (was != now)
            parts << QStringLiteral("%1：%2 → %3").arg(field, was, now);
    };
    add(QStringLiteral("名称"), before.name, after.name);
    add(QStringLiteral("值班费用"), NumberText::ofDouble(before.fee), NumberText::ofDouble(after.fee));
    add(QStringLiteral("奖金提取"), NumberText::ofDouble(before.bonus), NumberText::ofDouble(after.bonus));
    add(QStringLiteral("启用"), yesNo(before.enabled), yesNo(after.enabled));
    add(QStringLiteral("排班规律"), postPatternText(before.pattern), postPatternText(after.pattern));
    // Notes run to several lines; the history keeps both texts whole, each line break shown as ↵, so that
    // what the notes said before can still be read.
    const auto notes = [](const QString& text) {
        if (text.isEmpty())
            return QStringLiteral("（空）");
        QString flat = text;
        // Windows line ends are folded first, so one break becomes one ↵ rather than two.
        flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        flat.replace(QLatin1Char('\n'), QStringLiteral("↵"));
        return QStringLiteral("“%1”").arg(flat);
    };
    if (before.notes != after.notes)
        parts << QStringLiteral("注意事项：%1 → %2").arg(notes(before.notes), notes(after.notes));
    // An unchanged post yields an empty text, not its name alone.
    if (parts.isEmpty())
        return {};
    return before.name + QLatin1Char(' ') + parts.join(QStringLiteral("；"));
}
} // namespace PostChange
