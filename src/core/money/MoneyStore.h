#pragma once
#include "BonusAllocation.h"
#include "FairnessCounts.h"
#include "FeeReport.h"
#include "YearStatement.h"
#include "core/storage/Database.h"

// What the money pages read; they write nothing to the database.
class MoneyStore {
public:
    explicit MoneyStore(Database& db) : m_db(db) {}
    // Days per person, post and span in the period, both ends included; persons and posts ascending.
    // The period is cut into spans on the given days (FeeSchedule::changeDays), each count carrying the
    // first day of its span.
    QList<DutyCount> dutyCounts(const QDate& from, const QDate& to, const QList<QDate>& cuts = {});
    QHash<int, QString> staffNames();
    // Every duty in the period (both ends included), of one person or of all (personId 0).
    QList<StatementDuty> duties(const QDate& from, const QDate& to, int personId);
    // Only the names of the persons the counts name: a month's table needs a few of a large staff.
    QHash<int, QString> staffNames(const QList<DutyCount>& counts);
    // Every post's amounts with their days (the post's own and the dated ones), in one schedule.
    FeeSchedule feeSchedule();
    // Staff who take part in the bonus and have not stopped.
    QList<BonusStaff> bonusStaff();
    // Duties per person in the period (both ends included), on one post or on all (postId 0): every duty
    // by weekday, and those on the `marked` days by date as well (see DutyDayGroup). A few rows per person
    // however long the period.
    QList<DutyDayGroup> dutyDayGroups(const QDate& from, const QDate& to, int postId,
                                      const QList<QDate>& marked);
    // The people who take duty on the post: it is in their post list, they take duty and have not stopped.
    QList<QPair<int, QString>> postMembers(int postId);

private:
    Database& m_db;
};
