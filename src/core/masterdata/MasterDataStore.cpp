/*
 * Reads and writes the staff (人员信息), post (值班岗位), dated post amounts (岗位费用) and rotation order
 * (值班顺序) tables, each write running in one m_db.transaction together with a History::record row
 * describing it. Edits that receive the record as a window loaded it put those values into the
 * UPDATE's WHERE clause, so zero changed rows means another session changed the row first;
 * refuseAsChanged then sets m_changedElsewhere and passes a message with the current values to
 * m_db.refuse. A person's posts are a string read one character per post, each character's code
 * minus '0' being the post ID, and changing them empties the rotation of every post involved.
 * Changes to a post's amounts also go through dateFeeChange so the dated rows and the post's own
 * columns agree.
 */
#include "MasterDataStore.h"

#include "PersonNames.h"
#include "PostChange.h"
#include "StaffHistory.h"
#include "TextLists.h"
#include "core/history/History.h"
#include "core/storage/NumberText.h"

#include <algorithm>
#include <optional>

namespace {
// The column order here is the index order readStaff reads.
const char* const kStaffColumns =
    "SELECT ID,姓名,职务,职称,系数,固定补贴,奖金分配,是否值班,值班岗位,停用 FROM 人员信息";

// The flag columns are integers; only the value 1 counts as true, any other value as false.
StaffRecord readStaff(const Database::Rows& q) {
    StaffRecord s;
    s.id = q.value(0).toInt();
    s.name = q.value(1).toString();
    s.duty = q.value(2).toString();
    s.title = q.value(3).toString();
    s.coefficient = q.value(4).toDouble();
    s.allowance = q.value(5).toDouble();
    s.bonus = q.value(6).toInt() == 1;
    s.onDuty = q.value(7).toInt() == 1;
    s.postIds = q.value(8).toString();
    s.disabled = q.value(9).toInt() == 1;
    return s;
}

// nullopt when no staff row has that ID.
std::optional<StaffRecord> staffRecord(Database& db, int staffId) {
    Database::Rows q = db.select(QString::fromUtf8(kStaffColumns) + QStringLiteral(" WHERE ID=?"), {staffId});
    if (!q.next())
        return std::nullopt;
    return readStaff(q);
}

// All posts, disabled ones included, so history text can name any post a person refers to.
QHash<int, QString> postNames(Database& db) {
    QHash<int, QString> out;
    Database::Rows q = db.select(QStringLiteral("SELECT ID,值班岗位 FROM 值班岗位"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}
} // namespace

QString MasterDataStore::changedElsewhereText(const QString& now) {
    return QStringLiteral(
               "这条信息刚被其他窗口或其他电脑修改过，现在是：%1。本次修改没有保存，窗口已显示最新内容，"
               "请核对后再改。")
        .arg(now);
}

// Returns what m_db.refuse returns for the message; the transaction lambdas pass that on as their
// own result.
bool MasterDataStore::refuseAsChanged(const QString& now) {
    m_changedElsewhere = true;
    return m_db.refuse(changedElsewhereText(now));
}

QList<StaffRecord> MasterDataStore::staff(StaffFilter filter) {
    QString where;
    switch (filter) {
    case StaffFilter::All:
        break;
    case StaffFilter::Disabled:
        where = QStringLiteral(" WHERE 停用=1");
        break;
    case StaffFilter::Active:
        where = QStringLiteral(" WHERE 停用=0");
        break;
    // OnDuty filters only on 是否值班, so a disabled person marked for duty is still listed.
    case StaffFilter::OnDuty:
        where = QStringLiteral(" WHERE 是否值班=1");
        break;
    }
    QList<StaffRecord> out;
    Database::Rows q = m_db.select(QString::fromUtf8(kStaffColumns) + where + QStringLiteral(" ORDER BY ID"));
    while (q.next())
        out.append(readStaff(q));
    return out;
}

QString MasterDataStore::postIdsOf(int staffId) {
    return m_db.value(QStringLiteral("SELECT 值班岗位 FROM 人员信息 WHERE ID=?"), {staffId}).toString();
}

bool MasterDataStore::addStaff(const StaffRecord& s, int* newId) {
    int id = 0;
    const bool ok = m_db.transaction([&] {
        const QVariant added = m_db.value(
            QStringLiteral(
                "INSERT INTO 人员信息 (姓名,职称,职务,系数,固定补贴,奖金分配,是否值班,值班岗位,停用) "
                "VALUES (?,?,?,?,?,?,?,?,?) RETURNING ID"),
            {s.name, s.title, s.duty, s.coefficient, s.allowance, int(s.bonus), int(s.onDuty), s.postIds,
             int(s.disabled)});
        if (!added.isValid())
            return false;
        id = added.toInt();
        return History::record(m_db, {QStringLiteral("新增人员"),
                                      {},
                                      {},
                                      historyName(m_db, id, s.name),
                                      StaffHistory::describe(s, postNames(m_db)),
                                      {}});
    });
    // *newId is written only when the whole transaction succeeded.
    if (ok && newId)
        *newId = id;
    return ok;
}

bool MasterDataStore::importStaff(const QList<StaffRecord>& people, const QString& fileName) {
    // An empty list returns true without opening a transaction or writing a history row.
    if (people.isEmpty())
        return true;
    // All people go in one transaction with a single history row naming the file and the count;
    // any failed insert returns false for the whole import.
    return m_db.transaction([&] {
        const QHash<int, QString> names = postNames(m_db);
        QStringList described;
        for (const StaffRecord& s : people) {
            const QVariant added = m_db.value(
                QStringLiteral(
                    "INSERT INTO 人员信息 (姓名,职称,职务,系数,固定补贴,奖金分配,是否值班,值班岗位,停用) "
                    "VALUES (?,?,?,?,?,?,?,?,?) RETURNING ID"),
                {s.name, s.title, s.duty, s.coefficient, s.allowance, int(s.bonus), int(s.onDuty), s.postIds,
                 int(s.disabled)});
            if (!added.isValid())
                return false;
            described << StaffHistory::describe(s, names);
        }
        return History::record(m_db, {QStringLiteral("新增人员"),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("从“%1”导入%2人：").arg(fileName).arg(people.size()) +
                                          described.join(QStringLiteral("；")),
                                      {}});
    });
}

bool MasterDataStore::modifyStaff(const StaffRecord& s, const QString& oldPostIds,
                                  const std::optional<StaffRecord>& loaded) {
    // Reset first so a refusal from an earlier call is not reported for this one.
    m_changedElsewhere = false;
    return m_db.transaction([&] {
        std::optional<StaffRecord> before;
        if (loaded) {
            // What was read is compared in the UPDATE itself: a server checks it against the row as it is
            // when the row lock is taken, after any other session's change has committed.
            const StaffRecord& l = *loaded;
            if (!m_db.exec(
                    QStringLiteral(
                        "UPDATE 人员信息 SET 姓名=?,职务=?,职称=?,系数=?,固定补贴=?,奖金分配=?,是否值班=?,"
                        "值班岗位=?,停用=? WHERE ID=? AND 姓名=? AND 职务=? AND 职称=? AND 系数=? AND "
                        "固定补贴=? AND 奖金分配=? AND 是否值班=? AND 值班岗位=? AND 停用=?"),
                    {s.name, s.duty, s.title, s.coefficient, s.allowance, int(s.bonus), int(s.onDuty),
                     s.postIds, int(s.disabled), s.id, l.name, l.duty, l.title, l.coefficient, l.allowance,
                     int(l.bonus), int(l.onDuty), l.postIds, int(l.disabled)}))
                return false;
            // No changed row means the row is gone or differs from loaded; the current row is read
            // to describe the difference, or the loaded name is reported as deleted.
            if (m_db.changes() != 1) {
                const std::optional<StaffRecord> now = staffRecord(m_db, s.id);
                return refuseAsChanged(now ? StaffHistory::changed(l, *now, postNames(m_db))
                                           : QStringLiteral("“%1”已被删除").arg(l.name));
            }
            before = l;
        } else {
            // Without loaded, the row as it stands now is the "before" of the history, and the
            // caller's oldPostIds stands for the previous posts.
            before = staffRecord(m_db, s.id);
            if (!before)
                return false;
            if (!m_db.exec(
                    QStringLiteral("UPDATE 人员信息 SET 姓名=?,职务=?,职称=?,系数=?,固定补贴=?,奖金分配=?,"
                                   "是否值班=?,值班岗位=?,停用=? WHERE ID=?"),
                    {s.name, s.duty, s.title, s.coefficient, s.allowance, int(s.bonus), int(s.onDuty),
                     s.postIds, int(s.disabled), s.id}) ||
                m_db.changes() != 1)
                return false;
        }
        // With loaded, the previous posts are the ones loaded, which the conditional UPDATE just
        // confirmed were stored.
        const QString previousPosts = loaded ? before->postIds : oldPostIds;
        if (s.postIds != previousPosts)
            for (QChar c : s.postIds + previousPosts)
                if (!m_db.exec(QStringLiteral("UPDATE 值班顺序 SET 值班顺序='',ID顺序='' WHERE 值班岗位=?"),
                               {c.unicode() - u'0'}))
                    return false;
        const QHash<int, QString> names = postNames(m_db);
        QString change = StaffHistory::changed(*before, s, names);
        if (s.postIds != previousPosts) {
            // The cleared posts are sorted and de-duplicated so the history lists each once: IDs
            // 2,3,1,3 become 1,2,3.
            QList<int> cleared = TextLists::parsePostIds(s.postIds + previousPosts);
            std::sort(cleared.begin(), cleared.end());
            cleared.erase(std::unique(cleared.begin(), cleared.end()), cleared.end());
            change += QStringLiteral("；清空值班顺序：") +
                      StaffHistory::postsText(TextLists::joinPostIds(cleared), names);
        }
        const QString now = historyName(m_db, s.id, s.name);
        // A renamed person is named in the history by both the old and the new label.
        const QString person =
            before->name == s.name ? now : historyName(m_db, s.id, before->name) + QStringLiteral("、") + now;
        return History::record(m_db, {QStringLiteral("修改人员"), {}, {}, person, change, {}});
    });
}

QString MasterDataStore::historyName(Database& db, int staffId, const QString& name) {
    // The person's own row is excluded, so only another row with the same name counts as a
    // namesake.
    const bool namesake =
        db.value(QStringLiteral("SELECT count(*) FROM 人员信息 WHERE 姓名=? AND ID<>?"), {name, staffId})
            .toInt() > 0;
    // The name goes to PersonNames::label in the set only when a namesake exists; otherwise the
    // set is empty.
    return PersonNames::label(name, staffId, namesake ? QSet<QString>{name} : QSet<QString>());
}

QString MasterDataStore::historyNames(Database& db, const RotationRecord& order) {
    const QStringList names = TextLists::splitArrow(order.names);
    const QStringList ids = TextLists::splitArrow(order.ids);
    // An order whose two lists disagree is kept in the words it was given.
    if (names.size() != ids.size())
        return order.names;
    QStringList out;
    // Names and IDs are paired by position in their arrow-separated lists.
    for (int i = 0; i < names.size(); ++i)
        out << historyName(db, ids[i].toInt(), names[i]);
    return TextLists::joinArrow(out);
}

int MasterDataStore::dutyDaysOf(int staffId) {
    // Distinct dates, so duties at two posts on one day count as one day.
    return m_db.value(QStringLiteral("SELECT COUNT(DISTINCT 日期) FROM 值班表 WHERE 人员信息ID=?"), {staffId})
        .toInt();
}

bool MasterDataStore::deleteStaff(int staffId) {
    return m_db.transaction([&] {
        const std::optional<StaffRecord> before = staffRecord(m_db, staffId);
        if (!before)
            return false;
        // The duty check sits in the DELETE itself, so a person with any 值班表 row is never deleted;
        // no changed row then returns false without a reason set here.
        if (!m_db.exec(QStringLiteral("DELETE FROM 人员信息 WHERE ID=? AND NOT EXISTS "
                                      "(SELECT 1 FROM 值班表 WHERE 人员信息ID=?)"),
                       {staffId, staffId}) ||
            m_db.changes() != 1)
            return false;
        return History::record(m_db, {QStringLiteral("删除人员"),
                                      {},
                                      {},
                                      historyName(m_db, staffId, before->name),
                                      StaffHistory::describe(*before, postNames(m_db)),
                                      {}});
    });
}

namespace {
const char* const kPostColumns =
    "SELECT ID,值班岗位,值班费用,奖金提取,启用否,注意事项,排班规律 FROM 值班岗位";

// The pattern integer is turned into a post pattern by postPatternFromInt.
PostRecord readPost(const Database::Rows& q) {
    return {q.value(0).toInt(),
            q.value(1).toString(),
            q.value(2).toDouble(),
            q.value(3).toDouble(),
            q.value(4).toInt() == 1,
            q.value(5).toString(),
            postPatternFromInt(q.value(6).toInt())};
}
} // namespace

QList<PostRecord> MasterDataStore::posts(bool enabledOnly) {
    // Made once: every window that opens reads the posts.
    static const QString all = QString::fromUtf8(kPostColumns) + QStringLiteral(" ORDER BY ID");
    static const QString enabled =
        QString::fromUtf8(kPostColumns) + QStringLiteral(" WHERE 启用否=1 ORDER BY ID");
    QList<PostRecord> out;
    out.reserve(9);
    // The two query texts are static and built once per process.
    Database::Rows q = m_db.select(enabledOnly ? enabled : all);
    while (q.next())
        out.append(readPost(q));
    return out;
}

// The LEFT JOIN keeps posts with no order row; their order fields read as empty strings.
QList<QPair<PostRecord, RotationRecord>> MasterDataStore::postsWithRotations(bool enabledOnly) {
    // One read for what would otherwise be a read per post: each post has at most one order (unique key).
    static const QString columns = QStringLiteral(
        "SELECT 值班岗位.ID,值班岗位.值班岗位,值班岗位.值班费用,值班岗位.奖金提取,值班岗位.启用否,"
        "值班岗位.注意事项,值班岗位.排班规律,值班顺序.值班顺序,值班顺序.ID顺序 FROM 值班岗位 "
        "LEFT JOIN 值班顺序 ON 值班顺序.值班岗位=值班岗位.ID");
    static const QString all = columns + QStringLiteral(" ORDER BY 值班岗位.ID");
    static const QString enabled = columns + QStringLiteral(" WHERE 值班岗位.启用否=1 ORDER BY 值班岗位.ID");
    QList<QPair<PostRecord, RotationRecord>> out;
    out.reserve(9);
    Database::Rows q = m_db.select(enabledOnly ? enabled : all);
    while (q.next())
        out.append({readPost(q), {q.value(7).toString(), q.value(8).toString()}});
    return out;
}

QString MasterDataStore::postNotes(int postId) {
    return m_db.value(QStringLiteral("SELECT 注意事项 FROM 值班岗位 WHERE ID=?"), {postId}).toString();
}

QList<DatedPostFee> MasterDataStore::feeHistory(int postId) {
    QList<DatedPostFee> out;
    // Newest execution date first.
    Database::Rows q = m_db.select(QStringLiteral("SELECT 执行日期,值班费用_分,奖金提取_分 FROM 岗位费用 "
                                                  "WHERE 值班岗位ID=? ORDER BY 执行日期 DESC"),
                                   {postId});
    while (q.next())
        out.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toLongLong(),
                    q.value(2).toLongLong()});
    return out;
}

namespace {
// The dated amounts follow a change of the post's amounts. The post's own columns keep its newest amounts,
// which may have been written without a date (an older program), so the newest dated row takes them
// first; then the new amounts go in on their day, and the post shows whichever amounts are newest.
bool dateFeeChange(Database& db, int postId, const PostRecord& before, const PostRecord& after,
                   const QDate& from) {
    using NumberText::fenOf;
    // Amounts are compared in whole fen, so a difference smaller than one fen is no change and
    // leaves the dated rows alone.
    if (fenOf(before.fee) == fenOf(after.fee) && fenOf(before.bonus) == fenOf(after.bonus))
        return true;
    // Without a date every dated row of the post is deleted, so the post's own columns, already
    // updated by the caller, are its only amounts.
    if (!from.isValid())
        return db.exec(QStringLiteral("DELETE FROM 岗位费用 WHERE 值班岗位ID=?"), {postId});
    // The largest ISO date text is the newest date; no dated row gives an empty string.
    const QString newest =
        db.value(QStringLiteral("SELECT max(执行日期) FROM 岗位费用 WHERE 值班岗位ID=?"), {postId})
            .toString();
    if (!newest.isEmpty()) {
        // The newest dated row gets the amounts the post held before this change.
        if (!db.exec(QStringLiteral("UPDATE 岗位费用 SET 值班费用_分=?,奖金提取_分=? "
                                    "WHERE 值班岗位ID=? AND 执行日期=?"),
                     {fenOf(before.fee), fenOf(before.bonus), postId, newest}))
            return false;
    } else {
        // Until now the amounts held on every day; they go on holding before the new ones.
        const QString earliest = db.value(QStringLiteral("SELECT min(日期) FROM 值班表")).toString();
        // The old amounts' row starts the day before `from`, or on the earliest duty day when that
        // is earlier, so every stored duty is covered.
        const QString dayBefore = from.addDays(-1).toString(Qt::ISODate);
        if (!db.exec(QStringLiteral("INSERT INTO 岗位费用 (值班岗位ID,执行日期,值班费用_分,奖金提取_分) "
                                    "VALUES (?,?,?,?)"),
                     {postId, earliest.isEmpty() || dayBefore < earliest ? dayBefore : earliest,
                      fenOf(before.fee), fenOf(before.bonus)}))
            return false;
    }
    // On a day that already has a row the new amounts replace it, so two changes dated the same
    // day keep only the last.
    if (!db.exec(QStringLiteral("INSERT INTO 岗位费用 (值班岗位ID,执行日期,值班费用_分,奖金提取_分) VALUES "
                                "(?,?,?,?) ON CONFLICT (值班岗位ID,执行日期) DO UPDATE SET "
                                "值班费用_分=excluded.值班费用_分, 奖金提取_分=excluded.奖金提取_分"),
                 {postId, from.toString(Qt::ISODate), fenOf(after.fee), fenOf(after.bonus)}))
        return false;
    // The newest dated row may be later than `from`; the post's columns then take that row's
    // amounts rather than the ones just entered.
    Database::Rows q =
        db.select(QStringLiteral("SELECT 值班费用_分,奖金提取_分 FROM 岗位费用 WHERE 值班岗位ID=? "
                                 "ORDER BY 执行日期 DESC LIMIT 1"),
                  {postId});
    if (!q.next())
        return false;
    const double fee = NumberText::yuanOf(q.value(0).toLongLong());
    const double bonus = NumberText::yuanOf(q.value(1).toLongLong());
    // The read is closed before the UPDATE runs on the same database.
    q = Database::Rows();
    return db.exec(QStringLiteral("UPDATE 值班岗位 SET 值班费用=?,奖金提取=? WHERE ID=?"),
                   {fee, bonus, postId});
}
} // namespace

bool MasterDataStore::updatePost(const PostRecord& p, const std::optional<PostRecord>& loaded,
                                 const QDate& feesFrom) {
    m_changedElsewhere = false;
    // Reads the post's row as it stands inside the transaction; nullopt when it is gone.
    const auto stored = [&]() -> std::optional<PostRecord> {
        Database::Rows q =
            m_db.select(QString::fromUtf8(kPostColumns) + QStringLiteral(" WHERE ID=?"), {p.id});
        if (!q.next())
            return std::nullopt;
        return readPost(q);
    };
    return m_db.transaction([&] {
        static const QString set = QStringLiteral(
            "UPDATE 值班岗位 SET 值班岗位=?,值班费用=?,奖金提取=?,启用否=?,注意事项=?,排班规律=? WHERE ID=?");
        const QVariantList values{p.name, p.fee, p.bonus, int(p.enabled), p.notes, int(p.pattern), p.id};
        std::optional<PostRecord> before;
        if (loaded) {
            const PostRecord& l = *loaded;
            if (!m_db.exec(
                    set + QStringLiteral(" AND 值班岗位=? AND 值班费用=? AND 奖金提取=? AND 启用否=? AND "
                                         "注意事项=? AND 排班规律=?"),
                    values + QVariantList{l.name, l.fee, l.bonus, int(l.enabled), l.notes, int(l.pattern)}))
                return false;
            if (m_db.changes() != 1) {
                const std::optional<PostRecord> now = stored();
                // A post deleted meanwhile returns false without a changed-elsewhere message.
                return now ? refuseAsChanged(PostChange::text(l, *now)) : false;
            }
            before = l;
        } else {
            before = stored();
            if (!before || !m_db.exec(set, values) || m_db.changes() != 1)
                return false;
        }
        // Runs after the post's row is written, so the newest dated amounts override what the
        // UPDATE set.
        if (!dateFeeChange(m_db, p.id, *before, p, feesFrom))
            return false;
        QString change = PostChange::text(*before, p);
        // The start day is added only when there is a change text, a date was given, and an amount
        // changed by at least one fen.
        if (!change.isEmpty() && feesFrom.isValid() &&
            (NumberText::fenOf(before->fee) != NumberText::fenOf(p.fee) ||
             NumberText::fenOf(before->bonus) != NumberText::fenOf(p.bonus)))
            change += QStringLiteral("（%1起执行）").arg(feesFrom.toString(QStringLiteral("yyyy年M月d日")));
        // When PostChange::text finds nothing to describe, no history row is written and the write
        // still succeeds.
        return change.isEmpty() || History::record(m_db, {QStringLiteral("修改岗位"), p.name, QString(),
                                                          QString(), change, QString()});
    });
}

RotationRecord MasterDataStore::rotation(int postId) {
    Database::Rows q =
        m_db.select(QStringLiteral("SELECT 值班顺序,ID顺序 FROM 值班顺序 WHERE 值班岗位=?"), {postId});
    // A post without an order row gives an empty record.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

QList<QPair<int, QString>> MasterDataStore::staffOfPost(int postId) {
    QList<QPair<int, QString>> out;
    Database::Rows q = m_db.select(
        QStringLiteral("SELECT ID,姓名 FROM 人员信息 WHERE 值班岗位 LIKE ('%' || ? || '%') ORDER BY ID"),
        {QString::number(postId)});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

bool MasterDataStore::saveRotation(int postId, const QString& names, const QString& ids,
                                   const std::optional<QString>& loadedIds) {
    m_changedElsewhere = false;
    return m_db.transaction([&] {
        // Read before the write so the history can show the previous order.
        const RotationRecord before = rotation(postId);
        static const QString upsert = QStringLiteral(
            "INSERT INTO 值班顺序 (值班岗位,值班顺序,ID顺序) VALUES (?,?,?) "
            "ON CONFLICT(值班岗位) DO UPDATE SET 值班顺序=excluded.值班顺序,ID顺序=excluded.ID顺序");
        if (loadedIds) {
            // No row yet, or one still holding the IDs the window read: an order saved or emptied meanwhile
            // makes the statement touch nothing.
            if (!m_db.exec(upsert + QStringLiteral(" WHERE 值班顺序.ID顺序=?"),
                           {postId, names, ids, *loadedIds}))
                return false;
            // The current row is read to say whether the order now holds other names or was
            // emptied.
            if (m_db.changes() != 1) {
                const RotationRecord now = rotation(postId);
                return refuseAsChanged(now.isSet() ? QStringLiteral("值班顺序 ") + now.names
                                                   : QStringLiteral("值班顺序已清空（未设置）"));
            }
        } else if (!m_db.exec(upsert, {postId, names, ids})) {
            return false;
        }
        // A post whose row is gone is named "岗位" followed by its ID.
        const QString post = postNames(m_db).value(postId, QStringLiteral("岗位%1").arg(postId));
        return History::record(m_db, {QStringLiteral("保存值班顺序"),
                                      post,
                                      {},
                                      {},
                                      StaffHistory::rotationSaved(post, historyNames(m_db, before),
                                                                  historyNames(m_db, {names, ids})),
                                      {}});
    });
}
