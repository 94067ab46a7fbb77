// One backup or restore of a data folder in a process of its own, for tests that kill it half-way. The kill
// is real (SIGKILL, as a power cut or a killed task gives) and comes at a named step: ZBGL_KILL_AT is
// "before:TEXT" (just before a rename whose source path holds TEXT) or "after:TEXT" (just after a rename
// whose target path ends with TEXT). Usage:
//   backup_child backup DATA_DIR TARGET
//   backup_child restore DATA_DIR CHOSEN
#include "core/backup/Backup.h"
#include "core/storage/Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>

// Every rename of the program's files passes here (std::filesystem::rename calls the C library's rename).
extern "C" int rename(const char* from, const char* to) noexcept {
    using Real = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    const QByteArray at = qgetenv("ZBGL_KILL_AT");
    const QByteArray text = at.mid(at.indexOf(':') + 1);
    if (at.startsWith("before:") && QByteArray(from).contains(text))
        raise(SIGKILL);
    const int result = real(from, to);
    if (at.startsWith("after:") && QByteArray(to).endsWith(text))
        raise(SIGKILL);
    return result;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    Paths::setRunDir(args[2]);
    if (args[1] == QStringLiteral("backup")) {
        QString error;
        if (!Backup::write(Paths::database(), args[3], &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    AppContext context;
    context.databaseFile = Paths::database();
    context.userName = QStringLiteral("管理员");
    const Backup::Restored r = Backup::restore(context, args[3], QDateTime::currentDateTime());
    if (!r.ok)
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return r.ok ? 0 : 1;
}
