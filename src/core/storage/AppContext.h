#pragma once
#include "Clock.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// What a window needs from the running program, handed to it when it is built: the database file it opens,
// who is logged in, the unit's name and the clock. Tests build windows with a context of their own.
struct AppContext {
    QString databaseFile;
    QString userName;
    QString unitName;
    // The computer the program runs on, named in the change history; empty: the machine's host name.
    QString computerName;
    // A 查看 user: every connection the session opens refuses writes, whatever window asks.
    bool viewOnly = false;
    // The database file can be read but not written: every session only shows, whoever logs in.
    bool readOnlyFile = false;
    std::function<QDate()> clock; // empty: the program's clock
    // Known at login without a second password hash: the password the user logged in with is the initial
    // one. Unknown (empty) when the session did not start from a typed password.
    std::optional<bool> loggedInWithInitialPassword;

    QDate today() const { return clock ? clock() : Clock::today(); }
};
