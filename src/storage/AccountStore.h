#pragma once
#include "Database.h"

#include <QList>
#include <QPair>
#include <optional>

// Login users and the unit name: the little the shell itself reads and writes.
class AccountStore {
public:
    explicit AccountStore(Database& db) : m_db(db) {}
    QList<QPair<int, QString>> users();
    // The user's name when the password matches the stored hash; nothing for a wrong password or unknown ID.
    std::optional<QString> verify(int userId, const QString& password);
    QString unitName();
    bool setUnitName(const QString& name);

private:
    Database& m_db;
};
