#include "SourceMetadata.h"

#include "ExivIncludes.h"
#include "ExivMetadata.h"
#include "MetadataMap.h"
#include "TolerantXmp.h"
#include "foundation/Log.h"
#include "foundation/BoundedRead.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace imageio {

namespace {
// Tags that describe how the source file stored its pixels, not the picture: the new file's encoder
// decides them. (The components configuration names a compressed file's channels: `carry` keeps it
// when the new file is a JPEG too.)
bool describesFileStructure(const Exiv2::Exifdatum& datum)
{
    static const char* const structural[] = {
        "Exif.Image.NewSubfileType", "Exif.Image.SubfileType", "Exif.Image.ImageWidth", "Exif.Image.ImageLength",
        "Exif.Image.BitsPerSample", "Exif.Image.Compression", "Exif.Image.PhotometricInterpretation",
        "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
        "Exif.Image.StripByteCounts", "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",
        "Exif.Image.TileWidth", "Exif.Image.TileLength", "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts",
        "Exif.Image.SubIFDs", "Exif.Image.ExtraSamples", "Exif.Image.SampleFormat", "Exif.Image.JPEGTables",
        "Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength", "Exif.Image.InterColorProfile",
        "Exif.Image.YCbCrCoefficients", "Exif.Image.YCbCrSubSampling", "Exif.Image.YCbCrPositioning",
        "Exif.Image.ImageResources", "Exif.Image.XMLPacket", "Exif.Image.IPTCNAA", "Exif.Photo.ComponentsConfiguration",
    };
    const std::string key = datum.key();
    for (const char* name : structural)
        if (key == name)
            return true;
    // The embedded thumbnail (the second directory) shows the picture before it was framed: it is
    // dropped, never carried stale. So are the directories of other images the source held.
    const std::string group = datum.groupName();
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || group.rfind("Image2", 0) == 0 ||
           group.rfind("Image3", 0) == 0;
}

// The IPTC times (HHMMSS with an optional zone) of the file's IPTC block stored without a zone. The
// metadata library reads such a time as one at +0000 and would write that zone back: these are
// written again as the six characters they were.
std::vector<std::pair<Exiv2::IptcKey, std::string>> timesWithoutZone(const QByteArray& head)
{
    std::vector<std::pair<Exiv2::IptcKey, std::string>> found;
    // The IPTC block of a JPEG sits in an APP13 segment of its header.
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype size = head.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return found;
    for (qsizetype at = 2; at + 4 <= size && bytes[at] == 0xFF;) {
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qsizetype length = (qsizetype(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size)
            break;
        static const char kPhotoshop[] = "Photoshop 3.0";
        const unsigned char* payload = bytes + at + 4;
        const qsizetype payloadSize = length - 2;
        if (marker == 0xED && payloadSize > qsizetype(sizeof kPhotoshop) && std::memcmp(payload, kPhotoshop, sizeof kPhotoshop) == 0) {
            const Exiv2::byte* record = nullptr;
            uint32_t headerSize = 0, iptcSize = 0;
            const Exiv2::byte* resources = payload + sizeof kPhotoshop;
            if (Exiv2::Photoshop::locateIptcIrb(resources, long(payloadSize - qsizetype(sizeof kPhotoshop)), &record, &headerSize, &iptcSize) == 0) {
                // Datasets: 0x1C, record, number, a two-byte length, the data.
                const Exiv2::byte* data = record + headerSize;
                for (uint32_t i = 0; i + 5 <= iptcSize && data[i] == 0x1C;) {
                    const uint16_t recordNumber = data[i + 1], dataSet = data[i + 2];
                    const uint32_t dataSize = (uint32_t(data[i + 3]) << 8) | data[i + 4];
                    if (dataSize & 0x8000 || i + 5 + dataSize > iptcSize)
                        break;
                    if (dataSize == 6 && Exiv2::IptcDataSets::dataSetType(dataSet, recordNumber) == Exiv2::time)
                        found.emplace_back(Exiv2::IptcKey(dataSet, recordNumber),
                                           std::string(reinterpret_cast<const char*>(data + i + 5), 6));
                    i += 5 + dataSize;
                }
            }
        }
        at += 2 + length;
    }
    return found;
}

void keepTimesWithoutZone(const QByteArray& head, Exiv2::IptcData& iptc)
{
    for (const auto& [key, text] : timesWithoutZone(head)) {
        const auto it = iptc.findKey(key);
        if (it == iptc.end())
            continue;
        Exiv2::StringValue value(text);
        it->setValue(&value);
    }
}

// The source's XMP. A packet the metadata library refused as a whole (it then holds no XMP data, and
// the packet only as text) is read again without its repeated simple properties; when even that
// cannot be read, the packet goes into the new file as the bytes it was, never dropped.
void carryXmp(Exiv2::Image& source, Exiv2::Image& image, const QString& name)
{
    const std::string packet = source.xmpPacket();
    Exiv2::XmpData decoded;
    if (!source.xmpData().empty() || packet.empty() || Exiv2::XmpParser::decode(decoded, packet) == 0) {
        image.xmpData() = source.xmpData();
        return;
    }
    if (const auto repaired = TolerantXmp::withoutRepeatedProperties(packet)) {
        if (Exiv2::XmpParser::decode(decoded, repaired->packet) == 0) {
            foundation::logMessage("XMP of %@: %d repeated properties left out, the first value of each kept",
                                   {name, repaired->repeatsLeftOut});
            image.xmpData() = decoded;
            return;
        }
    }
    foundation::logMessage("XMP of %@ cannot be read: it is carried over as it is", {name});
    image.xmpData().clear();
    image.xmpData().setPacket(packet);
    image.xmpPacket() = packet;
    image.writeXmpFromPacket(true);
}
}  // namespace

// Copies the source file's metadata into `image` (before the given dictionaries are written over it)
// and answers the dictionaries as the source itself reads, so that values the caller left as they
// were are not written again: they keep the source's exact form (a rational's parts, an undefined
// lens value, an IPTC time without a zone).
std::optional<QVariantMap> SourceMetadata::carry(const QString& path, Exiv2::Image& image)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        foundation::logMessage("Metadata source %@ is not a regular file", {path});
        return std::nullopt;
    }
    Exiv2::Image::AutoPtr source;
    try {
        source = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    } catch (const std::exception& error) {
        foundation::logMessage("Metadata of %@ could not be read: %@", {path, QString::fromLocal8Bit(error.what()).trimmed()});
        return std::nullopt;
    }
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? foundation::readAtMost(file, kHeadBytes) : QByteArray();
    return carryFrom(source.get(), head, path, image);
}

std::optional<QVariantMap> SourceMetadata::carry(const QByteArray& data, Exiv2::Image& image)
{
    Exiv2::Image::AutoPtr source;
    try {
        source = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    } catch (const std::exception& error) {
        foundation::logMessage("Metadata of the image data could not be read: %@", {QString::fromLocal8Bit(error.what()).trimmed()});
        return std::nullopt;
    }
    // The head is only read while `data` is alive: a view, not a copy of a megabyte.
    const QByteArray head = QByteArray::fromRawData(data.constData(), std::min(data.size(), kHeadBytes));
    return carryFrom(source.get(), head, QStringLiteral("the image data"), image);
}

std::optional<QVariantMap> SourceMetadata::carryFrom(Exiv2::Image* source, const QByteArray& head,
                                                     const QString& name, Exiv2::Image& image)
{
    try {
        if (!source)
            return std::nullopt;
        source->readMetadata();
    } catch (const std::exception& error) {
        foundation::logMessage("Metadata of %@ could not be read: %@", {name, QString::fromLocal8Bit(error.what()).trimmed()});
        return std::nullopt;
    }
    const bool newFileIsJpeg = image.mimeType() == "image/jpeg";
    Exiv2::ExifData& exif = image.exifData();
    for (const Exiv2::Exifdatum& datum : source->exifData()) {
        if (describesFileStructure(datum) &&
            !(newFileIsJpeg && datum.key() == "Exif.Photo.ComponentsConfiguration"))
            continue;
        // A tag the new file already holds (a TIFF's orientation, written by its encoder) takes the
        // source's value: a second entry would make the directory invalid.
        const auto existing = exif.findKey(Exiv2::ExifKey(datum.key()));
        if (existing != exif.end())
            existing->setValue(&datum.value());
        else
            exif.add(datum);
    }
    image.iptcData() = source->iptcData();
    keepTimesWithoutZone(head, image.iptcData());
    carryXmp(*source, image, name);
    QVariantMap read;
    ExivMetadata::read(source->exifData(), source->iptcData(), read);
    return read;
}

// The keys of the dictionaries whose values are what the source already holds, left out.
QVariantMap SourceMetadata::withoutUnchanged(const QVariantMap& properties, const QVariantMap& source)
{
    QVariantMap result = properties;
    for (const char* name : MetadataMap::dictionaries()) {
        const QString dictionaryName = QString::fromLatin1(name);
        if (!result.contains(dictionaryName))
            continue;
        QVariantMap dictionary = result.value(dictionaryName).toMap();
        const QVariantMap original = source.value(dictionaryName).toMap();
        for (auto it = dictionary.begin(); it != dictionary.end();) {
            if (original.contains(it.key()) && original.value(it.key()) == it.value())
                it = dictionary.erase(it);
            else
                ++it;
        }
        result.insert(dictionaryName, dictionary);
    }
    return result;
}

// The XMP copy of what the new file says of itself: its orientation, size and resolution.
void SourceMetadata::alignXmp(Exiv2::Image& image, int pixelWidth, int pixelHeight)
{
    Exiv2::XmpData& xmp = image.xmpData();
    if (xmp.empty())
        return;
    const Exiv2::ExifData& exif = image.exifData();
    auto setFromExif = [&](const char* xmpKey, const char* exifKey) {
        const auto found = exif.findKey(Exiv2::ExifKey(exifKey));
        const auto existing = xmp.findKey(Exiv2::XmpKey(xmpKey));
        if (found != exif.end())
            xmp[xmpKey] = found->toString();
        else if (existing != xmp.end())
            xmp.erase(existing);
    };
    setFromExif("Xmp.tiff.Orientation", "Exif.Image.Orientation");
    setFromExif("Xmp.tiff.XResolution", "Exif.Image.XResolution");
    setFromExif("Xmp.tiff.YResolution", "Exif.Image.YResolution");
    setFromExif("Xmp.tiff.ResolutionUnit", "Exif.Image.ResolutionUnit");
    for (const char* stale : {"Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength", "Xmp.exif.PixelXDimension",
                              "Xmp.exif.PixelYDimension"}) {
        const auto existing = xmp.findKey(Exiv2::XmpKey(stale));
        if (existing == xmp.end())
            continue;
        const bool width = std::string(stale).find("Width") != std::string::npos ||
                           std::string(stale).find("XDimension") != std::string::npos;
        xmp[stale] = std::to_string(width ? pixelWidth : pixelHeight);
    }
}

}  // namespace imageio
