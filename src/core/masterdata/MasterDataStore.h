#pragma once
#include "HolidayCalendar.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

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

// A post's amounts per duty day from a day on, in fen.
struct DatedPostFee {
    QDate from;
    qint64 fee = 0;
    qint64 bonus = 0;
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
    // The last write was refused because the row no longer held what the window had read: another window
    // or computer changed it meanwhile. lastError() then says what it holds now.
    bool changedElsewhere() const { return m_changedElsewhere; }

    QList<StaffRecord> staff(StaffFilter filter);
    QString postIdsOf(int staffId);
    // newId, when given, receives the ID the database gave the person.
    [[nodiscard]] bool addStaff(const StaffRecord& s, int* newId = nullptr);
    // People brought in from a spreadsheet: all of them and one history row naming them and the file, or
    // nothing.
    [[nodiscard]] bool importStaff(const QList<StaffRecord>& people, const QString& fileName);
    // Updates the person; when the post list changed, also empties the rotation orders of every post in
    // the new list and the old one. Both happen in one transaction, or neither. With loaded given (the
    // person as the window read them), the UPDATE itself requires the stored person to still match it, so
    // that a change committed meanwhile by another window or computer is never undone, on the file and on
    // a server alike; such a write is refused (changedElsewhere()).
    [[nodiscard]] bool modifyStaff(const StaffRecord& s, const QString& oldPostIds,
                                   const std::optional<StaffRecord>& loaded = std::nullopt);
    // The text such a refusal leaves in lastError(), naming what the row holds now.
    static QString changedElsewhereText(const QString& now);
    // A person as the change history names them at the time of writing: the name, with the ID where
    // another person of the department (in use or not) holds the same name.
    static QString historyName(Database& db, int staffId, const QString& name);
    // A rotation's names, each as historyName() writes it.
    static QString historyNames(Database& db, const RotationRecord& order);
    // The number of dates on which the person holds a saved duty record.
    int dutyDaysOf(int staffId);
    // Refuses (false) a person who still holds duty records: they would point to nobody.
    [[nodiscard]] bool deleteStaff(int staffId);

    QList<PostRecord> posts(bool enabledOnly);
    QString postNotes(int postId);
    // Writes the post and, when anything changed, its change-history row (修改岗位), both or neither.
    // With loaded given, refused (changedElsewhere()) when the stored post no longer matches it.
    // Changed amounts take effect on feesFrom: the duties before it keep the amounts they had. Without
    // feesFrom the new amounts price every duty, past ones included (a department being set up).
    [[nodiscard]] bool updatePost(const PostRecord& p, const std::optional<PostRecord>& loaded = std::nullopt,
                                  const QDate& feesFrom = QDate());
    // The post's dated amounts, newest first; the newest are the post's own.
    QList<DatedPostFee> feeHistory(int postId);

    // The posts, each with its rotation order (empty when none is set), in one read.
    QList<QPair<PostRecord, RotationRecord>> postsWithRotations(bool enabledOnly);
    RotationRecord rotation(int postId);
    // Everybody whose post list holds the post, disabled people included.
    QList<QPair<int, QString>> staffOfPost(int postId);
    // With loadedIds given (the order's IDs as the window read them), refused (changedElsewhere()) when the
    // stored order differs: an order emptied because a person left the post is not filled again from a
    // window that still shows them.
    [[nodiscard]] bool saveRotation(int postId, const QString& names, const QString& ids,
                                    const std::optional<QString>& loadedIds = std::nullopt);

private:
    bool refuseAsChanged(const QString& now);
    Database& m_db;
    bool m_changedElsewhere = false;
};
