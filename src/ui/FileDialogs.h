#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The save dialog every export shows: it opens in the folder the user last saved to (at first their
// documents folder), proposes the given name there, and is big enough to read the names and dates.
namespace FileDialogs {
// The chosen path, or empty when the user cancelled; selectedFilter (optional) gets the chosen file type.
QString saveFile(QWidget* parent, const QString& caption, const QString& fileName, const QStringList& filters,
                 QString* selectedFilter = nullptr);
// Characters Windows forbids in file names, from a unit or person name, become "_".
QString safeFileName(const QString& name);
} // namespace FileDialogs
