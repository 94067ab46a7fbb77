/*
 * Login users and the unit name, read and written through the shared Database. verify checks a
 * password against the stored libsodium hash string. setUnitName updates the unit name and writes
 * the old and new names to the history in one transaction, so both are kept or both are dropped.
 */
#include "AccountStore.h"

#include "History.h"

#include <sodium.h>

QList<QPair<int, QString>> AccountStore::users() {
    QList<QPair<int, QString>> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,用户 FROM 用户名称及权限 ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

std::optional<QString> AccountStore::verify(int userId, const QString& password) {
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT 密码,用户 FROM 用户名称及权限 WHERE ID=?"), {userId});
    // An unknown ID and a libsodium start that fails both look like a wrong password to the
    // caller.
    if (!q.next() || sodium_init() < 0)
        return std::nullopt;
    const QByteArray hash = q.value(0).toString().toLatin1();
    const QByteArray pw = password.toUtf8();
    // An empty stored hash never matches, whatever password is given.
    if (hash.isEmpty() || crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                                   static_cast<unsigned long long>(pw.size())) != 0)
        return std::nullopt;
    return q.value(1).toString();
}

QString AccountStore::unitName() {
    return m_db.value(QStringLiteral("SELECT 单位名称 FROM 单位名称 WHERE ID=1")).toString();
}

bool AccountStore::setUnitName(const QString& name) {
    return m_db.transaction([&] {
        const QString before = unitName();
        if (!m_db.exec(QStringLiteral("UPDATE 单位名称 SET 单位名称=? WHERE ID=1"), {name}))
            return false;
        // The row is delivered with the database; an update that touched nothing did not save the name.
        if (m_db.value(QStringLiteral("SELECT count(*) FROM 单位名称 WHERE ID=1 AND 单位名称=?"), {name})
                .toInt() != 1)
            return false;
        // An empty name is shown with a placeholder so the history line always shows both sides of
        // the change.
        const auto shown = [](const QString& n) { return n.isEmpty() ? QStringLiteral("（空）") : n; };
        const QString change = QStringLiteral("单位名称：%1 → %2").arg(shown(before), shown(name));
        return History::record(m_db, {QStringLiteral("单位名称"), {}, {}, {}, change, {}});
    });
}
