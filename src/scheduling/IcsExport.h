#pragma once
#include "DutyStore.h"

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

QString eventUid(int postId, const QDate& date);
// What an event is called: the post, with 值班 added unless the post's name already ends in it.
QString eventSummary(const QString& postName);
// The text of the file as libical writes it: CRLF lines folded at 75 octets, no character split, text
// values escaped.
QByteArray calendarText(const QList<DutyRecord>& duties, const Options& options);
// Writes the file as a whole or not at all (SafeFile): on failure the old file stays as it was and `error`
// says why in the user's words.
bool writeFile(const QString& path, const QByteArray& text, QString* error);
} // namespace IcsExport
