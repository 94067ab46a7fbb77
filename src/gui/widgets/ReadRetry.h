#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QString>
#include <functional>

// A window's first reads, run until they succeed or the user gives up. A failed open or read (the server
// away, the file held by another program) reads as no rows; shown as it is, it would look like a department
// without staff, duties or money. Instead the user is told why, and may try again.
namespace ReadRetry {
// Runs reads, opening the connection first while it is not open. When the open or any read fails, the user
// is shown what could not be read and why, and asked whether to try again (open and reads run again).
// False when the user gave up: what the reads filled is not the data, and the window shows nothing of it.
bool run(Database& db, const AppContext& context, const QString& what, const std::function<void()>& reads);
// The question asked after a failure; %1 what could not be read, %2 the reason.
extern const QString kFailed;
} // namespace ReadRetry
