#pragma once
#include "core/storage/AppContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Copies of the database: made while windows hold it open, checked before one is put back, and put back so
// that the data folder (or the server) holds a whole database at every moment. `database` is what
// Database::open takes: the local file, or a server location, whose copies are local files all the same.
namespace Backup {
// A consistent copy of the database at `database`, written to `target` as a whole or not at all (a file
// already there is replaced only once the copy is complete). The copy is a plain database file.
bool write(const QString& database, const QString& target, QString* error);

// The folder automatic copies go to: backup/ beside the database file; for a server, backup/ beside the
// data folder's local database file.
QString folder(const QString& database);
// "值班数据备份_2027-01-05_1031.mdb": the name the backup dialog offers.
QString suggestedName(const QDateTime& now);

// The copy made at the first login of a day: backup/值班数据_2027-01-05.mdb. Only the newest `keep` of
// these are kept; other files in the folder are left alone.
struct Daily {
    bool made = false; // false: today's copy was already there, or the copy failed
    QString file;
    QString error; // empty unless the copy failed
};
constexpr int kDailyKept = 30;
Daily daily(const QString& database, const QDate& today, int keep = kDailyKept);

// What a chosen file is, found without changing anything.
struct Checked {
    bool ok = false;
    QString error;    // why the file cannot be restored
    QDateTime madeAt; // when the copy's data was read from the database
    // False for a copy that does not say when (made by an older version, or by another tool): madeAt is
    // then only the file's modification time.
    bool madeAtKnown = false;
    int version = 0;
};
Checked check(const QString& file);
// "2027-01-05 10:31", or for a copy that does not say when, its file's time marked as such.
QString madeAtText(const Checked& c);
// How many rows of the change history `database` holds that the checked copy `chosen` lacks: the recorded
// changes a restore of it undoes (their rows stay). -1 when either cannot be read.
int changesSince(const QString& database, const QString& chosen);

// Unfinished files of a backup or restore that was killed (*.part-*, pbgl.mdb.restore-*), beside the
// database and in backup/, that nothing has written for an hour before now. A daily backup removes them.
void removeLeftovers(const QString& database, const QDateTime& now);

// Puts the chosen copy in place of the database. Nothing changes unless the copy passes check(); the
// current file is first copied to backup/. The copy is brought up to this program's version and given the
// history rows written since it was made (the history is never restored away) and its 恢复数据 row as the
// context's user; then one rename puts it in place. Every connection to the database must be closed before
// the call. On a server, the copy replaces every row of the server database in one transaction that also
// writes those history rows; other computers may stay connected.
struct Restored {
    bool ok = false;
    QString error;
    QDateTime madeAt;
    bool madeAtKnown = false;
    QString safetyCopy; // where the replaced data was copied
    int carried = 0;    // history rows kept from the replaced data: changes the restore undid
};
Restored restore(const AppContext& context, const QString& chosen, const QDateTime& now);
// "已恢复到 2027-01-05 10:31 的备份", and how many recorded changes it undid.
QString restoredText(const Restored& r);
} // namespace Backup
