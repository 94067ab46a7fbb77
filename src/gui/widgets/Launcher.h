#pragma once

class QWidget;

namespace Launcher {
// Shows a window modal to the whole program, centred on the screen, closed by Esc, deleted when closed.
QWidget* showModal(QWidget* window);
} // namespace Launcher
