#include "Database.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {
QAtomicInt g_counter;
}

Database::Database(const QString& owner)
    : m_name(QStringLiteral("%1-%2").arg(owner).arg(g_counter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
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

bool Database::prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库没有打开");
        return false;
    }
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (const QVariant& v : binds) {
        // An empty text field is an empty text, never NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.addBindValue(QStringLiteral(""));
        else
            q.addBindValue(v);
    }
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

QSqlQuery Database::select(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, binds))
        return QSqlQuery(handle());
    return q;
}

QVariant Database::value(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = select(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(handle());
    return prepareAndRun(q, sql, binds);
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
