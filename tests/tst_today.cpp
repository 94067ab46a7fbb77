#include "FaultSupport.h"
#include "TestSupport.h"
#include "ZipRead.h"
#include "core/backup/Backup.h"
#include "core/scheduling/IcsExport.h"
#include "core/scheduling/Lunar.h"
#include "core/storage/Clock.h"
#include "gui/money/FeePage.h"
#include "gui/money/PersonDutiesPage.h"
#include "gui/scheduling/TodayTable.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <libical/ical.h>
#include <memory>

namespace {
// An event read back from a calendar file by libical.
struct ParsedEvent {
    QString uid, summary, location, description;
    QDate start, end;
    bool allDay = false;
    int sequence = 0;
    bool cancelled = false;
    QDateTime modified; // invalid without LAST-MODIFIED
};
struct ParsedCalendar {
    bool valid = false;
    QString version, productId, name;
    QList<ParsedEvent> events;
};

QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

ParsedCalendar parseCalendar(const QByteArray& text) {
    ParsedCalendar out;
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> cal(icalparser_parse_string(text.constData()),
                                                                 icalcomponent_free);
    if (!cal || icalcomponent_isa(cal.get()) != ICAL_VCALENDAR_COMPONENT)
        return out;
    out.valid = icalcomponent_count_errors(cal.get()) == 0;
    out.version = QString::fromUtf8(
        icalproperty_get_version(icalcomponent_get_first_property(cal.get(), ICAL_VERSION_PROPERTY)));
    out.productId = QString::fromUtf8(
        icalproperty_get_prodid(icalcomponent_get_first_property(cal.get(), ICAL_PRODID_PROPERTY)));
    for (icalproperty* p = icalcomponent_get_first_property(cal.get(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(cal.get(), ICAL_X_PROPERTY))
        if (qstrcmp(icalproperty_get_x_name(p), "X-WR-CALNAME") == 0)
            out.name = QString::fromUtf8(icalproperty_get_x(p));
    for (icalcomponent* e = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
        ParsedEvent p;
        p.uid = QString::fromUtf8(icalcomponent_get_uid(e));
        p.summary = QString::fromUtf8(icalcomponent_get_summary(e));
        p.location = QString::fromUtf8(icalcomponent_get_location(e));
        p.description = QString::fromUtf8(icalcomponent_get_description(e));
        const icaltimetype start = icalcomponent_get_dtstart(e);
        p.start = dateOf(start);
        p.end = dateOf(icalcomponent_get_dtend(e));
        p.allDay = start.is_date == 1;
        p.sequence = icalcomponent_get_sequence(e);
        p.cancelled = icalcomponent_get_status(e) == ICAL_STATUS_CANCELLED;
        if (icalproperty* m = icalcomponent_get_first_property(e, ICAL_LASTMODIFIED_PROPERTY))
            p.modified =
                QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(icalproperty_get_lastmodified(m),
                                                                          icaltimezone_get_utc_timezone()),
                                              Qt::UTC);
        out.events << p;
    }
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void exec(const QString& sql) {
    Database db(QStringLiteral("seed"));
    QVERIFY(db.open(Paths::database()));
    QVERIFY2(db.exec(sql), qPrintable(db.lastError() + sql));
}

// Opens the drop-down, moves to the entry with the keys and takes it with Enter.
void chooseInCombo(QComboBox* combo, const QString& text) {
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

// Key by key, the characters outside ASCII too (as an input method delivers them).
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

// The next file dialog gets the path typed into its name field and Enter, once the dialog runs its own
// event loop: answered while it is still being shown, it would be opened again after the answer.
void answerFileDialog(const QString& path) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    const int level = QThread::currentThread()->loopLevel();
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path, level, ticks] {
        // A dialog that never takes the answer is closed unanswered, so the test fails instead of hanging.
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
            // A window manager activates a new dialog; the offscreen platform leaves that to the test.
            QApplication::setActiveWindow(dialog);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            typeText(name, path);
            // The completer's list of names would take the Enter.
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
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// What the fee statistics show for the person numbered `number`: post, days, per day, amount per line,
// and the person's total.
QStringList feeRowsOf(CellGrid* grid, int number) {
    QStringList out;
    for (int r = 1; r + 1 < grid->rowCount(); ++r) {
        int first = r;
        while (first > 1 && grid->text(first, 0).isEmpty())
            --first;
        if (grid->text(first, 0) != QString::number(number))
            continue;
        out << QStringList{grid->text(r, 2), grid->text(r, 3), grid->text(r, 4), grid->text(r, 5)}.join('|');
        if (r == first)
            out.prepend(QStringLiteral("total ") + grid->text(r, 6));
    }
    return out;
}

// The same from the person's page: its summary rows below the list of duties.
QStringList personRows(CellGrid* grid, int duties) {
    QStringList out;
    const int header = 1 + duties;
    const int total = grid->rowCount() - 2;
    out << QStringLiteral("total ") + grid->text(total, 4);
    for (int r = header + 1; r < total; ++r)
        out << QStringList{grid->text(r, 0), grid->text(r, 2), grid->text(r, 3), grid->text(r, 4)}.join('|');
    return out;
}
} // namespace

class TodayTest : public QObject {
    Q_OBJECT

    QDate m_today;

    AppContext context(const TestEnv& env) {
        AppContext c = env.context();
        c.unitName = QStringLiteral("人民医院检验科");
        c.clock = [this] { return m_today; };
        return c;
    }

    // Two people named 张三 told apart by their duty, and one with every character a calendar file escapes.
    static void seedPeople() {
        exec(QStringLiteral(
            "INSERT INTO 人员信息 (ID,姓名,职务) VALUES (1,'张三','主管技师'),(2,'张三','技师'),"
            "(3,'李,\"四\";\n小','')"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=25.5, 奖金提取=10 WHERE ID=1"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=50, 奖金提取=5 WHERE ID=2"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=40, 奖金提取=0 WHERE ID=3"));
    }

private slots:
    void init() {
        m_today = QDate(2026, 3, 15);
        Clock::setToday(m_today);
    }
    void cleanup() { Clock::setToday({}); }

    void todayAndTomorrow() {
        TestEnv env;
        QVERIFY(env.ready);
        seedPeople();
        exec(QStringLiteral("INSERT INTO 人员信息 (ID,姓名) VALUES (4,'王五')"));
        exec(QStringLiteral("UPDATE 值班岗位 SET 启用否=0 WHERE ID=5"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-03-15',1,1),('2026-03-16',1,2),('2026-03-16',2,3),('2026-03-15',3,4),"
                            "('2026-03-15',7,1),('2026-03-14',2,1),('2026-03-17',4,1),('2026-03-15',5,2)"));
        exec(QStringLiteral("DELETE FROM 人员信息 WHERE ID=4"));

        Database db(QStringLiteral("today"));
        QVERIFY(db.open(Paths::database()));
        TodayTable table(db, context(env));
        table.setHolidayLookup(
            [](const QDate& d) { return d == QDate(2026, 3, 16) ? QStringLiteral("测试节") : QString(); });
        table.resize(560, table.preferredHeight());
        table.show();
        auto* grid = child<CellGrid>(&table, QStringLiteral("高级表格_今日值班"));
        // Enabled posts 1, 2, 3, 4 and 6; the disabled 5 and 7 stay out even with records.
        const QStringList expected[6] = {
            {QStringLiteral("值班岗位"), QStringLiteral("今天 3月15日 星期日"),
             QStringLiteral("明天 3月16日 星期一 测试节")},
            {QStringLiteral("检验夜班"), QStringLiteral("张三（ID 1）"), QStringLiteral("张三（ID 2）")},
            {QStringLiteral("急诊检验"), QStringLiteral("未排班"), QStringLiteral("李,\"四\";\n小")},
            {QStringLiteral("微生物值班"), QStringLiteral("（人员已删除）"), QStringLiteral("未排班")},
            {QStringLiteral("输血科值班"), QStringLiteral("未排班"), QStringLiteral("未排班")},
            {QStringLiteral("节假日值班"), QStringLiteral("未排班"), QStringLiteral("未排班")},
        };
        QCOMPARE(grid->rowCount(), 6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(grid->text(r, c), expected[r][c]);
        // The two 张三 are different people: the grid carries their IDs.
        QCOMPARE(grid->item(1, 1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(grid->item(1, 2)->data(Qt::UserRole).toInt(), 2);
        QCOMPARE(grid->item(5, 0)->data(Qt::UserRole).toInt(), 6);

        // A write elsewhere shows after refresh().
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2026-03-15',4,2)"));
        table.refresh();
        QCOMPARE(grid->text(4, 1), QStringLiteral("张三（ID 2）"));

        // Nothing changes while the day holds; past midnight the day check turns the table over.
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES ('2026-03-15',6,2)"));
        table.refreshIfDayChanged();
        QCOMPARE(grid->text(5, 1), QStringLiteral("未排班"));
        m_today = m_today.addDays(1);
        table.refreshIfDayChanged();
        QCOMPARE(table.shownDay(), QDate(2026, 3, 16));
        QCOMPARE(grid->text(0, 1), QStringLiteral("今天 3月16日 星期一 测试节"));
        QCOMPARE(grid->text(0, 2), QStringLiteral("明天 3月17日 星期二"));
        QCOMPARE(grid->item(1, 1)->data(Qt::UserRole).toInt(), 2);
        QCOMPARE(grid->text(4, 2), QStringLiteral("张三（ID 1）"));
    }

    void personDutiesAreTheFeeFigures_data() {
        QTest::addColumn<QString>("personText");
        QTest::addColumn<QString>("period");    // radio of the person page
        QTest::addColumn<QString>("feePeriod"); // radio of the fee statistics for the same days
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>(
            "feeNumber"); // the person's 序号 in the fee statistics: by ID among those on duty

        QTest::newRow("this month, fee")
            << "张三（主管技师）"
            << "单选框_本月值班"
            << "单选框_本月" << QDate() << QDate() << "统计值班费"
            << "张三（主管技师）〖2026年3月〗共值班4天，值班费共计：￥126.5"
            << QStringList{"2026年3月1日", "2026年3月2日", "2026年3月3日", "2026年3月31日"} << 1;
        QTest::newRow("next month, bonus")
            << "张三（主管技师）"
            << "单选框_下月值班"
            << "单选框_自定义" << QDate(2026, 4, 1) << QDate(2026, 4, 30) << "统计奖金补助"
            << "张三（主管技师）〖2026年4月〗共值班3天，奖金补助共计：￥15"
            << QStringList{"2026年4月1日", "2026年4月2日", "2026年4月30日"} << 1;
        QTest::newRow("custom range, both ends count, both amounts")
            << "张三（主管技师）"
            << "单选框_自定义值班"
            << "单选框_自定义" << QDate(2026, 3, 2) << QDate(2026, 4, 1) << "二者合并统计"
            << "张三（主管技师）〖2026-3-2→2026-4-1〗共值班4天，值班费和奖金补助共计：￥181"
            << QStringList{"2026年3月2日", "2026年3月3日", "2026年3月31日", "2026年4月1日"} << 1;
        QTest::newRow("this year, the other 张三") << "张三（技师）"
                                                   << "单选框_今年值班"
                                                   << "单选框_今年" << QDate() << QDate() << "统计值班费"
                                                   << "张三（技师）今年〖2026年〗共值班2天，值班费共计：￥51"
                                                   << QStringList{"2026年3月5日", "2026年4月3日"} << 2;
        QTest::newRow("no duties: an empty list, not an error")
            << "李,\"四\";\n小"
            << "单选框_本月值班"
            << "单选框_本月" << QDate() << QDate() << "统计值班费"
            << "李,\"四\";\n小〖2026年3月〗共值班0天，值班费共计：￥0" << QStringList{} << 0;
    }
    void personDutiesAreTheFeeFigures() {
        QFETCH(QString, personText);
        QFETCH(QString, period);
        QFETCH(QString, feePeriod);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QFETCH(QStringList, dates);
        QFETCH(int, feeNumber);
        TestEnv env;
        seedPeople();
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-03-01',1,1),('2026-03-02',1,1),('2026-03-31',1,1),('2026-03-03',2,1),"
                            "('2026-04-01',2,1),('2026-04-02',1,1),('2026-04-30',3,1),('2026-02-28',1,1),"
                            "('2025-12-31',1,1),('2026-03-05',1,2),('2026-04-03',1,2),('2026-05-01',1,3)"));
        Database db(QStringLiteral("person"));
        QVERIFY(db.open(Paths::database()));
        PersonDutiesPage page(db, context(env));
        page.resize(1000, 600);
        page.placeControls(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* people = child<QComboBox>(&page, QStringLiteral("组合框_值班人员"));
        QCOMPARE(people->count(), 3);
        QCOMPARE(people->itemText(0), QStringLiteral("张三（主管技师）"));
        QCOMPARE(people->itemText(1), QStringLiteral("张三（技师）"));

        chooseInCombo(people, personText);
        click(&page, period);
        if (from.isValid()) {
            typeDate(child<QDateEdit>(&page, QStringLiteral("日期框_开始")), from);
            typeDate(child<QDateEdit>(&page, QStringLiteral("日期框_结束")), to);
        }
        chooseInCombo(child<QComboBox>(&page, QStringLiteral("组合框_统计方式")), mode);
        click(&page, QStringLiteral("按钮_查询人员值班"));
        QCOMPARE(child<QLabel>(&page, QStringLiteral("标签_人员值班提示"))->text(), label);

        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_人员值班"));
        for (int i = 0; i < dates.size(); ++i) {
            const QDate d = QDate::fromString(dates[i], QStringLiteral("yyyy年M月d日"));
            QCOMPARE(grid->text(1 + i, 1), dates[i]);
            QCOMPARE(grid->text(1 + i, 2), QLocale(QLocale::Chinese).dayName(d.dayOfWeek()));
            QCOMPARE(grid->text(1 + i, 3), lunarDateText(d, QStringLiteral("%M%D")));
            QVERIFY(!grid->text(1 + i, 3).isEmpty());
        }
        QCOMPARE(grid->text(1 + dates.size(), 0), QStringLiteral("值班岗位"));

        // The fee statistics for the same days and the same amounts, driven the same way.
        FeePage fees(db, env.context());
        fees.resize(1000, 600);
        fees.placeControls(1000, 600);
        fees.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fees));
        click(&fees, feePeriod);
        if (from.isValid()) {
            typeDate(child<QDateEdit>(&fees, QStringLiteral("日期框1")), from);
            typeDate(child<QDateEdit>(&fees, QStringLiteral("日期框2")), to);
        }
        click(&fees, QStringLiteral("单选框_") + mode);
        click(&fees, QStringLiteral("按钮_计算值班劳务费"));
        auto* feeGrid = child<CellGrid>(&fees, QStringLiteral("高级表格_分配"));
        const QStringList mine = personRows(grid, dates.size());
        if (feeNumber == 0) {
            QCOMPARE(mine, QStringList{QStringLiteral("total 0")});
            QCOMPARE(grid->text(grid->rowCount() - 1, 0), QStringLiteral("人民币：零"));
            QVERIFY(feeGrid->findItems(personText, Qt::MatchExactly).isEmpty());
        } else {
            QCOMPARE(mine, feeRowsOf(feeGrid, feeNumber));
        }
    }

    // What each calendar last published decides each event's SEQUENCE and whether it is cancelled: a
    // view-only export records nothing, events outside the period are left alone, and a restore keeps
    // what the phones were given rather than going back to the copy's record of it.
    void calendarRevisionsFollowWhatWasPublished() {
        TestEnv env;
        seedPeople();
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-04-05',3,3),('2026-04-06',1,3)"));
        const QDate from(2026, 4, 1), to(2026, 4, 30);
        const auto publish = [&](int hour, bool record, QDate last = QDate(2026, 4, 30)) {
            Database db(QStringLiteral("calendar"));
            if (!db.open(Paths::database()))
                return ParsedCalendar{};
            DutyStore duties(db);
            IcsExport::Options options;
            options.stamp = QDateTime(QDate(2026, 4, 1), QTime(hour, 0), Qt::UTC);
            const IcsExport::Publication p =
                IcsExport::publish(db, 3, from, last, duties.dutiesInPeriod(from, last, 3), options, record);
            return p.error.isEmpty() ? parseCalendar(p.text) : ParsedCalendar{};
        };
        const auto at = [](int hour) { return QDateTime(QDate(2026, 4, 1), QTime(hour, 0), Qt::UTC); };
        const auto state = [](const ParsedCalendar& c) {
            QStringList out;
            for (const ParsedEvent& e : c.events)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(e.start.toString(Qt::ISODate))
                           .arg(e.sequence)
                           .arg(e.cancelled ? QStringLiteral("取消") : QStringLiteral("有效"))
                           .arg(e.modified.time().hour());
            return out;
        };

        QCOMPARE(state(publish(1, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 0 有效 1"}));
        QCOMPARE(state(publish(2, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 0 有效 1"}));
        exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=1 WHERE 日期='2026-04-06'"));
        // A view-only session's file is right, and leaves the record as it was.
        QCOMPARE(state(publish(3, false)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 1 取消 3"}));
        QCOMPARE(state(publish(4, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 1 取消 4"}));
        // Cancelled once, it stays so without a new SEQUENCE, for a phone that missed the last file.
        QCOMPARE(state(publish(5, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 1 取消 4"}));
        // A shorter period says nothing of the days beyond it and changes nothing recorded for them.
        QCOMPARE(state(publish(6, true, QDate(2026, 4, 5))), (QStringList{"2026-04-05 0 有效 1"}));

        const QString copy = env.dir.filePath(QStringLiteral("copy.mdb"));
        QString error;
        QVERIFY2(Backup::write(Paths::database(), copy, &error), qPrintable(error));
        exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=3 WHERE 日期='2026-04-06'"));
        QCOMPARE(state(publish(7, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 2 有效 7"}));
        // The copy gives 6 April back to 张三; the phones hold SEQUENCE 2, so the cancel goes out as 3.
        const Backup::Restored r = Backup::restore(env.context(), copy, at(8));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(state(publish(9, true)), (QStringList{"2026-04-05 0 有效 1", "2026-04-06 3 取消 9"}));
    }

    void calendarFileFromLibical() {
        const QList<DutyRecord> duties = {
            // A Windows line break, an old Mac one and a control character a calendar file may not hold.
            {QDate(2026, 4, 5), 3, QStringLiteral("微生物,值班;\"甲\"\\乙\a"), 3,
             QStringLiteral("李,\"四\";\r\n小\r五")},
            {QDate(2026, 4, 6), 1, QStringLiteral("检验夜班"), 1, QStringLiteral("张三")},
            // A post named for its duty is not called "…值班值班"; a namesake is told by the ID.
            {QDate(2026, 4, 7), 2, QStringLiteral("微生物值班"), 7, QStringLiteral("张三")},
        };
        IcsExport::Options options;
        options.unitName =
            QStringLiteral("某某市第一人民医院;检验科,门诊楼\n"
                           "一楼东侧走廊尽头的值班室这是一段很长而且没有标点的地点名称用来检查折行");
        // Long enough to be folded, with the characters TEXT escapes.
        options.calendarName =
            QStringLiteral("检验科,门诊;全科室\\值班日历（二〇二六年四月至二〇二六年十二月,含节假日）");
        options.stamp = QDateTime(QDate(2026, 3, 15), QTime(8, 0), Qt::UTC);
        options.namesInSummary = true;
        options.sharedNames = {QStringLiteral("张三")};
        const QByteArray text = IcsExport::calendarText(duties, options);

        // What the RFC asks of the text itself: CRLF lines of at most 75 octets, no character cut in two,
        // and commas, semicolons, backslashes and line breaks escaped.
        QVERIFY(text.endsWith("END:VCALENDAR\r\n"));
        for (const QByteArray& line : text.split('\n')) {
            QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() <= 76, line.constData());
            for (int i = 0; i + 1 < line.size(); ++i)
                QVERIFY2(uchar(line[i]) >= 0x20 || line[i] == '\t', line.constData());
            QVERIFY(!line.isEmpty() ? (uchar(line[line.startsWith(' ') ? 1 : 0]) & 0xC0) != 0x80 : true);
        }
        QByteArray unfolded = text;
        unfolded.replace("\r\n ", "");
        QVERIFY2(
            unfolded.contains("SUMMARY:微生物\\,值班\\;\"甲\"\\\\乙值班（李\\,\"四\"\\;\\n小\\n五）\r\n"),
            unfolded.constData());
        QVERIFY2(
            unfolded.contains(
                "\r\nX-WR-CALNAME:检验科\\,门诊\\;全科室\\\\值班日历（二〇二六年四月至二〇二六年十二月\\,"
                "含节假日）\r\n"),
            unfolded.constData());
        QVERIFY(!text.contains(
            "X-WR-CALNAME:检验科\\,门诊\\;全科室\\\\值班日历（二〇二六年四月至二〇二六年十二月\\,"));
        QVERIFY(unfolded.contains("DTSTART;VALUE=DATE:20260405\r\n"));
        QVERIFY(unfolded.contains("DTEND;VALUE=DATE:20260406\r\n"));
        QVERIFY(unfolded.contains("DTSTAMP:20260315T080000Z\r\n"));
        QVERIFY(unfolded.contains("LOCATION:某某市第一人民医院\\;检验科\\,门诊楼\\n一楼"));

        const ParsedCalendar cal = parseCalendar(text);
        QVERIFY(cal.valid);
        QCOMPARE(cal.version, QStringLiteral("2.0"));
        QVERIFY(!cal.productId.isEmpty());
        QCOMPARE(cal.name, options.calendarName);
        QCOMPARE(cal.events.size(), 3);
        const ParsedEvent& e = cal.events[0];
        QCOMPARE(e.summary, QStringLiteral("微生物,值班;\"甲\"\\乙值班（李,\"四\";\n小\n五）"));
        QCOMPARE(cal.events[1].summary, QStringLiteral("检验夜班值班（张三（ID 1））"));
        QCOMPARE(cal.events[2].summary, QStringLiteral("微生物值班（张三（ID 7））"));
        QVERIFY(cal.events[2].description.startsWith(QStringLiteral("值班人员：张三（ID 7）\n")));
        QCOMPARE(e.location, options.unitName);
        QCOMPARE(e.description, QStringLiteral("值班人员：李,\"四\";\n小\n五\n农历：") +
                                    lunarDateText(QDate(2026, 4, 5), QStringLiteral("%M%D")));
        QVERIFY(e.allDay);
        QCOMPARE(e.start, QDate(2026, 4, 5));
        QCOMPARE(e.end, QDate(2026, 4, 6));
        QCOMPARE(e.uid, IcsExport::eventUid(3, QDate(2026, 4, 5)));
        QVERIFY(e.uid.startsWith(QStringLiteral("zbgl-3-20260405@")));

        // A later export, at another time, after the unit's name was corrected and with another person on
        // the day, keeps every UID: an import updates the events instead of adding them again.
        IcsExport::Options later = options;
        later.stamp = later.stamp.addDays(20);
        later.unitName = QStringLiteral("某某市第一人民医院检验科");
        QList<DutyRecord> changed = duties;
        changed[1].staffId = 4;
        changed[1].staffName = QStringLiteral("王五");
        const ParsedCalendar again = parseCalendar(IcsExport::calendarText(changed, later));
        QCOMPARE(again.events.size(), 3);
        QCOMPARE(again.events[0].location, later.unitName);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(again.events[i].uid, cal.events[i].uid);
        QCOMPARE(QSet<QString>({e.uid, cal.events[1].uid, cal.events[2].uid}).size(), 3);

        // No duties: still a whole calendar, without events.
        const ParsedCalendar empty = parseCalendar(IcsExport::calendarText(QList<DutyRecord>{}, options));
        QVERIFY(empty.valid);
        QCOMPARE(empty.version, QStringLiteral("2.0"));
        QCOMPARE(empty.events.size(), 0);

        // A file that cannot be written says so and leaves nothing behind.
        QTemporaryDir dir;
        QString error;
        const QString missing = dir.filePath(QStringLiteral("没有的文件夹/日历.ics"));
        QVERIFY(!IcsExport::writeFile(missing, text, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
        const QString good = dir.filePath(QStringLiteral("日历.ics"));
        QVERIFY(IcsExport::writeFile(good, text, &error));
        QCOMPARE(readFile(good), text);
    }

    // On a full disk the calendar is not written, the old file stays whole and the failure is told.
    void calendarOnFullDisk() {
        QTemporaryDir top;
        const QString disk = top.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        Mounts mounts;
        if (!mounts.tmpfs(disk, 64 * 1024))
            QSKIP("no right to mount a small tmpfs here");
        const QList<DutyRecord> one = {
            {QDate(2026, 4, 6), 1, QStringLiteral("检验夜班"), 1, QStringLiteral("张三")}};
        QList<DutyRecord> many;
        for (int i = 0; i < 400; ++i)
            many.append(
                {QDate(2026, 1, 1).addDays(i), 1, QStringLiteral("检验夜班"), 1, QStringLiteral("张三")});
        const QString path = disk + QStringLiteral("/日历.ics");
        QString error;
        const QByteArray old = IcsExport::calendarText(one, {});
        QVERIFY2(IcsExport::writeFile(path, old, &error), qPrintable(error));
        QFile filler(disk + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QVERIFY(!IcsExport::writeFile(path, IcsExport::calendarText(many, {}), &error));
        QVERIFY2(error.contains(QStringLiteral("磁盘")), qPrintable(error));
        QCOMPARE(readFile(path), old);
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // Nothing to write never replaces a good file.
        QVERIFY(!IcsExport::writeFile(path, QByteArray(), &error));
        QCOMPARE(readFile(path), old);
    }

    void exportFromThePage() {
        TestEnv env;
        seedPeople();
        exec(QStringLiteral("UPDATE 值班岗位 SET 值班岗位='微生物,值班;\"甲\"' WHERE ID=3"));
        exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES "
                            "('2026-04-05',3,3),('2026-04-06',1,3),('2026-04-06',2,1),('2026-03-20',1,3),"
                            "('2026-05-01',1,3)"));
        Database db(QStringLiteral("person"));
        QVERIFY(db.open(Paths::database()));
        PersonDutiesPage page(db, context(env));
        page.resize(1000, 600);
        page.placeControls(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString li = QStringLiteral("李,\"四\";\n小");
        chooseInCombo(child<QComboBox>(&page, QStringLiteral("组合框_值班人员")), li);
        click(&page, QStringLiteral("单选框_下月值班"));

        // The name typed without its ending gets ".ics".
        answerFileDialog(env.dir.filePath(QStringLiteral("li")));
        click(&page, QStringLiteral("按钮_导出日历"));
        const QString first = env.dir.filePath(QStringLiteral("li.ics"));
        QCOMPARE(env.last().text.section(QLatin1Char('\n'), 0, 1),
                 QStringLiteral("日历已导出到：%1\n共2次值班。").arg(first));
        ParsedCalendar cal = parseCalendar(readFile(first));
        QVERIFY(cal.valid);
        QCOMPARE(cal.events.size(), 2);
        QCOMPARE(cal.events[0].summary, QStringLiteral("微生物,值班;\"甲\"值班"));
        QCOMPARE(cal.events[0].location, QStringLiteral("人民医院检验科"));
        QVERIFY(cal.events[0].description.startsWith(QStringLiteral("值班人员：") + li));
        QCOMPARE(cal.events[1].summary, QStringLiteral("检验夜班值班"));
        QCOMPARE(cal.events[1].start, QDate(2026, 4, 6));

        // The day of 6 April goes to 张三: 李四's next file no longer has it, and the day keeps its UID
        // in the department's file, so an import replaces the event.
        exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=1 WHERE 日期='2026-04-06' AND 值班岗位ID=1"));
        // 李四's next file cancels it, so that importing it takes the day out of his phone.
        answerFileDialog(env.dir.filePath(QStringLiteral("li2.ics")));
        click(&page, QStringLiteral("按钮_导出日历"));
        QVERIFY2(
            env.last().text.contains(QStringLiteral("共1次值班。")) &&
                env.last().text.endsWith(QStringLiteral("另有1次值班已取消或换人，导入后会从日历中去掉。")),
            qPrintable(env.last().text));
        const ParsedCalendar after = parseCalendar(readFile(env.dir.filePath(QStringLiteral("li2.ics"))));
        QVERIFY(after.valid);
        QCOMPARE(after.events.size(), 2);
        QCOMPARE(after.events[0].uid, cal.events[0].uid);
        QVERIFY(!after.events[0].cancelled);
        QCOMPARE(after.events[0].sequence, 0);
        QCOMPARE(after.events[0].modified, cal.events[0].modified);
        QCOMPARE(after.events[1].uid, cal.events[1].uid);
        QVERIFY(after.events[1].cancelled);
        QCOMPARE(after.events[1].sequence, 1);
        QCOMPARE(after.events[1].summary, QStringLiteral("检验夜班值班"));
        QVERIFY(after.events[1].modified >= cal.events[1].modified);

        click(&page, QStringLiteral("复选框_全科室日历"));
        QVERIFY(child<QCheckBox>(&page, QStringLiteral("复选框_全科室日历"))->isChecked());
        answerFileDialog(env.dir.filePath(QStringLiteral("all.ics")));
        click(&page, QStringLiteral("按钮_导出日历"));
        const ParsedCalendar all = parseCalendar(readFile(env.dir.filePath(QStringLiteral("all.ics"))));
        QCOMPARE(all.events.size(), 3);
        QCOMPARE(all.events[1].uid, cal.events[1].uid);
        // Two people are called 张三: the department's calendar tells them apart.
        QCOMPARE(all.events[1].summary, QStringLiteral("检验夜班值班（张三（ID 1））"));
        // Another person on 5 April: the department's next file carries that event with a higher SEQUENCE,
        // the others as they were.
        exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=1 WHERE 日期='2026-04-05' AND 值班岗位ID=3"));
        answerFileDialog(env.dir.filePath(QStringLiteral("all2.ics")));
        click(&page, QStringLiteral("按钮_导出日历"));
        const ParsedCalendar all2 = parseCalendar(readFile(env.dir.filePath(QStringLiteral("all2.ics"))));
        QCOMPARE(all2.events.size(), 3);
        QCOMPARE(all2.events[0].uid, all.events[0].uid);
        QCOMPARE(all2.events[0].sequence, 1);
        QVERIFY(all2.events[0].summary.contains(QStringLiteral("张三（ID 1）")));
        QCOMPARE(all2.events[1].sequence, 0);
        QCOMPARE(all2.events[2].sequence, 0);
        QVERIFY(!all2.events[0].cancelled && !all2.events[1].cancelled && !all2.events[2].cancelled);

        // A month without duties gives a valid file without events.
        click(&page, QStringLiteral("复选框_全科室日历"));
        chooseInCombo(child<QComboBox>(&page, QStringLiteral("组合框_值班人员")),
                      QStringLiteral("张三（技师）"));
        answerFileDialog(env.dir.filePath(QStringLiteral("none.ics")));
        click(&page, QStringLiteral("按钮_导出日历"));
        QVERIFY(env.last().text.contains(QStringLiteral("共0次值班")));
        const ParsedCalendar none = parseCalendar(readFile(env.dir.filePath(QStringLiteral("none.ics"))));
        QVERIFY(none.valid);
        QCOMPARE(none.events.size(), 0);

        // Excel: the list and the sums as the page shows them.
        chooseInCombo(child<QComboBox>(&page, QStringLiteral("组合框_值班人员")), li);
        click(&page, QStringLiteral("单选框_本月值班"));
        click(&page, QStringLiteral("按钮_查询人员值班"));
        answerFileDialog(env.dir.filePath(QStringLiteral("li.xlsx")));
        click(&page, QStringLiteral("按钮_导出人员值班"));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("表格已导出到：")), qPrintable(env.last().text));
        const QString strings = QString::fromUtf8(
            zipMember(env.dir.filePath(QStringLiteral("li.xlsx")), QStringLiteral("xl/sharedStrings.xml")));
        QVERIFY(strings.contains(QStringLiteral("2026年3月20日")));
        QVERIFY(strings.contains(QStringLiteral("人民币：贰拾伍元伍角整")));
        QVERIFY(page.printHtml().contains(QStringLiteral("2026年3月20日")));
    }
};

QTEST_MAIN(TodayTest)
#include "tst_today.moc"
