#include "Integrity.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
bool isSqliteFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16).startsWith("SQLite format 3");
}

// The newest copy in the backup folder beside the database, where the daily backups go.
QString newestBackup(const QString& path) {
    const QFileInfoList copies = QDir(QFileInfo(path).absoluteDir().filePath(QStringLiteral("backup")))
                                     .entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Time);
    return copies.isEmpty() ? QString() : QDir::toNativeSeparators(copies.constFirst().absoluteFilePath());
}

QString damaged(const QString& path) {
    const QString backup = newestBackup(path);
    return QStringLiteral("数据文件“%1”已损坏，程序无法使用它，也没有改动它。%2")
        .arg(QDir::toNativeSeparators(path),
             backup.isEmpty()
                 ? QStringLiteral("请用最近的备份替换该文件，或请维护人员修复后再启动。")
                 : QStringLiteral("最近的备份是“%1”：可以用它替换损坏的文件后再启动。").arg(backup));
}
} // namespace

namespace Integrity {
const QString kReadOnlyText = QStringLiteral("数据文件只读，只能查看");

bool writable(const QString& path) {
    if (!QFile::exists(path))
        return true;
    Database db(QStringLiteral("writable"));
    if (!db.open(path))
        return true; // check() and the schema say what is wrong with it
    const QVariant version = db.value(QStringLiteral("PRAGMA user_version"));
    if (!version.isValid())
        return true;
    // Writing the version it already has, in a transaction rolled back: SQLite finds a file it may not
    // write when it goes to change a page, and nothing is changed either way.
    bool readOnly = false;
    static_cast<void>(db.transaction([&] {
        if (!db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version.toInt())))
            readOnly = db.lastFault() == Database::Fault::ReadOnly;
        return false;
    }));
    return !readOnly && db.lastFault() != Database::Fault::ReadOnly;
}

bool check(const QString& path, QString* error) {
    if (!QFile::exists(path) || !isSqliteFile(path))
        return true;
    Database db(QStringLiteral("integrity"));
    if (!db.open(path)) {
        *error = damaged(path);
        return false;
    }
    // quick_check reads every page but skips the slow index-against-table comparison: tens of
    // milliseconds on a department's file.
    QStringList problems;
    {
        Database::Rows rows = db.select(QStringLiteral("PRAGMA quick_check"));
        while (rows.next())
            problems << rows.value(0).toString();
    }
    if (problems == QStringList{QStringLiteral("ok")})
        return true;
    switch (db.lastFault()) {
    case Database::Fault::None:
    case Database::Fault::Corrupt:
        *error = damaged(path);
        return false;
    case Database::Fault::Busy:
        *error =
            QStringLiteral("数据文件“%1”正被其他程序使用，请稍后再试。").arg(QDir::toNativeSeparators(path));
        return false;
    default:
        *error =
            QStringLiteral("无法检查数据文件“%1”：%2").arg(QDir::toNativeSeparators(path), db.lastError());
        return false;
    }
}
} // namespace Integrity
