/*
 * Turns what the database already holds into the six-step checklist shown after a first login.
 * read() fills a Facts through the master-data, history and duty stores, and leaves
 * initialPassword for the caller to set. steps() maps those facts to rows in the order a
 * department takes them, and allDone() is true once every row is ticked.
 */
#include "FirstSteps.h"

#include "core/history/HistoryStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"

#include <algorithm>

namespace FirstSteps {

QList<Step> steps(const Facts& f) {
    return {
        {QStringLiteral("修改初始密码"), QStringLiteral("修改密码"), !f.initialPassword},
        {QStringLiteral("设置单位名称"), QStringLiteral("设置单位名称"), f.unitNameSaved},
        {QStringLiteral("录入人员（或从Excel导入）"), QStringLiteral("单位人员信息"), f.staffCount > 0},
        {QStringLiteral("设置值班岗位"), QStringLiteral("值班岗位设置"), f.postsChanged},
        {QStringLiteral("设置值班顺序"), QStringLiteral("值班顺序设置"), f.rotationSet},
        {QStringLiteral("排第一个月"), QStringLiteral("全科室月排班"), f.recordsSaved},
    };
}

bool allDone(const QList<Step>& steps) {
    return std::all_of(steps.cbegin(), steps.cend(), [](const Step& s) { return s.done; });
}

bool read(Database& db, Facts* facts) {
    const ReadCheck check(db);
    MasterDataStore master(db);
    facts->staffCount = int(master.staff(StaffFilter::All).size());
    const auto posts = master.postsWithRotations(false);
    facts->rotationSet =
        std::any_of(posts.cbegin(), posts.cend(), [](const auto& p) { return p.second.isSet(); });
    // What the history keeps tells a saved post or unit name from the delivered ones.
    const auto everDone = [&db](const QString& kind) {
        // The date range is wide enough that a history row of that kind counts whenever it was
        // written.
        return HistoryStore(db).count({QDate(1900, 1, 1), QDate(2999, 12, 31), kind, {}}) > 0;
    };
    facts->unitNameSaved = everDone(QStringLiteral("单位名称"));
    facts->postsChanged = everDone(QStringLiteral("修改岗位"));
    facts->recordsSaved = !DutyStore(db).recordYears().isEmpty();
    return !check.failed();
}

} // namespace FirstSteps
