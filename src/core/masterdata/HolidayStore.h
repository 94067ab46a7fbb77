#pragma once
#include "HolidayCalendar.h"
#include "core/storage/Database.h"

#include <optional>

// The 节假日 table: one row per marked day. A day cleared by the user keeps a row with an empty kind, so
// that shipped figures added to the table later never bring it back.
class HolidayStore {
public:
    explicit HolidayStore(Database& db) : m_db(db) {}
    // The marks of the days from..to (both included); an unreadable table gives an empty calendar.
    HolidayCalendar calendar(const QDate& from, const QDate& to);

    // Each write below is one transaction with its history row; false leaves the table as it was and
    // lastError() says why in the user's words.
    // With shown given (the day's mark as the window showed it), markDay and clearDay write only while the
    // day still holds that mark, compared in the statement itself: a mark another window or computer set
    // meanwhile is refused (changedElsewhere()) rather than overwritten.
    // Marks a day 休 (DayOff, with the holiday's name) or 班 (MakeUpWorkday, a Saturday or Sunday).
    [[nodiscard]] bool markDay(const QDate& date, DayKind kind, const QString& name,
                               const std::optional<HolidayMark>& shown = {});
    // Makes a marked day an ordinary day again.
    [[nodiscard]] bool clearDay(const QDate& date, const std::optional<HolidayMark>& shown = {});
    bool changedElsewhere() const { return m_changedElsewhere; }
    // Replaces every mark of the year by those of a holiday file's text; a file with a bad line or a day of
    // another year changes nothing.
    [[nodiscard]] bool importYear(int year, const QString& text);
    // The holiday file's text of the year's marks.
    QString exportYear(int year);
    QString lastError() const { return m_error; }

    static QString kindText(DayKind kind); // 休, 班, or empty

private:
    bool fail(const QString& why);
    // Writes a day's kind and name, within the mark shown when one is given.
    bool writeMark(const QString& day, const QString& kind, const QString& name,
                   const std::optional<HolidayMark>& shown);
    Database& m_db;
    QString m_error;
    bool m_changedElsewhere = false;
};
