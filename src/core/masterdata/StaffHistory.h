#pragma once
#include "MasterDataStore.h"

#include <QHash>
#include <QString>

// The words the change history keeps for changes of the staff and of rotation orders.
namespace StaffHistory {
// A person's posts by name, "检验夜班、外科夜班"; a post without a name keeps its number.
QString postsText(const QString& postIds, const QHash<int, QString>& postNames);
// Every field of a new or deleted person: "王伟：职务 主任，职称 主治医师，系数 1.2，…".
QString describe(const StaffRecord& s, const QHash<int, QString>& postNames);
// Only the fields that changed, old → new: "王伟：系数 1 → 1.2；值班岗位 检验夜班 → 检验夜班、外科夜班";
// empty when none did, as is rotationSaved for an order saved as it was.
QString changed(const StaffRecord& before, const StaffRecord& after, const QHash<int, QString>& postNames);
// The order by names, old and new: "检验夜班：甲→乙→丙 改为 乙→丙→甲".
QString rotationSaved(const QString& post, const QString& before, const QString& after);
} // namespace StaffHistory
