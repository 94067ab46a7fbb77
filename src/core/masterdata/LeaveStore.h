#pragma once
#include "core/storage/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One leave entry: the person is away from..to, both days included.
struct LeaveEntry {
    int id = 0; // 0 for an entry not yet stored
    int personId = 0;
    QString personName; // filled when read
    QDate from;
    QDate to;
    QString kind; // 事假, 病假, 年假, 婚假, 产假, 进修, 其它
    QString note;
    bool covers(const QDate& day) const { return day >= from && day <= to; }
};

// A saved duty of a person on a day a leave would cover.
struct LeaveDuty {
    QDate date;
    QString postName;
};

// The 请假 table.
class LeaveStore {
public:
    explicit LeaveStore(Database& db) : m_db(db) {}
    // Every entry that touches from..to, ordered by person and start; personId 0: everybody.
    QList<LeaveEntry> leaves(const QDate& from, const QDate& to, int personId = 0);
    QString lastError() const { return m_error.isEmpty() ? m_db.lastError() : m_error; }
    // The person's saved duties from..to, by date and post.
    QList<LeaveDuty> dutiesIn(int personId, const QDate& from, const QDate& to);

    // The writes check the entry (LeaveRules::refusal) inside their own transaction, against the person's
    // other entries as stored at that moment, and add a change-history row (请假) in the same transaction.
    // A refused entry gives false and its reason in *refused; a failed write false and lastError().
    // add sets the entry's ID and person name.
    // With loaded given (the entry as the window read it), change and remove require the stored entry to
    // still match it, in the statement itself: a change another window or computer committed meanwhile is
    // never overwritten or deleted unseen. Such a write is refused with the entry as it now stands in
    // *refused (remove: in lastError()).
    [[nodiscard]] bool add(LeaveEntry* entry, QString* refused);
    [[nodiscard]] bool change(const LeaveEntry& entry, QString* refused,
                              const std::optional<LeaveEntry>& loaded = {});
    [[nodiscard]] bool remove(int id, const std::optional<LeaveEntry>& loaded = {});
    // The last change or removal was refused for that reason.
    bool changedElsewhere() const { return m_changedElsewhere; }

private:
    bool write(LeaveEntry* entry, QString* refused, const std::optional<LeaveEntry>& loaded);
    // The refusal of a write whose entry is no longer as loaded.
    QString changedText(int id);
    QList<LeaveEntry> byId(int id); // the entry, or none
    Database& m_db;
    QString m_error;
    bool m_changedElsewhere = false;
};
