#pragma once
#include <QPixmap>
#include <QString>

// The main page's background is a large picture the user may replace at any time. It is decoded once for
// as long as the file stays the same, and the first decoding can run on a worker thread while the user is
// still at the login window.
namespace Pictures {
// Starts decoding the file on a worker thread; picture() takes the result when it asks for the same file.
void readAhead(const QString& file);
// The picture the file holds now (its size and time of change are compared at every call); a null pixmap
// when there is no such file or it is not a picture.
QPixmap picture(const QString& file);
} // namespace Pictures
