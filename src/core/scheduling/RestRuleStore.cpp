/*
 * Maps FairRota::Rules to rows of 排班规则 as rule, post ID and days. There is one 值班后休息 row per post
 * with a positive count, plus single 每月上限 and 间隔天数 rows under post ID 0. save reloads the current
 * rules, rewrites the whole table in one transaction, and records the change in the history as
 * before and after text from describe. sorted gives both the inserts and the text post-ID order.
 */
#include "RestRuleStore.h"

#include "core/history/History.h"

#include <QMap>

namespace {
const QString kAfter = QStringLiteral("值班后休息");
const QString kMax = QStringLiteral("每月上限");
const QString kGap = QStringLiteral("间隔天数");

// By post ID, so that the rows and the words come in one order.
QMap<int, int> sorted(const QHash<int, int>& byPost) {
    // QHash iteration order is unspecified; copying into a QMap orders the entries by post ID.
    QMap<int, int> out;
    for (auto it = byPost.cbegin(); it != byPost.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
} // namespace

bool RestRuleStore::load(FairRota::Rules* rules) {
    // Rules are built in a local copy, so the caller's rules stay unchanged when the read fails.
    FairRota::Rules out;
    const ReadCheck read(m_db);
    Database::Rows q = m_db.select(QStringLiteral("SELECT 规则, 值班岗位ID, 天数 FROM 排班规则"));
    while (q.next()) {
        const QString rule = q.value(0).toString();
        const int days = q.value(2).toInt();
        // Rows with an unknown rule name are ignored. A repeated row overwrites the value read
        // before it.
        if (rule == kAfter)
            out.freeDaysAfter.insert(q.value(1).toInt(), days);
        else if (rule == kMax)
            out.maxPerMonth = days;
        else if (rule == kGap)
            out.minFreeDays = days;
    }
    if (read.failed())
        return false;
    *rules = out;
    return true;
}

bool RestRuleStore::save(const FairRota::Rules& rules) {
    return m_db.transaction([&] {
        FairRota::Rules before;
        // The previous rules are read inside the same transaction and before the delete, so the
        // history shows what this save replaced.
        if (!load(&before) || !m_db.exec(QStringLiteral("DELETE FROM 排班规则")))
            return false;
        const QString insert = QStringLiteral("INSERT INTO 排班规则 (规则,值班岗位ID,天数) VALUES (?,?,?)");
        const QMap<int, int> after = sorted(rules.freeDaysAfter);
        // Only positive counts get a row, so an off rule leaves no row and loads back as the
        // default.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() > 0 && !m_db.exec(insert, {kAfter, it.key(), it.value()}))
                return false;
        if (rules.maxPerMonth > 0 && !m_db.exec(insert, {kMax, 0, rules.maxPerMonth}))
            return false;
        if (rules.minFreeDays > 0 && !m_db.exec(insert, {kGap, 0, rules.minFreeDays}))
            return false;
        QHash<int, QString> posts;
        // Post names are used only for the history text; a post missing here is shown by its ID in
        // describe.
        Database::Rows q = m_db.select(QStringLiteral("SELECT ID, 值班岗位 FROM 值班岗位"));
        while (q.next())
            posts.insert(q.value(0).toInt(), q.value(1).toString());
        // The change text is both rule lists joined with "；" and linked by an arrow, for example
        // "不限制 → 每人每月最多4次".
        return History::record(m_db, {QStringLiteral("排班规则"),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("%1 → %2").arg(
                                          RestRules::describe(before, posts).join(QStringLiteral("；")),
                                          RestRules::describe(rules, posts).join(QStringLiteral("；"))),
                                      {}});
    });
}

namespace RestRules {
QStringList describe(const FairRota::Rules& rules, const QHash<int, QString>& postNames) {
    QStringList out;
    const QMap<int, int> after = sorted(rules.freeDaysAfter);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() > 0)
            out << QStringLiteral("值%1后休息%2天")
                       .arg(postNames.value(it.key(), QStringLiteral("岗位%1").arg(it.key())))
                       .arg(it.value());
    if (rules.maxPerMonth > 0)
        out << QStringLiteral("每人每月最多%1次").arg(rules.maxPerMonth);
    if (rules.minFreeDays > 0)
        out << QStringLiteral("两次值班至少间隔%1天").arg(rules.minFreeDays);
    // An empty description means no rule is on.
    if (out.isEmpty())
        out << QStringLiteral("不限制");
    return out;
}
} // namespace RestRules
