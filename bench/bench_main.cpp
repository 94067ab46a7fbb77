// Each operation of the program on demo data (200 staff, 10 years) beside a baseline that does the same
// work with the least code possible: the bare SQL through the sqlite3 library on the same file. Prints
// one table: operation, median, baseline, ratio and the target.
#include "app/DutySettingsWindow.h"
#include "app/MainWindow.h"
#include "masterdata/MasterDataStore.h"
#include "masterdata/StaffWindow.h"
#include "money/BonusAllocation.h"
#include "money/BonusPage.h"
#include "money/FeePage.h"
#include "money/Money.h"
#include "money/MoneyStore.h"
#include "scheduling/DutyStore.h"
#include "scheduling/Lunar.h"
#include "scheduling/MonthCalendar.h"
#include "storage/Paths.h"
#include "ui/MessageBox.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBox>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <lunar-date/lunar-date.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
QString g_file;
AppContext g_context;
QDate g_lastMonth;
std::vector<std::string> g_order;

std::string iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The baseline's whole database layer.
struct Raw {
    sqlite3* db = nullptr;
    Raw() { sqlite3_open_v2(g_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Raw() { sqlite3_close(db); }
    template <typename Row> void each(const char* sql, const std::vector<std::string>& binds, Row&& row) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (size_t i = 0; i < binds.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), binds[i].c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};
std::string text(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

void add(const std::string& op, const std::string& who, std::function<void(benchmark::State&)> body) {
    if (std::find(g_order.begin(), g_order.end(), op) == g_order.end())
        g_order.push_back(op);
    benchmark::RegisterBenchmark((op + "|" + who).c_str(), [body](benchmark::State& state) {
        body(state);
    })->Unit(benchmark::kMicrosecond);
}

struct Period {
    const char* name;
    QDate from, to;
};

void registerData() {
    const QDate lastFirst(g_lastMonth.year(), g_lastMonth.month(), 1);
    add("records tree", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        DutyStore store(db);
        for (auto _ : s)
            benchmark::DoNotOptimize(store.recordsTree());
    });
    add("records tree", "baseline", [](benchmark::State& s) {
        Raw raw;
        for (auto _ : s) {
            std::vector<std::tuple<std::string, int, std::string>> rows;
            raw.each("SELECT t.ym, t.值班岗位ID, 值班岗位.值班岗位 FROM (SELECT DISTINCT substr(日期,1,7) AS "
                     "ym, 值班岗位ID "
                     "FROM 值班表) AS t LEFT JOIN 值班岗位 ON 值班岗位.ID=t.值班岗位ID ORDER BY t.ym, "
                     "t.值班岗位ID",
                     {}, [&](sqlite3_stmt* st) {
                         rows.emplace_back(text(st, 0), sqlite3_column_int(st, 1), text(st, 2));
                     });
            benchmark::DoNotOptimize(rows);
        }
    });

    add("month calendar (one post)", "ours", [lastFirst](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        DutyStore store(db);
        for (auto _ : s)
            benchmark::DoNotOptimize(
                MonthCalendar::place(lastFirst, store.monthEntries(1, lastFirst.year(), lastFirst.month())));
    });
    add("month calendar (one post)", "baseline", [lastFirst](benchmark::State& s) {
        Raw raw;
        const std::vector<std::string> binds{"1", iso(lastFirst), iso(lastFirst.addMonths(1).addDays(-1))};
        for (auto _ : s) {
            std::vector<std::pair<int, std::string>> days;
            raw.each(
                "SELECT CAST(substr(值班表.日期,9,2) AS INTEGER), 人员信息.姓名 FROM 值班表 JOIN 人员信息 ON "
                "值班表.人员信息ID=人员信息.ID WHERE 值班表.值班岗位ID=? AND 值班表.日期 BETWEEN ? AND ?",
                binds, [&](sqlite3_stmt* st) { days.emplace_back(sqlite3_column_int(st, 0), text(st, 1)); });
            benchmark::DoNotOptimize(days);
        }
    });

    add("day details", "ours", [lastFirst](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        DutyStore store(db);
        for (auto _ : s)
            benchmark::DoNotOptimize(store.dayDuties(lastFirst.addDays(9), true));
    });
    add("day details", "baseline", [lastFirst](benchmark::State& s) {
        Raw raw;
        const std::vector<std::string> binds{iso(lastFirst.addDays(9))};
        for (auto _ : s) {
            std::vector<std::pair<std::string, std::string>> rows;
            raw.each("SELECT 值班岗位.值班岗位, 人员信息.姓名 FROM 值班表 JOIN 值班岗位 ON "
                     "值班岗位.ID=值班表.值班岗位ID "
                     "JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID WHERE 值班表.日期=? ORDER BY "
                     "值班表.值班岗位ID",
                     binds, [&](sqlite3_stmt* st) { rows.emplace_back(text(st, 0), text(st, 1)); });
            benchmark::DoNotOptimize(rows);
        }
    });

    const Period periods[3] = {{"month", lastFirst, lastFirst.addMonths(1).addDays(-1)},
                               {"year", QDate(g_lastMonth.year(), 1, 1), QDate(g_lastMonth.year(), 12, 31)},
                               {"ten years", QDate(1900, 1, 1), QDate(2100, 12, 31)}};
    const char* modeNames[3] = {"fee", "bonus", "both"};
    const char* modeColumns[3] = {"值班岗位.值班费用", "值班岗位.奖金提取",
                                  "(值班岗位.值班费用+值班岗位.奖金提取)"};
    for (const Period& p : periods)
        for (int m = 0; m < 3; ++m) {
            const std::string op = std::string("fees, ") + p.name + ", " + modeNames[m];
            add(op, "ours", [p, m](benchmark::State& s) {
                Database db(QStringLiteral("b"));
                db.open(g_file);
                MoneyStore store(db);
                for (auto _ : s)
                    benchmark::DoNotOptimize(assembleFees(store.dutyCounts(p.from, p.to), store.staffNames(),
                                                          store.postAmounts(), FeeMode(m)));
            });
            const std::string sql =
                std::string("SELECT 值班表.人员信息ID, 人员信息.姓名, 值班岗位.值班岗位, count(*), ") +
                modeColumns[m] +
                " FROM 值班表 LEFT JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID LEFT JOIN 值班岗位 ON "
                "值班岗位.ID=值班表.值班岗位ID WHERE 值班表.日期 BETWEEN ? AND ? "
                "GROUP BY 值班表.人员信息ID, 值班表.值班岗位ID ORDER BY 1, 值班表.值班岗位ID";
            add(op, "baseline", [p, sql](benchmark::State& s) {
                Raw raw;
                const std::vector<std::string> binds{iso(p.from), iso(p.to)};
                for (auto _ : s) {
                    std::map<int, double> totals;
                    std::vector<std::tuple<std::string, std::string, int, double>> lines;
                    double grand = 0;
                    raw.each(sql.c_str(), binds, [&](sqlite3_stmt* st) {
                        const double amount = sqlite3_column_int(st, 3) * sqlite3_column_double(st, 4);
                        lines.emplace_back(text(st, 1), text(st, 2), sqlite3_column_int(st, 3), amount);
                        totals[sqlite3_column_int(st, 0)] += amount;
                        grand += amount;
                    });
                    benchmark::DoNotOptimize(lines);
                    benchmark::DoNotOptimize(grand);
                }
            });
        }

    add("bonus allocation", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        MoneyStore store(db);
        for (auto _ : s)
            benchmark::DoNotOptimize(allocateBonus(store.bonusStaff(), 100000, 1));
    });
    add("bonus allocation", "baseline", [](benchmark::State& s) {
        Raw raw;
        for (auto _ : s) {
            struct Person {
                int id;
                std::string name, duty, title;
                double coefficient, allowance, bonus, total;
            };
            std::vector<Person> staff;
            raw.each("SELECT ID,姓名,职务,职称,系数,固定补贴 FROM 人员信息 ORDER BY ID", {},
                     [&](sqlite3_stmt* st) {
                         staff.push_back({sqlite3_column_int(st, 0), text(st, 1), text(st, 2), text(st, 3),
                                          sqlite3_column_double(st, 4), sqlite3_column_double(st, 5), 0, 0});
                     });
            double allowances = 0, coefficients = 0;
            for (const Person& p : staff) {
                allowances += p.allowance;
                coefficients += p.coefficient;
            }
            const double per = std::round((100000 - allowances) / coefficients * 1000) / 1000;
            double bonusSum = 0;
            for (Person& p : staff) {
                p.bonus = std::round(per * p.coefficient * 10) / 10;
                p.total = p.allowance + p.bonus;
                bonusSum += p.bonus;
            }
            benchmark::DoNotOptimize(staff);
            benchmark::DoNotOptimize(bonusSum);
        }
    });
    add("bonus re-allocation", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        const QList<BonusStaff> staff = MoneyStore(db).bonusStaff();
        const BonusResult first = allocateBonus(staff, 100000, 1);
        QList<BonusGridRow> rows;
        for (int i = 0; i < staff.size(); ++i)
            rows.append({first.rows[i].allowancePaid, staff[i].coefficient.toDouble(), 50});
        for (auto _ : s)
            benchmark::DoNotOptimize(reallocateBonus(rows, 100000, first.allowanceSubtotal));
    });
    add("bonus re-allocation", "baseline", [](benchmark::State& s) {
        std::vector<std::array<double, 3>> rows(200, {300, 1.5, 50});
        for (auto _ : s) {
            double other = 0, coefficients = 0, allowances = 0;
            for (const auto& r : rows) {
                allowances += r[0];
                coefficients += r[1];
                other += r[2];
            }
            const double per = std::round((100000 - allowances - other) / coefficients * 100) / 100;
            std::vector<double> bonus, totals;
            double bonusSum = 0;
            for (const auto& r : rows) {
                bonus.push_back(std::round(per * r[1] * 10) / 10);
                totals.push_back(r[0] + bonus.back() + r[2]);
                bonusSum += bonus.back();
            }
            benchmark::DoNotOptimize(bonus);
            benchmark::DoNotOptimize(totals);
            benchmark::DoNotOptimize(bonusSum);
        }
    });
    add("save a month and delete it", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        DutyStore store(db);
        const QList<int> ids(31, 1);
        bool already = false;
        for (auto _ : s) {
            store.saveMonth(8, 1990, 1, ids, &already);
            store.deleteMonth(8, 1990, 1);
        }
    });
    add("save a month and delete it", "baseline", [](benchmark::State& s) {
        Raw raw;
        for (auto _ : s) {
            raw.exec("BEGIN");
            raw.each("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN '1990-01-01' AND "
                     "'1990-01-31'",
                     {}, [](sqlite3_stmt*) {});
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw.db, "INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,8,1)", -1,
                               &st, nullptr);
            for (int d = 1; d <= 31; ++d) {
                char date[16];
                std::snprintf(date, sizeof date, "1990-01-%02d", d);
                sqlite3_bind_text(st, 1, date, -1, SQLITE_TRANSIENT);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            raw.exec("COMMIT");
            raw.exec("DELETE FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN '1990-01-01' AND '1990-01-31'");
        }
    });

    add("lunar dates, 100 years", "ours", [](benchmark::State& s) {
        for (auto _ : s)
            for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1))
                benchmark::DoNotOptimize(lunarDateText(d, QStringLiteral("%Y年(%S)%M%D")));
    });
    add("lunar dates, 100 years", "baseline", [](benchmark::State& s) {
        LunarDate* l = lunar_date_new();
        for (auto _ : s)
            for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
                lunar_date_set_solar_date(l, GDateYear(d.year()), GDateMonth(d.month()), GDateDay(d.day()), 0,
                                          nullptr);
                gchar* t = lunar_date_strftime(l, "%(Y60)(%(shengxiao))%(YUE)%(RI)");
                benchmark::DoNotOptimize(t);
                g_free(t);
            }
        lunar_date_free(l);
    });

    add("DutySettingsWindow data", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        MasterDataStore store(db);
        for (auto _ : s) {
            benchmark::DoNotOptimize(store.posts(true));
            benchmark::DoNotOptimize(store.posts(false));
            const RotationRecord order = store.rotation(1);
            benchmark::DoNotOptimize(order.isSet() ? QList<QPair<int, QString>>() : store.staffOfPost(1));
        }
    });
    add("DutySettingsWindow data", "baseline", [](benchmark::State& s) {
        Raw raw;
        for (auto _ : s) {
            std::vector<std::string> rows;
            auto keep = [&](sqlite3_stmt* st) { rows.push_back(text(st, 1)); };
            raw.each("SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项 FROM 值班岗位 WHERE 启用否=1", {},
                     keep);
            raw.each("SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项 FROM 值班岗位", {}, keep);
            raw.each("SELECT ID,值班顺序,ID顺序 FROM 值班顺序 WHERE 值班岗位=1", {}, keep);
            benchmark::DoNotOptimize(rows);
        }
    });
    add("StaffWindow data", "ours", [](benchmark::State& s) {
        Database db(QStringLiteral("b"));
        db.open(g_file);
        MasterDataStore store(db);
        for (auto _ : s) {
            benchmark::DoNotOptimize(store.posts(false));
            benchmark::DoNotOptimize(store.staff(StaffFilter::All));
        }
    });
    add("StaffWindow data", "baseline", [](benchmark::State& s) {
        Raw raw;
        for (auto _ : s) {
            std::vector<std::string> rows;
            raw.each("SELECT ID,值班岗位 FROM 值班岗位", {},
                     [&](sqlite3_stmt* st) { rows.push_back(text(st, 1)); });
            raw.each("SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM 人员信息",
                     {}, [&](sqlite3_stmt* st) {
                         for (int c = 1; c < 10; ++c)
                             rows.push_back(text(st, c));
                     });
            benchmark::DoNotOptimize(rows);
        }
    });
}

// Windows and pages as a user opens them; the target is 100 ms each, not a ratio.
void registerWindows() {
    add("window: DutySettingsWindow opened", "ours", [](benchmark::State& s) {
        for (auto _ : s) {
            DutySettingsWindow w(g_context, QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
            benchmark::DoNotOptimize(&w);
        }
    });
    add("window: StaffWindow opened", "ours", [](benchmark::State& s) {
        for (auto _ : s) {
            StaffWindow w(g_context);
            benchmark::DoNotOptimize(&w);
        }
    });
    add("window: main window opened", "ours", [](benchmark::State& s) {
        for (auto _ : s) {
            MainWindow w(g_context);
            benchmark::DoNotOptimize(&w);
        }
    });
    add("window: records tree opened", "ours", [](benchmark::State& s) {
        MainWindow w(g_context);
        auto* menu = w.findChild<QToolBox*>(QStringLiteral("卷帘式菜单1"));
        for (auto _ : s) {
            menu->setCurrentIndex(0);
            menu->setCurrentIndex(1);
        }
    });
    add("window: records calendar shown", "ours", [](benchmark::State& s) {
        MainWindow w(g_context);
        w.findChild<QToolBox*>(QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("树型框1"));
        QTreeWidgetItem* year = tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
        QTreeWidgetItem* month = year->child(year->childCount() - 1);
        int i = 0;
        for (auto _ : s)
            tree->setCurrentItem(month->child(i++ % 2));
    });
    add("window: fee grid, ten years", "ours", [](benchmark::State& s) {
        MainWindow w(g_context);
        FeePage* fees = w.feePage();
        fees->findChild<QRadioButton*>(QStringLiteral("单选框_自定义"))->setChecked(true);
        fees->findChild<QDateEdit*>(QStringLiteral("日期框1"))->setDate(QDate(1900, 1, 1));
        fees->findChild<QDateEdit*>(QStringLiteral("日期框2"))->setDate(QDate(2100, 12, 31));
        w.menuItemClicked(2, 0);
        for (auto _ : s)
            fees->compute();
    });
    add("window: bonus grid, 200 staff", "ours", [](benchmark::State& s) {
        MainWindow w(g_context);
        w.menuItemClicked(2, 1);
        w.bonusPage()
            ->findChild<QLineEdit*>(QStringLiteral("编辑框_分配金额总计"))
            ->setText(QStringLiteral("100000"));
        for (auto _ : s)
            w.bonusPage()->allocate();
    });
}

// Collects the medians and prints the table at the end.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> medianMs;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && !medianMs.count(r.run_name.function_name);
            if (median || single)
                medianMs[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000.0;
            if (median)
                std::fprintf(stderr, ".");
        }
    }
};
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    MessageBox::setHandler([](const QString&, const QString&, int) { return int(MessageBox::Ok); });
    const QStringList args = QCoreApplication::arguments();
    const int i = args.indexOf(QStringLiteral("--data-dir"));
    if (i < 0 || i + 1 >= args.size()) {
        std::fprintf(stderr, "usage: zbgl_bench --data-dir DIR [benchmark flags]\n");
        return 2;
    }
    Paths::setRunDir(args.at(i + 1));
    g_file = Paths::databaseFile();
    g_context.databaseFile = g_file;
    {
        Database db(QStringLiteral("probe"));
        db.open(g_file);
        g_lastMonth = QDate::fromString(db.value(QStringLiteral("SELECT max(日期) FROM 值班表")).toString(),
                                        Qt::ISODate);
    }
    if (!g_lastMonth.isValid()) {
        std::fprintf(stderr, "no duty records in %s\n", qPrintable(g_file));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    registerData();
    registerWindows();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fprintf(stderr, "\n");

    std::printf("%-36s %12s %12s %8s  %s\n", "operation", "median ms", "baseline ms", "ratio", "target");
    bool allMet = true;
    for (const std::string& op : g_order) {
        const auto ours = reporter.medianMs.find(op + "|ours");
        if (ours == reporter.medianMs.end())
            continue;
        const auto base = reporter.medianMs.find(op + "|baseline");
        if (base != reporter.medianMs.end()) {
            const double ratio = ours->second / base->second;
            const bool met = ratio <= 2.0;
            allMet = allMet && met;
            std::printf("%-36s %12.3f %12.3f %8.2f  <= 2x %s\n", op.c_str(), ours->second, base->second,
                        ratio, met ? "met" : "MISSED");
        } else {
            const bool met = ours->second <= 100.0;
            allMet = allMet && met;
            std::printf("%-36s %12.3f %12s %8s  <= 100 ms %s\n", op.c_str(), ours->second, "-", "-",
                        met ? "met" : "MISSED");
        }
    }
    std::printf("%s\n", allMet ? "every operation target met" : "some operation targets MISSED");
    return 0;
}
