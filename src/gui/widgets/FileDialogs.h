#pragma once
#include <QString>
#include <QStringList>

namespace SheetFile {
struct Book;
}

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
// A workbook or CSV file the user picks and that could be read, with its file name; false when the user
// cancelled or the file was refused (the reason has been shown).
bool openSheet(QWidget* parent, const QString& caption, SheetFile::Book* book, QString* fileName);
// The folder the next dialog opens in.
QString lastFolder();
// Characters Windows forbids in file names, from a unit or person name, become "_".
QString safeFileName(const QString& name);
} // namespace FileDialogs
