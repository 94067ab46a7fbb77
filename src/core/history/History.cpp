/*
 * Writes rows of 操作记录 and merges them between two databases. record reads the user's current role
 * before it inserts anything. carryOver and missingFrom both rely on missing, which treats each
 * side's rows as a multiset keyed by the nine column values, with the ID left out.
 */
#include "History.h"

#include "core/storage/Roles.h"
#include <QHash>
#include <QList>
#include <QVariantList>

namespace {
const char* const kColumns = "时间,用户,计算机,类别,岗位,日期,人员,内容,原因";

// Every value is read as text, so two rows match when the text forms of all nine columns are
// equal.
QList<QVariantList> rowsOf(Database& db) {
    QList<QVariantList> out;
    // A copy from before the history existed has no table: it holds no rows.
    Database::Rows q =
        db.select(QStringLiteral("SELECT %1 FROM 操作记录 ORDER BY ID").arg(QString::fromUtf8(kColumns)));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 9; ++i)
            row << q.value(i).toString();
        out << row;
    }
    return out;
}

QString keyOf(const QVariantList& row) {
    QStringList parts;
    for (const QVariant& v : row)
        parts << v.toString();
    // Joining on the 0x1f control character keeps ("ab","c") and ("a","bc") as different keys.
    return parts.join(QChar(0x1f));
}

// Each row of `into` adds one to its key's count, and each row of `from` uses one up. For example,
// a row twice in `from` and once in `into` is returned once. The rows come back in `from`'s ID
// order.
QList<QVariantList> missing(Database& from, Database& into) {
    QHash<QString, int> held;
    for (const QVariantList& row : rowsOf(into))
        ++held[keyOf(row)];
    QList<QVariantList> out;
    for (const QVariantList& row : rowsOf(from)) {
        int& left = held[keyOf(row)];
        if (left > 0)
            --left;
        else
            out << row;
    }
    return out;
}
} // namespace

namespace History {
const QString kNoLongerAdministrator = QStringLiteral(
    "你的权限已被改为“查看”（可能是其他管理员在别的电脑上修改的），不能再修改数据，本次修改没有保存。"
    "如需修改，请让管理员恢复你的权限后重新登录。");

bool record(Database& db, const HistoryEntry& entry, const QDateTime& when) {
    // A connection without a user (a new database's content, a copy between engines) writes as the program.
    if (!db.actorName().isEmpty()) {
        const QVariant role =
            db.value(QStringLiteral("SELECT 权限 FROM 用户名称及权限 WHERE 用户=?"), {db.actorName()});
        // When no user row is found, the role is invalid and the write goes ahead. Only a role
        // that is found and is not the administrator's is refused.
        if (role.isValid() && role.toString() != Roles::kAdministrator)
            return db.refuse(kNoLongerAdministrator);
    }
    // The role check comes first, so even a save that changed nothing is refused for a user who
    // has been demoted.
    if (entry.change.isEmpty())
        return true;
    return db.exec(QStringLiteral("INSERT INTO 操作记录 (时间,用户,计算机,类别,岗位,日期,人员,内容,原因) "
                                  "VALUES (?,?,?,?,?,?,?,?,?)"),
                   {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), db.actorName(), db.computerName(),
                    entry.kind, entry.post, entry.date, entry.person, entry.change, entry.reason});
}

int carryOver(Database& from, Database& into) {
    const QList<QVariantList> rows = missing(from, into);
    const QString sql = QStringLiteral("INSERT INTO 操作记录 (%1) VALUES (?,?,?,?,?,?,?,?,?)")
                            .arg(QString::fromUtf8(kColumns));
    // Stops at the first failed insert. Rows already written stay until the caller's transaction
    // rolls back.
    for (const QVariantList& row : rows)
        if (!into.exec(sql, row))
            return -1;
    return int(rows.size());
}

int missingFrom(Database& from, Database& into) {
    return int(missing(from, into).size());
}
} // namespace History
