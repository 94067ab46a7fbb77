#include "Pictures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <future>
#include <utility>

namespace {
// What identifies one version of a file: a replaced or edited picture differs in at least one of these.
struct Stamp {
    QString file;
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    return {info.absoluteFilePath(), info.lastModified(), info.size()};
}

struct Kept {
    Stamp ahead;
    std::future<QImage> image; // valid while a read ahead has not been taken
    Stamp shown;
    QPixmap pixmap;
};

Kept* g_kept = nullptr;

// Emptied before the application goes: a pixmap must not outlive it, and a read still running is waited for.
Kept* kept() {
    if (!g_kept) {
        g_kept = new Kept;
        qAddPostRoutine([] { delete std::exchange(g_kept, nullptr); });
    }
    return g_kept;
}
} // namespace

namespace Pictures {

void readAhead(const QString& file) {
    const Stamp stamp = stampOf(file);
    if (stamp.size < 0 || stamp == kept()->shown)
        return;
    kept()->ahead = stamp;
    kept()->image = std::async(std::launch::async, [path = stamp.file] { return QImage(path); });
}

QPixmap picture(const QString& file) {
    Kept* k = kept();
    const Stamp stamp = stampOf(file);
    if (stamp.size < 0)
        return {};
    if (stamp == k->shown)
        return k->pixmap;
    QImage image;
    if (k->image.valid()) {
        // Taken whether or not it is this file's: a read of a file since changed is of no more use.
        QImage read = k->image.get();
        if (k->ahead == stamp)
            image = std::move(read);
    }
    if (image.isNull())
        image = QImage(stamp.file);
    k->shown = stamp;
    k->pixmap = QPixmap::fromImage(std::move(image));
    return k->pixmap;
}

} // namespace Pictures
