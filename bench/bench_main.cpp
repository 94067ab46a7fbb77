// The program's data work on a demo folder beside a fair baseline: the same work, with the same result,
// done the cheapest honest way in plain C++ on the bare sqlite3 library and the same file. Both sides keep
// one connection and reuse their prepared statements. With --server-data-dir, the program's side runs a
// second time on the PostgreSQL database that folder's database.ini names, which holds the same demo
// department. Prints one table (operation, median, baseline, ratio, target, and the server's median
// beside the file's) and one line per row saying what its baseline does.
//
// What a user waits for (windows shown and painted) is measured end to end by bench/e2e.py.
#include "core/history/HistoryStore.h"
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/money/BonusAllocation.h"
#include "core/money/FairnessCounts.h"
#include "core/money/Money.h"
#include "core/money/MoneyStore.h"
#include "core/money/YearStatement.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/FairRota.h"
#include "core/scheduling/Lunar.h"
#include "core/scheduling/MonthCalendar.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/Paths.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <lunar-date/lunar-date.h>
#include <map>
#include <numeric>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {
// Set by main() from Paths::databaseFile() once the data folder is known.
QString g_file;   // the demo's SQLite file
// The location string read from the server folder's database.ini; pair() adds a third, "server"
// run for each operation only when it is non-empty.
QString g_server; // the same demo on a PostgreSQL server; empty without one
// The date of the newest record, max of 日期, which main() checks is the same on every database it
// opens; the benchmarks take its month and year.
QDate g_lastMonth;
// main() sets it to the current date before registering.
QDate g_today; // the day the demo was made for: its last record's month holds it
// Operations in the order they were first registered, each once, so the table prints in that
// order.
std::vector<std::string> g_order;
// For each operation, the sentence printed under the table about what its baseline does.
std::map<std::string, std::string> g_baselineSays;

// Dates are bound as yyyy-MM-dd text, which sorts by date, so BETWEEN and < on 日期 compare as
// dates.
std::string iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The baseline's whole database layer: one connection, statements prepared once and reset for reuse.
using Bind = std::variant<long long, std::string>;
struct Raw {
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
    // Opened read-write without SQLITE_OPEN_CREATE, so it only opens a file that already exists.
    Raw() { sqlite3_open_v2(g_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Raw() {
        for (auto& [sql, st] : statements)
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Statements are cached by their SQL text, so the same text built again, like the queries that
    // append kNamesake, reuses one statement; the reference into the map stores a newly prepared
    // pointer in place.
    sqlite3_stmt* statement(const std::string& sql, const std::vector<Bind>& binds) {
        sqlite3_stmt*& st = statements[sql];
        if (!st)
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        else
            sqlite3_reset(st);
        for (size_t i = 0; i < binds.size(); ++i) {
            // Parameters are numbered from 1; SQLITE_TRANSIENT makes SQLite copy each string, so
            // the caller's strings need not outlive the call.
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
        // Rows are handed to the callback until sqlite3_step returns anything other than a row,
        // done or an error alike.
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        // Resetting after the last row ends the statement's read so that the next use, or COMMIT,
        // finds it idle.
        sqlite3_reset(st);
    }
    bool run(const std::string& sql, const std::vector<Bind>& binds = {}) {
        sqlite3_stmt* st = statement(sql, binds);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        // Used for BEGIN, COMMIT and writes, whose rows are not read; a row counts as success too.
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
};
// Text ends as a QString on both sides, as the grids that show it need.
QString text(sqlite3_stmt* st, int col) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // The byte count is taken after sqlite3_column_text, so it is the UTF-8 length; a NULL column
    // gives an empty string.
    return QString::fromUtf8(t, sqlite3_column_bytes(st, col));
}

// A person's name as the program shows it where two of the staff have it: with the ID that tells them apart.
// The namesakes are found by the statement that reads the names (kNamesake, 1 for a shared name).
const char* const kNamesake = "CASE WHEN 人员信息.姓名 IN (SELECT 姓名 FROM 人员信息 GROUP BY 姓名 HAVING "
                              "count(*)>1) THEN 1 ELSE 0 END";
// An empty name also gets the ID, so a record without a name still shows "（ID 7）"; a name N shared
// with another person, at ID 12, shows "N（ID 12）".
QString shownName(sqlite3_stmt* st, int nameCol, int idCol, int namesakeCol) {
    const QString name = text(st, nameCol);
    if (name.isEmpty() || sqlite3_column_int(st, namesakeCol) != 0)
        return QStringLiteral("%1（ID %2）").arg(name).arg(sqlite3_column_int64(st, idCol));
    return name;
}

void add(const std::string& op, const std::string& who, std::function<void(benchmark::State&)> body) {
    // An operation registered twice, once per side, enters g_order only once.
    if (std::find(g_order.begin(), g_order.end(), op) == g_order.end())
        g_order.push_back(op);
    // Benchmarks are named "operation|side"; the reporter and the table find the medians by
    // exactly these names.
    benchmark::RegisterBenchmark((op + "|" + who).c_str(), [body](benchmark::State& state) {
        body(state);
    })->Unit(benchmark::kMicrosecond);
}
// The program's side gets the database to open: the file, and then the server when there is one.
using Ours = std::function<void(benchmark::State&, const QString& location)>;
// The program's side runs on the file and, when a server was given, again on the server; the
// baseline only ever touches the file.
void pair(const std::string& op, const std::string& says, Ours ours,
          std::function<void(benchmark::State&)> baseline) {
    g_baselineSays[op] = says;
    // g_file is read when the benchmark runs, not when it is registered.
    add(op, "ours", [ours](benchmark::State& s) { ours(s, g_file); });
    add(op, "baseline", std::move(baseline));
    if (!g_server.isEmpty())
        add(op, "server", [ours](benchmark::State& s) { ours(s, g_server); });
}
// Work without a database: no server run.
void pairLogic(const std::string& op, const std::string& says, std::function<void(benchmark::State&)> ours,
               std::function<void(benchmark::State&)> baseline) {
    // Registers only "ours" and "baseline", so these operations show "-" in the server columns.
    g_baselineSays[op] = says;
    add(op, "ours", std::move(ours));
    add(op, "baseline", std::move(baseline));
}
// A connection of the program's own, as a window opens it.
struct Opened {
    // Every benchmark opens a connection of its own, outside its timed loop, so opening is never
    // timed.
    Database db{QStringLiteral("b")};
    explicit Opened(const QString& location, benchmark::State& s) {
        // A failed open marks the benchmark as skipped; the timed loop that follows is then not
        // entered.
        if (!db.open(location))
            s.SkipWithError(qPrintable(db.lastError()));
    }
};

struct Period {
    const char* name;
    QDate from, to;
};

// The records tree's statements as the baseline runs them: the years, one seek each through the date
// index; a year's months, one seek per post and month through the unique (post, date) index.
const char* const kYearsSql =
    "WITH RECURSIVE years(d) AS (SELECT min(日期) FROM 值班表 UNION ALL SELECT (SELECT min(日期) FROM 值班表 "
    "WHERE 日期>substr(years.d,1,4)||'-99') FROM years WHERE d IS NOT NULL) "
    "SELECT CAST(substr(d,1,4) AS INTEGER) FROM years WHERE d IS NOT NULL";
// The posts part walks distinct post IDs by repeated min() above the previous one. The months part
// walks, per post, from its first record inside the year: 'YYYY-MM-99' sorts after every day of
// that month, so each min() lands on the post's first record of a later month. kYearsSql uses the
// same trick with 'YYYY-99'. Binds: year start, year end, year end.
const char* const kYearSql =
    "WITH RECURSIVE posts(id) AS (SELECT min(值班岗位ID) FROM 值班表 UNION ALL "
    "SELECT (SELECT min(值班岗位ID) FROM 值班表 WHERE 值班岗位ID>posts.id) FROM posts WHERE id IS NOT NULL), "
    "months(id, d) AS (SELECT id, (SELECT min(日期) FROM 值班表 WHERE 值班岗位ID=posts.id AND 日期 BETWEEN ? "
    "AND ?) FROM posts WHERE id IS NOT NULL UNION ALL SELECT id, (SELECT min(日期) FROM 值班表 WHERE "
    "值班岗位ID=months.id AND 日期>substr(months.d,1,7)||'-99' AND 日期<=?) FROM months WHERE d IS NOT NULL) "
    "SELECT CAST(substr(months.d,6,2) AS INTEGER) AS m, months.id, 值班岗位.值班岗位 FROM months LEFT JOIN "
    "值班岗位 ON 值班岗位.ID=months.id WHERE months.d IS NOT NULL ORDER BY m, months.id";

struct RawMonth {
    int month;
    std::vector<std::pair<int, QString>> posts;
};
// Rows arrive ordered by month, then post, so a new month starts whenever the month number
// changes; a post with no row in 值班岗位 gets its name from its ID, e.g. 岗位5.
std::vector<RawMonth> rawYear(Raw& raw, int year) {
    const std::string y = std::to_string(year);
    std::vector<RawMonth> months;
    raw.each(kYearSql, {y + "-01-01", y + "-12-31", y + "-12-31"}, [&](sqlite3_stmt* st) {
        const int month = sqlite3_column_int(st, 0);
        if (months.empty() || months.back().month != month)
            months.push_back({month, {}});
        const int post = sqlite3_column_int(st, 1);
        months.back().posts.emplace_back(post, sqlite3_column_type(st, 2) == SQLITE_NULL
                                                   ? QStringLiteral("岗位%1").arg(post)
                                                   : text(st, 2));
    });
    return months;
}

void registerData() {
    // The floor under every read: one statement on the connection and nothing to read. On the server it is
    // one round trip over the network, which a read of one or two statements cannot come below.
    pair(
        "one statement (SELECT 1)", "the same statement, prepared once",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            // The cost of one statement and its round trip, and nothing else: DoNotOptimize keeps
            // the result from being discarded.
            for (auto _ : s)
                benchmark::DoNotOptimize(opened.db.value(QStringLiteral("SELECT 1")));
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                long long one = 0;
                raw.each("SELECT 1", {}, [&](sqlite3_stmt* st) { one = sqlite3_column_int64(st, 0); });
                benchmark::DoNotOptimize(one);
            }
        });

    // The first day of the newest record's month; most benchmarks below read that month.
    const QDate lastFirst(g_lastMonth.year(), g_lastMonth.month(), 1);
    pair(
        "records tree",
        "the years, one seek each; the newest year's months and posts, one seek per post and month",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            DutyStore store(opened.db);
            for (auto _ : s) {
                // main() has already checked that a newest record exists, so the list of years is
                // never empty.
                const QList<int> years = store.recordYears();
                benchmark::DoNotOptimize(store.recordsYear(years.last()));
            }
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                std::vector<int> years;
                raw.each(kYearsSql, {},
                         [&](sqlite3_stmt* st) { years.push_back(sqlite3_column_int(st, 0)); });
                // Like the program's side, the years are listed and then only the newest is
                // opened.
                benchmark::DoNotOptimize(rawYear(raw, years.back()));
            }
        });
    pair(
        "records tree, a year opened", "the year's months and posts, one seek per post and month",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            DutyStore store(opened.db);
            // The year before the newest record's year; a demo with nothing there gives an empty
            // year on both sides.
            for (auto _ : s)
                benchmark::DoNotOptimize(store.recordsYear(g_lastMonth.year() - 1));
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s)
                benchmark::DoNotOptimize(rawYear(raw, g_lastMonth.year() - 1));
        });

    pair(
        "month calendar (one post)",
        "the month's records of the post joined to the names, namesakes told apart in the same statement, "
        "each day placed by its weekday",
        [lastFirst](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            Database& db = opened.db;
            DutyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(MonthCalendar::place(
                    lastFirst, store.monthEntries(1, lastFirst.year(), lastFirst.month())));
        },
        [lastFirst](benchmark::State& s) {
            Raw raw;
            // Post 1, from the month's first to its last day: addMonths(1).addDays(-1) turns
            // 2024-02-01 into 2024-02-29.
            const std::vector<Bind> binds{1LL, iso(lastFirst), iso(lastFirst.addMonths(1).addDays(-1))};
            // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0, so a month that begins on
            // a Wednesday puts day 1 in column 3.
            const int offset = lastFirst.dayOfWeek() % 7; // Sunday first
            for (auto _ : s) {
                struct Cell {
                    int row, col, day;
                    QString name;
                };
                std::vector<Cell> cells;
                raw.each(
                    std::string(
                        "SELECT CAST(substr(值班表.日期,9,2) AS INTEGER), 人员信息.姓名, 人员信息.ID, ") +
                        kNamesake +
                        " FROM 值班表 JOIN 人员信息 ON 值班表.人员信息ID=人员信息.ID WHERE "
                        "值班表.值班岗位ID=? AND 值班表.日期 BETWEEN ? AND ? ORDER BY 值班表.日期",
                    binds, [&](sqlite3_stmt* st) {
                        const int day = sqlite3_column_int(st, 0);
                        // The slot counts cells from the grid's first Sunday, and each week takes
                        // two rows from row 2: offset 3, day 10 gives slot 12, row 4, column 5.
                        const int slot = offset + day - 1;
                        cells.push_back({2 + 2 * (slot / 7), slot % 7, day, shownName(st, 1, 2, 3)});
                    });
                benchmark::DoNotOptimize(cells);
            }
        });

    pair(
        "day details",
        "the day's records joined to post and person names, namesakes told apart in the same statement, "
        "ordered by post",
        [lastFirst](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            Database& db = opened.db;
            DutyStore store(db);
            for (auto _ : s)
                benchmark::DoNotOptimize(store.dayDuties(lastFirst.addDays(9), true));
        },
        [lastFirst](benchmark::State& s) {
            Raw raw;
            // The tenth day of the newest record's month, on both sides.
            const std::vector<Bind> binds{iso(lastFirst.addDays(9))};
            for (auto _ : s) {
                std::vector<std::pair<QString, QString>> rows;
                raw.each(std::string("SELECT 值班岗位.值班岗位, 人员信息.姓名, 人员信息.ID, ") + kNamesake +
                             " FROM 值班表 JOIN 值班岗位 ON 值班岗位.ID=值班表.值班岗位ID JOIN 人员信息 ON "
                             "人员信息.ID=值班表.人员信息ID WHERE 值班表.日期=? ORDER BY 值班表.值班岗位ID",
                         binds,
                         [&](sqlite3_stmt* st) { rows.emplace_back(text(st, 0), shownName(st, 1, 2, 3)); });
                benchmark::DoNotOptimize(rows);
            }
        });

    // "all years" spans 1900 to 2100 so that every record falls inside it.
    const Period periods[3] = {{"month", lastFirst, lastFirst.addMonths(1).addDays(-1)},
                               {"year", QDate(g_lastMonth.year(), 1, 1), QDate(g_lastMonth.year(), 12, 31)},
                               {"all years", QDate(1900, 1, 1), QDate(2100, 12, 31)}};
    for (const Period& p : periods)
        pair(
            std::string("fees, ") + p.name,
            "in one read transaction: the 9 posts' fees; days grouped by person and post from the records "
            "alone, the groups then joined to the names; lines and totals",
            [p](benchmark::State& s, const QString& at) {
                Opened opened(at, s);
                Database& db = opened.db;
                MoneyStore store(db);
                for (auto _ : s) {
                    // The fee schedule is read again on every iteration, as the baseline re-reads
                    // the posts' fees.
                    const FeeSchedule fees = store.feeSchedule();
                    const QList<DutyCount> counts =
                        store.dutyCounts(p.from, p.to, fees.changeDays(p.from, p.to));
                    benchmark::DoNotOptimize(
                        assembleFees(counts, store.staffNames(counts), fees, FeeMode::Fee));
                }
            },
            [p](benchmark::State& s) {
                Raw raw;
                const std::vector<Bind> binds{iso(p.from), iso(p.to)};
                for (auto _ : s) {
                    // BEGIN and COMMIT put the three reads into one read transaction, so they see
                    // one state of the file.
                    raw.run("BEGIN");
                    std::map<long long, std::pair<QString, double>> posts;
                    // The posts keyed by ID, each with its name and fee.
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
                    // The records are grouped on 值班表 alone in the subquery, and names are joined
                    // to the groups afterwards; the LEFT JOIN keeps a group whose person row is
                    // gone, with an empty name. Sorting by person keeps each person's lines
                    // together.
                    raw.each("SELECT g.人员信息ID, g.值班岗位ID, g.n, 人员信息.姓名 FROM (SELECT 人员信息ID, "
                             "值班岗位ID, count(*) AS n FROM 值班表 WHERE 日期 BETWEEN ? AND ? GROUP BY "
                             "人员信息ID, 值班岗位ID) AS g LEFT JOIN 人员信息 ON 人员信息.ID=g.人员信息ID "
                             "ORDER BY g.人员信息ID, g.值班岗位ID",
                             binds, [&](sqlite3_stmt* st) {
                                 const long long person = sqlite3_column_int64(st, 0);
                                 // A new person starts whenever the ID changes from the row
                                 // before.
                                 if (persons.empty() || persons.back().id != person)
                                     persons.push_back({person, text(st, 3), {}});
                                 // operator[] adds an empty entry for a post missing from 值班岗位, so
                                 // its days get an empty name and fee 0.
                                 const auto& post = posts[sqlite3_column_int64(st, 1)];
                                 const int days = sqlite3_column_int(st, 2);
                                 // Four days at a fee of 50 give a line of 200, which also goes
                                 // into the person's total and the grand total.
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
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            Database& db = opened.db;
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
                // Only people with 奖金分配 1 and 停用 0, ordered by ID, which is also the order ties
                // keep below.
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
                // What is left to share once every fixed allowance is paid.
                const double split = 100000 - allowances;
                // The amount per unit of coefficient, rounded to thousandths.
                const double per = std::round(split / coefficients * 1000) / 1000;
                long long given = 0;
                std::vector<double> cut(staff.size());
                std::vector<size_t> order(staff.size());
                for (size_t i = 0; i < staff.size(); ++i) {
                    // Each share is rounded to tenths, and the tenths are summed as integers so
                    // the total is exact.
                    staff[i].share = std::round(per * staff[i].coefficient * 10) / 10;
                    given += std::llround(staff[i].share * 10);
                    // The exact share minus the rounded one: positive when rounding took something
                    // from this person.
                    cut[i] = split * staff[i].coefficient / coefficients - staff[i].share;
                    order[i] = i;
                }
                // Tenths still to hand out. Sharing 1000.0 among three with coefficient 1: per is
                // 333.333, each share 333.3, 9999 tenths given, 1 missing.
                long long missing = std::llround(split * 10) - given;
                // With tenths missing, the largest cuts come first; with too many given, the
                // smallest. The stable sort keeps ID order among equal cuts, so in the example
                // above the first person gets 333.4.
                std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                    return missing > 0 ? cut[a] > cut[b] : cut[a] < cut[b];
                });
                // At most one tenth per person, and never more passes than there are people.
                for (size_t k = 0; missing != 0 && k < order.size(); ++k) {
                    const long long step = missing > 0 ? 1 : -1;
                    staff[order[k]].share += step / 10.0;
                    missing -= step;
                }
                // Each person's total is the fixed allowance plus the share.
                for (Person& p : staff)
                    p.total = p.allowance + p.share;
                benchmark::DoNotOptimize(staff);
            }
        });

    // Both sides re-allocate as many rows as the bonus has people in this folder.
    int bonusPeople = 0;
    {
        Database db(QStringLiteral("count"));
        // main() opened the same file a moment ago; a file that cannot be opened now counts nobody.
        if (!db.open(g_file))
            std::fprintf(stderr, "%s: %s\n", qPrintable(g_file), qPrintable(db.lastError()));
        // Counted once at registration, outside any timing, so the baseline below works on as many
        // rows as the program's side.
        bonusPeople = MoneyStore(db).bonusStaff().size();
    }
    pairLogic(
        "bonus re-allocation",
        "the same arithmetic over as many rows as the allocation has people, leftover tenths included",
        [](benchmark::State& s) {
            // Logic only, on the file; there is no server run.
            Opened opened(g_file, s);
            Database& db = opened.db;
            const QList<BonusStaff> staff = MoneyStore(db).bonusStaff();
            const BonusResult first = allocateBonus(staff, 100000, 1);
            QList<BonusGridRow> rows;
            // Rows built from a first allocation: the allowance paid, the coefficient, and a third
            // column of 50, the same 50 the baseline uses.
            for (int i = 0; i < staff.size(); ++i)
                rows.append({first.rows[i].allowancePaid, staff[i].coefficient.toDouble(), 50});
            for (auto _ : s)
                benchmark::DoNotOptimize(reallocateBonus(rows, 100000, first.allowanceSubtotal));
        },
        [bonusPeople](benchmark::State& s) {
            // Fixed values rather than the department's, in the same number of rows: the
            // baseline's arithmetic costs the same whatever the values.
            std::vector<std::array<double, 3>> rows(bonusPeople, {300, 1.5, 50});
            for (auto _ : s) {
                double other = 0, coefficients = 0, allowances = 0;
                for (const auto& r : rows) {
                    allowances += r[0];
                    coefficients += r[1];
                    other += r[2];
                }
                // The third column, like the allowances, is paid first and taken out of the sum
                // that is shared.
                const double split = 100000 - allowances - other;
                // Here the amount per unit is rounded to hundredths, not to thousandths as in the
                // first allocation.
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
                // Leftover tenths are handed out exactly as in the first allocation above.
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
                    // Each row's total is its allowance, its bonus and its third column.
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
        [](benchmark::State& s, const QString& at) {
            // Post 8 in January 1990 with people 1 to 31, one a day.
            Opened opened(at, s);
            Database& db = opened.db;
            DutyStore store(db);
            QList<int> ids;
            for (int i = 1; i <= 31; ++i)
                ids << i;
            bool already = false;
            for (auto _ : s) {
                // Saving and deleting in every iteration leaves the table as it was, so each
                // iteration starts from the same state; a failure of either marks the benchmark
                // with an error.
                if (!store.saveMonth(8, 1990, 1, ids, &already) || !store.deleteMonth(8, 1990, 1))
                    s.SkipWithError("saving the month failed");
            }
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                // The count is read and thrown away; it stands for the month's count named in the
                // baseline's description.
                raw.each("SELECT count(*) FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN ? AND ?",
                         {std::string("1990-01-01"), std::string("1990-01-31")}, [](sqlite3_stmt*) {});
                for (long long d = 1; d <= 31; ++d) {
                    char date[16];
                    // The day number doubles as the person ID, so the month has 31 different
                    // people.
                    std::snprintf(date, sizeof date, "1990-01-%02lld", d);
                    raw.run("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,8,?)",
                            {std::string(date), d});
                }
                raw.run("COMMIT");
                // The delete runs after COMMIT, as a statement of its own.
                raw.run("DELETE FROM 值班表 WHERE 值班岗位ID=8 AND 日期 BETWEEN ? AND ?",
                        {std::string("1990-01-01"), std::string("1990-01-31")});
            }
        });

    pairLogic(
        "lunar dates, 100 years", "liblunar-date's conversion and formatting of the same days",
        [](benchmark::State& s) {
            // Every day from 2000-01-01 up to 2099-12-31, the loop ending when the year reaches
            // 2100.
            for (auto _ : s)
                for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1))
                    benchmark::DoNotOptimize(lunarDateText(d, QStringLiteral("%Y年(%S)%M%D")));
        },
        [](benchmark::State& s) {
            // One LunarDate is reused for every day and freed once the benchmark's loop ends.
            LunarDate* l = lunar_date_new();
            for (auto _ : s)
                for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
                    lunar_date_set_solar_date(l, GDateYear(d.year()), GDateMonth(d.month()),
                                              GDateDay(d.day()), 0, nullptr);
                    gchar* t = lunar_date_strftime(l, "%(Y60)(%(shengxiao))%(YUE)%(RI)");
                    benchmark::DoNotOptimize(t);
                    // The text lunar_date_strftime returns is freed day by day, so the loop does
                    // not keep memory.
                    g_free(t);
                }
            lunar_date_free(l);
        });

    pair(
        "DutySettingsWindow data",
        "in one read transaction: the enabled posts and all posts with their seven columns, post 1's "
        "rotation order (names and IDs) and, with none, its staff",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            Database& db = opened.db;
            MasterDataStore store(db);
            // As the window reads them: together, in one read transaction.
            for (auto _ : s)
                db.readTogether([&] {
                    // Both lists of posts are read, the enabled ones and then all of them, as the
                    // baseline reads them.
                    benchmark::DoNotOptimize(store.posts(true));
                    benchmark::DoNotOptimize(store.posts(false));
                    const RotationRecord order = store.rotation(1);
                    // The post's staff are read only when it has no rotation order set.
                    benchmark::DoNotOptimize(order.isSet() ? QList<QPair<int, QString>>()
                                                           : store.staffOfPost(1));
                });
        },
        [](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                // Every column the window's records hold.
                struct Post {
                    long long id;
                    QString name;
                    double fee, bonus;
                    bool enabled;
                    QString notes;
                    int pattern;
                };
                std::vector<Post> posts;
                // One callback for both post queries, so the vector holds the enabled posts
                // followed by all posts.
                const auto post = [&](sqlite3_stmt* st) {
                    posts.push_back({sqlite3_column_int64(st, 0), text(st, 1), sqlite3_column_double(st, 2),
                                     sqlite3_column_double(st, 3), sqlite3_column_int(st, 4) == 1,
                                     text(st, 5), sqlite3_column_int(st, 6)});
                };
                raw.each("SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项,排班规律 FROM 值班岗位 WHERE "
                         "启用否=1 "
                         "ORDER BY ID",
                         {}, post);
                raw.each(
                    "SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项,排班规律 FROM 值班岗位 ORDER BY ID",
                    {}, post);
                QString names, ids;
                // If several rows match, the last one wins; with none, both texts stay empty.
                raw.each("SELECT 值班顺序,ID顺序 FROM 值班顺序 WHERE 值班岗位=1", {}, [&](sqlite3_stmt* st) {
                    names = text(st, 0);
                    ids = text(st, 1);
                });
                std::vector<std::pair<long long, QString>> staff;
                // With no rotation order the staff are read instead: every person whose 值班岗位 text
                // contains the character 1.
                if (names.isEmpty())
                    raw.each("SELECT ID,姓名 FROM 人员信息 WHERE instr(值班岗位,'1')>0 ORDER BY ID", {},
                             [&](sqlite3_stmt* st) {
                                 staff.emplace_back(sqlite3_column_int64(st, 0), text(st, 1));
                             });
                raw.run("COMMIT");
                benchmark::DoNotOptimize(posts);
                benchmark::DoNotOptimize(ids);
                benchmark::DoNotOptimize(staff);
            }
        });
    pair(
        "StaffWindow data", "in one read transaction: all posts' names and every person's ten columns",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            Database& db = opened.db;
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
                // The person query has no ORDER BY; the rows are kept in whatever order SQLite
                // returns them.
                raw.each(
                    "SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM 人员信息",
                    {}, [&](sqlite3_stmt* st) {
                        // Columns 1 to 9 as text; column 0, the ID, is not kept.
                        for (int c = 1; c < 10; ++c)
                            rows.push_back(text(st, c));
                    });
                raw.run("COMMIT");
                benchmark::DoNotOptimize(rows);
            }
        });

    // 全科室月排班: what the page reads for a month.
    pair(
        "month sheet (月排班表) data",
        "in one read transaction: the enabled posts with their rotation orders (one join); the month's "
        "records and each post's last record before it with the names; the staff IDs; the month's holidays "
        "and leaves",
        [lastFirst](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            DutyStore duty(opened.db);
            for (auto _ : s)
                benchmark::DoNotOptimize(duty.monthSheetData(lastFirst.year(), lastFirst.month()));
        },
        [lastFirst](benchmark::State& s) {
            Raw raw;
            const std::string first = iso(lastFirst);
            // The month's last day: the first day plus daysInMonth minus 1, so February 2024 ends
            // on the 29th.
            const std::string last = iso(lastFirst.addDays(lastFirst.daysInMonth() - 1));
            for (auto _ : s) {
                raw.run("BEGIN");
                std::vector<QString> texts;
                // The LEFT JOIN keeps an enabled post without a rotation order, with empty order
                // texts.
                raw.each(
                    "SELECT "
                    "值班岗位.ID,值班岗位.值班岗位,值班岗位.排班规律,值班顺序.值班顺序,值班顺序.ID顺序 FROM "
                    "值班岗位 LEFT JOIN 值班顺序 ON 值班顺序.值班岗位=值班岗位.ID WHERE 值班岗位.启用否=1 "
                    "ORDER BY 值班岗位.ID",
                    {}, [&](sqlite3_stmt* st) {
                        texts.push_back(text(st, 1));
                        texts.push_back(text(st, 3));
                        texts.push_back(text(st, 4));
                    });
                struct Record {
                    QDate date;
                    int post, person;
                    QString name;
                    bool known;
                };
                std::vector<Record> records;
                // The first half picks each post's record on its latest date before the month,
                // through a correlated max(); the second adds the month's own records; ORDER BY 1,
                // 2 sorts the union by date, then post. Binds: the first day for the "before"
                // bound, then the first and last day.
                raw.each(
                    "SELECT 值班表.日期, 值班表.值班岗位ID, 值班表.人员信息ID, 人员信息.ID, 人员信息.姓名 "
                    "FROM "
                    "值班岗位 JOIN 值班表 ON 值班表.值班岗位ID=值班岗位.ID AND 值班表.日期=(SELECT max(日期) "
                    "FROM 值班表 WHERE 值班岗位ID=值班岗位.ID AND 日期<?) LEFT JOIN 人员信息 ON "
                    "人员信息.ID=值班表.人员信息ID UNION ALL SELECT 值班表.日期, 值班表.值班岗位ID, "
                    "值班表.人员信息ID, 人员信息.ID, 人员信息.姓名 FROM 值班表 LEFT JOIN 人员信息 ON "
                    "人员信息.ID=值班表.人员信息ID WHERE 值班表.日期 BETWEEN ? AND ? ORDER BY 1, 2",
                    {first, first, last}, [&](sqlite3_stmt* st) {
                        // known is false when the record's person row is missing: the LEFT JOIN
                        // gives a NULL ID.
                        records.push_back({QDate::fromString(text(st, 0), Qt::ISODate),
                                           sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), text(st, 4),
                                           sqlite3_column_type(st, 3) != SQLITE_NULL});
                    });
                std::vector<int> ids;
                raw.each("SELECT ID FROM 人员信息", {},
                         [&](sqlite3_stmt* st) { ids.push_back(sqlite3_column_int(st, 0)); });
                raw.each("SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 BETWEEN ? AND ?", {first, last},
                         [&](sqlite3_stmt* st) { texts.push_back(text(st, 2)); });
                // The leaves that overlap the month, which start by its last day and end on or
                // after its first; binds in that order.
                raw.each("SELECT l.ID, l.人员信息ID, coalesce(p.姓名,''), l.开始, l.结束, l.类别, l.备注 "
                         "FROM 请假 l "
                         "LEFT JOIN 人员信息 p ON p.ID = l.人员信息ID WHERE l.开始 <= ? AND l.结束 >= ? "
                         "ORDER BY l.人员信息ID, l.开始",
                         {last, first}, [&](sqlite3_stmt* st) { texts.push_back(text(st, 2)); });
                raw.run("COMMIT");
                benchmark::DoNotOptimize(texts);
                benchmark::DoNotOptimize(records);
                benchmark::DoNotOptimize(ids);
            }
        });

    // 值班次数统计 over all posts, as the page's 统计 counts.
    const Period counted[2] = {{"year", QDate(g_lastMonth.year(), 1, 1), QDate(g_lastMonth.year(), 12, 31)},
                               {"all years", QDate(1900, 1, 1), QDate(2100, 12, 31)}};
    // Counted on the newest record's year and on all years, each on both sides.
    for (const Period& p : counted)
        pair(
            std::string("duty counts (值班次数), ") + p.name,
            "in one read transaction: the period's holidays; duties by person and weekday, and by person on "
            "each marked day through the date index; every name; the days classed and counted per person, "
            "the mean, the order",
            [p](benchmark::State& s, const QString& at) {
                Opened opened(at, s);
                HolidayStore holidays(opened.db);
                MoneyStore store(opened.db);
                for (auto _ : s) {
                    const HolidayCalendar calendar = holidays.calendar(p.from, p.to);
                    const QList<DutyDayGroup> groups =
                        store.dutyDayGroups(p.from, p.to, 0, markedDates(calendar));
                    benchmark::DoNotOptimize(fairnessTable(groups, calendar, {}, store.staffNames()));
                }
            },
            [p](benchmark::State& s) {
                Raw raw;
                const std::string from = iso(p.from);
                const std::string to = iso(p.to);
                for (auto _ : s) {
                    raw.run("BEGIN");
                    std::map<std::string, bool> marked; // date → a day off (else a make-up workday)
                    // Only days with a non-empty 类别; those marked 休 count as days off, the others
                    // as make-up workdays.
                    raw.each("SELECT 日期,类别 FROM 节假日 WHERE 日期 BETWEEN ? AND ? AND 类别<>''",
                             {from, to}, [&](sqlite3_stmt* st) {
                                 marked[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                                     text(st, 1) == QStringLiteral("休");
                             });
                    std::vector<Bind> binds{from, to};
                    // One placeholder per marked day: three days make "(?,?,?)". With none the
                    // list is "(NULL)", which matches no date, so the second half of the union
                    // yields no rows. Binds follow the placeholders: from, to, the days, from, to.
                    std::string in = "(";
                    for (const auto& [day, off] : marked) {
                        binds.emplace_back(day);
                        in += in.size() > 1 ? ",?" : "?";
                    }
                    in += marked.empty() ? "NULL)" : ")";
                    binds.emplace_back(from);
                    binds.emplace_back(to);
                    struct Counts {
                        int duties = 0, weekend = 0, holiday = 0;
                    };
                    std::map<long long, Counts> people;
                    // The first half counts each person's duties per weekday, with '' in the date
                    // column to mark it; the second counts each person's duties on each marked
                    // day. strftime('%w') numbers Sunday 0 to Saturday 6.
                    raw.each("SELECT 人员信息ID,'',CAST(strftime('%w',日期) AS INTEGER),count(*) FROM 值班表 "
                             "WHERE "
                             "日期 BETWEEN ? AND ? GROUP BY 1,3 UNION ALL SELECT "
                             "人员信息ID,日期,CAST(strftime('%w',"
                             "日期) AS INTEGER),count(*) FROM 值班表 WHERE 日期 IN " +
                                 in + " AND 日期 BETWEEN ? AND ? GROUP BY 1,2,3",
                             binds, [&](sqlite3_stmt* st) {
                                 Counts& c = people[sqlite3_column_int64(st, 0)];
                                 // % 6 == 0 holds for 0 and 6, Sunday and Saturday.
                                 const bool weekend = sqlite3_column_int(st, 2) % 6 == 0;
                                 const int n = sqlite3_column_int(st, 3);
                                 // An empty date column means a first-half row: it counts toward
                                 // the total and, on a weekend, toward the weekend count.
                                 if (sqlite3_column_bytes(st, 1) == 0) {
                                     c.duties += n;
                                     c.weekend += weekend ? n : 0;
                                     return;
                                 }
                                 // A marked day leaves its weekday's class for its own.
                                 c.weekend -= weekend ? n : 0;
                                 // Only a day marked 休 counts as a holiday; a weekend make-up
                                 // workday leaves the weekend count without joining another. A
                                 // Saturday marked 休 with 2 duties gives weekend -2, holiday +2.
                                 c.holiday +=
                                     marked[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))] ? n
                                                                                                       : 0;
                             });
                    std::map<long long, QString> names;
                    raw.each("SELECT ID,姓名 FROM 人员信息", {},
                             [&](sqlite3_stmt* st) { names[sqlite3_column_int64(st, 0)] = text(st, 1); });
                    raw.run("COMMIT");
                    struct Row {
                        long long id;
                        QString name;
                        Counts counts;
                        double difference;
                    };
                    std::vector<Row> rows;
                    double total = 0;
                    for (const auto& [id, c] : people) {
                        // A person with duties but no row in 人员信息 gets an empty name.
                        rows.push_back({id, names[id], c, 0});
                        total += c.duties;
                    }
                    // The mean is over the people who have at least one duty in the period; with
                    // none it is 0.
                    const double mean = rows.empty() ? 0 : total / double(rows.size());
                    for (Row& r : rows)
                        r.difference = r.counts.duties - mean;
                    // Most duties first, then most holidays, then most weekends; the ID breaks any
                    // remaining tie, so the order is complete.
                    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                        if (a.counts.duties != b.counts.duties)
                            return a.counts.duties > b.counts.duties;
                        if (a.counts.holiday != b.counts.holiday)
                            return a.counts.holiday > b.counts.holiday;
                        if (a.counts.weekend != b.counts.weekend)
                            return a.counts.weekend > b.counts.weekend;
                        return a.id < b.id;
                    });
                    benchmark::DoNotOptimize(rows);
                }
            });

    // 请假登记 as it opens: both person lists and the year's leave.
    const QDate yearFirst(g_today.year(), 1, 1);
    // The year of the current date, not of the newest record.
    const QDate yearLast(g_today.year(), 12, 31);
    pair(
        "leave window (请假登记) data",
        "in one read transaction: every person's ten columns, those of the active people, and the year's "
        "leave with the names",
        [yearFirst, yearLast](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            MasterDataStore master(opened.db);
            LeaveStore leaves(opened.db);
            for (auto _ : s) {
                benchmark::DoNotOptimize(master.staff(StaffFilter::All));
                benchmark::DoNotOptimize(master.staff(StaffFilter::Active));
                benchmark::DoNotOptimize(leaves.leaves(yearFirst, yearLast, 0));
            }
        },
        [yearFirst, yearLast](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                raw.run("BEGIN");
                std::vector<QString> rows;
                // One callback for both person queries, keeping columns 1 to 9 as text.
                const auto keep = [&](sqlite3_stmt* st) {
                    for (int c = 1; c < 10; ++c)
                        rows.push_back(text(st, c));
                };
                raw.each("SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM "
                         "人员信息 ORDER BY ID",
                         {}, keep);
                raw.each("SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM "
                         "人员信息 WHERE "
                         "停用=0 ORDER BY ID",
                         {}, keep);
                // The leaves that overlap the year, bound as last day and then first day.
                raw.each("SELECT l.ID, l.人员信息ID, coalesce(p.姓名,''), l.开始, l.结束, l.类别, l.备注 "
                         "FROM 请假 l "
                         "LEFT JOIN 人员信息 p ON p.ID = l.人员信息ID WHERE l.开始 <= ? AND l.结束 >= ? "
                         "ORDER BY l.人员信息ID, l.开始",
                         {iso(yearLast), iso(yearFirst)},
                         [&](sqlite3_stmt* st) { rows.push_back(text(st, 2)); });
                raw.run("COMMIT");
                benchmark::DoNotOptimize(rows);
            }
        });

    pair(
        "holidays (节假日设置), a year", "the year's marked days into a table by date",
        [yearFirst, yearLast](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            HolidayStore holidays(opened.db);
            for (auto _ : s)
                benchmark::DoNotOptimize(holidays.calendar(yearFirst, yearLast));
        },
        [yearFirst, yearLast](benchmark::State& s) {
            Raw raw;
            for (auto _ : s) {
                struct Mark {
                    QString kind, name;
                };
                QHash<QDate, Mark> marks;
                raw.each(
                    "SELECT 日期,类别,名称 FROM 节假日 WHERE 日期 BETWEEN ? AND ?",
                    {iso(yearFirst), iso(yearLast)}, [&](sqlite3_stmt* st) {
                        // Marks keyed by date; text in 日期 that does not parse gives an invalid
                        // QDate as key.
                        marks.insert(QDate::fromString(text(st, 0), Qt::ISODate), {text(st, 1), text(st, 2)});
                    });
                benchmark::DoNotOptimize(marks);
            }
        });

    // 操作记录 as it opens: the last month's kinds, its count and its first page.
    const HistoryFilter month{g_today.addMonths(-1), g_today, QString(), QString()};
    pair(
        "change history (操作记录), first page",
        "the period's kinds, its row count and its first 200 rows newest first, through the time index",
        [month](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            HistoryStore history(opened.db);
            // As the window reads them: in one read transaction.
            for (auto _ : s)
                opened.db.readTogether([&] {
                    // All three reads in one read transaction, as the window reads them.
                    benchmark::DoNotOptimize(history.kinds(month.from, month.to));
                    benchmark::DoNotOptimize(history.count(month));
                    benchmark::DoNotOptimize(history.rows(month, 200, 0));
                });
        },
        [month](benchmark::State& s) {
            Raw raw;
            const std::string from = iso(month.from);
            // The bound is the day after the period's end, so 时间 < it takes all of the last day
            // whatever the time: an end of 2024-05-10 reads as < 2024-05-11.
            const std::string to = iso(month.to.addDays(1));
            for (auto _ : s) {
                QStringList kinds;
                raw.each("SELECT DISTINCT 类别 FROM 操作记录 WHERE 时间>=? AND 时间<? ORDER BY 类别",
                         {from, to}, [&](sqlite3_stmt* st) { kinds << text(st, 0); });
                long long count = 0;
                raw.each("SELECT count(*) FROM 操作记录 WHERE 时间>=? AND 时间<?", {from, to},
                         [&](sqlite3_stmt* st) { count = sqlite3_column_int64(st, 0); });
                std::vector<std::array<QString, 9>> rows;
                // Newest first, the ID breaking ties between rows of the same time; the ID itself
                // is not kept, only the nine columns after it.
                raw.each("SELECT ID,时间,用户,计算机,类别,岗位,日期,人员,内容,原因 FROM 操作记录 WHERE "
                         "时间>=? AND "
                         "时间<? ORDER BY 时间 DESC, ID DESC LIMIT 200",
                         {from, to}, [&](sqlite3_stmt* st) {
                             std::array<QString, 9> row;
                             for (int c = 0; c < 9; ++c)
                                 row[c] = text(st, c + 1);
                             rows.push_back(row);
                         });
                benchmark::DoNotOptimize(kinds);
                benchmark::DoNotOptimize(count);
                benchmark::DoNotOptimize(rows);
            }
        });

    // The main page's table of today's and tomorrow's duties.
    pair(
        "today's duties", "every enabled post with its records of the two days and the names, one statement",
        [](benchmark::State& s, const QString& at) {
            Opened opened(at, s);
            DutyStore duty(opened.db);
            for (auto _ : s)
                benchmark::DoNotOptimize(duty.enabledPostsOnDays(g_today, g_today.addDays(1)));
        },
        [](benchmark::State& s) {
            Raw raw;
            const std::string today = iso(g_today);
            const std::string tomorrow = iso(g_today.addDays(1));
            for (auto _ : s) {
                struct Row {
                    int post;
                    QString postName;
                    QString first, second;
                };
                std::vector<Row> rows;
                // The LEFT JOIN keeps every enabled post, one row with a NULL date when it has no
                // record on either day; rows are ordered by post, then date.
                raw.each(
                    "SELECT 值班岗位.ID, 值班岗位.值班岗位, 值班表.日期, 人员信息.姓名 FROM 值班岗位 LEFT "
                    "JOIN 值班表 "
                    "ON 值班表.值班岗位ID=值班岗位.ID AND 值班表.日期 IN (?,?) LEFT JOIN 人员信息 ON "
                    "人员信息.ID=值班表.人员信息ID WHERE 值班岗位.启用否=1 ORDER BY 值班岗位.ID, 值班表.日期",
                    {today, tomorrow}, [&](sqlite3_stmt* st) {
                        const int post = sqlite3_column_int(st, 0);
                        // A new table row starts whenever the post ID changes.
                        if (rows.empty() || rows.back().post != post)
                            rows.push_back({post, text(st, 1), {}, {}});
                        // A post without records keeps both names empty. A date equal to today
                        // fills the first name and any other date the second; a second record on
                        // the same day overwrites the first.
                        if (sqlite3_column_type(st, 2) == SQLITE_NULL)
                            return;
                        (text(st, 2).toStdString() == today ? rows.back().first : rows.back().second) =
                            text(st, 3);
                    });
                benchmark::DoNotOptimize(rows);
            }
        });
}

// Collects the medians and prints the table at the end.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    // Keyed by the full benchmark name, "operation|side", in milliseconds.
    std::map<std::string, double> medianMs;
    // Returning true lets the run go ahead; nothing of the context is printed.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the median aggregate wins: the first repetition's run is stored
            // first, and the median overwrites it. Without repetitions only the single run exists,
            // and later iteration runs never replace it.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && !medianMs.count(r.run_name.function_name);
            if (median || single)
                medianMs[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000.0;
            // One dot on stderr per finished median, to show progress.
            if (median)
                std::fprintf(stderr, ".");
        }
    }
};

// Duty pay by date: the fee statistics over a copy of the department whose posts change their fees twice a
// year, and the yearly statement of everybody. Each against the bare statistics of today (one price per
// post). Only on the file: the copy with fee histories is made there.
QString g_feeHistoryFile;
void registerPay() {
    // Never deleted, so the copied file stays in place while the benchmarks registered here run.
    QTemporaryDir* dir = new QTemporaryDir; // lives as long as the run
    g_feeHistoryFile = dir->filePath(QStringLiteral("fees.mdb"));
    // If the copy or its opening fails, no pay benchmark is registered and neither row appears in
    // the table.
    if (!QFile::copy(g_file, g_feeHistoryFile))
        return;
    {
        Database db(QStringLiteral("histories"));
        if (!db.open(g_feeHistoryFile))
            return;
        // Ten years of histories up to the newest record's year, for posts 1 to 9, changing on 1
        // January and 1 July; the fee in cents is 5000 plus year plus month, so July 2024 costs
        // 7031. ON CONFLICT DO NOTHING skips a date a post already has, and the transaction's
        // result is not looked at.
        static_cast<void>(db.transaction([&] {
            for (int year = g_lastMonth.year() - 9; year <= g_lastMonth.year(); ++year)
                for (int post = 1; post <= 9; ++post)
                    for (int month : {1, 7})
                        if (!db.exec(QStringLiteral(
                                         "INSERT INTO 岗位费用 (值班岗位ID,执行日期,值班费用_分,奖金提取_分) "
                                         "VALUES (?,?,?,?) ON CONFLICT DO NOTHING"),
                                     {post, QDate(year, month, 1).toString(Qt::ISODate), 5000 + year + month,
                                      1000}))
                            return false;
            return true;
        }));
    }
    const QDate from(g_lastMonth.year(), 1, 1);
    const QDate to(g_lastMonth.year(), 12, 31);
    // byMonth false lets SQL group by person and post; true reads every record and groups in C++,
    // by person, month and post.
    const auto bare = [from, to](benchmark::State& s, bool byMonth) {
        Raw raw;
        const std::vector<Bind> binds{iso(from), iso(to)};
        for (auto _ : s) {
            raw.run("BEGIN");
            std::map<long long, double> fees;
            raw.each("SELECT ID,值班费用 FROM 值班岗位", {}, [&](sqlite3_stmt* st) {
                fees[sqlite3_column_int64(st, 0)] = sqlite3_column_double(st, 1);
            });
            std::map<std::tuple<long long, int, long long>, std::pair<int, double>> lines;
            const char* sql =
                byMonth ? "SELECT 人员信息ID,值班岗位ID,日期 FROM 值班表 WHERE 日期 BETWEEN ? AND ?"
                        : "SELECT 人员信息ID,值班岗位ID,count(*) FROM 值班表 WHERE 日期 BETWEEN ? AND ? "
                          "GROUP BY 人员信息ID,值班岗位ID";
            raw.each(sql, binds, [&](sqlite3_stmt* st) {
                const long long post = sqlite3_column_int64(st, 1);
                // Without months every line falls under month 0.
                const int month = byMonth ? QDate::fromString(text(st, 2), Qt::ISODate).month() : 0;
                auto& line = lines[{sqlite3_column_int64(st, 0), month, post}];
                const int days = byMonth ? 1 : sqlite3_column_int(st, 2);
                line.first += days;
                // Each day is priced at the post's one fee from 值班岗位; a post missing there prices
                // at 0.
                line.second += days * fees[post];
            });
            std::map<long long, QString> names;
            raw.each("SELECT ID,姓名 FROM 人员信息", {},
                     [&](sqlite3_stmt* st) { names[sqlite3_column_int64(st, 0)] = text(st, 1); });
            raw.run("COMMIT");
            benchmark::DoNotOptimize(lines);
            benchmark::DoNotOptimize(names);
        }
    };
    g_baselineSays["fee statistics with fee histories"] =
        "a year's days per person and post, priced at each post's one fee, with the names";
    // Runs on the copy with fee histories, on the file only; it never runs on a server.
    add("fee statistics with fee histories", "ours", [from, to](benchmark::State& s) {
        Opened opened(g_feeHistoryFile, s);
        MoneyStore store(opened.db);
        for (auto _ : s) {
            const FeeSchedule fees = store.feeSchedule();
            // The staff names are read without the counts being passed in, unlike the fee
            // benchmarks in registerData.
            const QList<DutyCount> counts = store.dutyCounts(from, to, fees.changeDays(from, to));
            benchmark::DoNotOptimize(assembleFees(counts, store.staffNames(), fees, FeeMode::Fee));
        }
    });
    add("fee statistics with fee histories", "baseline", [bare](benchmark::State& s) { bare(s, false); });
    g_baselineSays["yearly statement, everybody"] = "a year's duties one by one, added up per person, month "
                                                    "and post at each post's one fee, with the names";
    add("yearly statement, everybody", "ours", [from, to](benchmark::State& s) {
        Opened opened(g_feeHistoryFile, s);
        MoneyStore store(opened.db);
        for (auto _ : s) {
            const FeeSchedule fees = store.feeSchedule();
            const QList<StatementDuty> duties = store.duties(from, to, 0);
            const HolidayCalendar holidays = HolidayStore(opened.db).calendar(from, to);
            const QHash<int, QString> names = store.staffNames();
            QList<QPair<int, QString>> people;
            // The people come in QHash iteration order, which Qt leaves unspecified.
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                people.append({it.key(), it.value()});
            benchmark::DoNotOptimize(
                yearStatements(from.year(), people, duties, fees, holidays, FeeMode::Fee));
        }
    });
    add("yearly statement, everybody", "baseline", [bare](benchmark::State& s) { bare(s, true); });
}

// The value after a flag of this program's own, taken out of argv so that Google Benchmark does not see it.
QString takeFlag(int* argc, char** argv, const char* flag) {
    // Only the first occurrence is taken, and only when a value follows it; a flag given as the
    // last argument stays in argv and yields an empty string.
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::string(argv[i]) == flag) {
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
            // Shifting two places also moves argv's terminating null pointer down: prog --data-dir
            // D x becomes prog x, argc 2.
            for (int j = i; j + 2 < *argc + 1; ++j)
                argv[j] = argv[j + 2];
            *argc -= 2;
            return value;
        }
    return QString();
}
} // namespace

// The fair month beside the rotation, on a made-up department (--fair-month): three wards, each with three
// posts turning two thirds of the ward's people, so the posts of a ward share people; nine months of history
// made by the rotation, with a week of leave now and then; October (国庆) is built both ways.
namespace fairmonth {
// October 2026 is the month built both ways, with nine posts.
constexpr int kYear = 2026, kMonth = 10, kPosts = 9;

// orders holds each post's rotation order, wards the people of each ward, history the duties of
// January to September and rotationMonth the rotation's October.
struct Dept {
    QList<QList<RotationEntry>> orders; // by post
    QList<QList<int>> wards;            // the people of each ward
    HolidayCalendar calendar;
    QList<LeaveEntry> leaves;
    QList<FairRota::Duty> history; // January to September, by the rotation
    QList<FairRota::Duty> rotationMonth;
};

Dept make(int staff) {
    Dept d;
    QList<HolidayMark> marks;
    for (int day = 1; day <= 5; ++day)
        marks << HolidayMark{QDate(kYear, 5, day), DayKind::DayOff, QStringLiteral("劳动节")};
    for (int day = 1; day <= 7; ++day)
        marks << HolidayMark{QDate(kYear, 10, day), DayKind::DayOff, QStringLiteral("国庆")};
    d.calendar = HolidayCalendar(marks);
    // A third of the staff per ward with consecutive IDs: with 60 staff each ward has 20, ward 0
    // holding IDs 1 to 20.
    const int n = staff / 3;
    for (int w = 0; w < 3; ++w) {
        QList<int> ward;
        for (int i = 0; i < n; ++i)
            ward << w * n + i + 1;
        d.wards << ward;
        for (int j = 0; j < 3; ++j) {
            QList<RotationEntry> order;
            // Each post's order takes two thirds of the ward, starting a third further round for
            // each post. With 20 people: 13 each, starting at index 0, 6 and 13, so the third post
            // has IDs 14 to 20 and then 1 to 6.
            for (int i = 0; i < n * 2 / 3; ++i) {
                const int id = ward[(j * n / 3 + i) % n];
                order << RotationEntry{QStringLiteral("人员%1").arg(id), id};
            }
            d.orders << order;
        }
    }
    // A fixed seed for a simple linear congruential generator, so every run builds the same
    // leaves; each value is taken from the upper bits.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    // Every month from January to October, each person has a one in eight chance of five days of
    // leave starting on a day from 1 to 24, so the leave ends within the month.
    for (int m = 1; m <= kMonth; ++m)
        for (int id = 1; id <= n * 3; ++id)
            if (next(8) == 0) {
                const QDate from(kYear, m, 1 + int(next(24)));
                d.leaves << LeaveEntry{0, id, {}, from, from.addDays(4), QStringLiteral("年假"), {}};
            }
    // Each post's position in its order, carried from month to month.
    QList<int> start(kPosts, 0);
    for (int m = 1; m <= kMonth; ++m)
        for (int k = 0; k < kPosts; ++k) {
            const QList<RotaDay> days = Rotation::planMonth(
                d.orders[k], start[k], kYear, m, RotaRules{PostPattern::EveryDay, d.calendar, d.leaves});
            for (int day = 0; day < days.size(); ++day) {
                // Days with person ID 0 are skipped and become no duty.
                if (days[day].person.staffId == 0)
                    continue;
                const FairRota::Duty duty{QDate(kYear, m, day + 1), k + 1, days[day].person.staffId};
                (m == kMonth ? d.rotationMonth : d.history) << duty;
                // The next month starts one past the last person who served, wrapping round the
                // order.
                for (int i = 0; i < d.orders[k].size(); ++i)
                    if (d.orders[k][i].staffId == duty.staffId)
                        start[k] = (i + 1) % int(d.orders[k].size());
            }
        }
    return d;
}

// Every post runs every day of October; rotation holds the rotation's person for each day, 0 where
// it has none.
FairRota::Problem problem(const Dept& d) {
    FairRota::Problem p;
    p.year = kYear;
    p.month = kMonth;
    const QDate first(kYear, kMonth, 1);
    for (int k = 0; k < kPosts; ++k) {
        FairRota::Post post{k + 1, QStringLiteral("岗位%1").arg(k + 1), {}, {}, {}};
        for (const RotationEntry& e : d.orders[k])
            post.people << e.staffId;
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            post.runDays << day;
            int turn = 0;
            for (const FairRota::Duty& r : d.rotationMonth)
                if (r.postId == k + 1 && r.date.day() == day)
                    turn = r.staffId;
            post.rotation << turn;
        }
        p.posts << post;
    }
    for (const FairRota::Duty& h : d.history) {
        // Duties on or after 31 August, the 31 days before October, become fixed; all of the
        // history counts toward each person's load before the month.
        if (h.date >= first.addDays(-31))
            p.fixed << h;
        FairRota::Load& load = p.before[h.staffId];
        ++load.total;
        load.weekend += d.calendar.isWeekendRestDay(h.date) ? 1 : 0;
        load.holiday += d.calendar.kind(h.date) == DayKind::DayOff ? 1 : 0;
    }
    // Only leave days inside October become days away.
    for (const LeaveEntry& l : d.leaves)
        for (QDate day = l.from; day <= l.to; day = day.addDays(1))
            if (day.month() == kMonth)
                p.away[l.personId].insert(day);
    // October's weekend rest days and days off, which the solver sees as sets.
    for (QDate day = first; day.month() == kMonth; day = day.addDays(1)) {
        if (d.calendar.isWeekendRestDay(day))
            p.weekends.insert(day);
        if (d.calendar.kind(day) == DayKind::DayOff)
            p.holidays.insert(day);
    }
    return p;
}

struct Quality {
    int conflicts = 0;
    int total = 0, weekend = 0, holiday = 0; // the largest spread of the year's counts inside a ward
};
// Each second and later duty of a person on one day counts as a conflict: three duties on one day
// count 2.
Quality quality(const Dept& d, const QList<FairRota::Duty>& month) {
    Quality q;
    QHash<QPair<int, QDate>, int> perDay;
    for (const FairRota::Duty& x : month)
        if (++perDay[{x.staffId, x.date}] > 1)
            ++q.conflicts;
    // The year's counts take the history and the given month together: all duties, weekend rest
    // days, days off.
    QHash<int, std::array<int, 3>> year;
    for (const QList<FairRota::Duty>* list : {&d.history, &month})
        for (const FairRota::Duty& x : *list) {
            auto& c = year[x.staffId];
            c[0] += 1;
            c[1] += d.calendar.isWeekendRestDay(x.date) ? 1 : 0;
            c[2] += d.calendar.kind(x.date) == DayKind::DayOff ? 1 : 0;
        }
    for (const QList<int>& ward : d.wards)
        for (int k = 0; k < 3; ++k) {
            int lo = INT_MAX, hi = 0;
            for (int id : ward) {
                // value() returns a zeroed array for a person without any duty, so that person
                // counts as 0 and widens the spread.
                lo = std::min(lo, year.value(id)[k]);
                hi = std::max(hi, year.value(id)[k]);
            }
            // Each spread keeps the largest over all three wards.
            int& spread = k == 0 ? q.total : k == 1 ? q.weekend : q.holiday;
            spread = std::max(spread, hi - lo);
        }
    return q;
}

int run(int argc, char* argv[]) {
    // Takes Google Benchmark's own flags out of argv; other arguments stay.
    benchmark::Initialize(&argc, argv);
    struct Row {
        int staff;
        Dept dept;
        FairRota::Problem problem;
        FairRota::Result first, best;
        double firstSeconds = 0, bestSeconds = 0;
    };
    std::vector<Row> rows;
    for (int staff : {60, 200}) {
        // rows is complete before any benchmark captures a reference to one of its elements, so
        // those references stay valid while the benchmarks run.
        Row r{staff, make(staff), {}, {}, {}};
        r.problem = problem(r.dept);
        rows.push_back(std::move(r));
    }
    for (Row& r : rows) {
        const std::string size = std::to_string(r.staff) + "x9x31";
        // One iteration each: a solve runs exactly once, and its result and seconds are stored in
        // the row for the table below.
        benchmark::RegisterBenchmark(
            ("公平排班 首个可行 " + size).c_str(),
            [&r](benchmark::State& state) {
                for (auto _ : state) {
                    QElapsedTimer t;
                    t.start();
                    r.first = FairRota::solve(r.problem, FairRota::Options{10, {}, true});
                    r.firstSeconds = t.elapsed() / 1000.0;
                }
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("公平排班 最优或10秒 " + size).c_str(),
            [&r](benchmark::State& state) {
                for (auto _ : state) {
                    QElapsedTimer t;
                    t.start();
                    r.best = FairRota::solve(r.problem, FairRota::Options{10, {}, false});
                    r.bestSeconds = t.elapsed() / 1000.0;
                }
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-16s %8s %8s %10s %8s | %-22s %-22s %-22s %-22s\n", "department", "first s", "best s",
                "status", "gap %", "conflicts rota/fair", "year spread rota/fair", "weekend spread",
                "holiday spread");
    for (const Row& r : rows) {
        const Quality rota = quality(r.dept, r.dept.rotationMonth);
        const Quality fair = quality(r.dept, r.best.duties);
        // Any status other than these two prints as failed.
        const char* status = r.best.status == FairRota::Result::Status::Optimal     ? "optimal"
                             : r.best.status == FairRota::Result::Status::TimeLimit ? "timelimit"
                                                                                    : "failed";
        std::printf(
            "%3d x 9 x 31     %8.2f %8.2f %10s %8.2f | %9d / %-10d %9d / %-10d %9d / %-10d %9d / %-10d\n",
            r.staff, r.firstSeconds, r.bestSeconds, status, r.best.gap * 100, rota.conflicts, fair.conflicts,
            rota.total, fair.total, rota.weekend, fair.weekend, rota.holiday, fair.holiday);
        if (r.best.duties.isEmpty())
            std::printf("  no month: %s\n", qPrintable(r.best.reason));
        // The checker runs on the fair month even when it is empty.
        const QList<FairRota::Broken> broken = FairRota::check(r.problem, r.best.duties);
        std::printf("  checker on the fair month: %d broken rules\n", int(broken.size()));
    }
    return 0;
}
} // namespace fairmonth

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // --fair-month anywhere switches to the solver comparison; it is removed by shifting the later
    // arguments, and argv's terminating null pointer, one place to the left, and no data folder is
    // needed.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--fair-month") {
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            return fairmonth::run(argc - 1, argv);
        }
    // Taken out before benchmark::Initialize so that Google Benchmark never sees these flags.
    const QString dataDir = takeFlag(&argc, argv, "--data-dir");
    const QString serverDir = takeFlag(&argc, argv, "--server-data-dir");
    if (dataDir.isEmpty()) {
        std::fprintf(stderr, "usage: zbgl_bench --data-dir DIR [--server-data-dir DIR] [benchmark flags]\n"
                             "  --server-data-dir: a data folder whose database.ini names a PostgreSQL\n"
                             "  database that holds the same demo department\n");
        // Exit code 2 for usage; a data folder or server that does not fit ends with 1.
        return 2;
    }
    // The run directory has to be set before the database file's path is asked for.
    Paths::setRunDir(dataDir);
    g_file = Paths::databaseFile();
    if (!serverDir.isEmpty()) {
        QString problem;
        const DatabaseSettings settings =
            DatabaseSettingsFile::read(QDir(serverDir).filePath(QStringLiteral("database.ini")), &problem);
        if (!settings.onServer() || !problem.isEmpty()) {
            std::fprintf(stderr, "%s: no server named in database.ini %s\n", qPrintable(serverDir),
                         qPrintable(problem));
            return 1;
        }
        g_server = settings.location(QString());
    }
    // The file and then the server are opened once each; the newest record date must be valid and
    // the same on both, and the first database sets it.
    for (const QString& at : {g_file, g_server}) {
        if (at.isEmpty())
            continue;
        Database db(QStringLiteral("probe"));
        if (!db.open(at)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(DatabaseSettings::describe(at)),
                         qPrintable(db.lastError()));
            return 1;
        }
        const QDate last = QDate::fromString(
            db.value(QStringLiteral("SELECT max(日期) FROM 值班表")).toString(), Qt::ISODate);
        if (!last.isValid() || (g_lastMonth.isValid() && last != g_lastMonth)) {
            std::fprintf(stderr, "%s does not hold the same demo records\n",
                         qPrintable(DatabaseSettings::describe(at)));
            return 1;
        }
        g_lastMonth = last;
    }
    g_today = QDate::currentDate();
    // After this program's own flags are removed and before any benchmark is registered.
    benchmark::Initialize(&argc, argv);
    registerData();
    registerPay();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fprintf(stderr, "\n");

    const bool server = !g_server.isEmpty();
    std::printf("%-38s %9s %11s %6s  %-14s", "operation", "median ms", "baseline ms", "ratio", "target");
    if (server)
        std::printf(" %13s %6s  %s", "PostgreSQL ms", "x file", "target");
    std::printf("\n");
    bool allMet = true;
    // Operations without both medians are skipped, such as those a benchmark filter left out.
    for (const std::string& op : g_order) {
        const auto ours = reporter.medianMs.find(op + "|ours");
        const auto base = reporter.medianMs.find(op + "|baseline");
        if (ours == reporter.medianMs.end() || base == reporter.medianMs.end())
            continue;
        // 0.30 ms against 0.25 ms gives 1.2, within the 1.5 target.
        const double ratio = ours->second / base->second;
        const bool met = ratio <= 1.5;
        allMet = allMet && met;
        // Chinese characters take two terminal cells: pad by cells, not bytes.
        const QString name = QString::fromStdString(op);
        int cells = 0;
        // Characters from U+2E80 up count as two cells, so "月排班表" takes 8 cells and its padding is
        // 8 cells shorter than its character count alone would make it.
        for (const QChar c : name)
            cells += c.unicode() >= 0x2e80 ? 2 : 1;
        std::printf("%s%*s %9.3f %11.3f %6.2f  <= 1.5x %-6s", op.c_str(), std::max(0, 38 - cells), "",
                    ours->second, base->second, ratio, met ? "met" : "MISSED");
        if (server) {
            const auto pg = reporter.medianMs.find(op + "|server");
            if (pg == reporter.medianMs.end()) {
                std::printf(" %13s %6s  %s", "-", "-", "(no database)");
            } else {
                // The server's median is compared with the program's own median on the file, not
                // with the baseline.
                const double times = pg->second / ours->second;
                const bool pgMet = times <= 3.0;
                allMet = allMet && pgMet;
                std::printf(" %13.3f %6.2f  <= 3x %s", pg->second, times, pgMet ? "met" : "MISSED");
            }
        }
        std::printf("\n");
    }
    // The process exits with 0 whether every target was met or some were missed.
    std::printf("%s\n\nWhat each baseline does (bare sqlite3, one connection, statements prepared once):\n",
                allMet ? "every data target met" : "some data targets MISSED");
    for (const std::string& op : g_order)
        std::printf("  %s: %s\n", op.c_str(), g_baselineSays[op].c_str());
    if (server)
        std::printf(
            "PostgreSQL: the program's side again, on %s, a server on this machine reached over TCP.\n"
            "Each statement there is at least one round trip (the row \"one statement\"): a read of one or "
            "two\n"
            "statements, which the file answers in tens of microseconds, cannot come within 3x of it.\n",
            qPrintable(DatabaseSettings::describe(g_server)));
    return 0;
}
