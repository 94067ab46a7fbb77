#pragma once
#include <QDate>

// The one source of "today". Tests fix it; the program reads the system date.
namespace Clock {
QDate today();
void setToday(const QDate& date); // an invalid date returns to the system clock
} // namespace Clock
