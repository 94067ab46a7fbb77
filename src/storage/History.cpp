#include "History.h"

#include "AccountRules.h"

namespace History {
const QString kNoLongerAdministrator = QStringLiteral(
    "你的权限已被改为“查看”（可能是其他管理员在别的电脑上修改的），不能再修改数据，本次修改没有保存。"
    "如需修改，请让管理员恢复你的权限后重新登录。");

bool record(Database& db, const HistoryEntry& entry, const QDateTime& when) {
    // A connection without a user (a new database's content, a copy between engines) writes as the program.
    if (!db.actorName().isEmpty()) {
        const QVariant role =
            db.value(QStringLiteral("SELECT 权限 FROM 用户名称及权限 WHERE 用户=?"), {db.actorName()});
        if (role.isValid() && role.toString() != AccountRules::kAdministrator)
            return db.refuse(kNoLongerAdministrator);
    }
    return db.exec(QStringLiteral("INSERT INTO 操作记录 (时间,用户,计算机,类别,岗位,日期,人员,内容,原因) "
                                  "VALUES (?,?,?,?,?,?,?,?,?)"),
                   {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), db.actorName(), db.computerName(),
                    entry.kind, entry.post, entry.date, entry.person, entry.change, entry.reason});
}
} // namespace History
