#pragma once
#include <QDate>
#include <QString>

// A realistic department to try the program on: staff (some disabled, some on two or three posts), posts
// with fees, a rotation per enabled post and years of duty records scheduled along those rotations, all
// written through the program's own storage code.
struct DemoOptions {
    int staff = 60;
    int years = 10;
    QDate lastMonth; // the last month scheduled; invalid: the current month
};

struct DemoSummary {
    int staff = 0;
    int posts = 0;
    int records = 0;
    QString location; // where the data were written: the file, or the server database.ini names
};

// dataDir gets date/pbgl.mdb, or, when its database.ini names a server, the server's database gets the
// data; an existing database (a server database with any table) is refused rather than mixed with demo data.
bool fillDemoData(const QString& dataDir, const DemoOptions& options, DemoSummary* summary, QString* error);
