#pragma once
#include <QDate>
#include <QString>

// The values that live for one run of the program and are never stored.
struct Session {
    QString loginUserName;
    QString unitName;
    QString windowStateText;
    QString settingsPageTitle;
    int settingsPageIndex = 0;
    QString displayedPostId;
    QDate displayedMonthStart;
    QDate selectedDutyDate;
};

Session& session();
