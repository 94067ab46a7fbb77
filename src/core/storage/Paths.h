#pragma once
#include <QString>

// Where the program keeps its files: the run directory holds ljpz.ini and bj.jpg, its folder date/ the
// database. main() decides the run directory once; tests point it at a temporary folder.
namespace Paths {
void setRunDir(const QString& dir);
QString runDir();
QString databaseFile();
// database.ini beside ljpz.ini: where the data lives when it is not the local file.
QString databaseIni();
// Where this data folder's data lives: the local file, or the server database.ini names (see
// DatabaseSettings). A database.ini that cannot be used counts as absent here; main() tells the user.
QString database();
QString iniFile();
QString backgroundFile();

// The folder a start uses, or why there is none.
struct RunDirChoice {
    QString dir;
    // The program's own folder could not be written and the per-user data folder is used instead.
    bool fellBack = false;
    // Set when the program must stop: the text names the folder that cannot be used.
    QString error;
};
// A folder named with --data-dir is used as it is or not at all: falling back elsewhere would start on an
// empty database while the user's records stay where they were. Only the program's own folder falls back
// to the per-user folder, and only while it holds no database of its own.
RunDirChoice chooseRunDir(const QString& namedDir, const QString& programDir);

// Files and folders created from now on are for the owner only: the database holds pay figures and the
// password hash.
void keepNewFilesPrivate();
} // namespace Paths
