#pragma once
#include "DutyStore.h"
#include "PublishedEvents.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// Duty records as an iCalendar file (RFC 5545) that phone and desktop calendars import: one all-day event
// per record. An event's UID depends only on what the duty is, its post and its day (the unit's name or the
// person on duty may change), so importing a newer file updates the events of an earlier one instead of
// adding them a second time.
namespace IcsExport {
struct Options {
    QString unitName;            // the events' location
    QString calendarName;        // shown by calendars that name an imported calendar
    bool namesInSummary = false; // a whole department's file says who is on duty in each event's title
    QDateTime stamp;             // DTSTAMP of every event; the current time when invalid
    QSet<QString> sharedNames;   // names two people of the department hold: those are told by their ID
};

// One VEVENT: a duty, or a duty the calendar once held that was taken away (cancelled).
struct Event {
    int postId = 0;
    QDate date;
    QString summary;
    QString description;
    int sequence = 0;
    bool cancelled = false;
    QDateTime modified; // LAST-MODIFIED, left out when invalid
};

// A calendar's events against what it last published: events whose text changed since get the next
// SEQUENCE, duties taken away since come back as cancelled events (as do those cancelled before, so a
// phone that missed a file still drops them), and `changed` is what must be recorded as published now.
struct Revision {
    QList<Event> events; // by day, then post
    QList<PublishedEvents::Event> changed;
};

QString eventUid(int postId, const QDate& date);
// What an event is called: the post, with 值班 added unless the post's name already ends in it.
QString eventSummary(const QString& postName);
// The text of the file as libical writes it: CRLF lines folded at 75 octets, no character split, text
// values escaped.
QByteArray calendarText(const QList<DutyRecord>& duties, const Options& options);
QByteArray calendarText(const QList<Event>& events, const Options& options);
// What the duties say as events, before any comparison with what was published.
QList<Event> events(const QList<DutyRecord>& duties, const Options& options);
// `published` holds the calendar's recorded events of the same days; `now` stamps what changes.
Revision revise(const QList<Event>& current, const QList<PublishedEvents::Event>& published,
                const QString& location, const QDateTime& now);

// The calendar file for the days from..to, revised against what the calendar (a person's ID, or
// PublishedEvents::kDepartment) last published, and the revision recorded unless `record` is false (a
// view-only session cannot write; its file is still right, it just leaves no trace). On a failed read or
// record, text is empty and error says why.
struct Publication {
    QByteArray text;
    int events = 0;
    int cancelled = 0;
    QString error;
};
Publication publish(Database& db, int calendar, const QDate& from, const QDate& to,
                    const QList<DutyRecord>& duties, const Options& options, bool record);
// Writes the file as a whole or not at all (SafeFile): on failure the old file stays as it was and `error`
// says why in the user's words.
bool writeFile(const QString& path, const QByteArray& text, QString* error);
} // namespace IcsExport
