#include "Integrity.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QStringList>

namespace {
// SQLite's primary result codes.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

bool isSqliteFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16).startsWith("SQLite format 3");
}

QString damaged(const QString& path) {
    return QStringLiteral("数据文件“%1”已损坏，程序无法使用它，也没有改动它。请用最近的备份替换该文件，"
                          "或请维护人员修复后再启动。")
        .arg(QDir::toNativeSeparators(path));
}
} // namespace

namespace Integrity {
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
