#pragma once
#include "DatabaseSettings.h"

#include <QString>

// What a try to reach the department's PostgreSQL server finds out: whether it lets the program in, which
// server it is and whether the database already holds tables, or why it does not in the words of a
// department administrator.
namespace ServerCheck {
struct Result {
    bool ok = false;
    // The server asked for a password it was not given, or the one given was wrong.
    bool needsPassword = false;
    QString version; // the server's own version text, e.g. "15.6"
    int tables = 0;  // tables already in the database
    QString reason;  // empty when ok
};
// Connects to a server location once. A non-empty password is tried for this connection only; without
// one, the password kept for the session (Database::setServerPassword), PGPASSWORD or ~/.pgpass is used.
Result connect(const QString& location, const QString& password = {});
// What the driver's text about a failed connection means for the user; the driver's own words follow
// on a line of their own, for whoever looks after the server.
QString plainReason(const QString& driverText, const DatabaseSettings& settings);
} // namespace ServerCheck
