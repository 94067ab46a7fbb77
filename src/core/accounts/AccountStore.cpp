/*
 * Reads and changes user accounts, the unit name and each user's record of wrong logins in the
 * database behind m_db. Passwords are kept only as libsodium password hashes: matches checks one
 * and Schema::hashPassword makes one. setUnitName and the user-changing methods clear m_error
 * first, run their writes inside m_db.transaction, and on failure leave either their own reason or
 * the database's last error in m_error. Where a value was read earlier, the UPDATE compares it in
 * its WHERE clause, and a change count other than one counts as a conflict; m_changedElsewhere
 * marks refusals caused by another computer's change.
 */
#include "AccountStore.h"

#include "AccountRules.h"
#include "core/history/History.h"
#include "core/storage/Roles.h"
#include "core/storage/Schema.h"

#include <sodium.h>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Maps the flag to the role text that is stored in the table and shown in history lines.
QString roleText(bool administrator) {
    return administrator ? Roles::kAdministrator : Roles::kViewer;
}
} // namespace

// An empty stored hash never matches. Otherwise the result is true only when
// crypto_pwhash_str_verify accepts the password against the stored hash string, which is read as
// Latin-1.
bool AccountStore::matches(const QString& storedHash, const QString& password) {
    // sodium_init() may be called from several threads at once and does its work once.
    if (sodium_init() < 0)
        return false;
    const QByteArray hash = storedHash.toLatin1();
    QByteArray pw = password.toUtf8();
    const bool matched =
        !hash.isEmpty() && crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                                    static_cast<unsigned long long>(pw.size())) == 0;
    // The copy made for the hash is wiped, not left to the allocator.
    sodium_memzero(pw.data(), static_cast<size_t>(pw.size()));
    return matched;
}

// Pairs of ID and name in ID order, which is the list the login window shows.
QList<QPair<int, QString>> AccountStore::users() {
    QList<QPair<int, QString>> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,用户 FROM 用户名称及权限 ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

// Returns the account's stored name rather than a plain yes, so the caller learns which name
// logged in. An unknown ID and a wrong password both give nullopt.
std::optional<QString> AccountStore::verify(int userId, const QString& password) {
    const std::optional<StoredLogin> stored = storedLogin(userId);
    if (!stored || !matches(stored->hash, password))
        return std::nullopt;
    return stored->account.name;
}

std::optional<StoredLogin> AccountStore::storedLogin(int userId) {
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT ID,用户,权限,密码 FROM 用户名称及权限 WHERE ID=?"), {userId});
    if (!q.next())
        return std::nullopt;
    // The role column counts as administrator only when it equals Roles::kAdministrator exactly;
    // any other text reads as not administrator.
    return StoredLogin{UserAccount{q.value(0).toInt(), q.value(1).toString(),
                                   q.value(2).toString() == Roles::kAdministrator},
                       q.value(3).toString()};
}

QString AccountStore::unitName() {
    // A missing row gives an invalid value, which becomes an empty name.
    return m_db.value(QStringLiteral("SELECT 单位名称 FROM 单位名称 WHERE ID=1")).toString();
}

// shown is the name the user had on screen. When it is given, the update only takes effect if the
// stored name still equals it.
bool AccountStore::setUnitName(const QString& name, const std::optional<QString>& shown) {
    m_error.clear();
    m_changedElsewhere = false;
    const bool ok = m_db.transaction([&] {
        // When no shown name is passed, the old name is read inside the transaction, so the
        // history line's old value is the one the update replaced.
        const QString before = shown ? *shown : unitName();
        if (!m_db.exec(shown ? QStringLiteral("UPDATE 单位名称 SET 单位名称=? WHERE ID=1 AND 单位名称=?")
                             : QStringLiteral("UPDATE 单位名称 SET 单位名称=? WHERE ID=1"),
                       shown ? QVariantList{name, *shown} : QVariantList{name}))
            return false;
        // The row is delivered with the database; an update that touched nothing did not save the name.
        if (m_db.changes() != 1) {
            const QVariant now = m_db.value(QStringLiteral("SELECT 单位名称 FROM 单位名称 WHERE ID=1"));
            // Without a shown name, or when the row is gone, zero changes is a plain failure and
            // m_error later takes the database's last error. Only a shown name that no longer
            // matches is reported as changed elsewhere, with the current name given for the
            // screen.
            if (!shown || !now.isValid())
                return false;
            m_changedElsewhere = true;
            return refuse(
                QStringLiteral("单位名称刚被其他电脑改为“%1”，本次修改没有保存。已显示最新的单位名称，"
                               "请核对后再改。")
                    .arg(now.toString()));
        }
        const auto shownText = [](const QString& n) { return n.isEmpty() ? QStringLiteral("（空）") : n; };
        // The same name saved again is no change to keep.
        const QString change =
            before == name ? QString()
                           : QStringLiteral("单位名称：%1 → %2").arg(shownText(before), shownText(name));
        return History::record(m_db, {QStringLiteral("单位名称"), {}, {}, {}, change, {}});
    });
    // A reason set inside the body takes precedence; otherwise the database's error explains the
    // failure.
    if (!ok && m_error.isEmpty())
        m_error = m_db.lastError();
    return ok;
}

QList<UserAccount> AccountStore::accounts() {
    QList<UserAccount> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,用户,权限 FROM 用户名称及权限 ORDER BY ID"));
    while (q.next())
        out.append(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() == Roles::kAdministrator});
    return out;
}

std::optional<UserAccount> AccountStore::account(int userId) {
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT ID,用户,权限 FROM 用户名称及权限 WHERE ID=?"), {userId});
    if (!q.next())
        return std::nullopt;
    return UserAccount{q.value(0).toInt(), q.value(1).toString(),
                       q.value(2).toString() == Roles::kAdministrator};
}

std::optional<UserAccount> AccountStore::accountNamed(const QString& name) {
    const QVariant id =
        m_db.value(QStringLiteral("SELECT ID FROM 用户名称及权限 WHERE 用户=? ORDER BY ID"), {name});
    // If several rows share the name, ORDER BY ID makes the lowest ID the one returned.
    return id.isValid() ? account(id.toInt()) : std::nullopt;
}

bool AccountStore::usesInitialPassword(int userId) {
    const QVariant hash = m_db.value(QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID=?"), {userId});
    // True when the stored hash verifies against the initial password; a missing user gives false.
    return hash.isValid() && matches(hash.toString(), AccountRules::kInitialPassword);
}

// Sets the reason and returns false, so each refusal reads as one return statement.
bool AccountStore::refuse(const QString& why) {
    m_error = why;
    return false;
}

// A write that changes no value, made so the transaction holds the administrators' rows before
// administrators() counts them. When it fails, the calling change ends.
bool AccountStore::lockAdministrators() {
    return m_db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 权限=权限 WHERE 权限=?"),
                     {Roles::kAdministrator});
}

int AccountStore::administrators() {
    return m_db
        .value(QStringLiteral("SELECT count(*) FROM 用户名称及权限 WHERE 权限=?"), {Roles::kAdministrator})
        .toInt();
}

// The old hash is compared in the statement itself, so a change made meanwhile from another computer is
// not overwritten by one checked against the password it replaced.
bool AccountStore::storePassword(const UserAccount& user, const QString& hash, const QString& expectedOldHash,
                                 const QString& kind, const QString& change) {
    // An empty hash means hashing failed, so nothing is written and no transaction is opened.
    if (hash.isEmpty())
        return refuse(QStringLiteral("密码无法加密保存"));
    const bool ok = m_db.transaction([&] {
        // An empty expectedOldHash, as from resetPassword, overwrites whatever hash is stored.
        // Otherwise the old hash is added as the third bind for the extra placeholder.
        const QString sql = expectedOldHash.isEmpty()
                                ? QStringLiteral("UPDATE 用户名称及权限 SET 密码=? WHERE ID=?")
                                : QStringLiteral("UPDATE 用户名称及权限 SET 密码=? WHERE ID=? AND 密码=?");
        QVariantList binds{hash, user.id};
        if (!expectedOldHash.isEmpty())
            binds << expectedOldHash;
        if (!m_db.exec(sql, binds))
            return false;
        if (m_db.changes() != 1) {
            m_error = QStringLiteral("用户“%1”的密码已在别处修改，请重新输入").arg(user.name);
            return false;
        }
        // Returns the history write's result, so a failed record makes the whole change report
        // failure.
        return History::record(m_db, HistoryEntry{kind, {}, {}, user.name, change, {}});
    });
    if (!ok && m_error.isEmpty())
        m_error = m_db.lastError();
    return ok;
}

bool AccountStore::changePassword(int userId, const QString& oldPassword, const QString& newPassword,
                                  const QString& repeated) {
    m_error.clear();
    const std::optional<UserAccount> user = account(userId);
    if (!user)
        return refuse(QStringLiteral("没有这个用户"));
    // Read separately and passed on as the expected old hash, so the later UPDATE only takes
    // effect if nobody changed the password after this check.
    const QString oldHash =
        m_db.value(QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID=?"), {userId}).toString();
    if (!matches(oldHash, oldPassword))
        return refuse(QStringLiteral("原密码不正确"));
    if (const QString problem = AccountRules::newPasswordProblem(newPassword, repeated); !problem.isEmpty())
        return refuse(problem);
    // Checked after the rules, so a new password that also breaks a rule reports the rule instead.
    if (newPassword == oldPassword)
        return refuse(QStringLiteral("新密码与原密码相同"));
    return storePassword(*user, Schema::hashPassword(newPassword), oldHash, QStringLiteral("修改密码"),
                         QStringLiteral("用户“%1”修改了自己的密码").arg(user->name));
}

bool AccountStore::addUser(const QString& rawName, const QString& password, const QString& repeated,
                           bool administrator) {
    m_error.clear();
    const QString name = AccountRules::cleanUserName(rawName);
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入用户名称"));
    if (const QString problem = AccountRules::newPasswordProblem(password, repeated); !problem.isEmpty())
        return refuse(problem);
    // Hashed before the transaction opens; a hashing failure ends here with nothing written.
    const QString hash = Schema::hashPassword(password);
    if (hash.isEmpty())
        return refuse(QStringLiteral("密码无法加密保存"));
    const bool ok = m_db.transaction([&] {
        // Names tell users apart on the login window and in the change history; a name stored before
        // names were cleaned counts as the name it looks like.
        for (const UserAccount& other : accounts())
            if (AccountRules::cleanUserName(other.name) == name) {
                m_error = QStringLiteral("用户“%1”已经存在").arg(name);
                // The extra note is added when cleaning did more than trim the ends, for example
                // for a name typed with a zero-width space inside it.
                if (rawName.trimmed() != name)
                    m_error += QStringLiteral("（输入的名称中有看不见的字符或多余的空格，去掉后相同）");
                return false;
            }
        return m_db.exec(QStringLiteral("INSERT INTO 用户名称及权限 (用户,密码,权限) VALUES (?,?,?)"),
                         {name, hash, roleText(administrator)}) &&
               History::record(
                   m_db, HistoryEntry{QStringLiteral("用户管理"),
                                      {},
                                      {},
                                      name,
                                      QStringLiteral("新增用户“%1”（%2）").arg(name, roleText(administrator)),
                                      {}});
    });
    if (!ok && m_error.isEmpty())
        m_error = m_db.lastError();
    return ok;
}

bool AccountStore::resetPassword(int userId, const QString& password, const QString& repeated) {
    m_error.clear();
    const std::optional<UserAccount> user = account(userId);
    if (!user)
        return refuse(QStringLiteral("没有这个用户"));
    if (const QString problem = AccountRules::newPasswordProblem(password, repeated); !problem.isEmpty())
        return refuse(problem);
    // A reset needs no old password, so the empty expected hash lets the new hash overwrite any
    // stored one.
    return storePassword(*user, Schema::hashPassword(password), QString(), QStringLiteral("用户管理"),
                         QStringLiteral("重设用户“%1”的密码").arg(user->name));
}

bool AccountStore::setAdministrator(int userId, bool administrator) {
    m_error.clear();
    m_changedElsewhere = false;
    const bool ok = m_db.transaction([&] {
        const std::optional<UserAccount> user = account(userId);
        if (!user) {
            m_error = QStringLiteral("没有这个用户");
            return false;
        }
        // Asking for the role a user already has is refused as an error rather than treated as
        // success.
        if (user->administrator == administrator) {
            m_error = QStringLiteral("用户“%1”的权限已经是%2").arg(user->name, roleText(administrator));
            return false;
        }
        // Counted inside the write transaction, after the administrators' rows are locked, so two computers
        // cannot each demote one of the last two.
        if (!administrator && !lockAdministrators())
            return false;
        // Only a demotion can remove the last administrator. With one administrator left the count
        // is 1 and the change is refused.
        if (!administrator && administrators() <= 1) {
            m_error = QStringLiteral("“%1”是最后一个管理员，不能改为查看").arg(user->name);
            return false;
        }
        // The history row first: it checks that the one making the change is still an administrator, which
        // a user who demotes themselves is no longer once the role is written.
        if (!History::record(m_db, HistoryEntry{QStringLiteral("用户管理"),
                                                {},
                                                {},
                                                user->name,
                                                QStringLiteral("用户“%1”权限：%2 → %3")
                                                    .arg(user->name, roleText(user->administrator),
                                                         roleText(administrator)),
                                                {}}))
            return false;
        // The role read above is compared in the statement: one changed meanwhile is not written over.
        if (!m_db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 权限=? WHERE ID=? AND 权限=?"),
                       {roleText(administrator), userId, roleText(user->administrator)}))
            return false;
        // Zero rows changed means either the role or the user changed meanwhile; reading the row
        // again tells the two apart for the message.
        if (m_db.changes() != 1) {
            const std::optional<UserAccount> now = account(userId);
            m_changedElsewhere = true;
            m_error = now ? QStringLiteral("用户“%1”的权限刚被其他电脑改为%2，本次修改没有保存")
                                .arg(now->name, roleText(now->administrator))
                          : QStringLiteral("用户“%1”刚被其他电脑删除").arg(user->name);
            return false;
        }
        return true;
    });
    if (!ok && m_error.isEmpty())
        m_error = m_db.lastError();
    return ok;
}

bool AccountStore::removeUser(int userId) {
    m_error.clear();
    const bool ok = m_db.transaction([&] {
        const std::optional<UserAccount> user = account(userId);
        if (!user) {
            m_error = QStringLiteral("没有这个用户");
            return false;
        }
        // Removing a viewer skips the lock and the count, since only an administrator can be the
        // last one.
        if (user->administrator && !lockAdministrators())
            return false;
        if (user->administrator && administrators() <= 1) {
            m_error = QStringLiteral("“%1”是最后一个管理员，不能删除").arg(user->name);
            return false;
        }
        // The user's wrong-login record is deleted along with the account. The steps run in order
        // and stop at the first that fails.
        return m_db.exec(QStringLiteral("DELETE FROM 用户名称及权限 WHERE ID=?"), {userId}) &&
               m_db.exec(QStringLiteral("DELETE FROM 登录失败 WHERE 用户ID=?"), {userId}) &&
               History::record(
                   m_db,
                   HistoryEntry{
                       QStringLiteral("用户管理"),
                       {},
                       {},
                       user->name,
                       QStringLiteral("删除用户“%1”（%2）").arg(user->name, roleText(user->administrator)),
                       {}});
    });
    if (!ok && m_error.isEmpty())
        m_error = m_db.lastError();
    return ok;
}

LoginFailures AccountStore::failures(int userId) {
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT 连续次数,最后时间 FROM 登录失败 WHERE 用户ID=?"), {userId});
    // No row gives the default value, meaning no failures.
    if (!q.next())
        return {};
    // A stored time that does not parse with kTimeFormat becomes an invalid QDateTime, which
    // AccountRules::secondsLeft treats as no wait.
    return {q.value(0).toInt(), QDateTime::fromString(q.value(1).toString(), kTimeFormat)};
}

void AccountStore::recordFailure(int userId, const QDateTime& at) {
    // The first failure inserts a count of 1; later failures add one to the existing count and
    // replace the time. The result is ignored.
    static_cast<void>(m_db.exec(
        QStringLiteral(
            "INSERT INTO 登录失败 (用户ID,连续次数,最后时间) VALUES (?,1,?) "
            "ON CONFLICT(用户ID) DO UPDATE SET 连续次数=登录失败.连续次数+1, 最后时间=excluded.最后时间"),
        {userId, at.toString(kTimeFormat)}));
}

void AccountStore::clearFailures(int userId) {
    // Deletes the row so that failures() reads zero again; a failed delete is ignored.
    static_cast<void>(m_db.exec(QStringLiteral("DELETE FROM 登录失败 WHERE 用户ID=?"), {userId}));
}
