#pragma once
#include <QString>

// Where the department's data lives: the local SQLite file (the default, no setting needed) or a database
// on a PostgreSQL server shared by several computers. database.ini in the data folder, beside ljpz.ini:
//
//   [database]
//   engine=postgresql        (or sqlite; an absent file means sqlite)
//   host=192.168.1.10
//   port=5432
//   name=zbgl
//   user=zbgl
//   sslmode=verify-full      (optional: disable, allow, prefer — the default —, require, verify-ca,
//   verify-full) sslrootcert=C:/zbgl/root.crt   (optional: the certificate that signed the server's, for
//   verify-*) readonly_user=zbgl_view  (optional: the server account 查看 sessions log in as)
//
// The password is never written to any file of the program: libpq finds it in ~/.pgpass or PGPASSWORD, or
// the login window asks for it and keeps it in memory for the session (Database::setServerPassword).
struct DatabaseSettings {
    enum class Engine { Sqlite, Postgres };
    Engine engine = Engine::Sqlite;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString name = QStringLiteral("zbgl");
    QString user;
    // TLS as libpq names it: prefer uses TLS when the server offers it, without checking whose server it
    // is; require insists on TLS; verify-ca also checks the server's certificate against sslrootcert;
    // verify-full also checks that the certificate names the host.
    QString sslmode = QStringLiteral("prefer");
    QString sslrootcert;
    // A second server account that may only read, for view-only sessions; empty: they use `user` too.
    QString readonlyUser;

    bool onServer() const { return engine == Engine::Postgres; }
    // What Database::open takes: the local file's path, or "postgresql://user@host:port/name".
    QString location(const QString& localFile) const;
    // The settings a server location names; engine stays Sqlite for a file path.
    static DatabaseSettings fromLocation(const QString& location);
    static bool isServerLocation(const QString& location);
    // "服务器 host:port 上的数据库“name”" for messages; a file location is named as the file.
    static QString describe(const QString& location);
    // Empty when the settings can be used, otherwise what is wrong, in the user's words.
    QString problem() const;

    bool operator==(const DatabaseSettings&) const = default;
};

namespace DatabaseSettingsFile {
// Reads database.ini; a missing file gives the default (the local file). A file that is present but
// cannot be read (not UTF-8, over 1 MB), names an unknown engine or a port that is no port gives the
// default and *problem names the file and says what is wrong.
DatabaseSettings read(const QString& iniPath, QString* problem);
// Writes the file whole (a crash never leaves half of it); false with *error when it could not.
bool write(const QString& iniPath, const DatabaseSettings& settings, QString* error);
} // namespace DatabaseSettingsFile
