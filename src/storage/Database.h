#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// One named SQLite connection, owned by one window and closed with it. Every statement takes its values as
// bound parameters; nothing a user typed is ever pasted into SQL text.
class Database {
public:
    explicit Database(const QString& owner);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const QString& file);
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // A SELECT; an invalid statement or a closed connection gives a query without rows.
    QSqlQuery select(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& binds = {});
    bool exec(const QString& sql, const QVariantList& binds = {});
    // Runs work inside one transaction: committed when it returns true, rolled back otherwise.
    bool transaction(const std::function<bool()>& work);

    QSqlDatabase handle() const;

private:
    bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& binds);
    QString m_name;
    QString m_lastError;
};
