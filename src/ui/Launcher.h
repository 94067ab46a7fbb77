#pragma once
#include <QString>

class QWidget;

// Opens the modal windows; each is created afresh and deletes itself when closed.
namespace Launcher {
QWidget* openDutySettings(const QString& title, int pageIndex);
QWidget* openStaff();
QWidget* openAbout();
} // namespace Launcher
