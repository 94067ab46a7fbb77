#pragma once
#include "storage/AppContext.h"
#include "storage/Database.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class MainWindow;

class LoginWindow : public QWidget {
    Q_OBJECT
public:
    // The context names the database; the user who logs in is added to it for the main window.
    explicit LoginWindow(const AppContext& context, QWidget* parent = nullptr);
    ~LoginWindow() override;
    MainWindow* mainWindow() const { return m_main.get(); }

public slots:
    void loginCheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext m_context;
    Database m_db{QStringLiteral("login")};
    QComboBox* m_users;
    QLineEdit* m_password;
    std::unique_ptr<MainWindow> m_main;
};
