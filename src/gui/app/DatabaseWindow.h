#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/DatabaseSettings.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 数据库连接: where this data folder keeps its data (the local file or the department's PostgreSQL server),
// a test of the server, moving the local data onto the server and taking the server's data home as a file.
// The settings take effect at the next start; the password typed here is used for this window's tries
// only and never saved.
class DatabaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    DatabaseSettings fromFields() const;
    void showSettings(const DatabaseSettings& settings);
    void engineChosen();
    void testConnection();
    void save();
    void migrate();
    void exportFile();
    // The fields as a server the user means; false (and the user told why) when they are not one.
    bool serverFromFields(DatabaseSettings* server);

    AppContext m_context;
    bool m_runningOnServer = false;
    QRadioButton* m_local;
    QRadioButton* m_server;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_name;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_test;
    QLabel* m_problem;
    // The settings the window was opened with: those it has no field for (TLS, the read-only account) are
    // written back as they were.
    DatabaseSettings m_shown;
};
