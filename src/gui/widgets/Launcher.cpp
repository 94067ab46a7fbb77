#include "Launcher.h"

#include <algorithm>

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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the free part of the screen with room for the window manager's title bar, so that a
        // tall window's bottom edge stays on a 768-pixel screen.
        constexpr int kTitleBar = 32;
        const QRect free = screen->availableGeometry();
        if (w->height() + kTitleBar > free.height() && w->minimumHeight() < w->maximumHeight())
            w->resize(w->width(), std::max(w->minimumHeight(), free.height() - kTitleBar));
        const int top = free.top() + std::max(0, (free.height() - w->height() - kTitleBar) / 2);
        w->move(free.center().x() - w->width() / 2, top);
    }
    w->show();
    return w;
}
} // namespace Launcher
