#pragma once
#include "AppContext.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct DatabaseSettings;

// One connection, owned by one window and closed with it: to the local SQLite file (through SQLite's own
// library), or to the department's PostgreSQL server (through libpq; DatabaseSettings). Every statement
// takes its values as bound parameters; nothing a user typed is ever pasted into SQL text. The stores' SQL
// is the same on both; where the two engines must differ, Schema and Dialect say so in one place.
class Database {
public:
    explicit Database(const QString& owner);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Engine { Sqlite, Postgres };
    // A file path opens that SQLite file; "postgresql://user@host:port/name" connects to that server.
    [[nodiscard]] bool open(const QString& location);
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
    // Opens the session's database as the session's user: the change history names that user and
    // computer, and a view-only session's connection refuses every write (SQLite's query_only, a read-only
    // session on the server, logged in as the server's read-only account where database.ini names one).
    [[nodiscard]] bool open(const AppContext& context);
    // Who writes through this connection, for the change history.
    QString actorName() const { return m_actor; }
    QString computerName() const { return m_computer; }
    bool viewOnly() const { return m_viewOnly; }
    // The text a refused write of a view-only session reports.
    static const QString kViewOnlyText;
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    // How many statements have failed on this connection so far. A read whose caller sees this number grow
    // failed: its empty result is not the data (see ReadCheck).
    quint64 failures() const { return m_failures; }
    // How many times this connection has waited for its engine: each statement run, each statement
    // prepared on the server, each BEGIN and COMMIT. On a server every one is a round trip over the network.
    quint64 roundTrips() const { return m_roundTrips; }
    // The same, added up over every connection this process has had (a window's own connection included).
    static quint64 roundTripsInProcess();

    // One prepared statement and the rows of its last run (Database.cpp: one kind per engine).
    class Statement;

    // The rows of a SELECT, read forward. It shares its statement with the connection's cache, so it stays
    // valid however many other statements run meanwhile; the statement is ready for reuse once this goes.
    class Rows {
    public:
        Rows() = default;
        explicit Rows(std::shared_ptr<Statement> s) : m_s(std::move(s)) {}
        Rows(Rows&& other) noexcept = default;
        Rows& operator=(Rows&& other) noexcept {
            if (this != &other) {
                release();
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
        // The column's name as the statement gives it.
        QString columnName(int column) const;

    private:
        void release();
        std::shared_ptr<Statement> m_s;
    };

    // A SELECT; an invalid statement or a closed connection gives no rows and counts as a failure.
    // Statements are prepared once per connection and reused; a statement whose rows are still being read
    // is not touched, the same text then runs on a statement of its own.
    Rows select(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& binds = {});
    [[nodiscard]] bool exec(const QString& sql, const QVariantList& binds = {});
    // The rows the last exec() inserted, changed or deleted.
    int changes() const { return m_changes; }
    // The last failure was a second row with the same unique key (say, a post's day saved by another
    // computer a moment before).
    bool duplicateKey() const { return m_duplicate; }
    // Runs work inside one transaction: committed when it returns true, rolled back otherwise. Called from
    // inside another transaction's work, it becomes a savepoint of that one: its own failure undoes only
    // its own statements, and nothing is stored before the outer transaction commits.
    [[nodiscard]] bool transaction(const std::function<bool()>& work);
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

    // The text for a statement that failed because another program holds the file.
    static const QString kBusyText;
    // Called with kBusyText when a statement fails for that reason; the program shows it in a message box.
    static void setBusyNotice(std::function<void(const QString&)> notice);
    // The text for a server connection found broken that could not be made anew at once.
    static const QString kReconnectingText;
    // Called with kReconnectingText, once until the connection is back; the program shows it.
    static void setConnectionNotice(std::function<void(const QString&)> notice);

    // What kind of failure the last one was, the same on both engines (lastError() says it in words).
    enum class Fault {
        None,
        Busy,           // another program or computer holds the data
        ReadOnly,       // the file or the session may not be written
        Duplicate,      // a second row with the same unique key
        Constraint,     // another rule of the tables
        Permission,     // the file's permissions, or the server's rights (SQLSTATE 42501)
        ConnectionLost, // the server went away, or the network or TLS between
        DiskFull,
        Corrupt,
        Io,
        Replaced, // the file was replaced by another (a backup restored by another program)
        Other
    };
    Fault lastFault() const { return m_fault; }

    // The location of a server's read-only account (readonly_user in database.ini): its password is kept
    // under this location (setServerPassword), apart from the main account's.
    static QString readonlyLocation(const QString& location);

    // The two engines' own connections, for the few engine-specific steps inside storage/.
    class SqliteEngine;
    class ServerEngine;

private:
    struct Failure;
    class Guard;
    void failed(const Failure& failure);
    void countRoundTrip();
    QString plainText(const Failure& failure) const;
    QString sessionUser(const DatabaseSettings& settings) const;
    std::shared_ptr<Statement> prepared(const QString& sql, bool read, Failure* failure);
    bool start(Statement& s, const QVariantList& binds, Failure* failure);
    std::shared_ptr<Statement> run(const QString& sql, const QVariantList& binds, bool read);
    bool ready();
    bool inTransaction() const;
    bool control(const char* sql, bool report = true);
    void close();
    bool openServer(const QString& location);
    bool reconnect(QString* why);
    bool fileReplaced() const;
    Fault m_fault = Fault::None;
    Guard* m_guard = nullptr; // the outermost transaction() running, if any
    QString m_name;
    QString m_location;
    QString m_triedPassword;
    QString m_lastError;
    Engine m_engine = Engine::Sqlite;
    int m_changes = 0;
    quint64 m_failures = 0;
    quint64 m_roundTrips = 0;
    bool m_duplicate = false;
    bool m_needsPassword = false;
    QString m_actor;
    QString m_computer;
    bool m_viewOnly = false;
    bool m_busySpell = false;
    bool m_lost = false;            // the server connection broke; made anew before the next statement
    bool m_lostSpell = false;       // the user has been told, and is not told again until it is back
    bool m_readingTogether = false; // inside readTogether's own BEGIN
    std::unique_ptr<SqliteEngine> m_file;
    std::unique_ptr<ServerEngine> m_server;
    // Held by pointer: a live Rows keeps its statement where it is while the cache grows.
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    // Every statement made, the uncached ones too, so that close() can end them all before the connection.
    std::vector<std::weak_ptr<Statement>> m_made;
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
