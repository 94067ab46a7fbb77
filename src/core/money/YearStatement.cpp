/*
 * Prices each person's duties in one year day by day and lays out the result as table rows.
 * yearStatements adds up lines per person in a map keyed by month and post, then walks every month
 * so that each one appears. statementRows turns a statement into the title, header, line, total
 * and capitals rows that the screen, the printout and the workbook share.
 */
#include "YearStatement.h"

#include "Money.h"
#include "core/storage/NumberText.h"

#include <QHash>
#include <cmath>
#include <map>

QList<PersonStatement> yearStatements(int year, const QList<QPair<int, QString>>& people,
                                      const QList<StatementDuty>& duties, const FeeSchedule& fees,
                                      const HolidayCalendar& holidays, FeeMode mode) {
    // Per person, per month and post: the line being added up.
    QHash<int, std::map<std::pair<int, int>, StatementLine>> byPerson;
    // The std::map keeps its keys ordered by month and then by post, which the month walk below
    // relies on.
    for (const StatementDuty& d : duties) {
        if (d.date.year() != year)
            continue;
        StatementLine& line = byPerson[d.personId][{d.date.month(), d.postId}];
        line.month = d.date.month();
        line.postId = d.postId;
        line.postName = fees.postName(d.postId);
        const std::optional<FeeRate> rate = fees.rateOn(d.postId, d.date);
        // An unknown post, or a rate with no amount for the mode, prices the day at 0; the day is
        // still counted.
        const qint64 perDay = rate ? perDayOf(*rate, mode).value_or(0) : 0;
        ++line.days;
        line.amount += perDay;
        // A 休 day counts only as a holiday. A weekend day is counted as such only when it is not a
        // 休 day.
        if (holidays.kind(d.date) == DayKind::DayOff) {
            ++line.holidayDays;
            line.holidayAmount += perDay;
        } else if (holidays.isWeekendRestDay(d.date)) {
            ++line.weekendDays;
            line.weekendAmount += perDay;
        }
    }
    QList<PersonStatement> out;
    out.reserve(people.size());
    for (const auto& [id, name] : people) {
        PersonStatement s;
        s.personId = id;
        s.name = name;
        s.year = year;
        // A person without duties gets an empty map, and so twelve empty lines.
        const std::map<std::pair<int, int>, StatementLine> own = byPerson.value(id);
        auto it = own.cbegin();
        for (int month = 1; month <= 12; ++month) {
            bool any = false;
            // One iterator runs through the map once across all twelve months, taking every line
            // whose month matches.
            for (; it != own.cend() && it->first.first == month; ++it) {
                const StatementLine& l = it->second;
                s.lines.append(l);
                s.days += l.days;
                s.weekendDays += l.weekendDays;
                s.holidayDays += l.holidayDays;
                s.total += l.amount;
                s.weekendTotal += l.weekendAmount;
                s.holidayTotal += l.holidayAmount;
                any = true;
            }
            if (!any) {
                StatementLine empty;
                empty.month = month;
                empty.postName = QStringLiteral("（无值班）");
                s.lines.append(empty);
            }
        }
        out.append(s);
    }
    return out;
}

QString statementTitle(const PersonStatement& s, FeeMode mode) {
    const QString what = mode == FeeMode::Bonus  ? QStringLiteral("奖金补助")
                         : mode == FeeMode::Both ? QStringLiteral("值班费及奖金补助")
                                                 : QStringLiteral("值班费");
    return QStringLiteral("%1年%2%3年度明细").arg(s.year).arg(s.name, what);
}

QList<StatementRow> statementRows(const PersonStatement& s, FeeMode mode) {
    const double text = std::nan("");
    QList<StatementRow> rows;
    rows.append({StatementRow::Title, {statementTitle(s, mode)}, {text}});
    rows.append({StatementRow::Header,
                 {QStringLiteral("月份"), QStringLiteral("值班岗位"), QStringLiteral("天数"),
                  QStringLiteral("金额"), QStringLiteral("周末天数"), QStringLiteral("周末金额"),
                  QStringLiteral("节假日天数"), QStringLiteral("节假日金额")},
                 QList<double>(kStatementColumns, text)});
    const auto figures = [](int days, qint64 amount, int weekendDays, qint64 weekendAmount, int holidayDays,
                            qint64 holidayAmount, QStringList* cells, QList<double>* numbers) {
        // Cells and numbers come in count-and-amount pairs for all days, weekend days and holiday
        // days. This is the header's order after the month and post columns, so 2 + 6 =
        // kStatementColumns.
        const int counts[3] = {days, weekendDays, holidayDays};
        const qint64 amounts[3] = {amount, weekendAmount, holidayAmount};
        for (int i = 0; i < 3; ++i) {
            *cells << QString::number(counts[i]) << NumberText::fenText(amounts[i]);
            *numbers << counts[i] << NumberText::yuanOf(amounts[i]);
        }
    };
    for (const StatementLine& l : s.lines) {
        StatementRow row{StatementRow::Line, {QStringLiteral("%1月").arg(l.month), l.postName}, {text, text}};
        figures(l.days, l.amount, l.weekendDays, l.weekendAmount, l.holidayDays, l.holidayAmount, &row.cells,
                &row.numbers);
        rows.append(row);
    }
    // The total row has an empty post cell so that its figures line up under those of the lines.
    StatementRow total{StatementRow::Total, {QStringLiteral("全年合计"), QString()}, {text, text}};
    figures(s.days, s.total, s.weekendDays, s.weekendTotal, s.holidayDays, s.holidayTotal, &total.cells,
            &total.numbers);
    rows.append(total);
    // The capitals are built from the yuan value of the fen total: 27650 fen, which is 276.5 yuan,
    // reads 贰佰柒拾陆元伍角整.
    rows.append({StatementRow::Capitals,
                 {QStringLiteral("全年合计人民币：%1（￥%2）")
                      .arg(amountInCapitals(NumberText::yuanOf(s.total)), NumberText::fenText(s.total))},
                 {text}});
    return rows;
}
