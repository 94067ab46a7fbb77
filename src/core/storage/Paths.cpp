/*
 * Keeps the run directory chosen at start and builds each program file's path from it. While no
 * directory is set, the process's current directory is used. chooseRunDir() picks that directory
 * by actually creating a file in candidate folders. keepNewFilesPrivate() narrows the permissions
 * of everything the process creates afterwards.
 */
#include "Paths.h"

#include "DatabaseSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
QString g_runDir;

// The path is relative to the run directory, so the database moves with that folder.
const QString kDatabase = QStringLiteral("date/pbgl.mdb");

bool canWriteInto(const QString& dir) {
    // mkpath creates the folder as a side effect and also succeeds when it already exists.
    if (!QDir().mkpath(dir))
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    // QTemporaryFile removes the probe when it goes out of scope, so the test leaves no file
    // behind.
    return probe.open();
}

QString cleaned(const QString& dir) {
    return QDir::cleanPath(QDir(dir).absolutePath());
}
} // namespace

namespace Paths {
void setRunDir(const QString& dir) {
    g_runDir = cleaned(dir);
}
QString runDir() {
    return g_runDir.isEmpty() ? QDir::currentPath() : g_runDir;
}
QString databaseFile() {
    return QDir(runDir()).filePath(kDatabase);
}
QString databaseIni() {
    return QDir(runDir()).filePath(QStringLiteral("database.ini"));
}
QString database() {
    QString problem;
    // The problem text is discarded here.
    return DatabaseSettingsFile::read(databaseIni(), &problem).location(databaseFile());
}
QString iniFile() {
    return QDir(runDir()).filePath(QStringLiteral("ljpz.ini"));
}
QString backgroundFile() {
    return QDir(runDir()).filePath(QStringLiteral("bj.jpg"));
}

RunDirChoice chooseRunDir(const QString& namedDir, const QString& programDir) {
    RunDirChoice choice;
    if (!namedDir.isEmpty()) {
        const QString dir = cleaned(namedDir);
        if (canWriteInto(dir))
            choice.dir = dir;
        else
            choice.error =
                QStringLiteral("指定的数据文件夹“%1”无法写入（文件夹不存在且无法创建，或者没有写入权限）。"
                               "程序没有改用其它文件夹，以免数据分散在两处。请检查该文件夹后重新启动。")
                    .arg(QDir::toNativeSeparators(dir));
        return choice;
    }
    const QString dir = cleaned(programDir);
    if (canWriteInto(dir)) {
        choice.dir = dir;
        return choice;
    }
    // A program folder that cannot be written but already holds the database stops the start
    // instead of falling back.
    if (QFileInfo::exists(QDir(dir).filePath(kDatabase))) {
        choice.error =
            QStringLiteral("程序所在的文件夹“%1”无法写入，而其中的数据文件仍在那里。"
                           "程序没有改用其它文件夹，以免数据分散在两处。请检查该文件夹的权限后重新启动。")
                .arg(QDir::toNativeSeparators(dir));
        return choice;
    }
    choice.dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // fellBack stays set even when the per-user folder also proves unwritable and error is filled.
    choice.fellBack = true;
    if (!canWriteInto(choice.dir))
        choice.error =
            QStringLiteral("程序所在的文件夹“%1”和用户数据文件夹“%2”都无法写入，程序无法保存数据。")
                .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(choice.dir));
    return choice;
}

void keepNewFilesPrivate() {
#ifdef Q_OS_UNIX
    // Removes every permission for group and others from files and folders the whole process
    // creates later. Other systems are left unchanged.
    umask(S_IRWXG | S_IRWXO);
#endif
}
} // namespace Paths
