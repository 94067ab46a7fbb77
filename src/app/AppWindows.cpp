/*
 * Each opener constructs its window and passes it to Launcher::showModal, returning whatever that
 * returns. The password and user windows are refused in a view-only context: a message is shown
 * and nullptr is returned without creating a window.
 */
#include "AppWindows.h"

#include "AboutWindow.h"
#include "PasswordWindow.h"
#include "UsersWindow.h"
#include "masterdata/HistoryWindow.h"
#include "masterdata/HolidaysWindow.h"
#include "masterdata/LeaveWindow.h"
#include "masterdata/StaffWindow.h"
#include "storage/Database.h"
#include "ui/Launcher.h"
#include "ui/MessageBox.h"

namespace AppWindows {
QWidget* openDutySettings(const AppContext& context, const QString& title, DutySettingsWindow::Page page) {
    return Launcher::showModal(new DutySettingsWindow(context, title, page));
}
QWidget* openStaff(const AppContext& context) {
    return Launcher::showModal(new StaffWindow(context));
}
QWidget* openAbout() {
    return Launcher::showModal(new AboutWindow);
}
QWidget* openHolidays(const AppContext& context, int year) {
    return Launcher::showModal(new HolidaysWindow(context, year));
}
QWidget* openLeave(const AppContext& context) {
    return Launcher::showModal(new LeaveWindow(context));
}
QWidget* openPassword(const AppContext& context) {
    // A view-only context returns before any PasswordWindow is built, so callers must handle
    // nullptr.
    if (context.viewOnly) {
        MessageBox::information(Database::kViewOnlyText);
        return nullptr;
    }
    return Launcher::showModal(new PasswordWindow(context));
}
QWidget* openUsers(const AppContext& context) {
    // The same view-only check as openPassword applies here, but with its own message that only
    // administrators may manage users.
    if (context.viewOnly) {
        MessageBox::information(QStringLiteral("只有管理员可以管理用户。"));
        return nullptr;
    }
    return Launcher::showModal(new UsersWindow(context));
}
QWidget* openHistory(const AppContext& context) {
    return Launcher::showModal(new HistoryWindow(context));
}
} // namespace AppWindows
