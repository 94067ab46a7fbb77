#pragma once
#include "core/storage/Database.h"

#include <QDateTime>
#include <QString>

// The change history: one row per change a user makes, written by the store that makes the change, inside
// the same transaction, so that a change and its row are stored together or not at all.
struct HistoryEntry {
    QString kind;   // 保存排班, 调班, 删除月份 … the words the history window filters by
    QString post;   // post name, when the change concerns one post
    QString date;   // yyyy-MM-dd or yyyy-MM, when it concerns a day or a month
    QString person; // the person's name, when it concerns one person
    QString change; // before and after in words: "2027-01-05 检验夜班：王伟 → 李娜"
    QString reason; // the user's reason, where the window asks for one
};

namespace History {
// The refusal of a write by a user whose role is no longer 管理员.
extern const QString kNoLongerAdministrator;
// Adds the row as the connection's user and computer. Call it inside the change's own transaction; false
// (with db.lastError()) makes that transaction roll back. Every change a user makes passes here, so this
// is where the user's role is read as it stands now: a user another administrator has made 查看 (perhaps
// on another computer) writes no more, whatever the session was allowed at login. An entry without a change
// adds nothing: a save that left everything as it was is no change to audit.
[[nodiscard]] bool record(Database& db, const HistoryEntry& entry,
                          const QDateTime& when = QDateTime::currentDateTime());

// The rows `from` holds that `into` lacks (a row counts as held when every column but the ID is the same, as
// often as it occurs), written into `into` with their own times: what a restore of an older copy keeps of
// the history written since that copy. Call it inside `into`'s transaction. -1 on failure (with
// into.lastError()); otherwise the number of rows written.
int carryOver(Database& from, Database& into);
// How many rows carryOver would write: nothing is changed.
int missingFrom(Database& from, Database& into);
} // namespace History
