#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

enum class FeePeriod { ThisMonth, LastMonth, ThisYear, LastYear, Custom };
enum class FeeMode { Fee, Bonus, Both };

struct PeriodRange {
    QDate from, to;
    QString text; // "〖2026年3月〗"
};
PeriodRange periodRange(FeePeriod period, const QDate& today, const QDate& customFrom, const QDate& customTo);

struct DutyCount {
    int personId = 0;
    int postId = 0;
    int days = 0;
};
struct PostAmounts {
    QString name;
    QVariant fee, bonus; // null when the post row has no value
};

struct FeeLine {
    QString postName;
    int days = 0;
    QVariant perDay; // as read: a double, or empty when unknown
    double amount = 0;
};
struct FeePerson {
    int number = 0;
    QString name;
    QList<FeeLine> lines;
    double total = 0;
};
struct FeeTable {
    QList<FeePerson> persons;
    double grandTotal = 0;
};

// Counts come per person and post in person order, posts ascending within a person.
FeeTable assembleFees(const QList<DutyCount>& counts, const QHash<int, QString>& names,
                      const QHash<int, PostAmounts>& posts, FeeMode mode);
QString feeLabel(const PeriodRange& period, double grandTotal);

// What an exported table is called and what its title row says, so that the file tells what it holds.
struct ExportTitle {
    QString fileName; // without ending: "检验科值班费统计_2027年1月"
    QString heading;  // "检验科值班费统计　2027年1月1日至2027年1月31日　统计值班费"
};
// "2027年1月" for a whole month, "2027年" for a whole year, else "2027-01-05至2027-02-10".
QString periodFileText(const QDate& from, const QDate& to);
ExportTitle feeExportTitle(const QString& unit, const QDate& from, const QDate& to, FeeMode mode);
// The bonus split made on day, of amount, with months of fixed allowances paid first (0: none); paid is
// what the table pays in all.
ExportTitle bonusExportTitle(const QString& unit, const QDate& day, double amount, int months, double paid);
// "实际分配12345.7元，比分配金额12345.67元多0.03元" when what is paid differs from the amount by a fen or
// more; empty when they agree.
QString paidDifferenceText(double amount, double paid);
