/*
 * Declares the duty-settings window and two of its pages. The window keeps its own Database, built
 * with the connection name "settings", and hands out its pages through plain getters that leave
 * ownership with the window. PostsPage and RotationPage each take a Database by reference and hold
 * their own MasterDataStore. RotationPage receives its list of posts from outside through
 * fillPosts.
 */
#pragma once
#include "MasterDataStore.h"
#include "storage/Database.h"

#include <QWidget>

class QTabWidget;
class PostsPage;
class RotationPage;
class SchedulePage;

// "值班相关设置": posts and fees, rotation orders and the automatic rota, on three pages.
class DutySettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DutySettingsWindow(QWidget* parent = nullptr);
    PostsPage* postsPage() const { return m_posts; }
    RotationPage* rotationPage() const { return m_rotation; }
    SchedulePage* schedulePage() const { return m_schedule; }

private:
    // Initialised in its declaration, before the constructor body runs, so it already exists when
    // the pages are built.
    Database m_db{QStringLiteral("settings")};
    QTabWidget* m_pages;
    PostsPage* m_posts;
    RotationPage* m_rotation;
    SchedulePage* m_schedule;
};

class CellGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class PostsPage : public QWidget {
    Q_OBJECT
public:
    PostsPage(Database& db, QWidget* parent = nullptr);
    void fillGrid();

private:
    void loadEditor();
    void modify();
    MasterDataStore m_store;
    CellGrid* m_grid;
    QCheckBox* m_enabledOnly;
    QLineEdit* m_name;
    QLineEdit* m_fee;
    QLineEdit* m_bonus;
    QCheckBox* m_enabled;
    QPlainTextEdit* m_notes;
};

class RotationPage : public QWidget {
    Q_OBJECT
public:
    RotationPage(Database& db, QWidget* parent = nullptr);
    void fillPosts(const QList<PostRecord>& posts);
    void showOrder();

private:
    void nameChosen(const QString& name, const QVariant& id);
    void save();
    MasterDataStore m_store;
    QComboBox* m_post;
    CellGrid* m_grid;
    QPlainTextEdit* m_order;
};
