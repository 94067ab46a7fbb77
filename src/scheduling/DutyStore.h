#pragma once
#include "MonthCalendar.h"
#include "Rotation.h"
#include "storage/Database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>

struct RecordsTreeMonth {
    int month = 0;
    QList<QPair<int, QString>> posts; // post ID, post name
};
struct RecordsTreeYear {
    int year = 0;
    QList<RecordsTreeMonth> months;
};

// The duty records: saving a month, reading the records tree, a month, a day, and the two changes.
class DutyStore {
public:
    explicit DutyStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }

    // Who was on duty: the person's ID and name, or 0 and an empty name.
    RotationEntry personOnDay(int postId, const QDate& date);
    int recordCount(int postId, int year, int month);
    // All days or none. Refuses (false, alreadySaved set) when the post already has records that month.
    bool saveMonth(int postId, int year, int month, const QList<int>& staffIds, bool* alreadySaved);
    QList<RecordsTreeYear> recordsTree();
    QList<MonthCalendar::DayEntry> monthEntries(int postId, int year, int month);
    // Every post's person on one day: post name, person name.
    QList<QPair<QString, QString>> dayDuties(const QDate& date, bool orderByPost);
    bool updateDayPerson(int postId, const QDate& date, int staffId);
    bool deleteMonth(int postId, int year, int month);
    // The IDs of the people in the staff table: a rotation or a day may still name somebody deleted since.
    QSet<int> staffIds();

private:
    Database& m_db;
};
