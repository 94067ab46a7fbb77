// The program's start-up locale: Chinese dates for Qt, while the C library keeps the system's UTF-8 locale
// even where the Chinese locale is not installed, so that window titles reach the X server intact.
#include "gui/widgets/QtTexts.h"

#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <langinfo.h>

namespace {
const QString kTitle = QStringLiteral("值班管理助手 · 登录");

bool chineseInstalled() {
    locale_t chinese = newlocale(LC_TIME_MASK, "zh_CN.UTF-8", locale_t(nullptr));
    if (chinese)
        freelocale(chinese);
    return chinese != locale_t(nullptr);
}

// The child's part: a window with the title, its X window number on stdout, then wait to be ended.
int showTitle(QApplication& app) {
    QWidget w;
    w.setWindowTitle(kTitle);
    w.resize(200, 100);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 2;
    std::printf("%llu\n", static_cast<unsigned long long>(w.winId()));
    std::fflush(stdout);
    return app.exec();
}
} // namespace

class LocaleTest : public QObject {
    Q_OBJECT
private slots:
    void cLibraryKeepsUtf8() {
        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
        QVERIFY(qstrcmp(setlocale(LC_CTYPE, nullptr), "C") != 0);
        if (chineseInstalled())
            QCOMPARE(qgetenv("LC_TIME"), QByteArray("zh_CN.UTF-8"));
        else
            QVERIFY(!qEnvironmentVariableIsSet("LC_TIME"));
        // The program's own dates are Chinese either way.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QVERIFY(QLocale()
                    .toString(QDate(2026, 3, 5), QLocale::LongFormat)
                    .contains(QStringLiteral("2026年3月5日")));
    }

    // Read back from a real X server: the title of a window as the window manager reads it.
    void windowTitleReachesX() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xvfb.isEmpty() || xprop.isEmpty())
            QSKIP("Xvfb and xprop are needed to read a window title back");
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("640x480x24")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // libxkbcommon-x11 hands strndup a length longer than its NUL-terminated name, which strndup allows;
        // only the sanitizer's strict string checks count that as reading past the buffer.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-title")});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 20000);
        const QByteArray window = child.readLine().trimmed();
        QVERIFY2(!window.isEmpty(), child.readAllStandardError().constData());
        QProcess reader;
        reader.setProcessEnvironment(env);
        reader.start(xprop, {QStringLiteral("-id"), QString::fromLatin1(window), QStringLiteral("WM_NAME")});
        QVERIFY(reader.waitForFinished(10000));
        const QString wmName = QString::fromUtf8(reader.readAllStandardOutput());
        child.kill();
        child.waitForFinished();
        server.kill();
        server.waitForFinished();
        QVERIFY2(wmName.contains(QStringLiteral("\"%1\"").arg(kTitle)), qPrintable(wmName));
    }
};

int main(int argc, char* argv[]) {
    // The environment of a system set to C.UTF-8, as a server or a fresh installation is; whether the Chinese
    // locale is installed is the system's own affair.
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qputenv("LANG", "C.UTF-8");
    // As the program starts.
    QtTexts::prepareEnvironment();
    QApplication app(argc, argv);
    QtTexts::install(app);
    if (argc > 1 && qstrcmp(argv[1], "--show-title") == 0)
        return showTitle(app);
    LocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
