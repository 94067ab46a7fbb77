#include "Backup.h"

#include "DataTransfer.h"
#include "Database.h"
#include "DatabaseSettings.h"
#include "History.h"
#include "Paths.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QString kDailyPrefix = QStringLiteral("值班数据_");
const QString kSuffix = QStringLiteral(".mdb");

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
};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool syncFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return fsync(f.handle()) == 0;
#endif
}

// A rename is durable only once the folder that holds the name has reached the disk.
void syncFolder(const QString& dir) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

// One rename over the old name: a reader sees the old file or the new one, never a part of either.
bool renameOver(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), code);
    if (code) {
        *error = QString::fromLocal8Bit(code.message());
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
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
    if (!syncFile(temp.fileName())) {
        *error = QStringLiteral("文件无法写到磁盘上");
        return false;
    }
    return true;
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
    if (DatabaseSettings::isServerLocation(database)) {
        const DataTransfer::Result copied = DataTransfer::toFile(database, target);
        if (!copied.ok)
            *error = copied.error;
        return copied.ok;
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
    if (!putInPlace(temp.fileName(), target, &why)) {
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

bool putInPlace(const QString& finished, const QString& target, QString* error) {
    // SQLite leaves what it wrote in the system's cache: it must be on the disk before it takes the name.
    if (!syncFile(finished)) {
        *error = QStringLiteral("文件无法写到磁盘上");
        return false;
    }
    return renameOver(finished, target, error);
}

QString suggestedName(const QDateTime& now) {
    return QStringLiteral("值班数据备份_%1%2").arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmm")), kSuffix);
}

Daily daily(const QString& database, const QDate& today, int keep) {
    Daily result;
    const QDir dir(folder(database));
    result.file = dir.filePath(kDailyPrefix + today.toString(QStringLiteral("yyyy-MM-dd")) + kSuffix);
    if (!QFileInfo::exists(result.file)) {
        result.made = write(database, result.file, &result.error);
        if (!result.made)
            return result;
    }
    // Only the program's own daily copies are counted and removed; their names sort by date.
    static const QRegularExpression ours(QStringLiteral("^值班数据_\\d{4}-\\d{2}-\\d{2}\\.mdb$"));
    QStringList names =
        dir.entryList({kDailyPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& n) { return !ours.match(n).hasMatch(); });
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
    c.madeAt = info.lastModified();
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
QString restoreChange(const QDateTime& madeAt, const QString& chosen, const QString& safetyCopy) {
    const QString at = madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return safetyCopy.isEmpty()
               ? QStringLiteral("恢复到 %1 的备份“%2”").arg(at, QFileInfo(chosen).fileName())
               : QStringLiteral("恢复到 %1 的备份“%2”；恢复前的数据已备份为“%3”")
                     .arg(at, QFileInfo(chosen).fileName(), QFileInfo(safetyCopy).fileName());
}

// The server keeps its database where it is: the checked copy's rows take the place of its rows, in one
// transaction with the history row, so that other computers see the data before or after, never between.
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
    if (!Schema::prepare(temp.fileName(), &why)) {
        r.error = QStringLiteral("备份无法升级到本程序的版本（%1），没有恢复，当前数据没有改动。").arg(why);
        return r;
    }
    r.safetyCopy = QDir(dir).filePath(
        QStringLiteral("恢复前备份_%1%2").arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")), kSuffix));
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
    const DataTransfer::Result replaced = DataTransfer::replaceServerData(temp.fileName(), db, [&] {
        return History::record(
            db,
            HistoryEntry{
                QStringLiteral("恢复数据"), {}, {}, {}, restoreChange(r.madeAt, chosen, r.safetyCopy), {}},
            now);
    });
    if (!replaced.ok) {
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
    if (QFileInfo::exists(database)) {
        // Reading the current file also finishes a write a crash interrupted, so no journal of it is left
        // to be played into the restored file.
        r.safetyCopy = QDir(folder(database))
                           .filePath(QStringLiteral("恢复前备份_%1%2")
                                         .arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")), kSuffix));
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
    if (!renameOver(temp.fileName(), database, &why)) {
        r.error = QStringLiteral("没有恢复，当前数据没有改动：%1").arg(why);
        return r;
    }
    temp.setAutoRemove(false);
    QString error;
    if (!Schema::prepare(database, &error)) {
        // The data the user had is put back rather than leaving a file the program will not open.
        QTemporaryFile back;
        const bool undone = !r.safetyCopy.isEmpty() && copyBeside(r.safetyCopy, database, back, &why) &&
                            renameOver(back.fileName(), database, &why);
        if (undone)
            back.setAutoRemove(false);
        r.error = QStringLiteral("备份无法升级到本程序的版本（%1），%2")
                      .arg(error, undone ? QStringLiteral("已换回恢复前的数据。")
                                         : QStringLiteral("恢复前的数据在“%1”。").arg(native(r.safetyCopy)));
        return r;
    }
    Database db(QStringLiteral("restore"));
    const QString change = restoreChange(r.madeAt, chosen, r.safetyCopy);
    if (!db.open(context) || !db.transaction([&] {
            return History::record(db, HistoryEntry{QStringLiteral("恢复数据"), {}, {}, {}, change, {}}, now);
        })) {
        r.error = QStringLiteral("已恢复备份，但操作记录没有写入：%1").arg(db.lastError());
        return r;
    }
    r.ok = true;
    return r;
}

QString restoredText(const QDateTime& madeAt) {
    return QStringLiteral("已恢复到 %1 的备份").arg(madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}
} // namespace Backup
