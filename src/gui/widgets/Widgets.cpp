/*
 * Builds the named, parented controls the windows place by hand and the strips around them, and
 * adds three input helpers. framedWindow stacks titleBar, a body layout and creditBar in one
 * vertical layout; growToShow raises an inner widget's minimum within the screen and moves a shown
 * window back onto it. DragStrip and MovableFilter keep state from a left press to the release;
 * KeyActivateFilter turns keys on a list into activated.
 */
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace Widgets {
// Each builder creates the control as a child of parent, which owns it; the default empty rect
// leaves it without size until a layout or setGeometry places it.
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setGeometry(geometry);
    return b;
}

// An edit or combo box shows no text of its own, so its accessible name comes from a separate
// argument.
QLineEdit* edit(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessibleName);
    e->setGeometry(geometry);
    return e;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setAccessibleName(text);
    c->setGeometry(geometry);
    return c;
}

QRadioButton* radio(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    r->setAccessibleName(text);
    r->setGeometry(geometry);
    return r;
}

QComboBox* combo(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessibleName);
    c->setGeometry(geometry);
    return c;
}

// The pattern checks characters, not form: "1-.-2" and an empty field both pass. The validator is
// a child of the edit and goes with it.
void allowNumberCharacters(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
}

QString contactLine() {
    return QStringLiteral("朔岚软件工作室  版权所有  联系方式：请咨询本院信息科");
}

QIcon appIcon() {
    // Made once: every window shows it. Let go with the application (a picture must not outlive it).
    static QIcon* kept = nullptr;
    if (!kept) {
        kept = new QIcon;
        for (int s : {16, 32, 48, 256})
            kept->addFile(QStringLiteral(":/icon_%1.png").arg(s), QSize(s, s));
        qAddPostRoutine([] { delete std::exchange(kept, nullptr); });
    }
    return *kept;
}

QLabel* titleBar(QWidget* window, const QString& text, int width) {
    auto* l = label(window, QStringLiteral("标签_主标题"), text, QRect(0, 0, width, 34));
    l->setStyleSheet(
        QStringLiteral("background:#2a6cad;color:white;font-size:16px;font-weight:bold;padding-left:12px;"));
    return l;
}

QLabel* creditBar(QWidget* window, int top, int width) {
    auto* l = label(window, QStringLiteral("标签_版权信息"), contactLine(), QRect(0, top, width, 22));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:#5b6f86;background:#e8f0f8;"));
    return l;
}

WindowFrame framedWindow(QWidget* window, const QString& title) {
    // The window must not have a layout yet. Zero outer margins and spacing let both strips reach
    // the window's edges; the body gets stretch 1, so extra height goes to it and not to the
    // strips.
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QLabel* strip = titleBar(window, title, window->width());
    strip->setFixedHeight(34);
    outer->addWidget(strip);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 4, 4, 2);
    body->setSpacing(4);
    outer->addLayout(body, 1);
    QLabel* credit = creditBar(window, 0, window->width());
    // Never lower than its line of text, whatever the font.
    credit->setMinimumHeight(std::max(22, credit->fontMetrics().height() + 4));
    outer->addWidget(credit);
    return {strip, body, credit};
}

void growToShow(QWidget* inner, const QSize& wanted) {
    QWidget* window = inner->window();
    // The layout is activated first so that the window's size and inner's size match the layout as
    // it stands.
    if (window->layout())
        window->layout()->activate();
    const QRect screen = window->screen()->availableGeometry();
    // Before it is shown a window has no frame yet: room is kept for a usual one.
    const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(16, 40);
    const QSize rest = window->size() - inner->size();
    // Example: a 1920×1040 screen, a 16×40 frame and an 800×600 window holding a 700×400 inner
    // leave rest 100×200 and room 1804×800; wanted 900×1000 becomes a minimum of 900×800, never
    // below inner's old minimum.
    const QSize room = screen.size() - frame - rest;
    inner->setMinimumSize(std::max(inner->minimumWidth(), std::min(wanted.width(), room.width())),
                          std::max(inner->minimumHeight(), std::min(wanted.height(), room.height())));
    if (window->layout())
        window->layout()->activate(); // the window takes its new minimum size now
    // A window not shown yet is placed on the screen when it opens. A window manager applies the new size
    // of a shown one later; the window is put back on the screen once it has.
    if (!window->isVisible())
        return;
    // The window moves left by as much as its frame passes the screen's right edge and up by as
    // much as it passes the bottom, then is clamped to the left and top edges. A window larger
    // than the screen therefore shows its top-left corner.
    const auto keepOnScreen = [window, screen] {
        const QRect now = window->frameGeometry();
        QPoint at = window->pos();
        at.rx() -= std::max(0, now.right() - screen.right());
        at.ry() -= std::max(0, now.bottom() - screen.bottom());
        at = QPoint(std::max(at.x(), screen.left()), std::max(at.y(), screen.top()));
        if (at != window->pos())
            window->move(at);
    };
    keepOnScreen();
    // The second try comes after the window manager has had time to apply the size; bound to
    // window, it is dropped if the window is gone first.
    QTimer::singleShot(50, window, keepOnScreen);
}
} // namespace Widgets

void DragStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && enabledForDrag) {
        m_drag = Drag::Pressed;
        // The press is kept in global coordinates along with the window's place: a move by hand
        // adds the mouse's whole travel to that place rather than adding each step.
        m_pressAt = event->globalPosition().toPoint();
        m_windowAt = window()->pos();
    }
    QLabel::mousePressEvent(event);
}

void DragStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPoint offset = event->globalPosition().toPoint() - m_pressAt;
    // The drag begins once the mouse has moved startDragDistance from the press with the left
    // button held. The state then leaves Pressed, so windowMoveStarted fires once per press; where
    // startSystemMove fails, the strip moves the window by hand.
    if (m_drag == Drag::Pressed && (event->buttons() & Qt::LeftButton) &&
        offset.manhattanLength() >= QApplication::startDragDistance()) {
        // The window manager moves the window where it can; elsewhere the strip follows the mouse itself.
        QWindow* handle = window()->windowHandle();
        m_drag = handle && handle->startSystemMove() ? Drag::System : Drag::ByHand;
        emit windowMoveStarted();
    }
    if (m_drag == Drag::ByHand)
        window()->move(m_windowAt + offset);
    QLabel::mouseMoveEvent(event);
}

void DragStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_drag = Drag::None;
    QLabel::mouseReleaseEvent(event);
}

void DragStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double-click clears the drag state and emits doubleClicked; the event still goes
    // on to QLabel.
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        emit doubleClicked();
    }
    QLabel::mouseDoubleClickEvent(event);
}

// Parented to the list, so it is deleted with it.
KeyActivateFilter::KeyActivateFilter(QListWidget* list) : QObject(list), m_list(list) {
    list->installEventFilter(this);
}

bool KeyActivateFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one lets the key through. Shift+Space therefore reaches
    // the list, while keypad Enter, which carries KeypadModifier, is taken here.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space)
        return false;
    // The three keys are consumed even with no current item or when auto-repeated, so the list
    // does not get them and a held key activates only once.
    if (QListWidgetItem* item = m_list->currentItem(); item && !key->isAutoRepeat())
        emit activated(m_list->row(item));
    return true;
}

// Parented to the target, so it is deleted with it.
MovableFilter::MovableFilter(QWidget* target) : QObject(target), m_target(target) {
    target->installEventFilter(this);
}

bool MovableFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only the target's four mouse event types are looked at; every other event passes on.
    if (watched != m_target || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                                type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonDblClick:
        if (me->button() == Qt::LeftButton) {
            m_dragging = false;
            emit doubleClicked();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) {
            // m_grab is where in the target the press landed, and m_start is the target's place in
            // its parent, which the release compares against.
            m_grab = me->position().toPoint();
            m_start = m_target->pos();
            m_dragging = true;
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            // Mapping to the parent and subtracting the grab point keeps that point under the
            // cursor. Example: in a 300×200 parent the top-left stays within 0..280 by 0..180, and
            // max(0, …) keeps the range valid in a parent narrower or lower than 20.
            QPoint p = m_target->mapToParent(me->position().toPoint()) - m_grab;
            if (QWidget* box = m_target->parentWidget()) {
                p.setX(std::clamp(p.x(), 0, std::max(0, box->width() - 20)));
                p.setY(std::clamp(p.y(), 0, std::max(0, box->height() - 20)));
            }
            m_target->move(p);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging && me->button() == Qt::LeftButton) {
            m_dragging = false;
            // A click that did not move the target is no drag: nothing to keep.
            if (m_target->pos() != m_start)
                emit dropped(m_target->pos());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
