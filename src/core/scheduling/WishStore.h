#pragma once
#include "core/storage/Database.h"

#include <QDate>
#include <QList>
#include <QString>

// A person's wish about one day, as 排班意愿 keeps it.
struct WishEntry {
    int staffId = 0;
    QString name; // filled when read; empty for a person deleted since
    QDate date;
    bool wanted = false; // 希望排; otherwise 希望不排
};

// The people's wishes: one per person and day, each change with its row in the change history.
class WishStore {
public:
    explicit WishStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }
    // The wishes of the days from `from` to `to`, by date and name; false when they cannot be read.
    [[nodiscard]] bool wishes(const QDate& from, const QDate& to, QList<WishEntry>* out);
    // Sets the person's wish for the day, replacing one they had.
    [[nodiscard]] bool put(const WishEntry& wish);
    [[nodiscard]] bool remove(int staffId, const QDate& date);

    static QString kindText(bool wanted);

private:
    Database& m_db;
};
