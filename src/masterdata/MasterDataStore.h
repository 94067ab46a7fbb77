#pragma once
#include "HolidayCalendar.h"
#include "storage/Database.h"

#include <QList>
#include <QPair>
#include <QString>

struct StaffRecord {
    int id = 0;
    QString name, duty, title;
    double coefficient = 0;
    double allowance = 0;
    bool bonus = false;
    bool onDuty = false;
    QString postIds; // one digit per post, in the order of the post list: "137"
    bool disabled = false;
};

struct PostRecord {
    int id = 0;
    QString name;
    double fee = 0;
    double bonus = 0;
    bool enabled = false;
    QString notes;
    PostPattern pattern = PostPattern::EveryDay; // the days the post runs
};

struct RotationRecord {
    QString names; // "张三→李四→王五"
    QString ids;   // "4→7→2"
    bool isSet() const { return !names.isEmpty(); }
};

enum class StaffFilter { All, Disabled, Active, OnDuty };

// Staff, posts and rotation orders: every statement the master-data windows need.
class MasterDataStore {
public:
    explicit MasterDataStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }

    QList<StaffRecord> staff(StaffFilter filter);
    QString postIdsOf(int staffId);
    // newId, when given, receives the ID the database gave the person.
    bool addStaff(const StaffRecord& s, int* newId = nullptr);
    // Updates the person; when the post list changed, first empties the rotation orders of every post in
    // the new list and the old one. Both happen in one transaction, or neither.
    bool modifyStaff(const StaffRecord& s, const QString& oldPostIds);
    // The number of dates on which the person holds a saved duty record.
    int dutyDaysOf(int staffId);
    // Refuses (false) a person who still holds duty records: they would point to nobody.
    bool deleteStaff(int staffId);

    QList<PostRecord> posts(bool enabledOnly);
    QString postNotes(int postId);
    // Writes the post and, when anything changed, its change-history row (修改岗位), both or neither.
    bool updatePost(const PostRecord& p);

    RotationRecord rotation(int postId);
    // Everybody whose post list holds the post, disabled people included.
    QList<QPair<int, QString>> staffOfPost(int postId);
    bool saveRotation(int postId, const QString& names, const QString& ids);

private:
    Database& m_db;
};
