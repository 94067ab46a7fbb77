#pragma once
#include "FairRota.h"
#include "core/storage/Database.h"

// The department's rest rules as the table 排班规则 keeps them: a rule that is off has no row.
class RestRuleStore {
public:
    explicit RestRuleStore(Database& db) : m_db(db) {}
    QString lastError() const { return m_db.lastError(); }
    // Reads the rules; false (and lastError) when they cannot be read.
    [[nodiscard]] bool load(FairRota::Rules* rules);
    // Replaces every rule in one transaction, with its row in the change history.
    [[nodiscard]] bool save(const FairRota::Rules& rules);

private:
    Database& m_db;
};

namespace RestRules {
// The rules in the user's words, one per line; "不限制" for no rule at all. postNames: ID → name.
QStringList describe(const FairRota::Rules& rules, const QHash<int, QString>& postNames);
} // namespace RestRules
