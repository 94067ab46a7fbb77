#pragma once
#include "AppContext.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

// One named connection, owned by one window and closed with it: to the local SQLite file, or to the
// department's PostgreSQL server (DatabaseSettings). Every statement takes its values as bound parameters;
// nothing a user typed is ever pasted into SQL text. The stores' SQL is the same on both; where the two
// engines must differ, Schema and Dialect say so in one place.
class Database {
public:
    explicit Database(const QString& owner);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Engine { Sqlite, Postgres };
    // A file path opens that SQLite file; "postgresql://user@host:port/name" connects to that server.
    bool open(const QString& location);
    Engine engine() const { return m_engine; }
    bool onServer() const { return m_engine == Engine::Postgres; }
    // The password for a server, kept in this process's memory only: never written to a file or shown.
    // Without one, libpq looks in PGPASSWORD and ~/.pgpass.
    static void setServerPassword(const QString& location, const QString& password);
    // A password to try on this connection only (测试连接 with what the user typed): the one kept for the
    // location stays as it was, whether the try succeeds or not. Empty: the kept one.
    void tryPassword(const QString& password) { m_triedPassword = password; }
    // True when the last failure was the server asking for a password it was not given (or a wrong one).
    bool needsPassword() const { return m_needsPassword; }
    // Opens the session's database file as the session's user: the change history names that user and
    // computer, and a view-only session's connection refuses every write (SQLite's query_only).
    bool open(const AppContext& context);
    // Who writes through this connection, for the change history.
    QString actorName() const { return m_actor; }
    QString computerName() const { return m_computer; }
    bool viewOnly() const { return m_viewOnly; }
    // The text a refused write of a view-only session reports.
    static const QString kViewOnlyText;
    bool isOpen() const;
    // The local file's reads run on SQLite itself rather than through Qt's driver (Database.cpp).
    bool readsOnSqliteItself() const { return m_file != nullptr; }
    QString lastError() const { return m_lastError; }
    // How many statements have failed on this connection so far. A read whose caller sees this number grow
    // failed: its empty result is not the data (see ReadCheck).
    quint64 failures() const { return m_failures; }

    // A statement on the local file run on SQLite itself (Database.cpp says why).
    class FileStatement;

    // The rows of a SELECT, read forward. It shares its statement with the connection's cache, so it stays
    // valid however many other statements run meanwhile; the statement is ready for reuse once this goes.
    class Rows {
    public:
        Rows() = default;
        explicit Rows(std::shared_ptr<QSqlQuery> q) : m_q(std::move(q)) {}
        explicit Rows(std::shared_ptr<FileStatement> s) : m_s(std::move(s)) {}
        Rows(Rows&& other) noexcept = default;
        Rows& operator=(Rows&& other) noexcept {
            if (this != &other) {
                release();
                m_q = std::move(other.m_q);
                m_s = std::move(other.m_s);
            }
            return *this;
        }
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        ~Rows() { release(); }
        bool next();
        QVariant value(int column) const;
        int columnCount() const;

    private:
        void release();
        std::shared_ptr<QSqlQuery> m_q;
        std::shared_ptr<FileStatement> m_s;
    };

    // A SELECT; an invalid statement or a closed connection gives a query without rows. Statements are
    // prepared once per connection and reused; a statement whose rows are still being read is not touched,
    // the same text then runs on a statement of its own.
    Rows select(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& binds = {});
    bool exec(const QString& sql, const QVariantList& binds = {});
    // The rows the last exec() inserted, changed or deleted.
    int changes() const { return m_changes; }
    // The last failure was a second row with the same unique key (say, a post's day saved by another
    // computer a moment before).
    bool duplicateKey() const { return m_duplicate; }
    // Runs work inside one transaction: committed when it returns true, rolled back otherwise. Called from
    // inside another transaction's work, it becomes a savepoint of that one: its own failure undoes only
    // its own statements, and nothing is stored before the outer transaction commits.
    bool transaction(const std::function<bool()>& work);
    // Runs reads that belong together (a window's first reads) in one read transaction: on the local file
    // they take its lock once instead of once per statement, and all see the same state of it. The reads
    // must not write. A server has no such lock: there they simply run; inside a transaction they join it.
    void readTogether(const std::function<void()>& reads);
    // For a transaction's work that finds it must not go on: lastError() says why, and the work returns this
    // (false) so that the transaction rolls back.
    bool refuse(const QString& why) {
        m_lastError = why;
        return false;
    }

    // "(?,?,?)" for a list of n bound values; "(NULL)", which matches nothing, for none.
    static QString placeholders(qsizetype n);
    // The weekday of a date column as a number, 0 for Sunday.
    QString weekdayOf(const QString& column) const;

    QSqlDatabase handle() const;

    // The text for a statement that failed because another program holds the file.
    static const QString kBusyText;
    // Called with kBusyText when a statement fails for that reason; the program shows it in a message box.
    static void setBusyNotice(std::function<void(const QString&)> notice);

private:
    void failed(const QSqlError& error);
    std::shared_ptr<QSqlQuery> prepared(const QString& sql);
    std::shared_ptr<FileStatement> preparedOnFile(const QString& sql);
    bool startOnFile(FileStatement& s, const QVariantList& binds);
    // Finalizes every statement run on SQLite itself, then closes the connection: SQLite refuses to close
    // a connection that still has statements.
    void close();
    bool run(QSqlQuery& q, const QVariantList& binds);
    bool openServer(const QString& location);
    void reconnectIfLost();
    bool m_lost = false; // the server connection broke; made anew before the next statement
    QString m_name;
    QString m_location;
    QString m_triedPassword;
    QString m_lastError;
    Engine m_engine = Engine::Sqlite;
    int m_changes = 0;
    quint64 m_failures = 0;
    bool m_duplicate = false;
    bool m_needsPassword = false;
    QString m_actor;
    QString m_computer;
    bool m_viewOnly = false;
    bool m_busySpell = false;
    int m_depth = 0;                // transactions open on this connection
    bool m_readingTogether = false; // inside readTogether's own BEGIN
    // Held by pointer: a live Rows keeps its statement where it is while the cache grows.
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    // The local file's connection as SQLite's own handle, when reads run on SQLite itself; else null.
    sqlite3* m_file = nullptr;
    QHash<QString, std::shared_ptr<FileStatement>> m_fileStatements;
    // Every such statement made, the uncached ones too, so that close() can finalize them all.
    std::vector<std::weak_ptr<FileStatement>> m_fileMade;
};

// Tells a read that failed from one that found nothing: made before a store's read, failed() afterwards is
// true when any statement of that read failed (the connection's lastError() then says why).
class ReadCheck {
public:
    explicit ReadCheck(const Database& db) : m_db(db), m_before(db.failures()) {}
    bool failed() const { return m_db.failures() != m_before; }

private:
    const Database& m_db;
    quint64 m_before;
};
