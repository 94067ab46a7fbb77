#include "Launcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace {
// Esc closes the window as its × does. Only a key press nobody inside the window took reaches the window
// itself, so an open drop-down or a cell being edited still takes its own Esc first.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};
} // namespace

namespace Launcher {
QWidget* showModal(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    new EscapeCloses(w);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - w->rect().center());
    w->show();
    return w;
}
} // namespace Launcher
