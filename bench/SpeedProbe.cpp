/*
 * Measures, from inside a Qt program, how long a user's input takes to reach the screen, and talks
 * with a driver over stdin and stdout. One Probe, owned by the application, filters every event.
 * arm() sets a trigger type and target windows. The first real input of that type stamps the
 * start. Paints of a target window post a low-priority marker whose delivery stamps the end. Once
 * the release has come, every target has been painted and a quiet interval passes with no new
 * target paint, finishStep() prints the step. Commands arrive line by line on stdin; answers that
 * need an idle program wait in a queue until a paint-free interval ends.
 */
#include "SpeedProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QInputEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Long enough that a paint still to come from the same action falls inside it (a deferred layout, the
// window manager's configure), short enough to end before a text cursor's first blink (500 ms).
constexpr int kQuietMs = 250;
// Measured from arm(), not from the input: a step still unfinished 20 s after arming is abandoned
// and answered with "step timeout" instead of a step line.
constexpr int kStepTimeoutMs = 20000;

// Nanoseconds on std::chrono::steady_clock, which is CLOCK_MONOTONIC on Linux, so START_NS and
// END_NS can be compared with the driver's own monotonic readings.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Matching the exact class name as well lets a driver address a window that was never given an
// objectName.
bool namedAs(const QWidget* w, const QString& name) {
    return w->objectName() == name || QLatin1String(w->metaObject()->className()) == name;
}

// Captions lose mnemonic ampersands and spaces, so "&OK" matches "OK" and "Add row" matches
// "Addrow"; a button spec should therefore leave spaces out.
QString plainText(QString text) {
    return text.remove(QLatin1Char('&')).remove(QLatin1Char(' '));
}

// The visible control of that name, or the visible top-level window of that name or class.
QWidget* findNamed(const QString& name) {
    // The first visible match wins, in Qt's order of top-level windows; a window's own name or
    // class is tested before any of its children.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (namedAs(top, name))
            return top;
        // findChildren with a name matches objectName only, so a class name finds a top-level
        // window but never a child control.
        for (QWidget* w : top->findChildren<QWidget*>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

QAbstractButton* findButton(const QString& text) {
    QList<QWidget*> tops;
    // The modal dialog goes first so its buttons win over buttons with the same caption in the
    // windows behind it; it comes round again in the full list, which costs only time.
    if (QWidget* modal = QApplication::activeModalWidget())
        tops << modal;
    tops << QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        if (top->isVisible())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isVisible() && plainText(b->text()) == text)
                    return b;
    return nullptr;
}

// Resolves a path part either as "#N" or as exact text. A negative N counts from the end: with 5
// entries "#-1" gives 4, "#-6" gives -1. Text after "#" that is not a number reads as 0, the first
// entry.
int indexOf(const QString& part, int count, const std::function<QString(int)>& textAt) {
    if (part.startsWith(QLatin1Char('#'))) {
        const int i = part.mid(1).toInt();
        const int index = i < 0 ? count + i : i;
        return index >= 0 && index < count ? index : -1;
    }
    for (int i = 0; i < count; ++i)
        if (textAt(i) == part)
            return i;
    return -1;
}

// Created once and parented to qApp, so it lives until the application object goes away.
class Probe : public QObject {
public:
    explicit Probe(const QString& startupWindow) : QObject(qApp) {
        // A type of its own lets customEvent tell the probe's markers from every other custom
        // event.
        m_markerType = static_cast<QEvent::Type>(QEvent::registerEventType());
        // Two quiet timers of the same length: m_quiet restarts on every paint and releases the
        // queued answers; m_stepQuiet runs only while a step waits for its targets to stay
        // unpainted.
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kQuietMs);
        connect(&m_quiet, &QTimer::timeout, this, [this] { answerWaiting(); });
        m_stepQuiet.setSingleShot(true);
        m_stepQuiet.setInterval(kQuietMs);
        connect(&m_stepQuiet, &QTimer::timeout, this, [this] { finishStep(); });
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(kStepTimeoutMs);
        // Disarming makes later input, paints and markers no longer count, and m_armed being false
        // stops finishStep from printing a second line.
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            m_armed = false;
            m_stepQuiet.stop();
            say(QStringLiteral("step timeout"));
        });
        // Start-up is a step that began when the process did; the driver knows when that was.
        arm(QEvent::None, {startupWindow});
        // arm() has just cleared the start; leaving it at zero makes the step line's microseconds
        // simply END_NS divided by 1000.
        m_start = 0;
        // No event has type None, so start-up can never be triggered by input; trigger and release
        // are taken as already seen, and the first paint of the named window counts.
        m_triggered = m_released = true;
#ifdef Q_OS_UNIX
        // On other platforms nothing is read from stdin, so only the start-up step is ever
        // reported.
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
#endif
        // An application-wide filter sees each event of each object before delivery; eventFilter
        // returns false every time, so it never blocks one.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only spontaneous events, those that came from the window system, count; the first
            // one of the armed type starts the step, and later presses are ignored until the next
            // arm.
            if (m_armed && !m_triggered && event->spontaneous() && event->type() == m_trigger) {
                m_start = nowNs();
                m_triggered = true;
                // A double click or a key acts on the press; a window it opens may take the release.
                m_released = m_trigger != QEvent::MouseButtonPress;
                // The X server's time of the input and the monotonic clock share their origin on Linux:
                // the difference is how long the event took to reach the program.
                const quint32 nowMs = static_cast<quint32>(m_start / 1000000);
                // Both clocks are cut to 32 bits of milliseconds and subtracted unsigned, so a
                // wrap cancels out: now 4294967300 ms becomes 4, timestamp 4294967290 stays, and 4
                // - 4294967290 wraps to 10. The signed cast lets an input stamped after now read
                // as negative.
                m_lagMs = static_cast<qint32>(
                    nowMs - static_cast<quint32>(static_cast<QInputEvent*>(event)->timestamp()));
            }
            break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            // Any release after the trigger counts, whatever the key or button; if every target
            // was already painted, the finishing wait starts now, else the marker will start it.
            if (m_armed && m_triggered && !m_released && event->spontaneous()) {
                m_released = true;
                if (allPainted())
                    m_stepQuiet.start();
            }
            break;
        case QEvent::Paint:
            // A paint of any child is credited to its top-level window, since targets name
            // windows.
            if (watched->isWidgetType())
                paintSeen(static_cast<QWidget*>(watched)->window());
            break;
        default:
            break;
        }
        return false;
    }

    void customEvent(QEvent* event) override {
        if (event->type() != m_markerType)
            return;
        // Posted during the first paint of an update, so it runs once that update has been flushed.
        m_markerPosted = false;
        // A marker delivered after the step finished or timed out only clears the posted flag, so
        // the next paint can post a new one.
        if (!m_armed || !m_triggered)
            return;
        // Each delivered marker moves the end forward, so the end belongs to the last target
        // update that was flushed; paints since the previous marker count as done only from here.
        m_end = nowNs();
        m_painted.unite(m_paintedPending);
        m_paintedPending.clear();
        // The step needs both the release and every target; without either it waits for the
        // missing part or for the timeout.
        if (m_released && allPainted())
            m_stepQuiet.start();
    }

private:
    void paintSeen(QWidget* window) {
        // Every paint restarts the idle timer, armed or not, so queued answers wait until the
        // whole program has stopped painting.
        m_quiet.start();
        if (!m_armed || !m_triggered || !window)
            return;
        for (const QString& name : std::as_const(m_targets))
            if (namedAs(window, name))
                m_paintedPending.insert(name);
        if (!m_paintedPending.isEmpty()) {
            // A new target paint cancels a pending finish: the step ends only after a full quiet
            // interval with no target paint since the last marker.
            m_stepQuiet.stop();
            // At most one marker is in flight at a time; low priority lets the paint events
            // already queued with it run first.
            if (!m_markerPosted) {
                m_markerPosted = true;
                QCoreApplication::postEvent(this, new QEvent(m_markerType), Qt::LowEventPriority);
            }
        }
    }

    // With no targets this is true at once.
    bool allPainted() const {
        for (const QString& name : m_targets)
            if (!m_painted.contains(name))
                return false;
        return true;
    }

    // Resets all step state, so arming again during a step silently drops that step; the timeout
    // is counted from here.
    void arm(QEvent::Type trigger, const QStringList& targets) {
        m_armed = true;
        m_trigger = trigger;
        m_targets = targets;
        m_triggered = m_released = false;
        m_painted.clear();
        m_paintedPending.clear();
        m_start = m_end = 0;
        m_lagMs = 0;
        m_stepQuiet.stop();
        m_timeout.start();
    }

    // Prints the microseconds from start to end, both absolute nanoseconds, and the input lag in
    // milliseconds.
    void finishStep() {
        if (!m_armed)
            return;
        m_armed = false;
        m_timeout.stop();
        say(QStringLiteral("step %1 %2 %3 %4")
                .arg((m_end - m_start) / 1000)
                .arg(m_start)
                .arg(m_end)
                .arg(m_lagMs));
    }

    void say(const QString& line) {
        // Flushing after each line lets a driver reading the pipe see every answer at once rather
        // than when stdout's buffer fills.
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }

    // Answers are given once the program has had nothing to paint for a while, so that the driver's next
    // input finds it idle.
    void afterQuiet(std::function<QString()> answer) {
        // Answers stay in command order. A timer that is already running is not restarted here,
        // but every paint restarts it, so an answer waits at least one quiet interval after the
        // last paint.
        m_waiting.push_back(std::move(answer));
        if (!m_quiet.isActive())
            m_quiet.start();
    }

    void answerWaiting() {
        while (!m_waiting.empty()) {
            // Each answer function runs only now, so it reports the state once the program has
            // settled; all queued answers go out together.
            const std::function<QString()> answer = std::move(m_waiting.front());
            m_waiting.pop_front();
            say(answer());
        }
    }

    void readInput() {
#ifdef Q_OS_UNIX
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero bytes, meaning end of input, or an error turns the notifier off so it stops firing
        // on a closed stdin.
        if (n <= 0) {
            m_input->setEnabled(false);
            return;
        }
        // Bytes are kept until a newline: a command split across reads is joined, and a trailing
        // partial line waits for more input.
        m_line.append(buffer, static_cast<int>(n));
        for (int end = m_line.indexOf('\n'); end >= 0; end = m_line.indexOf('\n')) {
            // Trimming also removes a carriage return; blank lines are skipped.
            const QString line = QString::fromUtf8(m_line.left(end)).trimmed();
            m_line.remove(0, end + 1);
            if (!line.isEmpty())
                command(line);
        }
#endif
    }

    void command(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space, spaces included, so names and values may contain
        // spaces.
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("arm")) {
            const QString kind = rest.section(QLatin1Char(' '), 0, 0);
            // Any kind other than "key" or "dclick", "click" and misspellings included, arms on a
            // mouse press.
            const QEvent::Type trigger = kind == QLatin1String("key")      ? QEvent::KeyPress
                                         : kind == QLatin1String("dclick") ? QEvent::MouseButtonDblClick
                                                                           : QEvent::MouseButtonPress;
            // Windows are joined by "+"; empty pieces are dropped, so "A++B" names two windows.
            // "armed" is answered at once, without waiting for quiet.
            arm(trigger, rest.section(QLatin1Char(' '), 1).split(QLatin1Char('+'), Qt::SkipEmptyParts));
            say(QStringLiteral("armed"));
        } else if (verb == QLatin1String("settle")) {
            afterQuiet([] { return QStringLiteral("settled"); });
        } else if (verb == QLatin1String("where")) {
            where(rest);
        } else if (verb == QLatin1String("set")) {
            set(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
        } else if (verb == QLatin1String("close")) {
            QWidget* w = findNamed(rest);
            if (w)
                w->window()->close();
            // The pointer is only tested for null, never used after the close; the answer tells
            // whether the name was found, given once the program has settled.
            afterQuiet([w] { return w ? QStringLiteral("ok") : QStringLiteral("missing"); });
        } else if (verb == QLatin1String("quit")) {
            // Quitting gets no answer.
            QCoreApplication::quit();
        } else {
            say(QStringLiteral("unknown %1").arg(verb));
        }
    }

    void set(const QString& name, const QString& value) {
        QWidget* w = findNamed(name);
        bool done = true;
        // The first matching type wins, and QDateEdit is tried before QLineEdit. Any value other
        // than "1" unchecks a button. A name that is not found, or a control of another type,
        // answers "missing".
        if (auto* date = qobject_cast<QDateEdit*>(w))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setChecked(value == QLatin1String("1"));
        else
            done = false;
        afterQuiet([done] { return done ? QStringLiteral("ok") : QStringLiteral("missing"); });
    }

    // Brings the spot into view now and measures it once the view has laid itself out.
    void where(const QString& spec) {
        // The first call only scrolls; the position is read only after quiet, once the view has
        // laid itself out at its new scroll.
        spot(spec, true);
        afterQuiet([spec] {
            const QPoint p = spot(spec, false);
            return p.x() < 0 ? QStringLiteral("missing %1").arg(spec)
                             : QStringLiteral("at %1 %2").arg(p.x()).arg(p.y());
        });
    }

    // The screen point of a spec's centre, or (-1, -1); with reveal, scrolls it into view first.
    static QPoint spot(const QString& spec, bool reveal) {
        const QPoint none(-1, -1);
        const QStringList parts = spec.split(QLatin1Char('/'));
        // For a button spec any further "/" parts are ignored and nothing is scrolled; 7 is the
        // length of "button:".
        if (parts[0].startsWith(QLatin1String("button:"))) {
            QAbstractButton* b = findButton(parts[0].mid(7));
            return b ? b->mapToGlobal(b->rect().center()) : none;
        }
        QWidget* w = findNamed(parts[0]);
        if (!w)
            return none;
        // An invalid rectangle, such as an item's rectangle with nothing laid out for it, yields
        // (-1, -1).
        const auto centre = [none](const QRect& r, QWidget* in) {
            return r.isValid() ? in->mapToGlobal(r.center()) : none;
        };
        if (parts.size() == 1)
            return centre(w->rect(), w);
        // Re-joining keeps "/" inside the text for lists, tool boxes, tables and tabs; only the
        // tree reads the parts one by one as a path.
        const QString part = parts.mid(1).join(QLatin1Char('/'));
        if (auto* box = qobject_cast<QToolBox*>(w)) {
            // Tool-box entries are matched by their button's raw text, ampersands included, and
            // are never scrolled into view.
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text() == part)
                    return centre(b->rect(), b);
            return none;
        }
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            // With several items of the same text the first is used.
            const QList<QListWidgetItem*> found = list->findItems(part, Qt::MatchExactly);
            if (found.isEmpty())
                return none;
            if (reveal)
                list->scrollToItem(found.first());
            return centre(list->visualItemRect(found.first()), list->viewport());
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            QTreeWidgetItem* item = nullptr;
            // Each part goes one level down, from the top-level items: "A/#0/#-1" is the last
            // child of the first child of top-level item A.
            for (const QString& p : parts.mid(1)) {
                const int count = item ? item->childCount() : tree->topLevelItemCount();
                const int i = indexOf(p, count, [tree, item](int k) {
                    return (item ? item->child(k) : tree->topLevelItem(k))->text(0);
                });
                if (i < 0)
                    return none;
                item = item ? item->child(i) : tree->topLevelItem(i);
            }
            if (reveal)
                tree->scrollToItem(item);
            return centre(tree->visualItemRect(item), tree->viewport());
        }
        if (auto* table = qobject_cast<QTableView*>(w)) {
            // Row and column are read with toInt, so text that is not a number reads as 0; a cell
            // outside the model gives an invalid index and "missing".
            const QModelIndex index = table->model()->index(part.section(QLatin1Char(','), 0, 0).toInt(),
                                                            part.section(QLatin1Char(','), 1, 1).toInt());
            if (!index.isValid())
                return none;
            if (reveal)
                table->scrollTo(index);
            return centre(table->visualRect(index), table->viewport());
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int i = indexOf(part, tabs->count(), [tabs](int k) { return tabs->tabText(k); });
            // Tabs are measured on the tab bar and never scrolled; "#N" indexes work here as in
            // the tree.
            return i < 0 ? none : centre(tabs->tabBar()->tabRect(i), tabs->tabBar());
        }
        return none;
    }

    QEvent::Type m_markerType = QEvent::None;
    bool m_armed = false;
    // Set by the trigger; together with m_armed it gates paints, releases and markers.
    bool m_triggered = false;
    // True once the release has come, or at once for a double click and a key.
    bool m_released = false;
    // Keeps the posting to one marker until that marker has been delivered.
    bool m_markerPosted = false;
    QEvent::Type m_trigger = QEvent::None;
    QStringList m_targets;
    // Target windows already flushed, and those painted since the last marker, which join the
    // flushed ones when the marker arrives.
    QSet<QString> m_painted, m_paintedPending;
    qint64 m_start = 0;
    qint64 m_end = 0;
    // How long the triggering input took from the window system to the program, in milliseconds.
    qint32 m_lagMs = 0;
    QTimer m_quiet, m_stepQuiet, m_timeout;
    std::deque<std::function<QString()>> m_waiting;
    // Stays null where stdin is not read.
    QSocketNotifier* m_input = nullptr;
    // Bytes of stdin that do not yet end in a newline.
    QByteArray m_line;
};
} // namespace

namespace SpeedProbe {
void installFromEnvironment() {
    // Must run after the QApplication exists, since the probe takes qApp as its parent; an unset
    // or empty variable installs nothing.
    const QString window = qEnvironmentVariable("ZBGL_SPEED_PROBE");
    if (window.isEmpty())
        return;
    new Probe(window);
}
} // namespace SpeedProbe
