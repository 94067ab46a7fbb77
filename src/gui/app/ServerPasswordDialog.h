#pragma once
#include "core/storage/DatabaseSettings.h"

#include <QDialog>
#include <optional>

class QLineEdit;

// Asks at start for the password of the department's server. The password is handed back to the caller
// only; the dialog keeps it nowhere and nothing writes it to a file.
class ServerPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `why` says what went wrong with the previous try; empty on the first ask.
    ServerPasswordDialog(const DatabaseSettings& server, const QString& why, QWidget* parent = nullptr);
    QString password() const;
    // Shows the dialog and waits for the user; nullopt when they cancelled.
    static std::optional<QString> ask(const DatabaseSettings& server, const QString& why);

private:
    QLineEdit* m_password;
};
