/*
 * Runs the program's open and save file dialogs and remembers, in QSettings, the folder of the
 * last chosen file. saveFile and openFile both start in lastFolder and store the folder of the
 * file chosen. saveFileIn and openFileIn start in a given folder and store nothing. All paths go
 * through run, which builds one QFileDialog and returns an empty string on cancel. openSheet adds
 * reading the chosen file as a workbook and showing the read error.
 */
#include "FileDialogs.h"

#include "MessageBox.h"
#include "core/storage/SheetFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kLastFolderKey = QStringLiteral("FileDialogs/lastFolder");

void remember(const QString& chosen) {
    QSettings().setValue(kLastFolderKey, QFileInfo(chosen).absolutePath());
}

// The dialog starts at folder/fileName when a name is given, otherwise at the folder alone;
// filters are joined with ";;" as Qt expects.
QString run(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
            const QStringList& filters, QFileDialog::AcceptMode mode, QString* selectedFilter) {
    QFileDialog dialog(parent, caption, fileName.isEmpty() ? folder : QDir(folder).filePath(fileName),
                       filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(mode);
    // A save may name a file that does not exist yet, while an open accepts only existing files.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own dialog opens at a size that cuts the dates; a system dialog keeps its own size.
    dialog.resize(dialog.size().expandedTo(QSize(860, 520)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The chosen type is written only on acceptance, so after a cancel the caller's string keeps
    // its old value.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}
} // namespace

namespace FileDialogs {
QString lastFolder() {
    // A stored folder that has since been removed or renamed is ignored. The documents folder
    // comes next, then the home folder.
    const QString last = QSettings().value(kLastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString saveFile(QWidget* parent, const QString& caption, const QString& fileName, const QStringList& filters,
                 QString* selectedFilter) {
    const QString chosen = run(parent, caption, lastFolder(), safeFileName(fileName), filters,
                               QFileDialog::AcceptSave, selectedFilter);
    if (!chosen.isEmpty())
        remember(chosen);
    return chosen;
}

QString openFile(QWidget* parent, const QString& caption, const QStringList& filters) {
    const QString chosen = run(parent, caption, lastFolder(), {}, filters, QFileDialog::AcceptOpen, nullptr);
    if (!chosen.isEmpty())
        remember(chosen);
    return chosen;
}

bool openSheet(QWidget* parent, const QString& caption, SheetFile::Book* book, QString* fileName) {
    const QString path =
        openFile(parent, caption,
                 {QStringLiteral("Excel 工作簿或 CSV 文件 (*.xlsx *.csv)"), QStringLiteral("所有文件 (*)")});
    if (path.isEmpty())
        return false;
    QString error;
    // On failure the reason is shown here, and fileName is left untouched; it is set only after a
    // successful read.
    if (!SheetFile::read(path, book, &error)) {
        MessageBox::warning(error);
        return false;
    }
    *fileName = QFileInfo(path).fileName();
    return true;
}

QString saveFileIn(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
                   const QStringList& filters) {
    // No remember call here, so a backup folder never becomes the start folder for exports.
    return run(parent, caption, folder, safeFileName(fileName), filters, QFileDialog::AcceptSave, nullptr);
}

QString openFileIn(QWidget* parent, const QString& caption, const QString& folder,
                   const QStringList& filters) {
    return run(parent, caption, folder, {}, filters, QFileDialog::AcceptOpen, nullptr);
}

QString safeFileName(const QString& name) {
    QString out = name;
    // Control characters below 0x20 are replaced too. The trim follows the replacement, so "
    // A/B:1 " gives "A_B_1", and a name of only spaces gives an empty string.
    for (QChar& ch : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return out.trimmed();
}
} // namespace FileDialogs
