/*
 * Each opener builds its window with new and hands it to Launcher::showModal, returning what that
 * returns. The password and user openers first refuse a view-only session with a message and
 * nullptr, before any window is built.
 */
#include "AppWindows.h"

#include "AboutWindow.h"
#include "core/storage/Database.h"
#include "gui/accounts/PasswordWindow.h"
#include "gui/accounts/UsersWindow.h"
#include "gui/history/HistoryWindow.h"
#include "gui/masterdata/HolidaysWindow.h"
#include "gui/masterdata/LeaveWindow.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"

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
// year is passed through unchanged, so HolidaysWindow receives a 0 as well.
QWidget* openHolidays(const AppContext& context, int year) {
    return Launcher::showModal(new HolidaysWindow(context, year));
}
QWidget* openLeave(const AppContext& context) {
    return Launcher::showModal(new LeaveWindow(context));
}
QWidget* openPassword(const AppContext& context) {
    if (context.viewOnly) {
        MessageBox::information(Database::kViewOnlyText);
        return nullptr;
    }
    return Launcher::showModal(new PasswordWindow(context));
}
// Viewers get a message of their own here, while openPassword reuses Database::kViewOnlyText.
QWidget* openUsers(const AppContext& context) {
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
