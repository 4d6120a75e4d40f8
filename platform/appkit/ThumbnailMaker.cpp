/*
 * Turns image files and in-memory images into small premultiplied ARGB pictures. The list version
 * calls the single-file version once per path on the pool, so both give the same result for a
 * file. Failure is a null image, not an error.
 */
#include "appkit/ThumbnailMaker.h"

#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "imageio/ImageSource.h"

#include <QFileInfo>

namespace appkit {

QImage ThumbnailMaker::thumbnailForFile(const QString& path, int maxPixelSize)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaximumFileBytes) {
        foundation::logMessage("No thumbnail for %@", {path});
        return {};
    }
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path);
    if (!source)
        return {};
    // The source refuses pictures over its pixel limit.
    const gfx::Image thumbnail = source->createThumbnailAtIndex(0, maxPixelSize, true);
    if (thumbnail.isNull())
        return {};
    return thumbnail.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<QImage> ThumbnailMaker::thumbnailsForFiles(const QStringList& paths, int maxPixelSize)
{
    std::vector<QImage> thumbnails(size_t(paths.size()));
    // The vector has its full size before the work starts and task i writes slot i alone, so no
    // lock is needed and the results keep the order of the paths. A failed file leaves a null
    // image in its slot.
    foundation::ThreadPool::shared().run(int(paths.size()), [&](int i) {
        thumbnails[size_t(i)] = thumbnailForFile(paths[i], maxPixelSize);
    });
    return thumbnails;
}

QImage ThumbnailMaker::thumbnailForImage(const QImage& image, int maxPixelSize)
{
    if (image.isNull())
        return {};
    // A picture that already fits is not enlarged; 4000 by 3000 with a limit of 256 becomes 256 by
    // 192.
    if (image.width() <= maxPixelSize && image.height() <= maxPixelSize)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace appkit
