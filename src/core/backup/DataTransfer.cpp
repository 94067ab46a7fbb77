#include "DataTransfer.h"

#include "core/storage/Database.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/SafeFile.h"
#include "core/storage/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

namespace {
struct Table {
    const char* name;
    const char* columns;
    const char* key; // rows are read in this order
    // The ID is handed out by the database: an identity with its sequence on the server, and on the file an
    // AUTOINCREMENT table whose high mark sqlite_sequence keeps. Either way a number once used, even by a
    // row deleted since, is never handed out again, and the move keeps it so.
    bool serverSequence;
    bool fileSequence;
};

// Every table and every column of the schema; a new version that adds any must add them here.
static_assert(Schema::currentVersion == 6, "name the new version's tables and columns in kTables");
const Table kTables[] = {
    {"用户名称及权限", "ID,用户,密码,权限", "ID", true, false},
    {"单位名称", "ID,单位名称", "ID", false, false},
    {"人员信息", "ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用", "ID", true, true},
    {"值班岗位", "ID,值班岗位,值班费用,奖金提取,启用否,注意事项,排班规律", "ID", false, false},
    {"值班顺序", "ID,值班岗位,值班顺序,ID顺序", "ID", true, true},
    {"值班表", "ID,日期,值班岗位ID,人员信息ID", "ID", true, true},
    {"节假日", "日期,类别,名称", "日期", false, false},
    {"请假", "ID,人员信息ID,开始,结束,类别,备注", "ID", true, true},
    {"操作记录", "ID,时间,用户,计算机,类别,岗位,日期,人员,内容,原因", "ID", true, true},
    {"登录失败", "用户ID,连续次数,最后时间", "用户ID", false, false},
    {"日历事件", "日历,值班岗位ID,日期,内容,标题,序号,取消,修改时间", "日历,值班岗位ID,日期", false, false},
    {"排班规则", "规则,值班岗位ID,天数", "规则,值班岗位ID", false, false},
    {"排班意愿", "人员信息ID,日期,类别", "人员信息ID,日期", false, false},
    {"岗位费用", "值班岗位ID,执行日期,值班费用_分,奖金提取_分", "值班岗位ID,执行日期", false, false},
};

// Tables whose rows a new database is not delivered with, and the users beyond the delivered one: any of
// them on a server database means a department works there already.
const char* const kDepartmentTables[] = {"人员信息", "值班表", "请假", "值班顺序", "操作记录"};

// Rows per INSERT. One statement per row pays a round trip to the server for each: 77,000 duty records
// (200 staff, 30 years) took 17 s to reach a local server that way, 3 s at 100 rows a statement; 250 or
// 1,000 gained nothing more. Into a new file, where no round trip is paid, the size makes no difference.
constexpr int kBatchRows = 100;

QString name(const Table& t) {
    return QString::fromUtf8(t.name);
}

QString insertSql(const Table& t, int rows) {
    const QString columns = QString::fromUtf8(t.columns);
    const QString one = Database::placeholders(columns.count(QLatin1Char(',')) + 1);
    QStringList values;
    values.reserve(rows);
    for (int i = 0; i < rows; ++i)
        values << one;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(name(t), columns, values.join(QLatin1Char(',')));
}

// The failure in words a department's administrator can act on; the database's own text follows it.
QString plainReason(const Database& db) {
    const QString tech = db.lastError();
    const auto has = [&tech](const char* word) {
        return tech.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    if (tech == Database::kBusyText)
        return QStringLiteral("数据正被其他电脑或程序修改");
    if (!db.isOpen() || tech.contains(QStringLiteral("连接已断开")) || has("connection") || has("terminat"))
        return QStringLiteral("与服务器的连接中断");
    if (has("violates") || has("invalid input") || has("constraint") || has("out of range") ||
        has("mismatch"))
        return QStringLiteral("其中有数据不符合数据库的规则");
    if (has("disk") || has("space"))
        return QStringLiteral("磁盘空间不足");
    return QStringLiteral("数据库报告了错误");
}

// The database's own text under the plain reason, once: a failure the connection already put in words
// carries its engine's text on a 详细信息 line of its own, and only that line is repeated here.
QString details(const QString& tech) {
    if (tech.isEmpty() || tech == Database::kBusyText)
        return QString();
    const QString label = QStringLiteral("详细信息：");
    const qsizetype own = tech.indexOf(QLatin1Char('\n') + label);
    return QLatin1Char('\n') + label + (own >= 0 ? tech.mid(own + 1 + label.size()) : tech).trimmed();
}

// How the two sides are named in messages, and what the user is told was left alone.
struct Sides {
    QString source;    // 本机 / 服务器上 / 备份中
    QString target;    // 服务器上 / 新文件中
    QString untouched; // "服务器上的数据没有改动。"
};

// One move: the source read in one snapshot, the target written in one transaction.
class Copier {
public:
    Copier(Database& from, Database& to, Sides sides) : m_from(from), m_to(to), m_sides(std::move(sides)) {}

    bool run(bool requireEmpty, const std::function<bool()>& inside) {
        if (!beginReading())
            return false;
        const bool ok = m_to.transaction([&] {
            if (!lock() || (requireEmpty && !checkEmpty()) || !clear() || !copyAll() || !compareCounts() ||
                !followSequences())
                return false;
            if (inside && !inside())
                return fail(QStringLiteral("写入时出错：%1。").arg(plainReason(m_to)), m_to.lastError());
            return true;
        });
        endReading();
        if (!ok) {
            if (result.error.isEmpty())
                fail(QStringLiteral("保存时出错：%1。").arg(plainReason(m_to)), m_to.lastError());
            result.counts.clear();
        }
        result.ok = ok;
        return ok;
    }

    DataTransfer::Result result;

private:
    bool fail(const QString& what, const QString& tech = {}) {
        if (result.error.isEmpty())
            result.error = what + m_sides.untouched + details(tech);
        return false;
    }

    // The source does not change while it is read: a file's read lock keeps other programs' writes out until
    // the target has committed (so none is left behind), a server gives one moment's snapshot.
    bool beginReading() {
        const bool begun =
            m_from.exec(m_from.onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                          : QStringLiteral("BEGIN"));
        return begun ||
               fail(QStringLiteral("%1的数据无法读取：%2。").arg(m_sides.source, plainReason(m_from)),
                    m_from.lastError());
    }
    // Only reads were done: a rollback that fails (a connection already gone) loses nothing.
    void endReading() { static_cast<void>(m_from.exec(QStringLiteral("ROLLBACK"))); }

    // Other computers go on reading the server; a write of theirs waits until the move is done (or the move
    // waits for theirs, within the lock timeout).
    bool lock() {
        if (!m_to.onServer())
            return true;
        QStringList names;
        for (const Table& t : kTables)
            names << name(t);
        if (m_to.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QLatin1Char(',')))))
            return true;
        return fail(QStringLiteral("%1的数据无法锁定：%2。").arg(m_sides.target, plainReason(m_to)),
                    m_to.lastError());
    }

    bool checkEmpty() {
        QStringList found;
        for (const char* table : kDepartmentTables) {
            const QString t = QString::fromUtf8(table);
            const QVariant n = m_to.value(QStringLiteral("SELECT count(*) FROM %1").arg(t));
            if (!n.isValid())
                return fail(QStringLiteral("%1的数据无法读取：%2。").arg(m_sides.target, plainReason(m_to)),
                            m_to.lastError());
            if (n.toLongLong() > 0)
                found << QStringLiteral("%1 %2 行").arg(t).arg(n.toLongLong());
        }
        const qint64 users = m_to.value(QStringLiteral("SELECT count(*) FROM 用户名称及权限")).toLongLong();
        if (users > 1)
            found << QStringLiteral("用户 %1 个").arg(users);
        if (found.isEmpty())
            return true;
        return fail(QStringLiteral("%1已有科室的数据（%2），只能复制到新的空数据库，没有复制。")
                        .arg(m_sides.target, found.join(QStringLiteral("，"))));
    }

    // What a new database is delivered with (posts, unit name, the first user, the shipped holidays) makes
    // way for the copied rows.
    bool clear() {
        for (const Table& t : kTables)
            if (!m_to.exec(QStringLiteral("DELETE FROM %1").arg(name(t))))
                return fail(QStringLiteral("清空表“%1”时出错：%2。").arg(name(t), plainReason(m_to)),
                            m_to.lastError());
        return true;
    }

    bool copyAll() {
        for (const Table& t : kTables)
            if (!copy(t))
                return false;
        return true;
    }

    // Rows go over as they are read, kBatchRows to a statement. A NULL stays NULL and an empty text empty;
    // numbers keep their type, so a fee is the same double on both sides.
    bool copy(const Table& t) {
        const QString columns = QString::fromUtf8(t.columns);
        const int width = int(columns.count(QLatin1Char(',')) + 1);
        const QString full = insertSql(t, kBatchRows);
        QVariantList binds;
        binds.reserve(width * kBatchRows);
        int rows = 0;
        const auto flush = [&] {
            if (rows == 0)
                return true;
            const bool ok = m_to.exec(rows == kBatchRows ? full : insertSql(t, rows), binds);
            binds.clear();
            rows = 0;
            return ok;
        };
        Database::Rows read = m_from.select(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, name(t), QString::fromUtf8(t.key)));
        // A statement that failed gives no columns at all; one that stops half-way shows in the counts.
        if (read.columnCount() != width)
            return fail(
                QStringLiteral("%1的表“%2”无法读取：%3。").arg(m_sides.source, name(t), plainReason(m_from)),
                m_from.lastError());
        while (read.next()) {
            for (int i = 0; i < width; ++i) {
                const QVariant v = read.value(i);
                binds << (v.isNull() ? QVariant() : v);
            }
            if (++rows == kBatchRows && !flush())
                return fail(QStringLiteral("复制表“%1”时出错：%2。").arg(name(t), plainReason(m_to)),
                            m_to.lastError());
        }
        if (!flush())
            return fail(QStringLiteral("复制表“%1”时出错：%2。").arg(name(t), plainReason(m_to)),
                        m_to.lastError());
        return true;
    }

    // Counted on both sides inside both transactions: a row lost on the way, or a read cut short, shows here.
    bool compareCounts() {
        for (const Table& t : kTables) {
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(name(t));
            const QVariant source = m_from.value(sql);
            if (!source.isValid())
                return fail(QStringLiteral("%1的表“%2”无法读取：%3。")
                                .arg(m_sides.source, name(t), plainReason(m_from)),
                            m_from.lastError());
            const QVariant target = m_to.value(sql);
            if (!target.isValid())
                return fail(QStringLiteral("%1的表“%2”无法读取：%3。")
                                .arg(m_sides.target, name(t), plainReason(m_to)),
                            m_to.lastError());
            if (source.toLongLong() != target.toLongLong())
                return fail(QStringLiteral("表“%1”复制后行数不一致（%2 %3 行，%4 %5 行）。")
                                .arg(name(t), m_sides.source)
                                .arg(source.toLongLong())
                                .arg(m_sides.target)
                                .arg(target.toLongLong()));
            result.counts.append({name(t), target.toLongLong()});
        }
        return true;
    }

    // The highest number each side has handed out, or 0.
    qint64 handedOut(Database& db, const Table& t) {
        if (db.onServer())
            return db
                .value(QStringLiteral("SELECT last_value FROM pg_sequences WHERE format('%I.%I', schemaname, "
                                      "sequencename) = pg_get_serial_sequence(?, 'id')"),
                       {name(t)})
                .toLongLong();
        return db.value(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name(t)})
            .toLongLong();
    }

    // The copied IDs already moved the target's numbering past themselves (on the server through the trigger
    // 编号跟随); numbers the source handed out to rows deleted since are passed over too.
    bool followSequences() {
        for (const Table& t : kTables) {
            const bool source = m_from.onServer() ? t.serverSequence : t.fileSequence;
            const bool target = m_to.onServer() ? t.serverSequence : t.fileSequence;
            if (!source || !target)
                continue;
            const qint64 last = handedOut(m_from, t);
            if (last <= handedOut(m_to, t))
                continue;
            const bool moved =
                m_to.onServer()
                    ? m_to.value(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), ?)"),
                                 {name(t), last})
                          .isValid()
                    : m_to.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {name(t)}) &&
                          m_to.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                                    {name(t), last});
            if (!moved)
                return fail(QStringLiteral("表“%1”的编号无法设置：%2。").arg(name(t), plainReason(m_to)),
                            m_to.lastError());
        }
        return true;
    }

    Database& m_from;
    Database& m_to;
    const Sides m_sides;
};

DataTransfer::Result failed(const QString& error) {
    DataTransfer::Result r;
    r.error = error;
    return r;
}
} // namespace

namespace DataTransfer {
Result toServer(const QString& fileLocation, const QString& serverLocation) {
    const Sides sides{QStringLiteral("本机"), QStringLiteral("服务器上"),
                      QStringLiteral("服务器上的数据没有改动。")};
    // Preparing a file that is not there would create one: there is nothing to move.
    if (!QFileInfo(fileLocation).isFile())
        return failed(QStringLiteral("找不到本机的数据文件“%1”，没有复制，%2")
                          .arg(QDir::toNativeSeparators(fileLocation), sides.untouched));
    QString error;
    if (!Schema::prepare(fileLocation, &error))
        return failed(error + QStringLiteral("\n没有复制，") + sides.untouched);
    if (!Schema::prepare(serverLocation, &error))
        return failed(error + QStringLiteral("\n没有复制。"));
    Database from(QStringLiteral("transfer-from"));
    if (!from.open(fileLocation))
        return failed(QStringLiteral("%1无法打开，没有复制，%2")
                          .arg(DatabaseSettings::describe(fileLocation), sides.untouched) +
                      details(from.lastError()));
    Database to(QStringLiteral("transfer-to"));
    if (!to.open(serverLocation))
        return failed(
            QStringLiteral("%1无法连接，没有复制。").arg(DatabaseSettings::describe(serverLocation)) +
            details(to.lastError()));
    Copier copier(from, to, sides);
    copier.run(true, {});
    return copier.result;
}

Result toFile(const QString& serverLocation, const QString& filePath) {
    const QString shown = QDir::toNativeSeparators(filePath);
    const Sides sides{QStringLiteral("服务器上"), QStringLiteral("新文件中"),
                      QStringLiteral("文件“%1”没有写入。").arg(shown)};
    const QFileInfo info(filePath);
    if (info.isDir())
        return failed(QStringLiteral("“%1”是一个文件夹，没有写入。").arg(shown));
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("文件夹“%1”无法创建，%2")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), sides.untouched));
    QString error;
    if (!Schema::prepare(serverLocation, &error))
        return failed(error + QStringLiteral("\n") + sides.untouched);
    // Written under a name of its own in the target's folder, so that the rename below stays on one disk.
    QTemporaryFile temp(filePath + QStringLiteral(".part-XXXXXX"));
    if (!temp.open())
        return failed(
            QStringLiteral("无法在文件夹“%1”中写入：%2。%3")
                .arg(QDir::toNativeSeparators(info.absolutePath()), temp.errorString(), sides.untouched));
    temp.close();
    if (!Schema::prepare(temp.fileName(), &error))
        return failed(error + QStringLiteral("\n") + sides.untouched);
    Result result;
    {
        Database from(QStringLiteral("transfer-from"));
        if (!from.open(serverLocation))
            return failed(QStringLiteral("%1无法连接，%2")
                              .arg(DatabaseSettings::describe(serverLocation), sides.untouched) +
                          details(from.lastError()));
        Database to(QStringLiteral("transfer-to"));
        if (!to.open(temp.fileName()))
            return failed(QStringLiteral("新文件无法打开，%1").arg(sides.untouched) +
                          details(to.lastError()));
        Copier copier(from, to, sides);
        if (!copier.run(false, {}))
            return copier.result;
        result = copier.result;
    }
    if (!SafeFile::putInPlace(temp.fileName(), filePath, &error))
        return failed(QStringLiteral("文件“%1”无法写入：%2").arg(shown, error));
    temp.setAutoRemove(false);
    return result;
}

Result replaceServerData(const QString& file, Database& server, const std::function<bool()>& inside) {
    const Sides sides{QStringLiteral("备份中"), QStringLiteral("服务器上"),
                      QStringLiteral("服务器上的数据没有改动。")};
    Database from(QStringLiteral("transfer-from"));
    if (!from.open(file))
        return failed(
            QStringLiteral("%1无法打开，%2").arg(DatabaseSettings::describe(file), sides.untouched) +
            details(from.lastError()));
    Copier copier(from, server, sides);
    copier.run(false, inside);
    return copier.result;
}
} // namespace DataTransfer
