/*
 * Turns database settings into the location string Database::open takes and back again, names a
 * location for messages, checks settings before use, and reads and writes database.ini. location()
 * and fromLocation() are a pair: location() leaves out every value that is empty or equals its
 * default, and fromLocation() then keeps the struct's defaults for those, so a round trip gives
 * equal settings. DatabaseSettingsFile::read runs the same problem() check as any other settings,
 * so a faulty file falls back to the local file with a message instead of giving half-filled
 * server settings.
 */
#include "DatabaseSettings.h"

#include "IniFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kScheme = QStringLiteral("postgresql");
const QString kSection = QStringLiteral("database");
const QString kDefaultSslMode = QStringLiteral("prefer");
const QStringList kSslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
} // namespace

QString DatabaseSettings::location(const QString& localFile) const {
    if (!onServer())
        return localFile;
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + name);
    QUrlQuery query;
    // prefer is left out because fromLocation keeps the struct's default when sslmode is absent.
    if (sslmode != kDefaultSslMode)
        query.addQueryItem(QStringLiteral("sslmode"), QString::fromLatin1(QUrl::toPercentEncoding(sslmode)));
    if (!sslrootcert.isEmpty())
        query.addQueryItem(QStringLiteral("sslrootcert"),
                           QString::fromLatin1(QUrl::toPercentEncoding(sslrootcert)));
    if (!readonlyUser.isEmpty())
        query.addQueryItem(QStringLiteral("readonly_user"),
                           QString::fromLatin1(QUrl::toPercentEncoding(readonlyUser)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

bool DatabaseSettings::isServerLocation(const QString& location) {
    // Only the scheme prefix decides, case-sensitively; anything else, an empty string included,
    // counts as a file path.
    return location.startsWith(kScheme + QStringLiteral("://"));
}

DatabaseSettings DatabaseSettings::fromLocation(const QString& location) {
    DatabaseSettings s;
    if (!isServerLocation(location))
        return s;
    // The port is 5432 when the URL names none, and the name is the path without its leading
    // slash; absent sslrootcert and readonly_user read as empty.
    const QUrl url(location, QUrl::StrictMode);
    s.engine = Engine::Postgres;
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    s.name = url.path().mid(1);
    const QUrlQuery query(url);
    const auto item = [&query](const QString& key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    // Checked first so that an absent sslmode keeps the default prefer instead of becoming empty,
    // which problem() would reject.
    if (query.hasQueryItem(QStringLiteral("sslmode")))
        s.sslmode = item(QStringLiteral("sslmode"));
    s.sslrootcert = item(QStringLiteral("sslrootcert"));
    s.readonlyUser = item(QStringLiteral("readonly_user"));
    return s;
}

QString DatabaseSettings::describe(const QString& location) {
    if (!isServerLocation(location))
        return QStringLiteral("数据库文件“%1”").arg(QDir::toNativeSeparators(location));
    const DatabaseSettings s = fromLocation(location);
    // For example, "服务器 db:5432 上的数据库“zbgl”".
    return QStringLiteral("服务器 %1:%2 上的数据库“%3”").arg(s.host).arg(s.port).arg(s.name);
}

// Checks run in order and only the first failing one is reported, so the user is told one thing at
// a time; a file location has nothing to check.
QString DatabaseSettings::problem() const {
    if (!onServer())
        return {};
    if (host.trimmed().isEmpty())
        return QStringLiteral("请填写服务器地址。");
    if (port < 1 || port > 65535)
        return QStringLiteral("端口应为 1 到 65535 之间的数字。");
    if (name.trimmed().isEmpty())
        return QStringLiteral("请填写数据库名称。");
    if (user.trimmed().isEmpty())
        return QStringLiteral("请填写登录服务器的用户名。");
    if (!kSslModes.contains(sslmode))
        return QStringLiteral("sslmode=%1 无法识别（应为 disable、allow、prefer、require、verify-ca 或 "
                              "verify-full）。")
            .arg(sslmode);
    // verify-ca and verify-full both check the server's certificate, so both need the root
    // certificate file.
    if (sslmode.startsWith(QStringLiteral("verify")) && sslrootcert.trimmed().isEmpty())
        return QStringLiteral("sslmode=%1 要检查服务器的证书，请用 sslrootcert 指明签发它的根证书文件。")
            .arg(sslmode);
    return {};
}

namespace DatabaseSettingsFile {
// Every way of giving up returns the default-constructed s, which means the local file. *problem
// is cleared first, so it is empty whenever nothing went wrong; a missing file is not a problem.
// The engine is compared lowercased, so "PostgreSQL" is accepted.
DatabaseSettings read(const QString& iniPath, QString* problem) {
    problem->clear();
    DatabaseSettings s;
    if (!QFileInfo::exists(iniPath))
        return s;
    const IniFile ini(iniPath);
    // Read as empty, such a file would send a department that works on a server to an empty local file.
    if (!ini.readable()) {
        *problem = QStringLiteral("数据库设置文件“%1”无法读取：它不是UTF-8文本（例如用GBK编码保存了中文），"
                                  "或大于1MB。请用记事本以UTF-8编码另存该文件，或在“数据库连接”中重新设置。")
                       .arg(QDir::toNativeSeparators(iniPath));
        return s;
    }
    const QString engine = ini.read(kSection, QStringLiteral("engine")).toLower();
    if (engine.isEmpty() || engine == QStringLiteral("sqlite"))
        return s;
    const QString where = QDir::toNativeSeparators(iniPath);
    if (engine != QStringLiteral("postgresql")) {
        *problem = QStringLiteral("数据库设置文件“%1”中的 engine=%2 无法识别（应为 sqlite 或 postgresql）。")
                       .arg(where, engine);
        return s;
    }
    DatabaseSettings server;
    server.engine = DatabaseSettings::Engine::Postgres;
    if (const QString host = ini.read(kSection, QStringLiteral("host")); !host.isEmpty())
        server.host = host;
    if (const QString port = ini.read(kSection, QStringLiteral("port")); !port.isEmpty()) {
        bool ok = false;
        server.port = port.toInt(&ok);
        // A port that is no number, such as "54x2", becomes 0, so problem() rejects it as out of
        // range instead of 5432 being kept unnoticed.
        if (!ok)
            server.port = 0;
    }
    if (const QString name = ini.read(kSection, QStringLiteral("name")); !name.isEmpty())
        server.name = name;
    server.user = ini.read(kSection, QStringLiteral("user"));
    if (const QString mode = ini.read(kSection, QStringLiteral("sslmode")); !mode.isEmpty())
        server.sslmode = mode.toLower();
    server.sslrootcert = ini.read(kSection, QStringLiteral("sslrootcert"));
    server.readonlyUser = ini.read(kSection, QStringLiteral("readonly_user"));
    if (const QString wrong = server.problem(); !wrong.isEmpty()) {
        *problem = QStringLiteral("数据库设置文件“%1”不完整：%2").arg(where, wrong);
        return s;
    }
    return server;
}

// Writes only what read needs: local-file settings give just engine=sqlite, and each optional key
// appears only when it differs from its default, so reading the file back gives the same settings.
// Lines end in CR LF.
bool write(const QString& iniPath, const DatabaseSettings& settings, QString* error) {
    QString text = QStringLiteral("[database]\r\nengine=%1\r\n")
                       .arg(settings.onServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    if (settings.onServer())
        text += QStringLiteral("host=%1\r\nport=%2\r\nname=%3\r\nuser=%4\r\n")
                    .arg(settings.host.trimmed())
                    .arg(settings.port)
                    .arg(settings.name.trimmed(), settings.user.trimmed());
    if (settings.onServer() && settings.sslmode != kDefaultSslMode)
        text += QStringLiteral("sslmode=%1\r\n").arg(settings.sslmode);
    if (settings.onServer() && !settings.sslrootcert.isEmpty())
        text += QStringLiteral("sslrootcert=%1\r\n").arg(settings.sslrootcert);
    if (settings.onServer() && !settings.readonlyUser.isEmpty())
        text += QStringLiteral("readonly_user=%1\r\n").arg(settings.readonlyUser.trimmed());
    // Only SafeFile's Written result counts as success; the text is stored as UTF-8, which read
    // requires.
    return SafeFile::write(iniPath, text.toUtf8(), error) == SafeFile::Result::Written;
}
} // namespace DatabaseSettingsFile
