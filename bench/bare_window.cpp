#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// The yardstick for start-up: a bare Qt program that shows one empty window. With --with-text the window
// also shows one line of Chinese, which makes Qt load its font database as every real window must.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(440, 300);
    if (QCoreApplication::arguments().contains(QStringLiteral("--with-text")))
        new QLabel(QStringLiteral("朔岚值班管理助手"), &window);
    window.show();
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-when-shown")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
