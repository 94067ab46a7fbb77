/*
 * Shows the export save dialog and cleans proposed names. The folder of the last accepted save is
 * kept in memory for the rest of the run and used as the next start folder; before any save, and
 * when that folder no longer exists, the documents folder is used, then the home folder.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_lastFolder;

QString startFolder() {
    // A remembered folder that was removed or renamed is passed over.
    if (!g_lastFolder.isEmpty() && QFileInfo(g_lastFolder).isDir())
        return g_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
} // namespace

namespace FileDialogs {
QString saveFile(QWidget* parent, const QString& caption, const QString& fileName, const QStringList& filters,
                 QString* selectedFilter) {
    // The proposed name is cleaned before joining; ";;" is the separator Qt expects between
    // filters.
    QFileDialog dialog(parent, caption, QDir(startFolder()).filePath(safeFileName(fileName)),
                       filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog opens at a size that cuts the dates; a system dialog keeps its own size.
    dialog.resize(dialog.size().expandedTo(QSize(860, 520)));
    // Cancelling returns empty and leaves the remembered folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    g_lastFolder = QFileInfo(chosen).absolutePath();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return chosen;
}

// Each forbidden or control character becomes "_", then surrounding spaces are trimmed: " 销售部/一月 "
// gives "销售部_一月".
QString safeFileName(const QString& name) {
    QString out = name;
    for (QChar& ch : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return out.trimmed();
}
} // namespace FileDialogs
