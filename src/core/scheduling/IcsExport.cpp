#include "IcsExport.h"

#include "Lunar.h"
#include "core/masterdata/PersonNames.h"
#include "core/storage/Database.h"
#include "core/storage/SafeFile.h"

#include <QCryptographicHash>
#include <QHash>

#include <libical/ical.h>
#include <memory>

namespace {
const char* const kProductId = "-//朔岚软件//值班管理助手1.0版//ZH";
const QString kDuty = QStringLiteral("值班");
const QString kEmpty = QStringLiteral("没有可以写入的内容。");

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct BufferFree {
    void operator()(char* s) const { icalmemory_free_buffer(s); }
};

// RFC 5545 text may hold line breaks (written as \n) and tabs, but no other control characters; a
// Windows line break counts as one break.
QByteArray cleanText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(text.size());
    for (const QChar ch : std::as_const(text))
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\t') ||
            (ch.unicode() >= 0x20 && ch.unicode() != 0x7f))
            out += ch;
    return out.toUtf8();
}

// A TEXT value as RFC 5545 (3.3.11) writes it: backslash, semicolon, comma and line break escaped.
QByteArray escapedText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        if (ch == '\\' || ch == ';' || ch == ',')
            out += '\\';
        if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

// A content line folded as RFC 5545 (3.1) asks: lines of at most 75 octets ending in CRLF, each
// continuation starting with a space, and no UTF-8 character split between two lines.
QByteArray foldedLine(const QByteArray& line) {
    QByteArray out;
    qsizetype start = 0;
    int room = 75;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        while (cut > start && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(start, cut - start) + "\r\n ";
        start = cut;
        room = 74;
    }
    return out + line.mid(start) + "\r\n";
}

icaltimetype utcValue(const QDateTime& t) {
    return icaltime_from_timet_with_zone(t.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// What a phone shows of an event, as one digest: a change of any of it is a change of the event.
QString digest(const IcsExport::Event& e, const QString& location) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {e.summary, location, e.description}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

icaltimetype dateValue(const QDate& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}
} // namespace

namespace IcsExport {
QString eventUid(int postId, const QDate& date) {
    return QStringLiteral("zbgl-%1-%2@duty.zbgl.invalid")
        .arg(postId)
        .arg(date.toString(QStringLiteral("yyyyMMdd")));
}

QString eventSummary(const QString& postName) {
    return postName.endsWith(kDuty) ? postName : postName + kDuty;
}

QList<Event> events(const QList<DutyRecord>& duties, const Options& options) {
    QList<Event> out;
    out.reserve(duties.size());
    for (const DutyRecord& d : duties) {
        Event e;
        e.postId = d.postId;
        e.date = d.date;
        const QString person = PersonNames::label(d.staffName, d.staffId, options.sharedNames);
        e.summary = eventSummary(d.postName);
        if (options.namesInSummary)
            e.summary += QStringLiteral("（%1）").arg(person);
        e.description = QStringLiteral("值班人员：%1\n农历：%2")
                            .arg(person, lunarDateText(d.date, QStringLiteral("%M%D")));
        out << e;
    }
    return out;
}

Revision revise(const QList<Event>& current, const QList<PublishedEvents::Event>& published,
                const QString& location, const QDateTime& now) {
    QHash<QPair<int, QDate>, PublishedEvents::Event> before;
    for (const PublishedEvents::Event& p : published)
        before.insert({p.postId, p.date}, p);
    Revision r;
    for (Event e : current) {
        PublishedEvents::Event p;
        const auto was = before.constFind({e.postId, e.date});
        const QString content = digest(e, location);
        if (was == before.constEnd()) {
            p = PublishedEvents::Event{e.postId, e.date, content, e.summary, 0, false, now};
            r.changed << p;
        } else {
            p = *was;
            if (p.cancelled || p.content != content) {
                p = PublishedEvents::Event{e.postId,          e.date, content, e.summary,
                                           was->sequence + 1, false,  now};
                r.changed << p;
            }
            before.erase(was);
        }
        e.sequence = p.sequence;
        e.modified = p.modified;
        r.events << e;
    }
    for (PublishedEvents::Event p : std::as_const(before)) {
        if (!p.cancelled) {
            p.cancelled = true;
            ++p.sequence;
            p.modified = now;
            r.changed << p;
        }
        Event e;
        e.postId = p.postId;
        e.date = p.date;
        e.summary = p.title;
        e.sequence = p.sequence;
        e.cancelled = true;
        e.modified = p.modified;
        r.events << e;
    }
    std::sort(r.events.begin(), r.events.end(), [](const Event& a, const Event& b) {
        return std::pair(a.date, a.postId) < std::pair(b.date, b.postId);
    });
    return r;
}

QByteArray calendarText(const QList<DutyRecord>& duties, const Options& options) {
    return calendarText(events(duties, options), options);
}

QByteArray calendarText(const QList<Event>& events, const Options& options) {
    const QDateTime stamp = options.stamp.isValid() ? options.stamp : QDateTime::currentDateTimeUtc();
    const icaltimetype dtstamp = utcValue(stamp);
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    const QByteArray location = cleanText(options.unitName);
    for (const Event& e : events) {
        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_add_property(event,
                                   icalproperty_new_uid(eventUid(e.postId, e.date).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(e.date)));
        icalcomponent_add_property(event, icalproperty_new_dtend(dateValue(e.date.addDays(1))));
        if (e.sequence > 0)
            icalcomponent_add_property(event, icalproperty_new_sequence(e.sequence));
        if (e.modified.isValid())
            icalcomponent_add_property(event, icalproperty_new_lastmodified(utcValue(e.modified)));
        icalcomponent_add_property(event, icalproperty_new_summary(cleanText(e.summary).constData()));
        if (e.cancelled) {
            icalcomponent_add_property(event, icalproperty_new_status(ICAL_STATUS_CANCELLED));
        } else {
            if (!location.isEmpty())
                icalcomponent_add_property(event, icalproperty_new_location(location.constData()));
            icalcomponent_add_property(event,
                                       icalproperty_new_description(cleanText(e.description).constData()));
        }
        icalcomponent_add_component(calendar.get(), event);
    }
    std::unique_ptr<char, BufferFree> text(icalcomponent_as_ical_string_r(calendar.get()));
    if (!text)
        return {};
    QByteArray out(text.get());
    // libical escapes only the backslashes of an X- property's value and would leave a "," or ";" in the
    // name to cut it short in calendars that read it as the TEXT it is; so the line is written here.
    const QByteArray begin = "BEGIN:VCALENDAR\r\n";
    if (!options.calendarName.isEmpty() && out.startsWith(begin))
        out.insert(begin.size(), foldedLine("X-WR-CALNAME:" + escapedText(cleanText(options.calendarName))));
    return out;
}

Publication publish(Database& db, int calendar, const QDate& from, const QDate& to,
                    const QList<DutyRecord>& duties, const Options& options, bool record) {
    Publication out;
    Options stamped = options;
    if (!stamped.stamp.isValid())
        stamped.stamp = QDateTime::currentDateTimeUtc();
    // The recorded events are read and the changes written in one transaction, so that two exports of
    // the same calendar at once cannot both hand out the same SEQUENCE for different texts.
    Revision revision;
    const auto work = [&] {
        bool ok = false;
        const QList<PublishedEvents::Event> published =
            PublishedEvents::inPeriod(db, calendar, from, to, &ok);
        if (!ok)
            return false;
        revision = revise(events(duties, stamped), published, stamped.unitName, stamped.stamp.toUTC());
        return !record || PublishedEvents::save(db, calendar, revision.changed);
    };
    if (!(record ? db.transaction(work) : work())) {
        out.error = QStringLiteral("已导出的日历记录无法读写：%1").arg(db.lastError());
        return out;
    }
    out.text = calendarText(revision.events, stamped);
    for (const Event& e : std::as_const(revision.events))
        ++(e.cancelled ? out.cancelled : out.events);
    return out;
}

bool writeFile(const QString& path, const QByteArray& text, QString* error) {
    // An empty text means the calendar could not be built; it must not replace a good file.
    if (text.isEmpty()) {
        *error = kEmpty;
        return false;
    }
    return SafeFile::exportFile(path, text, error);
}
} // namespace IcsExport
