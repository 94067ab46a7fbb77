#include "TestSupport.h"
#include "ZipRead.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/money/FairnessCounts.h"
#include "core/money/MoneyStore.h"
#include "gui/app/MainWindow.h"
#include "gui/money/FairnessExport.h"
#include "gui/money/FairnessPage.h"
#include "gui/widgets/BarChart.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <memory>

namespace {
// October 2025 as published: 1–8 October 休 (国庆 and 中秋), Saturday 11 October 班. Posts 1 and 2.
//   甲 (post 1): 10-01 休 Wed, 10-04 休 Sat, 10-11 班 Sat, 10-12 Sun, 10-15 Wed; also 09-30 and 11-01,
//               outside the month
//   乙 (posts 1, 2): post 1 on 10-05 休 Sun, 10-18 Sat, 10-20 Mon; post 2 on 10-12 Sun, 10-19 Sun
//   丙 (post 1): no duty
//   丁 (post 2): 10-01 休, 10-11 班 Sat, 10-25 Sat, 10-31 Fri
//   戊 (post 1, stopped): 10-26 Sun on post 1
//   己 (post 1, takes no duty): no duty
const char* const kNames[6] = {"甲", "乙", "丙", "丁", "戊", "己"};

void seed() {
    Database db(QStringLiteral("seed"));
    QVERIFY(db.open(Paths::database()));
    MasterDataStore store(db);
    const char* const posts[6] = {"1", "12", "1", "2", "1", "1"};
    for (int i = 0; i < 6; ++i) {
        StaffRecord s;
        s.name = QString::fromUtf8(kNames[i]);
        s.onDuty = i != 5;
        s.disabled = i == 4;
        s.postIds = QString::fromUtf8(posts[i]);
        int id = 0;
        QVERIFY(store.addStaff(s, &id));
        QCOMPARE(id, i + 1);
    }
    QVERIFY(db.exec(QStringLiteral("DELETE FROM 节假日 WHERE 日期 BETWEEN '2025-09-01' AND '2025-11-30'")));
    for (int d = 1; d <= 8; ++d)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO 节假日 (日期,类别,名称) VALUES (?,'休','国庆')"),
                        {QDate(2025, 10, d).toString(Qt::ISODate)}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO 节假日 (日期,类别,名称) VALUES ('2025-09-28','班','国庆'),"
                                   "('2025-10-11','班','国庆')")));
    const QList<std::tuple<const char*, int, int>> duties = {
        {"2025-10-01", 1, 1}, {"2025-10-04", 1, 1}, {"2025-10-11", 1, 1}, {"2025-10-12", 1, 1},
        {"2025-10-15", 1, 1}, {"2025-09-30", 1, 1}, {"2025-11-01", 1, 1}, {"2025-10-05", 1, 2},
        {"2025-10-18", 1, 2}, {"2025-10-20", 1, 2}, {"2025-10-12", 2, 2}, {"2025-10-19", 2, 2},
        {"2025-10-01", 2, 4}, {"2025-10-11", 2, 4}, {"2025-10-25", 2, 4}, {"2025-10-31", 2, 4},
        {"2025-10-26", 1, 5}};
    for (const auto& [date, post, person] : duties)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)"),
                        {QString::fromLatin1(date), post, person}));
}

// A row as "name duties weekend holiday difference".
QStringList rowTexts(const FairnessTable& table) {
    QStringList out;
    for (const FairnessRow& r : table.rows)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.name)
                   .arg(r.duties)
                   .arg(r.weekend)
                   .arg(r.holiday)
                   .arg(differenceText(r.difference));
    return out;
}

// The grid's rows in the same form, from the cells the user sees.
QStringList gridTexts(const CellGrid* grid) {
    QStringList out;
    for (int r = 1; r < grid->rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(grid->text(r, 1), grid->text(r, 2), grid->text(r, 3), grid->text(r, 4),
                        grid->text(r, 5));
    return out;
}

void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types a date into a date box the way a user does: everything selected, then the date's text.
void typeDate(QDateEdit* box, const QDate& date) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day()));
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->date(), date);
}

// Opens the drop-down with a click, moves to the entry with the keys and takes it with Enter.
void choosePost(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), text);
}

// The next file dialog gets the path typed into its name field and Enter, once it runs its own event loop.
// A dialog that never takes the answer is closed unanswered, so the test fails instead of hanging.
void answerFileDialog(const QString& path, QString* proposed) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    const int level = QThread::currentThread()->loopLevel();
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path, level, ticks, proposed] {
        if (++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                    dialog->reject();
            return;
        }
        if (QThread::currentThread()->loopLevel() <= level)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            *proposed = name->text();
            QApplication::setActiveWindow(dialog);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            typeText(name, path);
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
    });
    timer->start();
}

void click(QWidget* parent, const QString& name) {
    auto* w = child<QAbstractButton>(parent, name);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// The chart's bars from the top down, each as "label ordinary weekend holiday".
QStringList chartTexts(const BarChart* chart) {
    QStringList out{chart->seriesNames().join(QLatin1Char('/'))};
    for (int i = 0; i < chart->categories().size(); ++i)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(chart->categories()[i])
                   .arg(chart->value(i, 0))
                   .arg(chart->value(i, 1))
                   .arg(chart->value(i, 2));
    return out;
}

// How many pixels of each of the chart's colours lie inside `area` of the picture.
QList<int> colourCounts(const QImage& picture, const QRect& area, const QList<QColor>& colours) {
    QList<int> counts(colours.size(), 0);
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            for (int c = 0; c < colours.size(); ++c)
                if (pixel == colours[c].rgb())
                    ++counts[c];
        }
    return counts;
}
} // namespace

class FairnessTest : public QObject {
    Q_OBJECT
private slots:
    void dayClass_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("expected");
        const int ordinary = int(DutyDayClass::Ordinary), weekend = int(DutyDayClass::Weekend),
                  holiday = int(DutyDayClass::Holiday);
        QTest::newRow("休 on a Wednesday") << QDate(2025, 10, 1) << holiday;
        QTest::newRow("休 on a Saturday counts as holiday only") << QDate(2025, 10, 4) << holiday;
        QTest::newRow("班 Saturday is a working day") << QDate(2025, 10, 11) << ordinary;
        QTest::newRow("班 Sunday is a working day") << QDate(2025, 9, 28) << ordinary;
        QTest::newRow("plain Sunday") << QDate(2025, 10, 12) << weekend;
        QTest::newRow("plain Saturday") << QDate(2025, 10, 18) << weekend;
        QTest::newRow("plain Thursday") << QDate(2025, 10, 9) << ordinary;
        QTest::newRow("Friday") << QDate(2025, 10, 31) << ordinary;
    }
    void dayClass() {
        QFETCH(QDate, date);
        QFETCH(int, expected);
        QList<HolidayMark> marks;
        for (int d = 1; d <= 8; ++d)
            marks.append({QDate(2025, 10, d), DayKind::DayOff, QStringLiteral("国庆")});
        marks.append({QDate(2025, 9, 28), DayKind::MakeUpWorkday, QString()});
        marks.append({QDate(2025, 10, 11), DayKind::MakeUpWorkday, QString()});
        const HolidayCalendar calendar(marks);
        QCOMPARE(int(dutyDayClass(calendar, date)), expected);
        // The storage's grouping gives the same class: by date for a marked day, by weekday otherwise.
        DutyDayGroup group;
        if (markedDates(calendar).contains(date))
            group.markedDate = date;
        else
            group.weekday = date.dayOfWeek();
        QCOMPARE(int(dutyDayClass(calendar, group)), expected);
    }

    // The counts of the fixture above, worked out by hand from the list of duties.
    void counts_data() {
        QTest::addColumn<int>("postId");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("mean");
        const QDate first(2025, 10, 1), last(2025, 10, 31);
        // 甲 5, 乙 3, 戊 1 (stopped, but served), 丙 0 (assigned): 9/4 = 2.25. 己 takes no duty.
        QTest::newRow("post 1, October")
            << 1 << first << last
            << QStringList{"甲 5 1 2 +2.8", "乙 3 1 1 +0.8", "戊 1 1 0 -1.3", "丙 0 0 0 -2.3"} << "2.3";
        // 丁 4, 乙 2: mean 3.
        QTest::newRow("post 2, October")
            << 2 << first << last << QStringList{"丁 4 1 1 +1", "乙 2 2 0 -1"} << "3";
        // Only the people on duty: 甲 5, 乙 5, 丁 4, 戊 1 = 15/4; 甲 before 乙 for the holiday duties.
        QTest::newRow("all posts, October")
            << 0 << first << last
            << QStringList{"甲 5 1 2 +1.3", "乙 5 3 1 +1.3", "丁 4 1 1 +0.3", "戊 1 1 0 -2.8"} << "3.8";
        // Both ends included; 戊 has no duty in these days and is stopped, so is not compared.
        QTest::newRow("post 1, 4 to 12 October")
            << 1 << QDate(2025, 10, 4) << QDate(2025, 10, 12)
            << QStringList{"甲 3 1 1 +1.7", "乙 1 0 1 -0.3", "丙 0 0 0 -1.3"} << "1.3";
        QTest::newRow("post 2, a period without duties") << 2 << QDate(2025, 12, 1) << QDate(2025, 12, 31)
                                                         << QStringList{"乙 0 0 0 0", "丁 0 0 0 0"} << "0";
        QTest::newRow("all posts, a period without duties")
            << 0 << QDate(2025, 12, 1) << QDate(2025, 12, 31) << QStringList() << "0";
        // 甲 alone on 30 September and 1 November around the month.
        QTest::newRow("all posts, 30 September to 1 November")
            << 0 << QDate(2025, 9, 30) << QDate(2025, 11, 1)
            << QStringList{"甲 7 2 2 +2.8", "乙 5 3 1 +0.8", "丁 4 1 1 -0.3", "戊 1 1 0 -3.3"} << "4.3";
    }
    void counts() {
        QFETCH(int, postId);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        QFETCH(QString, mean);
        TestEnv env;
        QVERIFY(env.ready);
        seed();
        Database db(QStringLiteral("counts"));
        QVERIFY(db.open(env.context()));
        MoneyStore store(db);
        const HolidayCalendar calendar = HolidayStore(db).calendar(from, to);
        const QList<QPair<int, QString>> members =
            postId == 0 ? QList<QPair<int, QString>>() : store.postMembers(postId);
        const FairnessTable table =
            fairnessTable(store.dutyDayGroups(from, to, postId, markedDates(calendar)), calendar, members,
                          store.staffNames());
        QCOMPARE(rowTexts(table), rows);
        QCOMPARE(meanText(table.mean), mean);
    }

    void texts_data() {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "+2";
        QTest::newRow("negative") << -1.25 << "-1.3";
        QTest::newRow("a small negative is zero, not -0") << -0.04 << "0";
        QTest::newRow("third") << 10.0 / 3.0 << "+3.3";
    }
    void texts() {
        QFETCH(double, difference);
        QFETCH(QString, text);
        QCOMPARE(differenceText(difference), text);
    }

    void namesAndFiles() {
        QList<FairnessRow> rows(3);
        rows[0].personId = 4;
        rows[0].name = QStringLiteral("王伟");
        rows[1].personId = 7;
        rows[1].name = QStringLiteral("李娜");
        rows[2].personId = 9;
        rows[2].name = QStringLiteral("王伟");
        QCOMPARE(fairnessNameTexts(rows), (QStringList{"王伟（ID 4）", "李娜", "王伟（ID 9）"}));
        QCOMPARE(fairnessFileName(QString(), QDate(2026, 1, 1), QDate(2026, 12, 13)),
                 QStringLiteral("值班次数统计_2026-01-01至2026-12-13.xlsx"));
        QCOMPARE(fairnessFileName(QStringLiteral("夜班/急诊"), QDate(2026, 1, 1), QDate(2026, 3, 5)),
                 QStringLiteral("值班次数统计_夜班_急诊_2026-01-01至2026-03-05.xlsx"));
    }

    // The page as a user works it: a post chosen in the popup, dates typed, 统计 clicked; the table and the
    // chart show the counts, and the export holds them.
    void page() {
        TestEnv env;
        QVERIFY(env.ready);
        seed();
        {
            Database db(QStringLiteral("unit"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(db.exec(QStringLiteral("UPDATE 单位名称 SET 单位名称='检验科' WHERE ID=1")));
            QVERIFY(db.exec(QStringLiteral("UPDATE 值班岗位 SET 值班岗位='检验夜班' WHERE ID=1")));
            QVERIFY(db.exec(QStringLiteral("UPDATE 值班岗位 SET 值班岗位='急诊检验' WHERE ID=2")));
        }
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 10, 31); };
        Database db(QStringLiteral("page"));
        QVERIFY(db.open(context));
        FairnessPage page(db, context);
        page.resize(1100, 620);
        page.placeControls(1100, 620);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* post = child<QComboBox>(&page, QStringLiteral("组合框_统计岗位"));
        auto* from = child<QDateEdit>(&page, QStringLiteral("日期框_统计开始"));
        auto* to = child<QDateEdit>(&page, QStringLiteral("日期框_统计结束"));
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_值班次数"));
        auto* chart = child<BarChart>(&page, QStringLiteral("图表_值班次数"));
        auto* summary = child<QLabel>(&page, QStringLiteral("标签_次数提示"));
        auto* rule = child<QLabel>(&page, QStringLiteral("标签_平均说明"));
        QVERIFY(post && from && to && grid && chart && summary && rule);
        // This year so far, all posts.
        QCOMPARE(from->date(), QDate(2025, 1, 1));
        QCOMPARE(to->date(), QDate(2025, 10, 31));
        page.refresh();
        QCOMPARE(post->currentText(), QStringLiteral("全部岗位"));
        QCOMPARE(gridTexts(grid), (QStringList{"甲 6 1 2 +2", "乙 5 3 1 +1", "丁 4 1 1 0", "戊 1 1 0 -3"}));
        QCOMPARE(summary->text(),
                 QStringLiteral("〖2025年1月1日至2025年10月31日〗全部岗位：4人共值班16次，平均每人4次"));
        QCOMPARE(rule->text(), fairnessRuleText(false));

        choosePost(post, QStringLiteral("检验夜班"));
        typeDate(from, QDate(2025, 10, 4));
        typeDate(to, QDate(2025, 10, 12));
        // Nothing is counted before 统计 is clicked.
        QCOMPARE(grid->text(1, 1), QStringLiteral("甲"));
        QCOMPARE(grid->text(1, 2), QStringLiteral("6"));
        click(&page, QStringLiteral("按钮_统计次数"));
        QCOMPARE(gridTexts(grid), (QStringList{"甲 3 1 1 +1.7", "乙 1 0 1 -0.3", "丙 0 0 0 -1.3"}));
        QCOMPARE(grid->cellData(3, 1).toInt(), 3);
        QCOMPARE(summary->text(),
                 QStringLiteral("〖2025年10月4日至2025年10月12日〗检验夜班：3人共值班4次，平均每人1.3次"));
        QCOMPARE(rule->text(), fairnessRuleText(true));
        QCOMPARE(chartTexts(chart), (QStringList{"平日/周末/节假日", "甲 1 1 1", "乙 0 0 1", "丙 0 0 0"}));
        // What is painted: 甲 a third of the axis (0 to 3) in each colour, left to right; 乙 only a holiday;
        // 丙 nothing.
        QCOMPARE(chart->ticks(), (AxisTicks{1, 3}));
        const QImage picture = chart->grab().toImage();
        const QList<QColor> colours = chart->seriesColours();
        const QRectF first = chart->categoryBand(0);
        QVERIFY(first.height() >= 30);
        const int third = qRound(first.width() / 3);
        const QList<int> counts = colourCounts(picture, first.toAlignedRect(), colours);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(counts[c] > (third - 2) * (first.height() * 0.7 - 2),
                     qPrintable(QString::number(counts[c])));
        const int middle = qRound(first.center().y());
        for (int c = 0; c < 3; ++c) {
            const QRect segment(qRound(first.left() + c * first.width() / 3) + 2, middle, third - 4, 1);
            QCOMPARE(colourCounts(picture, segment, colours)[c], segment.width());
        }
        const QList<int> second = colourCounts(picture, chart->categoryBand(1).toAlignedRect(), colours);
        QCOMPARE(second.mid(0, 2), (QList<int>{0, 0}));
        QVERIFY2(qAbs(second[2] - counts[2]) <= counts[2] / 20, qPrintable(QString::number(second[2])));
        QCOMPARE(colourCounts(picture, chart->categoryBand(2).toAlignedRect(), colours),
                 (QList<int>{0, 0, 0}));

        // A start after the end is refused and the result stays.
        typeDate(from, QDate(2025, 10, 13));
        click(&page, QStringLiteral("按钮_统计次数"));
        QCOMPARE(env.last().text, QStringLiteral("开始日期不能晚于结束日期，请重新选择！"));
        QCOMPARE(grid->rowCount(), 4);

        // The export names what is shown; the workbook holds the title, the period, the post and the counts.
        const QString xlsx = env.dir.filePath(QStringLiteral("counts.xlsx"));
        QString proposed;
        answerFileDialog(xlsx, &proposed);
        click(&page, QStringLiteral("按钮_导出次数"));
        QCOMPARE(env.last().text, QStringLiteral("值班次数统计已导出到：%1").arg(xlsx));
        QCOMPARE(proposed, QStringLiteral("值班次数统计_检验夜班_2025-10-04至2025-10-12.xlsx"));
        const SheetContent sheet = readSheet(xlsx);
        QCOMPARE(sheet.cells.value("A1"), QStringLiteral("检验科值班次数统计"));
        QCOMPARE(sheet.cells.value("A2"),
                 QStringLiteral("统计时间：2025年10月4日至2025年10月12日　　值班岗位：检验夜班"));
        QCOMPARE(sheet.cells.value("A3"), fairnessRuleText(true));
        QStringList lines;
        for (int r = 4; r <= 8; ++r) {
            QStringList cells;
            for (const char* c : {"A", "B", "C", "D", "E", "F"})
                cells << sheet.cells.value(QStringLiteral("%1%2").arg(QLatin1String(c)).arg(r));
            lines << cells.join(QLatin1Char(' '));
        }
        QCOMPARE(lines, (QStringList{"序号 姓名 值班次数 其中周末 其中节假日 与平均相差", "1 甲 3 1 1 1.7",
                                     "2 乙 1 0 1 -0.3", "3 丙 0 0 0 -1.3", "平均每人  1.3   "}));
        QVERIFY(sheet.numeric.value("C5"));
        QVERIFY(sheet.merges.contains(QStringLiteral("A1:F1")));

        // Excel itself reads the file: openpyxl, where the system Python has it.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys,openpyxl;ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                     "print(ws['B5'].value,ws['C5'].value,ws['F7'].value)"),
                      xlsx});
        if (python.waitForFinished(20000) && python.exitCode() == 0)
            QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                     QStringLiteral("甲 3 -1.3"));
        else
            qInfo("openpyxl not available: the workbook is read back by the test's own reader only");

        // A failed export says so and leaves nothing behind.
        QFile blocker(env.dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        answerFileDialog(blocker.fileName() + QStringLiteral("/counts.xlsx"), &proposed);
        click(&page, QStringLiteral("按钮_导出次数"));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("值班次数统计导出失败：")),
                 qPrintable(env.last().text));
        QCOMPARE(env.last().flag, int(MessageBox::Error));
    }

    // A chart of many people in a scroll area paints only the rows in sight, and they are the right ones:
    // each person's bar is as long as their count, down to the last person.
    void longChartPaintsTheRowsInSight() {
        constexpr int people = 1000;
        QStringList names;
        QList<QList<int>> values;
        for (int i = 0; i < people; ++i) {
            names << QStringLiteral("人员%1").arg(i);
            values.append({i % 10 + 1, 0, i % 2});
        }
        QScrollArea area;
        area.resize(500, 400);
        area.setWidgetResizable(true);
        auto* chart = new BarChart;
        chart->setSeries({{QStringLiteral("平日"), QColor(91, 155, 213)},
                          {QStringLiteral("周末"), QColor(237, 125, 49)},
                          {QStringLiteral("节假日"), QColor(192, 0, 0)}});
        chart->setData(names, values);
        chart->setMinimumHeight(90 + 30 * people);
        area.setWidget(chart);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(chart->ticks(), (AxisTicks{5, 15}));
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        const QList<QColor> colours = chart->seriesColours();
        const QImage seen = area.viewport()->grab().toImage();
        const QPoint offset = chart->mapTo(area.viewport(), QPoint(0, 0));
        const qreal unit = chart->categoryBand(0).width() / 15;
        int checked = 0;
        for (int i = 0; i < people; ++i) {
            const QRectF band = chart->categoryBand(i).translated(offset);
            if (band.top() < 0 || band.bottom() > seen.height())
                continue;
            const QRect line(band.toAlignedRect().left(), qRound(band.center().y()),
                             band.toAlignedRect().width(), 1);
            const QList<int> counts = colourCounts(seen, line, colours);
            QVERIFY2(qAbs(counts[0] - (i % 10 + 1) * unit) <= 2, qPrintable(names[i]));
            QVERIFY2(qAbs(counts[2] - (i % 2) * unit) <= 2, qPrintable(names[i]));
            ++checked;
        }
        QVERIFY(checked >= 8);
        // The last person is among them: the painted rows go to the end.
        QVERIFY(chart->categoryBand(people - 1).translated(offset).bottom() <= seen.height());
    }

    // A long chart scrolls under its value axis, which stays in sight at the foot of the page, its ticks
    // under the bars' scale; a short chart keeps the axis right under its last row.
    void chartAxisStaysInSight() {
        TestEnv env;
        QVERIFY(env.ready);
        constexpr int people = 40;
        {
            Database db(QStringLiteral("seed"));
            QVERIFY(db.open(Paths::database()));
            MasterDataStore store(db);
            for (int i = 1; i <= people; ++i) {
                StaffRecord s;
                s.name = QStringLiteral("人员%1").arg(i);
                s.onDuty = true;
                s.postIds = i <= 3 ? QStringLiteral("12") : QStringLiteral("1");
                int id = 0;
                QVERIFY(store.addStaff(s, &id));
                QVERIFY(
                    db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,1,?)"),
                            {QDate(2025, 1, 1).addDays(i).toString(Qt::ISODate), id}));
                if (i <= 3)
                    QVERIFY(db.exec(
                        QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,2,?)"),
                        {QDate(2025, 3, 1).addDays(i).toString(Qt::ISODate), id}));
            }
        }
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 10, 31); };
        Database db(QStringLiteral("page"));
        QVERIFY(db.open(context));
        FairnessPage page(db, context);
        // The page's room in the main window at 1366×768.
        page.resize(1178, 658);
        page.placeControls(1178, 658);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refresh();
        auto* chart = child<BarChart>(&page, QStringLiteral("图表_值班次数"));
        auto* area = child<QScrollArea>(&page, QStringLiteral("滚动框_值班次数图"));
        auto* axis = child<QWidget>(&page, QStringLiteral("图表_值班次数_数值轴"));
        QVERIFY(chart && area && axis);
        QCOMPARE(chart->categories().size(), people);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        const auto checkAxis = [&] {
            QVERIFY(axis->isVisible());
            QCOMPARE(axis->geometry().top(), area->geometry().bottom() + 1);
            QVERIFY(axis->geometry().bottom() < page.height());
            // Each tick stands where the chart puts that count: 0 at the bars' start, the top at their end.
            const QImage seen = axis->grab().toImage();
            const int dx = chart->mapTo(&page, QPoint(0, 0)).x() - axis->mapTo(&page, QPoint(0, 0)).x();
            const QRectF band = chart->categoryBand(0);
            for (const qreal x : {band.left(), band.right()})
                QCOMPARE(QColor(seen.pixel(int(std::floor(x)) + dx, 2)), QColor(214, 214, 214));
            int text = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    text += QColor(seen.pixel(x, y)).lightness() < 110;
            QVERIFY2(text > 40, "the numbers and the title are drawn");
        };
        checkAxis();
        // The last row ends the chart: nothing of the axis is left inside the scrolled part.
        QVERIFY(chart->height() - chart->categoryBand(people - 1).bottom() < 2);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        checkAxis();
        area->verticalScrollBar()->setValue(0);
        checkAxis();

        auto* post = child<QComboBox>(&page, QStringLiteral("组合框_统计岗位"));
        choosePost(post, post->itemText(post->findData(2)));
        click(&page, QStringLiteral("按钮_统计次数"));
        QCOMPARE(chart->categories().size(), 3);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        QCOMPARE(axis->geometry().top(), chart->mapTo(&page, QPoint(0, chart->height())).y());
        checkAxis();
    }

    // The navigation's item brings the page up, counted for this year so far.
    void openedFromTheMenu() {
        TestEnv env;
        QVERIFY(env.ready);
        seed();
        AppContext context = env.context();
        context.clock = [] { return QDate(2025, 10, 31); };
        MainWindow main(context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"))->setCurrentIndex(MainWindow::MoneyGroup);
        auto* list = child<QListWidget>(&main, QStringLiteral("菜单组_值班费统计"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("值班次数统计"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        auto* tabs = child<QTabWidget>(&main, QStringLiteral("高级选择夹_界面"));
        QCOMPARE(tabs->currentWidget(), main.fairnessPage());
        auto* grid = child<CellGrid>(main.fairnessPage(), QStringLiteral("高级表格_值班次数"));
        QCOMPARE(gridTexts(grid), (QStringList{"甲 6 1 2 +2", "乙 5 3 1 +1", "丁 4 1 1 0", "戊 1 1 0 -3"}));
        QVERIFY(grid->isVisible() && grid->width() > 300 && grid->height() > 100);
    }

    // A workbook that cannot be put in place leaves the file that was there as it was.
    void exportKeepsOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub"))); // a folder where the file should go
        FairnessTable table;
        table.rows.append({1, QStringLiteral("甲"), 2, 1, 0, 0});
        QString error;
        QVERIFY(!FairnessExport::toXlsx(
            table, {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("r")}, path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_MAIN(FairnessTest)
#include "tst_fairness.moc"
