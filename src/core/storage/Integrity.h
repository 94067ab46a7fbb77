#pragma once
#include <QString>

// A look at the database file before anything else touches it. A file whose header is intact but whose
// pages are damaged would otherwise open as an empty department and fail every write without a cause.
namespace Integrity {
// True when the file is missing (a first start), not an SQLite file (Schema::prepare explains that), or
// whole. On false, error names the file and says what is wrong; nothing has been written to it.
bool check(const QString& path, QString* error);
// False when the program may read the file but not change it (a read-only file, folder or drive): the
// session then only shows. A missing file, or one another program holds, counts as writable here.
bool writable(const QString& path);
// The text said once at start for such a file.
extern const QString kReadOnlyText;
} // namespace Integrity
