#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindow;

class LoginWindow : public QWidget {
    Q_OBJECT
public:
    // The context names the database; the user who logs in is added to it for the main window.
    explicit LoginWindow(const AppContext& context, QWidget* parent = nullptr);
    // Only the window's controls, with no database yet: built while the file is still being checked.
    explicit LoginWindow(QWidget* parent = nullptr);
    // Opens the database the context names and lists its users.
    void connectTo(const AppContext& context);
    ~LoginWindow() override;
    MainWindow* mainWindow() const { return m_main.get(); }
    // The time the wrong-password waits are measured by; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

public slots:
    void loginCheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    void fillUsers();
    void showMain(std::unique_ptr<MainWindow> main);
    // Closes the main window and every connection of the session, puts the chosen backup in place and
    // opens the main window again on what is then in the file.
    void restoreFrom(const QString& file);

    AppContext m_context;
    std::unique_ptr<Database> m_db;
    std::function<QDateTime()> m_now;
    QLabel* m_where;
    QComboBox* m_users;
    QLineEdit* m_password;
    std::unique_ptr<MainWindow> m_main;
};
