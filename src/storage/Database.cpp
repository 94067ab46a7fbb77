#include "Database.h"

#include "DatabaseSettings.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>
#include <cstring>
#include <sqlite3.h>
#include <string>
#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <link.h>
#endif

namespace {
QAtomicInt g_counter;
std::function<void(const QString&)> g_busyNotice;
QMutex g_passwordsMutex;
QHash<QString, QString> g_passwords;

// The two engines name their failures differently: SQLite by result code, PostgreSQL by SQLSTATE.
// Another program holds the data: SQLite's BUSY and LOCKED; the server's lock timeout, and the
// serialization failure and deadlock that ask the client to try again.
bool isBusy(Database::Engine engine, const QSqlError& e) {
    if (engine == Database::Engine::Postgres) {
        const QString state = e.nativeErrorCode();
        return state == QStringLiteral("55P03") || state == QStringLiteral("40001") ||
               state == QStringLiteral("40P01");
    }
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

// A connection that may not write asked to: SQLITE_READONLY, or a read-only transaction on the server.
bool isReadOnly(Database::Engine engine, const QSqlError& e) {
    if (engine == Database::Engine::Postgres)
        return e.nativeErrorCode() == QStringLiteral("25006");
    return (e.nativeErrorCode().toInt() & 0xff) == 8;
}

// The server went away or the network between: libpq's connection failures, an administrator's shutdown.
bool isConnectionLost(Database::Engine engine, const QSqlError& e) {
    if (engine != Database::Engine::Postgres)
        return false;
    const QString state = e.nativeErrorCode();
    return e.type() == QSqlError::ConnectionError || state.startsWith(QStringLiteral("08")) ||
           state == QStringLiteral("57P01") || state == QStringLiteral("57P02") ||
           state == QStringLiteral("57P03") ||
           (state.isEmpty() && e.databaseText().contains(QStringLiteral("connection"), Qt::CaseInsensitive));
}

// A second row with the same unique key: SQLITE_CONSTRAINT_UNIQUE or _PRIMARYKEY, or unique_violation.
bool isDuplicate(Database::Engine engine, const QSqlError& e) {
    if (engine == Database::Engine::Postgres)
        return e.nativeErrorCode() == QStringLiteral("23505");
    const int code = e.nativeErrorCode().toInt();
    return code == 2067 || code == 1555;
}

// Qt's driver binds these as NULL: no value, or a value that is null of its kind.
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

int bindText(sqlite3_stmt* st, int at, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(st, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The same SQLite types Qt's driver binds each kind of value as: a read gives the same rows either way.
int bindValue(sqlite3_stmt* st, int at, const QVariant& v) {
    // An empty text field is an empty text, never NULL (its empty UTF-8 is bound as text).
    if (v.typeId() == QMetaType::QString)
        return bindText(st, at, v.toString());
    if (isNullValue(v))
        return sqlite3_bind_null(st, at);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, at, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(st, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(st, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindText(st, at, v.toString());
    }
}

// Reads on SQLite itself need the very library Qt's driver runs on: Debian's driver links the system's
// libsqlite3, as this program does. A driver carrying its own copy of SQLite keeps every statement.
bool driverSharesSqlite() {
#ifdef Q_OS_LINUX
    static const bool shared = [] {
        // The plugin's name is copied out and opened after the walk: dlopen inside dl_iterate_phdr's
        // callback takes the loader's locks in the opposite order to a dlopen on another thread.
        std::string plugin;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* found) -> int {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libqsqlite"))
                    return 0;
                *static_cast<std::string*>(found) = info->dlpi_name;
                return 1;
            },
            &plugin);
        void* handle = plugin.empty() ? nullptr : dlopen(plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return false;
        void* theirs = dlsym(handle, "sqlite3_step");
        dlclose(handle);
        return theirs != nullptr && theirs == dlsym(RTLD_DEFAULT, "sqlite3_step");
    }();
    return shared;
#else
    return false;
#endif
}

QSqlError sqliteError(sqlite3* db, const QString& what, int code) {
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(code));
}
} // namespace

// Reads on the local file run on SQLite itself, on the connection Qt's driver opened. That driver has SQLite
// turn every text into UTF-16 and copies each row into a cache of values before the caller sees it; on a
// window's reads that took half again to twice as long as the work itself. Here a value is made when the
// caller asks for it, from the text as SQLite keeps it (UTF-8), with the types Qt's driver gives. Writes,
// transactions and the server keep Qt's drivers.
class Database::FileStatement {
public:
    explicit FileStatement(sqlite3_stmt* st) : m_st(st) {}
    ~FileStatement() { finalize(); }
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
            if (const int code = bindValue(m_st, i + 1, binds[i]); code != SQLITE_OK)
                return code;
        const int code = sqlite3_step(m_st);
        m_first = code == SQLITE_ROW;
        if (code != SQLITE_ROW)
            sqlite3_reset(m_st);
        return code;
    }
    bool next() {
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
    QVariant value(int column) const {
        if (!m_onRow || column < 0 || column >= sqlite3_column_count(m_st))
            return QVariant();
        switch (sqlite3_column_type(m_st, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_st, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_st, column));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, column)),
                              sqlite3_column_bytes(m_st, column));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                     sqlite3_column_bytes(m_st, column));
        }
    }
    int columnCount() const { return m_st ? sqlite3_column_count(m_st) : 0; }
    // Ends the read: the file's read lock is let go outside a transaction.
    void reset() {
        if (m_st)
            sqlite3_reset(m_st);
        m_first = m_onRow = false;
    }
    void finalize() {
        if (m_st)
            sqlite3_finalize(m_st);
        m_st = nullptr;
        m_first = m_onRow = false;
    }

private:
    sqlite3_stmt* m_st;
    bool m_first = false; // start() stepped to the first row, which next() has not handed out yet
    bool m_onRow = false;
};

bool Database::Rows::next() {
    if (m_s)
        return m_s->next();
    return m_q && m_q->next();
}

QVariant Database::Rows::value(int column) const {
    if (m_s)
        return m_s->value(column);
    return m_q ? m_q->value(column) : QVariant();
}

int Database::Rows::columnCount() const {
    if (m_s)
        return m_s->columnCount();
    return m_q ? m_q->record().count() : 0;
}

void Database::Rows::release() {
    if (m_q)
        m_q->finish();
    m_q.reset();
    if (m_s)
        m_s->reset();
    m_s.reset();
}

const QString Database::kViewOnlyText = QStringLiteral("当前用户只能查看，不能修改数据");
const QString Database::kBusyText = QStringLiteral("数据库正被其他程序使用，请稍后再试");

void Database::setBusyNotice(std::function<void(const QString&)> notice) {
    g_busyNotice = std::move(notice);
}

Database::Database(const QString& owner)
    : m_name(QStringLiteral("%1-%2").arg(owner).arg(g_counter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    m_statements.clear();
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Database::setServerPassword(const QString& location, const QString& password) {
    QMutexLocker lock(&g_passwordsMutex);
    g_passwords.insert(location, password);
}

bool Database::openServer(const QString& location) {
    m_engine = Engine::Postgres;
    const DatabaseSettings s = DatabaseSettings::fromLocation(location);
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid()) {
        m_lastError = QStringLiteral("本机缺少连接 PostgreSQL 的组件（Qt 的 QPSQL 驱动）");
        return false;
    }
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.name);
    db.setUserName(s.user);
    {
        QMutexLocker lock(&g_passwordsMutex);
        db.setPassword(m_triedPassword.isEmpty() ? g_passwords.value(location) : m_triedPassword);
    }
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=zbgl"));
    if (!db.open()) {
        const QString text = db.lastError().databaseText().trimmed();
        m_needsPassword = text.contains(QStringLiteral("password"), Qt::CaseInsensitive);
        m_lastError = text.isEmpty() ? db.lastError().text() : text;
        return false;
    }
    // A write that meets another computer's write waits for it, as long as on the local file and no longer.
    QSqlQuery setup(db);
    if (!setup.exec(QStringLiteral("SET lock_timeout = '3s'"))) {
        m_lastError = setup.lastError().text();
        db.close();
        return false;
    }
    return true;
}

void Database::close() {
    for (const std::weak_ptr<FileStatement>& made : m_fileMade)
        if (const std::shared_ptr<FileStatement> s = made.lock())
            s->finalize();
    m_fileMade.clear();
    m_fileStatements.clear();
    m_file = nullptr;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isValid())
        db.close();
}

bool Database::open(const QString& location) {
    // Opening again closes first; the statements made on SQLite itself go before that.
    close();
    m_location = location;
    m_needsPassword = false;
    if (DatabaseSettings::isServerLocation(location))
        return openServer(location);
    m_engine = Engine::Sqlite;
    const QString& file = location;
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    const QVariant native = db.driver()->handle();
    if (driverSharesSqlite() && native.isValid() && qstrcmp(native.typeName(), "sqlite3*") == 0)
        m_file = *static_cast<sqlite3* const*>(native.data());
    return true;
}

bool Database::open(const AppContext& context) {
    m_actor = context.userName;
    m_computer = context.computerName.isEmpty() ? QSysInfo::machineHostName() : context.computerName;
    m_viewOnly = context.viewOnly;
    if (!open(context.databaseFile))
        return false;
    if (m_viewOnly &&
        !exec(onServer() ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
                         : QStringLiteral("PRAGMA query_only = ON"))) {
        close();
        return false;
    }
    return true;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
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

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_name, false);
}

// After a lost connection, outside any transaction: the old statements belong to the dead connection.
void Database::reconnectIfLost() {
    if (!m_lost || m_depth > 0)
        return;
    m_lost = false;
    m_statements.clear();
    handle().close();
    if (!openServer(m_location))
        return;
    if (m_viewOnly) {
        QSqlQuery q(handle());
        if (!q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
            handle().close();
    }
}

std::shared_ptr<QSqlQuery> Database::prepared(const QString& sql) {
    reconnectIfLost();
    if (!isOpen()) {
        ++m_failures;
        m_lastError = QStringLiteral("数据库没有打开");
        return nullptr;
    }
    const auto it = m_statements.constFind(sql);
    // Only the cache holds it: nobody is reading its rows.
    if (it != m_statements.cend() && it->use_count() == 1) {
        (*it)->finish();
        return *it;
    }
    auto q = std::make_shared<QSqlQuery>(handle());
    // The server's driver reads a forward-only query row by row off the connection, and loses those rows
    // when another statement runs meanwhile; there each result is read whole when it arrives.
    q->setForwardOnly(!onServer());
    if (!q->prepare(sql)) {
        failed(q->lastError());
        return nullptr;
    }
    if (it == m_statements.cend())
        m_statements.insert(sql, q);
    return q;
}

bool Database::run(QSqlQuery& q, const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        // An empty text field is an empty text, never NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else
            q.bindValue(i, v);
    }
    m_changes = 0;
    m_duplicate = false;
    if (!q.exec()) {
        failed(q.lastError());
        return false;
    }
    m_changes = q.numRowsAffected();
    m_busySpell = false;
    return true;
}

// A locked file must not look like an empty department: the user is told, once until the file is free
// again, and lastError() says the same.
void Database::failed(const QSqlError& error) {
    ++m_failures;
    m_duplicate = isDuplicate(m_engine, error);
    // The statement is not tried again (it may have been done before the line broke); the connection is
    // made anew before the next one, so the user's next try works once the server is back.
    if (isConnectionLost(m_engine, error)) {
        m_lost = true;
        m_lastError =
            QStringLiteral("与数据库服务器的连接已断开（%1），本次操作没有完成。请检查网络和服务器后重试。")
                .arg(DatabaseSettings::describe(m_location));
        return;
    }
    if (m_viewOnly && isReadOnly(m_engine, error)) {
        m_lastError = kViewOnlyText;
        return;
    }
    if (!isBusy(m_engine, error)) {
        m_lastError = error.text();
        return;
    }
    m_lastError = kBusyText;
    if (!m_busySpell && g_busyNotice)
        g_busyNotice(kBusyText);
    m_busySpell = true;
}

std::shared_ptr<Database::FileStatement> Database::preparedOnFile(const QString& sql) {
    const auto it = m_fileStatements.constFind(sql);
    // Only the cache holds it: nobody is reading its rows.
    if (it != m_fileStatements.cend() && it->use_count() == 1) {
        (*it)->reset();
        return *it;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int code =
        sqlite3_prepare_v3(m_file, text.constData(), int(text.size()),
                           it == m_fileStatements.cend() ? SQLITE_PREPARE_PERSISTENT : 0, &st, &tail);
    if (code != SQLITE_OK || !st) {
        failed(sqliteError(m_file, QStringLiteral("Unable to execute statement"), code));
        sqlite3_finalize(st);
        return nullptr;
    }
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        failed(sqliteError(m_file, QStringLiteral("Unable to execute multiple statements at a time"),
                           SQLITE_MISUSE));
        sqlite3_finalize(st);
        return nullptr;
    }
    auto s = std::make_shared<FileStatement>(st);
    if (m_fileMade.size() > 64)
        std::erase_if(m_fileMade, [](const std::weak_ptr<FileStatement>& made) { return made.expired(); });
    m_fileMade.push_back(s);
    if (it == m_fileStatements.cend())
        m_fileStatements.insert(sql, s);
    return s;
}

bool Database::startOnFile(FileStatement& s, const QVariantList& binds) {
    m_changes = 0;
    m_duplicate = false;
    const int code = s.start(binds);
    if (code == FileStatement::kCountMismatch) {
        failed(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError));
        return false;
    }
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        failed(sqliteError(m_file, QStringLiteral("Unable to fetch row"), code));
        return false;
    }
    m_changes = sqlite3_changes(m_file);
    m_busySpell = false;
    return true;
}

Database::Rows Database::select(const QString& sql, const QVariantList& binds) {
    if (m_file) {
        std::shared_ptr<FileStatement> s = preparedOnFile(sql);
        if (!s || !startOnFile(*s, binds))
            return Rows();
        return Rows(std::move(s));
    }
    std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return Rows();
    return Rows(std::move(q));
}

QVariant Database::value(const QString& sql, const QVariantList& binds) {
    Rows rows = select(sql, binds);
    return rows.next() ? rows.value(0) : QVariant();
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
    // The server prepares only queries and row changes; a statement without values (a table created, a
    // setting) runs as it is.
    if (onServer() && binds.isEmpty()) {
        reconnectIfLost();
        if (!isOpen()) {
            ++m_failures;
            m_lastError = QStringLiteral("数据库没有打开");
            return false;
        }
        QSqlQuery q(handle());
        m_changes = 0;
        m_duplicate = false;
        if (!q.exec(sql)) {
            failed(q.lastError());
            return false;
        }
        m_changes = q.numRowsAffected();
        return true;
    }
    const std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return false;
    q->finish();
    return true;
}

// On the local file, IMMEDIATE takes the write lock at the start, so a write that meets another program's
// write waits for it (within the busy timeout) instead of failing at once when it turns from reading to
// writing. The server locks the rows a transaction writes and checks unique keys at each statement.
bool Database::transaction(const std::function<bool()>& work) {
    reconnectIfLost();
    if (!isOpen()) {
        ++m_failures;
        m_lastError = QStringLiteral("数据库没有打开");
        return false;
    }
    const bool nested = m_depth > 0;
    // Transactions are for writing, which a view-only session never does: refused at the start, the same
    // on the file (whose write lock query_only refuses) and on the server.
    if (m_viewOnly && !nested) {
        m_lastError = kViewOnlyText;
        return false;
    }
    QSqlQuery control(handle());
    if (!control.exec(nested       ? QStringLiteral("SAVEPOINT nested")
                      : onServer() ? QStringLiteral("BEGIN")
                                   : QStringLiteral("BEGIN IMMEDIATE"))) {
        failed(control.lastError());
        return false;
    }
    ++m_depth;
    const bool done = work();
    --m_depth;
    if (!done) {
        const QString why = m_lastError;
        if (nested)
            control.exec(QStringLiteral("ROLLBACK TO nested"));
        control.exec(nested ? QStringLiteral("RELEASE nested") : QStringLiteral("ROLLBACK"));
        m_lastError = why;
        return false;
    }
    if (!control.exec(nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT"))) {
        failed(control.lastError());
        if (nested) {
            control.exec(QStringLiteral("ROLLBACK TO nested"));
            control.exec(QStringLiteral("RELEASE nested"));
        } else {
            control.exec(QStringLiteral("ROLLBACK"));
        }
        return false;
    }
    return true;
}

// A deferred BEGIN takes no lock until the first read and never the write lock: it works in a view-only
// session (query_only refuses BEGIN IMMEDIATE) and waits for another program's write no longer than a
// single read would.
void Database::readTogether(const std::function<void()>& reads) {
    // Reads already inside one (a transaction, or an outer readTogether) share it.
    if (onServer() || m_depth > 0 || m_readingTogether || !isOpen())
        return reads();
    // Both statements prepared once, from the connection's cache: a window's reads are few and short.
    const bool begun = exec(QStringLiteral("BEGIN"));
    m_readingTogether = begun;
    reads();
    m_readingTogether = false;
    if (begun)
        exec(QStringLiteral("COMMIT"));
}
