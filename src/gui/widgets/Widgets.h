#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

class QListWidget;
class QVBoxLayout;
class QCheckBox;
class QRadioButton;
class QComboBox;

// Small builders for the named controls every window places by hand, and the few shared pieces of look.
namespace Widgets {
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& geometry = QRect());
QPushButton* button(QWidget* parent, const QString& name, const QString& text,
                    const QRect& geometry = QRect());
QLineEdit* edit(QWidget* parent, const QString& name, const QString& accessibleName,
                const QRect& geometry = QRect());
QCheckBox* check(QWidget* parent, const QString& name, const QString& text, const QRect& geometry = QRect());
QRadioButton* radio(QWidget* parent, const QString& name, const QString& text,
                    const QRect& geometry = QRect());
QComboBox* combo(QWidget* parent, const QString& name, const QString& accessibleName,
                 const QRect& geometry = QRect());
// Only digits, "-" and "." get in, whether typed or pasted.
void allowNumberCharacters(QLineEdit* edit);
QString contactLine();
QIcon appIcon();
// The window's title strip: bold white text on the program's blue.
QLabel* titleBar(QWidget* window, const QString& text, int width);
QLabel* creditBar(QWidget* window, int top, int width);

// A window laid out from top to bottom: the title strip, the body the window fills, the credit line. The
// strips keep their look; the body and the window grow with the text they hold.
struct WindowFrame {
    QLabel* title;
    QVBoxLayout* body;
    QLabel* credit;
};
WindowFrame framedWindow(QWidget* window, const QString& title);
// Asks the window's layout for `wanted` room for `inner`, as much as the screen leaves: a window that holds
// a list grows to show it whole, and moves back onto the screen where growing took it off.
void growToShow(QWidget* inner, const QSize& wanted);
} // namespace Widgets

// A label that moves its window when it is dragged with the left button. The move starts only once the
// mouse has gone a few pixels: a window manager's move would swallow the second click of a double-click.
class DragStrip : public QLabel {
    Q_OBJECT
public:
    explicit DragStrip(QWidget* parent = nullptr) : QLabel(parent) {}
    bool enabledForDrag = true;

signals:
    void doubleClicked();
    void windowMoveStarted();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Pressed, System, ByHand };
    Drag m_drag = Drag::None;
    QPoint m_pressAt;  // global
    QPoint m_windowAt; // the window's position at the press
};

// Return, Enter and Space on a list's current item act as a click on it, so that a list used as a menu
// works from the keyboard.
class KeyActivateFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyActivateFilter(QListWidget* list);

signals:
    void activated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* m_list;
};

// A control the user can drag around inside its container; reports where it was dropped.
class MovableFilter : public QObject {
    Q_OBJECT
public:
    explicit MovableFilter(QWidget* target);

signals:
    // The target was dragged to a new place.
    void dropped(const QPoint& topLeft);
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    QPoint m_grab;
    QPoint m_start;
    bool m_dragging = false;
};
