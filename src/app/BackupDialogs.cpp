/*
 * Runs the backup and restore dialogs around the database file named in the context. backup
 * proposes a dated file in the backup folder, asks for a path, refuses the live database and
 * writes the copy. chooseRestore refuses view-only users, asks for a file, refuses the live
 * database, validates it and asks for confirmation. It only returns the chosen path, where an
 * empty string means cancelled or refused. A chooser set with setChooser replaces both file
 * dialogs with a function taking the title and the start path.
 */
#include "BackupDialogs.h"

#include "storage/Backup.h"
#include "storage/Database.h"
#include "ui/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kTitle = QStringLiteral("朔岚软件友情提示：");
const QString kFilter = QStringLiteral("值班数据备份 (*.mdb)");
const QString kAllFiles = QStringLiteral("所有文件 (*)");
const QString kBackedUp = QStringLiteral("数据已备份到：\n%1");
const QString kBackupFailed = QStringLiteral("数据没有备份：%1");
const QString kIsCurrent = QStringLiteral("“%1”是正在使用的数据文件，请选择一个备份文件。");
const QString kQuestion = QStringLiteral("将用 %1 的备份“%2”替换当前的全部数据。\n"
                                         "当前数据会先自动备份到 backup 文件夹。\n\n确定要恢复吗？");

// The chooser is empty by default, which makes both functions fall back to the Qt file dialogs.
BackupDialogs::Chooser g_chooser;

// The folder is created first so the dialog opens in an existing directory. The result of mkpath
// is not checked.
QString startFolder(const AppContext& context) {
    const QString dir = Backup::folder(context.databaseFile);
    QDir().mkpath(dir);
    return dir;
}
} // namespace

namespace BackupDialogs {
void setChooser(Chooser chooser) {
    g_chooser = std::move(chooser);
}

void backup(QWidget* parent, const AppContext& context) {
    const QString suggested =
        QDir(startFolder(context))
            .filePath(Backup::suggestedName(QDateTime(context.today(), QTime::currentTime())));
    QString chosen =
        g_chooser ? g_chooser(QStringLiteral("备份数据"), suggested)
                  : QFileDialog::getSaveFileName(parent, QStringLiteral("备份数据"), suggested, kFilter);
    if (chosen.isEmpty())
        return;
    // A name without an extension gets ".mdb", for example "june" becomes "june.mdb". A name such
    // as "june.bak" is kept as it is.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".mdb");
    // Comparing absolute paths lets a relative and an absolute spelling of the live database
    // match, so it is never overwritten by its own backup.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(context.databaseFile).absoluteFilePath())
        return void(
            MessageBox::show(kTitle, kIsCurrent.arg(QDir::toNativeSeparators(chosen)), MessageBox::Warning));
    QString error;
    if (Backup::write(context.databaseFile, chosen, &error))
        MessageBox::show(kTitle, kBackedUp.arg(QDir::toNativeSeparators(chosen)), MessageBox::Information);
    else
        MessageBox::show(kTitle, kBackupFailed.arg(error), MessageBox::Error);
}

QString chooseRestore(QWidget* parent, const AppContext& context) {
    if (context.viewOnly) {
        MessageBox::show(kTitle, Database::kViewOnlyText, MessageBox::Information);
        return {};
    }
    const QString chosen =
        g_chooser ? g_chooser(QStringLiteral("恢复数据"), startFolder(context))
                  : QFileDialog::getOpenFileName(parent, QStringLiteral("恢复数据"), startFolder(context),
                                                 kFilter + QStringLiteral(";;") + kAllFiles);
    if (chosen.isEmpty())
        return {};
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(context.databaseFile).absoluteFilePath()) {
        MessageBox::show(kTitle, kIsCurrent.arg(QDir::toNativeSeparators(chosen)), MessageBox::Warning);
        return {};
    }
    // The file is validated before the user is asked anything. The check's error text is shown
    // unchanged.
    const Backup::Checked checked = Backup::check(chosen);
    if (!checked.ok) {
        MessageBox::show(kTitle, checked.error, MessageBox::Warning);
        return {};
    }
    const QString question = kQuestion.arg(checked.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                           QFileInfo(chosen).fileName());
    // Any answer other than Yes, including closing the box, cancels the restore.
    if (MessageBox::show(kTitle, question, MessageBox::Question | MessageBox::YesNo) != MessageBox::Yes)
        return {};
    // Nothing is replaced here; the caller does the restore with the returned path.
    return chosen;
}
} // namespace BackupDialogs
