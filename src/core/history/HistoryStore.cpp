#include "HistoryStore.h"

#include <algorithm>
#include <limits>

namespace {
// The period as bounds on the stored time text "yyyy-MM-dd HH:mm:ss": from the first day's start up to,
// not including, the day after the last one. A missing end leaves that side open.
QString lowerBound(const QDate& from) {
    return from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
QString upperBound(const QDate& to) {
    return to.isValid() ? to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("9999");
}

// A typed name is matched as written: % and _ are not wildcards.
QString likePattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

const char* const kWhere =
    " WHERE 时间>=? AND 时间<? AND (?='' OR 类别=?) AND (?='' OR 人员 LIKE ? ESCAPE '\\')";

// The kinds in the order a user meets them in the program, from the rota to the accounts.
const QStringList kKindOrder = {
    QStringLiteral("保存排班"),     QStringLiteral("调班"),         QStringLiteral("互换"),
    QStringLiteral("删除月份"),     QStringLiteral("保存月排班表"), QStringLiteral("新增人员"),
    QStringLiteral("修改人员"),     QStringLiteral("删除人员"),     QStringLiteral("修改岗位"),
    QStringLiteral("保存值班顺序"), QStringLiteral("节假日"),       QStringLiteral("请假"),
    QStringLiteral("单位名称"),     QStringLiteral("修改密码"),     QStringLiteral("用户管理"),
    QStringLiteral("恢复数据")};

QVariantList binds(const HistoryFilter& f) {
    const QString person = f.person.trimmed();
    return {lowerBound(f.from), upperBound(f.to), f.kind, f.kind, person, likePattern(person)};
}
} // namespace

QList<HistoryRow> HistoryStore::rows(const HistoryFilter& filter, int limit, int offset) {
    QList<HistoryRow> out;
    QVariantList values = binds(filter);
    // A negative limit means every row (the server refuses a negative LIMIT).
    values << (limit < 0 ? std::numeric_limits<int>::max() : limit) << std::max(0, offset);
    Database::Rows q = m_db.select(
        QStringLiteral("SELECT ID,时间,用户,计算机,类别,岗位,日期,人员,内容,原因 FROM 操作记录") +
            QString::fromUtf8(kWhere) + QStringLiteral(" ORDER BY 时间 DESC, ID DESC LIMIT ? OFFSET ?"),
        values);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                    q.value(9).toString()});
    return out;
}

int HistoryStore::count(const HistoryFilter& filter) {
    return m_db
        .value(QStringLiteral("SELECT count(*) FROM 操作记录") + QString::fromUtf8(kWhere), binds(filter))
        .toInt();
}

QStringList HistoryStore::kinds(const QDate& from, const QDate& to) {
    QStringList out;
    Database::Rows q = m_db.select(
        QStringLiteral("SELECT DISTINCT 类别 FROM 操作记录 WHERE 时间>=? AND 时间<? ORDER BY 类别"),
        {lowerBound(from), upperBound(to)});
    while (q.next())
        out << q.value(0).toString();
    // A kind the list does not know yet comes after the known ones.
    const auto rank = [](const QString& kind) {
        const qsizetype at = kKindOrder.indexOf(kind);
        return at < 0 ? kKindOrder.size() : at;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return out;
}
