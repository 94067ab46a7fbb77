#pragma once
#include "core/storage/DatabaseSettings.h"

#include <QString>
#include <functional>
#include <optional>

// Where a start of the program keeps its data, decided before the login window opens: the local file, or
// the server database.ini names. The server's password is asked for when the server wants one, and when the
// server cannot be used the user chooses between the local file and no start at all. Nothing is written on
// the way: not database.ini, not the local file (main() prepares that one once it is chosen). Only the
// rights on the data folder's files are narrowed to their owner first (LocalFiles::makePrivate).
namespace StartDatabase {
struct Choice {
    QString location; // empty: the user chose not to start
    bool onServer = false;
};
// Asks for the server's password; `why` is empty on the first ask and says what went wrong with the
// previous one after that. nullopt: the user gave up.
using PasswordPrompt =
    std::function<std::optional<QString>(const DatabaseSettings& server, const QString& why)>;
constexpr int kPasswordTries = 3;
// On a server the schema is created or brought up to date before the choice is returned.
Choice choose(const QString& iniPath, const QString& localFile, const PasswordPrompt& askPassword);
// The local file made ready for a start: refused (the text names it) when it is empty or a link to
// nothing, checked for damage, then created or brought up to this program's version. Empty when it can be
// used. Runs on the start's second thread: it shows nothing.
QString prepareLocal(const QString& localFile);
// "数据库：服务器 host:port/name" or "数据库：本机数据文件", for the login and main windows.
QString whereText(const QString& location);
} // namespace StartDatabase
