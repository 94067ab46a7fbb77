#include "IcsExport.h"

#include "Lunar.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <libical/ical.h>
#include <memory>

namespace {
const char* const kProductId = "-//朔岚软件//值班管理助手1.0版//ZH";
const QString kCannotOpen =
    QStringLiteral("无法写入该文件：文件夹不存在或没有写入权限，或者文件正被其它程序打开。");
const QString kWriteFailed = QStringLiteral("写入文件时出错，磁盘可能已满。");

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

icaltimetype dateValue(const QDate& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}
} // namespace

namespace IcsExport {
QString eventUid(const QString& unitName, int postId, const QDate& date) {
    const QByteArray unitKey =
        QCryptographicHash::hash(unitName.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("zbgl-%1-%2@%3.zbgl.invalid")
        .arg(postId)
        .arg(date.toString(QStringLiteral("yyyyMMdd")), QString::fromLatin1(unitKey));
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
    if (!options.calendarName.isEmpty()) {
        icalproperty* name = icalproperty_new_x(cleanText(options.calendarName).constData());
        icalproperty_set_x_name(name, "X-WR-CALNAME");
        icalcomponent_add_property(calendar.get(), name);
    }
    const QByteArray location = cleanText(options.unitName);
    for (const DutyRecord& d : duties) {
        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_add_property(
            event, icalproperty_new_uid(eventUid(options.unitName, d.postId, d.date).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(d.date)));
        icalcomponent_add_property(event, icalproperty_new_dtend(dateValue(d.date.addDays(1))));
        QString summary = d.postName + QStringLiteral("值班");
        if (options.namesInSummary)
            summary += QStringLiteral("（%1）").arg(d.staffName);
        icalcomponent_add_property(event, icalproperty_new_summary(cleanText(summary).constData()));
        if (!location.isEmpty())
            icalcomponent_add_property(event, icalproperty_new_location(location.constData()));
        const QString description = QStringLiteral("值班人员：%1\n农历：%2")
                                        .arg(d.staffName, lunarDateText(d.date, QStringLiteral("%M%D")));
        icalcomponent_add_property(event, icalproperty_new_description(cleanText(description).constData()));
        icalcomponent_add_component(calendar.get(), event);
    }
    std::unique_ptr<char, BufferFree> text(icalcomponent_as_ical_string_r(calendar.get()));
    return text ? QByteArray(text.get()) : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& text, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = kCannotOpen;
        return false;
    }
    if (text.isEmpty() || file.write(text) != text.size() || !file.commit()) {
        *error = file.error() == QFileDevice::OpenError || file.error() == QFileDevice::PermissionsError
                     ? kCannotOpen
                     : kWriteFailed;
        file.cancelWriting();
        return false;
    }
    return true;
}
} // namespace IcsExport
