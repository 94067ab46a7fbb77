/*
 * Qt Test suite for one department written from two places at once, run either against a shared
 * SQLite file or against a server. Each test builds its own TestEnv, seeds data through a separate
 * Database connection, then opens stores or windows on another connection. Stores are handed the
 * state a window read along with the change; when the stored row no longer matches it, the write
 * is refused, changedElsewhere() is set and the message names the current value. Outage makes
 * reads fail on purpose. MessageBox::setHandler or env.answers script the user's reply to each
 * "读取…失败" question, and checks then read env.shown, widget contents and the 操作记录 row count.
 */
#include "TestSupport.h"
#include "core/accounts/AccountStore.h"
#include "core/history/History.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "gui/accounts/UsersWindow.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/masterdata/HolidaysWindow.h"
#include "gui/masterdata/LeaveWindow.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/money/FeePage.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/widgets/ReadRetry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {
// One of the windows whose first reads the tests watch, by the short name their rows give.
std::unique_ptr<QWidget> openWindow(const QString& window, const AppContext& context) {
    // Building the window is what runs its first reads, since the failed-read test sees its
    // question before show(). Callers therefore count statements or catch messages around this one
    // call.
    if (window == QStringLiteral("staff"))
        return std::make_unique<StaffWindow>(context);
    if (window == QStringLiteral("leave"))
        return std::make_unique<LeaveWindow>(context);
    if (window == QStringLiteral("users"))
        return std::make_unique<UsersWindow>(context);
    // The holidays window is given the year of the context's today().
    if (window == QStringLiteral("holidays"))
        return std::make_unique<HolidaysWindow>(context, context.today().year());
    if (window == QStringLiteral("settings"))
        return std::make_unique<DutySettingsWindow>(context, QStringLiteral("值班岗位设置"),
                                                    DutySettingsWindow::Page(0));
    // Any other name, such as "main" in the statement-count rows, falls through to the main
    // window.
    return std::make_unique<MainWindow>(context);
}
} // namespace

// Two writers on one department: two programs on one file, or two computers on one server. A write made
// against what a window read is refused when someone else changed it meanwhile, and says what it holds
// now; a user made 查看 elsewhere writes no more; a read that failed is said, never shown as empty data.
class TwoWritersTest : public QObject {
    Q_OBJECT

    static QVariant scalar(Database& db, const QString& sql, const QVariantList& binds = {}) {
        // Returns the first value of a query; the tests use it only for count(*) on 操作记录 before
        // and after a write.
        return db.value(sql, binds);
    }

    // The click focuses the editor, and Ctrl+A then Delete clear what it held, so the result is
    // only the typed text and not the old text with the new added to it.
    static void typeInto(QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeKeyByKey(edit, text);
    }

    // onDuty is true exactly when posts is non-empty, and postIds takes the posts text unchanged.
    // The result is the new id, or 0 when addStaff fails, in which case the error is logged, so
    // callers check for a value above 0.
    static int addPerson(Database& db, const QString& name, double coefficient, const QString& posts) {
        StaffRecord s;
        s.name = name;
        s.coefficient = coefficient;
        s.onDuty = !posts.isEmpty();
        s.postIds = posts;
        int id = 0;
        if (!MasterDataStore(db).addStaff(s, &id))
            qWarning("seed: %s", qPrintable(db.lastError()));
        return id;
    }

    // A copy of the environment's context with only userName replaced, so windows built from it
    // act as that account.
    static AppContext asUser(const TestEnv& env, const QString& user) {
        AppContext c = env.context();
        c.userName = user;
        return c;
    }

    // Makes every read of the department fail for real, until release(): on the file another program holds
    // its exclusive lock (reads wait the busy timeout, then fail); on the server the database takes no
    // connections and the open ones are ended.
    class Outage {
    public:
        explicit Outage(TestEnv& env) : m_env(env) {}
        // Releasing in the destructor matters because a failing QVERIFY returns from the test
        // early; without it the file would stay locked, or the database closed to connections, for
        // the tests after it.
        ~Outage() { release(); }
        bool start() {
            // Connections are refused first and only then are the open sessions ended, so an ended
            // client cannot get straight back in. The outage counts as on only when both admin
            // statements succeed.
            if (testOnServer()) {
                const QString name = m_env.server->settings.name;
                m_on = m_env.server->admin(
                           QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(name)) &&
                       m_env.server->admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                          "pg_stat_activity WHERE datname='%1'")
                                               .arg(name));
                return m_on;
            }
            // A raw sqlite3 handle is used outside the Database class, so it acts like another
            // program holding the file. It opens with READWRITE and no CREATE flag, so a missing
            // file makes start() fail instead of creating an empty database.
            m_on = sqlite3_open_v2(Paths::database().toUtf8().constData(), &m_holder, SQLITE_OPEN_READWRITE,
                                   nullptr) == SQLITE_OK &&
                   sqlite3_exec(m_holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            // sqlite3_open_v2 can hand back a handle even when opening fails, and BEGIN EXCLUSIVE
            // can fail on an open handle, so the handle is closed and cleared in both cases.
            if (!m_on) {
                sqlite3_close(m_holder);
                m_holder = nullptr;
            }
            return m_on;
        }
        void release() {
            // m_on is cleared before any cleanup, so a second call does nothing; the handlers
            // below release mid-test and the destructor then calls release again.
            if (!m_on)
                return;
            m_on = false;
            // Only new connections are allowed again; the sessions ended in start() stay ended.
            if (testOnServer()) {
                m_env.server->admin(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true")
                                        .arg(m_env.server->settings.name));
                return;
            }
            // Nothing was written inside the exclusive transaction, so ROLLBACK just drops the
            // lock before the handle is closed.
            sqlite3_exec(m_holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_holder);
            m_holder = nullptr;
        }

    private:
        // A reference to the test's environment, which must outlive the Outage; both tests keep it
        // as a local declared earlier.
        TestEnv& m_env;
        // In the file case, the handle that holds the exclusive transaction; null on the server
        // and whenever no outage is in force.
        sqlite3* m_holder = nullptr;
        // True only while an outage is in force; release() checks it so the cleanup runs at most
        // once.
        bool m_on = false;
    };

private slots:
    // One window read a row; another connection changed it and committed; the window's write, made against
    // what it read, is refused, names what the row holds now, and the other change stays.
    void staleWriteIsRefused_data() {
        // kind selects one branch of the test below, and stored is compared with the text that
        // branch builds into now.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");  // what the refusal names
        QTest::addColumn<QString>("stored"); // what is stored afterwards
        // "1.7|" is the coefficient, then "|", then an empty title. It means the other writer's
        // 1.7 stands and the refused 主管技师 was not written.
        QTest::newRow("staff") << "staff"
                               << "系数 1.6 → 1.7"
                               << "1.7|";
        // Same shape as the staff row: fee 120 from the other writer, and empty notes because
        // 交接班签字 was refused.
        QTest::newRow("post") << "post"
                              << "值班费用：30 → 120"
                              << "120|";
        // The other writer's reversed order stands, not the single name the refused write would
        // have saved.
        QTest::newRow("order") << "order"
                               << "王五→李娜"
                               << "王五→李娜";
        QTest::newRow("unit name") << "unit"
                                   << "检验医学科"
                                   << "检验医学科";
        // Kind, end date and note joined by spaces; the trailing space is the empty note, since
        // 回老家 was refused.
        QTest::newRow("leave change") << "leave"
                                      << "病假"
                                      << "病假 2027-04-10 ";
        // The refused deletion leaves the entry in place, carrying the other writer's change.
        QTest::newRow("leave deletion") << "leaveDelete"
                                        << "病假"
                                        << "病假 2027-04-10 ";
        QTest::newRow("holiday mark") << "holiday"
                                      << "休 劳动节"
                                      << "休 劳动节";
        // Both writers set the same flag to true, and the second is still refused because what it
        // read (not an administrator) no longer holds.
        QTest::newRow("user role") << "user"
                                   << "管理员"
                                   << "管理员";
    }
    void staleWriteIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QFETCH(QString, stored);
        TestEnv env;
        QVERIFY(env.ready);
        // Two named connections on one context play the two programs or computers; each store
        // below is bound to one of them.
        Database first(QStringLiteral("first"));
        Database second(QStringLiteral("second"));
        QVERIFY(first.open(env.context()) && second.open(env.context()));
        // Setting the fee to 30 first makes the post refusal read "30 → 120".
        QVERIFY(second.exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=30 WHERE ID=1")));
        const int li = addPerson(second, QStringLiteral("李娜"), 1.6, QStringLiteral("1"));
        const int wang = addPerson(second, QStringLiteral("王五"), 1, QStringLiteral("1"));
        QVERIFY(li > 0 && wang > 0);
        const QString liId = QString::number(li);
        const QString both = QStringLiteral("%1→%2").arg(li).arg(wang);
        // Rotation 1 starts as 李娜→王五, stored both as names and as ids in the form "li→wang".
        QVERIFY(MasterDataStore(second).saveRotation(1, QStringLiteral("李娜→王五"), both));
        LeaveEntry leave{0, li, {}, QDate(2027, 4, 1), QDate(2027, 4, 3), QStringLiteral("事假"), {}};
        QString refused;
        QVERIFY(LeaveStore(second).add(&leave, &refused));
        // The last argument is false, so 小王 starts without administrator rights, as the user
        // branch checks below.
        QVERIFY(AccountStore(second).addUser(QStringLiteral("小王"), QStringLiteral("abc12345"),
                                             QStringLiteral("abc12345"), false));
        const QDate day(2027, 5, 8); // a Saturday: it may be made 班
        // Counted after all seeding, so only the rows written by the two competing writes show up
        // in the final comparison.
        const int historyBefore = scalar(second, QStringLiteral("SELECT count(*) FROM 操作记录")).toInt();

        MasterDataStore a(first);
        MasterDataStore b(second);
        bool written = true;
        QString error;
        QString now;
        if (kind == QStringLiteral("staff")) {
            // a keeps its read, then b changes the same first row. b passes a fresh read of its
            // own as the expected state, so b's write goes through.
            const StaffRecord read = a.staff(StaffFilter::All).constFirst();
            StaffRecord other = b.staff(StaffFilter::All).constFirst();
            other.coefficient = 1.7;
            QVERIFY(b.modifyStaff(other, other.postIds, b.staff(StaffFilter::All).constFirst()));
            StaffRecord mine = read;
            mine.title = QStringLiteral("主管技师");
            // a writes with the record it read before b's change, so the comparison fails.
            written = a.modifyStaff(mine, read.postIds, read);
            // The refusal must be reported as a change made elsewhere, not as an ordinary failure.
            QVERIFY(a.changedElsewhere());
            error = a.lastError();
            const StaffRecord s = b.staff(StaffFilter::All).constFirst();
            now = QStringLiteral("%1|%2").arg(s.coefficient).arg(s.title);
        } else if (kind == QStringLiteral("post")) {
            const PostRecord read = a.posts(false).constFirst();
            PostRecord other = b.posts(false).constFirst();
            other.fee = 120;
            QVERIFY(b.updatePost(other, b.posts(false).constFirst()));
            PostRecord mine = read;
            mine.notes = QStringLiteral("交接班签字");
            written = a.updatePost(mine, read);
            QVERIFY(a.changedElsewhere());
            error = a.lastError();
            const PostRecord p = b.posts(false).constFirst();
            now = QStringLiteral("%1|%2").arg(p.fee).arg(p.notes);
        } else if (kind == QStringLiteral("order")) {
            // a reads the order's ids before b reverses it, and b writes against a fresh read.
            const QString read = a.rotation(1).ids;
            QVERIFY(b.saveRotation(1, QStringLiteral("王五→李娜"), QStringLiteral("%1→%2").arg(wang).arg(li),
                                   b.rotation(1).ids));
            // a tries to cut the order to 李娜 alone, against the ids it read before b's change.
            written = a.saveRotation(1, QStringLiteral("李娜"), liId, read);
            QVERIFY(a.changedElsewhere());
            error = a.lastError();
            now = b.rotation(1).names;
        } else if (kind == QStringLiteral("unit")) {
            AccountStore mine(first);
            // Both stores read the same name; second sets 检验医学科 against it, then first's 化验室 is
            // written against the now stale read.
            const QString read = mine.unitName();
            QVERIFY(AccountStore(second).setUnitName(QStringLiteral("检验医学科"), read));
            written = mine.setUnitName(QStringLiteral("化验室"), read);
            QVERIFY(mine.changedElsewhere());
            error = mine.lastError();
            now = AccountStore(second).unitName();
        } else if (kind == QStringLiteral("leave") || kind == QStringLiteral("leaveDelete")) {
            LeaveStore mine(first);
            // The one entry seeded for 2027; the other connection changes its kind and end date
            // against this same read.
            const LeaveEntry read = mine.leaves(QDate(2027, 1, 1), QDate(2027, 12, 31)).constFirst();
            LeaveEntry other = read;
            other.kind = QStringLiteral("病假");
            other.to = QDate(2027, 4, 10);
            QVERIFY(LeaveStore(second).change(other, &refused, read));
            // change reports its refusal through the error pointer, while remove only leaves it in
            // lastError, hence the two paths.
            if (kind == QStringLiteral("leave")) {
                LeaveEntry changed = read;
                changed.note = QStringLiteral("回老家");
                written = mine.change(changed, &error, read);
            } else {
                written = mine.remove(read.id, read);
                error = mine.lastError();
            }
            QVERIFY(mine.changedElsewhere());
            const QList<LeaveEntry> all = LeaveStore(second).leaves(QDate(2027, 1, 1), QDate(2027, 12, 31));
            // Exactly one entry still exists, so neither the deletion nor a duplicate went
            // through.
            QCOMPARE(all.size(), 1);
            now = QStringLiteral("%1 %2 %3")
                      .arg(all.first().kind, all.first().to.toString(Qt::ISODate), all.first().note);
        } else if (kind == QStringLiteral("holiday")) {
            HolidayStore mine(first);
            const HolidayCalendar read = mine.calendar(day, day);
            // The mark the window would have shown for the Saturday; both writers pass it as what
            // they read.
            const HolidayMark shown{day, read.kind(day), read.name(day)};
            QVERIFY(HolidayStore(second).markDay(day, DayKind::DayOff, QStringLiteral("劳动节"), shown));
            // first tries to make the day a make-up workday, with no name, after second has
            // already marked it 休 with 劳动节.
            written = mine.markDay(day, DayKind::MakeUpWorkday, QString(), shown);
            QVERIFY(mine.changedElsewhere());
            error = mine.lastError();
            const HolidayCalendar after = HolidayStore(second).calendar(day, day);
            // Built as kindText plus a space plus the name, so the expected text is "休 劳动节".
            now = HolidayStore::kindText(after.kind(day)) + QLatin1Char(' ') + after.name(day);
        } else if (kind == QStringLiteral("user")) {
            AccountStore mine(first);
            const std::optional<UserAccount> read = mine.accountNamed(QStringLiteral("小王"));
            QVERIFY(read && !read->administrator);
            // The other connection promotes 小王 first; this branch then checks only the refusal and
            // its message, not changedElsewhere().
            QVERIFY(AccountStore(second).setAdministrator(read->id, true));
            written = mine.setAdministrator(read->id, true);
            error = mine.lastError();
            now = mine.account(read->id)->administrator ? QStringLiteral("管理员") : QStringLiteral("查看");
        }
        // Shared by all kinds: the write was refused, its message names the current value, and the
        // other writer's change is what is stored.
        QVERIFY(!written);
        QVERIFY2(error.contains(named), qPrintable(error));
        QCOMPARE(now, stored);
        // The other writer's change left its history row; the refused one none.
        QCOMPARE(scalar(second, QStringLiteral("SELECT count(*) FROM 操作记录")).toInt(), historyBefore + 1);
    }

    // Two computers on a server: the other one's change is committed while this one's transaction has
    // read the person and waits for the row. The UPDATE compares what the window read against the row as it
    // stands once the lock is granted, so the other change is not undone.
    void serverRaceKeepsTheOtherChange() {
        // On the file the write lock is taken before the first read, so this interleaving only
        // happens on a server.
        if (!testOnServer())
            QSKIP("the file takes its write lock before the first read; the race is the server's");
        TestEnv env;
        QVERIFY(env.ready);
        Database first(QStringLiteral("first"));
        QVERIFY(first.open(env.context()));
        QVERIFY(addPerson(first, QStringLiteral("李娜"), 1.6, QStringLiteral("1")) > 0);
        MasterDataStore a(first);
        // Read before the thread starts, so read holds coefficient 1.6 and an empty title.
        const StaffRecord read = a.staff(StaffFilter::All).constFirst();

        // The other computer: changes 系数, then holds its transaction open until this one waits for the row.
        std::atomic<int> stage{0};
        const AppContext context = env.context();
        // The thread opens its own connections. watcher stays outside the transaction so it can
        // watch pg_locks while b holds the row.
        std::thread other([&] {
            Database b(QStringLiteral("other"));
            Database watcher(QStringLiteral("watcher"));
            if (!b.open(context) || !watcher.open(context))
                return void(stage = -1);
            const bool ok = b.transaction([&] {
                if (!b.exec(QStringLiteral("UPDATE 人员信息 SET 系数=1.7 WHERE ID=?"), {read.id}))
                    return false;
                stage = 1;
                // Polls up to 2000 times at 1 ms for any lock in this database that is not yet
                // granted, which is this thread's UPDATE waiting on the row. After about two
                // seconds it commits anyway, so the test cannot hang.
                for (int i = 0; i < 2000; ++i) {
                    if (watcher
                            .value(QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a "
                                                  "ON a.pid=l.pid WHERE NOT l.granted AND "
                                                  "a.datname=current_database()"))
                            .toInt() > 0)
                        return true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return true;
            });
            stage = ok ? 2 : -1;
        });
        // Waits until the other UPDATE holds the row (stage 1) or the thread has failed (stage
        // -1).
        while (stage == 0)
            std::this_thread::yield();
        StaffRecord mine = read;
        mine.title = QStringLiteral("主管技师");
        // This UPDATE blocks on the row lock until the other transaction commits; it then compares
        // against 1.7 rather than 1.6 and is refused.
        const bool written = a.modifyStaff(mine, read.postIds, read);
        other.join();
        // Stage 2 confirms the other transaction committed instead of failing, so the refusal came
        // from the comparison.
        QCOMPARE(stage.load(), 2);
        QVERIFY(!written);
        QVERIFY2(first.lastError().contains(QStringLiteral("系数 1.6 → 1.7")), qPrintable(first.lastError()));
        const StaffRecord now = a.staff(StaffFilter::All).constFirst();
        // The other change survives and the title was not written.
        QCOMPARE(now.coefficient, 1.7);
        QCOMPARE(now.title, QString());
    }

    // The staff window as a user meets the case: another computer changes 系数 while the window is open;
    // the user's change of 职称 is refused with the new 系数 named, and the editor shows it.
    void staffWindowShowsTheOtherChange() {
        TestEnv env;
        Database other(QStringLiteral("other"));
        QVERIFY(other.open(env.context()));
        QVERIFY(addPerson(other, QStringLiteral("李娜"), 1.6, QStringLiteral("1")) > 0);
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* coefficient = child<QLineEdit>(&w, QStringLiteral("编辑框_系数"));
        // The window has read 1.6 and holds it in its editor before the other connection changes
        // the row.
        QCOMPARE(coefficient->text(), QStringLiteral("1.6"));

        MasterDataStore theirs(other);
        StaffRecord changed = theirs.staff(StaffFilter::All).constFirst();
        changed.coefficient = 1.7;
        QVERIFY(theirs.modifyStaff(changed, changed.postIds, theirs.staff(StaffFilter::All).constFirst()));

        typeInto(child<QLineEdit>(&w, QStringLiteral("编辑框_职称")), QStringLiteral("主管技师"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("超级按钮_修改记录")), Qt::LeftButton);
        // env.last() is the most recent message box text; the refusal names the coefficient as it
        // went from 1.6 to 1.7.
        QVERIFY2(env.last().text.contains(QStringLiteral("系数 1.6 → 1.7")), qPrintable(env.last().text));
        // After the refusal the editor shows the row as stored: 1.7 and an empty title, so the
        // user's typed title is dropped.
        QCOMPARE(coefficient->text(), QStringLiteral("1.7"));
        QCOMPARE(child<QLineEdit>(&w, QStringLiteral("编辑框_职称"))->text(), QString());
        const StaffRecord stored = theirs.staff(StaffFilter::All).constFirst();
        QCOMPARE(stored.coefficient, 1.7);
        QCOMPARE(stored.title, QString());

        // Read afresh, the user's change goes through.
        typeInto(child<QLineEdit>(&w, QStringLiteral("编辑框_职称")), QStringLiteral("主管技师"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("超级按钮_修改记录")), Qt::LeftButton);
        QCOMPARE(theirs.staff(StaffFilter::All).constFirst().title, QStringLiteral("主管技师"));
        QCOMPARE(theirs.staff(StaffFilter::All).constFirst().coefficient, 1.7);
    }

    // The leave window: another program changed the entry while the list showed it; the note typed here
    // is refused and the list shows the other change.
    void leaveWindowShowsTheOtherChange() {
        TestEnv env;
        Database other(QStringLiteral("other"));
        QVERIFY(other.open(env.context()));
        const int li = addPerson(other, QStringLiteral("李娜"), 1, QStringLiteral("1"));
        const QDate today = env.context().today();
        LeaveEntry entry{0, li, {}, today, today.addDays(2), QStringLiteral("事假"), {}};
        QString refused;
        QVERIFY(LeaveStore(other).add(&entry, &refused));
        LeaveWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_请假"));
        QVERIFY(grid);
        // Two rows: the row above the data, and the one entry in row 1.
        QCOMPARE(grid->rowCount(), 2);
        // Clicking the entry's cell selects it, so the editor below holds what the window read.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(1, 1)).center());

        LeaveEntry changed = entry;
        changed.kind = QStringLiteral("病假");
        changed.to = today.addDays(9);
        // The other program changes kind and end date against the same entry the window has
        // selected.
        QVERIFY(LeaveStore(other).change(changed, &refused, entry));

        typeInto(child<QLineEdit>(&w, QStringLiteral("编辑框_备注")), QStringLiteral("回老家"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("按钮_修改")), Qt::LeftButton);
        QVERIFY2(env.last().text.contains(QStringLiteral("病假")), qPrintable(env.last().text));
        // Column 5 of row 1 shows the kind, reloaded after the refusal.
        QCOMPARE(grid->text(1, 5), QStringLiteral("病假"));
        const LeaveEntry stored = LeaveStore(other).leaves(today, today).constFirst();
        QCOMPARE(stored.kind, QStringLiteral("病假"));
        QCOMPARE(stored.to, today.addDays(9));
        // The refused note 回老家 was not stored.
        QCOMPARE(stored.note, QString());
    }

    // Another administrator makes this user 查看 while the session runs: the next save of an open window is
    // refused, and the main window turns view-only as soon as it is active again.
    void demotedAdministratorWritesNoMore() {
        TestEnv env;
        Database admin(QStringLiteral("admin"));
        QVERIFY(admin.open(env.context()));
        // The last argument is true, so 张主任 starts as an administrator, and the windows below are
        // opened as that user.
        QVERIFY(AccountStore(admin).addUser(QStringLiteral("张主任"), QStringLiteral("abc12345"),
                                            QStringLiteral("abc12345"), true));
        QVERIFY(addPerson(admin, QStringLiteral("李娜"), 1.6, QStringLiteral("1")) > 0);
        const AppContext chief = asUser(env, QStringLiteral("张主任"));
        MainWindow main(chief);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        StaffWindow staff(chief);
        staff.show();
        QVERIFY(QTest::qWaitForWindowExposed(&staff));

        const int id = AccountStore(admin).accountNamed(QStringLiteral("张主任"))->id;
        // The other administrator demotes 张主任 while both windows stay open.
        QVERIFY(AccountStore(admin).setAdministrator(id, false));
        // Counted after the demotion, whose own history row is left out of the final comparison.
        const int historyBefore = scalar(admin, QStringLiteral("SELECT count(*) FROM 操作记录")).toInt();

        typeInto(child<QLineEdit>(&staff, QStringLiteral("编辑框_职称")), QStringLiteral("主管技师"));
        QTest::mouseClick(child<QPushButton>(&staff, QStringLiteral("超级按钮_修改记录")), Qt::LeftButton);
        // The staff window's save is refused with History::kNoLongerAdministrator.
        QVERIFY2(env.last().text.contains(History::kNoLongerAdministrator), qPrintable(env.last().text));
        QCOMPARE(MasterDataStore(admin).staff(StaffFilter::All).constFirst().title, QString());
        // The refused save writes neither the title nor a history row.
        QCOMPARE(scalar(admin, QStringLiteral("SELECT count(*) FROM 操作记录")).toInt(), historyBefore);
        // The main window has not noticed yet; it checks only when it becomes active again.
        QVERIFY(!main.context().viewOnly);
        staff.close();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // QTRY_VERIFY polls, since the switch to view-only follows the activation event rather
        // than happening at once.
        QTRY_VERIFY(main.context().viewOnly);
        // Said once, however often the window is activated afterwards.
        auto* dialogLike = new QWidget;
        dialogLike->show();
        dialogLike->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialogLike));
        delete dialogLike;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const QStringList said = env.texts().filter(QStringLiteral("从现在起本程序只能查看"));
        QCOMPARE(said.size(), 1);
        QVERIFY(!child<QPushButton>(&main, QStringLiteral("按钮_保存单位名称"))->isEnabled());
        // Windows opened from now on are view-only.
        StaffWindow later(main.context());
        QVERIFY(!child<QPushButton>(&later, QStringLiteral("超级按钮_修改记录"))->isEnabled());
    }

    // The unit name saved on another computer: shown when the main window is active again, and a save
    // over a name changed meanwhile is refused with the name that stands.
    void unitNameFollowsOtherComputers() {
        TestEnv env;
        Database other(QStringLiteral("other"));
        QVERIFY(other.open(env.context()));
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* label = child<QLabel>(&main, QStringLiteral("透明标签_单位信息"));
        // The label is read from the database when the main window is built.
        QCOMPARE(label->text(), QStringLiteral("使用单位:检验科"));

        QVERIFY(AccountStore(other).setUnitName(QStringLiteral("检验医学科"), QStringLiteral("检验科")));
        // A throwaway window takes the activation away; activating the main window again is what
        // makes it read the name anew.
        auto* dialogLike = new QWidget;
        dialogLike->show();
        dialogLike->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialogLike));
        delete dialogLike;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Polled, since the reread runs on activation; the label and the editor both show the new
        // name.
        QTRY_COMPARE(label->text(), QStringLiteral("使用单位:检验医学科"));
        QCOMPARE(child<QLineEdit>(&main, QStringLiteral("编辑框_单位名称"))->text(),
                 QStringLiteral("检验医学科"));

        // Changed again while the panel is open and this window stays active.
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        // No activation happens here, so the window still holds 检验医学科 as what it read.
        QVERIFY(AccountStore(other).setUnitName(QStringLiteral("中心实验室"), QStringLiteral("检验医学科")));
        typeInto(child<QLineEdit>(&main, QStringLiteral("编辑框_单位名称")), QStringLiteral("化验室"));
        QTest::mouseClick(child<QPushButton>(&main, QStringLiteral("按钮_保存单位名称")), Qt::LeftButton);
        // The save of 化验室 against the stale name is refused, names 中心实验室, and both the label and
        // the editor then show that name.
        QVERIFY2(env.last().text.startsWith(QStringLiteral("单位名称设置失败!")),
                 qPrintable(env.last().text));
        QVERIFY(env.last().text.contains(QStringLiteral("中心实验室")));
        QCOMPARE(AccountStore(other).unitName(), QStringLiteral("中心实验室"));
        QCOMPARE(label->text(), QStringLiteral("使用单位:中心实验室"));
        QCOMPARE(child<QLineEdit>(&main, QStringLiteral("编辑框_单位名称"))->text(),
                 QStringLiteral("中心实验室"));
    }

    // A window opened while the department cannot be read says so, with the reason, instead of showing an
    // empty list; the retry offered reads again once the cause is gone.
    void failedReadIsSaidAndRetried_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("what");
        QTest::newRow("staff") << "staff"
                               << "人员信息";
        QTest::newRow("leave") << "leave"
                               << "人员和请假记录";
        QTest::newRow("users") << "users"
                               << "用户列表";
        QTest::newRow("holidays") << "holidays"
                                  << "节假日";
        QTest::newRow("duty settings") << "settings"
                                       << "值班岗位和值班顺序";
    }
    void failedReadIsSaidAndRetried() {
        QFETCH(QString, window);
        QFETCH(QString, what);
        TestEnv env;
        QVERIFY(env.ready);
        {
            // The braces close the seeding connection before the outage starts. Each window then
            // has data to show: a person, a leave today and a holiday today.
            Database seed(QStringLiteral("seed"));
            QVERIFY(seed.open(env.context()));
            const int li = addPerson(seed, QStringLiteral("李娜"), 1.6, QStringLiteral("1"));
            const QDate today = env.context().today();
            LeaveEntry entry{0, li, {}, today, today, QStringLiteral("事假"), {}};
            QString refused;
            QVERIFY(LeaveStore(seed).add(&entry, &refused));
            QVERIFY(HolidayStore(seed).markDay(today, DayKind::DayOff, QStringLiteral("测试假")));
        }
        Outage outage(env);
        QVERIFY(outage.start());
        int asked = 0;
        // Every message is recorded. A question starting with 读取 is counted, ends the outage and
        // is answered Yes, so the window reads again and succeeds; any other message gets Ok.
        MessageBox::setHandler([&](const QString&, const QString& text, int flag) {
            env.shown.append({QString(), text, flag});
            if (!text.startsWith(QStringLiteral("读取")))
                return int(MessageBox::Ok);
            ++asked;
            outage.release(); // the server is back, the other program let go of the file
            return int(MessageBox::Yes);
        });
        std::unique_ptr<QWidget> w = openWindow(window, env.context());
        // Exactly one question was asked, so the retry that followed it succeeded on its first
        // try.
        QCOMPARE(asked, 1);
        const Shown& question = env.shown.first();
        QVERIFY2(question.text.startsWith(QStringLiteral("读取%1失败").arg(what)), qPrintable(question.text));
        QVERIFY(question.text.contains(QStringLiteral("原因：")));
        // "原因：" must be followed by text, so the reason given is not empty.
        QVERIFY(!question.text.contains(QStringLiteral("原因：\n")));
        // The question offers Yes and No, and Yes is the retry.
        QCOMPARE(question.flag, int(MessageBox::Question | MessageBox::YesNo));
        w->show();
        // Read again: the window shows the department.
        if (window == QStringLiteral("staff")) {
            QCOMPARE(child<CellGrid>(w.get(), QStringLiteral("高级表格1"))->text(1, 1),
                     QStringLiteral("李娜"));
        } else if (window == QStringLiteral("leave")) {
            QCOMPARE(child<CellGrid>(w.get(), QStringLiteral("高级表格_请假"))->rowCount(), 2);
        } else if (window == QStringLiteral("users")) {
            QCOMPARE(child<QTableWidget>(w.get(), QStringLiteral("高级表格_用户"))->rowCount(), 1);
        } else if (window == QStringLiteral("holidays")) {
            QVERIFY(child<QLabel>(w.get(), QStringLiteral("标签_年度概况"))
                        ->text()
                        .contains(QStringLiteral("休")));
        } else {
            Database check(QStringLiteral("check"));
            QVERIFY(check.open(env.context()));
            // Read on a fresh connection after the outage; the settings window's combo box must
            // list exactly the enabled posts.
            const qsizetype enabled = MasterDataStore(check).posts(true).size();
            QVERIFY(enabled > 0);
            QCOMPARE(child<QComboBox>(w.get(), QStringLiteral("组合框1"))->count(), enabled);
        }
    }

    // The user gives up: the window shows nothing and offers no write against data it never read.
    void failedReadGivenUpShowsNothing() {
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database seed(QStringLiteral("seed"));
            QVERIFY(seed.open(env.context()));
            QVERIFY(addPerson(seed, QStringLiteral("李娜"), 1.6, QStringLiteral("1")) > 0);
        }
        Outage outage(env);
        QVERIFY(outage.start());
        // The single scripted reply No gives up at the first question.
        env.answers = {MessageBox::No};
        StaffWindow w(env.context());
        // Only one message: no retry was tried after the No.
        QCOMPARE(env.shown.size(), 1);
        QVERIFY(env.last().text.startsWith(QStringLiteral("读取人员信息失败")));
        // Below two rows means no person row was filled.
        QVERIFY(child<CellGrid>(&w, QStringLiteral("高级表格1"))->rowCount() < 2); // no person
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("超级按钮_添加记录"))->isEnabled());
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("超级按钮_修改记录"))->isEnabled());
    }

    // 全科室月排班 on a month change while the department cannot be read: the failure is said, and the page
    // shows no sheet (not a month without posts) and offers nothing to save; once readable, choosing the
    // month again shows it.
    void monthSheetUnreadIsNotEmpty() {
        TestEnv env;
        QVERIFY(env.ready);
        Database db(QStringLiteral("sheet"));
        QVERIFY(db.open(env.context()));
        // Enabled posts counted before the outage; the sheet has one column per enabled post plus
        // three others.
        const int posts = int(MasterDataStore(db).posts(true).size());
        QVERIFY(posts > 0);
        MonthSheetPage page(db, env.context());
        page.resize(1100, 700);
        page.show();
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_全科室月排班"));
        auto* month = child<QComboBox>(&page, QStringLiteral("组合框_月份"));
        auto* save = child<QPushButton>(&page, QStringLiteral("按钮_保存全部"));
        auto* summary = child<QLabel>(&page, QStringLiteral("标签_排班概况"));
        QCOMPARE(grid->columnCount(), 3 + posts);
        QVERIFY(save->isEnabled());

        Outage outage(env);
        QVERIFY(outage.start());
        env.answers = {MessageBox::No};
        month->setFocus();
        // The step moves away from the current month in whichever direction the combo box allows,
        // down from the first entry and up otherwise.
        const Qt::Key step = month->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up;
        QTest::keyClick(month, step);
        // The month now selected, in the current year; the failure message must name that year and
        // month.
        const QDate chosen(env.context().today().year(), month->currentData().toInt(), 1);
        QVERIFY2(env.last().text.startsWith(
                     QStringLiteral("读取%1年%2月的值班安排失败").arg(chosen.year()).arg(chosen.month())),
                 qPrintable(env.last().text));
        // No rows and no save, and the summary says nothing was read, rather than showing a month
        // with no posts.
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!save->isEnabled());
        QVERIFY2(summary->text().contains(QStringLiteral("没有读取")), qPrintable(summary->text()));

        outage.release();
        const qsizetype asked = env.shown.size();
        // Stepping away and back chooses the month again; with the outage over, no message is
        // shown and the sheet has one row per day of that month.
        QTest::keyClick(month, step == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down);
        QTest::keyClick(month, step);
        QCOMPARE(env.shown.size(), asked);
        QCOMPARE(grid->rowCount(), chosen.daysInMonth());
        QCOMPARE(grid->columnCount(), 3 + posts);
        QVERIFY(save->isEnabled());
    }

    // 值班记录 opened while the records cannot be read: the failure is said, and the tree holds no years
    // rather than a department without records; the retry offered shows them.
    void recordsUnreadAreNotEmpty_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("given up") << false;
        QTest::newRow("tried again") << true;
    }
    void recordsUnreadAreNotEmpty() {
        QFETCH(bool, retry);
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database seed(QStringLiteral("seed"));
            QVERIFY(seed.open(env.context()));
            const int li = addPerson(seed, QStringLiteral("李娜"), 1, QStringLiteral("1"));
            // A single duty record dated 2025-03-01, so the tree should offer exactly one year.
            QVERIFY(
                seed.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,1,?)"),
                          {QStringLiteral("2025-03-01"), li}));
        }
        MainWindow main(env.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* menu = child<QToolBox>(&main, QStringLiteral("卷帘式菜单1"));
        QAbstractButton* records = nullptr;
        // Takes the visible menu button labelled 值班记录.
        for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("值班记录") && b->isVisible())
                records = b;
        QVERIFY(records);

        Outage outage(env);
        QVERIFY(outage.start());
        // When not retrying, every message is answered No, which declines the read question. When
        // retrying, the read question ends the outage and is answered Yes.
        MessageBox::setHandler([&](const QString&, const QString& text, int flag) {
            env.shown.append({QString(), text, flag});
            if (!retry || !text.startsWith(QStringLiteral("读取")))
                return int(retry ? MessageBox::Ok : MessageBox::No);
            outage.release();
            return int(MessageBox::Yes);
        });
        QTest::mouseClick(records, Qt::LeftButton);
        QVERIFY(!env.shown.isEmpty());
        QVERIFY2(env.shown.first().text.startsWith(QStringLiteral("读取值班记录失败")),
                 qPrintable(env.shown.first().text));
        auto* tree = child<QTreeWidget>(&main, QStringLiteral("树型框1"));
        // The tree's top-level item is there even when nothing was read; only its children show
        // years.
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QVERIFY(root);
        if (!retry) {
            // Given up: no years under the root, and the label says nothing was read.
            QCOMPARE(root->childCount(), 0);
            QVERIFY(child<QLabel>(&main, QStringLiteral("标签_值班标签"))
                        ->text()
                        .contains(QStringLiteral("没有读取")));
            return;
        }
        // Retried: one year, 2025, read from the single seeded record.
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("2025年"));
        QCOMPARE(root->child(0)->childCount(), 1); // the newest year's months are read with it
    }

    // A window's first reads come in a few statements however large the department is: on a server each
    // statement is a round trip over the network. The bound counts the connection itself, every read and
    // the read transaction around them.
    void firstReadsAreFewStatements_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("most");
        // The most statements each window may spend on its first reads, compared with the
        // counter's increase around openWindow.
        QTest::newRow("staff") << "staff" << 6;
        QTest::newRow("leave") << "leave" << 4;
        QTest::newRow("users") << "users" << 2;
        QTest::newRow("holidays") << "holidays" << 2;
        QTest::newRow("duty settings") << "settings" << 6;
        QTest::newRow("main window") << "main" << 8;
    }
    void firstReadsAreFewStatements() {
        QFETCH(QString, window);
        QFETCH(int, most);
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database seed(QStringLiteral("seed"));
            QVERIFY(seed.open(env.context()));
            const QDate today = env.context().today();
            // One transaction seeds 40 people. Each has a leave entry today and a duty record i
            // days back, so the data grows while the allowed count stays fixed.
            QVERIFY(seed.transaction([&] {
                for (int i = 0; i < 40; ++i) {
                    const int id = addPerson(seed, QStringLiteral("人员%1").arg(i), 1, QStringLiteral("12"));
                    if (id <= 0)
                        return false;
                    LeaveEntry entry{0, id, {}, today, today, QStringLiteral("事假"), {}};
                    QString refused;
                    if (!LeaveStore(seed).add(&entry, &refused))
                        return false;
                    if (!seed.exec(
                            QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,1,?)"),
                            {today.addDays(-i).toString(Qt::ISODate), id}))
                        return false;
                }
                return true;
            }));
        }
        // A process-wide counter of statements sent; the difference is what opening this one
        // window cost.
        const quint64 before = Database::roundTripsInProcess();
        const std::unique_ptr<QWidget> w = openWindow(window, env.context());
        const quint64 spent = Database::roundTripsInProcess() - before;
        // A read failure would also mean fewer statements, so the window must not have reported
        // one.
        QVERIFY2(env.shown.isEmpty() || !env.last().text.startsWith(QStringLiteral("读取")),
                 qPrintable(env.last().text));
        qInfo("%s: %llu statements", qPrintable(window), static_cast<unsigned long long>(spent));
        QVERIFY2(spent <= quint64(most), qPrintable(QStringLiteral("%1 statements").arg(spent)));
    }

    // 人员信息 refilled (here for another filter) while the department cannot be read: the failure is said,
    // the grid shows nobody rather than a department without staff, and nothing can be written.
    void staffRefreshUnreadIsNotEmpty() {
        TestEnv env;
        QVERIFY(env.ready);
        {
            Database seed(QStringLiteral("seed"));
            QVERIFY(seed.open(env.context()));
            QVERIFY(addPerson(seed, QStringLiteral("李娜"), 1.6, QStringLiteral("1")) > 0);
        }
        StaffWindow w(env.context());
        w.show();
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        QCOMPARE(grid->text(1, 1), QStringLiteral("李娜"));
        Outage outage(env);
        QVERIFY(outage.start());
        env.answers = {MessageBox::No};
        // Choosing this filter refills the grid during the outage, and the scripted No gives up
        // the read.
        QTest::mouseClick(child<QRadioButton>(&w, QStringLiteral("单选框_仅显示未停用人员")), Qt::LeftButton);
        QVERIFY2(env.last().text.startsWith(QStringLiteral("读取人员信息失败")), qPrintable(env.last().text));
        // Only the row above the data remains, so no person is listed.
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("超级按钮_修改记录"))->isEnabled());
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("超级按钮_添加记录"))->isEnabled());
    }

    // 劳务费统计 while the records cannot be read: the failure is said, not a total of ￥0; the retry
    // computes the real total.
    void feesUnreadAreNotZero() {
        TestEnv env;
        QVERIFY(env.ready);
        Database db(QStringLiteral("fees"));
        QVERIFY(db.open(env.context()));
        const int li = addPerson(db, QStringLiteral("李娜"), 1, QStringLiteral("1"));
        // A fee of 100 for post 1 and one duty on the first of this month for a person with
        // coefficient 1, so the total the test expects is ￥100.
        QVERIFY(db.exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=100 WHERE ID=1")));
        const QDate today = env.context().today();
        QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,1,?)"),
                        {QDate(today.year(), today.month(), 1).toString(Qt::ISODate), li}));
        FeePage page(db, env.context());
        page.show();
        Outage outage(env);
        QVERIFY(outage.start());
        // The first calculation is given up with No.
        env.answers = {MessageBox::No};
        QTest::mouseClick(child<QPushButton>(&page, QStringLiteral("按钮_计算值班劳务费")), Qt::LeftButton);
        QVERIFY(env.last().text.startsWith(QStringLiteral("读取值班记录和值班费用失败")));
        auto* label = child<QLabel>(&page, QStringLiteral("标签_提示"));
        // No amount at all is shown, so a total of ￥0 cannot be mistaken for a result.
        QVERIFY(!label->text().contains(QStringLiteral("￥")));
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_分配"));
        QCOMPARE(grid->rowCount(), 1);

        // The second handler ends the outage and answers Yes. The failure is still said first,
        // then the retried read computes the total.
        MessageBox::setHandler([&](const QString&, const QString& text, int flag) {
            env.shown.append({QString(), text, flag});
            outage.release();
            return int(MessageBox::Yes);
        });
        QTest::mouseClick(child<QPushButton>(&page, QStringLiteral("按钮_计算值班劳务费")), Qt::LeftButton);
        QVERIFY(env.last().text.startsWith(QStringLiteral("读取值班记录和值班费用失败")));
        QVERIFY2(label->text().contains(QStringLiteral("￥100")), qPrintable(label->text()));
        // The grid's last row carries the total in column 5.
        QCOMPARE(grid->text(grid->rowCount() - 1, 5), QStringLiteral("￥100"));
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs each private slot, running
// the _data slots first to fill their rows. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TwoWritersTest)
#include "tst_twowriters.moc"
