/*
 * Checks the local database file before the program starts, and takes group and other rights away
 * from the files the program keeps. startProblem reports a dangling link or an empty file, naming
 * the newest backup copy through backupHint. makePrivate collects the database file, its SQLite
 * companion files, every .mdb copy in the backup folder and the two ini files, and hands each to
 * takeOthersRights.
 */
#include "LocalFiles.h"

#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// QDir::Time sorts by modification time with the newest first, so constFirst is the most recent
// copy. With no copies, the text only points to a backup or to maintenance.
QString backupHint(const QString& path) {
    const QFileInfoList copies =
        QDir(Backup::folder(path)).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Time);
    return copies.isEmpty() ? QStringLiteral("请用最近的备份替换该文件，或请维护人员修复后再启动。")
                            : QStringLiteral("最近的备份是“%1”：可以用它替换该文件后再启动。")
                                  .arg(native(copies.constFirst().absoluteFilePath()));
}

// Missing paths and directories are skipped. Permissions are rewritten only when some group or
// other bit is set, so a file that is already private is left untouched.
void takeOthersRights(const QString& path) {
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = info.permissions();
    if (now & others)
        // Only the owner's own bits are kept: the "user" rights Qt reports are what this process may do
        // (all of it, for root), and written back they would make a read-only file writable.
        QFile::setPermissions(
            path, now & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
#else
    Q_UNUSED(path);
#endif
}
} // namespace

namespace LocalFiles {
QString startProblem(const QString& path) {
    const QFileInfo info(path);
    // For a dangling link, isSymLink is true but exists follows the link and reports false.
    if (info.isSymLink() && !info.exists())
        return QStringLiteral(
                   "数据文件“%1”是一个链接，它指向的“%2”不存在。程序没有使用它，也没有在那里新建数据文件。"
                   "请找回链接指向的文件，或用备份替换该链接后再启动。%3")
            .arg(native(path), native(info.symLinkTarget()), backupHint(path));
    // A path with no file at all passes both checks and yields an empty string, so a first start
    // can still create its file.
    if (info.isFile() && info.size() == 0)
        return QStringLiteral("数据文件“%1”是空的（0 字节），已损坏，程序无法使用它，也没有改动它。%2")
            .arg(native(path), backupHint(path));
    return {};
}

void makePrivate(const QString& databaseFile, const QString& runDir) {
    // The empty suffix is the database file itself. Companion files that do not exist are skipped
    // by takeOthersRights.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        takeOthersRights(databaseFile + QString::fromLatin1(suffix));
    const QDir backups(Backup::folder(databaseFile));
    for (const QString& name : backups.entryList({QStringLiteral("*.mdb")}, QDir::Files))
        takeOthersRights(backups.filePath(name));
    for (const char* name : {"ljpz.ini", "database.ini"})
        takeOthersRights(QDir(runDir).filePath(QString::fromLatin1(name)));
}
} // namespace LocalFiles
