/*
 * Turns pixels and a property map into finished JPEG, PNG or TIFF bytes. PNG and TIFF are saved by
 * libvips and then, if the properties ask for metadata, rewritten in a second pass by Exiv2. JPEG
 * goes through jpegcodec instead, with the Exiv2 pass running at the same time on a tiny picture
 * and a JpegFileFeed bringing the two results together. Failures come back as nullopt, and a
 * failed metadata pass fails the whole encode.
 */
#include "ImageEncoder.h"

#include "ExivIncludes.h"
#include "ExivMetadata.h"
#include "JpegFileFeed.h"
#include "MetadataMap.h"
#include "PropertyKeys.h"
#include "SourceMetadata.h"
#include "VipsRuntime.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "jpeg/JpegCodec.h"

#include <cmath>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace imageio {

namespace {
// Decides whether the Exiv2 pass is needed. Orientation and the two source keys count by mere
// presence, a dictionary only when it has entries. A plain DPI or quality number alone answers
// false.
bool carriesMetadata(const QVariantMap& properties)
{
    if (properties.contains(QLatin1String(kPropertyOrientation)) || properties.contains(QLatin1String(kDestinationMetadataSource)) ||
        properties.contains(QLatin1String(kDestinationMetadataSourceData)))
        return true;
    for (const char* name : MetadataMap::dictionaries()) {
        if (!properties.value(QLatin1String(name)).toMap().isEmpty())
            return true;
    }
    return false;
}
}  // namespace

// An explicit DPI key counts only if it converts to a number above 0, and one alone serves both
// axes: DPIWidth 300 gives 300 by 300, with DPIHeight 150 added it gives 300 by 150. Both outputs
// are set on every path.
void ImageEncoder::dpiFromProperties(const QVariantMap& properties, double& dpiX, double& dpiY)
{
    dpiX = dpiY = 72;
    bool okX = false, okY = false;
    const double x = properties.value(QLatin1String(kPropertyDPIWidth)).toDouble(&okX);
    const double y = properties.value(QLatin1String(kPropertyDPIHeight)).toDouble(&okY);
    if (okX && x > 0)
        dpiX = dpiY = x;
    if (okY && y > 0) {
        dpiY = y;
        if (!(okX && x > 0))
            dpiX = y;
    }
    // One usable DPI key is enough to leave the TIFF tags unread, so the two sources are not
    // mixed.
    if ((okX && x > 0) || (okY && y > 0))
        return;
    const QVariantMap tiff = properties.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    // Unit 3 is per centimetre, so 118.11 becomes 118.11 * 2.54, about 300 DPI. A missing unit is
    // taken as 2, inches.
    const double factor = tiff.value(QStringLiteral("ResolutionUnit"), 2).toLongLong() == 3 ? 2.54 : 1.0;
    const double tx = tiff.value(QLatin1String(kPropertyTIFFXResolution)).toDouble();
    const double ty = tiff.value(QLatin1String(kPropertyTIFFYResolution)).toDouble();
    if (tx > 0)
        dpiX = dpiY = tx * factor;
    if (ty > 0)
        dpiY = ty * factor;
}

int ImageEncoder::tiffCompression(const QVariantMap& properties)
{
    const qint64 value =
        properties.value(QLatin1String(kPropertyTIFFDictionary)).toMap().value(QLatin1String(kPropertyTIFFCompression)).toLongLong();
    return value == 5 || value == 32773 ? int(value) : 1;
}

int ImageEncoder::jpegQuality(const QVariantMap& properties)
{
    bool ok = false;
    double quality = properties.value(QLatin1String(kDestinationLossyCompressionQuality)).toDouble(&ok);
    if (!ok || !std::isfinite(quality))
        quality = 0.9;
    // 0.85 gives 85 and the fallback 0.9 gives 90. 0 is raised to 1, and 1.5 would give 150 and is
    // cut to 100.
    return std::clamp(int(std::lround(quality * 100)), 1, 100);
}

namespace {
// The metadata library's view of encoded image bytes, their metadata read; null for a format it does
// not know. It may throw.
Exiv2::Image::AutoPtr openedImage(const QByteArray& encoded)
{
    // Exiv2 reads straight from the caller's memory and copies it only on a write, so `encoded`
    // must outlive the returned image.
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
    if (image.get())
        image->readMetadata();
    return image;
}

// The bytes of an image the metadata library has rewritten in memory.
std::optional<QByteArray> writtenBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0)
        return std::nullopt;
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = io.size();
    Exiv2::DataBuf buffer = io.read(size);
    io.close();
    // A short read counts as failure, so a truncated file is not handed on as a complete one.
    if (buffer.size_ != size)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_), qsizetype(buffer.size_));
}
}  // namespace

// Layers the metadata in a fixed order: what the source carries, then the given properties, then
// an explicit DPI, then the sizes. Later steps overwrite tags set by earlier ones, so reordering
// them changes which value wins. The sizes are parameters because `encoded` may be the 8 by 8
// picture from encodeJpegPieces, whose own size must not reach the tags.
std::optional<QByteArray> ImageEncoder::writeMetadata(const QByteArray& encoded, const QVariantMap& properties,
                                                      int pixelWidth, int pixelHeight)
{
    ExivMetadata::initialize();
    try {
        Exiv2::Image::AutoPtr image = openedImage(encoded);
        if (!image.get())
            return std::nullopt;
        Exiv2::ExifData& exif = image->exifData();
        QVariantMap given = properties;
        const QString sourcePath = properties.value(QLatin1String(kDestinationMetadataSource)).toString();
        const QByteArray sourceData = properties.value(QLatin1String(kDestinationMetadataSourceData)).toByteArray();
        std::optional<QVariantMap> source;
        // Source bytes win over a source path when both are given. If `source` stays empty, the
        // properties are written unfiltered.
        if (!sourceData.isEmpty())
            source = SourceMetadata::carry(sourceData, *image);
        else if (!sourcePath.isEmpty())
            source = SourceMetadata::carry(sourcePath, *image);
        if (source)
            given = SourceMetadata::withoutUnchanged(properties, *source);
        ExivMetadata::write(given, exif, image->iptcData());
        // An explicit DPI wins over resolution tags copied from elsewhere, so every resolution in the file agrees.
        if (properties.contains(QLatin1String(kPropertyDPIWidth)) || properties.contains(QLatin1String(kPropertyDPIHeight))) {
            // Both tags and their unit are replaced together: DPIWidth 300 over a source tagged
            // per centimetre ends as 300, 300 and unit 2.
            double dpiX = 72, dpiY = 72;
            dpiFromProperties(properties, dpiX, dpiY);
            ExivMetadata::write({{QLatin1String(kPropertyTIFFDictionary),
                                  QVariantMap{{QLatin1String(kPropertyTIFFXResolution), dpiX},
                                              {QLatin1String(kPropertyTIFFYResolution), dpiY},
                                              {QStringLiteral("ResolutionUnit"), qint64(2)}}}},
                                exif, image->iptcData());
        }
        // Sizes in the copied EXIF describe the image as written, not the one it came from.
        if (properties.value(QLatin1String(kPropertyExifDictionary)).toMap().size() > 0 ||
            exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")) != exif.end()) {
            exif["Exif.Photo.PixelXDimension"] = uint32_t(pixelWidth);
            exif["Exif.Photo.PixelYDimension"] = uint32_t(pixelHeight);
        }
        SourceMetadata::alignXmp(*image, pixelWidth, pixelHeight);
        // This rewrites the library's in-memory copy and leaves `encoded` as it was. It has to
        // come before writtenBytes, which reads the result back.
        image->writeMetadata();
        return writtenBytes(*image);
    } catch (const std::exception& error) {
        foundation::logMessage("Metadata could not be written: %@", {QString::fromLocal8Bit(error.what()).trimmed()});
        return std::nullopt;
    }
}

std::optional<QByteArray> ImageEncoder::withoutMetadata(const QByteArray& encoded)
{
    ExivMetadata::initialize();
    try {
        Exiv2::Image::AutoPtr image = openedImage(encoded);
        if (!image.get())
            return std::nullopt;
        // The colour profile describes the pixels and stays; what describes the photo goes.
        image->clearExifData();
        image->clearIptcData();
        // Exiv2 holds XMP both as parsed properties and as the raw packet, so both have to be
        // emptied.
        image->clearXmpData();
        image->clearXmpPacket();
        image->clearComment();
        image->writeMetadata();
        return writtenBytes(*image);
    } catch (const std::exception& error) {
        foundation::logMessage("Metadata could not be removed: %@", {QString::fromLocal8Bit(error.what()).trimmed()});
        return std::nullopt;
    }
}

std::optional<QByteArray> ImageEncoder::encodeJpeg(const gfx::Image& image, const QVariantMap& properties)
{
    std::optional<EncodedImage> encoded = encodeJpegPieces(image, properties);
    if (!encoded)
        return std::nullopt;
    return encoded->joined();
}

// One pool task compresses the picture, the other builds the metadata header, and `feed` receives
// the results of both. When nullopt is returned, `write` may already have been given part of the
// file, so the caller has to discard it, as ImageDestination::finalize does by returning before
// its commit.
std::optional<EncodedImage> ImageEncoder::encodeJpegPieces(const gfx::Image& image, const QVariantMap& properties,
                                                           const JpegFileFeed::Writer& write)
{
    const bool grey = image.isGray();
    // Rows a producer is still writing are compressed band by band as they become final; a picture to
    // convert first is waited for whole.
    const foundation::RowProgress* rowsArriving = image.progress();
    QImage pixels = image.rowsInProgress();
    const QImage::Format wanted = grey ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied;
    if (pixels.format() != wanted) {
        pixels = image.qimage().convertToFormat(wanted);
        rowsArriving = nullptr;
    }
    if (pixels.isNull()) {
        foundation::logMessage("Image could not be encoded as %@: %@", {QLatin1String(kTypeJPEG), QStringLiteral("no pixels")});
        return std::nullopt;
    }
    jpegcodec::EncodeOptions options;
    options.rowsArriving = rowsArriving;
    options.quality = jpegQuality(properties);
    dpiFromProperties(properties, options.dpiX, options.dpiY);
    options.iccProfile = image.colorSpace().iccProfile().toStdString();
    // RGBX takes the premultiplied colours as they are, without the alpha: white at half opacity,
    // stored as 128, 128, 128, 128, is written as grey 128.
    const jpegcodec::PixelLayout layout = grey ? jpegcodec::PixelLayout::Gray : jpegcodec::PixelLayout::RGBX;

    // The metadata pass reads and rewrites a whole file; on the picture's own bytes that costs several
    // milliseconds after the compression. It runs instead, beside the compression (a second piece of
    // work for the thread pool), on a tiny picture encoded with the same options, whose header then goes
    // in front of the real picture's scan. The scan stays in the encoder's buffers, and is handed to
    // `write` band by band as the bands are done.
    const bool withMetadata = carriesMetadata(properties);
    JpegFileFeed feed(withMetadata, write);
    options.piecesReady = [&feed](std::span<const jpegcodec::EncodedJpeg::Piece> pieces) { feed.encoderPieces(pieces); };
    jpegcodec::EncodedJpeg out;
    std::string error;
    bool encoded = false;
    // Without metadata only piece 0 runs. The pieces work on locals captured by reference, and
    // `encoded` and `error` are read right after, so this relies on run returning only when the
    // work is done.
    foundation::ThreadPool::shared().run(withMetadata ? 2 : 1, [&](int piece) {
        if (piece == 0) {
            encoded = jpegcodec::encode(pixels.constBits(), pixels.width(), pixels.height(),
                                        std::size_t(pixels.bytesPerLine()), layout, options, out, &error);
            return;
        }
        // 256 bytes are enough for either layout: grey reads rows of 8 bytes, 64 in all, and
        // colour reads rows of 32.
        const unsigned char blank[8 * 8 * 4] = {};
        jpegcodec::EncodeOptions tiny = options;
        tiny.threads = 1;
        tiny.rowsArriving = nullptr;
        // With the copied callback left in place, the tiny picture's pieces would enter `feed`
        // among the real ones.
        tiny.piecesReady = nullptr;
        std::string tinyOut, tinyError;
        if (!jpegcodec::encode(blank, 8, 8, layout == jpegcodec::PixelLayout::Gray ? 8 : 32, layout, tiny, tinyOut, &tinyError)) {
            foundation::logMessage("Metadata could not be written: %@", {QString::fromStdString(tinyError)});
            feed.metadataReady(std::nullopt);
            return;
        }
        feed.metadataReady(
            writeMetadata(QByteArray(tinyOut.data(), qsizetype(tinyOut.size())), properties, pixels.width(), pixels.height()));
    });
    // Compression can succeed although the rows are damaged, so this is checked once it has ended
    // and turns the success into a failure.
    if (encoded && image.isDamaged()) {
        encoded = false;
        error = "the picture's rows did not all arrive";
    }
    if (!encoded) {
        foundation::logMessage("Image could not be encoded as %@: %@", {QLatin1String(kTypeJPEG), QString::fromStdString(error)});
        return std::nullopt;
    }
    std::optional<QByteArray> head = feed.head();
    if (!head)
        return std::nullopt;
    if (!withMetadata)
        return EncodedImage(QByteArray(), std::move(out), 0);
    return EncodedImage(std::move(*head), std::move(out), 1);
}

std::optional<QByteArray> ImageEncoder::encode(const vips::VImage& pixels, const QString& type,
                                               const QVariantMap& properties, const QByteArray& iccProfile)
{
    if (!VipsRuntime::ensureStarted())
        return std::nullopt;
    try {
        vips::VImage image = pixels;
        double dpiX = 72, dpiY = 72;
        dpiFromProperties(properties, dpiX, dpiY);
        // libvips counts resolution in pixels per millimetre, so 300 DPI becomes 300 / 25.4, about
        // 11.81. The copy also gives this function its own header to change, leaving the caller's
        // `pixels` alone.
        image = image.copy(vips::VImage::option()->set("xres", dpiX / 25.4)->set("yres", dpiY / 25.4));
        // The profile is either replaced or removed, so one already attached to the pixels does
        // not slip into the file.
        if (!iccProfile.isEmpty())
            vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, iccProfile.constData(), size_t(iccProfile.size()));
        else
            image.remove(VIPS_META_ICC_NAME);

        void* buffer = nullptr;
        size_t length = 0;
        int result = -1;
        if (type == QLatin1String(kTypePNG)) {
            result = vips_pngsave_buffer(image.get_image(), &buffer, &length, nullptr);
        } else if (type == QLatin1String(kTypeTIFF)) {
            const int compression = tiffCompression(properties);
            const VipsForeignTiffCompression mode = compression == 5       ? VIPS_FOREIGN_TIFF_COMPRESSION_LZW
                                                    : compression == 32773 ? VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS
                                                                           : VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
            result = vips_tiffsave_buffer(image.get_image(), &buffer, &length, "compression", mode, "resunit",
                                          VIPS_FOREIGN_TIFF_RESUNIT_INCH, nullptr);
        } else {
            foundation::logMessage("Images of type %@ cannot be written", {type});
            return std::nullopt;
        }
        if (result != 0) {
            // The text has to be read before the error is cleared. libvips appends to this buffer,
            // so without the clearing old messages would turn up in later log lines.
            foundation::logMessage("Image could not be encoded as %@: %@", {type, QString::fromUtf8(vips_error_buffer()).trimmed()});
            VipsRuntime::clearError();
            return std::nullopt;
        }
        // The bytes are copied before g_free releases the buffer libvips allocated.
        QByteArray encoded(static_cast<const char*>(buffer), qsizetype(length));
        g_free(buffer);
        if (!carriesMetadata(properties))
            return encoded;
        return writeMetadata(encoded, properties, image.width(), image.height());
    } catch (const std::exception& error) {
        foundation::logMessage("Image could not be encoded as %@: %@", {type, QString::fromLocal8Bit(error.what()).trimmed()});
        VipsRuntime::clearError();
        return std::nullopt;
    }
}

}  // namespace imageio
