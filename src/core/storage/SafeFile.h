#pragma once
#include <QByteArray>
#include <QString>

// Replaces a file as a whole or not at all. The bytes go to a temporary file in the same folder, which is
// flushed, synced to the disk and measured before it takes the old file's name, so a full disk or a crash
// leaves the old file as it was and never reports a short file as written. A new file is for its owner only.
namespace SafeFile {
enum class Result {
    Written,
    CannotCreate, // no folder, no permission, or a folder in the way
    DiskFull,
    WriteFailed,
};
// error receives a Chinese text that says why, including the system's reason where there is one.
Result write(const QString& path, const QByteArray& bytes, QString* error);
// For a file made by other means (a database copy) beside target: put on the disk, then given target's name
// in one rename and the folder synced, so a reader sees the old file or the new one and the new name lasts.
// On false, error says why.
bool putInPlace(const QString& finished, const QString& target, QString* error);
// The file's bytes on the disk.
bool syncFile(const QString& path);
// An export the user asked for, written as above; on false, error says in the user's words why (the folder
// cannot be written or the file is open elsewhere, the disk is full, or the system's reason).
bool exportFile(const QString& path, const QByteArray& bytes, QString* error);
} // namespace SafeFile
