#pragma once
#include "HolidayCalendar.h"
#include "storage/Database.h"

// The 节假日 table: one row per marked day.
class HolidayStore {
public:
    explicit HolidayStore(Database& db) : m_db(db) {}
    // The marks of the days from..to (both included); an unreadable table gives an empty calendar.
    HolidayCalendar calendar(const QDate& from, const QDate& to);

private:
    Database& m_db;
};
