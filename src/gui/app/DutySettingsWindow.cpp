#include "DutySettingsWindow.h"

#include "core/masterdata/MasterDataStore.h"
#include "gui/masterdata/PostsPage.h"
#include "gui/masterdata/RotationPage.h"
#include "gui/scheduling/SchedulePage.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

DutySettingsWindow::DutySettingsWindow(const AppContext& context, const QString& titleText, Page page,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DutySettingsWindow"));
    setWindowIcon(Widgets::appIcon());
    // 32 pixels wider than the first layout, so that the posts page's pattern column shows every heading
    // whole; a longer text or a month of days makes the window grow beyond that.
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QString());
    QLabel* title = frame.title;
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("高级选择夹2"));
    frame.body->addWidget(m_pages, 1);
    // The pages take the session's role from the connection, which is opened before them (saying why when
    // it cannot be).
    const QString what = QStringLiteral("值班岗位和值班顺序");
    const bool opened = ReadRetry::run(m_db, context, what, [] {});
    m_posts = new PostsPage(m_db);
    m_rotation = new RotationPage(m_db);
    m_schedule = new SchedulePage(m_db, context);
    m_pages->addTab(m_posts, QStringLiteral("岗位及费用设置"));
    m_pages->addTab(m_rotation, QStringLiteral("值班顺序设置"));
    m_pages->addTab(m_schedule, QStringLiteral("电脑自动排班"));
    resize(638, 391);

    // The pages' first reads share one read transaction. Unread, the pages would show no posts and the
    // scheduling page would say a post has no order.
    const bool read = opened && ReadRetry::run(m_db, context, what, [this] {
                          m_db.readTogether([this] {
                              const QList<PostRecord> enabled = MasterDataStore(m_db).posts(true);
                              m_schedule->fillChoices(enabled);
                              m_posts->fillGrid();
                              m_rotation->fillPosts(enabled);
                          });
                      });
    if (!read) {
        m_schedule->fillChoices({});
        m_rotation->fillPosts({});
        m_pages->setEnabled(false);
    }
    title->setText(titleText);
    setWindowTitle(titleText);
    m_pages->setCurrentIndex(std::clamp(static_cast<int>(page), 0, m_pages->count() - 1));
}
