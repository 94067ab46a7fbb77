#include "QtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include <locale.h>
#endif

namespace {
// Texts Qt 6 moved to classes its shipped Chinese translation does not cover yet: the file dialogs name
// every folder "Folder" and every file "xlsx File" without them.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !source)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("文件夹")},     {"File Folder", QStringLiteral("文件夹")},
            {"Drive", QStringLiteral("驱动器")},      {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")},   {"Alias", QStringLiteral("替身")},
            {"Shortcut", QStringLiteral("快捷方式")}, {"Unknown", QStringLiteral("未知")},
        };
        return texts.value(QByteArray(source));
    }
};
} // namespace

namespace QtTexts {
void prepareEnvironment() {
#ifdef Q_OS_UNIX
    // On Unix, Qt reads the system's date language from these variables; LC_ALL, when set, is the user's
    // explicit choice and stays. The C library reads them too, and where one names a locale that is not
    // installed it keeps the "C" locale for every category: window titles then reach the X server as
    // mojibake. So the Chinese dates are asked for only where the system has them.
    if (qEnvironmentVariableIsSet("LC_ALL") ||
        qEnvironmentVariable("LC_TIME").startsWith(QLatin1String("zh")))
        return;
    if (locale_t chinese = newlocale(LC_TIME_MASK, "zh_CN.UTF-8", locale_t(nullptr))) {
        freelocale(chinese);
        qputenv("LC_TIME", "zh_CN.UTF-8");
    }
#endif
}

QList<QTranslator*> install(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QList<QTranslator*> installed;
    auto* shipped = new QTranslator(&app);
    if (shipped->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(shipped))
        installed.append(shipped);
    auto* missing = new MissingTexts(&app);
    if (QCoreApplication::installTranslator(missing))
        installed.append(missing);
    return installed;
}
} // namespace QtTexts
