#pragma once
#include <QString>

// A look at the database file before anything else touches it. A file whose header is intact but whose
// pages are damaged would otherwise open as an empty department and fail every write without a cause.
namespace Integrity {
// True when the file is missing (a first start), not an SQLite file (Schema::prepare explains that), or
// whole. On false, error names the file and says what is wrong; nothing has been written to it.
bool check(const QString& path, QString* error);
} // namespace Integrity
