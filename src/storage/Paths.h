#pragma once
#include <QString>

// Where the program keeps its files: the run directory holds ljpz.ini and bj.jpg, its folder date/ the
// database. main() decides the run directory once; tests point it at a temporary folder.
namespace Paths {
void setRunDir(const QString& dir);
QString runDir();
QString databaseFile();
QString iniFile();
QString backgroundFile();
// The run directory if it can be written to, otherwise the per-user data folder.
QString chooseRunDir(const QString& preferred, bool* fellBack = nullptr);
} // namespace Paths
