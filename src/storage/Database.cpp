#include "Database.h"

#include "DatabaseSettings.h"

#include <QAtomicInt>
#include <QMutex>
#include <QSqlError>
#include <QSysInfo>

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
} // namespace

const QString Database::kViewOnlyText = QStringLiteral("当前用户只能查看，不能修改数据");
const QString Database::kBusyText = QStringLiteral("数据库正被其他程序使用，请稍后再试");

void Database::setBusyNotice(std::function<void(const QString&)> notice) {
    g_busyNotice = std::move(notice);
}

Database::Database(const QString& owner)
    : m_name(QStringLiteral("%1-%2").arg(owner).arg(g_counter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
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

bool Database::open(const QString& location) {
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
        handle().close();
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

Database::Rows Database::select(const QString& sql, const QVariantList& binds) {
    std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return Rows();
    return Rows(std::move(q));
}

QVariant Database::value(const QString& sql, const QVariantList& binds) {
    const std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return QVariant();
    const QVariant v = q->next() ? q->value(0) : QVariant();
    q->finish();
    return v;
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
    // The server prepares only queries and row changes; a statement without values (a table created, a
    // setting) runs as it is.
    if (onServer() && binds.isEmpty()) {
        reconnectIfLost();
        if (!isOpen()) {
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
