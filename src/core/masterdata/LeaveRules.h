#pragma once
#include "LeaveStore.h"

#include <QStringList>

// The rules of a leave entry, in the words the user reads.
namespace LeaveRules {
// 事假, 病假, 年假, 婚假, 产假, 进修, 其它
QStringList kinds();
// Why the entry cannot be stored: no person, a date that is not a real date, a start after the end, an
// unknown kind, or days shared with one of `others` (the person's other entries; the entry itself, by
// ID, is passed over). Empty when it can be stored.
QString refusal(const LeaveEntry& entry, const QList<LeaveEntry>& others);
// "2025年10月3日"
QString dateText(const QDate& date);
// "李娜 病假 2025-10-03 至 2025-10-09（备注）": one entry in the change history.
QString historyText(const LeaveEntry& entry);
} // namespace LeaveRules
