#include "SpeedProbe.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// The yardstick for start-up: a bare Qt program that shows one empty window. With --with-text the window
// also shows one line of Chinese in the font the program asks for, which makes Qt load its font database
// and a CJK font as every real window must. The speed script times it with the same hook as the program.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SpeedProbe::installFromEnvironment();
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(440, 300);
    if (QCoreApplication::arguments().contains(QStringLiteral("--with-text"))) {
        QFont font = QApplication::font();
        font.setFamilies(
            {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"), font.family()});
        QApplication::setFont(font);
        new QLabel(QStringLiteral("朔岚值班管理助手"), &window);
    }
    window.show();
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-when-shown")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
