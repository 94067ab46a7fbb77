#pragma once
#include <QString>

// ljpz.ini: plain UTF-8 "[section]" / "key=value" lines, readable and editable by hand. The file is read once
// and read again only when it changes on disk; a write replaces the file as a whole (SafeFile), so a crash or
// a full disk never leaves half a file behind.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    QString read(const QString& section, const QString& key) const;
    // False when the file could not be replaced; the old file is then as it was and lastError() says why.
    bool write(const QString& section, const QString& key, const QString& value) const;
    QString lastError() const { return m_lastError; }
    // A file over 1 MB or not valid UTF-8 reads as empty and is never rewritten. Called once at start: such
    // a file is moved aside as ljpz.ini.bak and the text returned tells the user so; empty otherwise.
    QString setAsideIfBroken() const;
    // False for such a file: present, but nothing in it can be read.
    bool readable() const;

private:
    QString m_path;
    mutable QString m_lastError;
};

// The program's own settings file in the run directory.
QString readSetting(const QString& section, const QString& key);
bool writeSetting(const QString& section, const QString& key, const QString& value);
