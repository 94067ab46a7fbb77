#pragma once
#include "core/storage/AppContext.h"

#include <QString>
#include <functional>

class QWidget;

// The user's side of 备份数据 and 恢复数据: choosing the file, asking, and saying what happened.
namespace BackupDialogs {
// Asks where to write a copy of the open database and writes it.
void backup(QWidget* parent, const AppContext& context);
// Asks for a backup, checks it and asks whether to replace the current data with it. Returns the file to
// restore, or an empty text when the user stopped or the file was refused (the user has been told why).
QString chooseRestore(QWidget* parent, const AppContext& context);
// Tests answer the file dialogs as they answer message boxes: the handler gets the dialog's title and
// suggested path and returns the chosen file (empty: cancelled). An empty handler brings the real dialog
// back.
using Chooser = std::function<QString(const QString& title, const QString& suggested)>;
void setChooser(Chooser chooser);
} // namespace BackupDialogs
