/*
 * Builds what one person's duty page shows: the period bounds, the texts by which people are
 * chosen, the person's fee lines and the summary label. personDutyReport prices only through
 * assembleFees on the person's own counts, so its figures follow the fee statistics.
 * personReportLabel reads the totals that the report leaves.
 */
#include "PersonDuties.h"

#include "core/storage/NumberText.h"

#include <QHash>

PeriodRange personPeriodRange(PersonPeriod period, const QDate& today, const QDate& customFrom,
                              const QDate& customTo) {
    switch (period) {
    case PersonPeriod::ThisMonth:
        return periodRange(FeePeriod::ThisMonth, today, customFrom, customTo);
    case PersonPeriod::ThisYear:
        return periodRange(FeePeriod::ThisYear, today, customFrom, customTo);
    case PersonPeriod::NextMonth: {
        // The first day of next month: today 2026-01-31 gives 2026-02-01, and the end, a month on
        // less one day, is 2026-02-28.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(1);
        return {first, first.addMonths(1).addDays(-1),
                QStringLiteral("〖%1年%2月〗").arg(first.year()).arg(first.month())};
    }
    case PersonPeriod::Custom:
        // Custom, and any value outside the enum, falls through to the custom range.
        break;
    }
    return periodRange(FeePeriod::Custom, today, customFrom, customTo);
}

QStringList personChoiceTexts(const QList<StaffRecord>& staff) {
    QHash<QString, int> byName;
    QHash<QString, int> byNameAndDuty;
    for (const StaffRecord& s : staff) {
        ++byName[s.name];
        // QChar(0) separates name and duty so that two different pairs cannot join into the same
        // key.
        ++byNameAndDuty[s.name + QChar(0) + s.duty];
    }
    QStringList out;
    for (const StaffRecord& s : staff) {
        QString text = s.name;
        if (byName.value(s.name) > 1) {
            // Two people named 张三 who both have duty 护士 share the pair, so each of them shows
            // their ID instead.
            if (!s.duty.isEmpty() && byNameAndDuty.value(s.name + QChar(0) + s.duty) == 1)
                text += QStringLiteral("（%1）").arg(s.duty);
            else
                text += QStringLiteral("（编号%1）").arg(s.id);
        }
        if (s.disabled)
            text += QStringLiteral("（已停用）");
        out << text;
    }
    return out;
}

PersonDutyReport personDutyReport(int personId, const QList<DutyRecord>& duties,
                                  const QList<DutyCount>& counts, const QHash<int, QString>& names,
                                  const FeeSchedule& fees, FeeMode mode) {
    PersonDutyReport report;
    report.duties = duties;
    QList<DutyCount> own;
    for (const DutyCount& c : counts)
        if (c.personId == personId)
            own << c;
    const FeeTable table = assembleFees(own, names, fees, mode);
    // A person with no lines still gets an empty entry with their name and a zero total.
    report.fees = table.persons.isEmpty() ? FeePerson{1, personId, names.value(personId), {}, 0}
                                          : table.persons.first();
    for (const FeeLine& line : std::as_const(report.fees.lines))
        report.totalDays += line.days;
    return report;
}

QString personReportLabel(const QString& name, const PeriodRange& period, const PersonDutyReport& report,
                          FeeMode mode) {
    const QString what = mode == FeeMode::Bonus  ? QStringLiteral("奖金补助")
                         : mode == FeeMode::Both ? QStringLiteral("值班费和奖金补助")
                                                 : QStringLiteral("值班费");
    return QStringLiteral("%1%2共值班%3天，%4共计：￥%5")
        .arg(name, period.text)
        .arg(report.totalDays)
        .arg(what, NumberText::fenText(report.fees.total));
}
