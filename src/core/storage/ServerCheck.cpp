/*
 * Turns the text of a failed PostgreSQL connection into a message for the user, and makes one
 * trial connection to report what the server holds. connect opens its own Database named
 * "server-check" and tries the given password. It then asks the server for its version and for the
 * number of tables in the current schema. Failures at opening go through plainReason with the
 * settings parsed from the same location, so the message can name the user, database, host or root
 * certificate involved.
 */
#include "ServerCheck.h"

#include "Database.h"

namespace {
// Case-insensitive, so a phrase matches whatever capitals the driver or server uses.
bool has(const QString& text, const char* part) {
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}
} // namespace

namespace ServerCheck {
QString plainReason(const QString& driverText, const DatabaseSettings& s) {
    // libpq breaks its text into lines and indents its hints; one line reads better in a message box.
    const QString raw = driverText.simplified();
    // The program's own texts (a missing driver) are already in the user's words.
    if (!raw.isEmpty() && raw.at(0).unicode() >= 0x3000)
        return raw;
    // The tests run from the specific to the general, and the first match wins. "server
    // certificate for" is tried before the bare "certificate", which would otherwise also catch a
    // host-name mismatch. The broad network phrases come last, just before the fallback.
    QString plain;
    // libpq's words; the server's own words (FATAL: …) come in the server's language, English by default.
    if (has(raw, "password authentication failed"))
        plain = QStringLiteral("密码不正确：服务器没有接受用户“%1”的密码。").arg(s.user);
    else if (has(raw, "no password supplied"))
        plain = QStringLiteral("服务器要求输入用户“%1”的密码。").arg(s.user);
    else if (has(raw, "database \"") && has(raw, "does not exist"))
        plain = QStringLiteral(
                    "服务器上没有名为“%1”的数据库。请检查数据库名称，或请服务器管理员先建好这个数据库。")
                    .arg(s.name);
    else if (has(raw, "role \"") && has(raw, "does not exist"))
        plain = QStringLiteral("服务器上没有用户“%1”。请检查用户名。").arg(s.user);
    else if (has(raw, "does not support SSL"))
        plain = QStringLiteral("服务器不提供加密连接（TLS），而数据库设置要求加密（sslmode=%1）。"
                               "请服务器管理员在服务器上开启 TLS。")
                    .arg(s.sslmode);
    else if (has(raw, "root certificate file") || has(raw, "could not read root certificate"))
        plain = QStringLiteral("找不到或读不出用来检查服务器证书的根证书文件“%1”（sslrootcert）。")
                    .arg(s.sslrootcert);
    else if (has(raw, "does not match host name") || has(raw, "server certificate for"))
        plain = QStringLiteral("服务器证书上的名称与地址“%1”不符：连接到的可能不是本科室的服务器，"
                               "程序没有发送密码。请检查服务器地址，或请服务器管理员检查证书。")
                    .arg(s.host);
    else if (has(raw, "certificate verify failed") || has(raw, "certificate"))
        plain = QStringLiteral("服务器的证书无法用根证书“%1”验证：连接到的可能不是本科室的服务器，"
                               "程序没有发送密码。请服务器管理员检查证书。")
                    .arg(s.sslrootcert);
    else if (has(raw, "could not translate host name") || has(raw, "Name or service not known"))
        plain = QStringLiteral("找不到服务器“%1”。请检查服务器地址是否写对。").arg(s.host);
    else if (has(raw, "pg_hba.conf"))
        plain = QStringLiteral("服务器不允许从这台计算机连接，请服务器管理员在服务器上允许这台计算机。");
    else if (has(raw, "permission denied for database") || has(raw, "CONNECT privilege"))
        plain = QStringLiteral("用户“%1”没有使用数据库“%2”的权限。").arg(s.user, s.name);
    else if (has(raw, "too many") || has(raw, "remaining connection slots"))
        plain = QStringLiteral("服务器的连接数已满，请稍后再试。");
    else if (has(raw, "starting up") || has(raw, "shutting down"))
        plain = QStringLiteral("服务器正在启动或关闭，请稍后再试。");
    else if (has(raw, "Connection refused") || has(raw, "timeout expired") || has(raw, "could not connect") ||
             has(raw, "No route to host") || has(raw, "Network is unreachable") ||
             has(raw, "closed the connection") || has(raw, "Connection timed out") ||
             has(raw, "SSL SYSCALL") || has(raw, "SSL connection has been closed"))
        plain = QStringLiteral("连接不到服务器 %1:%2。服务器可能没有开机或没有运行 PostgreSQL，"
                               "地址或端口可能不对，也可能被防火墙挡住了。")
                    .arg(s.host)
                    .arg(s.port);
    else
        plain = QStringLiteral("没有连接上服务器。");
    // With driver text, the user's sentence comes first and the simplified driver text follows
    // after a newline and a label. With empty driver text, only the sentence is returned, which is
    // the fallback when nothing matched.
    return raw.isEmpty() ? plain : plain + QStringLiteral("\n详细信息：") + raw;
}

Result connect(const QString& location, const QString& password) {
    Result r;
    const DatabaseSettings s = DatabaseSettings::fromLocation(location);
    // A location without a server gets no connection attempt at all.
    if (!s.onServer()) {
        r.reason = QStringLiteral("没有选择服务器。");
        return r;
    }
    Database db(QStringLiteral("server-check"));
    // Set before open, since open is the attempt that uses it.
    db.tryPassword(password);
    if (!db.open(location)) {
        // needsPassword is read only after a failed open, so the caller can ask for a password as
        // well as show the reason.
        r.needsPassword = db.needsPassword();
        r.reason = plainReason(db.lastError(), s);
        return r;
    }
    // The connection is open, but either query can still fail. An empty version or an invalid
    // count is reported with the driver's last error as it stands, not through plainReason.
    r.version = db.value(QStringLiteral("SELECT current_setting('server_version')")).toString();
    const QVariant tables = db.value(QStringLiteral(
        "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"));
    if (r.version.isEmpty() || !tables.isValid()) {
        r.reason = QStringLiteral("连接上了服务器，但读不出数据库的内容：%1").arg(db.lastError());
        return r;
    }
    // Only tables in current_schema() are counted, so 0 means that schema is empty, whatever other
    // schemas hold.
    r.tables = tables.toInt();
    r.ok = true;
    return r;
}
} // namespace ServerCheck
