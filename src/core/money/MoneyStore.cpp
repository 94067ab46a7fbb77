/*
 * Reads duties, staff and post amounts for the money pages with plain SELECTs through the shared
 * Database, and turns the rows into the report structs. dutyCounts is meant to be cut on
 * FeeSchedule::changeDays, and staffNames(counts) relies on the person order that dutyCounts
 * returns. Dates are bound and compared as ISO text, whose order matches the calendar's.
 */
#include "MoneyStore.h"

#include "core/storage/NumberText.h"

#include <algorithm>

QList<DutyCount> MoneyStore::dutyCounts(const QDate& from, const QDate& to, const QList<QDate>& cuts) {
    // One count per span between the days some amount changes: each span reads its part of the same index
    // range, so a period with a few changes costs what it cost without them.
    QList<DutyCount> out;
    // Spans start at `from` and at each cut inside (from, to]. Cuts are taken in the order given,
    // so they must ascend.
    QList<QDate> starts{from};
    for (const QDate& d : cuts)
        if (d > from && d <= to)
            starts << d;
    for (int i = 0; i < starts.size(); ++i) {
        // Each span ends the day before the next one starts: cuts on 10 and 20 March over all of
        // March give 1–9, 10–19 and 20–31.
        const QDate last = i + 1 < starts.size() ? starts[i + 1].addDays(-1) : to;
        Database::Rows q = m_db.select(
            QStringLiteral("SELECT 人员信息ID,值班岗位ID,count(*) FROM 值班表 WHERE 日期 BETWEEN ? AND ? "
                           "GROUP BY 人员信息ID,值班岗位ID ORDER BY 人员信息ID,值班岗位ID"),
            {starts[i].toString(Qt::ISODate), last.toString(Qt::ISODate)});
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), starts[i]});
    }
    // Each query's rows are already sorted. Across spans, a stable sort by person and post keeps
    // each pair's counts in span order.
    if (starts.size() > 1)
        std::stable_sort(out.begin(), out.end(), [](const DutyCount& a, const DutyCount& b) {
            return a.personId != b.personId ? a.personId < b.personId : a.postId < b.postId;
        });
    return out;
}

QList<StatementDuty> MoneyStore::duties(const QDate& from, const QDate& to, int personId) {
    QVariantList binds{from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
    // The person bind follows the two dates, matching where its filter is added to the SQL.
    if (personId != 0)
        binds << personId;
    Database::Rows q = m_db.select(
        QStringLiteral("SELECT 人员信息ID,值班岗位ID,日期 FROM 值班表 WHERE 日期 BETWEEN ? AND ?%1")
            .arg(personId != 0 ? QStringLiteral(" AND 人员信息ID=?") : QString()),
        binds);
    QList<StatementDuty> out;
    while (q.next())
        out.append(
            {q.value(0).toInt(), q.value(1).toInt(), QDate::fromString(q.value(2).toString(), Qt::ISODate)});
    return out;
}

QHash<int, QString> MoneyStore::staffNames() {
    QHash<int, QString> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,姓名 FROM 人员信息"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

QHash<int, QString> MoneyStore::staffNames(const QList<DutyCount>& counts) {
    // Each person is sought by primary key, once.
    QVariantList ids;
    // Only consecutive repeats are dropped, which removes every repeat because dutyCounts returns
    // its counts by person.
    for (const DutyCount& c : counts)
        if (ids.isEmpty() || ids.last().toInt() != c.personId)
            ids << c.personId;
    QHash<int, QString> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,姓名 FROM 人员信息 WHERE ID IN ") +
                                       Database::placeholders(ids.size()),
                                   ids);
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

FeeSchedule MoneyStore::feeSchedule() {
    // The post keeps yuan as a real number (as older files do); the dated amounts are whole fen.
    const auto fen = [](const QVariant& yuan) -> std::optional<qint64> {
        if (yuan.isNull())
            return std::nullopt;
        return NumberText::fenOf(yuan.toDouble());
    };
    const auto whole = [](const QVariant& fen) -> std::optional<qint64> {
        if (fen.isNull())
            return std::nullopt;
        return fen.toLongLong();
    };
    QHash<int, PostAmounts> posts;
    {
        Database::Rows q = m_db.select(QStringLiteral("SELECT ID,值班岗位,值班费用,奖金提取 FROM 值班岗位"));
        while (q.next())
            posts.insert(q.value(0).toInt(), {q.value(1).toString(), fen(q.value(2)), fen(q.value(3))});
    }
    // Dated rows are passed on unfiltered; FeeSchedule drops those of unknown posts or with an
    // unreadable day.
    QList<FeeRate> dated;
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT 值班岗位ID,执行日期,值班费用_分,奖金提取_分 FROM 岗位费用"));
    while (q.next())
        dated.append({q.value(0).toInt(), QDate::fromString(q.value(1).toString(), Qt::ISODate),
                      whole(q.value(2)), whole(q.value(3))});
    return FeeSchedule(dated, posts);
}

QList<BonusStaff> MoneyStore::bonusStaff() {
    QList<BonusStaff> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,姓名,职务,职称,系数,固定补贴 FROM 人员信息 "
                                                  "WHERE 奖金分配=1 AND 停用=0 ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4), q.value(5)});
    return out;
}

QList<DutyDayGroup> MoneyStore::dutyDayGroups(const QDate& from, const QDate& to, int postId,
                                              const QList<QDate>& marked) {
    QVariantList days;
    for (const QDate& d : marked)
        days << d.toString(Qt::ISODate);
    const QString post = postId != 0 ? QStringLiteral(" AND 值班岗位ID=?") : QString();
    // Every duty by weekday, then the few marked days by date. Asking each row whether its day is marked
    // would cost more than the whole grouping; the marked days are found through the date index instead.
    const QString sql =
        QStringLiteral("SELECT 人员信息ID,'',%2,count(*) FROM 值班表 "
                       "WHERE 日期 BETWEEN ? AND ?%1 GROUP BY 1,3 UNION ALL "
                       "SELECT 人员信息ID,日期,%2,count(*) FROM 值班表 "
                       "WHERE 日期 IN %3 AND 日期 BETWEEN ? AND ?%1 GROUP BY 1,2,3")
            .arg(post, m_db.weekdayOf(QStringLiteral("日期")), Database::placeholders(days.size()));
    const QString first = from.toString(Qt::ISODate);
    const QString last = to.toString(Qt::ISODate);
    // The binds follow the SQL's placeholders in order: the dates, the post if one is given, the
    // marked days, then the dates and the post again.
    QVariantList binds = {first, last};
    if (postId != 0)
        binds << postId;
    binds << days << first << last;
    if (postId != 0)
        binds << postId;
    QList<DutyDayGroup> out;
    Database::Rows q = m_db.select(sql, binds);
    while (q.next()) {
        DutyDayGroup g;
        g.personId = q.value(0).toInt();
        // Rows from the weekday part carry an empty date, which reads as an invalid QDate. A duty
        // on a marked day appears once in its weekday count and again in its date row.
        g.markedDate = QDate::fromString(q.value(1).toString(), Qt::ISODate);
        const int sundayFirst = q.value(2).toInt(); // 0 for Sunday on both engines
        // Sunday becomes 7, so Monday is 1 and Sunday is 7.
        g.weekday = sundayFirst == 0 ? 7 : sundayFirst;
        g.duties = q.value(3).toInt();
        out.append(g);
    }
    return out;
}

QList<QPair<int, QString>> MoneyStore::postMembers(int postId) {
    QList<QPair<int, QString>> out;
    Database::Rows q = m_db.select(QStringLiteral("SELECT ID,姓名 FROM 人员信息 WHERE 值班岗位 LIKE ('%' || "
                                                  "? || '%') AND 是否值班=1 AND 停用=0 ORDER BY ID"),
                                   {QString::number(postId)});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}
