/*
 * Keeps one run directory for the whole process and builds the database, ini and background paths
 * from it; chooseRunDir tests a folder by creating it and opening a probe file inside.
 */
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// Empty until setRunDir is called; until then every path follows the process's current working
// directory.
QString g_runDir;

bool canWriteInto(const QString& dir) {
    if (!QDir().mkpath(dir))
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}
} // namespace

namespace Paths {
void setRunDir(const QString& dir) {
    // A relative dir is resolved against the current directory now, so later directory changes do
    // not move it.
    g_runDir = QDir::cleanPath(QDir(dir).absolutePath());
}
QString runDir() {
    return g_runDir.isEmpty() ? QDir::currentPath() : g_runDir;
}
QString databaseFile() {
    return QDir(runDir()).filePath(QStringLiteral("date/pbgl.mdb"));
}
QString iniFile() {
    return QDir(runDir()).filePath(QStringLiteral("ljpz.ini"));
}
QString backgroundFile() {
    return QDir(runDir()).filePath(QStringLiteral("bj.jpg"));
}

QString chooseRunDir(const QString& preferred, bool* fellBack) {
    if (fellBack)
        *fellBack = false;
    if (canWriteInto(preferred))
        return preferred;
    if (fellBack)
        *fellBack = true;
    // The per-user folder is returned without the write test.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
} // namespace Paths
