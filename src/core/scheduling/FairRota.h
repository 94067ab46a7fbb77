#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// A month of every post built at once by a mixed-integer program (COIN-OR CBC): the hard rules are its
// constraints, fairness its objective. Plain values in and out: the month sheet gathers them, shows the
// result as a proposal, and saves it only through its own checks.
namespace FairRota {
struct Duty {
    QDate date;
    int postId = 0;
    int staffId = 0;
    bool operator==(const Duty&) const = default;
};

// The department's rest rules; 0 turns a rule off.
struct Rules {
    QHash<int, int> freeDaysAfter; // post ID → days without any duty after a duty of that post
    int maxPerMonth = 0;           // duties of one person in the month, saved ones included
    int minFreeDays = 0;           // days without duty between two duties of one person
};

struct Post {
    int id = 0;
    QString name;
    QList<int> people;   // who may stand it: its rotation order, in order
    QList<int> runDays;  // the days of the month it runs
    QList<int> rotation; // what the rotation would put on each run day (same length), 0 where unknown
};

// A person's wish about one day of the month: to stand no duty that day, or to stand one.
struct Wish {
    int staffId = 0;
    QDate date;
    bool wanted = false;
    bool operator==(const Wish&) const = default;
};

// Duties so far this year, before the month.
struct Load {
    int total = 0;
    int weekend = 0;
    int holiday = 0;
};

struct Problem {
    int year = 0;
    int month = 0;
    QList<Post> posts;            // the posts to build
    QList<Duty> fixed;            // saved duties: the month's of other posts, and days before it
    QHash<int, QSet<QDate>> away; // people on leave, by day
    QSet<int> stopped;            // people marked 停用
    QHash<int, Load> before;      // this year's duties before the month, by person
    QSet<QDate> weekends;         // rest days that are Saturdays or Sundays
    QSet<QDate> holidays;         // 休 days of holidays
    Rules rules;
    QList<Wish> wishes;        // met where the rules and fairness allow
    QHash<int, QString> names; // for the texts of broken rules
};

// One hard rule broken by a month.
struct Broken {
    QString
        rule; // "无人值班", "不在值班顺序", "已停用", "请假", "同日两岗", "休息天数", "每月上限", "间隔天数"
    QDate date;
    int staffId = 0;
    int postId = 0;
    QString text; // in the user's words
};

// The hard rules a month (the built posts' duties; the fixed ones are taken from the problem) breaks,
// by date. The one checker: the tests, the solver's own result check and the sheet's save use it.
QList<Broken> check(const Problem& problem, const QList<Duty>& month);

struct Options {
    double seconds = 10;
    std::function<bool()> cancelled; // asked now and then; true stops the search
    bool firstMonth = false;         // stop at the first month that meets every hard rule
};

struct Result {
    enum class Status { Optimal, TimeLimit, Infeasible, Cancelled, Failed };
    Status status = Status::Failed;
    QList<Duty> duties; // the built posts' month, by date and post
    double gap = 0;     // how far from proven (0.01 is 1 %), with TimeLimit
    QString reason;     // why nothing was built
};
Result solve(const Problem& problem, const Options& options = {});
} // namespace FairRota
