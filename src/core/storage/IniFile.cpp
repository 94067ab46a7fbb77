/*
 * Reads and rewrites a settings file of "[section]" and "key=value" lines. It does so through one
 * cache of decoded lines per path, which every IniFile object shares under one mutex. load() keeps
 * serving the cached lines until the file's existence, size or modification time changes. read()
 * scans a copy of those lines. write() first sets a broken file aside, then edits the lines in
 * memory, replaces the whole file through SafeFile and drops the cache entry.
 */
#include "IniFile.h"

#include "Paths.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringList>

namespace {
// Settings are a few lines; a file far larger is not one the program wrote, and reading it for every key
// would freeze the window that asks.
constexpr qint64 kMaxSize = 1024 * 1024;

// A file is read once and kept until it changes on disk or the program writes it.
struct Loaded {
    bool exists = false;
    // -1 stands for a missing file, so sameFile() notices when a file appears or disappears.
    qint64 size = -1;
    QDateTime modified;
    // Set only for a file over kMaxSize or not valid UTF-8. A file that exists but cannot be
    // opened reads as empty and is not broken, so write() will still try to replace it.
    bool broken = false;
    QStringList lines;
};

QMutex g_mutex;
QHash<QString, Loaded>& cache() {
    static QHash<QString, Loaded> loaded;
    return loaded;
}

bool sameFile(const Loaded& a, const QFileInfo& info) {
    return a.exists == info.exists() && a.size == (info.exists() ? info.size() : -1) &&
           a.modified == info.lastModified();
}

Loaded readFile(const QString& path) {
    const QFileInfo info(path);
    Loaded out;
    out.exists = info.exists();
    out.size = out.exists ? info.size() : -1;
    out.modified = info.lastModified();
    if (!out.exists)
        return out;
    QFile f(path);
    if (out.size > kMaxSize || !f.open(QIODevice::ReadOnly)) {
        out.broken = out.size > kMaxSize;
        return out;
    }
    // Asking for one byte more than the limit catches a file that grew past it after its size was
    // taken.
    const QByteArray bytes = f.read(kMaxSize + 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.size() > kMaxSize) {
        out.broken = true;
        return out;
    }
    // A leading byte-order mark would otherwise become part of the first section name or key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF becomes LF before the split, so no line keeps a trailing carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.lines = text.split(QLatin1Char('\n'));
    return out;
}

// Call with g_mutex held.
const Loaded& load(const QString& path) {
    auto it = cache().find(path);
    if (it == cache().end() || !sameFile(*it, QFileInfo(path)))
        it = cache().insert(path, readFile(path));
    return *it;
}

// A broken file is never rewritten: it goes aside under a name of its own so that whatever it holds can
// still be looked at, and the program starts a fresh one.
bool setAside(const QString& path, QString* asideName) {
    QString aside = path + QStringLiteral(".bak");
    // The first free name is used: path plus ".bak", then ".bak1", ".bak2" and so on.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".bak%1").arg(n);
    if (!QFile::rename(path, aside))
        return false;
    // Dropping the entry makes the next load() find the path missing, so it starts from no lines.
    cache().remove(path);
    *asideName = aside;
    return true;
}

bool isSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    // Only the text before the first '=' is the key, compared exactly after trimming. The value
    // keeps any later '=' and is trimmed by read().
    if (eq < 0 || line.left(eq).trimmed() != key)
        return false;
    *value = line.mid(eq + 1);
    return true;
}
} // namespace

QString IniFile::read(const QString& section, const QString& key) const {
    QStringList lines;
    {
        QMutexLocker lock(&g_mutex);
        lines = load(m_path).lines;
    }
    QString current;
    bool inSection = false;
    for (const QString& line : std::as_const(lines)) {
        if (isSection(line, &current)) {
            // A section name that appears again turns matching back on, so the first match in file
            // order wins across repeats.
            inSection = current == section;
            continue;
        }
        QString value;
        if (inSection && isKey(line, key, &value))
            return value.trimmed();
    }
    // A missing key and an empty value both give an empty string.
    return {};
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const {
    QMutexLocker lock(&g_mutex);
    if (load(m_path).broken) {
        QString aside;
        if (!setAside(m_path, &aside)) {
            m_lastError = QStringLiteral("设置文件已损坏，且无法另存为备份，程序没有改写它。");
            return false;
        }
    }
    QStringList lines = load(m_path).lines;
    // Trailing blank lines are dropped, so repeated writes do not push appended sections further
    // down.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int lastInSection = -1;
    QString current;
    bool inSection = false;
    bool replaced = false;
    // The scan stops at the first replacement, so later copies of the key keep their old values.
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
            lastInSection = i;
        }
    }
    if (!replaced) {
        if (sectionLine < 0) {
            // A blank line separates a new section from the one above it, except in an empty file.
            if (!lines.isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            // The key goes after the section's last non-blank line. Example: for "[a]", "x=1", "",
            // "[b]", writing y=2 into a gives lastInSection 1, so it is inserted at index 2,
            // before the blank line.
            lines.insert(lastInSection + 1, entry);
        }
    }
    const bool ok =
        SafeFile::write(m_path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                        &m_lastError) == SafeFile::Result::Written;
    // The entry is dropped whether or not the write succeeded, so the next load reads whatever is
    // on disk now.
    cache().remove(m_path);
    return ok;
}

QString IniFile::setAsideIfBroken() const {
    QMutexLocker lock(&g_mutex);
    QString aside;
    // Returns empty both when the file is not broken and when it could not be renamed.
    if (!load(m_path).broken || !setAside(m_path, &aside))
        return {};
    return QStringLiteral("设置文件“%1”已损坏（不是UTF-8文本，或大于1MB），程序没有改写它，已将它另存为“%2”，"
                          "并使用新的设置文件。窗口位置、列宽等设置恢复为默认值。")
        .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside));
}

bool IniFile::readable() const {
    QMutexLocker lock(&g_mutex);
    return !load(m_path).broken;
}

QString readSetting(const QString& section, const QString& key) {
    return IniFile(Paths::iniFile()).read(section, key);
}

bool writeSetting(const QString& section, const QString& key, const QString& value) {
    return IniFile(Paths::iniFile()).write(section, key, value);
}
