#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

class QListWidget;
class QCheckBox;
class QRadioButton;
class QComboBox;

// Small builders for the named controls every window places by hand, and the few shared pieces of look.
namespace Widgets {
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QLineEdit* edit(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry);
QCheckBox* check(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QRadioButton* radio(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QComboBox* combo(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry);
// Only digits, "-" and "." get in, whether typed or pasted.
void allowNumberCharacters(QLineEdit* edit);
QString contactLine();
QIcon appIcon();
// The window's title strip: bold white text on the program's blue.
QLabel* titleBar(QWidget* window, const QString& text, int width);
QLabel* creditBar(QWidget* window, int top, int width);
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
