#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The file dialogs every export and import shows. They open in the folder the user last chose a file in (at
// first their documents folder), remembered for the program across runs, and are big enough to read the
// names and dates.
namespace FileDialogs {
// The chosen path, or empty when the user cancelled; selectedFilter (optional) gets the chosen file type.
QString saveFile(QWidget* parent, const QString& caption, const QString& fileName, const QStringList& filters,
                 QString* selectedFilter = nullptr);
QString openFile(QWidget* parent, const QString& caption, const QStringList& filters);
// For files that have a folder of their own (the backups): the dialog opens there, and the folder chosen is
// not remembered for the exports.
QString saveFileIn(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
                   const QStringList& filters);
QString openFileIn(QWidget* parent, const QString& caption, const QString& folder,
                   const QStringList& filters);
// The folder the next dialog opens in.
QString lastFolder();
// Characters Windows forbids in file names, from a unit or person name, become "_".
QString safeFileName(const QString& name);
} // namespace FileDialogs
