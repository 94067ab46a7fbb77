#include "Database.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSysInfo>

namespace {
QAtomicInt g_counter;
std::function<void(const QString&)> g_busyNotice;

// SQLite's primary result codes for a file another program has locked.
bool isBusy(const QSqlError& e) {
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

// SQLITE_READONLY: a view-only connection asked to write, or a file the program may not write.
bool isReadOnly(const QSqlError& e) {
    return (e.nativeErrorCode().toInt() & 0xff) == 8;
}
} // namespace

const QString Database::kViewOnlyText = QStringLiteral("当前用户只能查看，不能修改数据");
const QString Database::kBusyText = QStringLiteral("数据库正被其他程序使用，请稍后再试");

void Database::setBusyNotice(std::function<void(const QString&)> notice) {
    g_busyNotice = std::move(notice);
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

bool Database::open(const AppContext& context) {
    m_actor = context.userName;
    m_computer = context.computerName.isEmpty() ? QSysInfo::machineHostName() : context.computerName;
    m_viewOnly = context.viewOnly;
    if (!open(context.databaseFile))
        return false;
    if (m_viewOnly && !exec(QStringLiteral("PRAGMA query_only = ON"))) {
        handle().close();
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
        failed(q->lastError());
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
        failed(q.lastError());
        return false;
    }
    m_busySpell = false;
    return true;
}

// A locked file must not look like an empty department: the user is told, once until the file is free
// again, and lastError() says the same.
void Database::failed(const QSqlError& error) {
    if (m_viewOnly && isReadOnly(error)) {
        m_lastError = kViewOnlyText;
        return;
    }
    if (!isBusy(error)) {
        m_lastError = error.text();
        return;
    }
    m_lastError = kBusyText;
    if (!m_busySpell && g_busyNotice)
        g_busyNotice(kBusyText);
    m_busySpell = true;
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

// IMMEDIATE takes the write lock at the start, so a write that meets another program's write waits for it
// (within the busy timeout) instead of failing at once when it turns from reading to writing.
bool Database::transaction(const std::function<bool()>& work) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库没有打开");
        return false;
    }
    QSqlQuery control(handle());
    const bool nested = m_depth > 0;
    if (!control.exec(nested ? QStringLiteral("SAVEPOINT nested") : QStringLiteral("BEGIN IMMEDIATE"))) {
        failed(control.lastError());
        return false;
    }
    ++m_depth;
    const bool done = work();
    --m_depth;
    if (!done) {
        const QString why = m_lastError;
        if (nested)
            control.exec(QStringLiteral("ROLLBACK TO nested"));
        control.exec(nested ? QStringLiteral("RELEASE nested") : QStringLiteral("ROLLBACK"));
        m_lastError = why;
        return false;
    }
    if (!control.exec(nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT"))) {
        failed(control.lastError());
        if (nested) {
            control.exec(QStringLiteral("ROLLBACK TO nested"));
            control.exec(QStringLiteral("RELEASE nested"));
        } else {
            control.exec(QStringLiteral("ROLLBACK"));
        }
        return false;
    }
    return true;
}
