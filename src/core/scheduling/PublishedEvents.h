#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// What each exported calendar last told the phones about each duty. A later export of the same calendar
// compares the duties with it: an event whose text changed goes out with a higher SEQUENCE, and a duty
// taken away goes out as a cancelled event, so that importing the new file updates the old one.
namespace PublishedEvents {
struct Event {
    int postId = 0;
    QDate date;
    QString content; // a digest of what the event says (title, place, description)
    QString title;   // what a cancelled event is still called
    int sequence = 0;
    bool cancelled = false;
    QDateTime modified; // UTC
};

// A calendar is a person's (their ID) or the whole department's (0).
constexpr int kDepartment = 0;

// The calendar's events on the days from..to, by post and day; *ok false when the read failed.
QList<Event> inPeriod(Database& db, int calendar, const QDate& from, const QDate& to, bool* ok);
// Writes the events (new or changed) of one calendar, all or none.
[[nodiscard]] bool save(Database& db, int calendar, const QList<Event>& events);
// The phones still hold what was published before a restore: the replaced data's events take the place
// of those in the restored copy.
[[nodiscard]] bool carryOver(Database& from, Database& into);
} // namespace PublishedEvents
