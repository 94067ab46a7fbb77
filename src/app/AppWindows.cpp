#include "AppWindows.h"

#include "AboutWindow.h"
#include "masterdata/HolidaysWindow.h"
#include "masterdata/LeaveWindow.h"
#include "masterdata/HistoryWindow.h"
#include "masterdata/StaffWindow.h"
#include "ui/Launcher.h"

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
QWidget* openHistory(const AppContext& context) {
    return Launcher::showModal(new HistoryWindow(context));
}
QWidget* openLeave(const AppContext& context) {
    return Launcher::showModal(new LeaveWindow(context));
}
} // namespace AppWindows
