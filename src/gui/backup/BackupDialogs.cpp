/*
 * Carries out the user's side of backing up and restoring. Both actions choose a file through the
 * handler set with setChooser, or through the real file dialogs when none is set. Both start in
 * the backup folder for the open database, which is created if it is missing. backup() writes the
 * copy itself and reports the result. chooseRestore() only refuses, checks and asks, then hands
 * the chosen path back; nothing is replaced here. The one piece of shared state is g_chooser,
 * which holds for every later call.
 */
#include "BackupDialogs.h"

#include "core/backup/Backup.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseSettings.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kFilter = QStringLiteral("值班数据备份 (*.mdb)");
const QString kAllFiles = QStringLiteral("所有文件 (*)");
const QString kBackedUp = QStringLiteral("数据已备份到：\n%1");
const QString kBackupFailed = QStringLiteral("数据没有备份：%1");
const QString kIsCurrent = QStringLiteral("“%1”是正在使用的数据文件，请选择一个备份文件。");
const QString kQuestion = QStringLiteral("将用 %1 的备份“%2”替换当前的全部数据。\n%3"
                                         "当前数据会先自动备份到 backup 文件夹。\n\n确定要恢复吗？");
const QString kServerQuestion =
    QStringLiteral("将用 %1 的备份“%2”替换服务器上的全部数据，"
                   "连接这个数据库的其他电脑也将看到恢复后的数据。\n%3"
                   "当前数据会先自动备份到本机的 backup 文件夹。\n\n确定要恢复吗？");
const QString kUndone = QStringLiteral("备份之后又记录了 %1 项操作，恢复后它们所做的修改将被撤销"
                                       "（这些操作记录会保留）。\n");

// An empty std::function means the real dialogs; setChooser replaces it for all later calls, and
// an empty chooser restores the dialogs.
BackupDialogs::Chooser g_chooser;

// The folder is created so that the dialog opens in a folder that exists; a failed mkpath is
// ignored.
QString startFolder(const AppContext& context) {
    const QString dir = Backup::folder(context.databaseFile);
    QDir().mkpath(dir);
    return dir;
}

// A copy of a server's data travels over the network and takes a while: the pointer says so meanwhile.
class BusyPointer {
public:
    // The wait cursor lasts exactly as long as the object, so every path out of the scope restores
    // the pointer.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
} // namespace

namespace BackupDialogs {
void setChooser(Chooser chooser) {
    g_chooser = std::move(chooser);
}

void backup(QWidget* parent, const AppContext& context) {
    const QString folder = startFolder(context);
    // The suggested name comes from the context's day with the current clock time.
    const QString suggested = Backup::suggestedName(QDateTime(context.today(), QTime::currentTime()));
    QString chosen =
        g_chooser ? g_chooser(QStringLiteral("备份数据"), QDir(folder).filePath(suggested))
                  : FileDialogs::saveFileIn(parent, QStringLiteral("备份数据"), folder, suggested, {kFilter});
    if (chosen.isEmpty())
        return;
    // Only a name with no suffix at all gets .mdb: "copy" becomes "copy.mdb", while "copy.bak"
    // stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".mdb");
    // Paths are compared in absolute form, so a relative or differently written path to the open
    // data file is still refused.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(context.databaseFile).absoluteFilePath())
        return void(MessageBox::warning(kIsCurrent.arg(QDir::toNativeSeparators(chosen))));
    QString error;
    bool written = false;
    {
        const BusyPointer busy;
        written = Backup::write(context.databaseFile, chosen, &error);
    }
    if (written)
        MessageBox::information(kBackedUp.arg(QDir::toNativeSeparators(chosen)));
    else
        MessageBox::error(kBackupFailed.arg(error));
}

QString chooseRestore(QWidget* parent, const AppContext& context) {
    // A view-only session is stopped before any file is chosen.
    if (context.viewOnly) {
        MessageBox::information(Database::kViewOnlyText);
        return {};
    }
    // Here the test handler gets only the folder as its suggested path.
    const QString chosen = g_chooser ? g_chooser(QStringLiteral("恢复数据"), startFolder(context))
                                     : FileDialogs::openFileIn(parent, QStringLiteral("恢复数据"),
                                                               startFolder(context), {kFilter, kAllFiles});
    if (chosen.isEmpty())
        return {};
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(context.databaseFile).absoluteFilePath()) {
        MessageBox::warning(kIsCurrent.arg(QDir::toNativeSeparators(chosen)));
        return {};
    }
    // The backup is checked before the question, so the user is never asked about a file that
    // cannot be restored.
    const Backup::Checked checked = Backup::check(chosen);
    if (!checked.ok) {
        MessageBox::warning(checked.error);
        return {};
    }
    // The server wording warns that other computers connected to the same database will see the
    // restored data.
    const QString& text =
        DatabaseSettings::isServerLocation(context.databaseFile) ? kServerQuestion : kQuestion;
    // Only a positive count adds the sentence about undone operations: with 5, %3 names the 5
    // operations, and with 0 it is empty.
    const int undone = Backup::changesSince(context.databaseFile, chosen);
    const QString question = text.arg(Backup::madeAtText(checked), QFileInfo(chosen).fileName(),
                                      undone > 0 ? kUndone.arg(undone) : QString());
    if (!MessageBox::question(question))
        return {};
    return chosen;
}
} // namespace BackupDialogs
