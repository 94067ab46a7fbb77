#include "IcsExport.h"

#include "Lunar.h"
#include "masterdata/PersonNames.h"
#include "storage/SafeFile.h"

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

QByteArray calendarText(const QList<DutyRecord>& duties, const Options& options) {
    const QDateTime stamp = options.stamp.isValid() ? options.stamp : QDateTime::currentDateTimeUtc();
    const icaltimetype dtstamp =
        icaltime_from_timet_with_zone(stamp.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    const QByteArray location = cleanText(options.unitName);
    for (const DutyRecord& d : duties) {
        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_add_property(event,
                                   icalproperty_new_uid(eventUid(d.postId, d.date).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(d.date)));
        icalcomponent_add_property(event, icalproperty_new_dtend(dateValue(d.date.addDays(1))));
        const QString person = PersonNames::label(d.staffName, d.staffId, options.sharedNames);
        QString summary = eventSummary(d.postName);
        if (options.namesInSummary)
            summary += QStringLiteral("（%1）").arg(person);
        icalcomponent_add_property(event, icalproperty_new_summary(cleanText(summary).constData()));
        if (!location.isEmpty())
            icalcomponent_add_property(event, icalproperty_new_location(location.constData()));
        const QString description = QStringLiteral("值班人员：%1\n农历：%2")
                                        .arg(person, lunarDateText(d.date, QStringLiteral("%M%D")));
        icalcomponent_add_property(event, icalproperty_new_description(cleanText(description).constData()));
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

bool writeFile(const QString& path, const QByteArray& text, QString* error) {
    // An empty text means the calendar could not be built; it must not replace a good file.
    if (text.isEmpty()) {
        *error = kEmpty;
        return false;
    }
    return SafeFile::exportFile(path, text, error);
}
} // namespace IcsExport
