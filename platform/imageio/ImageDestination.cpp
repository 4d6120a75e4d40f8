#include "ImageDestination.h"

#include "EncodedImage.h"
#include "ImageEncoder.h"
#include "JpegFileFeed.h"
#include "PropertyKeys.h"
#include "TypeIdentifier.h"
#include "VipsImageBridge.h"
#include "VipsRuntime.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "foundation/UniqueFileWriter.h"
#include "gfx/ColorSpace.h"

#include <QSaveFile>

namespace imageio {

struct ImageDestination::Private {
    QString path;  // empty for a memory destination
    // For a destination that takes a free name: the folder and the name wanted.
    QString uniqueFolder;
    QString uniqueFileName;
    QString type;
    QVariantMap properties;
    gfx::Image image;
    QVariantMap imageProperties;
    bool hasImage = false;
    bool finalized = false;
    QByteArray data;
};

ImageDestination::ImageDestination() : d(std::make_unique<Private>()) {}
ImageDestination::~ImageDestination() = default;

static bool acceptable(const QString& type, int count)
{
    if (!TypeIdentifier::isWritable(type)) {
        foundation::logMessage("Images of type %@ cannot be written", {type});
        return false;
    }
    if (count != 1) {
        foundation::logMessage("An image file holds one image here, not %d", {count});
        return false;
    }
    return true;
}

std::unique_ptr<ImageDestination> ImageDestination::createWithFile(const QString& path, const QString& type, int count)
{
    if (path.isEmpty() || !acceptable(type, count))
        return nullptr;
    std::unique_ptr<ImageDestination> destination(new ImageDestination);
    destination->d->path = path;
    destination->d->type = type;
    return destination;
}

std::unique_ptr<ImageDestination> ImageDestination::createWithUniqueFileName(const QString& folder,
                                                                             const QString& fileName,
                                                                             const QString& type)
{
    if (folder.isEmpty() || !foundation::isSafeFileName(fileName) || !acceptable(type, 1))
        return nullptr;
    std::unique_ptr<ImageDestination> destination(new ImageDestination);
    destination->d->uniqueFolder = folder;
    destination->d->uniqueFileName = fileName;
    destination->d->type = type;
    return destination;
}

std::unique_ptr<ImageDestination> ImageDestination::createWithData(const QString& type, int count)
{
    if (!acceptable(type, count))
        return nullptr;
    std::unique_ptr<ImageDestination> destination(new ImageDestination);
    destination->d->type = type;
    return destination;
}

QString ImageDestination::type() const
{
    return d->type;
}

void ImageDestination::setProperties(const QVariantMap& properties)
{
    d->properties = properties;
}

void ImageDestination::addImage(const gfx::Image& image, const QVariantMap& properties)
{
    if (d->hasImage) {
        foundation::logMessage("An image file holds one image here; the further image is ignored");
        return;
    }
    d->image = image;
    d->imageProperties = properties;
    d->hasImage = true;
}

bool ImageDestination::finalize()
{
    if (d->finalized) {
        foundation::logMessage("Image destination %@ was already finalised", {d->path});
        return false;
    }
    d->finalized = true;
    if (!d->hasImage || d->image.isNull()) {
        foundation::logMessage("Image destination %@ has no image to write", {d->path});
        return false;
    }
    QVariantMap properties = d->properties;
    for (auto it = d->imageProperties.cbegin(); it != d->imageProperties.cend(); ++it)
        properties.insert(it.key(), it.value());

    // A file that takes a free name is written while it is made: the JPEG encoder hands its bands to
    // the file as they are done, so only the last of them is left to write, and little of the file to
    // flush, once the compression ends. The file gets its name only once it is complete and on disk.
    std::optional<foundation::UniqueFileWriter> unique;
    if (!d->uniqueFileName.isEmpty())
        unique.emplace(d->uniqueFolder, d->uniqueFileName);
    bool streamed = false;
    std::optional<EncodedImage> encoded;
    if (d->type == QLatin1String(kTypeJPEG)) {
        // JPEG is compressed straight from the image's rows, without the image library, and stays in
        // the encoder's buffers until it is written.
        JpegFileFeed::Writer write;
        if (unique) {
            write = [&unique](std::span<const std::span<const char>> pieces) { unique->append(pieces); };
            streamed = true;
        }
        encoded = ImageEncoder::encodeJpegPieces(d->image, properties, write);
    } else {
        try {
            if (!VipsRuntime::ensureStarted())
                return false;
            const vips::VImage pixels = VipsImageBridge::fromImage(d->image, true);
            std::optional<QByteArray> bytes =
                ImageEncoder::encode(pixels, d->type, properties, d->image.colorSpace().iccProfile());
            if (bytes)
                encoded = EncodedImage(std::move(*bytes));
        } catch (const std::exception& error) {
            foundation::logMessage("Image could not be prepared for writing: %@", {QString::fromLocal8Bit(error.what()).trimmed()});
            VipsRuntime::clearError();
            return false;
        }
    }
    if (!encoded)
        return false;
    d->image = gfx::Image();

    if (d->path.isEmpty() && d->uniqueFileName.isEmpty()) {
        d->data = encoded->joined();
        return true;
    }
    const std::vector<std::span<const char>> pieces = encoded->pieces();
    if (unique) {
        // A write that failed on the way fails the commit, which then leaves no file.
        if (!streamed && !pieces.empty())
            unique->append(pieces);
        d->path = unique->commit();
        return !d->path.isEmpty();
    }
    // The temporary file lives beside the destination, so the final rename never crosses file systems.
    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly)) {
        foundation::logMessage("Image file %@ cannot be created: %@", {d->path, file.errorString()});
        return false;
    }
    for (const std::span<const char>& piece : pieces) {
        if (file.write(piece.data(), qint64(piece.size())) != qint64(piece.size())) {
            foundation::logMessage("Image file %@ could not be written: %@", {d->path, file.errorString()});
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        foundation::logMessage("Image file %@ could not be completed: %@", {d->path, file.errorString()});
        return false;
    }
    return true;
}

QByteArray ImageDestination::data() const
{
    return d->data;
}

QString ImageDestination::path() const
{
    return d->path;
}

}  // namespace imageio
