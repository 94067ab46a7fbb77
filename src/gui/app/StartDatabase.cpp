/*
 * Decides at start whether the program runs on the local data file or on the server named by the
 * settings file. choose() first narrows the rights on the data folder's files, then reads the
 * settings. It tries the server without a password, asks for one at most kPasswordTries times, and
 * prepares the schema. Each failure goes through offerLocal, which yields either the local file or
 * an empty Choice meaning "do not start". prepareLocal() checks and prepares the local file, and
 * whereText() builds the label naming the location.
 */
#include "StartDatabase.h"

#include "core/backup/LocalFiles.h"
#include "core/storage/Database.h"
#include "core/storage/Integrity.h"
#include "core/storage/Schema.h"
#include "core/storage/ServerCheck.h"
#include "gui/widgets/MessageBox.h"

#include <QFileInfo>

namespace {
const QString kBadSettings = QStringLiteral("%1\n\n是否改用本机数据文件启动？\n"
                                            "选择“否”退出程序，数据库设置文件不会被改动。");
const QString kServerFailed = QStringLiteral(
    "无法使用%1：\n%2\n\n是否改用本机数据文件启动？\n"
    "注意：本机数据文件中的数据与服务器上的数据是分开的，在本机上所做的修改不会出现在服务器上。\n"
    "选择“否”退出程序，可以稍后再试。");
const QString kNoPassword = QStringLiteral("没有输入密码。");

// A local choice always has onServer false; the path is the local file unchanged.
StartDatabase::Choice local(const QString& localFile) {
    return {localFile, false};
}

// 是 falls back to the local file; 否 returns an empty location, which the caller takes as "do not
// start".
StartDatabase::Choice offerLocal(const QString& text, const QString& localFile) {
    if (MessageBox::warningQuestion(text))
        return local(localFile);
    return {};
}
} // namespace

namespace StartDatabase {
Choice choose(const QString& iniPath, const QString& localFile, const PasswordPrompt& askPassword) {
    LocalFiles::makePrivate(localFile, QFileInfo(iniPath).absolutePath());
    QString problem;
    const DatabaseSettings settings = DatabaseSettingsFile::read(iniPath, &problem);
    // Any problem text means the settings could not be used, whatever `settings` holds, so the
    // user is asked about falling back.
    if (!problem.isEmpty())
        return offerLocal(kBadSettings.arg(problem), localFile);
    if (!settings.onServer())
        return local(localFile);

    const QString location = settings.location(localFile);
    const QString where = DatabaseSettings::describe(location);
    // First as the computer is set up (PGPASSWORD, ~/.pgpass); the user is asked only when that is not
    // enough.
    ServerCheck::Result check = ServerCheck::connect(location);
    // The loop runs only while the last attempt failed because a password was wanted. If every
    // password is wrong, the sequence is: connect, ask with an empty why, connect, ask with the
    // first line of the error, connect, ask, connect. The loop then ends with check.ok false.
    for (int tries = 0; !check.ok && check.needsPassword && tries < kPasswordTries; ++tries) {
        const std::optional<QString> password =
            askPassword ? askPassword(settings,
                                      tries == 0 ? QString() : check.reason.section(QLatin1Char('\n'), 0, 0))
                        : std::nullopt;
        if (!password) {
            // The error text is replaced so the message says that no password was given, not the
            // server's last complaint.
            check.reason = kNoPassword;
            break;
        }
        // The typed password is registered with Database for this location, and then the
        // connection is tried again.
        Database::setServerPassword(location, *password);
        check = ServerCheck::connect(location);
    }
    if (!check.ok)
        return offerLocal(kServerFailed.arg(where, check.reason), localFile);
    QString error;
    // A schema that cannot be created or upgraded is offered the same local fallback as a failed
    // connection.
    if (!Schema::prepare(location, &error))
        return offerLocal(kServerFailed.arg(where, error), localFile);
    return {location, true};
}

QString prepareLocal(const QString& localFile) {
    if (const QString problem = LocalFiles::startProblem(localFile); !problem.isEmpty())
        return problem;
    QString error;
    // Schema::prepare runs only when the integrity check passed. Whichever step fails leaves its
    // text in `error`, which is returned; success returns an empty string.
    return Integrity::check(localFile, &error) && Schema::prepare(localFile, &error) ? QString() : error;
}

QString whereText(const QString& location) {
    if (!DatabaseSettings::isServerLocation(location))
        return QStringLiteral("数据库：本机数据文件");
    const DatabaseSettings s = DatabaseSettings::fromLocation(location);
    return QStringLiteral("数据库：服务器 %1:%2/%3").arg(s.host).arg(s.port).arg(s.name);
}
} // namespace StartDatabase
