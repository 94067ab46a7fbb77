/*
 * Builds a fixed-size frameless about window from a background picture, a drag strip across the
 * top, a text label and two labels that act as buttons. The window installs itself as the event
 * filter of those two labels, so a left press on either one closes it.
 */
#include "AboutWindow.h"

#include "ui/Widgets.h"

#include <QMouseEvent>

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于朔岚软件"));
    setWindowIcon(Widgets::appIcon());
    setFixedSize(274, 159);
    auto* face = new QLabel(this);
    face->setGeometry(0, 0, 274, 159);
    face->setPixmap(QPixmap(QStringLiteral(":/about_bg.png")));

    auto* drag = new DragStrip(this);
    drag->setObjectName(QStringLiteral("透明标签4"));
    drag->setGeometry(0, 0, 224, 32);
    drag->setText(QStringLiteral("  关于朔岚值班管理助手"));
    drag->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));

    // section(" ", 2) keeps everything from the third two-space-separated field of the contact
    // line onward. If the line has fewer fields, this part of the text is empty.
    auto* body =
        Widgets::label(this, QStringLiteral("标签_关于"),
                       QStringLiteral("朔岚值班管理助手  1.0版\n\n科室值班排班、值班费统计与奖金分配\n%1")
                           .arg(Widgets::contactLine().section(QStringLiteral("  "), 2)),
                       QRect(14, 40, 250, 84));
    body->setStyleSheet(QStringLiteral("color:#1d3550;"));
    body->setWordWrap(true);

    auto* cross =
        Widgets::label(this, QStringLiteral("透明标签3"), QStringLiteral("×"), QRect(230, 2, 32, 16));
    cross->setAlignment(Qt::AlignCenter);
    cross->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    cross->setToolTip(QStringLiteral("关闭"));
    auto* ok =
        Widgets::label(this, QStringLiteral("透明标签1"), QStringLiteral("确  定"), QRect(184, 128, 72, 24));
    ok->setAlignment(Qt::AlignCenter);
    ok->setStyleSheet(QStringLiteral("background:#2a6cad;color:white;border-radius:4px;"));
    // QLabel has no clicked signal, so the window filters each label's events to make the "×" and
    // "确  定" labels behave as buttons.
    for (QLabel* l : {cross, ok}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
}

// This filter is installed only on the two button labels. Any left press on either one closes the
// window. All other events, including other mouse buttons, go on to QWidget's handling.
bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        // Returning true consumes the press, so the label never sees it after the window has
        // closed.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
