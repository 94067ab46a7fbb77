// The program's data work on a demo folder beside a fair baseline: the same work, with the same result,
// done the cheapest honest way in plain C++ on the bare sqlite3 library and the same file. Both sides keep
// one connection and reuse their prepared statements. Prints one table (operation, median, baseline,
// ratio, target) and one line per row saying what its baseline does.
//
// What a user waits for (windows shown and painted) is measured end to end by bench/e2e.py.
#include "masterdata/MasterDataStore.h"
#include "money/BonusAllocation.h"
#include "money/Money.h"
#include "money/MoneyStore.h"
#include "scheduling/DutyStore.h"
#include "scheduling/Lunar.h"
#include "scheduling/MonthCalendar.h"
#include "storage/Paths.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <lunar-date/lunar-date.h>
#include <map>
#include <numeric>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace {
QString g_file;
QDate g_lastMonth;
std::vector<std::string> g_order;
std::map<std::string, std::string> g_baselineSays;

std::string iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The baseline's whole database layer: one connection, statements prepared once and reset for reuse.
using Bind = std::variant<long long, std::string>;
struct Raw {
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
    Raw() { sqlite3_open_v2(g_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Raw() {
        for (auto& [sql, st] : statements)
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    sqlite3_stmt* statement(const std::string& sql, const std::vector<Bind>& binds) {
        sqlite3_stmt*& st = statements[sql];
        if (!st)
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        else
            sqlite3_reset(st);
        for (size_t i = 0; i < binds.size(); ++i) {
            if (const auto* n = std::get_if<long long>(&binds[i]))
                sqlite3_bind_int64(st, int(i + 1), *n);
            else
                sqlite3_bind_text(st, int(i + 1), std::get<std::string>(binds[i]).c_str(), -1,
                                  SQLITE_TRANSIENT);
        }
        return st;
    }
    template <typename Row> void each(const std::string& sql, const std::vector<Bind>& binds, Row&& row) {
        sqlite3_stmt* st = statement(sql, binds);
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_reset(st);
    }
    bool run(const std::string& sql, const std::vector<Bind>& binds = {}) {
        sqlite3_stmt* st = statement(sql, binds);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
};
// Text ends as a QString on both sides, as the grids that show it need.
QString text(sqlite3_stmt* st, int col) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return QString::fromUtf8(t, sqlite3_column_bytes(st, col));
}

void add(const std::string& op, const std::string& who, std::function<void(benchmark::State&)> body) {
    if (std::find(g_order.begin(), g_order.end(), op) == g_order.end())
        g_order.push_back(op);
    benchmark::RegisterBenchmark((op + "|" + who).c_str(), [body](benchmark::State& state) {
        body(state);
    })->Unit(benchmark::kMicrosecond);
}
void pair(const std::string& op, const std::string& says, std::function<void(benchmark::State&)> ours,
          std::function<void(benchmark::State&)> baseline) {
    g_baselineSays[op] = says;
    add(op, "ours", std::move(ours));
    add(op, "baseline", std::move(baseline));
}

struct Period {
    const char* name;
    QDate from, to;
};

// The records tree's query as the baseline runs it: one seek for the first month of each post, then one
// seek per following month, through the unique (post, date) index.
const char* const kTreeSql =
    "WITH RECURSIVE posts(id) AS (SELECT min(值班岗位ID) FROM 值班表 UNION ALL "
    "SELECT (SELECT min(值班岗位ID) FROM 值班表 WHERE 值班岗位ID>posts.id) FROM posts WHERE id IS NOT NULL), "
    "months(id, d) AS (SELECT id, (SELECT min(日期) FROM 值班表 WHERE 值班岗位ID=posts.id) FROM posts "
    "WHERE id IS NOT NULL UNION ALL SELECT id, (SELECT min(日期) FROM 值班表 WHERE 值班岗位ID=months.id "
    "AND 日期>substr(months.d,1,7)||'-99') FROM months WHERE d IS NOT NULL) "
    "SELECT substr(months.d,1,7) AS ym, months.id, 值班岗位.值班岗位 FROM months LEFT JOIN 值班岗位 ON "
    "值班岗位.ID=months.id WHERE months.d IS NOT NULL ORDER BY ym, months.id";

void registerData() {
    const QDate lastFirst(g_lastMonth.year(), g_lastMonth.month(), 1);
    pair(
        "records tree",
        "one recursive statement seeking once per post and month, rows nested into years and months",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            DutyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(store.recordsTree());
        },
        [](benchmark::State& s) {
            Raw raw;
            struct Month {
                int month;
                std::vector<std::pair<int, QString>> posts;
            };
            for (auto _ : s) {
                std::vector<std::pair<int, std::vector<Month>>> years;
                raw.each(kTreeSql, {}, [&](sqlite3_stmt* st) {
                    const QString ym = text(st, 0);
                    const int year = ym.left(4).toInt();
                    const int month = ym.mid(5, 2).toInt();
                    if (years.empty() || years.back().first != year)
                        years.push_back({year, {}});
                    auto& months = years.back().second;
                    if (months.empty() || months.back().month != month)
                        months.push_back({month, {}});
                    months.back().posts.emplace_back(sqlite3_column_int(st, 1), text(st, 2));
                });
                benchmark::DoNotOptimize(years);
            }
        });

    pair(
        "month calendar (one post)",
        "the month's records of the post joined to the names, each day placed by its weekday",
        [lastFirst](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            DutyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(MonthCalendar::place(
                    lastFirst, store.monthEntries(1, lastFirst.year(), lastFirst.month())));
        },
        [lastFirst](benchmark::State& s) {
            Raw raw;
            const std::vector<Bind> binds{1LL, iso(lastFirst), iso(lastFirst.addMonths(1).addDays(-1))};
            const int offset = lastFirst.dayOfWeek() % 7; // Sunday first
            for (auto _ : s) {
                struct Cell {
                    int row, col, day;
                    QString name;
                };
                std::vector<Cell> cells;
                raw.each(
                    "SELECT CAST(substr(值班表.日期,9,2) AS INTEGER), 人员信息.姓名 FROM 值班表 JOIN "
                    "人员信息 ON 值班表.人员信息ID=人员信息.ID WHERE 值班表.值班岗位ID=? AND 值班表.日期 "
                    "BETWEEN ? AND ? ORDER BY 值班表.日期",
                    binds, [&](sqlite3_stmt* st) {
                        const int day = sqlite3_column_int(st, 0);
                        const int slot = offset + day - 1;
                        cells.push_back({2 + 2 * (slot / 7), slot % 7, day, text(st, 1)});
                    });
                benchmark::DoNotOptimize(cells);
            }
        });

    pair(
        "day details", "the day's records joined to post and person names, ordered by post",
        [lastFirst](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            DutyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(store.dayDuties(lastFirst.addDays(9), true));
        },
        [lastFirst](benchmark::State& s) {
            Raw raw;
            const std::vector<Bind> binds{iso(lastFirst.addDays(9))};
            for (auto _ : s) {
                std::vector<std::pair<QString, QString>> rows;
                raw.each("SELECT 值班岗位.值班岗位, 人员信息.姓名 FROM 值班表 JOIN 值班岗位 ON "
                         "值班岗位.ID=值班表.值班岗位ID JOIN 人员信息 ON 人员信息.ID=值班表.人员信息ID "
                         "WHERE 值班表.日期=? ORDER BY 值班表.值班岗位ID",
                         binds, [&](sqlite3_stmt* st) { rows.emplace_back(text(st, 0), text(st, 1)); });
                benchmark::DoNotOptimize(rows);
            }
        });

    const Period periods[3] = {{"month", lastFirst, lastFirst.addMonths(1).addDays(-1)},
                               {"year", QDate(g_lastMonth.year(), 1, 1), QDate(g_lastMonth.year(), 12, 31)},
                               {"all years", QDate(1900, 1, 1), QDate(2100, 12, 31)}};
    for (const Period& p : periods)
        pair(
            std::string("fees, ") + p.name,
            "in one read transaction: the 9 posts' fees; days grouped by person and post from the records "
            "alone, the groups then joined to the names; lines and totals",
            [p](benchmark::State& s) {
                Database db(QStringLiteral("b"));
                db.open(g_file);
                MoneyStore store(db);
                for (auto _ : s) {
                    const QList<DutyCount> counts = store.dutyCounts(p.from, p.to);
                    benchmark::DoNotOptimize(
                        assembleFees(counts, store.staffNames(counts), store.postAmounts(), FeeMode::Fee));
                }
            },
            [p](benchmark::State& s) {
                Raw raw;
                const std::vector<Bind> binds{iso(p.from), iso(p.to)};
                for (auto _ : s) {
                    raw.run("BEGIN");
                    std::map<long long, std::pair<QString, double>> posts;
                    raw.each("SELECT ID,值班岗位,值班费用 FROM 值班岗位", {}, [&](sqlite3_stmt* st) {
                        posts[sqlite3_column_int64(st, 0)] = {text(st, 1), sqlite3_column_double(st, 2)};
                    });
                    struct Line {
                        QString post;
                        int days;
                        double amount;
                    };
                    struct Person {
                        long long id;
                        QString name;
                        std::vector<Line> lines;
                        double total = 0;
                    };
                    std::vector<Person> persons;
                    double grand = 0;
                    raw.each("SELECT g.人员信息ID, g.值班岗位ID, g.n, 人员信息.姓名 FROM (SELECT 人员信息ID, "
                             "值班岗位ID, count(*) AS n FROM 值班表 WHERE 日期 BETWEEN ? AND ? GROUP BY "
                             "人员信息ID, 值班岗位ID) AS g LEFT JOIN 人员信息 ON 人员信息.ID=g.人员信息ID "
                             "ORDER BY g.人员信息ID, g.值班岗位ID",
                             binds, [&](sqlite3_stmt* st) {
                                 const long long person = sqlite3_column_int64(st, 0);
                                 if (persons.empty() || persons.back().id != person)
                                     persons.push_back({person, text(st, 3), {}});
                                 const auto& post = posts[sqlite3_column_int64(st, 1)];
                                 const int days = sqlite3_column_int(st, 2);
                                 const double amount = days * post.second;
                                 persons.back().lines.push_back({post.first, days, amount});
                                 persons.back().total += amount;
                                 grand += amount;
                             });
                    raw.run("COMMIT");
                    benchmark::DoNotOptimize(persons);
                    benchmark::DoNotOptimize(grand);
                }
            });

    pair(
        "bonus allocation",
        "the staff in the bonus, shares by coefficient rounded to tenths, leftover tenths to the most cut",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            MoneyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(allocateBonus(store.bonusStaff(), 100000, 1));
        },
        [](benchmark::State& s) {
            Raw raw;
            struct Person {
                long long id;
                QString name, duty, title;
                double coefficient, allowance, share = 0, total = 0;
            };
            for (auto _ : s) {
                std::vector<Person> staff;
                raw.each("SELECT ID,姓名,职务,职称,系数,固定补贴 FROM 人员信息 WHERE 奖金分配=1 AND 停用=0 "
                         "ORDER BY ID",
                         {}, [&](sqlite3_stmt* st) {
                             staff.push_back({sqlite3_column_int64(st, 0), text(st, 1), text(st, 2),
                                              text(st, 3), sqlite3_column_double(st, 4),
                                              sqlite3_column_double(st, 5)});
                         });
                double allowances = 0, coefficients = 0;
                for (const Person& p : staff) {
                    allowances += p.allowance;
                    coefficients += p.coefficient;
                }
                const double split = 100000 - allowances;
                const double per = std::round(split / coefficients * 1000) / 1000;
                long long given = 0;
                std::vector<double> cut(staff.size());
                std::vector<size_t> order(staff.size());
                for (size_t i = 0; i < staff.size(); ++i) {
                    staff[i].share = std::round(per * staff[i].coefficient * 10) / 10;
                    given += std::llround(staff[i].share * 10);
                    cut[i] = split * staff[i].coefficient / coefficients - staff[i].share;
                    order[i] = i;
                }
                long long missing = std::llround(split * 10) - given;
                std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                    return missing > 0 ? cut[a] > cut[b] : cut[a] < cut[b];
                });
                for (size_t k = 0; missing != 0 && k < order.size(); ++k) {
                    const long long step = missing > 0 ? 1 : -1;
                    staff[order[k]].share += step / 10.0;
                    missing -= step;
                }
                for (Person& p : staff)
                    p.total = p.allowance + p.share;
                benchmark::DoNotOptimize(staff);
            }
        });

    // Both sides re-allocate as many rows as the bonus has people in this folder.
    int bonusPeople = 0;
    {
        Database db(QStringLiteral("count"));
        db.open(g_file);
        bonusPeople = MoneyStore(db).bonusStaff().size();
    }
    pair(
        "bonus re-allocation",
        "the same arithmetic over as many rows as the allocation has people, leftover tenths included",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            const QList<BonusStaff> staff = MoneyStore(db).bonusStaff();
            const BonusResult first = allocateBonus(staff, 100000, 1);
            QList<BonusGridRow> rows;
            for (int i = 0; i < staff.size(); ++i)
                rows.append({first.rows[i].allowancePaid, staff[i].coefficient.toDouble(), 50});
            for (auto _ : s)
                benchmark::DoNotOptimize(reallocateBonus(rows, 100000, first.allowanceSubtotal));
        },
        [bonusPeople](benchmark::State& s) {
            std::vector<std::array<double, 3>> rows(bonusPeople, {300, 1.5, 50});
            for (auto _ : s) {
                double other = 0, coefficients = 0, allowances = 0;
                for (const auto& r : rows) {
                    allowances += r[0];
                    coefficients += r[1];
                    other += r[2];
                }
                const double split = 100000 - allowances - other;
                const double per = std::round(split / coefficients * 100) / 100;
                std::vector<double> bonus(rows.size()), totals(rows.size()), cut(rows.size());
                std::vector<size_t> order(rows.size());
                long long given = 0;
                for (size_t i = 0; i < rows.size(); ++i) {
                    bonus[i] = std::round(per * rows[i][1] * 10) / 10;
                    given += std::llround(bonus[i] * 10);
                    cut[i] = split * rows[i][1] / coefficients - bonus[i];
                    order[i] = i;
                }
                long long missing = std::llround(split * 10) - given;
                std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                    return missing > 0 ? cut[a] > cut[b] : cut[a] < cut[b];
                });
                for (size_t k = 0; missing != 0 && k < order.size(); ++k) {
                    const long long step = missing > 0 ? 1 : -1;
                    bonus[order[k]] += step / 10.0;
                    missing -= step;
                }
                double bonusSum = 0;
                for (size_t i = 0; i < rows.size(); ++i) {
                    totals[i] = rows[i][0] + bonus[i] + rows[i][2];
                    bonusSum += bonus[i];
                }
                benchmark::DoNotOptimize(totals);
                benchmark::DoNotOptimize(bonusSum);
            }
        });

    pair(
        "save a month and delete it",
        "in one transaction: the month's count, 31 inserts of 31 different people; then one delete",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            DutyStore store(db);
            QList<int> ids;
            for (int i = 1; i <= 31; ++i)
                ids << i;
            bool already = false;
            for (auto _ : s) {
                if (!store.saveMonth(8, 1990, 1, ids, &already) || !store.deleteMonth(8, 1990, 1))
                    s.SkipWithError("saving the month failed");
            }
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                raw.each("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN ? AND ?",
                         {std::string("1990-01-01"), std::string("1990-01-31")}, [](sqlite3_stmt*) {});
                for (long long d = 1; d <= 31; ++d) {
                    char date[16];
                    std::snprintf(date, sizeof date, "1990-01-%02lld", d);
                    raw.run("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,8,?)",
                            {std::string(date), d});
                }
                raw.run("COMMIT");
                raw.run("DELETE FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN ? AND ?",
                        {std::string("1990-01-01"), std::string("1990-01-31")});
            }
        });

    pair(
        "lunar dates, 100 years", "liblunar-date's conversion and formatting of the same days",
        [](benchmark::State& s) {
            for (auto _ : s)
                for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1))
                    benchmark::DoNotOptimize(lunarDateText(d, QStringLiteral("%Y年(%S)%M%D")));
        },
        [](benchmark::State& s) {
            LunarDate* l = lunar_date_new();
            for (auto _ : s)
                for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
                    lunar_date_set_solar_date(l, GDateYear(d.year()), GDateMonth(d.month()),
                                              GDateDay(d.day()), 0, nullptr);
                    gchar* t = lunar_date_strftime(l, "%(Y60)(%(shengxiao))%(YUE)%(RI)");
                    benchmark::DoNotOptimize(t);
                    g_free(t);
                }
            lunar_date_free(l);
        });

    pair(
        "DutySettingsWindow data",
        "in one read transaction: the enabled posts, all posts, post 1's rotation order and, with none, "
        "its staff",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            MasterDataStore store(db);
            for (auto _ : s) {
                benchmark::DoNotOptimize(store.posts(true));
                benchmark::DoNotOptimize(store.posts(false));
                const RotationRecord order = store.rotation(1);
                benchmark::DoNotOptimize(order.isSet() ? QList<QPair<int, QString>>() : store.staffOfPost(1));
            }
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                std::vector<QString> rows;
                auto keep = [&](sqlite3_stmt* st) { rows.push_back(text(st, 1)); };
                raw.each("SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项 FROM 值班岗位 WHERE 启用否=1",
                         {}, keep);
                raw.each("SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项 FROM 值班岗位", {}, keep);
                bool set = false;
                raw.each("SELECT ID,值班顺序,ID顺序 FROM 值班顺序 WHERE 值班岗位=1", {},
                         [&](sqlite3_stmt* st) {
                             set = !text(st, 1).isEmpty();
                             keep(st);
                         });
                if (!set)
                    raw.each("SELECT ID,姓名 FROM 人员信息 WHERE instr(值班岗位,'1')>0 ORDER BY ID", {},
                             keep);
                raw.run("COMMIT");
                benchmark::DoNotOptimize(rows);
            }
        });
    pair(
        "StaffWindow data", "in one read transaction: all posts' names and every person's ten columns",
        [](benchmark::State& s) {
            Database db(QStringLiteral("b"));
            db.open(g_file);
            MasterDataStore store(db);
            for (auto _ : s) {
                benchmark::DoNotOptimize(store.posts(false));
                benchmark::DoNotOptimize(store.staff(StaffFilter::All));
            }
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                std::vector<QString> rows;
                raw.each("SELECT ID,值班岗位 FROM 值班岗位", {},
                         [&](sqlite3_stmt* st) { rows.push_back(text(st, 1)); });
                raw.each(
                    "SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM 人员信息",
                    {}, [&](sqlite3_stmt* st) {
                        for (int c = 1; c < 10; ++c)
                            rows.push_back(text(st, c));
                    });
                raw.run("COMMIT");
                benchmark::DoNotOptimize(rows);
            }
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
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int i = args.indexOf(QStringLiteral("--data-dir"));
    if (i < 0 || i + 1 >= args.size()) {
        std::fprintf(stderr, "usage: zbgl_bench --data-dir DIR [benchmark flags]\n");
        return 2;
    }
    Paths::setRunDir(args.at(i + 1));
    g_file = Paths::databaseFile();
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
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fprintf(stderr, "\n");

    std::printf("%-30s %10s %12s %7s  %s\n", "operation", "median ms", "baseline ms", "ratio", "target");
    bool allMet = true;
    for (const std::string& op : g_order) {
        const auto ours = reporter.medianMs.find(op + "|ours");
        const auto base = reporter.medianMs.find(op + "|baseline");
        if (ours == reporter.medianMs.end() || base == reporter.medianMs.end())
            continue;
        const double ratio = ours->second / base->second;
        const bool met = ratio <= 1.5;
        allMet = allMet && met;
        std::printf("%-30s %10.3f %12.3f %7.2f  <= 1.5x %s\n", op.c_str(), ours->second, base->second, ratio,
                    met ? "met" : "MISSED");
    }
    std::printf("%s\n\nWhat each baseline does (bare sqlite3, one connection, statements prepared once):\n",
                allMet ? "every data target met" : "some data targets MISSED");
    for (const std::string& op : g_order)
        std::printf("  %-28s %s\n", op.c_str(), g_baselineSays[op].c_str());
    return 0;
}
