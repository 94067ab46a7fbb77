#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "FeeSchedule.h"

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
    QDate priced; // a day of the span the days lie in, within which no amount changes (FeeSchedule)
};

struct FeeLine {
    int postId = 0;
    QString postName;
    int days = 0;
    std::optional<qint64> perDay; // in fen; empty when the post or its amount is unknown
    qint64 amount = 0;            // in fen
};
struct FeePerson {
    int number = 0;
    int personId = 0;
    QString name;
    QList<FeeLine> lines;
    qint64 total = 0; // in fen
};
struct FeeTable {
    QList<FeePerson> persons;
    qint64 grandTotal = 0; // in fen
};

// The per-day amount the mode counts; empty when a part of it is unknown.
std::optional<qint64> perDayOf(const FeeRate& rate, FeeMode mode);
// Counts come per person, post and span in person order, posts ascending within a person, spans by date.
// A post's spans at the same price make one line; a price change within the period gives the post a line
// per price, in the order they took effect.
FeeTable assembleFees(const QList<DutyCount>& counts, const QHash<int, QString>& names,
                      const FeeSchedule& fees, FeeMode mode);
QString feeLabel(const PeriodRange& period, qint64 grandTotal);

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
