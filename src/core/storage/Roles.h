#pragma once
#include <QString>

// The two roles a user can have, as the accounts table stores them: 管理员 may change everything, 查看 may
// look, print and export. Every write checks its writer's role when it records its history row, so the
// names live down here with the tables.
namespace Roles {
inline const QString kAdministrator = QStringLiteral("管理员");
inline const QString kViewer = QStringLiteral("查看");
} // namespace Roles
