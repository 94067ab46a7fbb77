#pragma once
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <utility>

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

    // The rows of a SELECT, read forward; the statement is ready for reuse once this goes.
    class Rows {
    public:
        explicit Rows(QSqlQuery* q = nullptr) : m_q(q) {}
        Rows(Rows&& other) noexcept : m_q(std::exchange(other.m_q, nullptr)) {}
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        ~Rows() {
            if (m_q)
                m_q->finish();
        }
        bool next() { return m_q && m_q->next(); }
        QVariant value(int column) const { return m_q ? m_q->value(column) : QVariant(); }

    private:
        QSqlQuery* m_q;
    };

    // A SELECT; an invalid statement or a closed connection gives a query without rows. Statements are
    // prepared once per connection and reused, so read a result to its end (or drop it) before running
    // the same statement text again.
    Rows select(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& binds = {});
    bool exec(const QString& sql, const QVariantList& binds = {});
    // Runs work inside one transaction: committed when it returns true, rolled back otherwise.
    bool transaction(const std::function<bool()>& work);

    QSqlDatabase handle() const;

private:
    QSqlQuery* prepared(const QString& sql);
    bool run(QSqlQuery& q, const QVariantList& binds);
    QString m_name;
    QString m_lastError;
    QHash<QString, QSqlQuery> m_statements;
};
