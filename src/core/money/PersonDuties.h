#pragma once
#include "FeeReport.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"

#include <QStringList>

enum class PersonPeriod { ThisMonth, NextMonth, ThisYear, Custom };
// Both ends included; the text names the period the way the fee statistics do ("〖2026年4月〗").
PeriodRange personPeriodRange(PersonPeriod period, const QDate& today, const QDate& customFrom,
                              const QDate& customTo);

// The texts a person is chosen by, in the order of `staff`: the name, and where two people share it, the
// duty too, or the number when that does not tell them apart either. Stopped staff are marked.
QStringList personChoiceTexts(const QList<StaffRecord>& staff);

// One person's duties in a period and what the period earns them.
struct PersonDutyReport {
    QList<DutyRecord> duties; // by date
    FeePerson fees;           // the person's lines exactly as the fee statistics assemble them
    int totalDays = 0;
};
// `counts` are the fee statistics' counts for the same period; only the person's are used, so the lines,
// amounts and total are the ones the fee table shows for this person.
PersonDutyReport personDutyReport(int personId, const QList<DutyRecord>& duties,
                                  const QList<DutyCount>& counts, const QHash<int, QString>& names,
                                  const FeeSchedule& fees, FeeMode mode);
// "张三〖2026年4月〗共值班5天，值班费共计：￥276.5"
QString personReportLabel(const QString& name, const PeriodRange& period, const PersonDutyReport& report,
                          FeeMode mode);
