/*
 * Command-line tool that fills a new data folder with a demo department. It reads the folder,
 * staff count and years from the command line and hands them to fillDemoData. It then gives the
 * folder the default background picture and prints where the data went and how much was made. Exit
 * code 2 means --data-dir was missing, 1 means filling failed with the reason on stderr, and 0
 * means success.
 */
#include "core/app/DemoData.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/Paths.h"
#include "gui/widgets/Resources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The demo's folder is a department's like any other: its database and settings for the owner only.
    Paths::keepNewFilesPrivate();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a new data folder with a demo department."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("data-dir"),
         QStringLiteral("The data folder to create. When it already holds a database.ini that names "
                        "a server, the demo goes into that server's (empty) database."),
         QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("staff"), QStringLiteral("Number of staff (default 60)."),
                      QStringLiteral("N"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("years"), QStringLiteral("Years of duty records (default 10)."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("data-dir"))) {
        std::fprintf(stderr, "--data-dir DIR is required\n");
        return 2;
    }
    DemoOptions options;
    // A value that is not a whole number, such as "abc", becomes 0 here and is passed on as it is;
    // so does an empty value.
    options.staff = parser.value(QStringLiteral("staff")).toInt();
    options.years = parser.value(QStringLiteral("years")).toInt();
    DemoSummary summary;
    QString error;
    const QString dir = QDir(parser.value(QStringLiteral("data-dir"))).absolutePath();
    if (!fillDemoData(dir, options, &summary, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The new folder gets the default background picture, as a first start of the program gives it.
    initResources();
    // The ":/" resource path resolves only after initResources has run. QFile::copy leaves an
    // existing bj.jpg in place, and a failed copy is not reported.
    QFile::copy(QStringLiteral(":/bj.jpg"), QDir(dir).filePath(QStringLiteral("bj.jpg")));
    QFile::setPermissions(QDir(dir).filePath(QStringLiteral("bj.jpg")), QFile::ReadOwner | QFile::WriteOwner);
    std::printf("%s: %d staff, %d posts, %d duty records. Start with: zbgl --data-dir %s\n",
                qPrintable(DatabaseSettings::describe(summary.location)), summary.staff, summary.posts,
                summary.records, qPrintable(dir));
    return 0;
}
