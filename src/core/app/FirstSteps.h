#pragma once
#include "core/storage/Database.h"

#include <QList>
#include <QString>

// The steps a department takes after its first login, each ticked from what the data already hold, so the
// list tells the truth however a step was done (in its window, by an import, on another computer).
namespace FirstSteps {

struct Facts {
    bool initialPassword = true; // the user still logs in with the password printed on the login window
    bool unitNameSaved = false;  // the name was saved once (the delivered one is only an example)
    int staffCount = 0;
    bool postsChanged = false; // a post's name, fees or use was saved at least once
    bool rotationSet = false;  // any post has its rotation order
    bool recordsSaved = false; // any duty record
};

struct Step {
    QString text;  // 修改初始密码 …
    QString entry; // the navigation entry that opens its window
    bool done = false;
};

QList<Step> steps(const Facts& facts);
bool allDone(const QList<Step>& steps);
// Reads the facts but the password's, which the caller knows (checking it costs a password hash). False
// when a read failed: a step is then not shown as undone on a guess.
[[nodiscard]] bool read(Database& db, Facts* facts);

} // namespace FirstSteps
