#pragma once
#include "core/storage/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One row of the change history as the history window shows it.
struct HistoryRow {
    qint64 id = 0;
    QString time, user, computer, kind, post, date, person, change, reason;
};

// Which rows to read: changes made from `from` to `to` (both days included), of one kind (empty: every
// kind), naming a person (part of the name; empty: everybody).
struct HistoryFilter {
    QDate from, to;
    QString kind;
    QString person;
};

// Reads the change history; only History::record writes it. The history grows with every change for years,
// so each read is one statement over the period, through the index on the time, and the window reads one
// page of rows at a time.
class HistoryStore {
public:
    explicit HistoryStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }

    // Newest first; two changes of one second in the order they were made, the later first.
    // limit < 0: every row from offset on.
    QList<HistoryRow> rows(const HistoryFilter& filter, int limit, int offset = 0);
    int count(const HistoryFilter& filter);
    // The kinds the period holds: the known ones in the program's order, then any other by name.
    QStringList kinds(const QDate& from, const QDate& to);

private:
    Database& m_db;
};
