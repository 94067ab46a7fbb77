/*
 * Checks a person's typed values before saving, and turns a database error into the editor's
 * message.
 */
#include "StaffRules.h"

#include "core/history/History.h"

#include "core/storage/Database.h"
#include "core/storage/NumberText.h"

namespace {
QString numberProblem(const QString& text, const QString& label) {
    double value = 0;
    // Blank text is reported as missing rather than as not a number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1不能为空").arg(label);
    if (!NumberText::parseStrict(text, &value))
        return QStringLiteral("%1必须是数字（例如 1.5）").arg(label);
    return {};
}
} // namespace

namespace StaffRules {
QString inputProblem(const QString& name, const QString& coefficient, const QString& allowance) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("姓名不能为空");
    // Only the first problem is returned, checked in this order: name, then coefficient, then
    // allowance.
    if (const QString p = numberProblem(coefficient, QStringLiteral("分配系数")); !p.isEmpty())
        return p;
    return numberProblem(allowance, QStringLiteral("固定补贴"));
}

QString storeProblem(const QString& databaseError) {
    // The connection's own Chinese texts (a locked file, a view-only session) need no translation.
    if (databaseError == Database::kBusyText || databaseError == Database::kViewOnlyText ||
        databaseError == History::kNoLongerAdministrator)
        return databaseError;
    // Any error text holding "readonly", in any letter case, gets the read-only line. Every other
    // text gets the general line. Both keep the error text below.
    if (databaseError.contains(QStringLiteral("readonly"), Qt::CaseInsensitive))
        return QStringLiteral("数据文件只读，不能保存。\n技术信息：%1").arg(databaseError);
    return QStringLiteral("数据库没有保存这次修改。\n技术信息：%1").arg(databaseError);
}
} // namespace StaffRules
