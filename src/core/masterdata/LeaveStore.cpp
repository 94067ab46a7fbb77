/*
 * Reads and writes the 请假 table, joining each entry's person name from 人员信息, and lists a person's
 * saved duties from 值班表. add and change both run through write, which inside one transaction
 * reloads the person's name, checks the entry with LeaveRules::refusal against the person's stored
 * overlapping entries, inserts or updates the row, and records a history row; remove follows the
 * same pattern. When the caller passes the entry as it was loaded, the UPDATE or DELETE also
 * compares every column with it, so zero changed rows means another session changed or deleted the
 * row, and changedText builds the message and sets m_changedElsewhere. Database failures are left
 * to m_db.lastError().
 */
#include "LeaveStore.h"

#include "LeaveRules.h"
#include "MasterDataStore.h"
#include "core/history/History.h"

namespace {
// The column order here is the index order readEntries reads. The LEFT JOIN with coalesce keeps a
// leave whose person row is gone, with an empty name, rather than dropping it.
const char* const kLeaveColumns =
    "SELECT l.ID, l.人员信息ID, coalesce(p.姓名,''), l.开始, l.结束, l.类别, l.备注 FROM 请假 l "
    "LEFT JOIN 人员信息 p ON p.ID = l.人员信息ID ";

// Dates are stored as ISO text; a stored value that does not parse becomes an invalid QDate.
QList<LeaveEntry> readEntries(Database::Rows rows) {
    QList<LeaveEntry> out;
    while (rows.next()) {
        LeaveEntry e;
        e.id = rows.value(0).toInt();
        e.personId = rows.value(1).toInt();
        e.personName = rows.value(2).toString();
        e.from = QDate::fromString(rows.value(3).toString(), Qt::ISODate);
        e.to = QDate::fromString(rows.value(4).toString(), Qt::ISODate);
        e.kind = rows.value(5).toString();
        e.note = rows.value(6).toString();
        out.append(e);
    }
    return out;
}
} // namespace

// A leave touches the range when it starts on or before `to` and ends on or after `from`; ISO date
// text sorts like the dates it names. personId is bound twice, once for the "0 means everybody"
// test and once for the match.
QList<LeaveEntry> LeaveStore::leaves(const QDate& from, const QDate& to, int personId) {
    return readEntries(
        m_db.select(QString::fromUtf8(kLeaveColumns) +
                        QStringLiteral("WHERE l.开始 <= ? AND l.结束 >= ? "
                                       "AND (? = 0 OR l.人员信息ID = ?) ORDER BY l.人员信息ID, l.开始"),
                    {to.toString(Qt::ISODate), from.toString(Qt::ISODate), personId, personId}));
}

QList<LeaveDuty> LeaveStore::dutiesIn(int personId, const QDate& from, const QDate& to) {
    QList<LeaveDuty> out;
    Database::Rows q = m_db.select(
        QStringLiteral(
            "SELECT d.日期, coalesce(p.值班岗位,''), d.值班岗位ID FROM 值班表 d LEFT JOIN 值班岗位 p ON "
            "p.ID = d.值班岗位ID WHERE d.人员信息ID = ? AND d.日期 BETWEEN ? AND ? "
            "ORDER BY d.日期, d.值班岗位ID"),
        {personId, from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    while (q.next()) {
        const QString post = q.value(1).toString();
        // A duty whose post row is gone has an empty post name and is shown as "岗位" followed by
        // its post ID.
        out.append({QDate::fromString(q.value(0).toString(), Qt::ISODate),
                    post.isEmpty() ? QStringLiteral("岗位%1").arg(q.value(2).toInt()) : post});
    }
    return out;
}

QList<LeaveEntry> LeaveStore::byId(int id) {
    return readEntries(
        m_db.select(QString::fromUtf8(kLeaveColumns) + QStringLiteral("WHERE l.ID = ?"), {id}));
}

namespace {
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}
} // namespace

bool LeaveStore::add(LeaveEntry* entry, QString* refused) {
    // The ID is forced to 0 so write takes the INSERT branch whatever the caller left in it.
    entry->id = 0;
    return write(entry, refused, std::nullopt);
}

bool LeaveStore::change(const LeaveEntry& entry, QString* refused, const std::optional<LeaveEntry>& loaded) {
    // An entry that was never stored is rejected without setting a reason in *refused or
    // lastError().
    if (entry.id <= 0)
        return false;
    // write fills in the person name and may set the ID, so it works on a copy and the caller's
    // entry stays as given.
    LeaveEntry copy = entry;
    return write(&copy, refused, loaded);
}

QString LeaveStore::changedText(int id) {
    m_changedElsewhere = true;
    // The row is read again to tell a deleted entry from one that was changed.
    const QList<LeaveEntry> now = byId(id);
    if (now.isEmpty())
        return QStringLiteral("这条请假记录已不存在（可能已在其它窗口或其他电脑删除）。");
    return QStringLiteral("这条请假记录刚被其他窗口或其他电脑修改过，现在是：%1 %2。本次修改没有保存，"
                          "列表已显示最新内容，请核对后再改。")
        .arg(now.first().personName, LeaveRules::historyText(now.first()));
}

namespace {
// Appended to "WHERE ID=?"; its placeholders are bound in the order loadedValues gives, so the two
// must change together. Any column differing from the loaded entry makes the statement touch no
// row.
const char* const kSameAsLoaded = " AND 人员信息ID=? AND 开始=? AND 结束=? AND 类别=? AND 备注=?";

QVariantList loadedValues(const LeaveEntry& e) {
    return {e.personId, e.from.toString(Qt::ISODate), e.to.toString(Qt::ISODate), e.kind, e.note};
}
} // namespace

bool LeaveStore::write(LeaveEntry* entry, QString* refused, const std::optional<LeaveEntry>& loaded) {
    // All reasons are cleared first so an earlier call's refusal is never reported for this one.
    refused->clear();
    m_error.clear();
    m_changedElsewhere = false;
    const bool done = m_db.transaction([&] {
        // The name is read inside the transaction; an empty name for a positive ID means the
        // person was deleted. A personId of 0 or less is left to refusal, which asks the user to
        // choose a person.
        entry->personName =
            m_db.value(QStringLiteral("SELECT 姓名 FROM 人员信息 WHERE ID=?"), {entry->personId}).toString();
        if (entry->personName.isEmpty() && entry->personId > 0) {
            *refused = QStringLiteral("所选人员已不在人员信息中（可能已删除），请重新选择。");
            return false;
        }
        QList<LeaveEntry> others;
        // Overlapping entries are only looked up for a valid, ordered range; otherwise refusal
        // stops at the date check before it would use them. For a change the list holds the entry
        // itself, which refusal passes over by ID.
        if (entry->from.isValid() && entry->to.isValid() && entry->from <= entry->to)
            others = leaves(entry->from, entry->to, entry->personId);
        *refused = LeaveRules::refusal(*entry, others);
        if (!refused->isEmpty())
            return false;
        QString change;
        if (entry->id == 0) {
            const QVariant id = m_db.value(
                QStringLiteral(
                    "INSERT INTO 请假 (人员信息ID,开始,结束,类别,备注) VALUES (?,?,?,?,?) RETURNING ID"),
                {entry->personId, iso(entry->from), iso(entry->to), entry->kind, entry->note});
            // An invalid result means the INSERT failed; the reason stays in m_db.lastError().
            if (!id.isValid())
                return false;
            entry->id = id.toInt();
            change = QStringLiteral("新增 ") + LeaveRules::historyText(*entry);
        } else {
            // The history's "before" text comes from the loaded entry when given, otherwise from
            // the row as it is now.
            const QList<LeaveEntry> was = loaded ? QList<LeaveEntry>{*loaded} : byId(entry->id);
            if (was.isEmpty()) {
                *refused = QStringLiteral("这条请假记录已不存在（可能已在其它窗口删除）。");
                return false;
            }
            QString sql =
                QStringLiteral("UPDATE 请假 SET 人员信息ID=?,开始=?,结束=?,类别=?,备注=? WHERE ID=?");
            QVariantList binds{entry->personId, iso(entry->from), iso(entry->to),
                               entry->kind,     entry->note,      entry->id};
            if (loaded) {
                sql += QString::fromUtf8(kSameAsLoaded);
                binds += loadedValues(*loaded);
            }
            if (!m_db.exec(sql, binds))
                return false;
            // With loaded, no changed row means the row no longer matches what was loaded; without
            // it the write just returns false with no reason set here.
            if (m_db.changes() != 1) {
                if (loaded)
                    *refused = changedText(entry->id);
                return false;
            }
            change = LeaveRules::historyText(was.first()) + QStringLiteral(" → ") +
                     LeaveRules::historyText(*entry);
        }
        // The history row is dated by the leave's start day and names the person as historyName
        // labels them; its result is the lambda's result.
        return History::record(m_db, {QStringLiteral("请假"), QString(), iso(entry->from),
                                      MasterDataStore::historyName(m_db, entry->personId, entry->personName),
                                      change, QString()});
    });
    return done;
}

bool LeaveStore::remove(int id, const std::optional<LeaveEntry>& loaded) {
    m_error.clear();
    m_changedElsewhere = false;
    return m_db.transaction([&] {
        // The row is read before deleting so the history can describe what was removed; a missing
        // row returns false with no reason set.
        const QList<LeaveEntry> was = byId(id);
        if (was.isEmpty())
            return false;
        QString sql = QStringLiteral("DELETE FROM 请假 WHERE ID=?");
        QVariantList binds{id};
        if (loaded) {
            sql += QString::fromUtf8(kSameAsLoaded);
            binds += loadedValues(*loaded);
        }
        if (!m_db.exec(sql, binds))
            return false;
        // remove has no *refused, so the changed-elsewhere text goes into m_error and is read back
        // through lastError().
        if (m_db.changes() != 1) {
            m_error = changedText(id);
            return false;
        }
        return History::record(
            m_db, {QStringLiteral("请假"), QString(), iso(was.first().from),
                   MasterDataStore::historyName(m_db, was.first().personId, was.first().personName),
                   QStringLiteral("删除 ") + LeaveRules::historyText(was.first()), QString()});
    });
}
