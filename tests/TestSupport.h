#pragma once
#include "storage/AppContext.h"
#include "storage/Paths.h"
#include "storage/Schema.h"
#include "ui/CellGrid.h"
#include "ui/MessageBox.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

// What the program showed in a message box.
struct Shown {
    QString title, text;
    int flag = 0;
};

// A fresh data folder with a new database, and message boxes answered by script.
class TestEnv {
public:
    TestEnv() {
        initResources();
        Paths::setRunDir(dir.path());
        QString error;
        ready = Schema::prepare(Paths::databaseFile(), &error);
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
        c.databaseFile = Paths::databaseFile();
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

// Opens the drop-down of a list cell as a double-click would and picks an entry.
inline bool chooseFromList(CellGrid* grid, int row, int col, int index) {
    grid->setCursor(row, col);
    grid->editItem(grid->item(row, col));
    auto* combo = grid->findChild<QComboBox*>(QStringLiteral("下拉列表"));
    if (!combo)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}
