#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ServerPasswordDialog.h"
#ifdef ZBGL_SPEED_PROBE
#include "SpeedProbe.h"
#endif
#include "core/storage/Database.h"
#include "core/storage/IniFile.h"
#include "core/storage/Integrity.h"
#include "core/storage/Paths.h"
#include "core/storage/Schema.h"
#include "gui/app/StartDatabase.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Pictures.h"
#include "gui/widgets/QtTexts.h"
#include "gui/widgets/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {
QString dataDirArgument(const QStringList& args) {
    const int i = args.indexOf(QStringLiteral("--data-dir"));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}
} // namespace

int main(int argc, char* argv[]) {
    QtTexts::prepareEnvironment();
    QApplication app(argc, argv);
#ifdef ZBGL_SPEED_PROBE
    SpeedProbe::installFromEnvironment();
#endif
    initResources();
    QApplication::setApplicationName(QStringLiteral("zbgl"));
    QApplication::setOrganizationName(QStringLiteral("shuolan"));
    QtTexts::install(app);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"), font.family()});
    QApplication::setFont(font);

    Paths::keepNewFilesPrivate();
    // The notice is a window, shown only from the window thread; on the start-up's worker thread the busy
    // file is reported by the step's own error.
    Database::setBusyNotice([](const QString& text) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            MessageBox::warning(text);
    });
    // Once per break of the server connection: each statement after it makes the connection anew, and
    // work carries on when the server is back.
    Database::setConnectionNotice([](const QString& text) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            MessageBox::warning(text);
    });
    const Paths::RunDirChoice choice =
        Paths::chooseRunDir(dataDirArgument(QApplication::arguments()), QApplication::applicationDirPath());
    if (!choice.error.isEmpty()) {
        MessageBox::error(choice.error);
        return 1;
    }
    Paths::setRunDir(choice.dir);
    if (choice.fellBack)
        MessageBox::information(QStringLiteral("程序所在的文件夹不能写入，数据将保存在：\n%1")
                                    .arg(QDir::toNativeSeparators(choice.dir)));
    if (const QString notice = IniFile(Paths::iniFile()).setAsideIfBroken(); !notice.isEmpty())
        MessageBox::warning(notice);

    // database.ini may send the data to the department's server; when the server cannot be used the user
    // chooses between the local file and no start, and nothing has been written either way.
    const StartDatabase::Choice start =
        StartDatabase::choose(Paths::databaseIni(), Paths::databaseFile(), &ServerPasswordDialog::ask);
    if (start.location.isEmpty())
        return 1;
    AppContext context;
    context.databaseFile = start.location;
    // On a server the data folder holds no database file: a folder without settings is a new one there.
    const bool firstRun =
        !QFile::exists(Paths::databaseFile()) && (!start.onServer || !QFile::exists(Paths::iniFile()));
    LoginWindow login;
    // A new data folder gets the default background; after that the user's own choice (or none) stays.
    const auto copyBackground = [firstRun] {
        if (firstRun && !QFile::exists(Paths::backgroundFile()) &&
            QFile::copy(QStringLiteral(":/bj.jpg"), Paths::backgroundFile()))
            QFile::setPermissions(Paths::backgroundFile(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    };
    if (const QScreen* screen = login.screen())
        login.move(screen->geometry().center() - login.rect().center());
    login.show();
    if (start.onServer) {
        copyBackground();
        login.connectTo(context);
    } else {
        // The server keeps no file here: the checks of a file are for the local one only. They run on a
        // second thread while the login window comes on screen; it lists the users once they passed, and
        // a login asked for sooner waits for them.
        QObject::connect(&login, &LoginWindow::refused, &app, [] { QCoreApplication::exit(1); });
        login.connectWhenPrepared([context, copyBackground] {
            LoginWindow::Prepared prepared{StartDatabase::prepareLocal(context.databaseFile), context};
            if (prepared.error.isEmpty()) {
                copyBackground();
                prepared.context.readOnlyFile = !Integrity::writable(context.databaseFile);
            }
            return prepared;
        });
    }
    // The main page's background is decoded while the user types the password, once the login window has
    // had its first paint (the main window waits for the decoding if the password comes sooner); the main
    // window's frame and menu pictures are made then too.
    QTimer::singleShot(200, &login, [] {
        Pictures::readAhead(Paths::backgroundFile());
        MainWindow::prepareAhead();
    });
    // Lets the speed script time a start-up up to the shown login window.
    if (QApplication::arguments().contains(QStringLiteral("--quit-when-shown")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
