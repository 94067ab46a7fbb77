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
};

// dataDir gets date/pbgl.mdb; an existing database there is refused rather than mixed with demo data.
bool fillDemoData(const QString& dataDir, const DemoOptions& options, DemoSummary* summary, QString* error);
