#pragma once
// Real faults for storage tests: a folder that cannot be written and a disk that fills up. Tests run as root
// in CI, where permission bits stop nothing, so a folder is made read-only with a read-only bind mount and a
// full disk is a small tmpfs. Both need the right to mount; without it, an unprivileged user gets
// permission bits instead of the bind mount and the tmpfs test is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

// Mounts stacked on folders, taken down in reverse order when this goes.
class Mounts {
public:
    Mounts() = default;
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;
    ~Mounts() {
#ifdef Q_OS_LINUX
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            umount2(it->constData(), MNT_DETACH);
        for (const QString& dir : std::as_const(m_chmodded))
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    }

    // The folder can no longer be written, as a user without rights on it would find it; a folder below it
    // may be made writable again afterwards.
    bool readOnly(const QString& dir) {
        return bindOver(dir, true);
    }
    bool writable(const QString& dir) {
        return bindOver(dir, false);
    }

    // A file system of `bytes` on dir.
    bool tmpfs(const QString& dir, int bytes) {
#ifdef Q_OS_LINUX
        const QByteArray path = QFile::encodeName(dir);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0)
            return false;
        m_points << path;
        return true;
#else
        Q_UNUSED(dir);
        Q_UNUSED(bytes);
        return false;
#endif
    }

private:
    bool bindOver(const QString& dir, bool readOnly) {
#ifdef Q_OS_LINUX
        if (geteuid() != 0) { // an ordinary user is stopped by the permission bits themselves
            m_chmodded << dir;
            return QFile::setPermissions(dir, readOnly
                                                  ? QFile::ReadOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = QFile::encodeName(dir);
        if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_points << path;
        const unsigned long flags = MS_BIND | MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mount(nullptr, path.constData(), nullptr, flags, nullptr) == 0;
#else
        Q_UNUSED(dir);
        Q_UNUSED(readOnly);
        return false;
#endif
    }
    QList<QByteArray> m_points;
    QStringList m_chmodded;
};
