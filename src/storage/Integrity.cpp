#include "Integrity.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// SQLite's primary result codes.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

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
    QSqlQuery q(db.handle());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return true;
    const int version = q.value(0).toInt();
    q.finish();
    // Writing the version it already has, in a transaction rolled back: SQLite finds a file it may not
    // write when it goes to change a page, and nothing is changed either way.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return (q.lastError().nativeErrorCode().toInt() & 0xff) != kReadOnly;
    const bool wrote = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    const int code = wrote ? 0 : q.lastError().nativeErrorCode().toInt() & 0xff;
    q.exec(QStringLiteral("ROLLBACK"));
    return code != kReadOnly;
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
    QSqlQuery q(db.handle());
    QStringList problems;
    if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
        while (q.next())
            problems << q.value(0).toString();
        if (problems == QStringList{QStringLiteral("ok")})
            return true;
        *error = damaged(path);
        return false;
    }
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    if (code == kBusy || code == kLocked) {
        *error =
            QStringLiteral("数据文件“%1”正被其他程序使用，请稍后再试。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (code == kCorrupt || code == kNotADatabase) {
        *error = damaged(path);
        return false;
    }
    *error =
        QStringLiteral("无法检查数据文件“%1”：%2").arg(QDir::toNativeSeparators(path), q.lastError().text());
    return false;
}
} // namespace Integrity
