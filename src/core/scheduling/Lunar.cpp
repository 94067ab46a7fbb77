/*
 * Converts a Gregorian date into a lunar year, month, day and leap flag, and formats that by a
 * %-pattern. toLunar picks the lunar year whose New Year the date follows, reads that year's
 * packed entry for month lengths and leap month, and walks the months until the day count fits.
 * lunarDateText calls toLunar once and indexes the name tables with the result, so a date outside
 * the table yields an empty text.
 */
#include "Lunar.h"

#include <array>

namespace {
// One entry per lunar year 1900..2100: bits 0-12 say which months (in order, a leap month in its place)
// have 30 days; bits 13-16 the leap month (0: none); bits 17-18 and 19-23 the Gregorian month and day of
// New Year. Written by scripts/lunar_check.py from the new moons and principal solar terms in China Standard
// Time, except that a new moon within minutes of midnight keeps the day the calendar was officially published
// with.
constexpr unsigned kYears[] = {
    0xfb16d2, 0x9c0752, 0x440ea5, 0xeab64a, 0x84064b, 0x240a9b, 0xca9556, 0x6c056a, 0x140b59, 0xb25752,
    0x540752, 0xf2db25, 0x940b25, 0x340a4b, 0xd2b4ab, 0x7402ad, 0x1c056b, 0xba4b69, 0x5c0da9, 0x0cfd92,
    0xa40e92, 0x440d25, 0xe2ba4d, 0x840a56, 0x2c02b6, 0xc295b5, 0x6c06d4, 0x140ea9, 0xba5e92, 0x540e92,
    0xf2cd26, 0x8c052b, 0x340a57, 0xd2b2b6, 0x740b5a, 0x2406d4, 0xc26ec9, 0x5c0749, 0xfaf693, 0x9c0a93,
    0x44052b, 0xdaca5b, 0x7c0aad, 0x2c056a, 0xca9b55, 0x6c0ba4, 0x140b49, 0xb25a93, 0x540a95, 0xeaf52d,
    0x8c0536, 0x340aad, 0xdab5aa, 0x7405b2, 0x1c0da5, 0xc27d4a, 0x640d4a, 0xfb0a95, 0x940a97, 0x440556,
    0xe2cab5, 0x7c0ad5, 0x2c06d2, 0xca8ea5, 0x6c0ea5, 0x14064a, 0xaa6c97, 0x4c0a9b, 0xf2f55a, 0x8c056a,
    0x340b69, 0xdab752, 0x7c0b52, 0x1c0b25, 0xba964b, 0x5c0a4b, 0xfb14ab, 0x9402ad, 0x3c056d, 0xe2cb69,
    0x840da9, 0x2c0d92, 0xca9d25, 0x6c0d25, 0x155a4d, 0xa40a56, 0x4c02b6, 0xeac5b5, 0x8c06d5, 0x340ea9,
    0xdabe92, 0x7c0e92, 0x240d26, 0xba6a56, 0x540a57, 0xfb14d6, 0x9c035a, 0x3c06d5, 0xe2b6c9, 0x840749,
    0x2c0693, 0xc2952b, 0x64052b, 0x0c0a5b, 0xb2555a, 0x4c056a, 0xeafb55, 0x940ba4, 0x3c0b49, 0xd2ba93,
    0x740a95, 0x1c052d, 0xba8aad, 0x540ab5, 0xfb35aa, 0x9c05d2, 0x440da5, 0xe2dd4a, 0x840d4a, 0x2c0c95,
    0xca952e, 0x640556, 0x0c0ab5, 0xb255b2, 0x5406d2, 0xeacea5, 0x8c0725, 0x34064b, 0xd2ac97, 0x6c0cab,
    0x1c055a, 0xba6ad6, 0x5c0b69, 0xfb7752, 0x9c0b52, 0x440b25, 0xe2da4b, 0x7c0a4b, 0x2404ab, 0xc2a55b,
    0x6405ad, 0x0c0b6a, 0xb25b52, 0x540d92, 0xf2fd25, 0x8c0d25, 0x340a55, 0xd2b4ad, 0x7404b6, 0x1405b5,
    0xba6daa, 0x5c0ec9, 0x0d1e92, 0x9c0e92, 0x440d26, 0xe2ca56, 0x7c0a57, 0x2404d6, 0xc286d5, 0x640755,
    0x140749, 0xaa6e93, 0x4c0693, 0xeaf52b, 0x8c052b, 0x2c0a5b, 0xd2b55a, 0x74056a, 0x1c0b65, 0xba974a,
    0x5c0b4a, 0xfb1a95, 0x9c0a95, 0x3c052d, 0xdacaad, 0x7c0ab5, 0x2c05aa, 0xc28ba5, 0x640da5, 0x140d4a,
    0xb27c95, 0x4c0c96, 0xeaf94e, 0x8c0556, 0x340ab5, 0xd2b5b2, 0x7406d2, 0x1c0ea5, 0xc28e4a, 0x54068b,
    0xf30c97, 0x9404ab, 0x3c055b, 0xdacad6, 0x7c0b6a, 0x2c0752, 0xca9725, 0x640b45, 0x0c0a8b, 0xaa549b,
    0x4c04ab,
};
constexpr int kFirstYear = 1900;
// kYearCount is the number of packed entries; every index into kYears must stay below it.
constexpr int kYearCount = sizeof kYears / sizeof kYears[0];

// The New Year of lunar year kFirstYear + index: two bits from bit 17 give the Gregorian month,
// five bits from bit 19 the day.
QDate newYear(int index) {
    return QDate(kFirstYear + index, (kYears[index] >> 17) & 3, (kYears[index] >> 19) & 31);
}

const char* const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const kAnimals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
const char* const kMonths[] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"};
const char* const kDayTens[] = {"初", "十", "廿", "三"};
const char* const kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Day 1..30 as its name: d / 10 picks the prefix, d % 10 the digit, e.g. 21 gives 廿 + 一. 10, 20
// and 30 are written out because the rule would give 十, 廿 and 三 with no digit.
QString dayName(int d) {
    if (d == 10)
        return QStringLiteral("初十");
    if (d == 20)
        return QStringLiteral("二十");
    if (d == 30)
        return QStringLiteral("三十");
    return QString::fromUtf8(kDayTens[d / 10]) + QString::fromUtf8(kDigits[d % 10]);
}
} // namespace

LunarDay toLunar(const QDate& date) {
    // Anything before the first table New Year or after 2100-12-31 gives a LunarDay with year 0,
    // which isValid() rejects.
    if (!date.isValid() || date < newYear(0) || date > QDate(2100, 12, 31))
        return {};
    // A date in January or February before its own year's New Year belongs to the lunar year that
    // began the Gregorian year before.
    int index = date.year() - kFirstYear;
    if (index >= kYearCount || date < newYear(index))
        --index;
    qint64 offset = newYear(index).daysTo(date);
    const unsigned info = kYears[index];
    // Four bits from bit 13 hold the leap month; a year that has one has 13 months to walk.
    const int leapMonth = (info >> 13) & 15;
    const int monthCount = leapMonth ? 13 : 12;
    for (int k = 0; k < monthCount; ++k) {
        // Bit k sets the length of the k-th month in order (30 if set, 29 if not); the loop
        // subtracts lengths until the remaining offset fits.
        const int length = (info >> k) & 1 ? 30 : 29;
        if (offset < length) {
            LunarDay out;
            out.year = kFirstYear + index;
            out.day = static_cast<int>(offset) + 1;
            // With leap month L, positions 0..L-1 are months 1..L, position L repeats month L as
            // its leap month, and position k after it is month k. For L = 4: k = 4 gives leap
            // month 4, k = 5 gives month 5.
            if (leapMonth && k >= leapMonth) {
                out.month = k == leapMonth ? leapMonth : k;
                out.leap = k == leapMonth;
            } else {
                out.month = k + 1;
            }
            return out;
        }
        offset -= length;
    }
    // Reached only when the offset outlasts every month of the entry.
    return {};
}

QString lunarDateText(const QDate& date, const QString& pattern) {
    const LunarDay l = toLunar(date);
    if (!l.isValid())
        return {};
    // Position in the 60-year cycle, kept non-negative by the second modulo; e.g. 1900 gives 1896
    // % 60 = 36, so stem 6 and branch 0, 庚子.
    const int cycle = ((l.year - 4) % 60 + 60) % 60;
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        // Plain characters and a trailing lone % are copied as they are.
        if (pattern[i] != u'%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (pattern[++i].unicode()) {
        case 'Y':
            out += QString::fromUtf8(kStems[cycle % 10]) + QString::fromUtf8(kBranches[cycle % 12]);
            break;
        case 'S':
            out += QString::fromUtf8(kAnimals[cycle % 12]);
            break;
        case 'M':
            out +=
                (l.leap ? QStringLiteral("闰") : QString()) + QString::fromUtf8(kMonths[l.month - 1]) + u'月';
            break;
        case 'D':
            out += dayName(l.day);
            break;
        case 'y':
            out += QString::number(date.year());
            break;
        case 'm':
            out += QString::number(date.month());
            break;
        case 'd':
            out += QString::number(date.day());
            break;
        default:
            // An unknown code is kept as written, % included.
            out += u'%';
            out += pattern[i];
            break;
        }
    }
    return out;
}
