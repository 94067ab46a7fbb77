#include "Schema.h"

#include "Database.h"
#include "DatabaseSettings.h"
#include "HolidayFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sodium.h>

namespace {
// The password named on the login window as the initial one; only its hash is ever stored.
const char* const kInitialPassword = "8137";
const char* const kInitialUser = "管理员";

struct DeliveredPost {
    const char* name;
    double fee;
    double bonus;
    bool enabled;
};
const DeliveredPost kPosts[9] = {
    {"检验夜班", 60, 20, true},   {"急诊检验", 50, 15, true},  {"微生物值班", 40, 10, true},
    {"输血科值班", 50, 15, true}, {"周末白班", 80, 20, true},  {"节假日值班", 100, 30, true},
    {"二线听班", 20, 5, false},   {"备用岗位八", 0, 0, false}, {"备用岗位九", 0, 0, false},
};

const char* const kVersion1[] = {
    "CREATE TABLE 用户名称及权限 (ID INTEGER PRIMARY KEY, 用户 TEXT NOT NULL, 密码 TEXT NOT NULL, 权限 TEXT)",
    "CREATE TABLE 单位名称 (ID INTEGER PRIMARY KEY, 单位名称 TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE 人员信息 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT NOT NULL DEFAULT '', "
    "职务 TEXT NOT NULL DEFAULT '', 职称 TEXT NOT NULL DEFAULT '', 系数 REAL NOT NULL DEFAULT 0, "
    "固定补贴 REAL NOT NULL DEFAULT 0, 奖金分配 INTEGER NOT NULL DEFAULT 0 CHECK (奖金分配 IN (0,1)), "
    "是否值班 INTEGER NOT NULL DEFAULT 0 CHECK (是否值班 IN (0,1)), 值班岗位 TEXT NOT NULL DEFAULT '' "
    "CHECK (值班岗位 NOT GLOB '*[^1-9]*'), 停用 INTEGER NOT NULL DEFAULT 0 CHECK (停用 IN (0,1)))",
    "CREATE TABLE 值班岗位 (ID INTEGER PRIMARY KEY CHECK (ID BETWEEN 1 AND 9), 值班岗位 TEXT NOT NULL "
    "DEFAULT '', "
    "值班费用 REAL NOT NULL DEFAULT 0, 奖金提取 REAL NOT NULL DEFAULT 0, "
    "启用否 INTEGER NOT NULL DEFAULT 1 CHECK (启用否 IN (0,1)), 注意事项 TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE 值班顺序 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 值班岗位 INTEGER NOT NULL UNIQUE "
    "CHECK (值班岗位 BETWEEN 1 AND 9), 值班顺序 TEXT NOT NULL DEFAULT '', ID顺序 TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE 值班表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT NOT NULL "
    "CHECK (日期 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), 值班岗位ID INTEGER NOT NULL, "
    "人员信息ID INTEGER NOT NULL, UNIQUE (值班岗位ID, 日期))",
    "CREATE INDEX 值班表_日期 ON 值班表 (日期)",
    "CREATE INDEX 值班表_人员 ON 值班表 (人员信息ID, 日期)",
};

// The fee statistics count days per person and post: with the post before the date, they read every count
// from this index alone, already in the order they are shown. It takes the place of the person-and-date
// index, which served no query, so a saved month still updates three indexes rather than four.
const char* const kVersion2[] = {
    "DROP INDEX IF EXISTS 值班表_人员",
    "CREATE INDEX 值班表_人员岗位日期 ON 值班表 (人员信息ID, 值班岗位ID, 日期)",
    "ANALYZE",
};

// Holidays and make-up workdays, post day-patterns, leave, the change history and the login throttle.
// 节假日.类别: 休 a day off, 班 a make-up workday, empty a day the user cleared back to an ordinary day.
// 值班岗位.排班规律: 0 every day, 1 workdays, 2 weekends and holidays, 3 holidays only.
const char* const kVersion3[] = {
    "CREATE TABLE 节假日 (日期 TEXT PRIMARY KEY "
    "CHECK (日期 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "类别 TEXT NOT NULL CHECK (类别 IN ('休','班','')), 名称 TEXT NOT NULL DEFAULT '')",
    "ALTER TABLE 值班岗位 ADD COLUMN 排班规律 INTEGER NOT NULL DEFAULT 0 CHECK (排班规律 BETWEEN 0 AND 3)",
    "CREATE TABLE 请假 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 人员信息ID INTEGER NOT NULL, "
    "开始 TEXT NOT NULL CHECK (开始 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "结束 TEXT NOT NULL CHECK (结束 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "类别 TEXT NOT NULL DEFAULT '', 备注 TEXT NOT NULL DEFAULT '', CHECK (开始 <= 结束))",
    "CREATE INDEX 请假_人员 ON 请假 (人员信息ID, 开始)",
    "CREATE TABLE 操作记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 时间 TEXT NOT NULL, 用户 TEXT NOT NULL, "
    "计算机 TEXT NOT NULL DEFAULT '', 类别 TEXT NOT NULL, 岗位 TEXT NOT NULL DEFAULT '', "
    "日期 TEXT NOT NULL DEFAULT '', 人员 TEXT NOT NULL DEFAULT '', 内容 TEXT NOT NULL DEFAULT '', "
    "原因 TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX 操作记录_时间 ON 操作记录 (时间)",
    "CREATE TABLE 登录失败 (用户ID INTEGER PRIMARY KEY, 连续次数 INTEGER NOT NULL DEFAULT 0, "
    "最后时间 TEXT NOT NULL DEFAULT '')",
};

// What each exported calendar last said about each duty (storage/PublishedEvents): 日历 is the person
// whose calendar it is, 0 the department's; 内容 a digest of the event's text; 序号 its SEQUENCE.
const char* const kVersion4[] = {
    "CREATE TABLE 日历事件 (日历 INTEGER NOT NULL, 值班岗位ID INTEGER NOT NULL, 日期 TEXT NOT NULL "
    "CHECK (日期 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), 内容 TEXT NOT NULL, "
    "标题 TEXT NOT NULL DEFAULT '', 序号 INTEGER NOT NULL DEFAULT 0, "
    "取消 INTEGER NOT NULL DEFAULT 0 CHECK (取消 IN (0,1)), 修改时间 TEXT NOT NULL, "
    "PRIMARY KEY (日历, 值班岗位ID, 日期))",
};

// The department's rest rules, one row per rule; a rule that is off has no row. 值班岗位ID names the post
// a rest after a duty belongs to, 0 for the rules of every duty.
const char* const kVersion5[] = {
    "CREATE TABLE 排班规则 (规则 TEXT NOT NULL, 值班岗位ID INTEGER NOT NULL DEFAULT 0, "
    "天数 INTEGER NOT NULL CHECK (天数 > 0), PRIMARY KEY (规则, 值班岗位ID))",
    // A person's wish about one day: 希望排 or 希望不排; the fair month meets them where it can.
    "CREATE TABLE 排班意愿 (人员信息ID INTEGER NOT NULL, 日期 TEXT NOT NULL "
    "CHECK (日期 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "类别 TEXT NOT NULL CHECK (类别 IN ('希望排','希望不排')), PRIMARY KEY (人员信息ID, 日期))",
};

// Each post's amounts per duty day with the day they take effect, in whole fen. The post keeps its newest
// amounts in its own columns too (in yuan, as before), so that older readers of the post still see them.
// An existing file's amounts are in force since its earliest duty record (a new file's since 1900).
const char* const kVersion6[] = {
    "CREATE TABLE 岗位费用 (值班岗位ID INTEGER NOT NULL CHECK (值班岗位ID BETWEEN 1 AND 9), "
    "执行日期 TEXT NOT NULL CHECK (执行日期 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "值班费用_分 BIGINT NOT NULL, 奖金提取_分 BIGINT NOT NULL, PRIMARY KEY (值班岗位ID, 执行日期))",
    "INSERT INTO 岗位费用 (值班岗位ID,执行日期,值班费用_分,奖金提取_分) "
    "SELECT ID, coalesce((SELECT min(日期) FROM 值班表), '1900-01-01'), "
    "CAST(round(值班费用 * 100) AS BIGINT), CAST(round(奖金提取 * 100) AS BIGINT) FROM 值班岗位",
};

// Argon2id with 19 MiB and two passes: the lowest setting OWASP's password storage guidance accepts, and
// about a third of libsodium's "interactive" preset (64 MiB), which alone took most of the login's time
// and two thirds of the program's peak memory. The hash guards a password stored on the department's own
// computer, where a login must stay quick on old machines. Hashes keep their parameters in their own
// text, so those made with other settings keep verifying.
constexpr unsigned long long kHashPasses = 2;
constexpr size_t kHashMemory = 19u * 1024 * 1024;

// The query planner chooses between the date index and the person index by the statistics ANALYZE keeps;
// without them it walks every record by date for a many-year fee table. Records grow month by month, so
// the statistics are renewed whenever the table has doubled since they were taken.
constexpr qint64 kRecordsWorthStatistics = 1000;

// The tables are written once, in SQLite's words; on the server the same statements say the same in
// PostgreSQL's. This is the one place where the two engines' SQL differs:
// - a row number the database hands out (SQLite's rowid) is an identity column whose sequence also
//   follows numbers given explicitly (a copied department, a fixture), see kServerNumbering;
// - REAL is SQLite's 8-byte float, DOUBLE PRECISION on the server (its REAL has 4 bytes);
// - text compares and sorts by its bytes on both (COLLATE "C"), as SQLite's BINARY does;
// - SQLite's GLOB checks are the same patterns as regular expressions.
QString forServer(QString sql) {
    static const QRegularExpression date(QStringLiteral(
        "(\\S+) GLOB '\\[0-9\\]\\[0-9\\]\\[0-9\\]\\[0-9\\]-\\[0-1\\]\\[0-9\\]-\\[0-3\\]\\[0-9\\]'"));
    sql.replace(date, QStringLiteral("\\1 ~ '^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$'"));
    sql.replace(QStringLiteral("NOT GLOB '*[^1-9]*'"), QStringLiteral("!~ '[^1-9]'"));
    sql.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    // The users' numbers are handed out by the database too (SQLite's rowid alias).
    sql.replace(QStringLiteral("用户名称及权限 (ID INTEGER PRIMARY KEY"),
                QStringLiteral("用户名称及权限 (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    static const QRegularExpression real(QStringLiteral(" REAL(?=[ ,)])"));
    static const QRegularExpression text(QStringLiteral(" TEXT(?=[ ,)])"));
    sql.replace(real, QStringLiteral(" DOUBLE PRECISION"));
    sql.replace(text, QStringLiteral(" TEXT COLLATE \"C\""));
    return sql;
}

// An identity column hands out the next number of its sequence, which does not look at numbers given
// explicitly; this trigger moves the sequence past any such number, as SQLite's rowid does.
const char* const kServerNumbering =
    "CREATE OR REPLACE FUNCTION 编号跟随() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE seq text := pg_get_serial_sequence(quote_ident(TG_TABLE_NAME), 'id'); last bigint; "
    "BEGIN "
    "EXECUTE 'SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM ' || seq INTO last; "
    "IF NEW.id > last THEN PERFORM setval(seq, NEW.id); END IF; "
    "RETURN NEW; "
    "END $$";
const char* const kNumberedTables[] = {"用户名称及权限", "人员信息", "值班顺序",
                                       "值班表",         "请假",     "操作记录"};

bool numberOnServer(Database& db, QString* error) {
    if (!db.exec(QString::fromUtf8(kServerNumbering))) {
        *error = db.lastError();
        return false;
    }
    for (const char* table : kNumberedTables) {
        const QString t = QString::fromUtf8(table);
        if (!db.exec(QStringLiteral("CREATE TRIGGER %1_编号 BEFORE INSERT ON %1 FOR EACH ROW "
                                    "EXECUTE FUNCTION 编号跟随()")
                         .arg(t))) {
            *error = db.lastError();
            return false;
        }
        // Rows given their numbers before the trigger existed (the first user) move the sequence too.
        if (!db.exec(
                QStringLiteral("SELECT setval(pg_get_serial_sequence('%1','id'), max(ID)) FROM %1").arg(t))) {
            *error = db.lastError();
            return false;
        }
    }
    return true;
}

bool run(Database& db, const char* sql, QString* error) {
    const QString text = QString::fromUtf8(sql);
    if (db.exec(db.onServer() ? forServer(text) : text))
        return true;
    *error = db.lastError();
    return false;
}

template <size_t N> bool runAll(Database& db, const char* const (&statements)[N], QString* error) {
    for (const char* sql : statements)
        if (!run(db, sql, error))
            return false;
    return true;
}

bool createVersion1(Database& db, QString* error) {
    if (!runAll(db, kVersion1, error))
        return false;
    if (!db.exec(
            QStringLiteral("INSERT INTO 用户名称及权限 (ID,用户,密码,权限) VALUES (1,?,?,'管理员')"),
            {QString::fromUtf8(kInitialUser), Schema::hashPassword(QString::fromUtf8(kInitialPassword))}) ||
        !db.exec(QStringLiteral("INSERT INTO 单位名称 (ID,单位名称) VALUES (1,'检验科')"))) {
        *error = db.lastError();
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        const DeliveredPost& p = kPosts[i];
        if (!db.exec(QStringLiteral("INSERT INTO 值班岗位 (ID,值班岗位,值班费用,奖金提取,启用否,注意事项) "
                                    "VALUES (?,?,?,?,?,'')"),
                     {i + 1, QString::fromUtf8(p.name), p.fee, p.bonus, p.enabled ? 1 : 0})) {
            *error = db.lastError();
            return false;
        }
    }
    return true;
}

// Only the planner's statistics change: when they cannot be written (a read-only file), the program
// works as before, just without the faster plans.
void renewStatistics(Database& db) {
    // The server keeps its statistics itself (autovacuum).
    if (db.onServer())
        return;
    const qint64 records = db.value(QStringLiteral("SELECT max(ID) FROM 值班表")).toLongLong();
    const qint64 analysed =
        db.value(QStringLiteral("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE idx='值班表_日期'"))
            .toLongLong();
    if (records >= kRecordsWorthStatistics && records > 2 * analysed)
        static_cast<void>(db.exec(QStringLiteral("ANALYZE")));
}

QString describe(const QString& path, const QString& what) {
    return QStringLiteral("数据库文件“%1”%2").arg(QDir::toNativeSeparators(path), what);
}
} // namespace

namespace Schema {
QString hashPassword(const QString& password) {
    if (sodium_init() < 0)
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), static_cast<unsigned long long>(pw.size()), kHashPasses,
                              kHashMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

namespace {
// The version a database is at: SQLite keeps it in the file's header, the server in a table of its own.
// 0 for a database without any table; -1 with *error when it cannot be read.
int versionOf(Database& db, const QString& where, QString* error) {
    if (!db.onServer()) {
        const QVariant version = db.value(QStringLiteral("PRAGMA user_version"));
        if (!version.isValid()) {
            *error = QStringLiteral("%1无法读取：%2").arg(where, db.lastError());
            return -1;
        }
        if (version.toInt() == 0 &&
            db.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0) {
            *error = QStringLiteral("%1不是本程序的数据库，程序没有改动它。").arg(where);
            return -1;
        }
        return version.toInt();
    }
    const QVariant tables = db.value(QStringLiteral(
        "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"));
    if (!tables.isValid()) {
        *error = QStringLiteral("%1无法读取：%2").arg(where, db.lastError());
        return -1;
    }
    if (tables.toInt() == 0)
        return 0;
    const QVariant version = db.value(QStringLiteral("SELECT max(版本) FROM 数据库版本"));
    if (!version.isValid() || version.toInt() <= 0) {
        *error = QStringLiteral("%1中已有其它数据，不是本程序的数据库，程序没有改动它。").arg(where);
        return -1;
    }
    return version.toInt();
}

bool setVersion(Database& db, int version) {
    if (!db.onServer())
        return db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 数据库版本 (版本 INTEGER NOT NULL)")) &&
           db.exec(QStringLiteral("DELETE FROM 数据库版本")) &&
           db.exec(QStringLiteral("INSERT INTO 数据库版本 (版本) VALUES (?)"), {version});
}

// A local file that is there must be a file of ours before it is opened (opening creates it).
bool checkFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed && !info.isFile()) {
        *error = describe(path, QStringLiteral("不是一个文件，程序无法使用。"));
        return false;
    }
    if (!existed && !QDir().mkpath(info.absolutePath())) {
        *error = describe(path, QStringLiteral("所在的文件夹无法创建，请检查磁盘和权限。"));
        return false;
    }
    if (existed) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = describe(path, QStringLiteral("无法读取，请检查文件权限。"));
            return false;
        }
        const QByteArray head = f.read(16);
        if (!head.isEmpty() && !head.startsWith("SQLite format 3")) {
            *error = describe(path, QStringLiteral("不是本程序的数据库，程序没有改动它。"));
            return false;
        }
    }
    return true;
}
} // namespace

int storedVersion(Database& db) {
    QString error;
    return versionOf(db, QString(), &error);
}

bool prepare(const QString& location, QString* error) {
    const bool server = DatabaseSettings::isServerLocation(location);
    if (!server && !checkFile(location, error))
        return false;
    const QString where = DatabaseSettings::describe(location);

    Database db(QStringLiteral("schema"));
    if (!db.open(location)) {
        *error = QStringLiteral("%1无法打开：%2").arg(where, db.lastError());
        return false;
    }
    const int v = versionOf(db, where, error);
    if (v < 0)
        return false;
    if (v > currentVersion) {
        *error =
            QStringLiteral("%1由更新版本的程序创建（版本 %2），请使用新版本程序打开。").arg(where).arg(v);
        return false;
    }
    if (v == currentVersion) {
        renewStatistics(db);
        return true;
    }

    QString stepError;
    const bool ok = db.transaction([&] {
        // Each step takes the database from one version to the next; a new version adds a step here.
        if (v < 1 && !createVersion1(db, &stepError))
            return false;
        if (v < 2 && !runAll(db, kVersion2, &stepError))
            return false;
        // The shipped holidays come with the table, so that it is the one place the program reads them from.
        if (v < 3 && !(runAll(db, kVersion3, &stepError) && HolidayFile::seed(db, &stepError)))
            return false;
        if (v < 4 && !runAll(db, kVersion4, &stepError))
            return false;
        if (v < 5 && !runAll(db, kVersion5, &stepError))
            return false;
        if (v < 6 && !runAll(db, kVersion6, &stepError))
            return false;
        if (v < 1 && db.onServer() && !numberOnServer(db, &stepError))
            return false;
        return setVersion(db, currentVersion);
    });
    if (!ok) {
        *error = QStringLiteral("%1无法创建或升级：%2")
                     .arg(where, stepError.isEmpty() ? db.lastError() : stepError);
        return false;
    }
    return true;
}
} // namespace Schema
