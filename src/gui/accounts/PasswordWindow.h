#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QWidget>

class QLineEdit;

// The logged-in user changes their own password: the old one, the new one twice.
class PasswordWindow : public QWidget {
    Q_OBJECT
public:
    explicit PasswordWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    void save();

    Database m_db{QStringLiteral("password")};
    QString m_user;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
};
