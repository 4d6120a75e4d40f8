#pragma once
// Converts between the metadata library's EXIF/IPTC containers and the platform's property
// dictionaries, driven by MetadataMap. Used only inside this layer; nothing here throws.
#include <QVariantMap>

namespace Exiv2 {
class ExifData;
class IptcData;
}  // namespace Exiv2

namespace imageio {

class ExivMetadata {
public:
    // Makes the library ready for use from any thread (its XMP parser must be set up once).
    static void initialize();

    // Adds the mapped dictionaries ("{Exif}", "{TIFF}", "{GPS}", "{IPTC}", ...) found in the containers.
    static void read(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, QVariantMap& properties);

    // Stores the mapped keys of the dictionaries in `properties` into the containers, replacing entries of
    // the same keys and leaving others alone. A top-level "Orientation" wins over "{TIFF}" "Orientation".
    // Values that cannot be stored are skipped with a log line.
    static void write(const QVariantMap& properties, Exiv2::ExifData& exif, Exiv2::IptcData& iptc);

    // The end of the last strip or tile of a TIFF's first image (0 when the data names none).
    static qint64 tiffDataEnd(const Exiv2::ExifData& exif);

    // Rational approximation used for every real written: exact for whole numbers and the usual
    // photographic fractions (1/250, 2.8, 0.33...). Parts fit the signed or unsigned 32-bit fields of
    // the tag's own type; an unsigned rational takes the magnitude.
    static void toRational(double value, qint64& numerator, qint64& denominator, bool isSigned = true);
};

}  // namespace imageio
