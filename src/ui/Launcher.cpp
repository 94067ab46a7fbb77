#include "Launcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Launcher {
QWidget* showModal(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - w->rect().center());
    w->show();
    return w;
}
} // namespace Launcher
