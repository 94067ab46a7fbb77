#include "Backup.h"

#include "DataTransfer.h"
#include "core/history/History.h"
#include "core/scheduling/PublishedEvents.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/Paths.h"
#include "core/storage/SafeFile.h"
#include "core/storage/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <functional>

namespace {
const QString kDailyPrefix = QStringLiteral("值班数据_");
const QString kSuffix = QStringLiteral(".mdb");
// A copy carries the moment its data was read, in a table of its own that a restore drops again: the file's
// modification time says when the file was last touched (copied to a stick, unpacked), not what it holds.
const QString kTakenTable = QStringLiteral("备份信息");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// What a backup or a restore killed half-way leaves: its unfinished file, with SQLite's journal of it.
const QRegularExpression kLeftover(QStringLiteral("\\.(part|restore)-[A-Za-z0-9]{6}(-journal)?$"));
// A file of that kind is taken for a leftover once nothing has written it for this long: a backup or
// restore of another program still running keeps writing its file.
constexpr qint64 kLeftoverAgeSeconds = 60 * 60;

// The tables and columns the program reads, by the version that brought them. A file without them is
// not one of the program's databases, whatever its name.
struct TableColumns {
    int since;
    const char* sql;
};
const TableColumns kTables[] = {
    {1, "SELECT ID,用户,密码,权限 FROM 用户名称及权限 LIMIT 0"},
    {1, "SELECT ID,单位名称 FROM 单位名称 LIMIT 0"},
    {1, "SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM 人员信息 LIMIT 0"},
    {1, "SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项 FROM 值班岗位 LIMIT 0"},
    {1, "SELECT ID,值班岗位,值班顺序,ID顺序 FROM 值班顺序 LIMIT 0"},
    {1, "SELECT ID,日期,值班岗位ID,人员信息ID FROM 值班表 LIMIT 0"},
    {3, "SELECT 日期,类别,名称 FROM 节假日 LIMIT 0"},
    {3, "SELECT 排班规律 FROM 值班岗位 LIMIT 0"},
    {3, "SELECT ID,人员信息ID,开始,结束,类别,备注 FROM 请假 LIMIT 0"},
    {3, "SELECT ID,时间,用户,计算机,类别,岗位,日期,人员,内容,原因 FROM 操作记录 LIMIT 0"},
    {3, "SELECT 用户ID,连续次数,最后时间 FROM 登录失败 LIMIT 0"},
    {4, "SELECT 日历,值班岗位ID,日期,内容,标题,序号,取消,修改时间 FROM 日历事件 LIMIT 0"},
    {5, "SELECT 规则,值班岗位ID,天数 FROM 排班规则 LIMIT 0"},
    {5, "SELECT 人员信息ID,日期,类别 FROM 排班意愿 LIMIT 0"},
    {6, "SELECT 值班岗位ID,执行日期,值班费用_分,奖金提取_分 FROM 岗位费用 LIMIT 0"},
};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The chosen file's bytes in a new file beside target, on the disk; the caller renames it into place.
bool copyBeside(const QString& source, const QString& target, QTemporaryFile& temp, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取“%1”：%2").arg(native(source), in.errorString());
        return false;
    }
    temp.setFileTemplate(target + QStringLiteral(".restore-XXXXXX"));
    if (!temp.open()) {
        *error = QStringLiteral("无法在“%1”中写入：%2")
                     .arg(native(QFileInfo(target).absolutePath()), temp.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (temp.write(chunk) != chunk.size()) {
            *error = QStringLiteral("写入时出错：%1").arg(temp.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("读取“%1”时出错：%2").arg(native(source), in.errorString());
        return false;
    }
    if (!temp.flush()) {
        *error = QStringLiteral("写入时出错：%1").arg(temp.errorString());
        return false;
    }
    temp.close();
    if (!SafeFile::syncFile(temp.fileName())) {
        *error = QStringLiteral("文件无法写到磁盘上");
        return false;
    }
    return true;
}

// Notes in the copy when its data was read.
bool markTaken(const QString& copy, const QDateTime& taken, QString* error) {
    Database db(QStringLiteral("backup-mark"));
    const bool ok = db.open(copy) && db.transaction([&] {
        return db.exec(
                   QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (时间 TEXT NOT NULL)").arg(kTakenTable)) &&
               db.exec(QStringLiteral("DELETE FROM %1").arg(kTakenTable)) &&
               db.exec(QStringLiteral("INSERT INTO %1 (时间) VALUES (?)").arg(kTakenTable),
                       {taken.toString(kTimeFormat)});
    });
    if (!ok)
        *error = db.lastError();
    return ok;
}

QDateTime takenAt(Database& db) {
    if (db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"),
                 {kTakenTable})
            .toInt() == 0)
        return {};
    return QDateTime::fromString(
        db.value(QStringLiteral("SELECT max(时间) FROM %1").arg(kTakenTable)).toString(), kTimeFormat);
}

bool hasLeftoverJournal(const QString& database) {
    for (const char* suffix : {"-journal", "-wal"}) {
        const QFileInfo f(database + QString::fromLatin1(suffix));
        if (f.exists() && f.size() > 0)
            return true;
    }
    return false;
}
} // namespace

namespace Backup {
bool write(const QString& database, const QString& target, QString* error) {
    const QDateTime taken = QDateTime::currentDateTime();
    if (DatabaseSettings::isServerLocation(database)) {
        const DataTransfer::Result copied = DataTransfer::toFile(database, target);
        if (!copied.ok) {
            *error = copied.error;
            return false;
        }
        // The copy is whole already; without its time it is still a good copy, dated by its file.
        QString ignored;
        markTaken(target, taken, &ignored);
        return true;
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir()) {
        *error = QStringLiteral("“%1”是一个文件夹").arg(native(target));
        return false;
    }
    if (!QDir().mkpath(targetInfo.absolutePath())) {
        *error = QStringLiteral("文件夹“%1”无法创建").arg(native(targetInfo.absolutePath()));
        return false;
    }
    // VACUUM INTO writes only into a file that is missing or empty; the empty one made here is the
    // owner's alone and in the target's folder, so the rename below stays on one disk.
    QTemporaryFile temp(target + QStringLiteral(".part-XXXXXX"));
    if (!temp.open()) {
        *error =
            QStringLiteral("无法在“%1”中写入：%2").arg(native(targetInfo.absolutePath()), temp.errorString());
        return false;
    }
    temp.close();
    {
        Database db(QStringLiteral("backup"));
        if (!QFileInfo::exists(database) || !db.open(database)) {
            *error = QStringLiteral("数据文件“%1”无法打开").arg(native(database));
            return false;
        }
        // SQLite reads the whole database in one read transaction, so windows that hold the file open or
        // write meanwhile give a copy of one moment, never a mix.
        if (!db.exec(QStringLiteral("VACUUM INTO ?"), {temp.fileName()})) {
            *error = db.lastError();
            return false;
        }
    }
    QString why;
    if (!markTaken(temp.fileName(), taken, &why)) {
        *error = QStringLiteral("备份文件“%1”无法写入：%2").arg(native(target), why);
        return false;
    }
    if (!SafeFile::putInPlace(temp.fileName(), target, &why)) {
        *error = QStringLiteral("备份文件“%1”无法写入：%2").arg(native(target), why);
        return false;
    }
    return true;
}

QString folder(const QString& database) {
    if (DatabaseSettings::isServerLocation(database))
        return folder(Paths::databaseFile());
    return QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("backup"));
}

QString suggestedName(const QDateTime& now) {
    return QStringLiteral("值班数据备份_%1%2").arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmm")), kSuffix);
}

void removeLeftovers(const QString& database, const QDateTime& now) {
    const QString localFile = DatabaseSettings::isServerLocation(database) ? Paths::databaseFile() : database;
    const QString restorePrefix = QFileInfo(localFile).fileName() + QStringLiteral(".restore-");
    const auto sweep = [&](const QString& dir, const std::function<bool(const QString&)>& ours) {
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
            if (ours(f.fileName()) && kLeftover.match(f.fileName()).hasMatch() &&
                f.lastModified().secsTo(now) > kLeftoverAgeSeconds)
                QFile::remove(f.absoluteFilePath());
    };
    sweep(QFileInfo(localFile).absolutePath(),
          [&](const QString& name) { return name.startsWith(restorePrefix); });
    sweep(folder(database), [](const QString&) { return true; });
}

Daily daily(const QString& database, const QDate& today, int keep) {
    Daily result;
    removeLeftovers(database, QDateTime::currentDateTime());
    const QDir dir(folder(database));
    result.file = dir.filePath(kDailyPrefix + today.toString(QStringLiteral("yyyy-MM-dd")) + kSuffix);
    if (!QFileInfo::exists(result.file)) {
        result.made = write(database, result.file, &result.error);
        if (!result.made)
            return result;
    }
    // Only the program's own daily copies are counted and removed; their names sort by date. A copy dated
    // after today (made while the clock was wrong) is neither counted nor removed: counted, thirty of them
    // would remove today's copy the moment it is made.
    static const QRegularExpression ours(QStringLiteral("^值班数据_(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
    QStringList names =
        dir.entryList({kDailyPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    names.removeIf([&today](const QString& n) {
        const QRegularExpressionMatch m = ours.match(n);
        return !m.hasMatch() || QDate::fromString(m.captured(1), Qt::ISODate) > today;
    });
    for (qsizetype i = 0; i + keep < names.size(); ++i)
        QFile::remove(dir.filePath(names[i]));
    return result;
}

Checked check(const QString& file) {
    Checked c;
    const QFileInfo info(file);
    const QString notOurs =
        QStringLiteral("“%1”不是本程序的数据备份，没有恢复，当前数据没有改动。").arg(info.fileName());
    if (!info.isFile()) {
        c.error = QStringLiteral("找不到文件“%1”。").arg(native(file));
        return c;
    }
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            c.error = QStringLiteral("文件“%1”无法读取：%2").arg(native(file), f.errorString());
            return c;
        }
        if (!f.read(16).startsWith("SQLite format 3")) {
            c.error = notOurs;
            return c;
        }
    }
    Database db(QStringLiteral("backup-check"));
    if (!db.open(file) || !db.exec(QStringLiteral("PRAGMA query_only = ON"))) {
        c.error = QStringLiteral("文件“%1”无法打开：%2").arg(native(file), db.lastError());
        return c;
    }
    QStringList problems;
    {
        Database::Rows rows = db.select(QStringLiteral("PRAGMA integrity_check"));
        while (rows.next())
            problems << rows.value(0).toString();
    }
    if (problems != QStringList{QStringLiteral("ok")}) {
        c.error = QStringLiteral("备份文件“%1”已损坏，没有恢复，当前数据没有改动。").arg(info.fileName());
        return c;
    }
    c.version = db.value(QStringLiteral("PRAGMA user_version")).toInt();
    if (c.version > Schema::currentVersion) {
        c.error = QStringLiteral(
                      "备份文件“%1”由更新版本的程序创建（版本 %2），本程序不能恢复它，当前数据没有改动。")
                      .arg(info.fileName())
                      .arg(c.version);
        return c;
    }
    if (c.version < 1) {
        c.error = notOurs;
        return c;
    }
    c.madeAt = takenAt(db);
    c.madeAtKnown = c.madeAt.isValid();
    if (!c.madeAtKnown)
        c.madeAt = info.lastModified();
    for (const TableColumns& t : kTables) {
        if (c.version >= t.since && !db.exec(QString::fromUtf8(t.sql))) {
            c.error = notOurs;
            return c;
        }
    }
    // A copy without a user could never be logged into again.
    if (db.value(QStringLiteral("SELECT count(*) FROM 用户名称及权限")).toInt() == 0) {
        c.error =
            QStringLiteral("备份文件“%1”中没有任何用户，恢复后将无法登录，没有恢复。").arg(info.fileName());
        return c;
    }
    c.ok = true;
    return c;
}

namespace {
QString whenText(const QDateTime& madeAt, bool known) {
    const QString at = madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return known ? at : QStringLiteral("时间不详（文件修改于 %1）").arg(at);
}

QString restoreChange(const Restored& r, const QString& chosen, int carried) {
    QString text = QStringLiteral("恢复到 %1 的备份“%2”")
                       .arg(whenText(r.madeAt, r.madeAtKnown), QFileInfo(chosen).fileName());
    if (!r.safetyCopy.isEmpty())
        text += QStringLiteral("；恢复前的数据已备份为“%1”").arg(QFileInfo(r.safetyCopy).fileName());
    if (carried > 0)
        text += QStringLiteral("；备份之后的 %1 条操作记录已保留，它们所记的修改已撤销").arg(carried);
    return text;
}

// The chosen copy as it will take the database's place: without the note of its time, at this program's
// version. On false the error says why; nothing but the copy has changed.
bool bringUp(const QString& copy, QString* error) {
    {
        Database db(QStringLiteral("restore-copy"));
        if (!db.open(copy) || !db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kTakenTable))) {
            *error = QStringLiteral("备份无法打开（%1），没有恢复，当前数据没有改动。").arg(db.lastError());
            return false;
        }
    }
    QString why;
    if (!Schema::prepare(copy, &why)) {
        *error = QStringLiteral("备份无法升级到本程序的版本（%1），没有恢复，当前数据没有改动。").arg(why);
        return false;
    }
    return true;
}

// The history written since the copy (read from the data being replaced, as safetyCopy holds it) and the
// restore's own row, written into `into` inside its open transaction.
bool keepHistory(Database& into, const QString& safetyCopy, const QString& chosen, const QDateTime& now,
                 Restored& r) {
    int carried = 0;
    if (!safetyCopy.isEmpty()) {
        Database replaced(QStringLiteral("restore-replaced"));
        if (!replaced.open(safetyCopy))
            return into.refuse(QStringLiteral("恢复前的备份“%1”无法打开").arg(native(safetyCopy)));
        carried = History::carryOver(replaced, into);
        if (carried < 0 || !PublishedEvents::carryOver(replaced, into))
            return false;
    }
    r.carried = carried;
    return History::record(
        into, HistoryEntry{QStringLiteral("恢复数据"), {}, {}, {}, restoreChange(r, chosen, carried), {}},
        now);
}

QString safetyCopyName(const QString& dir, const QDateTime& now) {
    return QDir(dir).filePath(
        QStringLiteral("恢复前备份_%1%2").arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")), kSuffix));
}

// The server keeps its database where it is: the checked copy's rows take the place of its rows, in one
// transaction with the history, so that other computers see the data before or after, never between.
Restored restoreOnServer(const AppContext& context, const QString& chosen, const QDateTime& now, Restored r) {
    const QString dir = folder(context.databaseFile);
    if (!QDir().mkpath(dir)) {
        r.error = QStringLiteral("文件夹“%1”无法创建，没有恢复，当前数据没有改动。").arg(native(dir));
        return r;
    }
    // What is put in place is this copy, checked again and brought up to this program's version; the chosen
    // file itself is never changed.
    QTemporaryFile temp;
    QString why;
    if (!copyBeside(chosen, QDir(dir).filePath(QStringLiteral("恢复中") + kSuffix), temp, &why)) {
        r.error = QStringLiteral("没有恢复，当前数据没有改动：%1").arg(why);
        return r;
    }
    if (const Checked copyCheck = check(temp.fileName()); !copyCheck.ok) {
        r.error = copyCheck.error;
        return r;
    }
    if (!bringUp(temp.fileName(), &r.error))
        return r;
    r.safetyCopy = safetyCopyName(dir, now);
    if (!write(context.databaseFile, r.safetyCopy, &why)) {
        r.error = QStringLiteral("当前数据无法先备份（%1），没有恢复，当前数据没有改动。").arg(why);
        r.safetyCopy.clear();
        return r;
    }
    Database db(QStringLiteral("restore"));
    if (!db.open(context)) {
        r.error = QStringLiteral("%1无法连接，没有恢复，当前数据没有改动。\n详细信息：%2")
                      .arg(DatabaseSettings::describe(context.databaseFile), db.lastError());
        return r;
    }
    const DataTransfer::Result replaced = DataTransfer::replaceServerData(
        temp.fileName(), db, [&] { return keepHistory(db, r.safetyCopy, chosen, now, r); });
    if (!replaced.ok) {
        r.carried = 0;
        r.error = QStringLiteral("没有恢复：%1").arg(replaced.error);
        return r;
    }
    r.ok = true;
    return r;
}
} // namespace

Restored restore(const AppContext& context, const QString& chosen, const QDateTime& now) {
    Restored r;
    if (context.viewOnly) {
        r.error = Database::kViewOnlyText;
        return r;
    }
    const QString database = context.databaseFile;
    const Checked chosenCheck = check(chosen);
    if (!chosenCheck.ok) {
        r.error = chosenCheck.error;
        return r;
    }
    r.madeAt = chosenCheck.madeAt;
    r.madeAtKnown = chosenCheck.madeAtKnown;
    if (DatabaseSettings::isServerLocation(database))
        return restoreOnServer(context, chosen, now, r);
    // What is put in place is this copy, checked again: the chosen file may change after its check.
    QTemporaryFile temp;
    QString why;
    if (!copyBeside(chosen, database, temp, &why)) {
        r.error = QStringLiteral("没有恢复，当前数据没有改动：%1").arg(why);
        return r;
    }
    if (const Checked copyCheck = check(temp.fileName()); !copyCheck.ok) {
        r.error = copyCheck.error;
        return r;
    }
    if (!bringUp(temp.fileName(), &r.error))
        return r;
    if (QFileInfo::exists(database)) {
        // Reading the current file also finishes a write a crash interrupted, so no journal of it is left
        // to be played into the restored file.
        r.safetyCopy = safetyCopyName(folder(database), now);
        if (!write(database, r.safetyCopy, &why)) {
            r.error = QStringLiteral("当前数据无法先备份（%1），没有恢复，当前数据没有改动。").arg(why);
            r.safetyCopy.clear();
            return r;
        }
        if (hasLeftoverJournal(database)) {
            r.error =
                QStringLiteral("数据文件仍在使用中，没有恢复，当前数据没有改动。请关闭其它窗口后再试。");
            return r;
        }
    }
    // The copy holds the history and the restore's row before it takes the database's name: the rename is
    // the one step that restores, so a restore stopped at any point leaves the old data with its history,
    // or the restored data with the history and the row that says so.
    {
        AppContext onCopy = context;
        onCopy.databaseFile = temp.fileName();
        Database db(QStringLiteral("restore"));
        if (!db.open(onCopy) ||
            !db.transaction([&] { return keepHistory(db, r.safetyCopy, chosen, now, r); })) {
            r.error =
                QStringLiteral("操作记录无法写入（%1），没有恢复，当前数据没有改动。").arg(db.lastError());
            r.carried = 0;
            return r;
        }
    }
    if (!SafeFile::putInPlace(temp.fileName(), database, &why)) {
        r.error = QStringLiteral("没有恢复，当前数据没有改动：%1").arg(why);
        r.carried = 0;
        return r;
    }
    temp.setAutoRemove(false);
    r.ok = true;
    return r;
}

int changesSince(const QString& database, const QString& chosen) {
    Database current(QStringLiteral("restore-current"));
    Database copy(QStringLiteral("restore-chosen"));
    if (!current.open(database) || !copy.open(chosen) || !copy.exec(QStringLiteral("PRAGMA query_only = ON")))
        return -1;
    return History::missingFrom(current, copy);
}

QString restoredText(const Restored& r) {
    QString text = QStringLiteral("已恢复到 %1 的备份").arg(whenText(r.madeAt, r.madeAtKnown));
    if (r.carried > 0)
        text +=
            QStringLiteral("。\n备份之后记录的 %1 项操作所做的修改已撤销，这些操作记录仍保留在“操作记录”中")
                .arg(r.carried);
    return text;
}

QString madeAtText(const Checked& c) {
    return whenText(c.madeAt, c.madeAtKnown);
}
} // namespace Backup
