/*
 * Turns duty counts into fee tables and the labels and titles exported with them. periodRange
 * picks the dates a report covers; assembleFees prices each count through FeeSchedule and perDayOf
 * and folds the counts into one row per person with a line per post and price, summing in fen. The
 * text helpers then name the period, the file and the heading, and compare a bonus split's paid
 * total with its amount.
 */
#include "FeeReport.h"

#include "Money.h"
#include "core/storage/NumberText.h"

#include <algorithm>
#include <cmath>

PeriodRange periodRange(FeePeriod period, const QDate& today, const QDate& customFrom,
                        const QDate& customTo) {
    const int y = today.year();
    const int m = today.month();
    switch (period) {
    case FeePeriod::ThisYear:
        return {QDate(y, 1, 1), QDate(y, 12, 31), QStringLiteral("今年〖%1年〗").arg(y)};
    case FeePeriod::LastYear:
        return {QDate(y - 1, 1, 1), QDate(y - 1, 12, 31), QStringLiteral("去年〖%1年〗").arg(y - 1)};
    case FeePeriod::ThisMonth: {
        const QDate first(y, m, 1);
        // Month end is the next month's first day minus one: for February 2028, 1 March minus a
        // day gives 29 February.
        return {first, first.addMonths(1).addDays(-1), QStringLiteral("〖%1年%2月〗").arg(y).arg(m)};
    }
    case FeePeriod::LastMonth: {
        // Stepping back from the first of January lands on 1 December of the year before, which
        // the label then shows.
        const QDate first = QDate(y, m, 1).addMonths(-1);
        return {first, first.addMonths(1).addDays(-1),
                QStringLiteral("〖%1年%2月〗").arg(first.year()).arg(first.month())};
    }
    case FeePeriod::Custom:
        break;
    }
    auto text = [](const QDate& d) {
        return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
    };
    // Custom dates are taken as given; the label writes them without zero padding.
    return {customFrom, customTo, QStringLiteral("〖%1→%2〗").arg(text(customFrom), text(customTo))};
}

std::optional<qint64> perDayOf(const FeeRate& rate, FeeMode mode) {
    switch (mode) {
    case FeeMode::Fee:
        return rate.fee;
    case FeeMode::Bonus:
        return rate.bonus;
    case FeeMode::Both:
        // Combined only when both parts are known; one missing part leaves the sum unknown.
        if (rate.fee && rate.bonus)
            return *rate.fee + *rate.bonus;
        return std::nullopt;
    }
    return std::nullopt;
}

FeeTable assembleFees(const QList<DutyCount>& counts, const QHash<int, QString>& names,
                      const FeeSchedule& fees, FeeMode mode) {
    FeeTable table;
    for (const DutyCount& c : counts) {
        // A new person starts only when the ID differs from the previous count's, so the counts
        // must arrive grouped by person.
        if (table.persons.isEmpty() || c.personId != table.persons.last().personId) {
            FeePerson p;
            p.number = table.persons.size() + 1;
            p.personId = c.personId;
            p.name = names.value(c.personId);
            table.persons.append(p);
        }
        FeePerson& person = table.persons.last();
        const std::optional<FeeRate> rate = fees.rateOn(c.postId, c.priced);
        const std::optional<qint64> perDay = rate ? perDayOf(*rate, mode) : std::nullopt;
        // An unknown rate still counts its days but adds 0 fen.
        const qint64 amount = c.days * perDay.value_or(0);
        // The same post at the same price in another span of the period adds to its line.
        auto same = std::find_if(person.lines.begin(), person.lines.end(), [&](const FeeLine& l) {
            // Empty per-day amounts compare equal, so unknown-price spans of one post share a
            // line. Example: 4 days at 5000 fen then 2 at 6000 give two lines; a later span again
            // at 5000 joins the first.
            return l.postId == c.postId && l.perDay == perDay;
        });
        if (same != person.lines.end()) {
            same->days += c.days;
            same->amount += amount;
        } else {
            person.lines.append({c.postId, fees.postName(c.postId), c.days, perDay, amount});
        }
        person.total += amount;
        table.grandTotal += amount;
    }
    return table;
}

QString feeLabel(const PeriodRange& period, qint64 grandTotal) {
    return QStringLiteral("  %1检验值班费共计：￥%2").arg(period.text, NumberText::fenText(grandTotal));
}

QString periodFileText(const QDate& from, const QDate& to) {
    // The month test runs first, so 1 to 31 January reads as a month; 1 January to 31 December
    // fails it and reads as a year.
    if (from.isValid() && to.isValid() && from.day() == 1 && to == from.addMonths(1).addDays(-1))
        return QStringLiteral("%1年%2月").arg(from.year()).arg(from.month());
    if (from.isValid() && to.isValid() && from == QDate(from.year(), 1, 1) &&
        to == QDate(from.year(), 12, 31))
        return QStringLiteral("%1年").arg(from.year());
    return QStringLiteral("%1至%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

ExportTitle feeExportTitle(const QString& unit, const QDate& from, const QDate& to, FeeMode mode) {
    const QString what = mode == FeeMode::Bonus  ? QStringLiteral("奖金补助统计")
                         : mode == FeeMode::Both ? QStringLiteral("值班费及奖金补助统计")
                                                 : QStringLiteral("值班费统计");
    const QString modeText = mode == FeeMode::Bonus  ? QStringLiteral("统计奖金补助")
                             : mode == FeeMode::Both ? QStringLiteral("二者合并统计")
                                                     : QStringLiteral("统计值班费");
    const QString longDate = QStringLiteral("yyyy年M月d日");
    return {QStringLiteral("%1%2_%3").arg(unit, what, periodFileText(from, to)),
            QStringLiteral("%1%2　%3至%4　%5")
                .arg(unit, what, from.toString(longDate), to.toString(longDate), modeText)};
}

QString paidDifferenceText(double amount, double paid) {
    // Both sides and the difference are rounded to 2 decimals half away from zero, so float
    // residue never leaves a sub-fen difference: amount 12345.67 and paid 12345.7 give 0.03 and
    // "多".
    const double wanted = roundHalfAway(amount, 2);
    const double given = roundHalfAway(paid, 2);
    const double difference = roundHalfAway(given - wanted, 2);
    if (difference == 0)
        return {};
    return QStringLiteral("实际分配%1元，比分配金额%2元%3%4元")
        .arg(NumberText::ofDouble(given), NumberText::ofDouble(wanted),
             difference > 0 ? QStringLiteral("多") : QStringLiteral("少"),
             NumberText::ofDouble(std::fabs(difference)));
}

ExportTitle bonusExportTitle(const QString& unit, const QDate& day, double amount, int months, double paid) {
    // Zero or negative months both give the no-deduction text.
    const QString monthsText =
        months > 0 ? QStringLiteral("先扣除%1个月职务补贴").arg(months) : QStringLiteral("不扣除职务补贴");
    const QString difference = paidDifferenceText(amount, paid);
    return {QStringLiteral("%1奖金分配表_%2").arg(unit, day.toString(QStringLiteral("yyyy年M月d日"))),
            QStringLiteral("%1奖金分配表　分配金额总计：%2元（%3）%4　%5　%6")
                .arg(unit, NumberText::ofDouble(amount), amountInCapitals(amount),
                     difference.isEmpty() ? QString() : QStringLiteral("　") + difference, monthsText,
                     day.toString(QStringLiteral("yyyy年M月d日")))};
}
