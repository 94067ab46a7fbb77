#pragma once
#include "HolidayCalendar.h"
#include "storage/Database.h"

// The 节假日 table: one row per marked day. A day cleared by the user keeps a row with an empty kind, so
// that shipped figures added to the table later never bring it back.
class HolidayStore {
public:
    explicit HolidayStore(Database& db) : m_db(db) {}
    // The marks of the days from..to (both included); an unreadable table gives an empty calendar.
    HolidayCalendar calendar(const QDate& from, const QDate& to);

    // Each write below is one transaction with its history row; false leaves the table as it was and
    // lastError() says why in the user's words.
    // Marks a day 休 (DayOff, with the holiday's name) or 班 (MakeUpWorkday, a Saturday or Sunday).
    bool markDay(const QDate& date, DayKind kind, const QString& name);
    // Makes a marked day an ordinary day again.
    bool clearDay(const QDate& date);
    // Replaces every mark of the year by those of a holiday file's text; a file with a bad line or a day of
    // another year changes nothing.
    bool importYear(int year, const QString& text);
    // The holiday file's text of the year's marks.
    QString exportYear(int year);
    QString lastError() const { return m_error; }

    static QString kindText(DayKind kind); // 休, 班, or empty

private:
    bool fail(const QString& why);
    Database& m_db;
    QString m_error;
};
