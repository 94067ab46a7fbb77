#include "Launcher.h"

#include "AboutWindow.h"
#include "app/Session.h"
#include "masterdata/DutySettingsWindow.h"
#include "masterdata/StaffWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace Launcher {
QWidget* showModal(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - w->rect().center());
    w->show();
    return w;
}

QWidget* openDutySettings(const QString& title, int pageIndex) {
    session().settingsPageTitle = title;
    session().settingsPageIndex = pageIndex;
    return showModal(new DutySettingsWindow);
}
QWidget* openStaff() {
    return showModal(new StaffWindow);
}
QWidget* openAbout() {
    return showModal(new AboutWindow);
}
} // namespace Launcher
