#include "FeeReport.h"

#include "Money.h"
#include "core/storage/NumberText.h"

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
        return {first, first.addMonths(1).addDays(-1), QStringLiteral("〖%1年%2月〗").arg(y).arg(m)};
    }
    case FeePeriod::LastMonth: {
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
    return {customFrom, customTo, QStringLiteral("〖%1→%2〗").arg(text(customFrom), text(customTo))};
}

FeeTable assembleFees(const QList<DutyCount>& counts, const QHash<int, QString>& names,
                      const QHash<int, PostAmounts>& posts, FeeMode mode) {
    FeeTable table;
    int lastPerson = -1;
    for (const DutyCount& c : counts) {
        if (table.persons.isEmpty() || c.personId != lastPerson) {
            FeePerson p;
            p.number = table.persons.size() + 1;
            p.name = names.value(c.personId);
            table.persons.append(p);
            lastPerson = c.personId;
        }
        FeeLine line;
        line.days = c.days;
        const auto post = posts.find(c.postId);
        if (post != posts.end()) {
            line.postName = post->name;
            switch (mode) {
            case FeeMode::Fee:
                line.perDay = post->fee;
                break;
            case FeeMode::Bonus:
                line.perDay = post->bonus;
                break;
            case FeeMode::Both:
                if (!post->fee.isNull() && !post->bonus.isNull())
                    line.perDay = post->fee.toDouble() + post->bonus.toDouble();
                break;
            }
        }
        // Money is paid in whole fen: a per-day amount such as 100/3 counts as 33.33, so that every row
        // reads days × per day = amount and the totals are the sums of what the rows show.
        if (!line.perDay.isNull())
            line.perDay = roundHalfAway(line.perDay.toDouble(), 2);
        line.amount = roundHalfAway(line.days * (line.perDay.isNull() ? 0.0 : line.perDay.toDouble()), 2);
        FeePerson& person = table.persons.last();
        person.lines.append(line);
        person.total = roundHalfAway(person.total + line.amount, 2);
        table.grandTotal = roundHalfAway(table.grandTotal + line.amount, 2);
    }
    return table;
}

QString feeLabel(const PeriodRange& period, double grandTotal) {
    return QStringLiteral("  %1检验值班费共计：￥%2").arg(period.text, NumberText::ofDouble(grandTotal));
}

QString periodFileText(const QDate& from, const QDate& to) {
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
    const QString monthsText =
        months > 0 ? QStringLiteral("先扣除%1个月职务补贴").arg(months) : QStringLiteral("不扣除职务补贴");
    const QString difference = paidDifferenceText(amount, paid);
    return {QStringLiteral("%1奖金分配表_%2").arg(unit, day.toString(QStringLiteral("yyyy年M月d日"))),
            QStringLiteral("%1奖金分配表　分配金额总计：%2元（%3）%4　%5　%6")
                .arg(unit, NumberText::ofDouble(amount), amountInCapitals(amount),
                     difference.isEmpty() ? QString() : QStringLiteral("　") + difference, monthsText,
                     day.toString(QStringLiteral("yyyy年M月d日")))};
}
