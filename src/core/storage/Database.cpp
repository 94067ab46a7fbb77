#include "Database.h"

#include "DatabaseSettings.h"

#include <QAtomicInt>
#include <QDir>
#include <QMutex>
#include <QSysInfo>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
QAtomicInt g_counter;
std::function<void(const QString&)> g_busyNotice;
std::function<void(const QString&)> g_connectionNotice;
QMutex g_passwordsMutex;
QHash<QString, QString> g_passwords;

// How long a statement waits for another program's lock on the file. A write waits as long as another
// computer's save takes; a read that finds the file held says so soon, and in a spell of such reads each
// further one hardly waits, so that a window's many reads do not add up to many seconds of nothing.
constexpr int kWriteWaitMs = 3000;
constexpr int kReadWaitMs = 500;
constexpr int kReadWaitInSpellMs = 50;

const QString kNotOpenText = QStringLiteral("数据库没有打开");

bool isNullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    default:
        return false;
    }
}

// A value as text, the way both engines take it when it is not a number: dates ISO, times with ms.
QString textOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

// What a NULL reads as on both engines: a null text, which the stores read as empty or 0.
QVariant nullValue() {
    return QVariant(QMetaType::fromType<QString>());
}

// "?" placeholders as libpq's "$1", "$2"…; those inside quoted texts and names stay as they are.
QByteArray numberedPlaceholders(const QString& sql, int* count) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    *count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++*count);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// libpq's messages end in a line break and indent their hints; one line reads better under a message.
QString pqText(const char* text) {
    return QString::fromUtf8(text).simplified();
}

// PostgreSQL's type numbers (pg_type.oid) of the kinds a value is read as.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kNumericOid = 1700,
};

void ignoreNotice(void*, const char*) {}
} // namespace

// What went wrong with a statement, as the engine says it, and in which kind.
struct Database::Failure {
    Fault kind = Fault::Other;
    QString tech;
};

namespace {
Database::Fault sqliteFault(int code) {
    using F = Database::Fault;
    if (code == SQLITE_READONLY_DBMOVED)
        return F::Replaced;
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        return F::Duplicate;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return F::Busy;
    case SQLITE_READONLY:
        return F::ReadOnly;
    case SQLITE_CONSTRAINT:
        return F::Constraint;
    case SQLITE_FULL:
        return F::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return F::Corrupt;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return F::Permission;
    case SQLITE_IOERR:
        return F::Io;
    default:
        return F::Other;
    }
}

Database::Fault serverFault(const QByteArray& state) {
    using F = Database::Fault;
    // Another computer holds the rows: the lock timeout, and the serialization failure and deadlock that
    // ask the client to try again.
    if (state == "55P03" || state == "40001" || state == "40P01")
        return F::Busy;
    if (state == "25006")
        return F::ReadOnly;
    if (state == "23505")
        return F::Duplicate;
    if (state.startsWith("23"))
        return F::Constraint;
    if (state == "42501")
        return F::Permission;
    // The server went away or the network between: connection failures, an administrator's shutdown.
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return F::ConnectionLost;
    if (state == "53100")
        return F::DiskFull;
    if (state == "XX001" || state == "XX002")
        return F::Corrupt;
    return F::Other;
}
} // namespace

// One prepared statement and the rows of its last run.
class Database::Statement {
public:
    virtual ~Statement() = default;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Ends the read: on the file its read lock is let go outside a transaction.
    virtual void reset() = 0;
    // The connection goes: the statement is of no further use.
    virtual void finalize() = 0;
};

// The local file, on SQLite's own library. A value is made when the caller asks for it, from the text as
// SQLite keeps it (UTF-8): integers as qlonglong, reals as double, texts as QString.
class Database::SqliteEngine {
public:
    explicit SqliteEngine(const QString& path) : m_path(path) {}
    ~SqliteEngine() {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    bool open(Failure* failure) {
        const QByteArray path = QDir::toNativeSeparators(m_path).toUtf8();
        const int code =
            sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (code != SQLITE_OK) {
            *failure = {sqliteFault(code),
                        QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code))};
            return false;
        }
        sqlite3_extended_result_codes(m_db, 1);
        waitFor(kWriteWaitMs);
        // The file as it is now: a file put in its place later (a backup restored by another program) is
        // another file, which this connection must not take for its own.
        struct stat st {};
        if (::stat(path.constData(), &st) == 0) {
            m_known = true;
            m_device = st.st_dev;
            m_inode = st.st_ino;
        }
        return true;
    }
    sqlite3* handle() const { return m_db; }
    void waitFor(int ms) {
        if (ms != m_waitMs)
            sqlite3_busy_timeout(m_db, ms);
        m_waitMs = ms;
    }
    bool inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }
    // The path now names another file than the one open (renamed over it) or none at all. SQLite makes a
    // new file only at its first write: until then there is nothing to compare, and the file is learnt then.
    bool replaced() const {
        struct stat st {};
        const bool there = ::stat(QDir::toNativeSeparators(m_path).toUtf8().constData(), &st) == 0;
        if (!m_known) {
            m_known = there;
            m_device = st.st_dev;
            m_inode = st.st_ino;
            return false;
        }
        return !there || st.st_dev != m_device || st.st_ino != m_inode;
    }
    Failure failure(int code) const { return {sqliteFault(code), QString::fromUtf8(sqlite3_errmsg(m_db))}; }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    int m_waitMs = -1;
    // Learnt at the first statement after the file appears, which is not a change of what this shows.
    mutable bool m_known = false;
    mutable dev_t m_device = 0;
    mutable ino_t m_inode = 0;
};

namespace {
class FileStatement final : public Database::Statement {
public:
    explicit FileStatement(sqlite3_stmt* st) : m_st(st) {}
    ~FileStatement() override { finalize(); }
    FileStatement(const FileStatement&) = delete;
    FileStatement& operator=(const FileStatement&) = delete;

    static constexpr int kCountMismatch = -1;
    // Binds the values and steps to the first row: SQLITE_ROW, SQLITE_DONE, a failure's code, or
    // kCountMismatch when the statement asks for another number of values.
    int start(const QVariantList& binds) {
        reset();
        if (sqlite3_bind_parameter_count(m_st) != binds.size())
            return kCountMismatch;
        for (int i = 0; i < binds.size(); ++i)
            if (const int code = bind(i + 1, binds[i]); code != SQLITE_OK)
                return code;
        const int code = sqlite3_step(m_st);
        m_first = code == SQLITE_ROW;
        if (code != SQLITE_ROW)
            sqlite3_reset(m_st);
        return code;
    }
    bool next() override {
        if (m_first) {
            m_first = false;
            m_onRow = true;
            return true;
        }
        if (!m_onRow || !m_st)
            return false;
        m_onRow = sqlite3_step(m_st) == SQLITE_ROW;
        if (!m_onRow)
            sqlite3_reset(m_st);
        return m_onRow;
    }
    QVariant value(int column) const override {
        if (!m_onRow || column < 0 || column >= sqlite3_column_count(m_st))
            return QVariant();
        switch (sqlite3_column_type(m_st, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_st, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_st, column));
        case SQLITE_NULL:
            return nullValue();
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, column)),
                              sqlite3_column_bytes(m_st, column));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                     sqlite3_column_bytes(m_st, column));
        }
    }
    int columnCount() const override { return m_st ? sqlite3_column_count(m_st) : 0; }
    QString columnName(int column) const override {
        return m_st && column >= 0 && column < sqlite3_column_count(m_st)
                   ? QString::fromUtf8(sqlite3_column_name(m_st, column))
                   : QString();
    }
    void reset() override {
        if (m_st)
            sqlite3_reset(m_st);
        m_first = m_onRow = false;
    }
    void finalize() override {
        if (m_st)
            sqlite3_finalize(m_st);
        m_st = nullptr;
        m_first = m_onRow = false;
    }

private:
    int bindText(int at, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_st, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int bind(int at, const QVariant& v) {
        // An empty text field is an empty text, never NULL.
        if (v.typeId() == QMetaType::QString)
            return bindText(at, v.toString());
        if (isNullValue(v))
            return sqlite3_bind_null(m_st, at);
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            return sqlite3_bind_blob(m_st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_st, at, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(m_st, at, v.toDouble());
        default:
            return bindText(at, textOf(v));
        }
    }

    sqlite3_stmt* m_st;
    bool m_first = false; // start() stepped to the first row, which next() has not handed out yet
    bool m_onRow = false;
};
} // namespace

// The server, on libpq. Each statement is prepared once per connection (PQprepare) and run with its values
// as text parameters (PQexecPrepared); its result arrives whole and is read from memory.
class Database::ServerEngine {
public:
    ServerEngine() = default;
    ~ServerEngine() {
        if (m_conn)
            PQfinish(m_conn);
    }
    ServerEngine(const ServerEngine&) = delete;
    ServerEngine& operator=(const ServerEngine&) = delete;

    // One try with the given settings; false with libpq's text. With sslmode=prefer, as libpq's own
    // prefer, an encrypted connection is tried first and a plain one when the server offers no TLS or
    // refuses it, but a refused password is not offered a second time.
    // The session's settings travel with the connection request (libpq's options), so that they cost
    // no round trip of their own.
    bool connect(const DatabaseSettings& s, const QString& user, const QString& password, const char* options,
                 QString* error, bool* needsPassword) {
        m_options = options;
        const QString mode = s.sslmode.isEmpty() ? QStringLiteral("prefer") : s.sslmode;
        if (mode != QStringLiteral("prefer"))
            return connectAs(s, user, password, mode, error, needsPassword);
        if (connectAs(s, user, password, QStringLiteral("require"), error, needsPassword))
            return true;
        if (*needsPassword)
            return false;
        const QString encrypted = *error;
        if (connectAs(s, user, password, QStringLiteral("disable"), error, needsPassword))
            return true;
        // Both failed: the encrypted try's reason is the one to show, unless the server has no TLS at all.
        if (!encrypted.contains(QStringLiteral("does not support SSL"), Qt::CaseInsensitive) &&
            !*needsPassword)
            *error = encrypted;
        return false;
    }
    PGconn* handle() const { return m_conn; }
    bool alive() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }
    bool inTransaction() const {
        if (!m_conn)
            return false;
        const PGTransactionStatusType t = PQtransactionStatus(m_conn);
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
    }
    QByteArray nextName() { return "zbgl_" + QByteArray::number(++m_named); }
    // The failure of a result (null: the connection's own failure).
    Failure failure(const PGresult* r) const {
        const QByteArray state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
        QString text = pqText(r ? PQresultErrorMessage(r) : nullptr);
        if (text.isEmpty())
            text = pqText(PQerrorMessage(m_conn));
        Failure f{serverFault(state), text};
        if (!alive())
            f.kind = Fault::ConnectionLost;
        if (!state.isEmpty())
            f.tech += QStringLiteral("（%1）").arg(QString::fromLatin1(state));
        return f;
    }
    // Runs a statement without values as it is; false with *failure.
    bool plain(const char* sql, Failure* failure, int* changes) {
        PGresult* r = PQexec(m_conn, sql);
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (ok && changes)
            *changes = std::atoi(PQcmdTuples(r));
        if (!ok)
            *failure = this->failure(r);
        PQclear(r);
        return ok;
    }

private:
    bool connectAs(const DatabaseSettings& s, const QString& user, const QString& password,
                   const QString& mode, QString* error, bool* needsPassword) {
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_named = 0;
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), name = s.name.toUtf8(),
                         login = user.toUtf8(), pw = password.toUtf8(), ssl = mode.toUtf8(),
                         root = s.sslrootcert.toUtf8();
        std::vector<const char*> keys{"host",
                                      "port",
                                      "dbname",
                                      "user",
                                      "connect_timeout",
                                      "application_name",
                                      "client_encoding",
                                      "sslmode",
                                      "gssencmode",
                                      "options"};
        std::vector<const char*> values{
            host.constData(), port.constData(), name.constData(), login.constData(), "5",
            "zbgl",           "UTF8",           ssl.constData(),  "disable",         m_options};
        if (!password.isEmpty()) {
            keys.push_back("password");
            values.push_back(pw.constData());
        }
        if (!root.isEmpty()) {
            keys.push_back("sslrootcert");
            values.push_back(root.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
            PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
            return true;
        }
        *error = m_conn ? pqText(PQerrorMessage(m_conn)) : QStringLiteral("out of memory");
        *needsPassword = m_conn && (PQconnectionNeedsPassword(m_conn) ||
                                    error->contains(QStringLiteral("password authentication failed")));
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }

    PGconn* m_conn = nullptr;
    quint64 m_named = 0;
    const char* m_options = "";
};

namespace {
class ServerStatement final : public Database::Statement {
public:
    // A statement with a name is prepared on the server; one without runs from its text each time.
    ServerStatement(PGconn* conn, QByteArray name, int parameters, QByteArray text = {})
        : m_conn(conn), m_name(std::move(name)), m_text(std::move(text)), m_parameters(parameters) {}
    ~ServerStatement() override { reset(); }
    ServerStatement(const ServerStatement&) = delete;
    ServerStatement& operator=(const ServerStatement&) = delete;

    int parameters() const { return m_parameters; }
    bool usable() const { return m_conn != nullptr; }
    // Runs with the values; the result (null when the line broke) is kept for reading and returned.
    const PGresult* run(const QVariantList& binds) {
        reset();
        std::vector<QByteArray> texts(binds.size());
        std::vector<const char*> values(binds.size(), nullptr);
        for (qsizetype i = 0; i < binds.size(); ++i) {
            const QVariant& v = binds[i];
            if (v.typeId() == QMetaType::QString) {
                texts[i] = v.toString().toUtf8();
                values[i] = texts[i].constData(); // an empty text is an empty text, never NULL
                continue;
            }
            if (isNullValue(v))
                continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                texts[i] = v.toBool() ? "1" : "0";
                break;
            case QMetaType::Double:
                texts[i] = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray: {
                size_t length = 0;
                const QByteArray bytes = v.toByteArray();
                unsigned char* escaped = PQescapeByteaConn(
                    m_conn, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), &length);
                texts[i] = escaped ? QByteArray(reinterpret_cast<const char*>(escaped)) : QByteArray();
                PQfreemem(escaped);
                break;
            }
            default:
                texts[i] = textOf(v).toUtf8();
            }
            values[i] = texts[i].constData();
        }
        m_result = m_name.isEmpty() ? PQexecParams(m_conn, m_text.constData(), int(binds.size()), nullptr,
                                                   values.data(), nullptr, nullptr, 0)
                                    : PQexecPrepared(m_conn, m_name.constData(), int(binds.size()),
                                                     values.data(), nullptr, nullptr, 0);
        return m_result;
    }
    bool next() override {
        if (!m_result || m_row + 1 >= PQntuples(m_result))
            return false;
        ++m_row;
        return true;
    }
    QVariant value(int column) const override {
        if (!m_result || m_row < 0 || m_row >= PQntuples(m_result) || column < 0 ||
            column >= PQnfields(m_result))
            return QVariant();
        if (PQgetisnull(m_result, m_row, column))
            return nullValue();
        const char* text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            return QVariant(qlonglong(std::strtoll(text, nullptr, 10)));
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return QVariant(QByteArray(text, length).toDouble());
        case kBoolOid:
            return QVariant(text[0] == 't');
        case kByteaOid: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return out;
        }
        default:
            return QString::fromUtf8(text, length);
        }
    }
    int columnCount() const override { return m_result ? PQnfields(m_result) : 0; }
    QString columnName(int column) const override {
        return m_result && column >= 0 && column < PQnfields(m_result)
                   ? QString::fromUtf8(PQfname(m_result, column))
                   : QString();
    }
    void reset() override {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
    }
    void finalize() override {
        reset();
        m_conn = nullptr;
    }

private:
    PGconn* m_conn;
    QByteArray m_name;
    QByteArray m_text;
    int m_parameters;
    PGresult* m_result = nullptr;
    int m_row = -1;
};
} // namespace

bool Database::Rows::next() {
    return m_s && m_s->next();
}

QVariant Database::Rows::value(int column) const {
    return m_s ? m_s->value(column) : QVariant();
}

int Database::Rows::columnCount() const {
    return m_s ? m_s->columnCount() : 0;
}

QString Database::Rows::columnName(int column) const {
    return m_s ? m_s->columnName(column) : QString();
}

void Database::Rows::release() {
    if (m_s)
        m_s->reset();
    m_s.reset();
}

// The outermost transaction() on a connection: rolls back unless committed, on every way out of its work.
// A connection lost inside it stays lost until it is over: the rest of its work must not run on a new
// connection outside the transaction.
class Database::Guard {
public:
    Guard(Database& db, bool nested) : m_db(db), m_nested(nested) {}
    ~Guard() {
        if (m_open)
            rollback();
        if (m_outermost)
            m_db.m_guard = nullptr;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool begin() {
        m_open = m_db.control(m_nested ? "SAVEPOINT nested" : m_db.onServer() ? "BEGIN" : "BEGIN IMMEDIATE");
        // From here on a lost connection is not made anew until the transaction is over.
        m_outermost = m_open && !m_nested;
        if (m_outermost)
            m_db.m_guard = this;
        return m_open;
    }
    bool commit() {
        m_open = false;
        if (m_db.control(m_nested ? "RELEASE nested" : "COMMIT"))
            return true;
        rollback();
        return false;
    }
    void rollback() {
        m_open = false;
        // The reason the work gave (or the failure of its commit) is what the user is told.
        const QString why = m_db.m_lastError;
        const Fault fault = m_db.m_fault;
        if (m_nested) {
            m_db.control("ROLLBACK TO nested", false);
            m_db.control("RELEASE nested", false);
        } else {
            m_db.control("ROLLBACK", false);
        }
        m_db.m_lastError = why;
        m_db.m_fault = fault;
    }

private:
    Database& m_db;
    bool m_nested;
    bool m_open = false;
    bool m_outermost = false;
};

const QString Database::kViewOnlyText = QStringLiteral("当前用户只能查看，不能修改数据");
const QString Database::kBusyText = QStringLiteral("数据库正被其他程序使用，请稍后再试");
const QString Database::kReconnectingText = QStringLiteral("与数据库服务器的连接已断开，正在重新连接…");

void Database::setBusyNotice(std::function<void(const QString&)> notice) {
    g_busyNotice = std::move(notice);
}

void Database::setConnectionNotice(std::function<void(const QString&)> notice) {
    g_connectionNotice = std::move(notice);
}

namespace {
std::atomic<quint64> g_roundTrips{0};
} // namespace

quint64 Database::roundTripsInProcess() {
    return g_roundTrips.load(std::memory_order_relaxed);
}

void Database::countRoundTrip() {
    ++m_roundTrips;
    g_roundTrips.fetch_add(1, std::memory_order_relaxed);
}

Database::Database(const QString& owner)
    : m_name(QStringLiteral("%1-%2").arg(owner).arg(g_counter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    close();
}

void Database::setServerPassword(const QString& location, const QString& password) {
    QMutexLocker lock(&g_passwordsMutex);
    g_passwords.insert(location, password);
}

QString Database::sessionUser(const DatabaseSettings& s) const {
    return m_viewOnly && !s.readonlyUser.isEmpty() ? s.readonlyUser : s.user;
}

bool Database::openServer(const QString& location) {
    m_engine = Engine::Postgres;
    const DatabaseSettings s = DatabaseSettings::fromLocation(location);
    const QString user = sessionUser(s);
    QString password = m_triedPassword;
    if (password.isEmpty()) {
        QMutexLocker lock(&g_passwordsMutex);
        // The read-only account's password is its own: kept under its own location, or in libpq's files.
        password =
            user == s.user ? g_passwords.value(location) : g_passwords.value(readonlyLocation(location));
    }
    auto server = std::make_unique<ServerEngine>();
    QString error;
    bool needsPassword = false;
    // A write that meets another computer's write waits for it, as long as on the local file and no longer;
    // a view-only session's transactions are all read-only.
    const char* options =
        m_viewOnly ? "-c lock_timeout=3s -c default_transaction_read_only=on" : "-c lock_timeout=3s";
    if (!server->connect(s, user, password, options, &error, &needsPassword)) {
        m_needsPassword = needsPassword;
        m_lastError = error;
        m_fault = Fault::ConnectionLost;
        return false;
    }
    countRoundTrip();
    m_server = std::move(server);
    return true;
}

QString Database::readonlyLocation(const QString& location) {
    DatabaseSettings s = DatabaseSettings::fromLocation(location);
    s.user = s.readonlyUser;
    s.readonlyUser.clear();
    return s.location(QString());
}

void Database::close() {
    for (const std::weak_ptr<Statement>& made : m_made)
        if (const std::shared_ptr<Statement> s = made.lock())
            s->finalize();
    m_made.clear();
    m_statements.clear();
    m_file.reset();
    m_server.reset();
}

bool Database::open(const QString& location) {
    close();
    m_location = location;
    m_needsPassword = false;
    m_lost = m_lostSpell = false;
    m_fault = Fault::None;
    if (DatabaseSettings::isServerLocation(location))
        return openServer(location);
    m_engine = Engine::Sqlite;
    auto file = std::make_unique<SqliteEngine>(location);
    Failure failure;
    if (!file->open(&failure)) {
        m_fault = failure.kind;
        m_lastError = plainText(failure);
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool Database::open(const AppContext& context) {
    m_actor = context.userName;
    m_computer = context.computerName.isEmpty() ? QSysInfo::machineHostName() : context.computerName;
    m_viewOnly = context.viewOnly;
    if (!open(context.databaseFile))
        return false;
    if (m_viewOnly && !onServer() && !exec(QStringLiteral("PRAGMA query_only = ON"))) {
        close();
        return false;
    }
    return true;
}

bool Database::isOpen() const {
    // A server connection being made anew counts as open: the next statement makes it.
    return m_file || m_server || (onServer() && m_lost);
}

QString Database::placeholders(qsizetype n) {
    if (n == 0)
        return QStringLiteral("(NULL)");
    QString out = QStringLiteral("(?");
    out.reserve(2 * n + 1);
    for (qsizetype i = 1; i < n; ++i)
        out += QStringLiteral(",?");
    return out + QLatin1Char(')');
}

QString Database::weekdayOf(const QString& column) const {
    return onServer() ? QStringLiteral("CAST(EXTRACT(DOW FROM CAST(%1 AS DATE)) AS INTEGER)").arg(column)
                      : QStringLiteral("CAST(strftime('%w',%1) AS INTEGER)").arg(column);
}

bool Database::inTransaction() const {
    return m_file ? m_file->inTransaction() : m_server && m_server->inTransaction();
}

// The failure as the user reads it: what happened and what to do, in their words, with the engine's own
// text below it for whoever looks after the data.
QString Database::plainText(const Failure& f) const {
    const QString details = f.tech.isEmpty() ? QString() : QStringLiteral("\n详细信息：") + f.tech;
    const DatabaseSettings s = DatabaseSettings::fromLocation(m_location);
    switch (f.kind) {
    case Fault::Busy:
        return kBusyText;
    case Fault::ReadOnly:
        if (m_viewOnly)
            return kViewOnlyText;
        return (onServer()
                    ? QStringLiteral("服务器只允许读取这个数据库，修改没有保存。")
                    : QStringLiteral("数据文件只读，修改没有保存。请检查数据文件及其文件夹的写入权限。")) +
               details;
    case Fault::Duplicate:
        return QStringLiteral("已有相同的记录（可能是另一台电脑刚刚保存的），本次修改没有保存。") + details;
    case Fault::Constraint:
        return QStringLiteral("数据不符合数据库的规则，本次修改没有保存。") + details;
    case Fault::Permission:
        return (onServer() ? QStringLiteral("服务器拒绝了这项操作：登录服务器的用户“%1”没有这样做的权限。"
                                            "请服务器管理员授予权限，或改用有权限的账户。")
                                 .arg(sessionUser(s))
                           : QStringLiteral("没有读写数据文件“%1”的权限，请检查文件和文件夹的权限。")
                                 .arg(QDir::toNativeSeparators(m_location))) +
               details;
    case Fault::ConnectionLost:
        return QStringLiteral(
                   "与数据库服务器的连接已断开（%1），本次操作没有完成。请检查网络和服务器后重试。")
                   .arg(DatabaseSettings::describe(m_location)) +
               details;
    case Fault::DiskFull:
        return QStringLiteral("磁盘空间已满，本次修改没有保存。请清理磁盘空间后重试。") + details;
    case Fault::Corrupt:
        return QStringLiteral("数据文件已损坏，本次操作没有完成。请用最近的备份替换该文件。") + details;
    case Fault::Io:
        return QStringLiteral("读写数据文件时出错（磁盘或网络共享可能有问题），本次操作没有完成。") + details;
    case Fault::Replaced:
        return QStringLiteral("数据文件“%1”已被其他程序替换（例如恢复了备份）。为了不把旧的内容写进新文件，"
                              "本窗口不再读写它：请关闭本窗口后重新打开，或重新启动程序。")
                   .arg(QDir::toNativeSeparators(m_location)) +
               details;
    case Fault::None:
    case Fault::Other:
        break;
    }
    return QStringLiteral("数据库没有完成这项操作。") + details;
}

// A locked file must not look like an empty department: the user is told, once until the file is free
// again, and lastError() says the same. A lost server connection is told once until it is back.
void Database::failed(const Failure& failure) {
    ++m_failures;
    m_fault = failure.kind;
    m_duplicate = failure.kind == Fault::Duplicate;
    m_lastError = plainText(failure);
    if (failure.kind == Fault::ConnectionLost && onServer()) {
        // The statement is not tried again (it may have been done before the line broke); the connection is
        // made anew before the next one, so the user's next try works once the server is back.
        m_lost = true;
        if (!m_lostSpell && g_connectionNotice)
            g_connectionNotice(kReconnectingText);
        m_lostSpell = true;
        return;
    }
    if (failure.kind != Fault::Busy)
        return;
    if (!m_busySpell && g_busyNotice)
        g_busyNotice(kBusyText);
    m_busySpell = true;
}

bool Database::fileReplaced() const {
    return m_file && m_file->replaced();
}

// The old statements belong to the dead connection; a new one is made with the same settings.
bool Database::reconnect(QString* why) {
    for (const std::weak_ptr<Statement>& made : m_made)
        if (const std::shared_ptr<Statement> s = made.lock())
            s->finalize();
    m_made.clear();
    m_statements.clear();
    m_server.reset();
    const QString error = m_lastError;
    if (!openServer(m_location)) {
        *why = m_lastError;
        m_lastError = error;
        return false;
    }
    m_lost = m_lostSpell = false;
    return true;
}

// Before each statement: a connection to run it on, made anew if the last one broke (never inside the
// transaction that lost it), and on the file, the same file that was opened.
bool Database::ready() {
    if (!m_file && !m_server && !m_lost) {
        ++m_failures;
        m_fault = Fault::Other;
        m_lastError = kNotOpenText;
        return false;
    }
    if (m_file) {
        if (!m_file->inTransaction() && fileReplaced()) {
            failed({Fault::Replaced, QStringLiteral("the path names another file than the one opened")});
            return false;
        }
        return true;
    }
    if (m_server && !m_lost && m_server->alive())
        return true;
    m_lost = true;
    QString why;
    if (m_guard)
        why = m_server ? pqText(PQerrorMessage(m_server->handle())) : QString();
    if (m_guard || !reconnect(&why)) {
        failed({Fault::ConnectionLost, why});
        return false;
    }
    return true;
}

std::shared_ptr<Database::Statement> Database::prepared(const QString& sql, bool read, Failure* failure) {
    const auto it = m_statements.constFind(sql);
    // Only the cache holds it: nobody is reading its rows.
    if (it != m_statements.cend() && it->use_count() == 1) {
        (*it)->reset();
        return *it;
    }
    std::shared_ptr<Statement> made;
    if (m_file) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int code =
            sqlite3_prepare_v3(m_file->handle(), text.constData(), int(text.size()),
                               it == m_statements.cend() ? SQLITE_PREPARE_PERSISTENT : 0, &st, &tail);
        if (code != SQLITE_OK || !st) {
            *failure = m_file->failure(code);
            sqlite3_finalize(st);
            return nullptr;
        }
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(st);
            *failure = {Fault::Other, QStringLiteral("Unable to execute multiple statements at a time")};
            return nullptr;
        }
        made = std::make_shared<FileStatement>(st);
    } else {
        int parameters = 0;
        QByteArray text = numberedPlaceholders(sql, &parameters);
        // A read goes to the server in one round trip with its text: a window's first reads each run once,
        // and preparing them first would double the waits on a distant server. Writes, which run in
        // batches and loops, are prepared once (a broken line found then is made anew, nothing written).
        if (read) {
            made = std::make_shared<ServerStatement>(m_server->handle(), QByteArray(), parameters,
                                                     std::move(text));
        } else {
            QByteArray name = m_server->nextName();
            countRoundTrip();
            PGresult* r = PQprepare(m_server->handle(), name.constData(), text.constData(), 0, nullptr);
            const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok)
                *failure = m_server->failure(r);
            PQclear(r);
            if (!ok)
                return nullptr;
            made = std::make_shared<ServerStatement>(m_server->handle(), std::move(name), parameters);
        }
    }
    if (m_made.size() > 64)
        std::erase_if(m_made, [](const std::weak_ptr<Statement>& s) { return s.expired(); });
    m_made.push_back(made);
    if (it == m_statements.cend())
        m_statements.insert(sql, made);
    return made;
}

bool Database::start(Statement& s, const QVariantList& binds, Failure* failure) {
    m_changes = 0;
    countRoundTrip();
    if (m_file) {
        auto& file = static_cast<FileStatement&>(s);
        const int code = file.start(binds);
        if (code == FileStatement::kCountMismatch) {
            *failure = {Fault::Other, QStringLiteral("Parameter count mismatch")};
            return false;
        }
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            *failure = m_file->failure(code);
            return false;
        }
        m_changes = sqlite3_changes(m_file->handle());
        return true;
    }
    auto& server = static_cast<ServerStatement&>(s);
    if (server.parameters() != binds.size()) {
        *failure = {Fault::Other, QStringLiteral("Parameter count mismatch")};
        return false;
    }
    const PGresult* r = server.run(binds);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *failure = m_server->failure(r);
        server.reset();
        return false;
    }
    m_changes = std::atoi(PQcmdTuples(const_cast<PGresult*>(r)));
    return true;
}

// One statement from the cache. A connection found broken before anything of the statement ran (its
// preparation failed, or it is a read, which changes nothing) is made anew and the statement tried once
// more: after a server restart the next read or save simply works.
std::shared_ptr<Database::Statement> Database::run(const QString& sql, const QVariantList& binds, bool read) {
    m_duplicate = false;
    for (int attempt = 0;; ++attempt) {
        if (!ready())
            return nullptr;
        if (m_file)
            m_file->waitFor(m_file->inTransaction() && !m_readingTogether ? kWriteWaitMs
                            : !read                                       ? kWriteWaitMs
                            : m_busySpell                                 ? kReadWaitInSpellMs
                                                                          : kReadWaitMs);
        Failure failure;
        std::shared_ptr<Statement> s = prepared(sql, read, &failure);
        const bool ranNothing = !s;
        if (s && start(*s, binds, &failure)) {
            m_busySpell = false;
            return s;
        }
        const bool again = attempt == 0 && failure.kind == Fault::ConnectionLost && onServer() && !m_guard &&
                           (ranNothing || read);
        if (again) {
            m_lost = true;
            continue;
        }
        failed(failure);
        return nullptr;
    }
}

Database::Rows Database::select(const QString& sql, const QVariantList& binds) {
    return Rows(run(sql, binds, true));
}

QVariant Database::value(const QString& sql, const QVariantList& binds) {
    Rows rows = select(sql, binds);
    return rows.next() ? rows.value(0) : QVariant();
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
    // The server prepares only queries and row changes; a statement without values (a table created, a
    // setting, a function's body with several statements) runs as it is.
    if (onServer() && binds.isEmpty()) {
        m_duplicate = false;
        m_changes = 0;
        if (!ready())
            return false;
        Failure failure;
        countRoundTrip();
        if (!m_server->plain(sql.toUtf8().constData(), &failure, &m_changes)) {
            failed(failure);
            return false;
        }
        return true;
    }
    const std::shared_ptr<Statement> s = run(sql, binds, false);
    if (!s)
        return false;
    s->reset();
    return true;
}

// The statements that open and close transactions. BEGIN on a connection found broken is made anew and
// tried again: nothing was done yet.
bool Database::control(const char* sql, bool report) {
    for (int attempt = 0;; ++attempt) {
        if (!ready())
            return false;
        Failure failure;
        bool ok = false;
        countRoundTrip();
        if (m_file) {
            m_file->waitFor(kWriteWaitMs);
            char* message = nullptr;
            const int code = sqlite3_exec(m_file->handle(), sql, nullptr, nullptr, &message);
            sqlite3_free(message);
            ok = code == SQLITE_OK;
            if (!ok)
                failure = m_file->failure(sqlite3_extended_errcode(m_file->handle()));
        } else {
            ok = m_server->plain(sql, &failure, nullptr);
        }
        if (ok)
            return true;
        if (attempt == 0 && failure.kind == Fault::ConnectionLost && onServer() && !m_guard &&
            std::strncmp(sql, "BEGIN", 5) == 0) {
            m_lost = true;
            continue;
        }
        if (report)
            failed(failure);
        return false;
    }
}

// On the local file, IMMEDIATE takes the write lock at the start, so a write that meets another program's
// write waits for it (within the busy timeout) instead of failing at once when it turns from reading to
// writing. The server locks the rows a transaction writes and checks unique keys at each statement.
bool Database::transaction(const std::function<bool()>& work) {
    const bool nested = m_guard != nullptr || ((m_file || m_server) && !m_lost && inTransaction());
    // Transactions are for writing, which a view-only session never does: refused at the start, the same
    // on the file (whose write lock query_only refuses) and on the server.
    if (m_viewOnly && !nested) {
        if (!ready())
            return false;
        m_fault = Fault::ReadOnly;
        m_lastError = kViewOnlyText;
        return false;
    }
    Guard guard(*this, nested);
    if (!guard.begin())
        return false;
    if (!work()) {
        guard.rollback();
        return false;
    }
    return guard.commit();
}

// A deferred BEGIN takes no lock until the first read and never the write lock: it works in a view-only
// session (query_only refuses BEGIN IMMEDIATE) and waits for another program's write no longer than a
// single read would.
void Database::readTogether(const std::function<void()>& reads) {
    // Reads already inside one (a transaction, or an outer readTogether) share it.
    if (!m_file || m_guard || m_readingTogether || m_file->inTransaction())
        return reads();
    const bool begun = exec(QStringLiteral("BEGIN"));
    m_readingTogether = begun;
    reads();
    m_readingTogether = false;
    if (begun && m_file && !exec(QStringLiteral("COMMIT")))
        static_cast<void>(exec(QStringLiteral("ROLLBACK")));
}
