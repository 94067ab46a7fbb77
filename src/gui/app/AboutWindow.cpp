/*
 * A frameless about box made of one picture, with controls laid at fixed rectangles over its
 * painted parts. A strip over the painted title bar carries the title, and a label shows the
 * program name and part of the contact line. Two labels sit over the painted close cross and OK
 * button. Both close the window on a left click, through the event filter the window installs on
 * them.
 */
#include "AboutWindow.h"

#include "gui/widgets/Widgets.h"

#include <QMouseEvent>

namespace {
// The about box is its picture, drawn 274×159 with a title bar, a text panel and a button painted on it; the
// controls sit exactly on those painted places, so this window keeps fixed places rather than a layout.
struct Places {
    QRect face{0, 0, 274, 159};
    QRect titleStrip{0, 0, 224, 32};
    QRect text{14, 40, 250, 84};
    QRect cross{230, 2, 32, 16};
    QRect ok{184, 128, 72, 24};
};
constexpr Places kPlaces;
} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于朔岚软件"));
    setWindowIcon(Widgets::appIcon());
    // The size is fixed to the picture's 274×159, so the painted places and the rectangles in
    // kPlaces stay aligned.
    setFixedSize(kPlaces.face.size());
    auto* face = new QLabel(this);
    face->setGeometry(kPlaces.face);
    face->setPixmap(QPixmap(QStringLiteral(":/about_bg.png")));

    auto* drag = new DragStrip(this);
    drag->setObjectName(QStringLiteral("透明标签4"));
    drag->setGeometry(kPlaces.titleStrip);
    drag->setText(QStringLiteral("  关于朔岚值班管理助手"));
    drag->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));

    // section with only a start index keeps the contact line from its third double-space-separated
    // part to the end: "a  b  c  d" gives "c  d".
    auto* body =
        Widgets::label(this, QStringLiteral("标签_关于"),
                       QStringLiteral("朔岚值班管理助手  1.0版\n\n科室值班排班、值班费统计与奖金分配\n%1")
                           .arg(Widgets::contactLine().section(QStringLiteral("  "), 2)),
                       kPlaces.text);
    body->setStyleSheet(QStringLiteral("color:#1d3550;"));
    body->setWordWrap(true);

    auto* cross = Widgets::label(this, QStringLiteral("透明标签3"), QStringLiteral("×"), kPlaces.cross);
    cross->setAlignment(Qt::AlignCenter);
    cross->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    cross->setToolTip(QStringLiteral("关闭"));
    auto* ok = Widgets::label(this, QStringLiteral("透明标签1"), QStringLiteral("确  定"), kPlaces.ok);
    ok->setAlignment(Qt::AlignCenter);
    ok->setStyleSheet(QStringLiteral("background:#2a6cad;color:white;border-radius:4px;"));
    for (QLabel* l : {cross, ok}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the two labels are filtered. A left press on either closes the window and is consumed;
    // every other event goes on to QWidget.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
