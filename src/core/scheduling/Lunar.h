#pragma once
#include <QDate>
#include <QString>

struct LunarDay {
    int year = 0;  // the lunar year (the Gregorian year in which it begins)
    int month = 0; // 1..12
    int day = 0;   // 1..30
    bool leap = false;
    bool isValid() const { return year != 0; }
};

// From the project's own table of lunar months, 31 January 1900 to 31 December 2100.
LunarDay toLunar(const QDate& date);
// %Y sexagenary year, %S zodiac animal, %M month name (闰 for a leap month), %D day name,
// %y %m %d the Gregorian year, month and day. A date outside the table gives an empty text.
QString lunarDateText(const QDate& date, const QString& pattern);
