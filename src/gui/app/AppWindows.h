#pragma once
#include "DutySettingsWindow.h"
#include "core/storage/AppContext.h"

#include <QString>

class QWidget;

// Opens the program's modal windows; each is created afresh and deletes itself when closed.
namespace AppWindows {
QWidget* openDutySettings(const AppContext& context, const QString& title, DutySettingsWindow::Page page);
QWidget* openStaff(const AppContext& context);
QWidget* openAbout();
// year 0: the current year.
QWidget* openHolidays(const AppContext& context, int year = 0);
QWidget* openLeave(const AppContext& context);
// Both refuse with a message and return nothing for a session that may not use them.
QWidget* openPassword(const AppContext& context);
QWidget* openUsers(const AppContext& context);
QWidget* openHistory(const AppContext& context);
} // namespace AppWindows
