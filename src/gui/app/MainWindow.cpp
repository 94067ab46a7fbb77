#include "MainWindow.h"

#include "AppWindows.h"
#include "DatabaseWindow.h"
#include "FirstStepsPanel.h"
#include "HelpText.h"
#include "StartDatabase.h"
#include "core/accounts/AccountStore.h"
#include "core/masterdata/HolidayStore.h"
#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "core/storage/NumberText.h"
#include "core/storage/Paths.h"
#include "gui/backup/BackupDialogs.h"
#include "gui/money/BonusPage.h"
#include "gui/money/FairnessPage.h"
#include "gui/money/FeePage.h"
#include "gui/money/PersonDutiesPage.h"
#include "gui/scheduling/MonthSheetPage.h"
#include "gui/scheduling/RecordsPage.h"
#include "gui/scheduling/RestRulesWindow.h"
#include "gui/scheduling/TodayTable.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Pictures.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

namespace {
const QString kTrayTip = QStringLiteral("朔岚值班管理助手1.0版");
const QString kExitQuestion = QStringLiteral("你是否真的退出值班管理助手？");
const QString kUnitPrefix = QStringLiteral("使用单位:");
const QString kUnitSaved = QStringLiteral("单位名称设置成功!");
const QString kUnitFailed = QStringLiteral("单位名称设置失败!");
const QString kNowViewOnly = QStringLiteral(
    "你的权限已被改为“查看”（可能是其他管理员在别的电脑上修改的）。从现在起本程序只能查看，不能再修改数据；"
    "如需修改，请让管理员恢复你的权限后重新登录。");
// Checking once a minute turns the date over shortly after midnight, also after the computer slept.
const int kDayCheckMs = 60 * 1000;
const QSize kMenuIconSize(24, 24);

const char* const kFrameNames[8] = {"标签_上左", "标签_上中", "标签_上右", "标签_左中",
                                    "标签_右中", "标签_下左", "标签_下中", "标签_下右"};
const char* const kFramePictures[8] = {":/top_left.png", ":/top_mid.jpg", ":/top_right.jpg", ":/side.jpg",
                                       ":/side.jpg",     ":/bottom.jpg",  ":/bottom.jpg",    ":/bottom.jpg"};

void styleTitle(QLabel* title) {
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#1f5a94;background:#dbe8f5;"));
}

// The style picture a navigation entry shows, kept in the entry until the entry is first shown.
constexpr int kIconRole = Qt::UserRole + 1;
// The row of MainWindow::kEntries a navigation entry stands for.
constexpr int kEntryRole = Qt::UserRole + 2;
// The MainWindow::Group a body of the roll-up menu belongs to.
const char* const kGroupProperty = "navigationGroup";

// Where the control whose position is kept in the settings section goes inside a picture of that size.
QPoint savedPosition(const QString& section, const QSize& picture) {
    return QPoint(savedPositionInside(NumberText::numberOf(readSetting(section, QStringLiteral("zb"))),
                                      picture.width()),
                  savedPositionInside(NumberText::numberOf(readSetting(section, QStringLiteral("db"))),
                                      picture.height()));
}
} // namespace

struct MainWindow::NavGroup {
    Group group;
    const char* caption;
    // What opening the group shows; none for a group that changes nothing.
    void (*opened)(MainWindow&);
};

struct MainWindow::NavEntry {
    Group group;
    const char* text;
    QStyle::StandardPixmap icon;
    void (*action)(MainWindow&);
};

struct MainWindow::PageSpec {
    Page page;
    // Never shown (the tab bar is hidden): the captions name the pages for tools.
    const char* caption;
    // Builds the page the first time it is shown; none for the pages the window is built with.
    QWidget* (*build)(MainWindow&);
};

// The roll-up menu's groups, in the order the menu shows them.
const MainWindow::NavGroup MainWindow::kGroups[GroupCount] = {
    {SettingsGroup, "基础设置", [](MainWindow& w) { w.showPage(HomeTab); }},
    {RecordsGroup, "值班记录",
     [](MainWindow& w) {
         w.showPage(RecordsTab);
         w.placeRecordsGroup();
         w.m_records->openBrowser();
     }},
    {MoneyGroup, "值班费统计",
     [](MainWindow& w) {
         w.showPage(FeeTab);
         w.m_fee->startDateToMonthStart();
     }},
    {SoftwareGroup, "软件设置", nullptr},
};

// Every entry of the navigation, each group's in the order the group lists them.
const MainWindow::NavEntry MainWindow::kEntries[] = {
    {SettingsGroup, "设置单位名称", QStyle::SP_FileDialogDetailedView,
     [](MainWindow& w) { w.showUnitPanel(); }},
    {SettingsGroup, "值班岗位设置", QStyle::SP_FileDialogListView,
     [](MainWindow& w) {
         w.refreshAfter(AppWindows::openDutySettings(w.m_context, QStringLiteral("值班岗位设置"),
                                                     DutySettingsWindow::PostsTab));
     }},
    {SettingsGroup, "单位人员信息", QStyle::SP_DirHomeIcon,
     [](MainWindow& w) { w.refreshAfter(AppWindows::openStaff(w.m_context)); }},
    {SettingsGroup, "值班顺序设置", QStyle::SP_ArrowDown,
     [](MainWindow& w) {
         w.refreshAfter(AppWindows::openDutySettings(w.m_context, QStringLiteral("值班顺序设置"),
                                                     DutySettingsWindow::RotationTab));
     }},
    {SettingsGroup, "软件自动排班", QStyle::SP_BrowserReload,
     [](MainWindow& w) {
         w.refreshAfter(AppWindows::openDutySettings(w.m_context, QStringLiteral("软件自动排班"),
                                                     DutySettingsWindow::ScheduleTab));
     }},
    {SettingsGroup, "全科室月排班", QStyle::SP_FileDialogDetailedView,
     [](MainWindow& w) {
         // A page coming into view reads itself again; one already in view is read again here.
         if (!w.ensurePage(MonthSheetTab) && w.m_sheet->isVisible())
             w.m_sheet->reload();
         w.showPage(MonthSheetTab);
     }},
    {SettingsGroup, "请假登记", QStyle::SP_FileDialogInfoView,
     [](MainWindow& w) { AppWindows::openLeave(w.m_context); }},
    {SettingsGroup, "排班规则", QStyle::SP_FileDialogContentsView,
     [](MainWindow& w) { Launcher::showModal(new RestRulesWindow(w.m_context)); }},
    {RecordsGroup, "查人员值班", QStyle::SP_FileDialogInfoView,
     [](MainWindow& w) {
         if (!w.ensurePage(PersonTab))
             w.m_person->refresh();
         w.showPage(PersonTab);
     }},
    {MoneyGroup, "劳务费统计", QStyle::SP_FileDialogContentsView, [](MainWindow& w) { w.showPage(FeeTab); }},
    {MoneyGroup, "奖金分配助手", QStyle::SP_DialogApplyButton, [](MainWindow& w) { w.showPage(BonusTab); }},
    {MoneyGroup, "值班次数统计", QStyle::SP_FileDialogListView,
     [](MainWindow& w) {
         w.ensurePage(FairnessTab);
         w.m_fair->refresh();
         w.showPage(FairnessTab);
     }},
    {SoftwareGroup, "软件使用帮助", QStyle::SP_DialogHelpButton, [](MainWindow& w) { w.showPage(HelpTab); }},
    {SoftwareGroup, "关于朔岚软件", QStyle::SP_MessageBoxInformation,
     [](MainWindow&) { AppWindows::openAbout(); }},
    {SoftwareGroup, "访问朔岚网站", QStyle::SP_DriveNetIcon, [](MainWindow& w) { w.showPage(WebTab); }},
    {SoftwareGroup, "节假日设置", QStyle::SP_FileDialogDetailedView,
     [](MainWindow& w) {
         if (QWidget* holidays = AppWindows::openHolidays(w.m_context))
             connect(holidays, &QObject::destroyed, &w, &MainWindow::showHolidayNotice);
     }},
    {SoftwareGroup, "操作记录", QStyle::SP_FileDialogContentsView,
     [](MainWindow& w) { AppWindows::openHistory(w.m_context); }},
    {SoftwareGroup, "备份数据", QStyle::SP_DialogSaveButton,
     [](MainWindow& w) { BackupDialogs::backup(&w, w.m_context); }},
    {SoftwareGroup, "恢复数据", QStyle::SP_BrowserReload,
     [](MainWindow& w) {
         if (const QString file = BackupDialogs::chooseRestore(&w, w.m_context); !file.isEmpty())
             emit w.restoreRequested(file);
     }},
    {SoftwareGroup, "修改密码", QStyle::SP_DialogResetButton,
     [](MainWindow& w) {
         if (QWidget* password = AppWindows::openPassword(w.m_context))
             connect(password, &QObject::destroyed, &w, &MainWindow::showPasswordNotice);
     }},
    {SoftwareGroup, "用户管理", QStyle::SP_DirHomeIcon,
     [](MainWindow& w) { AppWindows::openUsers(w.m_context); }},
    {SoftwareGroup, "数据库连接", QStyle::SP_DialogOpenButton,
     [](MainWindow& w) { Launcher::showModal(new DatabaseWindow(w.m_context)); }},
};

const MainWindow::PageSpec MainWindow::kPages[PageCount] = {
    {RecordsTab, "值班记录", nullptr},
    {FeeTab, "软件设置",
     [](MainWindow& w) -> QWidget* {
         w.m_fee = new FeePage(w.m_db, w.m_context);
         w.m_fee->setUnitName(w.m_context.unitName);
         connect(w.m_fee, &FeePage::postSettingsRequested, &w, [&w] {
             w.refreshAfter(AppWindows::openDutySettings(w.m_context, QStringLiteral("值班岗位设置"),
                                                         DutySettingsWindow::PostsTab));
         });
         return w.m_fee;
     }},
    {BonusTab, "今日值班表",
     [](MainWindow& w) -> QWidget* {
         w.m_bonus = new BonusPage(w.m_db, w.m_context);
         w.m_bonus->setUnitName(w.m_context.unitName);
         connect(w.m_bonus, &BonusPage::staffWindowRequested, &w,
                 [&w] { w.refreshAfter(AppWindows::openStaff(w.m_context)); });
         return w.m_bonus;
     }},
    {HomeTab, "主界面", nullptr},
    {HelpTab, "软件帮助", [](MainWindow& w) { return w.buildHelpPage(); }},
    {AboutTab, "关于", nullptr},
    {WebTab, "官网", [](MainWindow& w) { return w.buildWebPage(); }},
    {PersonTab, "查人员值班",
     [](MainWindow& w) -> QWidget* {
         w.m_person = new PersonDutiesPage(w.m_db, w.m_context);
         w.m_person->setUnitName(w.m_context.unitName);
         return w.m_person;
     }},
    {MonthSheetTab, "全科室月排班",
     [](MainWindow& w) -> QWidget* {
         w.m_sheet = new MonthSheetPage(w.m_db, w.m_context);
         w.m_sheet->setUnitName(w.m_context.unitName);
         connect(w.m_sheet, &MonthSheetPage::dutiesSaved, &w, [&w] { w.m_today->refresh(); });
         return w.m_sheet;
     }},
    {FairnessTab, "值班次数统计",
     [](MainWindow& w) -> QWidget* {
         w.m_fair = new FairnessPage(w.m_db, w.m_context);
         return w.m_fair;
     }},
};

MainWindow::MainWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("朔岚值班管理助手"));
    setWindowIcon(Widgets::appIcon());
    setMinimumSize(640, 400);
    // From here on the program ends only through the confirmed exit. Otherwise Qt ends it as soon as no
    // window is visible: when the exit question asked from the tray is answered 否 while this window is
    // hidden there.
    m_quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The connection is opened by the first read, which says why when it cannot be; the pages built below
    // read through it. Unread, the name the login read stays: an empty one would be saved over the stored
    // one.
    QString unit;
    if (!ReadRetry::run(m_db, m_context, QStringLiteral("单位名称"),
                        [&] { unit = AccountStore(m_db).unitName(); }))
        unit = m_context.unitName;

    buildFrame();
    buildMenu();
    buildPages();

    m_tray = new QSystemTrayIcon(Widgets::appIcon(), this);
    m_tray->setObjectName(QStringLiteral("托盘图标"));
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("托盘菜单"));
    m_trayMenu->addAction(QStringLiteral("打开软件"), this, &MainWindow::openFromTray);
    m_trayMenu->addAction(QStringLiteral("退出软件"), this, &MainWindow::confirmExit);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_trayMenu->popup(QCursor::pos());
    });

    setGeometry(fullScreenRect());
    m_maximised = true;
    m_drag->enabledForDrag = false;
    applyUnitName(unit);
    m_unitEdit->setText(m_context.unitName);
    showHolidayNotice();
    showPage(HomeTab);
    showPasswordNotice();
    applyLayout();

    // One check of the day for everything on this window that names it: the date line and the table of
    // today's duties turn over together.
    m_dayCheck = new QTimer(this);
    m_dayCheck->setObjectName(QStringLiteral("定时器_日期"));
    m_dayCheck->setInterval(kDayCheckMs);
    connect(m_dayCheck, &QTimer::timeout, this, &MainWindow::turnDayIfChanged);
    m_dayCheck->start();
}

void MainWindow::turnDayIfChanged() {
    const QDate today = m_context.today();
    m_today->refreshIfDayChanged();
    if (today == m_shownDay)
        return;
    const bool first = !m_shownDay.isValid();
    m_shownDay = today;
    m_date->setText(dateLine(today));
    // The notice names the first year without holidays, which a new year can change.
    if (!first)
        showHolidayNotice();
}

// The initial password is printed on the login window: while it still opens an administrator's session,
// the title strip says so, clear of the main page's movable labels, and leads to the change.
void MainWindow::showPasswordNotice() {
    if (!m_passwordNotice) {
        m_passwordNotice =
            Widgets::button(m_top, QStringLiteral("按钮_修改初始密码"),
                            QStringLiteral("当前密码仍是初始密码 8137，任何人都能登录。点击这里修改密码"),
                            QRect(250, 12, 10, 10));
        m_passwordNotice->setFlat(true);
        m_passwordNotice->setCursor(Qt::PointingHandCursor);
        m_passwordNotice->setStyleSheet(
            QStringLiteral("QPushButton{color:#b00020;background:#fff4e5;border:1px "
                           "solid #f0b070;border-radius:3px;padding:4px 10px;"
                           "text-decoration:underline;font-size:14px;}"));
        m_passwordNotice->adjustSize();
        connect(m_passwordNotice, &QPushButton::clicked, this, [this] {
            if (QWidget* w = AppWindows::openPassword(m_context))
                connect(w, &QObject::destroyed, this, &MainWindow::showPasswordNotice);
        });
    }
    AccountStore accounts(m_db);
    const std::optional<UserAccount> me = accounts.accountNamed(m_context.userName);
    // What the login already knows spares a second password hash; later the password may have changed.
    const std::optional<bool> known = std::exchange(m_context.loggedInWithInitialPassword, std::nullopt);
    m_passwordNotice->setVisible(!m_context.viewOnly && me &&
                                 (known ? *known : accounts.usesInitialPassword(me->id)));
    m_passwordNotice->raise();
    placeNotices();
    // The steps are first read when the window comes to the front, not while it is being built.
    if (m_firstSteps->isVisible())
        showFirstSteps();
}

// The steps are read from the data each time the window comes back to the front: a step done in any
// window, or on another computer, is ticked then.
void MainWindow::showFirstSteps() {
    FirstSteps::Facts facts;
    if (m_context.viewOnly || FirstStepsPanel::hiddenByUser() || !FirstSteps::read(m_db, &facts)) {
        m_firstSteps->setVisible(m_firstSteps->isVisible() && !m_context.viewOnly &&
                                 !FirstStepsPanel::hiddenByUser());
        return;
    }
    facts.initialPassword = m_passwordNotice && m_passwordNotice->isVisibleTo(this);
    m_firstSteps->update(facts);
    m_firstSteps->move(std::max(0, m_picture->width() - m_firstSteps->width() - 16), 16);
    m_firstSteps->raise();
}

// The notices sit side by side in the title strip, clear of the main page's movable labels.
void MainWindow::placeNotices() {
    int x = 250;
    for (QPushButton* notice : {m_passwordNotice, m_holidayNotice})
        if (notice && notice->isVisibleTo(this)) {
            notice->move(x, 12);
            x += notice->width() + 12;
        }
}

MainWindow::~MainWindow() {
    QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
}

QRect MainWindow::fullScreenRect() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1280, 800);
    return QRect(g.left(), g.top(), g.width(), g.height() - 30);
}

void MainWindow::buildFrame() {
    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("外形框_窗口上"));
    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("外形框_窗口下"));
    m_work = new QFrame(this);
    m_work->setObjectName(QStringLiteral("外形框_界面"));
    m_work->setStyleSheet(QStringLiteral("#外形框_界面{background:#f4f8fc;}"));
    for (int i = 0; i < 8; ++i) {
        QWidget* owner = i < 3   ? static_cast<QWidget*>(m_top)
                         : i < 5 ? static_cast<QWidget*>(this)
                                 : m_bottom;
        m_frame[i] = Widgets::label(owner, QString::fromUtf8(kFrameNames[i]), QString(), QRect());
        m_frame[i]->setScaledContents(true);
    }
    m_drag = new DragStrip(m_top);
    m_drag->setObjectName(QStringLiteral("透明标签"));
    m_drag->setText(QStringLiteral("    朔岚值班管理助手"));
    m_drag->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:bold;"));
    connect(m_drag, &DragStrip::doubleClicked, this, &MainWindow::toggleSize);

    auto titleButton = [this](const char* name, const char* picture, const QString& tip) {
        auto* b = Widgets::button(m_top, QString::fromUtf8(name), QString(), QRect());
        b->setAccessibleName(tip);
        b->setToolTip(tip);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1);border:none;}"
                                        "QPushButton:hover{background:rgba(255,255,255,60);}")
                             .arg(QString::fromUtf8(picture)));
        return b;
    };
    m_min = titleButton("图形按钮_最小化", ":/btn_min.png", QStringLiteral("最小化"));
    m_restore = titleButton("图形按钮_还原", ":/btn_restore.png", QStringLiteral("还原"));
    m_close = titleButton("图形按钮_关闭", ":/btn_close.png", QStringLiteral("关闭"));
    connect(m_min, &QPushButton::clicked, this, &MainWindow::minimiseToTray);
    connect(m_restore, &QPushButton::clicked, this, &MainWindow::toggleSize);
    connect(m_close, &QPushButton::clicked, this, &MainWindow::confirmExit);

    const QString onFrame = QStringLiteral("color:white;");
    m_version = Widgets::label(m_bottom, QStringLiteral("透明标签_版本提示信息"),
                               QStringLiteral("　　当前版本：1.0版"), QRect(0, 0, 200, 30));
    m_contact = Widgets::label(m_bottom, QStringLiteral("透明标签_底部提示信息"),
                               StartDatabase::whereText(m_context.databaseFile) + QStringLiteral("　　") +
                                   Widgets::contactLine(),
                               QRect());
    m_contact->setAlignment(Qt::AlignCenter);
    m_date = Widgets::label(m_bottom, QStringLiteral("透明标签_时间提示"), QString(), QRect());
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {m_version, m_contact, m_date})
        l->setStyleSheet(onFrame);
}

void MainWindow::buildMenu() {
    m_menu = new QToolBox(m_work);
    m_menu->setObjectName(QStringLiteral("卷帘式菜单1"));
    m_menu->setStyleSheet(QStringLiteral("QToolBox::tab{background:#2a6cad;color:white;font-weight:bold;"
                                         "border-radius:3px;padding-left:8px;}"
                                         "QToolBox::tab:selected{background:#1f5a94;}"));
    m_recordsBody = new QFrame;
    m_recordsBody->setObjectName(QStringLiteral("外形框1"));
    m_tree = new QTreeWidget(m_recordsBody);
    m_tree->setObjectName(QStringLiteral("树型框1"));
    m_tree->setAccessibleName(QStringLiteral("值班记录"));
    m_tree->setHeaderHidden(true);
    // The column is as wide as its longest entry (a long unit name in the root): the tree scrolls sideways
    // instead of cutting it.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    for (const NavGroup& g : kGroups) {
        const QString caption = QString::fromUtf8(g.caption);
        // The records group's body is the frame with the records tree, its entries listed below the tree.
        auto* list = new QListWidget(g.group == RecordsGroup ? m_recordsBody : nullptr);
        list->setObjectName(QStringLiteral("菜单组_%1").arg(caption));
        list->setIconSize(kMenuIconSize);
        list->setStyleSheet(QStringLiteral("QListWidget{background:#eef4fa;border:none;font-size:14px;}"));
        for (int e = 0; e < int(std::size(kEntries)); ++e) {
            if (kEntries[e].group != g.group)
                continue;
            auto* item = new QListWidgetItem(QString::fromUtf8(kEntries[e].text), list);
            item->setData(kIconRole, int(kEntries[e].icon));
            item->setData(kEntryRole, e);
        }
        connect(list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { runEntry(item->data(kEntryRole).toInt()); });
        connect(new KeyActivateFilter(list), &KeyActivateFilter::activated, this,
                [this, list](int row) { runEntry(list->item(row)->data(kEntryRole).toInt()); });
        QWidget* body = list;
        if (g.group == RecordsGroup) {
            m_recordsItems = list;
            body = m_recordsBody;
        } else {
            list->setSpacing(3);
        }
        body->setProperty(kGroupProperty, int(g.group));
        m_menu->addItem(body, caption);
    }
    m_menu->setCurrentIndex(0);
    showMenuIcons(m_menu->widget(0));
    connect(m_menu, &QToolBox::currentChanged, this, &MainWindow::groupChanged);
}

void MainWindow::runEntry(int entry) {
    if (entry >= 0 && entry < int(std::size(kEntries)))
        kEntries[entry].action(*this);
}

bool MainWindow::openEntry(const QString& text) {
    for (int e = 0; e < int(std::size(kEntries)); ++e)
        if (QString::fromUtf8(kEntries[e].text) == text) {
            runEntry(e);
            return true;
        }
    return false;
}

namespace {
// The style's pictures are the same for every window of the program: each is made once, and drawn once
// in the size the menu shows it.
QIcon menuIcon(int picture) {
    static QHash<int, QIcon> icons;
    auto it = icons.find(picture);
    if (it == icons.end()) {
        it = icons.insert(picture, QApplication::style()->standardIcon(QStyle::StandardPixmap(picture)));
        it->pixmap(kMenuIconSize);
    }
    return *it;
}
} // namespace

void MainWindow::prepareAhead() {
    for (const NavEntry& entry : kEntries)
        if (entry.group == kGroups[0].group)
            menuIcon(int(entry.icon));
    // Decoded into Qt's picture cache, where the frame finds them by their names.
    for (const char* picture : kFramePictures)
        QPixmap(QString::fromUtf8(picture));
}

// The style draws its pictures anew at every call, and a group's entries are only seen when it is open:
// each group gets its pictures when it first opens, each picture made once.
void MainWindow::showMenuIcons(QWidget* group) {
    auto* list = qobject_cast<QListWidget*>(group);
    if (!list && group == m_recordsBody)
        list = m_recordsItems;
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const QVariant picture = item->data(kIconRole);
        if (!picture.isValid())
            continue;
        item->setIcon(menuIcon(picture.toInt()));
        item->setData(kIconRole, QVariant());
    }
}

namespace {
template <typename Spec, std::size_t N> const Spec& specOf(const Spec (&table)[N], int page) {
    for (const Spec& spec : table)
        if (spec.page == page)
            return spec;
    Q_UNREACHABLE();
}
} // namespace

void MainWindow::buildPages() {
    m_tabs = new QTabWidget(m_work);
    m_tabs->setObjectName(QStringLiteral("高级选择夹_界面"));
    m_tabs->setDocumentMode(true);
    m_records = new RecordsPage(m_db, m_context, m_tree);
    auto* mainPage = new QWidget;
    buildMainPage(mainPage);
    // The other pages stand in as empty widgets until they are first shown (ensurePage).
    for (int i = 0; i < PageCount; ++i) {
        const PageSpec& spec = specOf(kPages, i);
        m_tabs->addTab(i == RecordsTab ? m_records
                       : i == HomeTab  ? mainPage
                                       : new QWidget,
                       QString::fromUtf8(spec.caption));
        m_built[i] = !spec.build;
    }
    m_tabs->tabBar()->hide();
}

// A page is built the first time it is shown or asked for, so that the main window opens with only what
// the user sees first. True when the page was built just now (it then shows fresh data already).
bool MainWindow::ensurePage(int index) {
    if (index < 0 || index >= PageCount || m_built[index])
        return false;
    m_built[index] = true;
    const PageSpec& spec = specOf(kPages, index);
    QWidget* page = spec.build(*this);
    // The stand-in gives way to the page; the page shown stays the one shown.
    const int current = m_tabs->currentIndex();
    QWidget* standIn = m_tabs->widget(index);
    const bool blocked = m_tabs->blockSignals(true);
    m_tabs->removeTab(index);
    m_tabs->insertTab(index, page, QString::fromUtf8(spec.caption));
    m_tabs->setCurrentIndex(current);
    m_tabs->blockSignals(blocked);
    m_tabs->tabBar()->hide();
    delete standIn;
    return true;
}

QWidget* MainWindow::buildHelpPage() {
    auto* help = new QWidget;
    m_helpTitle = Widgets::label(help, QStringLiteral("标签_使用帮助"),
                                 QStringLiteral("〖朔岚值班管理助手〗使用帮助"), QRect());
    auto* helpEdit = new QPlainTextEdit(help);
    helpEdit->setObjectName(QStringLiteral("编辑框_帮助"));
    helpEdit->setAccessibleName(QStringLiteral("使用帮助"));
    helpEdit->setReadOnly(true);
    helpEdit->setPlainText(helpText());
    m_helpEdit = helpEdit;
    styleTitle(m_helpTitle);
    return help;
}

QWidget* MainWindow::buildWebPage() {
    auto* web = new QWidget;
    m_webTitle = Widgets::label(web, QStringLiteral("标签_使用帮助1"),
                                QStringLiteral("欢迎光临朔岚医学软件站"), QRect());
    auto* browser = new QTextBrowser(web);
    browser->setObjectName(QStringLiteral("超文本浏览框2"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(QStringLiteral("qrc:/web/index.html")));
    m_web = browser;
    styleTitle(m_webTitle);
    return web;
}

FeePage* MainWindow::feePage() {
    ensurePage(FeeTab);
    return m_fee;
}

BonusPage* MainWindow::bonusPage() {
    ensurePage(BonusTab);
    return m_bonus;
}

PersonDutiesPage* MainWindow::personPage() {
    ensurePage(PersonTab);
    return m_person;
}

MonthSheetPage* MainWindow::monthSheetPage() {
    ensurePage(MonthSheetTab);
    return m_sheet;
}

FairnessPage* MainWindow::fairnessPage() {
    ensurePage(FairnessTab);
    return m_fair;
}

void MainWindow::buildMainPage(QWidget* page) {
    m_picture = Widgets::label(page, QStringLiteral("图片框1"), QString(), QRect());
    m_picture->setScaledContents(true);
    m_unitLabel =
        Widgets::label(m_picture, QStringLiteral("透明标签_单位信息"), kUnitPrefix, QRect(94, 138, 560, 64));
    m_unitLabel->setStyleSheet(QStringLiteral("font-size:30px;font-weight:bold;color:#1f4f80;"));
    m_unitLabel->setCursor(Qt::SizeAllCursor);
    m_unitLabel->setToolTip(QStringLiteral("按住鼠标左键可以拖动，双击可以修改单位名称"));
    auto* labelMover = new MovableFilter(m_unitLabel);
    connect(labelMover, &MovableFilter::doubleClicked, this, &MainWindow::showUnitPanel);
    connect(labelMover, &MovableFilter::dropped, this, [this](const QPoint& p) {
        writeSetting(QStringLiteral("BQWZ"), QStringLiteral("zb"), QString::number(p.x()));
        writeSetting(QStringLiteral("BQWZ"), QStringLiteral("db"), QString::number(p.y()));
        placeTodayTable(m_picture->size());
    });
    m_today = new TodayTable(m_db, m_context, m_picture);
    m_firstSteps = new FirstStepsPanel(m_picture);
    m_firstSteps->hide();
    connect(m_firstSteps, &FirstStepsPanel::stepChosen, this,
            [this](const QString& entry) { openEntry(entry); });

    m_unitPanel = new QFrame(m_picture);
    m_unitPanel->setObjectName(QStringLiteral("外形框_单位名称"));
    m_unitPanel->setGeometry(174, 218, 384, 40);
    m_unitPanel->setStyleSheet(
        QStringLiteral("#外形框_单位名称{background:#ffffffe0;border:1px solid #9fc3e6;border-radius:4px;}"));
    m_unitPanel->setCursor(Qt::SizeAllCursor);
    auto* prompt = Widgets::label(m_unitPanel, QStringLiteral("标签2"), QStringLiteral("请输入单位名称"),
                                  QRect(5, 8, 107, 24));
    m_unitEdit = Widgets::edit(m_unitPanel, QStringLiteral("编辑框_单位名称"),
                               QStringLiteral("请输入单位名称"), QRect(112, 8, 208, 24));
    prompt->setBuddy(m_unitEdit);
    m_unitSave = Widgets::button(m_unitPanel, QStringLiteral("按钮_保存单位名称"), QStringLiteral("保存设置"),
                                 QRect(324, 8, 56, 24));
    connect(m_unitSave, &QPushButton::clicked, this, &MainWindow::saveUnitName);
    ViewOnly::disableWrites(m_context.viewOnly, {m_unitEdit, m_unitSave});
    m_unitPanel->hide();
    auto* panelMover = new MovableFilter(m_unitPanel);
    connect(panelMover, &MovableFilter::dropped, this, [](const QPoint& p) {
        writeSetting(QStringLiteral("DWMC"), QStringLiteral("zb"), QString::number(p.x()));
        writeSetting(QStringLiteral("DWMC"), QStringLiteral("db"), QString::number(p.y()));
    });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void MainWindow::applyLayout() {
    if (!m_tabs)
        return;
    const QWidget* strip = m_records ? m_records->printStrip() : nullptr;
    m_layout = computeMainLayout(width(), height(), strip ? strip->height() : 40);
    const MainLayout& l = m_layout;
    m_top->setGeometry(l.topStrip);
    m_frame[3]->setGeometry(l.leftFrame);
    m_bottom->setGeometry(l.bottomStrip);
    m_work->setGeometry(l.workArea);
    m_menu->setGeometry(l.menu);
    m_tabs->tabBar()->hide();
    m_tabs->setGeometry(l.tabs);
    placeRecordsGroup();
    m_frame[4]->setGeometry(l.rightFrame);
    const QRect frameRects[8] = {l.topLeft,    l.topMiddle,  l.topRight,     l.leftFrame,
                                 l.rightFrame, l.bottomLeft, l.bottomMiddle, l.bottomRight};
    for (int i = 0; i < 8; ++i) {
        m_frame[i]->setGeometry(frameRects[i]);
        m_frame[i]->setPixmap(QPixmap(QString::fromUtf8(kFramePictures[i])));
        m_frame[i]->lower();
    }
    m_close->setGeometry(l.closeButton);
    m_restore->setGeometry(l.restoreButton);
    m_min->setGeometry(l.minimiseButton);
    m_drag->setGeometry(l.dragLabel);
    m_version->setGeometry(l.versionLabel);
    m_contact->setGeometry(l.contactLabel);
    m_date->setGeometry(l.dateLabel);
    m_unitLabel->move(savedPosition(QStringLiteral("BQWZ"), l.picture.size()));
    m_unitPanel->move(savedPosition(QStringLiteral("DWMC"), l.picture.size()));
    placeTodayTable(l.picture.size());
    m_firstSteps->move(std::max(0, l.picture.width() - m_firstSteps->width() - 16), 16);
    turnDayIfChanged();
    m_records->placeControls(l.dutyTitle, l.dutyGrid, l.printStrip);
    m_picture->setGeometry(l.picture);
    // The file is looked at every time, so a replaced or deleted bj.jpg shows at the next layout.
    m_picture->setPixmap(Pictures::picture(Paths::backgroundFile()));
    placeCurrentPage();
}

void MainWindow::placeRecordsGroup() {
    const RecordsGroupRects r = recordsGroupRects(m_recordsBody->height(), m_recordsItems->count());
    m_tree->setGeometry(r.tree);
    m_recordsItems->setGeometry(r.list);
}

void MainWindow::placeTodayTable(const QSize& picture) {
    const QRect label(m_unitLabel->pos(), m_unitLabel->size());
    m_today->setGeometry(todayTableRect(label, picture, QSize(480, m_today->preferredHeight())));
}

void MainWindow::refreshAfter(QWidget* window) {
    if (window)
        connect(window, &QObject::destroyed, m_today, &TodayTable::refresh);
}

// Without its holidays a year's posts run as if it had none: the title strip names the year until it is set.
void MainWindow::showHolidayNotice() {
    if (!m_holidayNotice) {
        m_holidayNotice =
            Widgets::button(m_top, QStringLiteral("按钮_节假日尚未设置"), QString(), QRect(250, 12, 10, 10));
        m_holidayNotice->setFlat(true);
        m_holidayNotice->setCursor(Qt::PointingHandCursor);
        m_holidayNotice->setToolTip(QStringLiteral("点击这里打开节假日设置"));
        m_holidayNotice->setStyleSheet(QStringLiteral(
            "QPushButton{color:#8a4b00;background:#fff4e5;border:1px solid #f0b070;border-radius:3px;"
            "padding:4px 10px;text-decoration:underline;font-size:14px;}"));
        connect(m_holidayNotice, &QPushButton::clicked, this, [this] {
            if (QWidget* w = AppWindows::openHolidays(m_context, m_holidayYear))
                connect(w, &QObject::destroyed, this, &MainWindow::showHolidayNotice);
        });
    }
    const QDate today = m_context.today();
    m_holidayYear = yearWithoutHolidays(
        HolidayStore(m_db).calendar(QDate(today.year(), 1, 1), QDate(today.year() + 1, 12, 31)), today);
    m_holidayNotice->setText(QStringLiteral("%1年的法定节假日尚未设置").arg(m_holidayYear));
    m_holidayNotice->adjustSize();
    m_holidayNotice->setVisible(m_holidayYear != 0);
    m_holidayNotice->raise();
    placeNotices();
}

void MainWindow::placeCurrentPage() {
    const int w = m_layout.pageWidth;
    const int h = m_layout.pageHeight;
    const int labelWidth = m_layout.dutyTitle.width();
    switch (m_tabs->currentIndex()) {
    case FeeTab:
        m_fee->placeControls(w, h);
        break;
    case BonusTab:
        m_bonus->placeControls(w, h);
        break;
    case HelpTab:
        m_helpTitle->setGeometry(0, 0, labelWidth, 30);
        m_helpEdit->setGeometry(0, 30, labelWidth, std::max(0, h - 30));
        break;
    case PersonTab:
        m_person->placeControls(w, h);
        break;
    case MonthSheetTab:
        m_sheet->placeControls(w, h);
        break;
    case FairnessTab:
        m_fair->placeControls(w, h);
        break;
    case WebTab:
        m_webTitle->setGeometry(0, 0, labelWidth, 30);
        m_web->setGeometry(0, 30, labelWidth, std::max(0, h - 40));
        break;
    default:
        break;
    }
}

void MainWindow::showPage(int index) {
    ensurePage(index);
    m_tabs->setCurrentIndex(index);
    placeCurrentPage();
}

void MainWindow::groupChanged(int index) {
    QWidget* shown = m_menu->widget(index);
    showMenuIcons(shown);
    // A group opened with the mouse leaves the keyboard focus in the group just closed, hidden, where Down
    // and Return would open its entries unseen: the keys follow to the group shown.
    const QWidget* focus = QApplication::focusWidget();
    if (shown && (!focus || m_menu->isAncestorOf(focus)))
        (shown == m_recordsBody ? m_tree : shown)->setFocus(Qt::OtherFocusReason);
    if (!shown)
        return;
    const int group = shown->property(kGroupProperty).toInt();
    for (const NavGroup& g : kGroups)
        if (g.group == group && g.opened)
            g.opened(*this);
}

void MainWindow::showUnitPanel() {
    m_unitPanel->show();
    m_unitPanel->raise();
    m_unitEdit->setFocus();
}

// Every page that prints or names the unit shows a new name at once, the records tree's root included.
void MainWindow::applyUnitName(const QString& name) {
    m_context.unitName = name;
    m_unitLabel->setText(kUnitPrefix + name);
    m_records->setUnitName(name);
    // Pages not built yet take the name from the context when they are.
    if (m_person)
        m_person->setUnitName(name);
    if (m_sheet)
        m_sheet->setUnitName(name);
    if (m_fee)
        m_fee->setUnitName(name);
    if (m_bonus)
        m_bonus->setUnitName(name);
}

void MainWindow::saveUnitName() {
    const QString name = m_unitEdit->text();
    AccountStore accounts(m_db);
    // Saved only over the name this window shows: one saved meanwhile on another computer is not lost.
    if (accounts.setUnitName(name, m_context.unitName)) {
        applyUnitName(name);
        m_unitPanel->hide();
        MessageBox::information(kUnitSaved, MessageBox::Title::Ascii);
        return;
    }
    MessageBox::information(kUnitFailed + QLatin1Char('\n') + accounts.lastError(), MessageBox::Title::Ascii);
    if (accounts.changedElsewhere()) {
        followDatabase();
        m_unitEdit->setText(m_context.unitName);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        followDatabase();
}

void MainWindow::followDatabase() {
    AccountStore accounts(m_db);
    const ReadCheck check(m_db);
    const QString name = accounts.unitName();
    const std::optional<UserAccount> me = accounts.accountNamed(m_context.userName);
    // A read that failed says nothing about what is stored: what is shown stays.
    if (check.failed())
        return;
    if (name != m_context.unitName) {
        // Text being typed into the open panel is the user's; an untouched field follows the new name.
        if (m_unitPanel->isHidden() || m_unitEdit->text() == m_context.unitName)
            m_unitEdit->setText(name);
        applyUnitName(name);
    }
    if (me && !me->administrator && !m_context.viewOnly)
        becomeViewOnly();
    showFirstSteps();
}

void MainWindow::becomeViewOnly() {
    m_context.viewOnly = true;
    // Windows and pages opened from now on are view-only through the context; this window's own writes are
    // disabled here. Pages already open are refused by the database (the role is read in every write).
    ViewOnly::disableWrites(true, {m_unitEdit, m_unitSave});
    if (m_passwordNotice)
        m_passwordNotice->hide();
    MessageBox::warning(kNowViewOnly, MessageBox::Title::Ascii);
}

void MainWindow::toggleSize() {
    if (!m_maximised) {
        setGeometry(fullScreenRect());
        m_maximised = true;
    } else {
        if (isMinimized() || isMaximized())
            showNormal();
        const QRect g = fullScreenRect().adjusted(0, 0, 0, 30);
        setGeometry(g.left() + (g.width() - 1000) / 2, g.top() + (g.height() - 640) / 2, 1000, 640);
        m_maximised = false;
    }
    m_drag->enabledForDrag = !m_maximised;
    applyLayout();
}

void MainWindow::minimiseToTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the window is minimised as usual, so it can be found again.
        showMinimized();
        return;
    }
    showMinimized();
    hide();
    m_tray->setToolTip(kTrayTip);
    m_tray->show();
}

void MainWindow::openFromTray() {
    show();
    m_maximised = false;
    m_drag->enabledForDrag = true;
    showNormal();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_exitConfirmed && !askToExit()) {
        event->ignore();
        return;
    }
    event->accept();
    QApplication::quit();
}

void MainWindow::confirmExit() {
    // Closing asks nothing more once the answer was 是, and ends the program.
    if (askToExit())
        close();
}

bool MainWindow::askToExit() {
    // The tray menu and the window manager can ask again while the question is open; one question is enough.
    if (m_asking)
        return false;
    m_asking = true;
    // Unsaved work on the month sheet is asked about in its own words, in place of the plain question.
    const bool yes = m_sheet && m_sheet->unsavedCount() > 0
                         ? m_sheet->mayDiscard()
                         : MessageBox::question(kExitQuestion, MessageBox::Title::Studio);
    m_asking = false;
    if (!yes)
        return false;
    m_exitConfirmed = true;
    m_tray->hide();
    return true;
}
