#pragma once
// Reads an image file (or its bytes): its type, how many images it holds, each image's property
// dictionary in the platform's form, and decoded images and thumbnails. Pixels come through the
// image-processing library, metadata through the metadata library; neither library's errors leave this
// class: a source that cannot be read is not created, an image that cannot be decoded is null, and
// metadata that cannot be parsed is left out (the pixels still load). Each failure writes a log line.
//
// A source is used from one thread at a time; separate sources may be used on separate threads.
#include "gfx/Image.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace imageio {

class ImageSource {
public:
    // Null when the file cannot be opened or holds no image this layer can read. `typeHint` is taken
    // only when the bytes themselves do not tell the type.
    static std::unique_ptr<ImageSource> createWithFile(const QString& path, const QString& typeHint = {});
    static std::unique_ptr<ImageSource> createWithData(const QByteArray& data, const QString& typeHint = {});
    ~ImageSource();

    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // "public.jpeg", "public.png", "public.tiff", ...; "public.image" for other formats the decoder reads.
    QString type() const;
    // Images in the file (pages of a TIFF, frames of a GIF); at least 1.
    int count() const;

    // The properties of one image: "PixelWidth", "PixelHeight", "Depth", "ColorModel", "HasAlpha",
    // "DPIWidth", "DPIHeight" (72 when the file gives no resolution), "Orientation" and "ProfileName" when
    // known, and the "{TIFF}", "{Exif}", "{ExifAux}", "{GPS}", "{IPTC}", "{JFIF}", "{PNG}", "{MakerCanon}"
    // and "{MakerNikon}" dictionaries that the file carries. Reads headers only: no pixel is decoded.
    // Empty for an index out of range.
    QVariantMap propertiesAtIndex(int index) const;

    // The image at `index` decoded at its own depth (8 bits, or 16 for deeper files) with its embedded ICC
    // profile as colour space (sRGB, or generic grey, without one). The orientation tag is not applied.
    // Null when the image cannot be decoded (a truncated file, for one) or is over the pixel limit.
    gfx::Image createImageAtIndex(int index) const;

    // A thumbnail whose longer side is at most `maxPixelSize` (never enlarged). A JPEG is decoded at a
    // reduced scale straight away, so a large photo is never decoded whole. With `applyOrientation` the
    // orientation tag is applied, so the thumbnail shows the picture upright.
    gfx::Image createThumbnailAtIndex(int index, int maxPixelSize, bool applyOrientation) const;

    // Images larger than this many pixels are refused rather than decoded (default 300 million).
    static qint64 maximumPixelCount();
    static void setMaximumPixelCount(qint64 pixels);

private:
    ImageSource();
    static std::unique_ptr<ImageSource> finishCreation(std::unique_ptr<ImageSource> source, const QByteArray& head,
                                                       const QString& typeHint);
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace imageio
