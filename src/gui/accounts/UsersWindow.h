#pragma once
#include "core/accounts/AccountStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTableWidget;

// An administrator's list of the users who may log in: add one, give one a new password, make one an
// administrator or a 查看 user, remove one.
class UsersWindow : public QWidget {
    Q_OBJECT
public:
    explicit UsersWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    void reload(int selectId = 0);
    void rowChosen();
    // The user of the chosen row; nothing (after saying so) when no row is chosen.
    std::optional<UserAccount> chosen();
    void addUser();
    void resetPassword();
    void setRole();
    void removeUser();
    // Says how the change went and shows the list again; true when it was stored.
    bool finish(bool ok, const QString& done, int selectId);

    Database m_db{QStringLiteral("users")};
    AccountStore m_store{m_db};
    QString m_self;
    QList<UserAccount> m_rows;
    QTableWidget* m_grid;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QComboBox* m_role;
};
