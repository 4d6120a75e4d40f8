#pragma once
// Carries a source file's whole metadata into a file being written: EXIF with every maker's notes,
// IPTC and XMP, less what described the source's own storage and its stale thumbnail. The mapped
// dictionaries the caller gives are then written over it, but only where they say something else
// than the source already does, so untouched values keep their exact stored form.
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace Exiv2 {
class Image;
}

namespace imageio {

class SourceMetadata {
public:
    // Copies the metadata of the regular file at `path` into `image` and answers the dictionaries as
    // the source reads; nothing when the file cannot be read (logged).
    static std::optional<QVariantMap> carry(const QString& path, Exiv2::Image& image);
    // The same from a whole image file held in memory.
    static std::optional<QVariantMap> carry(const QByteArray& data, Exiv2::Image& image);
    // `properties` without the dictionary keys whose values equal the source's reading.
    static QVariantMap withoutUnchanged(const QVariantMap& properties, const QVariantMap& source);
    // Brings the XMP copies of the orientation, resolution and pixel size in line with the file.
    static void alignXmp(Exiv2::Image& image, int pixelWidth, int pixelHeight);

private:
    // How much of a file's start is searched for its IPTC block.
    static constexpr qsizetype kHeadBytes = 1 << 20;
    static std::optional<QVariantMap> carryFrom(Exiv2::Image* source, const QByteArray& head,
                                                const QString& name, Exiv2::Image& image);
};

}  // namespace imageio
