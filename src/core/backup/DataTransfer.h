#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class Database;

// Moves a department's data between the local SQLite file and a database on a PostgreSQL server: every
// table, every column, every row with its original ID, in one transaction on the target, counted on both
// sides before it is committed. A failure leaves the target's data as it was.
namespace DataTransfer {
struct Result {
    bool ok = false;
    QString error;                        // plain Chinese: what went wrong and that nothing was changed
    QList<QPair<QString, qint64>> counts; // table, rows now on the target
};

// Copies every table of the current SQLite file into the server database, which must hold no department data
// yet; one transaction; row counts of every table compared afterwards; ok only when all match.
Result toServer(const QString& fileLocation, const QString& serverLocation);
// Writes a new SQLite file (path) holding everything of the server database; the file appears whole or not at
// all.
Result toFile(const QString& serverLocation, const QString& filePath);

// The restore of a backup on the server: every row of `server` (open as the restoring user) is replaced by
// the rows of the database file `file`, which is at this program's version, in one transaction. `inside` runs
// in that transaction once the counts match (the restore's history row); its false undoes everything.
Result replaceServerData(const QString& file, Database& server, const std::function<bool()>& inside);
} // namespace DataTransfer
