#pragma once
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
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;
    MainWindow* mainWindow() const { return m_main.get(); }

public slots:
    void loginCheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Database m_db{QStringLiteral("login")};
    QComboBox* m_users;
    QLineEdit* m_password;
    std::unique_ptr<MainWindow> m_main;
};
