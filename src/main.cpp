#include "app/LoginWindow.h"
#include "app/SpeedProbe.h"
#include "storage/Database.h"
#include "storage/IniFile.h"
#include "storage/Integrity.h"
#include "storage/Paths.h"
#include "storage/Schema.h"
#include "ui/MessageBox.h"
#include "ui/QtTexts.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScreen>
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
    SpeedProbe::installFromEnvironment();
    initResources();
    QApplication::setApplicationName(QStringLiteral("zbgl"));
    QApplication::setOrganizationName(QStringLiteral("shuolan"));
    QtTexts::install(app);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"), font.family()});
    QApplication::setFont(font);

    Paths::keepNewFilesPrivate();
    Database::setBusyNotice([](const QString& text) {
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), text, MessageBox::Warning);
    });
    const Paths::RunDirChoice choice =
        Paths::chooseRunDir(dataDirArgument(QApplication::arguments()), QApplication::applicationDirPath());
    if (!choice.error.isEmpty()) {
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), choice.error, MessageBox::Error);
        return 1;
    }
    Paths::setRunDir(choice.dir);
    if (choice.fellBack)
        MessageBox::show(QStringLiteral("朔岚软件友情提示："),
                         QStringLiteral("程序所在的文件夹不能写入，数据将保存在：\n%1")
                             .arg(QDir::toNativeSeparators(choice.dir)),
                         MessageBox::Information);
    if (const QString notice = IniFile(Paths::iniFile()).setAsideIfBroken(); !notice.isEmpty())
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), notice, MessageBox::Warning);

    const bool firstRun = !QFile::exists(Paths::databaseFile());
    QString error;
    if (!Integrity::check(Paths::databaseFile(), &error) || !Schema::prepare(Paths::databaseFile(), &error)) {
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), error, MessageBox::Error);
        return 1;
    }
    // A new data folder gets the default background; after that the user's own choice (or none) stays.
    if (firstRun && !QFile::exists(Paths::backgroundFile()) &&
        QFile::copy(QStringLiteral(":/bj.jpg"), Paths::backgroundFile()))
        QFile::setPermissions(Paths::backgroundFile(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    AppContext context;
    context.databaseFile = Paths::databaseFile();
    // A file the program may only read is opened for looking: said once, and nothing offers to write.
    context.readOnlyFile = !Integrity::writable(context.databaseFile);
    if (context.readOnlyFile)
        MessageBox::show(QStringLiteral("朔岚软件友情提示："), Integrity::kReadOnlyText,
                         MessageBox::Information);
    LoginWindow login(context);
    login.show();
    if (const QScreen* screen = login.screen())
        login.move(screen->geometry().center() - login.rect().center());
    // Lets the speed script time a start-up up to the shown login window.
    if (QApplication::arguments().contains(QStringLiteral("--quit-when-shown")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
