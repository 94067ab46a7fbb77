#pragma once
#include <QString>

class QWidget;

// Opens the modal windows; each is created afresh and deletes itself when closed.
namespace Launcher {
// Shows a window modal to the whole program, centred on the screen, deleted when closed.
QWidget* showModal(QWidget* window);
QWidget* openDutySettings(const QString& title, int pageIndex);
QWidget* openStaff();
QWidget* openAbout();
} // namespace Launcher
