#include "Database.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {
QAtomicInt g_counter;
}

Database::Database(const QString& owner)
    : m_name(QStringLiteral("%1-%2").arg(owner).arg(g_counter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool Database::open(const QString& file) {
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    return true;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_name, false);
}

std::shared_ptr<QSqlQuery> Database::prepared(const QString& sql) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库没有打开");
        return nullptr;
    }
    const auto it = m_statements.constFind(sql);
    // Only the cache holds it: nobody is reading its rows.
    if (it != m_statements.cend() && it->use_count() == 1) {
        (*it)->finish();
        return *it;
    }
    auto q = std::make_shared<QSqlQuery>(handle());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        m_lastError = q->lastError().text();
        return nullptr;
    }
    if (it == m_statements.cend())
        m_statements.insert(sql, q);
    return q;
}

bool Database::run(QSqlQuery& q, const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        // An empty text field is an empty text, never NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else
            q.bindValue(i, v);
    }
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

Database::Rows Database::select(const QString& sql, const QVariantList& binds) {
    std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return Rows();
    return Rows(std::move(q));
}

QVariant Database::value(const QString& sql, const QVariantList& binds) {
    const std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return QVariant();
    const QVariant v = q->next() ? q->value(0) : QVariant();
    q->finish();
    return v;
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
    const std::shared_ptr<QSqlQuery> q = prepared(sql);
    if (!q || !run(*q, binds))
        return false;
    q->finish();
    return true;
}

bool Database::transaction(const std::function<bool()>& work) {
    QSqlDatabase db = handle();
    if (!isOpen() || !db.transaction()) {
        m_lastError = isOpen() ? db.lastError().text() : QStringLiteral("数据库没有打开");
        return false;
    }
    if (!work()) {
        const QString why = m_lastError;
        db.rollback();
        m_lastError = why;
        return false;
    }
    if (!db.commit()) {
        m_lastError = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}
