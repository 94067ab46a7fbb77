#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <future>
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
    // What the start-up's checks of the data file found: the context to connect to, or why the file
    // cannot be used.
    struct Prepared {
        QString error;
        AppContext context;
    };
    // The window is on screen while `prepare` checks the data file on a second thread; the window connects
    // once it passed. A file it refuses is said and the window closes (refused()); a login asked for
    // before the check ended waits for it, so no one logs in to a file that was not checked.
    void connectWhenPrepared(std::function<Prepared()> prepare);
    ~LoginWindow() override;
    MainWindow* mainWindow() const { return m_main.get(); }
    // The time the wrong-password waits are measured by; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

public slots:
    void loginCheck();

signals:
    // The data file was refused at the start; the user has been told why.
    void refused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    void fillUsers();
    // Takes the result of the file's check, waiting for it while it runs. False: there is no usable file.
    bool finishPreparing();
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
    enum class Start { Connected, Preparing, Refused };
    Start m_start = Start::Connected;
    std::future<Prepared> m_prepared;
};
