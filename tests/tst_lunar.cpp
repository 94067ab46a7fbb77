#include "core/scheduling/Lunar.h"

#include <QFile>
#include <QTest>
#ifdef ZBGL_HAVE_LIBLUNAR
#include <lunar-date/lunar-date.h>
#endif

namespace {
// A new moon closer to midnight than this is left to the published calendar; the astronomical month starts
// file marks each month with its minutes.
constexpr int kMarginMinutes = 10;

struct MonthStart {
    QDate day;
    int year = 0;
    int month = 0;
    bool leap = false;
    int minutes = 0;
};

// tests/data/new_moons.txt, written by scripts/lunar_check.py from an astronomical computation.
QList<MonthStart> readMonthStarts(QString* error) {
    QFile file(QStringLiteral(ZBGL_LUNAR_MONTH_STARTS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return {};
    }
    QList<MonthStart> out;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        MonthStart m;
        if (f.size() >= 5)
            m = {QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f[2].toInt(), f[3] == u"1",
                 f[4].toInt()};
        if (!m.day.isValid() || m.month < 1 || m.month > 12) {
            *error = QStringLiteral("unreadable line: ") + line;
            return {};
        }
        out.append(m);
    }
    return out;
}

QString describe(const LunarDay& l) {
    if (!l.isValid())
        return QStringLiteral("none");
    return QStringLiteral("%1-%2%3-%4")
        .arg(l.year)
        .arg(l.leap ? QStringLiteral("闰") : QString())
        .arg(l.month)
        .arg(l.day);
}
} // namespace

class LunarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LC_ALL", "C"); }

    // Every month of the table begins on its new moon's day, with the computed number and leap flag.
    void monthStartsAgainstAstronomy() {
        QString error;
        const QList<MonthStart> starts = readMonthStarts(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The file must cover the whole table without a gap, or a missing stretch would go unchecked.
        QVERIFY(!starts.isEmpty());
        QCOMPARE(starts.first().day, QDate(1900, 1, 31));
        QVERIFY(starts.last().day.daysTo(QDate(2100, 12, 31)) < 30);
        QStringList wrong;
        int checked = 0;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const MonthStart& m = starts[i];
            if (i > 0) {
                const qint64 length = starts[i - 1].day.daysTo(m.day);
                QVERIFY2(length == 29 || length == 30, qPrintable(m.day.toString(Qt::ISODate)));
            }
            if (m.minutes <= kMarginMinutes)
                continue;
            const LunarDay l = toLunar(m.day);
            if (l.year != m.year || l.month != m.month || l.day != 1 || l.leap != m.leap)
                wrong << QStringLiteral("%1: table %2, astronomy %3-%4%5-1")
                             .arg(m.day.toString(Qt::ISODate), describe(l))
                             .arg(m.year)
                             .arg(m.leap ? QStringLiteral("闰") : QString())
                             .arg(m.month);
            ++checked;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY(checked > 2400);
    }

#ifdef ZBGL_HAVE_LIBLUNAR
    // liblunar-date agrees with the table day by day, except in the months where the library's first day is
    // not the new moon's.
    void everyDayAgainstIndependentLibrary() {
        const QDate libraryWrong[] = {QDate(1933, 7, 23), QDate(1954, 11, 25), QDate(1956, 12, 2),
                                      QDate(1978, 9, 3), QDate(2060, 4, 30)};
        // The library's first day is one off, so every day from the day before the true one to the month's
        // end reads differently.
        QList<QPair<QDate, QDate>> skipped;
        for (const QDate& first : libraryWrong) {
            QCOMPARE(toLunar(first).day, 1);
            QDate next = first.addDays(1);
            while (toLunar(next).day != 1)
                next = next.addDays(1);
            skipped.append({first.addDays(-1), next});
        }
        LunarDate* d = lunar_date_new();
        int compared = 0;
        for (QDate day(1900, 2, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
            if (std::any_of(skipped.begin(), skipped.end(),
                            [&](const QPair<QDate, QDate>& r) { return day >= r.first && day < r.second; }))
                continue;
            GError* error = nullptr;
            lunar_date_set_solar_date(d, GDateYear(day.year()), GDateMonth(day.month()), GDateDay(day.day()),
                                      0, &error);
            if (error) {
                g_error_free(error);
                continue;
            }
            gchar* text = lunar_date_strftime(d, "%(nian) %(yue) %(ri) %(YUE)");
            const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(' '));
            g_free(text);
            const LunarDay mine = toLunar(day);
            const bool leap = parts[1].startsWith(QLatin1Char('*'));
            const int month = QString(parts[1]).remove(QLatin1Char('*')).toInt();
            if (mine.year != parts[0].toInt() || mine.month != month || mine.day != parts[2].toInt() ||
                mine.leap != leap)
                QFAIL(qPrintable(
                    QStringLiteral("%1: table %2, library %3")
                        .arg(day.toString(Qt::ISODate), describe(mine), parts.join(QLatin1Char(' ')))));
            ++compared;
        }
        lunar_date_free(d);
        g_object_unref(d); // lunar_date_free releases only what the date holds
        QVERIFY(compared > 73000);
    }
#endif

    void text_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("New Year 2027") << QDate(2027, 2, 6) << "%Y年(%S)%M%D"
                                       << "丁未年(羊)正月初一";
        QTest::newRow("eve before it") << QDate(2027, 2, 5) << "%Y年(%S)%M%D"
                                       << "丙午年(马)腊月廿九";
        QTest::newRow("New Year 2030") << QDate(2030, 2, 3) << "%Y年(%S)%M%D"
                                       << "庚戌年(狗)正月初一";
        QTest::newRow("leap month") << QDate(2023, 3, 25) << "%M%D"
                                    << "闰二月初四";
        QTest::newRow("winter month") << QDate(2026, 12, 12) << "%M%D"
                                      << "冬月初四";
        // Months whose new moon falls on the afternoon or evening before the day a common library gives.
        QTest::newRow("2060 new moon 18:10") << QDate(2060, 4, 30) << "%M%D"
                                             << "四月初一";
        QTest::newRow("2060 day before") << QDate(2060, 4, 29) << "%M%D"
                                         << "三月廿九";
        QTest::newRow("1954 new moon 20:30") << QDate(1954, 11, 25) << "%M%D"
                                             << "冬月初一";
        QTest::newRow("1956 new moon 16:12") << QDate(1956, 12, 2) << "%M%D"
                                             << "冬月初一";
        // New moons minutes after midnight: the published calendar begins the month on that day.
        QTest::newRow("1933 new moon 00:03") << QDate(1933, 7, 23) << "%M%D"
                                             << "六月初一";
        QTest::newRow("1933 day before") << QDate(1933, 7, 22) << "%M%D"
                                         << "闰五月三十";
        QTest::newRow("1978 new moon 00:08") << QDate(1978, 9, 3) << "%M%D"
                                             << "八月初一";
        QTest::newRow("1978 day before") << QDate(1978, 9, 2) << "%M%D"
                                         << "七月三十";
        // Published a day away from the computed new moon: Beijing local time before 1929, and the new moon
        // seconds before midnight in 2057.
        QTest::newRow("1914 Beijing time") << QDate(1914, 11, 17) << "%M%D"
                                           << "十月初一";
        QTest::newRow("2057 published") << QDate(2057, 9, 29) << "%M%D"
                                        << "九月初一";
        QTest::newRow("2057 day before") << QDate(2057, 9, 28) << "%M%D"
                                         << "八月三十";
        QTest::newRow("gregorian parts") << QDate(2011, 5, 1) << "%y-%m-%d"
                                         << "2011-5-1";
        QTest::newRow("before the table") << QDate(1900, 1, 30) << "%y"
                                          << "";
        QTest::newRow("after the table") << QDate(2101, 1, 1) << "%y"
                                         << "";
    }
    void text() {
        QFETCH(QDate, date);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(lunarDateText(date, pattern), text);
    }
};

QTEST_GUILESS_MAIN(LunarTest)
#include "tst_lunar.moc"
