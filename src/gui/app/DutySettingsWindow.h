#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QWidget>

class QTabWidget;
class PostsPage;
class RotationPage;
class SchedulePage;

// "值班相关设置": posts and fees, rotation orders and the automatic rota, on three pages.
class DutySettingsWindow : public QWidget {
    Q_OBJECT
public:
    enum Page { PostsTab = 0, RotationTab = 1, ScheduleTab = 2 };

    DutySettingsWindow(const AppContext& context, const QString& title, Page page, QWidget* parent = nullptr);
    PostsPage* postsPage() const { return m_posts; }
    RotationPage* rotationPage() const { return m_rotation; }
    SchedulePage* schedulePage() const { return m_schedule; }

private:
    Database m_db{QStringLiteral("settings")};
    QTabWidget* m_pages;
    PostsPage* m_posts;
    RotationPage* m_rotation;
    SchedulePage* m_schedule;
};
