/*
 * Exercises the program's non-GUI logic through data-driven Qt Test slots. Each slot named x_data
 * fills a table of rows, and the slot x then fetches one row at a time and compares the result of
 * a single library call. The areas covered are amounts in Chinese capitals, half-away rounding and
 * number text, list and name text, duty rotations and month calendars, the main window's
 * rectangles, fee periods and fee tables, and the bonus split, both as free functions and through
 * the stateful BonusSheet. Several bonus tests share one worked example: 10000 shared over
 * coefficients 1, 1.5 and 2 after allowances of 200 and 300. Their expected figures can therefore
 * be traced from one another.
 */
#include "core/app/MainLayout.h"
#include "core/masterdata/PersonNames.h"
#include "core/masterdata/TextLists.h"
#include "core/money/BonusAllocation.h"
#include "core/money/BonusSheet.h"
#include "core/money/FeeReport.h"
#include "core/money/Money.h"
#include "core/scheduling/MonthCalendar.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/NumberText.h"

#include <QTest>
#include <cmath>
#include <limits>

class LogicTest : public QObject {
    Q_OBJECT
private slots:
    // The expected texts fix the range and the rounding. An amount is taken to the fen first, so
    // 0.125 gives one jiao three fen. The zero character marks a skipped place, as in 1005, 100001
    // and 105000. 10^12 is still written out, while 10^13, 10^300, both infinities and NaN all
    // give the same overflow text.
    void capitals_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "零";
        QTest::newRow("five fen") << 0.05 << "伍分";
        QTest::newRow("five jiao") << 0.5 << "伍角整";
        QTest::newRow("half fen rounds up") << 0.125 << "壹角叁分";
        QTest::newRow("12.3") << 12.3 << "壹拾贰元叁角整";
        QTest::newRow("1000.5") << 1000.5 << "壹仟元零伍角整";
        QTest::newRow("1005") << 1005.0 << "壹仟零伍元整";
        QTest::newRow("3000.07") << 3000.07 << "叁仟元零柒分";
        QTest::newRow("ten thousand") << 10000.0 << "壹万元整";
        QTest::newRow("100001") << 100001.0 << "壹拾万零壹元整";
        QTest::newRow("105000") << 105000.0 << "壹拾万零伍仟元整";
        QTest::newRow("hundred million and a half") << 100000000.5 << "壹亿元零伍角整";
        QTest::newRow("123456789.12") << 123456789.12 << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分";
        QTest::newRow("10^12") << 1e12 << "壹万亿元整";
        QTest::newRow("negative") << -5.0 << "负伍元整";
        QTest::newRow("overflow 10^13") << 1e13 << "溢出";
        QTest::newRow("overflow 10^300") << 1e300 << "溢出";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "溢出";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "溢出";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "溢出";
    }
    // QFETCH reads the columns declared in capitals_data by name and type, so a column type
    // changed there must be changed here too.
    void capitals() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(amountInCapitals(amount), text);
    }

    // roundHalfAway(x, k) rounds to k decimal places with halves going away from zero, so -2.25 at
    // one place gives -2.3. The 9500 / 4.5 row is the per-coefficient figure of the worked bonus
    // example, 2111.111…, kept to three places.
    void rounding_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("expected");
        // 3166.6665 is 1.5 × 2111.111, the second person's share in the worked example, which must
        // come out as 3166.7.
        QTest::newRow("half up to one place") << 3166.6665 << 1 << 3166.7;
        QTest::newRow("negative half away") << -2.25 << 1 << -2.3;
        QTest::newRow("three places") << 9500.0 / 4.5 << 3 << 2111.111;
        QTest::newRow("zero") << 0.0 << 2 << 0.0;
        QTest::newRow("down") << 2.24 << 1 << 2.2;
    }
    void rounding() {
        QFETCH(double, x);
        QFETCH(int, k);
        QFETCH(double, expected);
        QCOMPARE(roundHalfAway(x, k), expected);
    }

    // ofDouble writes no trailing zeros (76.5, 200), and ofFloat shows 12345.67f as 12345.7. The
    // 9200 / 4.5 case is the per-coefficient figure of the re-allocation in bonusExample,
    // 2044.444…, which shows as 2044.44.
    void numbers() {
        QCOMPARE(NumberText::ofDouble(76.5), QStringLiteral("76.5"));
        QCOMPARE(NumberText::ofDouble(200), QStringLiteral("200"));
        QCOMPARE(NumberText::ofFloat(12345.67f), QStringLiteral("12345.7"));
        QCOMPARE(NumberText::ofFloat(static_cast<float>(roundHalfAway(9200 / 4.5, 2))),
                 QStringLiteral("2044.44"));
        // numberOf is lenient: it reads full-width digits, ignores trailing text such as the
        // currency unit, and gives 0 for empty or non-numeric text.
        QCOMPARE(NumberText::numberOf(QStringLiteral("１２.５元")), 12.5);
        QCOMPARE(NumberText::numberOf(QString()), 0.0);
        QCOMPARE(NumberText::numberOf(QStringLiteral("abc")), 0.0);
        // parseStrict, by contrast, needs the whole text to be a number. The loop checks that an
        // empty text, a lone sign, two points, an inner minus and a lone point are all refused.
        double v = 0;
        QVERIFY(NumberText::parseStrict(QStringLiteral("-1.5"), &v));
        QCOMPARE(v, -1.5);
        for (const char* bad : {"", "-", "1.2.3", "1-2", "."})
            QVERIFY2(!NumberText::parseStrict(QString::fromLatin1(bad), &v), bad);
    }

    // amountOf accepts magnitudes up to 10^12 inclusive, in either sign, and refuses anything
    // beyond. That includes text that overflows to infinity, even when it is typed with a
    // full-width digit. An underflow such as 1e-400 is accepted as 0, and empty text counts as 0.
    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("empty counts as 0") << "" << true << 0.0;
        QTest::newRow("one million million") << "1e12" << true << 1e12;
        QTest::newRow("minus one million million") << "-1000000000000" << true << -1e12;
        QTest::newRow("just beyond") << "1000000000000.1" << false << 0.0;
        QTest::newRow("beyond, negative") << "-2e12" << false << 0.0;
        QTest::newRow("infinite") << "1e400" << false << 0.0;
        QTest::newRow("infinite, full-width") << "１e400" << false << 0.0;
        QTest::newRow("tiny") << "1e-400" << true << 0.0;
    }
    void amounts() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // v starts at -1, so the accepted empty row proves that amountOf wrote 0 rather than
        // leaving v untouched.
        double v = -1;
        QCOMPARE(NumberText::amountOf(text, &v), accepted);
        if (accepted)
            QCOMPARE(v, value);
    }

    // Post IDs are stored as one digit per post with no separator, so {2, 5} becomes "25" and
    // "137" reads back as 1, 3 and 7. Name lists are joined with an arrow, and an empty text
    // splits into an empty list.
    void textLists() {
        QCOMPARE(TextLists::joinPostIds({2, 5}), QStringLiteral("25"));
        QCOMPARE(TextLists::parsePostIds(QStringLiteral("137")), (QList<int>{1, 3, 7}));
        QCOMPARE(TextLists::joinArrow({QStringLiteral("张三"), QStringLiteral("李四")}),
                 QStringLiteral("张三→李四"));
        QCOMPARE(TextLists::splitArrow(QStringLiteral("4→7→2")).size(), 3);
        QVERIFY(TextLists::splitArrow(QString()).isEmpty());
    }

    // A name shared by different IDs gets its ID appended. The same person listed twice under one
    // ID is not a namesake, and an empty name is shown by its ID alone.
    void personLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a name of one person") << "李娜" << qint64(2) << "李娜";
        QTest::newRow("first of two namesakes") << "张伟" << qint64(4) << "张伟（ID 4）";
        QTest::newRow("second of two namesakes") << "张伟" << qint64(9) << "张伟（ID 9）";
        QTest::newRow("a person listed twice is no namesake") << "王芳" << qint64(5) << "王芳";
        QTest::newRow("an empty name is told by its ID") << "" << qint64(7) << "（ID 7）";
    }
    void personLabels() {
        QFETCH(QString, name);
        QFETCH(qint64, id);
        QFETCH(QString, shown);
        // Every row looks up the same staff list, which holds two 张伟 with different IDs, one 王芳
        // entered twice and one person with an empty name.
        const QList<PersonNames::Person> staff{{4, "张伟"}, {2, "李娜"}, {9, "张伟"},
                                               {5, "王芳"}, {5, "王芳"}, {7, ""}};
        QCOMPARE(PersonNames::label(name, id, PersonNames::shared(staff)), shown);
    }
    // listItemText trims ASCII and full-width blanks at both ends, trailing line breaks included,
    // and keeps inner spaces. It refuses an arrow or any line or paragraph break left inside; an
    // item holding an arrow could not come back through joinArrow and splitArrow as one item.
    // Other arrow-like characters stay plain text.
    void listItemText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "王伟" << true << "王伟";
        QTest::newRow("blanks at both ends") << " \t王伟  " << true << "王伟";
        QTest::newRow("full-width blanks at both ends") << "\u3000王伟\u3000" << true << "王伟";
        QTest::newRow("blank inside kept") << "O'Brien Jr" << true << "O'Brien Jr";
        QTest::newRow("line break at the end is a blank") << "王伟\r\n" << true << "王伟";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("arrow inside") << "甲→乙" << false << "";
        QTest::newRow("arrow at the end") << "甲→ " << false << "";
        QTest::newRow("line feed inside") << "甲\n乙" << false << "";
        QTest::newRow("carriage return inside") << "甲\r乙" << false << "";
        QTest::newRow("line separator inside") << "甲\u2028乙" << false << "";
        QTest::newRow("paragraph separator inside") << "甲\u2029乙" << false << "";
        QTest::newRow("other arrows are plain text") << "甲⇒乙->丙" << true << "甲⇒乙->丙";
    }
    void listItemText() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, kept);
        // An empty optional means the text was refused. An accepted text, even an empty one, comes
        // back inside the optional.
        const std::optional<QString> text = TextLists::listItemText(typed);
        QCOMPARE(text.has_value(), accepted);
        if (accepted)
            QCOMPARE(*text, kept);
    }

    // proposeFirst returns the index of the person after the previous duty. The last person wraps
    // to index 0, and an unknown or absent previous person also gives 0. Names match whole, never
    // by prefix. When a previous ID is given, the ID decides: ID 3 is the last entry, so the
    // answer is 0. An ID that is gone also gives 0, even though a 王伟 is still listed.
    void proposal_data() {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<int>("previousId");
        QTest::addColumn<int>("proposed");
        QTest::newRow("one-person rotation") << "甲"
                                             << "1"
                                             << "甲" << 1 << 0;
        QTest::newRow("next in line") << "甲→乙→丙"
                                      << "1→2→3"
                                      << "甲" << 1 << 1;
        QTest::newRow("last wraps to first") << "甲→乙→丙"
                                             << "1→2→3"
                                             << "丙" << 3 << 0;
        QTest::newRow("previous person gone") << "甲→乙→丙"
                                              << "1→2→3"
                                              << "丁" << 9 << 0;
        QTest::newRow("no previous record") << "甲→乙→丙"
                                            << "1→2→3"
                                            << "" << 0 << 0;
        QTest::newRow("whole names: 王伟 before 王伟华") << "王伟→王伟华→李"
                                                         << ""
                                                         << "王伟华" << 0 << 2;
        QTest::newRow("whole names: 王伟华 before 王伟") << "王伟华→王伟→李"
                                                         << ""
                                                         << "王伟" << 0 << 2;
        QTest::newRow("two 王伟 told apart by ID") << "王伟→李→王伟"
                                                   << "1→2→3"
                                                   << "王伟" << 3 << 0;
        QTest::newRow("known ID gone, a namesake stays: first entry") << "李→王伟→丙"
                                                                      << "2→1→3"
                                                                      << "王伟" << 9 << 0;
    }
    void proposal() {
        QFETCH(QString, names);
        QFETCH(QString, ids);
        QFETCH(QString, previous);
        QFETCH(int, previousId);
        QFETCH(int, proposed);
        // fromStored takes the arrow-joined names and, in parallel, the arrow-joined IDs. The
        // whole-name rows pass no IDs and previous ID 0, so only the names decide there.
        const auto rotation = Rotation::fromStored(names, ids);
        QCOMPARE(Rotation::proposeFirst(rotation, {previous, previousId}), proposed);
    }

    // buildMonth(rotation, start, days) yields one entry per day, starting from rotation index
    // start and wrapping round.
    void monthBuild_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February 2012") << 2012 << 2 << 29;
        QTest::newRow("February 2013") << 2013 << 2 << 28;
        QTest::newRow("April") << 2026 << 4 << 30;
        QTest::newRow("May") << 2026 << 5 << 31;
    }
    void monthBuild() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        const auto rotation = Rotation::fromStored(QStringLiteral("甲→乙→丙"), QStringLiteral("1→2→3"));
        // With start 2 and IDs 1, 2, 3, day i (counted from 0) falls to index (2 + i) % 3. Day 0
        // is therefore 丙 and day 1 wraps to 甲. In a 31-day month the last day is (2 + 30) % 3 = 2,
        // which is staff ID 3.
        const auto built = Rotation::buildMonth(rotation, 2, QDate(year, month, 1).daysInMonth());
        QCOMPARE(built.size(), days);
        QCOMPARE(built[0].name, QStringLiteral("丙"));
        QCOMPARE(built[1].name, QStringLiteral("甲"));
        QCOMPARE(built[days - 1].staffId, (2 + days - 1) % 3 + 1);
    }
    // The result is the last day of the previous month, written year-month-day with no zero
    // padding. January goes back to December of the year before, and a leap February ends on the
    // 29th.
    void previousDay() {
        QCOMPARE(Rotation::previousMonthLastDay(2011, 5), QStringLiteral("2011-4-30"));
        QCOMPARE(Rotation::previousMonthLastDay(2011, 1), QStringLiteral("2010-12-31"));
        QCOMPARE(Rotation::previousMonthLastDay(2012, 3), QStringLiteral("2012-2-29"));
    }

    // Each day goes under the weekday an independent formula (Zeller's congruence) gives it.
    void calendar_data() {
        // rows is the layout's expected rowCount. Each week band takes two rows, as the row check
        // in calendar shows, and a 31-day month is expected to get 14 rows even when its sixth
        // band is empty.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::newRow("31 days from a Saturday: six bands") << 2026 << 8 << 14;
        QTest::newRow("31 days from a Thursday: empty sixth band") << 2026 << 10 << 14;
        QTest::newRow("common February from a Sunday: four bands") << 2015 << 2 << 12;
        QTest::newRow("30 days from a Wednesday") << 2026 << 4 << 12;
    }
    void calendar() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, rows);
        QList<MonthCalendar::DayEntry> days;
        const int length = QDate(year, month, 1).daysInMonth();
        for (int d = length; d >= 1; --d) // reversed: placement must not depend on order
            if (d != 10)                  // and a missing day must not shift the others
                days.append({d, QStringLiteral("人%1").arg(d)});
        // place receives the first of the month and the unordered, incomplete entries. The size
        // check below expects exactly one cell per entry given.
        const auto layout = MonthCalendar::place(QDate(year, month, 1), days);
        QCOMPARE(layout.rowCount, rows);
        QCOMPARE(layout.cells.size(), length - 1);
        // Zeller's h counts 0 as Saturday, so (h + 6) % 7 moves it to 0 for Sunday. For 1 August
        // 2026 the sum is 1 + 23 + 26 + 6 + 5 + 100 = 161, and 161 % 7 = 0 is a Saturday, so the
        // day goes in column 6.
        auto zeller = [](int y, int m, int d) { // 0 = Sunday
            if (m < 3) {
                m += 12;
                --y;
            }
            const int h = (d + 13 * (m + 1) / 5 + y % 100 + y % 100 / 4 + y / 100 / 4 + 5 * (y / 100)) % 7;
            return (h + 6) % 7;
        };
        const int firstColumn = zeller(year, month, 1);
        for (const auto& p : layout.cells) {
            QCOMPARE(p.col, zeller(year, month, p.entry.day));
            // The first band starts at row 2 and each band takes two rows. With August 2026
            // starting in column 6, day 1 sits in row 2, and day 2, with (6 + 1) / 7 = 1, sits in
            // row 4.
            QCOMPARE(p.row, 2 + 2 * ((firstColumn + p.entry.day - 1) / 7));
        }
    }
    void calendarSizes() {
        // Traced: 480 / 11 × 0.6 − 1 = 25.18, so a day row is 25 high, and 480 / 13 × 1.4 − 1 =
        // 50.69, so a name row is 50 high. 809 is the duty grid's width in the 1000 × 640 layout
        // (1000 − 191).
        QCOMPARE(MonthCalendar::dayRowHeight(520, 12), static_cast<int>(480 / 11.0 * 0.6 - 1));
        QCOMPARE(MonthCalendar::nameRowHeight(520, 14), static_cast<int>(480 / 13.0 * 1.4 - 1));
        QCOMPARE(MonthCalendar::columnWidth(809), 115);
        // dayOfCell returns the day only when the cell holds both a day number and a name. A day
        // without a name, or a weekday header, gives 0.
        QCOMPARE(MonthCalendar::dayOfCell(QStringLiteral("5"), QStringLiteral("张三")), 5);
        QCOMPARE(MonthCalendar::dayOfCell(QStringLiteral("5"), QString()), 0);
        QCOMPARE(MonthCalendar::dayOfCell(QString(), QStringLiteral("星期日")), 0);
    }

    // The columns are the client width and height, and every rectangle in layout is checked as a
    // function of them.
    void layout_data() {
        QTest::addColumn<int>("cw");
        QTest::addColumn<int>("ch");
        QTest::newRow("1000 x 640") << 1000 << 640;
        QTest::newRow("full screen 1366 x 738") << 1366 << 738;
        QTest::newRow("full screen 1920 x 1050") << 1920 << 1050;
    }
    void layout() {
        QFETCH(int, cw);
        QFETCH(int, ch);
        // The top strip is 50 high and the bottom strip 30 high, which leaves ch − 80 for
        // workArea. menu and tabs start at the origin with workArea's height, so they are placed
        // within it.
        const MainLayout l = computeMainLayout(cw, ch);
        QCOMPARE(l.topStrip, QRect(0, 0, cw, 50));
        QCOMPARE(l.leftFrame, QRect(-1, 50, 10, ch - 80));
        QCOMPARE(l.bottomStrip, QRect(0, ch - 30, cw, 30));
        QCOMPARE(l.workArea, QRect(9, 50, cw - 18, ch - 80));
        QCOMPARE(l.menu, QRect(0, 0, 170, ch - 80));
        QCOMPARE(l.tabs, QRect(170, 0, cw - 21, ch - 80));
        QCOMPARE(l.rightFrame, QRect(cw - 9, 50, 10, ch - 80));
        QCOMPARE(l.topLeft, QRect(-1, 0, 298, 80));
        QCOMPARE(l.topMiddle, QRect(297, 0, cw - 399, 80));
        QCOMPARE(l.topRight, QRect(cw - 102, 0, 102, 80));
        QCOMPARE(l.bottomMiddle, QRect(99, 0, cw - 198, 30));
        QCOMPARE(l.bottomRight, QRect(cw - 99, 0, 100, 30));
        QCOMPARE(l.closeButton, QRect(cw - 39, 0, 38, 23));
        QCOMPARE(l.restoreButton, QRect(cw - 62, -1, 23, 23));
        QCOMPARE(l.minimiseButton, QRect(cw - 85, 0, 23, 23));
        QCOMPARE(l.dragLabel, QRect(0, 0, cw - 90, 48));
        QCOMPARE(l.contactLabel, QRect(201, 0, cw - 400, 30));
        QCOMPARE(l.dateLabel, QRect(cw - 200, 0, 200, 30));
        // W and H are the tab page's size. The tabs are cw − 21 wide, and taking off the 170-wide
        // menu leaves W = cw − 191. At 1000 × 640 that is 809 × 560. The grid fills H − 70 between
        // a 30-high title and a 40-high print strip (30 + H − 70 = H − 40).
        const int W = cw - 191;
        const int H = ch - 80;
        QCOMPARE(l.dutyTitle, QRect(0, 0, W, 30));
        QCOMPARE(l.dutyGrid, QRect(0, 30, W, H - 70));
        QCOMPARE(l.printStrip, QRect(0, H - 40, W, 40));
        QCOMPARE(l.picture, QRect(0, 0, W, H));
        // The records tree fits inside the 170-wide menu, inset by 2 on the left and 1 at the top.
        QCOMPARE(recordsTreeRect(300), QRect(2, 1, 167, 298));
    }
    // At 0 × 0 the plain formulas would give negative widths, such as cw − 18. computeMainLayout
    // must clamp so that none of the listed rectangles has a negative size.
    void layoutMinimised() {
        const MainLayout l = computeMainLayout(0, 0);
        for (const QRect& r :
             {l.leftFrame, l.workArea, l.tabs, l.topMiddle, l.dutyGrid, l.picture, l.dragLabel})
            QVERIFY(r.width() >= 0 && r.height() >= 0);
    }
    // savedPositionInside truncates the stored value and clamps it to 0..extent − 20, as the cap
    // of 580 for extent 600 shows. Negatives and NaN give 0, and so does +infinity, unlike 1e12.
    // An extent below 20, or 0, gives 0.
    void savedPosition_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("position");
        QTest::newRow("inside") << 30.0 << 600 << 30;
        QTest::newRow("fraction truncated") << 34.9 << 600 << 34;
        QTest::newRow("last position with a grip inside") << 580.0 << 600 << 580;
        QTest::newRow("beyond the grip") << 581.0 << 600 << 580;
        QTest::newRow("1e12") << 1e12 << 600 << 580;
        QTest::newRow("negative") << -0.5 << 600 << 0;
        QTest::newRow("-1e12") << -1e12 << 600 << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 600 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 600 << 0;
        QTest::newRow("container smaller than the grip") << 10.0 << 15 << 0;
        QTest::newRow("minimised container") << 200.0 << 0 << 0;
    }
    void savedPosition() {
        QFETCH(double, stored);
        QFETCH(int, extent);
        QFETCH(int, position);
        QCOMPARE(savedPositionInside(stored, extent), position);
    }
    // The expected line has no zero padding in month or day and ends with two spaces after the
    // weekday.
    void dateLineText() {
        QCOMPARE(dateLine(QDate(2011, 5, 1)), QStringLiteral("2011年5月1日  星期日  "));
        QCOMPARE(dateLine(QDate(2026, 12, 12)), QStringLiteral("2026年12月12日  星期六  "));
    }

    // Only Custom uses the dates passed in; the other periods derive from today alone. Last month
    // in January falls in December of the year before.
    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("this month") << int(FeePeriod::ThisMonth) << QDate(2026, 3, 15) << QDate(2026, 3, 1)
                                    << QDate(2026, 3, 31) << "〖2026年3月〗";
        QTest::newRow("last month") << int(FeePeriod::LastMonth) << QDate(2026, 3, 15) << QDate(2026, 2, 1)
                                    << QDate(2026, 2, 28) << "〖2026年2月〗";
        QTest::newRow("last month in January")
            << int(FeePeriod::LastMonth) << QDate(2026, 1, 5) << QDate(2025, 12, 1) << QDate(2025, 12, 31)
            << "〖2025年12月〗";
        QTest::newRow("this year") << int(FeePeriod::ThisYear) << QDate(2026, 3, 15) << QDate(2026, 1, 1)
                                   << QDate(2026, 12, 31) << "今年〖2026年〗";
        QTest::newRow("last year") << int(FeePeriod::LastYear) << QDate(2026, 3, 15) << QDate(2025, 1, 1)
                                   << QDate(2025, 12, 31) << "去年〖2025年〗";
        QTest::newRow("custom") << int(FeePeriod::Custom) << QDate(2026, 3, 15) << QDate(2026, 3, 5)
                                << QDate(2026, 4, 4) << "〖2026-3-5→2026-4-4〗";
    }
    void periods() {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        // Every row passes the same custom dates, 5 March to 4 April 2026, so the named periods
        // show that they ignore them.
        const PeriodRange r = periodRange(FeePeriod(period), today, QDate(2026, 3, 5), QDate(2026, 4, 4));
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
        QCOMPARE(r.text, text);
    }

    // The file name uses the month or year form only when the range covers exactly that month or
    // year. A range cut short, or one that crosses months, falls back to both dates in ISO form.
    // The heading always gives both dates in full, and the mode picks its wording.
    void exportTitles_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("heading");
        QTest::newRow("month") << QDate(2027, 1, 1) << QDate(2027, 1, 31) << int(FeeMode::Fee)
                               << QStringLiteral("检验科值班费统计_2027年1月")
                               << QStringLiteral("检验科值班费统计　2027年1月1日至2027年1月31日　统计值班费");
        QTest::newRow("leap February")
            << QDate(2028, 2, 1) << QDate(2028, 2, 29) << int(FeeMode::Bonus)
            << QStringLiteral("检验科奖金补助统计_2028年2月")
            << QStringLiteral("检验科奖金补助统计　2028年2月1日至2028年2月29日　统计奖金补助");
        QTest::newRow("year")
            << QDate(2026, 1, 1) << QDate(2026, 12, 31) << int(FeeMode::Both)
            << QStringLiteral("检验科值班费及奖金补助统计_2026年")
            << QStringLiteral("检验科值班费及奖金补助统计　2026年1月1日至2026年12月31日　二者合并统计");
        QTest::newRow("month cut short")
            << QDate(2027, 1, 1) << QDate(2027, 1, 30) << int(FeeMode::Fee)
            << QStringLiteral("检验科值班费统计_2027-01-01至2027-01-30")
            << QStringLiteral("检验科值班费统计　2027年1月1日至2027年1月30日　统计值班费");
        QTest::newRow("across months")
            << QDate(2027, 1, 5) << QDate(2027, 2, 10) << int(FeeMode::Fee)
            << QStringLiteral("检验科值班费统计_2027-01-05至2027-02-10")
            << QStringLiteral("检验科值班费统计　2027年1月5日至2027年2月10日　统计值班费");
    }

    void exportTitles() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, mode);
        const ExportTitle t = feeExportTitle(QStringLiteral("检验科"), from, to, FeeMode(mode));
        QTEST(t.fileName, "fileName");
        QTEST(t.heading, "heading");
        // The fourth argument is what the table actually pays. 5000.5000001 against 5000.5 is too
        // small a gap to appear in the heading, while 12345.7 against 12345.67 appears with its
        // difference of 0.03. Months of 3 and 0 each give their own allowance wording.
        const ExportTitle bonus =
            bonusExportTitle(QStringLiteral("检验科"), QDate(2027, 1, 5), 5000.5, 3, 5000.5000001);
        QCOMPARE(bonus.fileName, QStringLiteral("检验科奖金分配表_2027年1月5日"));
        QCOMPARE(bonus.heading, QStringLiteral("检验科奖金分配表　分配金额总计：5000.5元（伍仟元零伍角整）　"
                                               "先扣除3个月职务补贴　2027年1月5日"));
        // What the table pays, where it differs from the amount.
        QCOMPARE(
            bonusExportTitle(QStringLiteral("检验科"), QDate(2027, 1, 5), 12345.67, 0, 12345.7).heading,
            QStringLiteral("检验科奖金分配表　分配金额总计：12345.67元（壹万贰仟叁佰肆拾伍元陆角柒分）　"
                           "实际分配12345.7元，比分配金额12345.67元多0.03元　不扣除职务补贴　2027年1月5日"));
        // A payment below the amount is reported as a shortfall: 100 against 100.04 leaves 0.04
        // short.
        QCOMPARE(paidDifferenceText(100.04, 100),
                 QStringLiteral("实际分配100元，比分配金额100.04元少0.04元"));
    }

    // Fee amounts are counted in fen as qint64, which is why feeLabel below shows 1250 as ¥12.5.
    void fees() {
        const QHash<int, QString> names = {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}};
        // Post 1 pays 2550 with a bonus of 1000, and post 2 pays 5000 with no bonus. Each
        // DutyCount names a person, a post and a day count.
        const FeeSchedule posts({}, {{1, {QStringLiteral("夜班"), 2550, 1000}},
                                     {2, {QStringLiteral("白班"), 5000, std::nullopt}}});
        // Traced in Fee mode: person 1 earns 3 × 2550 = 7650 and 4 × 5000 = 20000, 27650 together.
        // Person 2 earns 1 × 2550. Person 3, on the unknown post 9, keeps 2 days at amount 0. The
        // grand total is 27650 + 2550 = 30200.
        const QList<DutyCount> counts = {{1, 1, 3, {}}, {1, 2, 4, {}}, {2, 1, 1, {}}, {3, 9, 2, {}}};
        FeeTable t = assembleFees(counts, names, posts, FeeMode::Fee);
        QCOMPARE(t.persons.size(), 3);
        QCOMPARE(t.persons[0].lines[0].amount, qint64(7650));
        QCOMPARE(t.persons[0].lines[1].amount, qint64(20000));
        QCOMPARE(t.persons[0].total, qint64(27650));
        QCOMPARE(t.persons[2].name, QString()); // a person without a staff row keeps an empty name
        QCOMPARE(t.persons[2].lines[0].days, 2);
        QCOMPARE(t.persons[2].lines[0].amount, qint64(0));
        QCOMPARE(t.grandTotal, qint64(30200));
        // In Both mode fee and bonus are added per day: (2550 + 1000) × 3 = 10650.
        t = assembleFees(counts, names, posts, FeeMode::Both);
        QCOMPARE(t.persons[0].lines[0].amount, qint64(10650));
        QCOMPARE(t.persons[0].lines[1].amount, qint64(0)); // a missing bonus makes the combined amount 0
        QCOMPARE(feeLabel(periodRange(FeePeriod::ThisYear, QDate(2026, 5, 1), {}, {}), 1250),
                 QStringLiteral("  今年〖2026年〗检验值班费共计：￥12.5"));
    }

    // The worked example the department checks the sheet by.
    void bonusExample() {
        // Traced: the allowances 200 + 300 = 500 come off first, leaving 9500 over a coefficient
        // sum of 4.5, or 2111.111 per coefficient. The shares are 2111.1, then 1.5 × 2111.111 →
        // 3166.7, then 2 × 2111.111 → 4222.2. They add back to 9500, and each total adds that
        // person's allowance.
        const QList<BonusStaff> staff = {{1, QStringLiteral("A"), {}, {}, 1.0, 200.0},
                                         {2, QStringLiteral("B"), {}, {}, 1.5, 300.0},
                                         {3, QStringLiteral("C"), {}, {}, 2.0, 0.0}};
        const BonusResult a = allocateBonus(staff, 10000, 1);
        QVERIFY(a.ok);
        QCOMPARE(a.rows[0].perCoefficient, 2111.111);
        const double bonus[3] = {2111.1, 3166.7, 4222.2};
        const double total[3] = {2311.1, 3466.7, 4222.2};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(a.rows[i].bonus, bonus[i]);
            QCOMPARE(a.rows[i].total, total[i]);
        }
        QCOMPARE(a.allowanceSubtotal, 500.0f);
        QCOMPARE(NumberText::ofDouble(a.bonusSubtotal), QStringLiteral("9500"));
        QCOMPARE(NumberText::ofDouble(a.total), QStringLiteral("10000"));

        // Each grid row reads allowance, coefficient and other subsidy, as the expected totals
        // show. The allowance subtotal 500 and the other subsidy 300 come off, leaving 9200 / 4.5
        // = 2044.44 per coefficient. The shares add to 9200 (2044.4 + 3066.7 + 4088.9), and the
        // first total is 2044.4 + 200 + 300 = 2544.4.
        const QList<BonusGridRow> rows = {{200, 1, 300}, {300, 1.5, 0}, {0, 2, 0}};
        const Reallocation r = reallocateBonus(rows, 10000, 500);
        QVERIFY(r.ok);
        QCOMPARE(NumberText::ofFloat(r.perCoefficient), QStringLiteral("2044.44"));
        QCOMPARE(r.bonus, (QList<double>{2044.4, 3066.7, 4088.9}));
        QCOMPARE(r.totals, (QList<double>{2544.4, 3366.7, 4088.9}));
        QCOMPARE(NumberText::ofDouble(r.bonusSum), QStringLiteral("9200"));
        QCOMPARE(r.otherSum, 300.0);
        QCOMPARE(NumberText::ofDouble(r.total), QStringLiteral("10000"));
        QCOMPARE(amountInCapitals(r.total), QStringLiteral("壹万元整"));
    }
    // The coefficient shares, each rounded to 0.1 yuan, add up to what was to be distributed.
    void bonusSums_data() {
        // Each row gives the coefficients, the per-person allowances (missing ones read as 0
        // through value()), the amount and the months of allowance taken first. The last two
        // columns are the expected per-coefficient figure and share sum, as number text.
        QTest::addColumn<QList<double>>("coefficients");
        QTest::addColumn<QList<double>>("allowances");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("perCoefficient");
        QTest::addColumn<QString>("bonusSum");
        const QList<double> none;
        QTest::newRow("ten at 0.1 split 99999999")
            << QList<double>(10, 0.1) << none << 99999999.0 << 0 << "99999999"
            << "99999999";
        QTest::newRow("0.7, 1.3 and 1.9 split 10970")
            << QList<double>{0.7, 1.3, 1.9} << none << 10970.0 << 0 << "2812.82"
            << "10970";
        QTest::newRow("seven equal shares of 50000")
            << QList<double>(7, 1.0) << none << 50000.0 << 0 << "7142.857"
            << "50000";
        QTest::newRow("fen are shared to the nearest tenth")
            << QList<double>{1, 1, 1} << none << 123456.78 << 0 << "41152.26"
            << "123456.8";
        // With amount 0 and one month, the 1000 allowance leaves −1000 to split, so the
        // per-coefficient figure and the shares are negative.
        QTest::newRow("too little for the allowances")
            << QList<double>{1, 1, 1} << QList<double>{1000, 0, 0} << 0.0 << 1 << "-333.333"
            << "-1000";
        // Allowances of 1200 taken for 2 months leave 88888.88 − 2400 = 86488.88 over a
        // coefficient sum of 8.6. The shares add to 86488.9, that remainder to the tenth.
        QTest::newRow("realistic coefficients")
            << QList<double>{1.2, 0.85, 1.35, 1, 0.9, 1.1, 0.75, 1.45}
            << QList<double>{300, 200, 450, 0, 0, 250, 0, 0} << 88888.88 << 2 << "10056.846"
            << "86488.9";
    }
    void bonusSums() {
        QFETCH(QList<double>, coefficients);
        QFETCH(QList<double>, allowances);
        QFETCH(double, amount);
        QFETCH(int, months);
        QFETCH(QString, perCoefficient);
        QFETCH(QString, bonusSum);
        QList<BonusStaff> staff;
        for (int i = 0; i < coefficients.size(); ++i)
            staff.append({i + 1, QString(), {}, {}, coefficients[i], allowances.value(i)});
        const BonusResult a = allocateBonus(staff, amount, months);
        QVERIFY(a.ok);
        QCOMPARE(NumberText::ofDouble(a.rows[0].perCoefficient), perCoefficient);
        QCOMPARE(NumberText::ofDouble(a.bonusSubtotal), bonusSum);
        // Each share may differ from per-coefficient × coefficient by at most one tenth, plus
        // float slack. This holds even where a share is nudged so the sum comes out right.
        for (int i = 0; i < staff.size(); ++i) // a share moves by one tenth at most
            QVERIFY(std::fabs(a.rows[i].bonus - a.rows[i].perCoefficient * coefficients[i]) <= 0.1 + 1e-9);
        // The total is compared as text, so the float allowance subtotal plus the double share sum
        // need only agree as they are shown.
        QCOMPARE(NumberText::ofDouble(a.total),
                 NumberText::ofDouble(static_cast<double>(a.allowanceSubtotal) + a.bonusSubtotal));
    }
    void reallocationSums() {
        // 50000 over three equal coefficients: 16666.67 each, rounded 16666.7, would pay 50000.1.
        const QList<BonusGridRow> rows = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const Reallocation r = reallocateBonus(rows, 50000, 0);
        QVERIFY(r.ok);
        QCOMPARE(NumberText::ofDouble(r.bonusSum), QStringLiteral("50000"));
        // The share lowered to 16666.6 is the first one; the other two keep the rounded 16666.7,
        // so the sum is exactly 50000.
        QCOMPARE(r.bonus, (QList<double>{16666.6, 16666.7, 16666.7}));
        QCOMPARE(NumberText::ofDouble(r.total), QStringLiteral("50000"));
        // An other subsidy is paid first; the coefficient shares make up the rest exactly.
        const QList<BonusGridRow> withOther = {{120, 0.7, 33.3}, {0, 1.3, 0}, {80, 1.9, 0}};
        // Traced: 10970 less the allowance subtotal 200 and the other subsidy 33.3 leaves 10736.7
        // for the shares, and the total adds both back to reach 10970.
        const Reallocation o = reallocateBonus(withOther, 10970, 200);
        QVERIFY(o.ok);
        QCOMPARE(NumberText::ofDouble(o.bonusSum), QStringLiteral("10736.7"));
        QCOMPARE(NumberText::ofDouble(o.total), QStringLiteral("10970"));
    }
    void bonusOutOfRange() {
        // A coefficient sum close to 0 makes each share too large to count in tenths.
        const BonusResult a = allocateBonus({{1, {}, {}, {}, 1e-30, 0.0}}, 1e12, 0);
        QVERIFY(!a.ok);
        QCOMPARE(a.failure, BonusFailure::OutOfRange);
        // The re-allocation checks the same range, and failure tells OutOfRange apart from
        // NoCoefficients.
        const Reallocation r = reallocateBonus({{0, 1e-30, 0}}, 1e12, 0);
        QVERIFY(!r.ok);
        QCOMPARE(r.failure, BonusFailure::OutOfRange);
    }
    // An empty staff list and a coefficient sum of 0 both fail. A null QVariant allowance is read
    // as 0, so even over two months nothing is deducted and the one person gets the whole 1000.
    void bonusWithoutCoefficients() {
        QVERIFY(!allocateBonus({}, 1000, 0).ok);
        QVERIFY(!allocateBonus({{1, QStringLiteral("A"), {}, {}, 0.0, QVariant()}}, 1000, 1).ok);
        const BonusResult empty = allocateBonus({{1, QStringLiteral("A"), {}, {}, 1.0, QVariant()}}, 1000, 2);
        QVERIFY(empty.ok); // an empty allowance counts as 0
        QCOMPARE(empty.rows[0].allowancePaid, 0.0);
        QCOMPARE(empty.rows[0].bonus, 1000.0);
    }

    // The worked example's sheet after one edit: what a re-allocation makes of the figures typed in.
    void bonusSheetEdits_data() {
        // field indexes BonusSheet::Field and value is the figure typed in. redistribute picks
        // redistribute(amount) over resum(). bonus, totals and total are what the sheet must show
        // afterwards.
        QTest::addColumn<int>("line"); // -1: the allowance subtotal
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("redistribute");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("bonus");
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QString>("total");
        const int other = int(BonusSheet::Field::Other);
        QTest::newRow("other subsidy distributed again")
            << 0 << other << 300.0 << true << 10000.0 << QList<double>{2044.4, 3066.7, 4088.9}
            << QList<double>{2544.4, 3366.7, 4088.9} << "10000";
        QTest::newRow("other subsidy summed only")
            << 1 << other << 100.0 << false << 10000.0 << QList<double>{2111.1, 3166.7, 4222.2}
            << QList<double>{2311.1, 3566.7, 4222.2} << "10100";
        QTest::newRow("coefficient typed over")
            << 2 << int(BonusSheet::Field::Coefficient) << 0.0 << true << 10000.0
            << QList<double>{3800, 5700, 0} << QList<double>{4000, 6000, 0} << "10000";
        QTest::newRow("bonus typed over, summed only")
            << 0 << int(BonusSheet::Field::Bonus) << 1000.0 << false << 10000.0
            << QList<double>{1000, 3166.7, 4222.2} << QList<double>{1200, 3466.7, 4222.2} << "8888.9";
        // The typed subtotal 1000 leaves 9000 / 4.5 = 2000 per coefficient. The lines still add
        // their own allowances of 200 and 300, so the sheet total is 2200 + 3300 + 4000 = 9500.
        QTest::newRow("allowance subtotal typed over")
            << -1 << 0 << 1000.0 << true << 10000.0 << QList<double>{2000, 3000, 4000}
            << QList<double>{2200, 3300, 4000} << "9500";
        // 19000 less the 500 allowances leaves 18500 / 4.5 = 4111.1 per coefficient.
        QTest::newRow("amount read afresh")
            << 0 << other << 0.0 << true << 19000.0 << QList<double>{4111.1, 6166.7, 8222.2}
            << QList<double>{4311.1, 6466.7, 8222.2} << "19000";
    }
    void bonusSheetEdits() {
        QFETCH(int, line);
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(bool, redistribute);
        QFETCH(double, amount);
        QFETCH(QList<double>, bonus);
        QFETCH(QList<double>, totals);
        QFETCH(QString, total);
        // Every row starts from the worked example and edits one cell or the allowance subtotal.
        BonusSheet sheet;
        QCOMPARE(sheet.allocate({{1, QStringLiteral("A"), {}, {}, 1.0, 200.0},
                                 {2, QStringLiteral("B"), {}, {}, 1.5, 300.0},
                                 {3, QStringLiteral("C"), {}, {}, 2.0, 0.0}},
                                10000, 1),
                 BonusFailure::None);
        QVERIFY(line < 0 ? sheet.setAllowanceSubtotal(value)
                         : sheet.setField(line, BonusSheet::Field(field), value));
        QCOMPARE(redistribute ? sheet.redistribute(amount) : sheet.resum(), BonusFailure::None);
        // Compared as the grid shows them: a sum of doubles may differ from the literal in its last bit.
        const auto texts = [](const QList<double>& values) {
            QStringList out;
            for (double v : values)
                out << NumberText::ofDouble(v);
            return out;
        };
        QList<double> bonusShown, totalsShown;
        for (int i = 0; i < sheet.lineCount(); ++i) {
            bonusShown << sheet.line(i).bonus;
            totalsShown << sheet.line(i).total;
        }
        QCOMPARE(texts(bonusShown), texts(bonus));
        QCOMPARE(texts(totalsShown), texts(totals));
        QCOMPARE(NumberText::ofDouble(sheet.total()), total);
        // perCoefficientSingle must be true after a redistribute and false after a resum.
        QCOMPARE(sheet.perCoefficientSingle(), redistribute);
        // The allocation the export names stays the one made.
        QCOMPARE(sheet.amount(), 10000.0);
        QCOMPARE(sheet.months(), 1);
    }

    // Whether there is a split is the sheet's own state, and a refused step leaves the sheet as it was.
    void bonusSheetRefusals() {
        // A fresh sheet has no allocation and refuses edits, and a failed allocate leaves it still
        // without one.
        BonusSheet sheet;
        QVERIFY(!sheet.hasAllocation());
        QVERIFY(!sheet.setField(0, BonusSheet::Field::Other, 1));
        QVERIFY(!sheet.setAllowanceSubtotal(1));
        QCOMPARE(sheet.allocate({}, 1000, 0), BonusFailure::NoCoefficients);
        QVERIFY(!sheet.hasAllocation());

        QCOMPARE(sheet.allocate({{1, QStringLiteral("A"), {}, {}, 1.0, 0.0}}, 1000, 0), BonusFailure::None);
        QCOMPARE(sheet.allocate({{2, QStringLiteral("B"), {}, {}, 0.0, 0.0}}, 5000, 0),
                 BonusFailure::NoCoefficients);
        QVERIFY(sheet.hasAllocation());
        QCOMPARE(sheet.line(0).person.name, QStringLiteral("A"));
        QCOMPARE(sheet.total(), 1000.0);
        // Line indexes outside 0..lineCount − 1 are refused on either side.
        QVERIFY(!sheet.setField(1, BonusSheet::Field::Other, 1));
        QVERIFY(!sheet.setField(-1, BonusSheet::Field::Other, 1));

        // The copy takes the edits, so the refusals below leave sheet itself untouched.
        BonusSheet tiny = sheet;
        QVERIFY(tiny.setField(0, BonusSheet::Field::Coefficient, 1e-30));
        QCOMPARE(tiny.redistribute(1e12), BonusFailure::OutOfRange);
        QVERIFY(tiny.setField(0, BonusSheet::Field::Coefficient, 0));
        QCOMPARE(tiny.redistribute(1000), BonusFailure::NoCoefficients);
        QCOMPARE(tiny.line(0).bonus, 1000.0);
        QCOMPARE(tiny.total(), 1000.0);
        QVERIFY(!tiny.perCoefficientSingle());
    }

    // A re-allocation counts with the allowance subtotal as the sheet shows it, in six digits: 123456.78
    // shows as 123457, which leaves 76543 to distribute, not 76543.22.
    void bonusSheetCountsWhatItShows() {
        BonusSheet sheet;
        QCOMPARE(sheet.allocate({{1, QStringLiteral("A"), {}, {}, 1.0, 123456.78}}, 200000, 1),
                 BonusFailure::None);
        // allocate itself counts with the exact allowance, keeping the share to a tenth.
        QCOMPARE(sheet.line(0).bonus, 76543.2);
        QCOMPARE(NumberText::ofFloat(sheet.allowanceSubtotal()), QStringLiteral("123457"));
        QCOMPARE(sheet.redistribute(200000), BonusFailure::None);
        QCOMPARE(sheet.line(0).bonus, 76543.0);
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication rather than a QApplication and runs each private
// slot of LogicTest. Each slot named x_data supplies the rows for its slot x.
QTEST_GUILESS_MAIN(LogicTest)
#include "tst_logic.moc"
