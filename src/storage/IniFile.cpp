/*
 * Reads and writes single values in an INI-style text file, the program's settings file through
 * readSetting and writeSetting. Each read rereads the whole file and returns the first matching
 * key of the named section. Each write reads all lines, then replaces the key in place, adds it to
 * its section, or appends a new section at the end. The whole file is then rewritten through
 * QSaveFile with CRLF line ends.
 */
#include "IniFile.h"

#include "Paths.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {
// A file that cannot be opened reads as no lines; a leading byte-order mark and the CR of CRLF are
// dropped, so files with either line end split alike.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

bool isSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Only the first '=' splits, so the line "a=b=c" gives key "a" the value "b=c"; the value keeps
// its spaces here, and read() trims them.
bool isKey(const QString& line, const QString& key, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.left(eq).trimmed() != key)
        return false;
    *value = line.mid(eq + 1);
    return true;
}
} // namespace

QString IniFile::read(const QString& section, const QString& key) const {
    QString current;
    bool inSection = false;
    for (const QString& line : readLines(m_path)) {
        if (isSection(line, &current)) {
            inSection = current == section;
            continue;
        }
        QString value;
        if (inSection && isKey(line, key, &value))
            return value.trimmed();
    }
    return {};
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const {
    // Trailing blank lines are cut so that a new section appended at the end follows exactly one
    // blank line.
    QStringList lines = readLines(m_path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int lastInSection = -1;
    QString current;
    bool inSection = false;
    bool replaced = false;
    for (int i = 0; i < lines.size() && !replaced; ++i) {
        if (isSection(lines[i], &current)) {
            inSection = current == section;
            if (inSection && sectionLine < 0) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        QString old;
        if (inSection && isKey(lines[i], key, &old)) {
            lines[i] = entry;
            replaced = true;
        } else if (inSection && !lines[i].trimmed().isEmpty()) {
            // New keys go after the section's last non-blank line: with "[A]","x=1","","[B]",
            // adding y to A inserts at index 2, before the blank line.
            lastInSection = i;
        }
    }
    if (!replaced) {
        if (sectionLine < 0) {
            if (!lines.isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(lastInSection + 1, entry);
        }
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // commit() replaces the file only when every write succeeded, so a failed write leaves the old
    // file as it was.
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return f.commit();
}

QString readSetting(const QString& section, const QString& key) {
    return IniFile(Paths::iniFile()).read(section, key);
}

bool writeSetting(const QString& section, const QString& key, const QString& value) {
    return IniFile(Paths::iniFile()).write(section, key, value);
}
