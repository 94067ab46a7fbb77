#pragma once
#include "DutyStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Duty records as an iCalendar file (RFC 5545) that phone and desktop calendars import: one all-day event
// per record. An event's UID depends only on the unit, the post and the day, so importing a newer file
// updates the events of an earlier one instead of adding them a second time.
namespace IcsExport {
struct Options {
    QString unitName;            // the events' location; also keeps two departments' events apart
    QString calendarName;        // shown by calendars that name an imported calendar
    bool namesInSummary = false; // a whole department's file says who is on duty in each event's title
    QDateTime stamp;             // DTSTAMP of every event; the current time when invalid
};

QString eventUid(const QString& unitName, int postId, const QDate& date);
// The text of the file as libical writes it: CRLF lines folded at 75 octets, no character split, text
// values escaped.
QByteArray calendarText(const QList<DutyRecord>& duties, const Options& options);
// Writes through a temporary file that replaces the old one only once it is complete. On failure the old
// file stays as it was and `error` says why in the user's words.
bool writeFile(const QString& path, const QByteArray& text, QString* error);
} // namespace IcsExport
