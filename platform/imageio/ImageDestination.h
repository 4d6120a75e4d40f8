#pragma once
// Writes one image as JPEG, PNG or TIFF to a file or to bytes in memory, with the platform's destination
// properties: "kCGImageDestinationLossyCompressionQuality" (0 to 1), "DPIWidth"/"DPIHeight", "{TIFF}"
// "Compression" (1 none, 5 LZW, 32773 PackBits; others give none), "Orientation", and the "{Exif}",
// "{ExifAux}", "{TIFF}", "{GPS}", "{IPTC}", "{MakerCanon}" and "{MakerNikon}" dictionaries written back as
// metadata. The image's colour space is embedded as its ICC profile. 16-bit images stay 16-bit in PNG and
// TIFF; JPEG is always 8-bit.
//
// A file is written to a temporary file in the destination folder and renamed over the destination only
// when it is complete: a failed write leaves no partial file behind and leaves an existing file as it was.
#include "gfx/Image.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace imageio {

class ImageDestination {
public:
    // Null for a type this layer cannot write, or a count other than 1 (one image per file).
    static std::unique_ptr<ImageDestination> createWithFile(const QString& path, const QString& type, int count = 1);
    static std::unique_ptr<ImageDestination> createWithData(const QString& type, int count = 1);
    // A new file in `folder` named `fileName`, or "Name (1).ext" … when that is taken (see
    // foundation::writeFileToUniqueName): nothing appears under any name until the file is complete,
    // and nothing is ever replaced. `path()` tells the name taken once finalize succeeded.
    static std::unique_ptr<ImageDestination> createWithUniqueFileName(const QString& folder, const QString& fileName,
                                                                       const QString& type);
    ~ImageDestination();

    ImageDestination(const ImageDestination&) = delete;
    ImageDestination& operator=(const ImageDestination&) = delete;

    QString type() const;

    // Properties for every image; an image's own properties given to addImage win key by key.
    void setProperties(const QVariantMap& properties);
    void addImage(const gfx::Image& image, const QVariantMap& properties = {});

    // Encodes and writes. False (with a log line) when there is no image, the image cannot be encoded or
    // the file cannot be written; a destination is finalised once.
    bool finalize();

    // The encoded bytes of a memory destination after a successful finalize.
    QByteArray data() const;
    // The file written (for a unique-name destination, the name it took); empty for memory.
    QString path() const;

private:
    ImageDestination();
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace imageio
