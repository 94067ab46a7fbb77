#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QString kDiskFull = QStringLiteral("磁盘已满，文件没有写入，原来的文件保持不变。");

bool syncToDisk(QSaveFile& f) {
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return fsync(f.handle()) == 0;
#endif
}

bool syncFileAt(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return fsync(f.handle()) == 0;
#endif
}

// A rename is durable only once the folder that holds the name has reached the disk.
void syncFolder(const QString& dir) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

// One rename over the old name: a reader sees the old file or the new one, never a part of either.
bool renameOver(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), code);
    if (code) {
        *error = QString::fromLocal8Bit(code.message());
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

SafeFile::Result failed(SafeFile::Result result, const QString& why, QString* error) {
    if (error)
        *error = why;
    return result;
}

SafeFile::Result writeFailed(const QString& reason, QString* error) {
    return failed(SafeFile::Result::WriteFailed,
                  QStringLiteral("写入文件时出错（%1），原来的文件保持不变。").arg(reason), error);
}
} // namespace

namespace SafeFile {
Result write(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    if (info.isDir())
        return failed(Result::CannotCreate, QStringLiteral("该位置是一个文件夹。"), error);
    const bool existed = info.exists();
    // Unbuffered, so that a write the disk refuses fails at once with the system's reason.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(Result::CannotCreate, f.errorString(), error);
    if (!existed)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != bytes.size() || f.error() != QFileDevice::NoError) {
        const bool full = f.error() == QFileDevice::ResourceError;
        const QString reason = f.errorString();
        f.cancelWriting();
        return full ? failed(Result::DiskFull, kDiskFull, error) : writeFailed(reason, error);
    }
    // A file system may report a full disk only when the data reaches it.
    if (!f.flush() || !syncToDisk(f)) {
        const int code = errno;
        const QString reason = f.error() != QFileDevice::NoError ? f.errorString() : qt_error_string(code);
        f.cancelWriting();
        return code == ENOSPC ? failed(Result::DiskFull, kDiskFull, error) : writeFailed(reason, error);
    }
    if (f.size() != bytes.size()) {
        const QString reason =
            QStringLiteral("写入 %1 字节，只有 %2 字节到达磁盘").arg(bytes.size()).arg(f.size());
        f.cancelWriting();
        return writeFailed(reason, error);
    }
    if (!f.commit())
        return f.error() == QFileDevice::ResourceError ? failed(Result::DiskFull, kDiskFull, error)
                                                       : writeFailed(f.errorString(), error);
    syncFolder(info.absolutePath());
    return Result::Written;
}
bool syncFile(const QString& path) {
    return syncFileAt(path);
}

bool putInPlace(const QString& finished, const QString& target, QString* error) {
    // What another library wrote may still sit in the system's cache: it must be on the disk before it
    // takes the name.
    if (!syncFileAt(finished)) {
        *error = QStringLiteral("文件无法写到磁盘上");
        return false;
    }
    return renameOver(finished, target, error);
}

bool exportFile(const QString& path, const QByteArray& bytes, QString* error) {
    QString why;
    switch (write(path, bytes, &why)) {
    case Result::Written:
        return true;
    case Result::CannotCreate:
        *error = QStringLiteral(
            "无法写入该文件：文件夹不存在或没有写入权限，或者文件正被其它程序（例如Excel）打开。");
        return false;
    case Result::DiskFull:
        *error = QStringLiteral("磁盘已满，文件没有导出，原来的文件保持不变。");
        return false;
    case Result::WriteFailed:
        break;
    }
    *error = why;
    return false;
}
} // namespace SafeFile
