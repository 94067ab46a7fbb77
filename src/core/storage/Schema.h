#pragma once
#include <QString>

class Database;

// Creates the database file with its tables and delivered content, or brings an older file up to date.
namespace Schema {
constexpr int currentVersion = 6;
// True when the file at path is ready for use. On false, error says in plain words what is wrong with it;
// an existing file that is not ours, unreadable or newer than this program is never changed.
bool prepare(const QString& location, QString* error);
QString hashPassword(const QString& password);
// The schema version the open database is at (the file's header, or the server's version table); -1 when
// it cannot be read.
int storedVersion(Database& db);
} // namespace Schema
