#pragma once
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/Paths.h"
#include "core/storage/Schema.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAtomicInt>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <memory>

// What the program showed in a message box.
struct Shown {
    QString title, text;
    int flag = 0;
};

// The suite runs once on the local SQLite file and once on a PostgreSQL server (ZBGL_TEST_ENGINE=postgresql,
// the server named by ZBGL_PG_HOST, ZBGL_PG_PORT and ZBGL_PG_USER, its password in PGPASSWORD; scripts/test
// starts one for the run).
inline bool testOnServer() {
    return qEnvironmentVariable("ZBGL_TEST_ENGINE") == QStringLiteral("postgresql");
}

// A test of the local file itself (its bytes, its backup copies, a file the program may not write).
#define SKIP_ON_SERVER()                                                                                     \
    do {                                                                                                     \
        if (testOnServer())                                                                                  \
            QSKIP("about the local database file, which a server database does not have");                   \
    } while (false)

// SQL the two engines say differently, for the tests' own checks.
// A column's texts joined in one: group_concat on the local file, string_agg on the server.
inline QString joinedSql(const QString& expr, const QString& separator = QStringLiteral(",")) {
    return testOnServer() ? QStringLiteral("string_agg(CAST(%1 AS TEXT), '%2')").arg(expr, separator)
                          : QStringLiteral("group_concat(%1, '%2')").arg(expr, separator);
}
// A trigger named `name` that makes every insert into `table` fail with `message`, as a broken write would.
inline QStringList refusingTriggerSql(const QString& name, const QString& table, const QString& message) {
    if (testOnServer())
        return {QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "RAISE EXCEPTION '%2'; END $$")
                    .arg(name, message),
                QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(name, table)};
    return {QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                .arg(name, table, message)};
}

// The server's maintenance database, as an administrator of the server connects to it.
inline QString maintenanceLocation(const DatabaseSettings& server) {
    DatabaseSettings admin = server;
    admin.name = QStringLiteral("postgres");
    admin.readonlyUser.clear();
    return admin.location(QString());
}

// A new, empty database on the test server, dropped again when this goes.
class ServerDatabase {
public:
    ServerDatabase() {
        static QAtomicInt counter;
        settings.engine = DatabaseSettings::Engine::Postgres;
        settings.host = qEnvironmentVariable("ZBGL_PG_HOST", QStringLiteral("127.0.0.1"));
        settings.port = qEnvironmentVariableIntValue("ZBGL_PG_PORT");
        settings.user = qEnvironmentVariable("ZBGL_PG_USER", QStringLiteral("zbgl"));
        settings.name = QStringLiteral("zbgl_t%1_%2_%3")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                            .arg(counter.fetchAndAddRelaxed(1));
        if (settings.port == 0) {
            error =
                QStringLiteral("ZBGL_PG_PORT is not set: run the tests through scripts/test, which starts "
                               "a PostgreSQL server for them");
            return;
        }
        // From template0, which nobody connects to: template1 refuses to be copied while another test
        // process is connected to it.
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            ok = admin(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(settings.name));
            if (!ok)
                QThread::msleep(200);
        }
    }
    ~ServerDatabase() {
        if (ok)
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.name));
    }
    // Runs one statement on the server's maintenance database.
    bool admin(const QString& sql) {
        Database db(QStringLiteral("test-admin"));
        bool done = db.open(maintenanceLocation(settings)) && db.exec(sql);
        if (!done)
            error = db.lastError();
        return done;
    }
    DatabaseSettings settings;
    bool ok = false;
    QString error;
};

// A fresh data folder with a new database, and message boxes answered by script.
class TestEnv {
public:
    TestEnv() {
        initResources();
        Paths::setRunDir(dir.path());
        // What the program remembers for the user (the file dialogs' last folder) stays in this folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QString error;
        if (testOnServer()) {
            server = std::make_unique<ServerDatabase>();
            if (!server->ok)
                qFatal("no test database on the PostgreSQL server: %s", qPrintable(server->error));
            if (!DatabaseSettingsFile::write(Paths::databaseIni(), server->settings, &error))
                qFatal("database.ini: %s", qPrintable(error));
        }
        ready = Schema::prepare(Paths::database(), &error);
        if (!ready)
            qWarning("%s", qPrintable(error));
        MessageBox::setHandler([this](const QString& title, const QString& text, int flag) {
            shown.append({title, text, flag});
            return answers.isEmpty() ? MessageBox::Ok : answers.takeFirst();
        });
    }
    ~TestEnv() { MessageBox::setHandler({}); }
    // What the program hands its windows, pointing at this folder's database.
    AppContext context() const {
        AppContext c;
        c.databaseFile = Paths::database();
        c.userName = QStringLiteral("管理员");
        return c;
    }
    const Shown& last() const {
        static const Shown none;
        return shown.isEmpty() ? none : shown.last();
    }
    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown)
            out << s.text;
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir: the server's database goes before the folder naming it.
    std::unique_ptr<ServerDatabase> server;
    bool ready = false;
    QList<Shown> shown;
    QList<int> answers;
};

template <typename T> T* child(QObject* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w)
        qWarning("no control named %s", qPrintable(name));
    return w;
}

template <typename T> T* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// A user's double-click on a cell of a grid, in the order a window system delivers it: press, release,
// press, double-click, release (QTest::mouseDClick alone sends only the double-click event).
inline void doubleClickCell(QTableWidget* grid, int row, int col) {
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QWidget* viewport = grid->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// The editor open on a cell, if any.
inline QComboBox* cellEditor(QTableWidget* grid, int row, int col) {
    return qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(row, col)));
}

// Opens a drop-down's popup with a click on the box, as a user does.
inline QAbstractItemView* openPopup(QComboBox* combo) {
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    return view->isVisible() ? view : nullptr;
}

// Clicks the item at `index` in a drop-down's open popup.
inline bool clickPopupItem(QComboBox* combo, int index) {
    QAbstractItemView* view = combo->view();
    if (!view->isVisible() || index < 0 || index >= combo->count())
        return false;
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    // The middle of the item's visible part: an item may be drawn wider than the popup shows it.
    const QPoint at = view->visualRect(item).intersected(view->viewport()->rect()).center();
    // The pointer travels from the box to the item before the click; the popup ignores a release that
    // comes without that move, in the double-click interval after it opened.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Picks an entry of a drop-down with the mouse: the popup opens (F4), then a click on the item. A popup
// opened by a click ignores a release on the item under the pointer for the double-click interval,
// which no hand beats but a test would.
inline bool chooseInCombo(QComboBox* combo, int index) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    return clickPopupItem(combo, index);
}

// Picks an entry with the keyboard: Alt+Down opens the popup, arrows move in its view, Enter takes the item.
inline bool chooseInComboByKeys(QComboBox* combo, int index) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    if (!view->isVisible())
        return false;
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    return !view->isVisible();
}

// Turns the mouse wheel over a widget by `notches` steps (negative: towards the user), as a mouse does.
inline void turnWheel(QWidget* w, int notches) {
    const QPointF at = QRectF(w->rect()).center();
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }
}

// Opens the drop-down of a list cell with a double-click and picks an entry of its popup with the mouse.
inline bool chooseFromList(CellGrid* grid, int row, int col, int index) {
    doubleClickCell(grid, row, col);
    QComboBox* combo = cellEditor(grid, row, col);
    return combo && chooseInCombo(combo, index);
}

// Types text key by key as a keyboard does; characters outside ASCII arrive as an input method delivers them,
// as key events that carry the text.
inline void typeKeyByKey(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// How a user answers the next file dialog, beyond typing the name.
struct FileDialogSteps {
    // What takes the answer: the dialog's Save or Open button, or Enter in the name field.
    enum Confirm { ClickSave, ClickOpen, PressEnter };
    FileDialogSteps(Confirm how = ClickSave) : confirm(how) {}
    // The dialog is first pointed at this folder and the name typed is a file name in it (typing a folder
    // into the name field makes Qt's dialog change folder and drop what was typed so far).
    FileDialogSteps& inFolder(const QString& path) {
        folder = path;
        return *this;
    }
    // The file type below the offered one is chosen in the dialog's type list, with the Down key.
    FileDialogSteps& choosingNextFileType() {
        nextFileType = true;
        return *this;
    }
    // The file type this many places below the offered one, each a press of the Down key.
    FileDialogSteps& choosingFileTypeBelow(int places) {
        fileTypesDown = places;
        return *this;
    }

    Confirm confirm;
    QString folder;
    bool nextFileType = false;
    int fileTypesDown = 0;
};

// What came of answering a file dialog, filled in while the dialog runs.
struct FileDialogAnswer {
    QString offered;       // the file name the dialog offered before anything was typed
    QString openedIn;      // the folder the dialog opened in
    bool accepted = false; // the dialog closed on the answer, rather than given up on as stuck
};

// Answers the program's next file dialog once the dialog runs its own event loop (answered while it is still
// being shown, it would be opened again after the answer): in the name field everything is selected with
// Ctrl+A, `name` is typed key by key, the completer's list of names is closed with Escape (it would take the
// click or the Enter), and the answer is confirmed. A dialog still busy reading its folder may stay open; it
// is then answered again. One that has not taken the answer after ten seconds is closed unanswered, so the
// test fails instead of hanging.
inline std::shared_ptr<const FileDialogAnswer> answerFileDialogWith(const QString& name,
                                                                    const FileDialogSteps& steps = {}) {
    auto answer = std::make_shared<FileDialogAnswer>();
    auto* timer = new QTimer;
    timer->setInterval(20);
    const int level = QThread::currentThread()->loopLevel();
    const auto shownDialog = []() -> QFileDialog* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    };
    QObject::connect(
        timer, &QTimer::timeout, timer,
        [timer, name, steps, level, answer, shownDialog, ticks = 0, first = true]() mutable {
            if (QThread::currentThread()->loopLevel() <= level)
                return;
            QFileDialog* dialog = shownDialog();
            if (!dialog)
                return;
            if (++ticks > 500) {
                timer->stop();
                timer->deleteLater();
                for (; dialog; dialog = shownDialog())
                    dialog->reject();
                return;
            }
            // A window system makes the new dialog the active window; the offscreen platform leaves that to
            // the test.
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (first) {
                first = false;
                answer->offered = edit->text();
                answer->openedIn = dialog->directory().absolutePath();
                for (int i = 0; i < std::max(steps.fileTypesDown, steps.nextFileType ? 1 : 0); ++i)
                    QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")),
                                    Qt::Key_Down);
                if (!steps.folder.isEmpty())
                    dialog->setDirectory(steps.folder);
            }
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            typeKeyByKey(edit, name);
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            if (steps.confirm == FileDialogSteps::PressEnter) {
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                QTest::mouseClick(buttons->button(steps.confirm == FileDialogSteps::ClickOpen
                                                      ? QDialogButtonBox::Open
                                                      : QDialogButtonBox::Save),
                                  Qt::LeftButton);
            }
            if (!dialog->isVisible()) {
                answer->accepted = true;
                timer->stop();
                timer->deleteLater();
            }
        });
    timer->start();
    return answer;
}

// A double as its bits, so that "equal" means the same number to the last bit.
inline QString bitsOf(double d) {
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return QStringLiteral("d:%1").arg(bits, 16, 16, QLatin1Char('0'));
}

// One value with its kind: integers of any width alike, doubles by their bits, NULL apart from empty text.
inline QString typedValue(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        return bitsOf(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("i:%1").arg(v.toLongLong());
    case QMetaType::QString:
        return QStringLiteral("s:%1:%2").arg(v.toString().size()).arg(v.toString());
    default:
        return QStringLiteral("?%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
    }
}

// Every table a database holds (as its catalog lists them, not as the program names them), each as its
// column names and its rows, sorted: what a refused write must leave as it was, and what a copy must hold.
using Dump = QMap<QString, QStringList>;
inline Dump dumpOf(const QString& location) {
    Database db(QStringLiteral("dump"));
    if (!db.open(location)) {
        qWarning("cannot open %s: %s", qPrintable(location), qPrintable(db.lastError()));
        return {};
    }
    QStringList tables;
    {
        Database::Rows t = db.select(
            db.onServer()
                ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND table_name <> '数据库版本'")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                 "LIKE 'sqlite_%' AND name <> '备份信息'"));
        while (t.next())
            tables << t.value(0).toString();
    }
    Dump out;
    for (const QString& table : tables) {
        const ReadCheck check(db);
        Database::Rows q = db.select(QStringLiteral("SELECT * FROM %1").arg(table));
        if (check.failed()) {
            qWarning("%s: %s", qPrintable(table), qPrintable(db.lastError()));
            continue;
        }
        QStringList columns;
        for (int i = 0; i < q.columnCount(); ++i)
            columns << q.columnName(i).toLower();
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << typedValue(q.value(i));
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        out.insert(table, QStringList{QStringLiteral("columns:") + columns.join(QLatin1Char(','))} + rows);
    }
    return out;
}

// The first place two dumps differ, in words; empty where they are the same.
inline QString dumpDifference(const Dump& a, const Dump& b) {
    if (a.keys() != b.keys())
        return QStringLiteral("tables %1 vs %2").arg(a.keys().join(','), b.keys().join(','));
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QStringList& other = b.value(it.key());
        if (*it == other)
            continue;
        for (qsizetype i = 0; i < qMax(it->size(), other.size()); ++i)
            if (it->value(i) != other.value(i))
                return QStringLiteral("%1 row %2: %3 vs %4")
                    .arg(it.key())
                    .arg(i)
                    .arg(it->value(i), other.value(i));
    }
    return {};
}

#define COMPARE_DUMPS(actual, expected)                                                                      \
    do {                                                                                                     \
        const Dump a_ = (actual), e_ = (expected);                                                           \
        QVERIFY2(a_ == e_, qPrintable(dumpDifference(a_, e_)));                                              \
    } while (false)

// A file's SHA-256 digest: equal digests, the same bytes. Empty for a file that cannot be read.
inline QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
