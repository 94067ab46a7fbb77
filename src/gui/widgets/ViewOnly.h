#pragma once
#include <QList>

class QAction;
class QWidget;

// A 查看 user's session sees every control that would write, greyed out with the reason as its tip. The
// connection refuses the write anyway; this only spares the user a button that cannot work.
namespace ViewOnly {
void disableWrites(bool viewOnly, const QList<QWidget*>& controls);
void disableWrites(bool viewOnly, const QList<QAction*>& actions);
} // namespace ViewOnly
