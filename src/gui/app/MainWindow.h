#pragma once
#include "core/app/MainLayout.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QTabWidget;
class QToolBox;
class QTreeWidget;
class DragStrip;
class RecordsPage;
class FeePage;
class BonusPage;
class PersonDutiesPage;
class MonthSheetPage;
class FairnessPage;
class TodayTable;

class FirstStepsPanel;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The pages of the work area, in the order they are added (the tab control's indices).
    enum Page {
        RecordsTab = 0,
        FeeTab,
        BonusTab,
        HomeTab,
        HelpTab,
        AboutTab,
        WebTab,
        PersonTab,
        MonthSheetTab,
        FairnessTab,
        PageCount
    };
    // The groups of the navigation, in the order the menu shows them.
    enum Group { SettingsGroup = 0, RecordsGroup, MoneyGroup, SoftwareGroup, GroupCount };
    // Makes ahead what every main window shows first and is the same for every user (the pictures of the
    // menu group open at first), while the login window waits for the password. Nothing of the data.
    static void prepareAhead();

    explicit MainWindow(const AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    void toggleSize();
    void minimiseToTray();
    void openFromTray();
    void confirmExit();
    // Does what choosing the navigation entry of that text does; false when no entry has the text.
    bool openEntry(const QString& text);
    void groupChanged(int index);
    // True while the window covers the screen ("最大化"), false in its original size.
    bool coversScreen() const { return m_maximised; }
    // The context the window was given; the unit name is the one read at start for the whole run.
    const AppContext& context() const { return m_context; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_trayMenu; }
    RecordsPage* recordsPage() const { return m_records; }
    // The pages below are built when first shown; asking for one builds it.
    FeePage* feePage();
    BonusPage* bonusPage();
    PersonDutiesPage* personPage();
    MonthSheetPage* monthSheetPage();
    FairnessPage* fairnessPage();
    TodayTable* todayTable() const { return m_today; }
    // The size the two window states use, from the screen the window is on.
    QRect fullScreenRect() const;

signals:
    // The user chose a checked backup to put in place of the data; the owner of the session closes this
    // window and every connection before the file is replaced.
    void restoreRequested(const QString& file);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A close from the window manager (Alt+F4, the task bar) asks the exit question like the close button.
    void closeEvent(QCloseEvent* event) override;
    // Each time the window becomes active again it reads what other computers may have changed meanwhile.
    void changeEvent(QEvent* event) override;

private:
    // The navigation's groups, entries and pages, each a row of one table (MainWindow.cpp).
    struct NavGroup;
    struct NavEntry;
    struct PageSpec;
    static const NavGroup kGroups[GroupCount];
    static const NavEntry kEntries[];
    static const PageSpec kPages[PageCount];
    void runEntry(int entry);

    // The unit name and the user's role as stored now: a name saved elsewhere is shown, and a session whose
    // user was made 查看 elsewhere turns view-only at once.
    void followDatabase();
    void becomeViewOnly();
    // The exit question; true when the user answered 是.
    bool askToExit();
    void buildFrame();
    void buildMenu();
    void buildPages();
    void showMenuIcons(QWidget* group);
    bool ensurePage(int index);
    QWidget* buildHelpPage();
    QWidget* buildWebPage();
    void buildMainPage(QWidget* page);
    void applyLayout();
    void placeCurrentPage();
    void saveUnitName();
    void showHolidayNotice();
    void showUnitPanel();
    void applyUnitName(const QString& name);
    void showPasswordNotice();
    void showFirstSteps();
    void placeNotices();
    void showPage(int index);
    // Past midnight the date line and the table of today's duties show the new day.
    void turnDayIfChanged();
    void placeRecordsGroup();
    void placeTodayTable(const QSize& picture);
    // Opened modal windows write records; the main page's table reads them again once they close.
    void refreshAfter(QWidget* window);

    AppContext m_context;
    bool m_maximised = true;
    bool m_asking = false;                // the exit question is open
    bool m_exitConfirmed = false;         // the user answered 是: the window may close
    bool m_quitOnLastWindowClosed = true; // the application's setting before this window took over
    Database m_db{QStringLiteral("main")};
    QFrame* m_top = nullptr;
    QFrame* m_bottom = nullptr;
    QFrame* m_work = nullptr;
    QLabel* m_frame[8] = {};
    DragStrip* m_drag = nullptr;
    QPushButton* m_min = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_contact = nullptr;
    QLabel* m_date = nullptr;
    QDate m_shownDay; // the day the date line shows
    QTimer* m_dayCheck = nullptr;
    QToolBox* m_menu = nullptr;
    QFrame* m_recordsBody = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_unitLabel = nullptr;
    QFrame* m_unitPanel = nullptr;
    QLineEdit* m_unitEdit = nullptr;
    QPushButton* m_unitSave = nullptr;
    QLabel* m_helpTitle = nullptr;
    QWidget* m_helpEdit = nullptr;
    QLabel* m_webTitle = nullptr;
    QWidget* m_web = nullptr;
    RecordsPage* m_records = nullptr;
    FeePage* m_fee = nullptr;
    BonusPage* m_bonus = nullptr;
    PersonDutiesPage* m_person = nullptr;
    MonthSheetPage* m_sheet = nullptr;
    FairnessPage* m_fair = nullptr;
    TodayTable* m_today = nullptr;
    FirstStepsPanel* m_firstSteps = nullptr;
    QListWidget* m_recordsItems = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QPushButton* m_holidayNotice = nullptr;
    int m_holidayYear = 0; // the year the notice names; 0 none
    QPushButton* m_passwordNotice = nullptr;
    MainLayout m_layout;
    bool m_built[PageCount] = {};
};
