/*
 * When viewOnly is set, each given control or action is greyed out and gets the view-only text as
 * its tip. Otherwise nothing changes, null entries are skipped, and nothing here enables them
 * again.
 */
#include "ViewOnly.h"

#include "core/storage/Database.h"

#include <QAction>
#include <QWidget>

namespace ViewOnly {
void disableWrites(bool viewOnly, const QList<QWidget*>& controls) {
    if (!viewOnly)
        return;
    for (QWidget* w : controls) {
        if (!w)
            continue;
        w->setEnabled(false);
        w->setToolTip(Database::kViewOnlyText);
    }
}

void disableWrites(bool viewOnly, const QList<QAction*>& actions) {
    if (!viewOnly)
        return;
    for (QAction* a : actions) {
        if (!a)
            continue;
        a->setEnabled(false);
        a->setToolTip(Database::kViewOnlyText);
    }
}
} // namespace ViewOnly
