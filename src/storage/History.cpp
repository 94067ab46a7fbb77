#include "History.h"

namespace History {
bool record(Database& db, const HistoryEntry& entry, const QDateTime& when) {
    return db.exec(QStringLiteral("INSERT INTO 操作记录 (时间,用户,计算机,类别,岗位,日期,人员,内容,原因) "
                                  "VALUES (?,?,?,?,?,?,?,?,?)"),
                   {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), db.actorName(), db.computerName(),
                    entry.kind, entry.post, entry.date, entry.person, entry.change, entry.reason});
}
} // namespace History
