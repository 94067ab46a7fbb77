#pragma once
#include "core/storage/Database.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <optional>

struct UserAccount {
    int id = 0;
    QString name;
    bool administrator = false;
};

// What a login checks a typed password against: read in one go, so that the slow comparison can run away
// from the database (on another thread) while the user's session is prepared.
struct StoredLogin {
    UserAccount account;
    QString hash;
};

// A run of wrong passwords of one user, kept in the file so that starting the program again does not
// clear it.
struct LoginFailures {
    int inARow = 0;
    QDateTime last;
};

// Login users, their passwords and roles, and the unit name: the little the shell itself reads and writes.
// Every change of a user is written with its change-history row in one transaction; a refused change
// leaves lastError() saying why.
class AccountStore {
public:
    explicit AccountStore(Database& db) : m_db(db) {}
    QList<QPair<int, QString>> users();
    QList<UserAccount> accounts();
    std::optional<UserAccount> account(int userId);
    std::optional<UserAccount> accountNamed(const QString& name);
    // The user's name when the password matches the stored hash; nothing for a wrong password or unknown ID.
    std::optional<QString> verify(int userId, const QString& password);
    // The account and its stored hash; nothing for an unknown ID.
    std::optional<StoredLogin> storedLogin(int userId);
    // True when the password matches a stored hash. Touches no database: safe on any thread. Takes tens of
    // milliseconds by design (the hash's parameters are in Schema.cpp).
    static bool matches(const QString& storedHash, const QString& password);
    // True while the user still logs in with the password every new database starts with.
    bool usesInitialPassword(int userId);
    QString unitName();
    // With shown given (the name the window read), the name is written only while it is still stored,
    // compared in the statement itself: a name saved meanwhile on another computer is refused
    // (changedElsewhere(), lastError() naming it) rather than overwritten.
    [[nodiscard]] bool setUnitName(const QString& name, const std::optional<QString>& shown = std::nullopt);
    bool changedElsewhere() const { return m_changedElsewhere; }

    // The user's own change: refused when the old password is wrong or the new one breaks the rules.
    [[nodiscard]] bool changePassword(int userId, const QString& oldPassword, const QString& newPassword,
                                      const QString& repeated);
    // An administrator's changes to the accounts. The last administrator is never demoted or removed.
    [[nodiscard]] bool addUser(const QString& name, const QString& password, const QString& repeated,
                               bool administrator);
    [[nodiscard]] bool resetPassword(int userId, const QString& password, const QString& repeated);
    [[nodiscard]] bool setAdministrator(int userId, bool administrator);
    [[nodiscard]] bool removeUser(int userId);

    // The login throttle's count; a failure to store it is not the login's business and is not reported.
    LoginFailures failures(int userId);
    void recordFailure(int userId, const QDateTime& at);
    void clearFailures(int userId);

    QString lastError() const { return m_error; }

private:
    bool refuse(const QString& why);
    bool storePassword(const UserAccount& user, const QString& hash, const QString& expectedOldHash,
                       const QString& kind, const QString& change);
    int administrators();
    // Takes the row locks of every administrator, so that two computers that each demote or remove one of
    // the last two wait for each other and the second counts what the first left.
    bool lockAdministrators();
    Database& m_db;
    QString m_error;
    bool m_changedElsewhere = false;
};
