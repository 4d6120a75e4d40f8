/*
 * Builds the list of usable photos once, in the constructor, and answers every later call from
 * that list by index. An index counts the photos kept, not the files given: with three files of
 * which the second is unreadable, index 1 is the third file. Names, properties and orientation
 * come from the metadata held since then, while a thumbnail opens the file again. An index past
 * the end gets an empty answer, or orientation 1.
 */
#include "FileExportSource.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "VersionProperties.h"
#include "foundation/Log.h"
#include "imageio/ImageSource.h"
#include "jpeg/PhotoDecoder.h"

FileExportSource::FileExportSource(const QStringList& files)
{
    for (const QString& file : files) {
        auto source = imageio::ImageSource::createWithFile(file);
        if (!source) {
            foundation::logMessage("Cannot read the photo '%@'\n", {file});
            m_unreadable.append(file);
            continue;
        }
        Photo photo;
        photo.path = file;
        // The absolute path keeps photos of the same name in different folders apart.
        photo.version.uniqueID = QFileInfo(file).absoluteFilePath();
        photo.version.name = QFileInfo(file).completeBaseName();
        photo.version.masterFileName = QFileInfo(file).fileName();
        photo.version.metadata = source->propertiesAtIndex(0);
        m_photos.push_back(std::move(photo));
    }
}

QString FileExportSource::name(unsigned index) const
{
    return index < count() ? m_photos[index].version.name : QString();
}

QVariantMap FileExportSource::hostProperties(unsigned index) const
{
    if (index >= count())
        return {};
    const Photo& photo = m_photos[index];
    return VersionProperties::hostProperties(photo.version, photo.version.masterFileName);
}

QImage FileExportSource::thumbnail(unsigned index, int maxPixelSize) const
{
    if (index >= count())
        return {};
    const Photo& photo = m_photos[index];
    // An upright JPEG is decoded at the smallest scale that covers the thumbnail, then reduced to it.
    if (photo.version.orientation() == 1) {
        if (const std::optional<jpegcodec::DecodedPhoto> small = jpegcodec::PhotoDecoder::decode(QFile::encodeName(photo.path).toStdString(), maxPixelSize)) {
            // The image only wraps the decoder's memory. With a limit of 800, a 1600 by 1200
            // picture is reduced to 800 by 600; one within the limit keeps its size.
            const QImage decoded(small->pixels.get(), small->width, small->height, qsizetype(small->bytesPerRow),
                                 small->channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied);
            // (The decoded memory goes with `small`: the thumbnail is a copy either way.)
            if (!decoded.isNull())
                return std::max(decoded.width(), decoded.height()) > maxPixelSize
                           ? decoded.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : decoded.copy();
        }
    }
    // Reached for a photo that is not upright, or when the decoder gave no usable picture.
    auto source = imageio::ImageSource::createWithFile(photo.path);
    return source ? source->createThumbnailAtIndex(0, maxPixelSize, true).qimage() : QImage();
}

QString FileExportSource::imagePath(unsigned index) const
{
    return index < count() ? m_photos[index].path : QString();
}

int FileExportSource::orientation(unsigned index) const
{
    return index < count() ? m_photos[index].version.orientation() : 1;
}
