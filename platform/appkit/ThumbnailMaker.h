#pragma once
// Thumbnails of image files for browsers: read through imageio at a reduced size with the
// orientation applied (upright), on the process's thread pool, never for pictures over the image
// source's pixel limit or files over `kMaximumFileBytes`. Widget-free.
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace appkit {

class ThumbnailMaker {
public:
    static constexpr qint64 kMaximumFileBytes = qint64(512) << 20;

    // The thumbnail of one file, its longer side at most `maxPixelSize`; null (logged) when the file
    // cannot be read or is too large.
    static QImage thumbnailForFile(const QString& path, int maxPixelSize);
    // The thumbnails of several files, made side by side on the thread pool; the caller waits.
    static std::vector<QImage> thumbnailsForFiles(const QStringList& paths, int maxPixelSize);
    // An image in memory scaled down the same way.
    static QImage thumbnailForImage(const QImage& image, int maxPixelSize);
};

}  // namespace appkit
