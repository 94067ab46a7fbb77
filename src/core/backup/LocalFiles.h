#pragma once
#include <QString>

// The local database file as the start finds it, and the rights on the files the program keeps in its data
// folder. Files only: the checks of what a database file holds are Integrity's and Schema's.
namespace LocalFiles {
// Why the database file at `path` must not be opened, naming it, or empty. A file of 0 bytes, or a link to
// a file that is not there, would open as a new department with the initial password while the real data
// is lost or elsewhere: both are damaged files, and nothing is created or changed.
QString startProblem(const QString& path);

// Takes every right of group and others from the program's own files in the data folder: the database and
// its journal files, the copies in backup/, ljpz.ini and database.ini. Files an older version or another
// tool left readable to all hold pay figures and the password hashes too. The owner's rights stay as they
// are, so a read-only file stays read-only. Does nothing where the system has no such rights.
void makePrivate(const QString& databaseFile, const QString& runDir);
} // namespace LocalFiles
