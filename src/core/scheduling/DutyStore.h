#pragma once
#include "MonthCalendar.h"
#include "MonthSheet.h"
#include "Rotation.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>

struct RecordsTreeMonth {
    int month = 0;
    QList<QPair<int, QString>> posts; // post ID, post name
};

// Who stands on a post on one day; staffId 0 when nobody is scheduled. A record whose person was deleted
// keeps its staffId and has an empty name.
struct DayPerson {
    int staffId = 0;
    QString name;
    bool scheduled() const { return staffId != 0; }
};
struct PostTwoDays {
    int postId = 0;
    QString postName;
    DayPerson first, second;
};
// One duty record with the names it points to.
struct DutyRecord {
    QDate date;
    int postId = 0;
    QString postName;
    int staffId = 0;
    QString staffName;
};

// The inputs of a MonthSheet, read together.
struct MonthSheetData {
    int year = 0;
    int month = 0;
    QList<SheetPost> posts;
    QList<SheetRecord> records;
    QSet<int> staffIds;
    HolidayCalendar holidays;
    QList<LeaveEntry> leaves;
    QSet<int> stoppedIds;        // people marked 停用
    QSet<QString> sharedNames;   // names two or more people of the department hold
    bool yearHasHolidays = true; // whether the month's year has any holiday data
};

struct FairHistory;

// The duty records: saving a month, reading the records tree, a month, a day, and the two changes.
class DutyStore {
public:
    explicit DutyStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }

    // Who was on duty: the person's ID and name, or 0 and an empty name.
    RotationEntry personOnDay(int postId, const QDate& date);
    int recordCount(int postId, int year, int month);
    // The post's latest record before the date, with its date: where a rotation continues from across the
    // days a post does not run. A record whose person was deleted is nobody (an empty entry, no date).
    RotationEntry lastDutyBefore(int postId, const QDate& date, QDate* on = nullptr);
    // All days or none. Refuses (false, alreadySaved set) when the post already has records that month.
    // staffIds[i] is day i + 1; a 0 leaves that day without a record (a day the post does not run).
    [[nodiscard]] bool saveMonth(int postId, int year, int month, const QList<int>& staffIds,
                                 bool* alreadySaved);
    // The years that hold records, ascending: one seek per year through the date index.
    QList<int> recordYears();
    // One year's months and, in each, the posts with records: what the records tree shows when the year
    // is opened. One seek per post and month, however many years the records span.
    QList<RecordsTreeMonth> recordsYear(int year);
    // The post's nearest months with records before and after the month (the first day of each; none,
    // one or two): where the records calendar goes when the month is deleted.
    QList<QDate> neighbourMonths(int postId, int year, int month);
    QList<MonthCalendar::DayEntry> monthEntries(int postId, int year, int month);
    // Every post's person on one day: post name, person name.
    QList<QPair<QString, QString>> dayDuties(const QDate& date, bool orderByPost);
    // Replaces the day's person; the change history keeps who was replaced by whom, and why. With
    // expectedStaffId (the person the window showed), a day changed meanwhile by another window or
    // computer is left as it is: false, and *changedElsewhere set.
    [[nodiscard]] bool updateDayPerson(int postId, const QDate& date, int staffId,
                                       const QString& reason = QString(), int expectedStaffId = -1,
                                       bool* changedElsewhere = nullptr);
    // The ID of the day's person as recorded (a person deleted since included); 0 without a record.
    int recordedStaff(int postId, const QDate& date);
    // Refuses a month without records: nothing would be deleted.
    [[nodiscard]] bool deleteMonth(int postId, int year, int month);
    // The IDs of the people in the staff table: a rotation or a day may still name somebody deleted since.
    QSet<int> staffIds();
    // Every enabled post, ascending, with its person on the two days; one statement for all posts.
    QList<PostTwoDays> enabledPostsOnDays(const QDate& first, const QDate& second);
    // The records from `from` to `to`, both included, by date and post; staffId 0 gives everybody's.
    QList<DutyRecord> dutiesInPeriod(const QDate& from, const QDate& to, int staffId);

    // Every post's records of the month, and each post's latest record before it, with the person's
    // name: the month sheet of the whole department.
    // What a month's sheet is made from, as the data stand: the enabled posts with their orders, the
    // month's records and each post's last one before it, the staff, the month's holidays and leaves.
    MonthSheetData monthSheetData(int year, int month);
    QList<SheetRecord> sheetRecords(int year, int month);
    // The saved duties a fair month of the given month weighs: from FairMonth::historyStart to its 1st.
    FairHistory fairHistory(int year, int month);
    // All the sheet's writes or none. A new day some other window saved meanwhile (the post and date are
    // unique), a saved day changed or deleted meanwhile, or a proposal's last record before the month that
    // no longer stands as `bases` says stops the save; clash then names it.
    [[nodiscard]] bool saveSheet(const QList<DutyWrite>& writes, SaveClash* clash,
                                 const QList<ProposalBasis>& bases = {});
    // Records brought in from a spreadsheet, with one history row naming the file: all or none. A write
    // with a previousStaffId replaces that saved day only while it still holds that person.
    [[nodiscard]] bool importDuties(const QList<DutyWrite>& writes, const QString& fileName,
                                    SaveClash* clash);
    // Two days of one post trade their people, both or neither, and each only while it still holds the
    // person given; clash then names the day that changed meanwhile.
    [[nodiscard]] bool swapDays(int postId, const QDate& first, int firstStaffId, const QDate& second,
                                int secondStaffId, SaveClash* clash);

private:
    bool applyWrites(const QList<DutyWrite>& writes, SaveClash* clash);
    ProposalBasis lastRecordBefore(int postId, const QDate& date);
    Database& m_db;
};
