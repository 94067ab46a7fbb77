#pragma once
#include <QString>

// ljpz.ini: plain UTF-8 "[section]" / "key=value" lines, readable and editable by hand. Each call reads the
// file afresh; a write replaces the file atomically, so a crash never leaves half a file behind.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    QString read(const QString& section, const QString& key) const;
    bool write(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
};

// The program's own settings file in the run directory.
QString readSetting(const QString& section, const QString& key);
bool writeSetting(const QString& section, const QString& key, const QString& value);
