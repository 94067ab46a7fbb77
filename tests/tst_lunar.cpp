#include "scheduling/Lunar.h"

#include <QTest>
#include <lunar-date/lunar-date.h>

// The project's lunar month table against an independent library, every day it covers.
class LunarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LC_ALL", "C"); }

    void everyDayAgainstIndependentLibrary() {
        LunarDate* d = lunar_date_new();
        int compared = 0;
        for (QDate day(1900, 2, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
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
                    QStringLiteral("%1: table %2-%3-%4%5, library %6")
                        .arg(day.toString(Qt::ISODate))
                        .arg(mine.year)
                        .arg(mine.month)
                        .arg(mine.day)
                        .arg(mine.leap ? QStringLiteral(" leap") : QString(), parts.join(QLatin1Char(' ')))));
            ++compared;
        }
        lunar_date_free(d);
        QVERIFY(compared > 73000);
    }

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
