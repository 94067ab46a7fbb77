#include "TestSupport.h"
#include "ZipRead.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/Lunar.h"
#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/scheduling/MonthSheetExport.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/scheduling/RestRulesWindow.h"
#include "gui/scheduling/SchedulePage.h"
#include "gui/scheduling/WishesWindow.h"
#include "gui/widgets/Launcher.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

namespace {
// 张建国 1, 李秀英 2, 黄敏 3, two people called 王伟 (4 and 5), 马丽 6. Post 1 (检验夜班) turns 张建国,
// 李秀英, 黄敏; post 2 (急诊检验) turns 王伟 4, 张建国, 王伟 5. Posts 3 to 6 are enabled but have no order.
const char* const kNames[6] = {"张建国", "李秀英", "黄敏", "王伟", "王伟", "马丽"};

QString name(int id) {
    return QString::fromUtf8(kNames[id - 1]);
}

// As the sheet writes a person: the two 王伟 with their IDs.
QString shown(int id) {
    return id == 4 || id == 5 ? QStringLiteral("王伟（ID %1）").arg(id) : name(id);
}

void addLeave(int personId, const QDate& from, const QDate& to) {
    Database db(QStringLiteral("leave"));
    QVERIFY(db.open(Paths::database()));
    LeaveEntry e;
    e.personId = personId;
    e.from = from;
    e.to = to;
    e.kind = QStringLiteral("年假");
    QString refused;
    QVERIFY2(LeaveStore(db).add(&e, &refused), qPrintable(refused));
}

void seed() {
    Database db(QStringLiteral("seed"));
    QVERIFY(db.open(Paths::database()));
    MasterDataStore store(db);
    for (const char* n : kNames) {
        StaffRecord s;
        s.name = QString::fromUtf8(n);
        s.onDuty = true;
        s.postIds = QStringLiteral("12");
        QVERIFY(store.addStaff(s));
    }
    QVERIFY(store.saveRotation(1, QStringLiteral("张建国→李秀英→黄敏"), QStringLiteral("1→2→3")));
    QVERIFY(store.saveRotation(2, QStringLiteral("王伟→张建国→王伟"), QStringLiteral("4→1→5")));
}

void saveMonth(int postId, int year, int month, const QList<int>& pattern) {
    Database db(QStringLiteral("seedMonth"));
    QVERIFY(db.open(Paths::database()));
    DutyStore store(db);
    QList<int> ids;
    for (int d = 0; d < QDate(year, month, 1).daysInMonth(); ++d)
        ids << pattern[d % pattern.size()];
    bool already = false;
    QVERIFY(store.saveMonth(postId, year, month, ids, &already));
}

bool exec(const QString& sql) {
    Database db(QStringLiteral("change"));
    return db.open(Paths::database()) && db.exec(sql);
}

int count(const QString& where) {
    Database db(QStringLiteral("count"));
    static_cast<void>(db.open(Paths::database()));
    return db.value(QStringLiteral("SELECT count(*) FROM 值班表 WHERE ") + where).toInt();
}

// Every record as "date post person", so a test sees exactly which rows a save changed.
QStringList records() {
    Database db(QStringLiteral("records"));
    static_cast<void>(db.open(Paths::database()));
    QStringList out;
    Database::Rows q =
        db.select(QStringLiteral("SELECT 日期,值班岗位ID,人员信息ID FROM 值班表 ORDER BY 日期,值班岗位ID"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toInt());
    return out;
}

QStringList changed(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (const QString& row : after)
        if (!before.contains(row))
            out << row;
    return out;
}

// The page as the main window shows it at 1366×768, on its own connection.
class SheetWindow {
public:
    explicit SheetWindow(const AppContext& context) {
        static_cast<void>(db.open(context.databaseFile));
        page = std::make_unique<MonthSheetPage>(db, context);
        page->resize(1175, 658);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        grid = child<CellGrid>(page.get(), QStringLiteral("高级表格_全科室月排班"));
        conflicts = child<QListWidget>(page.get(), QStringLiteral("列表框_冲突"));
        summary = child<QLabel>(page.get(), QStringLiteral("标签_排班概况"));
    }
    void click(const QString& button) const {
        QTest::mouseClick(child<QPushButton>(page.get(), QStringLiteral("按钮_") + button), Qt::LeftButton);
    }
    QPoint centre(int day, int col) const {
        const QModelIndex index = grid->model()->index(day - 1, col + 3);
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }
    void clickCell(int day, int col, Qt::KeyboardModifiers keys = {}) const {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, centre(day, col));
    }
    QString text(int day, int col) const { return grid->text(day - 1, col + 3); }
    int id(int day, int col) const { return grid->cellData(day - 1, col + 3).toInt(); }
    bool italic(int day, int col) const { return grid->item(day - 1, col + 3)->font().italic(); }
    QColor colour(int day, int col) const { return grid->item(day - 1, col + 3)->foreground().color(); }
    QStringList conflictLines() const {
        QStringList out;
        for (int i = 0; i < conflicts->count(); ++i)
            out << conflicts->item(i)->text();
        return out;
    }

    Database db{QStringLiteral("sheetPage")};
    std::unique_ptr<MonthSheetPage> page;
    CellGrid* grid = nullptr;
    QListWidget* conflicts = nullptr;
    QLabel* summary = nullptr;
};

QPlainTextEdit* explanation(const SheetWindow& w) {
    return child<QPlainTextEdit>(w.page.get(), QStringLiteral("文本框_排班说明"));
}

// Clicks 公平排班 and waits for the run to end; the explanation's text.
QString fairMonth(const SheetWindow& w) {
    w.click(QStringLiteral("公平排班"));
    if (!QTest::qWaitFor([&] { return !explanation(w)->isHidden(); }, 120000))
        return QStringLiteral("（公平排班没有结束）");
    return explanation(w)->toPlainText();
}

// Every proposed or saved day of the first two posts as "date post person", as records() gives them.
QStringList sheetRows(const SheetWindow& w) {
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        for (int post = 0; post < 2; ++post)
            out << QStringLiteral("2027-01-%1 %2 %3")
                       .arg(d, 2, 10, QLatin1Char('0'))
                       .arg(post + 1)
                       .arg(w.id(d, post));
    return out;
}

QStringList januaryRecords() {
    QStringList out = records();
    out.removeIf([](const QString& r) { return !r.startsWith(QStringLiteral("2027-01")); });
    return out;
}

const QString kNoOrderNote =
    QStringLiteral("；未设置值班顺序，不能自动排班：微生物值班、输血科值班、周末白班、节假日值班");
} // namespace

class MonthSheetTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Clock::setToday(QDate(2027, 1, 10)); }
    void cleanup() { Clock::setToday({}); }

    // The sheet's proposal for a post is the single-post rota's for the same post and month, day by day
    // and person by person.
    void proposalEqualsSinglePostRota_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("firstOfPost1");
        QTest::addColumn<QString>("firstOfPost2");
        // 31 December: 李秀英 on post 1, the second 王伟 (the last of post 2's order) on post 2.
        QTest::newRow("January continues from 31 December") << 1 << 0 << name(3) << shown(4);
        // 黄敏 was on duty on 31 December but has left post 1's order since; post 2 had nobody.
        QTest::newRow("person removed from the order since") << 1 << 1 << name(1) << shown(4);
        // March after a saved February on post 1 and an unsaved one on post 2.
        QTest::newRow("March, post 2 new") << 3 << 2 << name(2) << shown(4);
        // 张建国 on 31 December; 李秀英, next in turn, is marked 停用 and passes it on to 黄敏.
        QTest::newRow("a stopped person is left out") << 1 << 3 << name(3) << shown(4);
    }
    void proposalEqualsSinglePostRota() {
        QFETCH(int, month);
        QFETCH(int, setup);
        QFETCH(QString, firstOfPost1);
        QFETCH(QString, firstOfPost2);
        TestEnv env;
        seed();
        if (setup == 0) {
            saveMonth(1, 2026, 12, {2});
            saveMonth(2, 2026, 12, {5});
        } else if (setup == 1) {
            saveMonth(1, 2026, 12, {3});
            Database db(QStringLiteral("order"));
            static_cast<void>(db.open(Paths::database()));
            QVERIFY(
                MasterDataStore(db).saveRotation(1, QStringLiteral("张建国→李秀英"), QStringLiteral("1→2")));
        } else if (setup == 2) {
            saveMonth(1, 2027, 2, {1});
        } else {
            saveMonth(1, 2026, 12, {1});
            QVERIFY(exec(QStringLiteral("UPDATE 人员信息 SET 停用=1 WHERE ID=2")));
        }

        // The single-post rota, post by post.
        QList<QStringList> single(2);
        {
            Database db(QStringLiteral("single"));
            QVERIFY(db.open(Paths::database()));
            SchedulePage rota(db, env.context());
            rota.fillChoices(MasterDataStore(db).posts(true));
            rota.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rota));
            auto* months = child<QComboBox>(&rota, QStringLiteral("组合框_月份"));
            QVERIFY(chooseInCombo(months, month - 1));
            auto* grid = child<CellGrid>(&rota, QStringLiteral("高级表格_排班"));
            for (int post = 0; post < 2; ++post) {
                QVERIFY(chooseInCombo(child<QComboBox>(&rota, QStringLiteral("组合框_值班岗位")), post));
                QTest::mouseClick(child<QPushButton>(&rota, QStringLiteral("按钮_软件自动排班")),
                                  Qt::LeftButton);
                QCOMPARE(grid->rowCount(), 2 + QDate(2027, month, 1).daysInMonth());
                for (int r = 2; r < grid->rowCount(); ++r)
                    single[post] << grid->text(r, 1) + QLatin1Char('/') + grid->text(r, 2);
            }
            // The first-day list and the proposal tell the two 王伟 apart, and leave out a stopped person.
            auto* first = child<QComboBox>(&rota, QStringLiteral("组合框_值班人员"));
            QStringList offered;
            for (int i = 0; i < first->count(); ++i)
                offered << first->itemText(i);
            QCOMPARE(offered, (QStringList{shown(4), name(1), shown(5)}));
            if (setup == 0)
                QVERIFY2(env.texts().contains(
                             QStringLiteral("急诊检验【2026-12-31】值班人员〖王伟（ID 5）〗\r\n\r\n"
                                            "电脑推算【2027-1-1】值班人员〖王伟（ID 4）〗")),
                         qPrintable(env.texts().join(QLatin1Char('|'))));
            if (setup == 3) {
                QVERIFY(chooseInCombo(child<QComboBox>(&rota, QStringLiteral("组合框_值班岗位")), 0));
                QCOMPARE(first->count(), 2);
                QVERIFY2(env.last().text.endsWith(
                             QStringLiteral("值班顺序中的〖李秀英〗已停用，不参加〖检验夜班〗的排班。")),
                         qPrintable(env.last().text));
            }
        }

        SheetWindow w(env.context());
        if (month != 1)
            QVERIFY(chooseInCombo(child<QComboBox>(w.page.get(), QStringLiteral("组合框_月份")), month - 1));
        QVERIFY(w.text(1, 0).isEmpty());
        w.click(QStringLiteral("一键排全科室"));
        for (int post = 0; post < 2; ++post) {
            QStringList sheet;
            for (int d = 1; d <= QDate(2027, month, 1).daysInMonth(); ++d)
                sheet << w.text(d, post) + QLatin1Char('/') + QString::number(w.id(d, post));
            QCOMPARE(sheet, single[post]);
        }
        QCOMPARE(w.text(1, 0), firstOfPost1);
        QCOMPARE(w.text(1, 1), firstOfPost2);
        QVERIFY(w.italic(1, 0)); // proposed, not saved
        // Posts without an order are named, not skipped in silence.
        QVERIFY(w.summary->text().contains(kNoOrderNote));
        QCOMPARE(w.summary->text().endsWith(QStringLiteral("；已停用的人员不参加排班：检验夜班（李秀英）")),
                 setup == 3);
        if (setup == 3)
            for (int d = 1; d <= 31; ++d)
                QVERIFY(w.id(d, 0) != 2);
    }

    // An order that still names somebody deleted since cannot be followed, as in the single-post rota: the
    // post is named and left empty, the others are proposed.
    void orderWithDeletedPersonIsNamed() {
        TestEnv env;
        seed();
        QVERIFY(exec(
            QStringLiteral("UPDATE 值班顺序 SET 值班顺序='张建国→马丽', ID顺序='1→6' WHERE 值班岗位=1")));
        QVERIFY(exec(QStringLiteral("DELETE FROM 人员信息 WHERE ID=6")));
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        QVERIFY(w.text(1, 0).isEmpty());
        QCOMPARE(w.text(1, 1), shown(4));
        QCOMPARE(w.summary->text(),
                 QStringLiteral("6 个岗位，其中 0 个已保存；0 处冲突；31 个班次还没有保存") + kNoOrderNote +
                     QStringLiteral("；值班顺序中有已删除的人员，不能自动排班：检验夜班"));
    }

    // Saved days show their people; a person on two posts on one day is marked on both cells and listed;
    // an edit of one saved day resolves it and the save changes that day alone.
    void conflictListedAndAnEditChangesThatDayOnly() {
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        QList<int> post2(31, 4);
        post2[4] = 2; // 李秀英 on 5 January, the day post 1 has her too
        saveMonth(2, 2027, 1, post2);
        const QStringList before = records();

        SheetWindow w(env.context());
        QCOMPARE(w.text(5, 0), name(2));
        QCOMPARE(w.text(5, 1), name(2));
        QVERIFY(!w.italic(5, 0));
        QCOMPARE(w.conflictLines(),
                 QStringList{QStringLiteral("1月5日（星期二）  李秀英  同一天排在：检验夜班、急诊检验")});
        QCOMPARE(w.colour(5, 0), QColor(208, 0, 0));
        QCOMPARE(w.colour(5, 1), QColor(208, 0, 0));
        QCOMPARE(w.colour(6, 1), QColor(Qt::black));
        QCOMPARE(w.summary->text(), QStringLiteral("6 个岗位，其中 2 个已保存；1 处冲突") + kNoOrderNote);

        // The second 王伟 takes 5 January on post 2, chosen by ID from a list that names both.
        QVERIFY(chooseFromList(w.grid, 4, 4, 2));
        QCOMPARE(w.text(5, 1), shown(5));
        QCOMPARE(w.id(5, 1), 5);
        QVERIFY(w.italic(5, 1));
        QCOMPARE(w.conflicts->count(), 1);
        QVERIFY(!w.conflicts->item(0)->text().contains(name(2)));
        QCOMPARE(w.summary->text(),
                 QStringLiteral("6 个岗位，其中 2 个已保存；0 处冲突；1 个班次还没有保存") + kNoOrderNote);
        QCOMPARE(records(), before); // nothing written before "保存全部"

        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.shown.size(), 1); // no conflict left: no question
        QCOMPARE(env.last().text, QStringLiteral("2027年1月值班记录保存成功！\n调整：1 个班次"));
        QCOMPARE(changed(before, records()), QStringList{QStringLiteral("2027-01-05 2 5")});
        QCOMPARE(records().size(), before.size());
        QVERIFY(!w.italic(5, 1));
    }

    // "保存全部" refuses a month that puts one person on two posts on one day, naming the days, and writes
    // nothing; the proposal stays for the user to mend.
    void saveWithConflictsIsRefused() {
        TestEnv env;
        seed();
        saveMonth(2, 2026, 12, {4}); // post 2 continues with 张建国, who also starts post 1
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        QCOMPARE(w.conflicts->count(), 11); // 1, 4, 7 … 31 January
        QVERIFY(w.conflictLines().first().startsWith(QStringLiteral("1月1日（星期五）  张建国")));
        QCOMPARE(w.summary->text(),
                 QStringLiteral("6 个岗位，其中 0 个已保存；11 处冲突；62 个班次还没有保存") + kNoOrderNote);

        // Another month would drop the proposals: 否 keeps January as it is.
        env.answers = {MessageBox::No};
        QVERIFY(chooseInCombo(child<QComboBox>(w.page.get(), QStringLiteral("组合框_月份")), 1));
        QCOMPARE(env.last().text,
                 QStringLiteral("2027年1月还有 62 个班次没有保存，换到其它月份将放弃这些排班。要换吗？"));
        QCOMPARE(child<QComboBox>(w.page.get(), QStringLiteral("组合框_月份"))->currentText(),
                 QStringLiteral("1"));
        QCOMPARE(w.text(2, 0), name(2));

        env.shown.clear();
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.shown.size(), 1);
        const QString refused = env.last().text;
        QVERIFY2(refused.startsWith(QStringLiteral("2027年1月的排班违反下列规则，没有保存：\n"
                                                   "张建国 1月1日同时排在检验夜班和急诊检验\n"
                                                   "张建国 1月4日同时排在检验夜班和急诊检验\n")),
                 qPrintable(refused));
        QVERIFY2(refused.endsWith(QStringLiteral("……等共 11 处")), qPrintable(refused));
        QCOMPARE(count(QStringLiteral("日期 LIKE '2027-01-%'")), 0);
        QVERIFY(w.italic(31, 1));
        QCOMPARE(w.page->unsavedCount(), 62);
    }

    // 公平排班 builds both posts with an order at once, without the rotation's clashes, and explains the
    // year's loads; 保存全部 writes the proposal and a fresh page reads it back as saved.
    void fairMonthProposedSavedAndReadBack() {
        TestEnv env;
        seed();
        saveMonth(2, 2026, 12, {4}); // the rotation would put 张建国 on both posts 11 times
        SheetWindow w(env.context());
        const QString text = fairMonth(w);
        // Optimal, or stopped at the time limit on a busy machine: either way a month that meets every rule.
        QVERIFY2(text.startsWith(QStringLiteral("公平排班完成：")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\n排班岗位：检验夜班、急诊检验（")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("未参加公平排班：〖微生物值班〗还没有设置值班顺序")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("本月：违反规则 0 处")), qPrintable(text));
        // 62 duties among five people: nobody over 13 or under 12 in the year.
        QVERIFY2(text.contains(QStringLiteral("〖检验夜班、急诊检验〗全年值班最多 13 次、最少 12 次")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("  张建国  0 → 1")), qPrintable(text));
        QVERIFY(child<QProgressBar>(w.page.get(), QStringLiteral("进度条_公平排班"))->isHidden());
        QCOMPARE(w.conflictLines(),
                 QStringList{QStringLiteral("本月没有冲突：没有人同一天在两个岗位值班。")});
        QCOMPARE(w.page->unsavedCount(), 62);
        for (int d = 1; d <= 31; ++d) {
            QVERIFY(w.italic(d, 0) && w.italic(d, 1));
            QVERIFY(QList<int>({1, 2, 3}).contains(w.id(d, 0)));
            QVERIFY(QList<int>({4, 1, 5}).contains(w.id(d, 1)));
            QVERIFY(w.id(d, 0) != w.id(d, 1));
        }
        const QStringList proposed = sheetRows(w);
        QCOMPARE(count(QStringLiteral("日期 LIKE '2027-01-%'")), 0); // nothing written before 保存全部

        env.shown.clear();
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.texts(),
                 QStringList{QStringLiteral(
                     "2027年1月值班记录保存成功！\n新排班：检验夜班、急诊检验（共 62 个班次）")});
        QCOMPARE(januaryRecords(), proposed);
        SheetWindow again(env.context());
        QCOMPARE(sheetRows(again), proposed);
        QVERIFY(!again.italic(1, 0) && !again.italic(31, 1));
        QCOMPARE(again.page->unsavedCount(), 0);
    }

    // 取消 while the month is being built: the sheet stays as it was, and the page is usable again.
    void fairMonthCancelled() {
        TestEnv env;
        seed();
        QVERIFY(writeSetting(QStringLiteral("公平排班"), QStringLiteral("时间限制"), QStringLiteral("300")));
        SheetWindow w(env.context());
        w.click(QStringLiteral("公平排班"));
        auto* cancel = child<QPushButton>(w.page.get(), QStringLiteral("按钮_取消"));
        auto* progress = child<QProgressBar>(w.page.get(), QStringLiteral("进度条_公平排班"));
        QVERIFY(cancel->isVisible() && progress->isVisible());
        QVERIFY2(progress->text().contains(QStringLiteral("最多 300 秒")), qPrintable(progress->text()));
        // The month and the other buttons wait for the run.
        QVERIFY(!child<QPushButton>(w.page.get(), QStringLiteral("按钮_保存全部"))->isEnabled());
        QVERIFY(!child<QComboBox>(w.page.get(), QStringLiteral("组合框_月份"))->isEnabled());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!explanation(w)->isHidden(), 60000);
        QVERIFY(clock.elapsed() < 60000);
        QVERIFY2(explanation(w)->toPlainText().startsWith(QStringLiteral("公平排班已取消，表格没有改变。")),
                 qPrintable(explanation(w)->toPlainText()));
        QCOMPARE(w.page->unsavedCount(), 0);
        QCOMPARE(w.text(1, 0), QString());
        QVERIFY(!cancel->isVisible() && !progress->isVisible());
        QVERIFY(child<QPushButton>(w.page.get(), QStringLiteral("按钮_保存全部"))->isEnabled());
        QVERIFY(w.grid->isEnabled());
    }

    // 排班规则 saves the rules (with their history row) and shows them again; 保存全部 then asks about a
    // month that breaks them, and 公平排班 builds one that keeps them.
    void restRulesSavedReloadedAndKept() {
        TestEnv env;
        seed();
        {
            RestRulesWindow rules(env.context());
            rules.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rules));
            auto* after = child<QSpinBox>(&rules, QStringLiteral("数字框_休息_1"));
            auto* gap = child<QSpinBox>(&rules, QStringLiteral("数字框_间隔天数"));
            QCOMPARE(after->text(), QStringLiteral("不限制"));
            QTest::keyClick(after, Qt::Key_Up);
            QTest::keyClick(gap, Qt::Key_Up);
            QTest::mouseClick(child<QPushButton>(&rules, QStringLiteral("按钮_保存")), Qt::LeftButton);
            QVERIFY2(env.last().text.startsWith(QStringLiteral("排班规则已保存。")),
                     qPrintable(env.last().text));
        }
        {
            Database db(QStringLiteral("rules"));
            QVERIFY(db.open(Paths::database()));
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 排班规则")).toInt(), 2);
            QCOMPARE(db.value(QStringLiteral("SELECT 天数 FROM 排班规则 WHERE 规则='间隔天数'")).toInt(), 1);
            QCOMPARE(db.value(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 类别='排班规则'")).toString(),
                     QStringLiteral("不限制 → 值检验夜班后休息1天；两次值班至少间隔1天"));
        }
        {
            RestRulesWindow rules(env.context());
            rules.show();
            QCOMPARE(child<QSpinBox>(&rules, QStringLiteral("数字框_休息_1"))->value(), 1);
            QCOMPARE(child<QSpinBox>(&rules, QStringLiteral("数字框_休息_2"))->value(), 0);
            QCOMPARE(child<QSpinBox>(&rules, QStringLiteral("数字框_间隔天数"))->value(), 1);
            QCOMPARE(child<QSpinBox>(&rules, QStringLiteral("数字框_每月上限"))->value(), 0);
        }

        // The rotation puts 张建国 on 急诊检验 the day after each 检验夜班: asked, and 否 writes nothing.
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        env.shown.clear();
        env.answers = {MessageBox::No};
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.shown.size(), 1);
        QVERIFY2(env.last().text.startsWith(
                     QStringLiteral("2027年1月的排班不符合科室的排班规则：\n"
                                    "张建国 1月1日值检验夜班后应休息1天，1月2日又值急诊检验\n")),
                 qPrintable(env.last().text));
        QVERIFY(env.last().text.endsWith(QStringLiteral("仍然保存吗？")));
        QCOMPARE(count(QStringLiteral("1=1")), 0);

        // The fair month keeps the rules: saved without a question.
        QVERIFY2(fairMonth(w).startsWith(QStringLiteral("公平排班完成")),
                 qPrintable(explanation(w)->toPlainText()));
        env.shown.clear();
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.shown.size(), 1);
        QVERIFY2(env.last().text.startsWith(QStringLiteral("2027年1月值班记录保存成功！")),
                 qPrintable(env.last().text));
        QCOMPARE(count(QStringLiteral("日期 LIKE '2027-01-%'")), 62);
    }

    // A wish entered on 个人意愿 is met by 公平排班 where the rules allow, and counted in its explanation;
    // 删除 takes it away again.
    void fairMonthMeetsWishes() {
        TestEnv env;
        seed();
        {
            WishesWindow wishes(env.context());
            wishes.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wishes));
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_人员")), 0)); // 张建国
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_日期")), 0));
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_意愿")), 0));
            QTest::mouseClick(child<QPushButton>(&wishes, QStringLiteral("按钮_添加")), Qt::LeftButton);
            // 李秀英 would like to stand the 2nd.
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_人员")), 1));
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_日期")), 1));
            QVERIFY(chooseInCombo(child<QComboBox>(&wishes, QStringLiteral("组合框_意愿")), 1));
            QTest::mouseClick(child<QPushButton>(&wishes, QStringLiteral("按钮_添加")), Qt::LeftButton);
            auto* list = child<QTableWidget>(&wishes, QStringLiteral("表格_个人意愿"));
            QCOMPARE(list->rowCount(), 2);
            QCOMPARE(list->item(0, 0)->text(), name(1));
            QCOMPARE(list->item(0, 1)->text(), QStringLiteral("1月1日（五）"));
            QCOMPARE(list->item(0, 2)->text(), QStringLiteral("希望不排"));
            QCOMPARE(list->item(1, 2)->text(), QStringLiteral("希望排"));
        }
        SheetWindow w(env.context());
        const QString text = fairMonth(w);
        QVERIFY2(text.contains(QStringLiteral("个人意愿：满足 2 条，共 2 条")), qPrintable(text));
        QVERIFY(w.id(1, 0) != 1 && w.id(1, 1) != 1);
        QVERIFY(w.id(2, 0) == 2);

        WishesWindow wishes(env.context());
        wishes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wishes));
        auto* list = child<QTableWidget>(&wishes, QStringLiteral("表格_个人意愿"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1, 0)).center());
        QTest::mouseClick(child<QPushButton>(&wishes, QStringLiteral("按钮_删除")), Qt::LeftButton);
        QCOMPARE(list->rowCount(), 1);
        Database db(QStringLiteral("wishes"));
        QVERIFY(db.open(Paths::database()));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 排班意愿")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 操作记录 WHERE 类别='排班意愿'")).toInt(), 3);
    }

    // "换班" swaps the people of the two selected cells and the save changes exactly those two days.
    void swapChangesExactlyItsTwoDays_data() {
        QTest::addColumn<int>("dayA");
        QTest::addColumn<int>("colA");
        QTest::addColumn<int>("dayB");
        QTest::addColumn<int>("colB");
        QTest::newRow("two days of one post") << 3 << 0 << 7 << 0;
        QTest::newRow("one day of two posts") << 8 << 1 << 8 << 0;
        QTest::newRow("any two") << 30 << 1 << 5 << 0;
    }
    void swapChangesExactlyItsTwoDays() {
        QFETCH(int, dayA);
        QFETCH(int, colA);
        QFETCH(int, dayB);
        QFETCH(int, colB);
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        saveMonth(2, 2027, 1, {4, 5});
        const QStringList before = records();
        SheetWindow w(env.context());
        const QString a = w.text(dayA, colA);
        const QString b = w.text(dayB, colB);
        const int idA = w.id(dayA, colA);
        const int idB = w.id(dayB, colB);
        QVERIFY(idA != idB);

        w.clickCell(dayA, colA);
        w.click(QStringLiteral("换班")); // one cell is not a swap
        QVERIFY(env.last().text.startsWith(QStringLiteral("请先选择要换班的两个值班格")));
        w.clickCell(dayB, colB, Qt::ControlModifier);
        // Across posts both land outside the other post's order, and the user agrees twice.
        env.answers = {MessageBox::Yes, MessageBox::Yes};
        w.click(QStringLiteral("换班"));
        QCOMPARE(env.answers.size(), colA == colB ? 2 : 0);
        QCOMPARE(w.text(dayA, colA), b);
        QCOMPARE(w.text(dayB, colB), a);
        QCOMPARE(w.id(dayA, colA), idB);
        QVERIFY(w.italic(dayA, colA) && w.italic(dayB, colB));
        QCOMPARE(records(), before);

        env.answers = {MessageBox::Yes, MessageBox::Ok};
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.last().text, QStringLiteral("2027年1月值班记录保存成功！\n调整：2 个班次"));
        QStringList expected{
            QStringLiteral("2027-01-%1 %2 %3").arg(dayA, 2, 10, QLatin1Char('0')).arg(colA + 1).arg(idB),
            QStringLiteral("2027-01-%1 %2 %3").arg(dayB, 2, 10, QLatin1Char('0')).arg(colB + 1).arg(idA)};
        QStringList got = changed(before, records());
        expected.sort();
        got.sort();
        QCOMPARE(got, expected);
        QCOMPARE(records().size(), before.size());
    }

    // A swap across posts that puts somebody on a post whose order does not hold them asks first, naming
    // that order; 否 leaves both cells as they were.
    void swapAcrossPostsAsksAboutTheOrder() {
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        saveMonth(2, 2027, 1, {4, 1});
        SheetWindow w(env.context());
        // 8 January: 李秀英 on post 1, 张建国 on post 2. 张建国 is in post 1's order, 李秀英 not in post 2's.
        QCOMPARE(w.id(8, 0), 2);
        QCOMPARE(w.id(8, 1), 1);
        w.clickCell(8, 0);
        w.clickCell(8, 1, Qt::ControlModifier);
        env.answers = {MessageBox::No};
        w.click(QStringLiteral("换班"));
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(env.last().text,
                 QStringLiteral("换班后〖李秀英〗将排在〖急诊检验〗，但不在〖急诊检验〗的值班顺序"
                                "（王伟（ID 4）→张建国→王伟（ID 5））中。仍然换班吗？"));
        QCOMPARE(env.last().flag, 36);
        QCOMPARE(w.id(8, 0), 2);
        QCOMPARE(w.id(8, 1), 1);
        QCOMPARE(w.page->unsavedCount(), 0);

        env.answers = {MessageBox::Yes};
        w.click(QStringLiteral("换班"));
        QCOMPARE(env.shown.size(), 2);
        QCOMPARE(w.id(8, 0), 1);
        QCOMPARE(w.id(8, 1), 2);
    }

    // Another window saves a month, or adjusts a day, between the sheet's reading and its save: the save
    // writes nothing, says which day, and the sheet then shows the other window's records.
    void changedMeanwhileWritesNothing() {
        TestEnv env;
        seed();
        saveMonth(3, 2027, 1, {6}); // a saved post to edit; its order is not needed for a saved day
        QVERIFY(exec(
            QStringLiteral("INSERT INTO 值班顺序 (值班岗位,值班顺序,ID顺序) VALUES (3,'马丽→黄敏','6→3')")));
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        {
            Database db(QStringLiteral("other"));
            QVERIFY(db.open(Paths::database()));
            bool already = false;
            QVERIFY(DutyStore(db).saveMonth(2, 2027, 1, QList<int>(31, 4), &already));
        }
        const QStringList before = records();
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        w.click(QStringLiteral("保存全部"));
        QVERIFY2(env.last().text.startsWith(QStringLiteral("〖急诊检验〗2027年1月1日已有值班记录")),
                 qPrintable(env.last().text));
        QCOMPARE(records(), before);      // post 1's days, written first, were rolled back
        QCOMPARE(w.text(2, 1), shown(4)); // the other window's month
        QVERIFY(!w.italic(2, 1));
        QVERIFY(w.italic(2, 0)); // post 1's proposal is still there to save

        // A saved day edited here and adjusted meanwhile elsewhere.
        QVERIFY(chooseFromList(w.grid, 9, 5, 1));
        QCOMPARE(w.text(10, 2), name(3));
        QVERIFY(
            exec(QStringLiteral("UPDATE 值班表 SET 人员信息ID=2 WHERE 值班岗位ID=3 AND 日期='2027-01-10'")));
        const QStringList adjusted = records();
        env.answers = {MessageBox::Yes, MessageBox::Ok};
        w.click(QStringLiteral("保存全部"));
        QVERIFY2(env.last().text.startsWith(
                     QStringLiteral("〖微生物值班〗2027年1月10日的值班记录已在其它窗口调整或删除")),
                 qPrintable(env.last().text));
        QCOMPARE(records(), adjusted);
        QCOMPARE(w.text(10, 2), name(2));

        env.answers = {MessageBox::Yes, MessageBox::Ok};
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.last().text,
                 QStringLiteral("2027年1月值班记录保存成功！\n新排班：检验夜班（共 31 个班次）"));
        QCOMPARE(count(QStringLiteral("值班岗位ID=1 AND 日期 LIKE '2027-01-%'")), 31);
    }

    // The records calendar swaps two days of its post in one step, written at once like its other changes.
    void recordsCalendarSwapsTwoDays() {
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        const QStringList before = records();
        Database db(QStringLiteral("browser"));
        QVERIFY(db.open(Paths::database()));
        QTreeWidget tree;
        tree.resize(200, 400);
        tree.show();
        RecordsPage page(db, env.context(), &tree);
        page.resize(800, 570);
        page.placeControls(QRect(0, 0, 800, 30), QRect(0, 30, 800, 500), QRect(0, 530, 800, 40));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.openBrowser();
        tree.expandAll();
        QTreeWidgetItem* post = tree.topLevelItem(0)->child(0)->child(0)->child(0);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(post).center());
        QCOMPARE(page.displayedPostId(), 1);
        auto* grid = child<CellGrid>(&page, QStringLiteral("高级表格_值班表格"));
        // 1 January 2027 is a Friday: day d stands in column (4 + d) % 7 of week band (4 + d) / 7.
        const auto nameCell = [grid](int day) {
            return grid->visualRect(grid->model()->index(3 + 2 * ((4 + day) / 7), (4 + day) % 7)).center();
        };
        const auto nameOn = [grid](int day) { return grid->text(3 + 2 * ((4 + day) / 7), (4 + day) % 7); };
        QCOMPARE(nameOn(3), name(3));
        QCOMPARE(nameOn(10), name(1));

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell(3));
        QTest::mouseClick(child<QPushButton>(&page, QStringLiteral("按钮_换班")), Qt::LeftButton);
        QVERIFY(env.last().text.startsWith(QStringLiteral("请先选择要换班的两天")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, nameCell(10));
        QTest::mouseClick(child<QPushButton>(&page, QStringLiteral("按钮_换班")), Qt::LeftButton);
        QCOMPARE(env.last().text,
                 QStringLiteral("你成功将〖检验夜班〗2027年1月3日与2027年1月10日的值班人员互换！"));
        QStringList expected{QStringLiteral("2027-01-03 1 1"), QStringLiteral("2027-01-10 1 3")};
        QCOMPARE(changed(before, records()), expected);
        QCOMPARE(records().size(), before.size());
        QCOMPARE(nameOn(3), name(1));
        QCOMPARE(nameOn(10), name(3));
    }

    // The sheet proposed January from nothing before December; another connection then saves December.
    // The proposal would put December's last person on 1 January again, so the save writes nothing, names
    // the post, and the post's January is proposed afresh from the new 31 December.
    void staleProposalIsNotSaved() {
        TestEnv env;
        seed();
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        QCOMPARE(w.id(1, 0), 1);
        QCOMPARE(w.id(1, 1), 4);
        saveMonth(1, 2026, 12, {1}); // its own connection: 张建国 every day, 31 December included

        env.answers = {MessageBox::Ok};
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(env.last().text,
                 QStringLiteral(
                     "〖检验夜班〗2027年1月之前最后一天的值班记录已在其它窗口更改，本次没有写入任何记录。\n"
                     "该岗位本月的排班已按新的记录重新推算，请检查后再选择“保存全部”。"));
        QCOMPARE(count(QStringLiteral("日期 LIKE '2027-01-%'")), 0);
        QCOMPARE(w.id(1, 0), 2); // 李秀英 follows 张建国
        QVERIFY(w.italic(1, 0));
        QCOMPARE(w.id(1, 1), 4); // post 2's proposal still stands

        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.last().text,
                 QStringLiteral("2027年1月值班记录保存成功！\n新排班：检验夜班、急诊检验（共 62 个班次）"));
        QCOMPARE(count(QStringLiteral("值班岗位ID=1 AND 日期='2027-01-01' AND 人员信息ID=2")), 1);
    }

    // Everybody in post 1's order is away on Saturday 2 January: the proposal leaves the day empty and the
    // save refuses, naming the day. A person chosen by hand for it is on leave: a conflict, listed, counted
    // and refused at the save.
    void leaveDaysAreNeverSavedInSilence() {
        TestEnv env;
        seed();
        for (int id = 1; id <= 3; ++id)
            addLeave(id, QDate(2027, 1, 2), QDate(2027, 1, 2));
        SheetWindow w(env.context());
        w.click(QStringLiteral("一键排全科室"));
        QCOMPARE(w.id(2, 0), 0);
        env.shown.clear();
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral(
                                  "2027年1月2日〖检验夜班〗值班顺序中的人员都在请假，这一天还没有值班人员，"
                                  "本月没有保存。请选择该日的值班人员！")});
        QCOMPARE(count(QStringLiteral("1=1")), 0);

        QVERIFY(chooseFromList(w.grid, 1, 3, 0)); // 张建国, on leave
        QCOMPARE(w.id(2, 0), 1);
        QVERIFY(w.conflictLines().contains(
            QStringLiteral("1月2日（星期六）  张建国  请假（年假）期间仍排在：检验夜班")));
        QVERIFY2(w.summary->text().contains(QStringLiteral("；1 处冲突；")), qPrintable(w.summary->text()));
        QCOMPARE(w.colour(2, 0), QColor(208, 0, 0));

        env.shown.clear();
        w.click(QStringLiteral("保存全部"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("2027年1月的排班违反下列规则，没有保存：\n"
                                                         "1月2日 检验夜班：张建国 这天请假")});
        QCOMPARE(count(QStringLiteral("1=1")), 0);
    }

    // Leaving the program or the automatic rota window with work not saved asks in its own words; 否 keeps
    // the work and the window.
    void unsavedWorkIsAskedAboutOnLeaving() {
        TestEnv env;
        seed();
        {
            MainWindow main(env.context());
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QVERIFY(main.openEntry(QStringLiteral("全科室月排班")));
            MonthSheetPage* page = main.monthSheetPage();
            QVERIFY(page->isVisible());
            QTest::mouseClick(child<QPushButton>(page, QStringLiteral("按钮_一键排全科室")), Qt::LeftButton);
            QCOMPARE(page->unsavedCount(), 62);
            env.shown.clear();
            env.answers = {MessageBox::No};
            QVERIFY(!main.close());
            QCOMPARE(env.texts(), QStringList{QStringLiteral("有 62 个班次尚未保存，确定放弃吗？")});
            QCOMPARE(env.last().flag, 36);
            QVERIFY(main.isVisible());
            QCOMPARE(page->unsavedCount(), 62);
        }

        env.shown.clear();
        QPointer<QWidget> window = Launcher::showModal(new DutySettingsWindow(
            env.context(), QStringLiteral("值班相关设置"), DutySettingsWindow::ScheduleTab));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* schedule = window->findChild<SchedulePage*>();
        QVERIFY(schedule);
        QVERIFY(chooseInCombo(child<QComboBox>(window, QStringLiteral("组合框_值班岗位")), 0));
        QTest::mouseClick(child<QPushButton>(window, QStringLiteral("按钮_软件自动排班")), Qt::LeftButton);
        QCOMPARE(schedule->unsavedCount(), 31);
        env.shown.clear();
        env.answers = {MessageBox::No};
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(env.texts(), QStringList{QStringLiteral("有 31 个班次尚未保存，确定放弃吗？")});
        QVERIFY(window && window->isVisible());
        env.answers = {MessageBox::Yes};
        window->close(); // as the × does
        QTRY_VERIFY(!window);
    }

    // Nine posts fit the page's width at 1366×768 and the heading names them.
    void ninePostsFitWithoutSideScrolling() {
        TestEnv env;
        seed();
        QVERIFY(exec(QStringLiteral("UPDATE 值班岗位 SET 启用否=1")));
        SheetWindow w(env.context());
        QCOMPARE(w.grid->columnCount(), 12);
        QCOMPARE(w.grid->horizontalHeaderItem(11)->text(), QStringLiteral("备用岗位九"));
        QVERIFY(!w.grid->horizontalScrollBar()->isVisible());
        QVERIFY(w.grid->horizontalHeader()->isVisible());
        QCOMPARE(w.grid->text(0, 0), QStringLiteral("1月1日"));
        QCOMPARE(w.grid->text(0, 1), QStringLiteral("五"));
        QCOMPARE(w.grid->text(0, 2), lunarDateText(QDate(2027, 1, 1), QStringLiteral("%M%D")));
    }

    // The main window lays the page out in an area smaller than the widget it shows the page in: a conflict
    // that goes, changing the list's height, keeps the sheet in that area instead of the widget's.
    void conflictGoneKeepsTheGivenArea() {
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        QList<int> post2(31, 4);
        post2[4] = 2;
        saveMonth(2, 2027, 1, post2);
        SheetWindow w(env.context());
        w.page->resize(1366, 700);
        w.page->placeControls(1175, 658);
        QCOMPARE(w.conflicts->count(), 1);
        QVERIFY(chooseFromList(w.grid, 4, 4, 2));
        QCOMPARE(w.conflicts->item(0)->text(), QStringLiteral("本月没有冲突：没有人同一天在两个岗位值班。"));
        QCOMPARE(w.grid->width(), 1175);
        int columns = 0;
        for (int c = 0; c < w.grid->columnCount(); ++c)
            columns += w.grid->columnWidth(c);
        QVERIFY2(columns <= 1175, qPrintable(QString::number(columns)));
        QCOMPARE(w.conflicts->geometry().bottom(), 657);
    }

    // The PDF holds the title and every name of the sheet as text, the two 王伟 told apart and 元旦 marked;
    // the workbook every cell, dates as dates; the picture the whole sheet. Proposals not yet saved go out
    // as a draft, titled and shaded so; once saved, the same exports are the rota.
    void exportsHoldTheSheet() {
        TestEnv env;
        seed();
        saveMonth(1, 2027, 1, {1, 2, 3});
        {
            Database db(QStringLiteral("holiday"));
            QVERIFY(db.open(Paths::database()));
            QVERIFY(HolidayStore(db).markDay(QDate(2027, 1, 1), DayKind::DayOff, QStringLiteral("元旦")));
        }
        AppContext context = env.context();
        context.unitName = QStringLiteral("检验科");
        SheetWindow w(context);
        w.click(QStringLiteral("一键排全科室")); // post 2 proposed: the sheet as shown is exported

        const QString pdf = env.dir.filePath(QStringLiteral("sheet"));
        answerFileDialogWith(pdf);
        w.click(QStringLiteral("导出PDF"));
        QCOMPARE(env.last().text, QStringLiteral("2027年1月值班表已导出到：%1.pdf").arg(pdf));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/setup");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf + QStringLiteral(".pdf"), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        // The font draws 月 and 黄 with the glyphs of radicals; the text still says 月 and 黄.
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& line : {QStringLiteral("检验科2027年1月值班表（草稿，未保存）"),
                                    QStringLiteral("打印日期：2027年1月10日"), QStringLiteral("五 元旦")})
            QVERIFY2(text.contains(line), qPrintable(text.left(400)));
        QMap<QString, int> cells; // a text, and how many cells of the sheet show it
        for (int d = 1; d <= 31; ++d)
            for (int c = 0; c < 2; ++c)
                ++cells[w.text(d, c)];
        QCOMPARE(cells.size(), 5); // 张建国, 李秀英, 黄敏 and the two 王伟
        QVERIFY(cells.contains(QStringLiteral("黄敏")));
        QVERIFY(cells.contains(shown(4)) && cells.contains(shown(5)));
        // Qt's PDF writer gives the digit of "ID 4", drawn in a Latin run, no text: the two 王伟 read alike
        // there.
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            if (!it.key().startsWith(QStringLiteral("王伟")))
                QCOMPARE(int(text.count(it.key())), it.value());
        QCOMPARE(int(text.count(QStringLiteral("王伟（ID"))), cells.value(shown(4)) + cells.value(shown(5)));

        const QString xlsx = env.dir.filePath(QStringLiteral("sheet.xlsx"));
        answerFileDialogWith(xlsx);
        w.click(QStringLiteral("导出Excel"));
        QCOMPARE(env.last().text, QStringLiteral("2027年1月值班表已导出到：%1").arg(xlsx));
        const SheetContent sheet = readSheet(xlsx);
        QCOMPARE(sheet.cells.value(QStringLiteral("A1")),
                 QStringLiteral("检验科2027年1月值班表（草稿，未保存）"));
        QCOMPARE(sheet.cells.value(cellName(2, 1)), QStringLiteral("五 元旦"));
        // The proposal's shading, as on the screen.
        QVERIFY(zipMember(xlsx, QStringLiteral("xl/styles.xml")).contains("FFFFF4CC"));
        const QStringList headings{
            QStringLiteral("日期"),       QStringLiteral("星期"),     QStringLiteral("农历"),
            QStringLiteral("检验夜班"),   QStringLiteral("急诊检验"), QStringLiteral("微生物值班"),
            QStringLiteral("输血科值班"), QStringLiteral("周末白班"), QStringLiteral("节假日值班")};
        for (int c = 0; c < headings.size(); ++c)
            QCOMPARE(sheet.cells.value(cellName(1, c)), headings[c]);
        for (int d = 1; d <= 31; ++d) {
            const QDate date(2027, 1, d);
            QVERIFY(sheet.numeric.value(cellName(d + 1, 0)));
            QCOMPARE(sheet.cells.value(cellName(d + 1, 0)).toInt(), QDate(1899, 12, 30).daysTo(date));
            for (int c = 1; c < headings.size(); ++c)
                QCOMPARE(sheet.cells.value(cellName(d + 1, c)), w.grid->text(d - 1, c));
        }
        QCOMPARE(sheet.cells.size(),
                 1 + 9 + 31 * 5); // title, headings; per day date, weekday, lunar, two posts

        const QString png = env.dir.filePath(QStringLiteral("sheet.png"));
        answerFileDialogWith(png);
        w.click(QStringLiteral("导出图片"));
        QCOMPARE(env.last().text, QStringLiteral("2027年1月值班表已导出到：%1").arg(png));
        const QImage image(png);
        QVERIFY(image.width() >= 1600 && image.width() <= 2000);
        QVERIFY(image.height() > image.width() / 2);
        const auto shadedPixels = [](const QImage& picture) {
            int n = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    n += picture.pixelColor(x, y) == QColor(255, 244, 204) ? 1 : 0;
            return n;
        };
        QVERIFY(shadedPixels(image) > 1000);

        // Saved: the rota itself.
        w.click(QStringLiteral("保存全部"));
        QVERIFY(env.last().text.startsWith(QStringLiteral("2027年1月值班记录保存成功！")));
        const QString savedPng = env.dir.filePath(QStringLiteral("saved.png"));
        answerFileDialogWith(savedPng);
        w.click(QStringLiteral("导出图片"));
        QCOMPARE(shadedPixels(QImage(savedPng)), 0);
        const QString savedXlsx = env.dir.filePath(QStringLiteral("saved.xlsx"));
        answerFileDialogWith(savedXlsx);
        w.click(QStringLiteral("导出Excel"));
        QCOMPARE(readSheet(savedXlsx).cells.value(QStringLiteral("A1")),
                 QStringLiteral("检验科2027年1月值班表"));
    }

    // At 1366×768 the summary shows whole however long it grows. A month of a year without holiday data
    // names that year where a post's days depend on the holidays, on the sheet and on the automatic rota.
    void summaryWholeAndMissingHolidaysNamed() {
        TestEnv env;
        seed();
        QVERIFY(exec(QStringLiteral("UPDATE 值班岗位 SET 排班规律=3 WHERE ID=1")));
        SheetWindow w(env.context());
        auto* years = child<QComboBox>(w.page.get(), QStringLiteral("组合框_年份"));
        QVERIFY(chooseInCombo(years, years->findData(2030)));
        QVERIFY2(w.summary->text().endsWith(
                     QStringLiteral("；2030年的节假日数据尚未录入，按节假日排班的岗位无法确定值班"
                                    "日子，请先在〖节假日设置〗中录入。")),
                 qPrintable(w.summary->text()));
        QVERIFY(w.summary->height() >= w.summary->heightForWidth(w.summary->width()));
        QVERIFY(w.grid->geometry().top() > w.summary->geometry().bottom());

        Database db(QStringLiteral("single"));
        QVERIFY(db.open(Paths::database()));
        SchedulePage rota(db, env.context());
        rota.fillChoices(MasterDataStore(db).posts(true));
        rota.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rota));
        auto* rotaYears = child<QComboBox>(&rota, QStringLiteral("组合框_年度"));
        QVERIFY(chooseInCombo(rotaYears, rotaYears->findData(2030)));
        QVERIFY(chooseInCombo(child<QComboBox>(&rota, QStringLiteral("组合框_值班岗位")), 0));
        env.shown.clear();
        QTest::mouseClick(child<QPushButton>(&rota, QStringLiteral("按钮_软件自动排班")), Qt::LeftButton);
        QCOMPARE(env.texts(), QStringList{QStringLiteral(
                                  "2030年的节假日数据尚未录入，〖检验夜班〗按排班规律“仅节假日”无法确定哪些"
                                  "日子需要值班，请先在〖节假日设置〗中录入2030年的节假日。")});
    }

    // A file that cannot be written is reported and an existing one keeps its content.
    void exportFailureKeepsTheOldFile() {
        TestEnv env;
        seed();
        SheetWindow w(env.context());
        QString error;
        const QString missing = env.dir.filePath(QStringLiteral("no/such/folder/sheet.pdf"));
        QVERIFY(!MonthSheetExport::toPdf(w.page->sheet(), {QStringLiteral("t"), QString()}, missing, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
        // A file stands where the folder should be: nothing can be written below it, and it stays as it was.
        const QString existing = env.dir.filePath(QStringLiteral("old.xlsx"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        f.close();
        error.clear();
        QVERIFY(!MonthSheetExport::toXlsx(w.page->sheet(), {QStringLiteral("t"), QString()},
                                          existing + QStringLiteral("/sheet.xlsx"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(MonthSheetTest)
#include "tst_monthsheet.moc"
