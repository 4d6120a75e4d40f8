#include "ImageSource.h"

#include "ExivIncludes.h"
#include "ExivMetadata.h"
#include "FileHeaderScanner.h"
#include "PropertyKeys.h"
#include "TypeIdentifier.h"
#include "VipsImageBridge.h"
#include "VipsRuntime.h"
#include "color/ProfileInfo.h"
#include "foundation/Log.h"
#include "jpeg/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <vips/vips8>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace imageio {

namespace {
std::atomic<qint64> maximumPixels{300'000'000};

// The largest scale (1/2, 1/4 or 1/8) the JPEG decoder can read at and still give at least the asked
// size on the longer side, so the final resampling only ever reduces; 1 when none fits.
int jpegShrinkOnLoad(const vips::VImage& header, int maxPixelSize)
{
    const int longer = std::max(header.width(), header.height());
    for (int shrink = 8; shrink > 1; shrink /= 2)
        if (longer / shrink >= maxPixelSize)
            return shrink;
    return 1;
}

QString describeError(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what()).trimmed();
}

int bitsOf(VipsBandFormat format)
{
    switch (format) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
        return 8;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
        return 16;
    case VIPS_FORMAT_DOUBLE:
    case VIPS_FORMAT_DPCOMPLEX:
        return 64;
    default:
        return 32;
    }
}

const char* colorModelOf(const vips::VImage& image)
{
    const int colourBands = image.bands() - (image.has_alpha() ? 1 : 0);
    switch (image.interpretation()) {
    case VIPS_INTERPRETATION_CMYK:
        return kColorModelCMYK;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return kColorModelLab;
    default:
        return colourBands <= 1 ? kColorModelGray : kColorModelRGB;
    }
}

// Dots per inch from a resolution and its TIFF unit (2 inch, 3 centimetre); nullopt when unusable.
std::optional<double> dpiFrom(double resolution, qint64 unit)
{
    if (!(resolution > 0))
        return std::nullopt;
    if (unit == 3)
        return resolution * 2.54;
    if (unit == 2 || unit == 0)
        return resolution;
    return std::nullopt;  // unit 1: no absolute unit
}
}  // namespace

struct ImageSource::Private {
    QString path;     // a file source
    QByteArray data;  // a memory source
    QString type;
    int count = 1;
    bool metadataRead = false;
    QVariantMap metadata;  // the mapped dictionaries, shared by every image of the file
    qint64 tiffDataEnd = 0;  // where the pixel data of a TIFF's first image ends
    bool codecHeaderRead = false;
    std::optional<jpegcodec::Header> codecHeader;  // a JPEG the codec decodes: its frame header
    QByteArray codecICC;                           // and its embedded profile

    // The header of a grey, RGB or YCbCr JPEG as the JPEG codec reads it, which needs neither the image
    // library nor more of the file than its markers; null for anything the codec leaves to the library.
    const jpegcodec::Header* jpegHeader()
    {
        if (codecHeaderRead)
            return codecHeader ? &*codecHeader : nullptr;
        codecHeaderRead = true;
        if (type != QLatin1String(kTypeJPEG))
            return nullptr;
        auto read = [this](const QByteArray& bytes) {
            std::string icc;
            const auto header = jpegcodec::readHeader(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                      std::size_t(bytes.size()), nullptr, &icc);
            if (!header || !header->decodable())
                return false;
            codecHeader = header;
            codecICC = QByteArray::fromStdString(icc);
            return true;
        };
        if (path.isEmpty()) {
            read(data);
        } else {
            // The markers usually fit in the first part of the file; when they do not, the whole is read.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && !read(file.read(256 * 1024)) && file.size() > 256 * 1024 && file.seek(0))
                read(file.readAll());
        }
        return codecHeader ? &*codecHeader : nullptr;
    }

    // Sources rather than file names keep the library's operation cache from answering with an older
    // version of a file that has since been rewritten.
    vips::VSource makeSource() const
    {
        return path.isEmpty() ? vips::VSource::new_from_memory(data.constData(), size_t(data.size()))
                              : vips::VSource::new_from_file(QFile::encodeName(path).constData());
    }

    // For properties and thumbnails the image is opened for one top-to-bottom pass, which reads headers
    // only until pixels are asked for. A full decode opens it for random access into memory instead: the
    // loader then decodes everything up front and reports a damaged or cut-off file as a failure, which a
    // streamed decode can let pass with blank rows.
    vips::VImage loadHeader(int index, bool forFullDecode = false) const
    {
        VipsRuntime::ensureStarted();  // not yet started when the JPEG codec has read the file so far
        vips::VOption* options = vips::VImage::option();
        if (!forFullDecode)
            options->set("access", VIPS_ACCESS_SEQUENTIAL);
        if (index > 0)
            options->set("page", index);
        // The loader's enumerations are given as text, which the library parses into the right type.
        return vips::VImage::new_from_source(makeSource(), forFullDecode ? "fail_on=error,memory=true" : "", options);
    }

    // Whether the file's data runs to its end (see FileHeaderScanner::isComplete; for a TIFF, whether
    // the strips or tiles of its first image lie inside the file).
    bool dataIsComplete()
    {
        std::unique_ptr<QIODevice> device = openDevice();
        if (!device)
            return false;
        if (type == QLatin1String(kTypeTIFF)) {
            readMetadata();
            return tiffDataEnd <= device->size();
        }
        return FileHeaderScanner::isComplete(*device, type == QLatin1String(kTypeJPEG), type == QLatin1String(kTypePNG));
    }

    bool withinPixelLimit(const vips::VImage& header, int index) const
    {
        return withinPixelLimit(header.width(), header.height(), index);
    }

    bool withinPixelLimit(qint64 width, qint64 height, int index) const
    {
        const qint64 pixels = width * height;
        if (pixels <= maximumPixels.load())
            return true;
        foundation::logMessage("Image %d of %@ has %@ pixels, more than the %@ this program decodes",
                               {index, name(), pixels, maximumPixels.load()});
        return false;
    }

    const QVariantMap& readMetadata()
    {
        if (metadataRead)
            return metadata;
        metadataRead = true;
        ExivMetadata::initialize();
        try {
            Exiv2::Image::AutoPtr image =
                path.isEmpty() ? Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()),
                                                           long(data.size()))
                               : Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
            if (!image.get())
                return metadata;
            image->readMetadata();
            ExivMetadata::read(image->exifData(), image->iptcData(), metadata);
            tiffDataEnd = ExivMetadata::tiffDataEnd(image->exifData());
        } catch (const std::exception& error) {
            // The pixels may still be fine: carry on without the metadata.
            foundation::logMessage("Metadata of %@ could not be read: %@", {name(), describeError(error)});
            metadata.clear();
        }
        return metadata;
    }

    QString name() const { return path.isEmpty() ? QStringLiteral("image data") : path; }

    // Grey, RGB and YCbCr JPEGs are decoded by the JPEG codec straight into the image's memory, at a
    // reduced scale for thumbnails; everything else (CMYK, other formats, files the codec cannot read the
    // header of) goes to the image library. nullopt: not taken here. A null image: the file is damaged or
    // over the pixel limit, which the library would not do better with (logged).
    std::optional<gfx::Image> decodeJpeg(int index, int maxPixelSize, bool applyOrientation)
    {
        const jpegcodec::Header* header = index == 0 ? jpegHeader() : nullptr;
        if (!header)
            return std::nullopt;
        QByteArray bytes = data;
        if (!path.isEmpty()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            bytes = file.readAll();
        }
        const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (!withinPixelLimit(header->width, header->height, index))
            return gfx::Image();
        const bool thumbnail = maxPixelSize > 0;
        if (!thumbnail) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            if (!FileHeaderScanner::isComplete(buffer, true, false)) {
                foundation::logMessage("Image %d of %@ is cut short", {index, name()});
                return gfx::Image();
            }
        }

        jpegcodec::DecodeOptions options;
        options.eighths = thumbnail ? jpegcodec::scaleInEighthsFor(header->width, header->height, maxPixelSize) : 8;
        options.maximumPixels = maximumPixels.load();
        std::string error;
        jpegcodec::DecodedImage decoded = jpegcodec::decode(begin, std::size_t(bytes.size()), options, &error);
        if (!decoded.ok()) {
            const QString reason = QString::fromStdString(error);
            if (thumbnail)
                foundation::logMessage("Thumbnail of image %d of %@ cannot be made: %@", {index, name(), reason});
            else
                foundation::logMessage("Image %d of %@ cannot be decoded: %@", {index, name(), reason});
            return gfx::Image();
        }
        const bool grey = decoded.channels == 1;
        const QByteArray icc = QByteArray::fromStdString(decoded.iccProfile);

        int orientation = 1;
        if (thumbnail && applyOrientation) {
            const QVariantMap tiff = readMetadata().value(QLatin1String(kPropertyTIFFDictionary)).toMap();
            orientation = int(tiff.value(QLatin1String(kPropertyOrientation), qint64(1)).toLongLong());
        }
        if (thumbnail && (std::max(decoded.width, decoded.height) > maxPixelSize || (orientation > 1 && orientation <= 8)))
            return resampleThumbnail(decoded, icc, maxPixelSize, applyOrientation ? orientation : 1);

        // The image adopts the decoder's memory: no copy of the pixels is made.
        unsigned char* pixels = decoded.pixels.release();
        const QImage wrapped(pixels, decoded.width, decoded.height, qsizetype(decoded.bytesPerRow),
                             grey ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied, std::free, pixels);
        return gfx::Image(wrapped, VipsImageBridge::colorSpaceFor(icc, grey));
    }

    // What is left of a thumbnail's reduction after the decoder's scaling, and its turn upright, as the
    // image library does it for every other thumbnail.
    gfx::Image resampleThumbnail(const jpegcodec::DecodedImage& decoded, const QByteArray& icc, int maxPixelSize,
                                 int orientation) const
    {
        const bool grey = decoded.channels == 1;
        VipsRuntime::ensureStarted();
        // Rows are read in place: the library image spans the padded rows and is cropped to the picture.
        VipsImage* memory = vips_image_new_from_memory(decoded.pixels.get(), decoded.bytesPerRow * std::size_t(decoded.height),
                                                       int(decoded.bytesPerRow) / decoded.channels, decoded.height,
                                                       decoded.channels, VIPS_FORMAT_UCHAR);
        if (!memory)
            throw vips::VError();
        vips::VImage image(memory);
        image = image.crop(0, 0, decoded.width, decoded.height);
        if (!grey)
            image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        image = image.copy(vips::VImage::option()->set(
            "interpretation", grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
        if (!icc.isEmpty())
            vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, icc.constData(), size_t(icc.size()));
        vips_image_set_int(image.get_image(), VIPS_META_ORIENTATION, orientation);
        return VipsImageBridge::toImage(image.thumbnail_image(maxPixelSize, vips::VImage::option()
                                                                              ->set("height", maxPixelSize)
                                                                              ->set("size", VIPS_SIZE_DOWN)
                                                                              ->set("no_rotate", orientation == 1)));
    }

    std::unique_ptr<QIODevice> openDevice() const
    {
        if (path.isEmpty()) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(data);
            buffer->open(QIODevice::ReadOnly);
            return buffer;
        }
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }
};

ImageSource::ImageSource() : d(std::make_unique<Private>()) {}
ImageSource::~ImageSource() = default;

std::unique_ptr<ImageSource> ImageSource::createWithFile(const QString& path, const QString& typeHint)
{
    // Only regular files: a named pipe would block the reader forever and a device never ends. The
    // file is opened without blocking and checked again once open, so nothing swapped in meanwhile
    // is read either.
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        foundation::logMessage("Image file %@ is not a regular file", {path});
        return nullptr;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        foundation::logMessage("Image file %@ cannot be opened: %@", {path, QString::fromLocal8Bit(std::strerror(errno))});
        return nullptr;
    }
    QByteArray head(32, Qt::Uninitialized);
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const ssize_t got = regular ? ::read(fd, head.data(), head.size()) : -1;
    ::close(fd);
    if (!regular) {
        foundation::logMessage("Image file %@ is not a regular file", {path});
        return nullptr;
    }
    head.resize(got > 0 ? got : 0);
    std::unique_ptr<ImageSource> source(new ImageSource);
    source->d->path = path;
    return finishCreation(std::move(source), head, typeHint);
}

std::unique_ptr<ImageSource> ImageSource::createWithData(const QByteArray& data, const QString& typeHint)
{
    std::unique_ptr<ImageSource> source(new ImageSource);
    source->d->data = data;
    return finishCreation(std::move(source), data.left(32), typeHint);
}

std::unique_ptr<ImageSource> ImageSource::finishCreation(std::unique_ptr<ImageSource> source, const QByteArray& head,
                                                         const QString& typeHint)
{
    Private& p = *source->d;
    p.type = TypeIdentifier::fromHeader(head);
    if (p.type.isEmpty())
        p.type = typeHint.isEmpty() ? QStringLiteral("public.image") : typeHint;
    if (head.isEmpty()) {
        foundation::logMessage("Image %@ is empty", {p.name()});
        return nullptr;
    }
    if (p.jpegHeader())
        return source;  // one image, readable by the codec; the image library is not needed for it
    if (!VipsRuntime::ensureStarted())
        return nullptr;
    for (;;) {
        try {
            const vips::VImage header = p.loadHeader(0);
            if (header.get_typeof(VIPS_META_N_PAGES) != 0)
                p.count = std::max(1, header.get_int(VIPS_META_N_PAGES));
            return source;
        } catch (const std::exception& error) {
            VipsRuntime::clearError();
            // A format none of the built-in readers knows may be one a loader module reads.
            if (!VipsRuntime::modulesLoaded()) {
                VipsRuntime::ensureModulesLoaded();
                continue;
            }
            foundation::logMessage("Image %@ cannot be read: %@", {p.name(), describeError(error)});
            return nullptr;
        }
    }
}

QString ImageSource::type() const
{
    return d->type;
}

int ImageSource::count() const
{
    return d->count;
}

qint64 ImageSource::maximumPixelCount()
{
    return maximumPixels.load();
}

void ImageSource::setMaximumPixelCount(qint64 pixels)
{
    maximumPixels.store(pixels);
}

gfx::Image ImageSource::createImageAtIndex(int index) const
{
    if (index < 0 || index >= d->count)
        return {};
    try {
        if (std::optional<gfx::Image> decoded = d->decodeJpeg(index, 0, false))
            return *decoded;
        const vips::VImage image = d->loadHeader(index, true);
        if (!d->withinPixelLimit(image, index))
            return {};
        if (!d->dataIsComplete()) {
            foundation::logMessage("Image %d of %@ is cut short", {index, d->name()});
            return {};
        }
        return VipsImageBridge::toImage(image);
    } catch (const std::exception& error) {
        foundation::logMessage("Image %d of %@ cannot be decoded: %@", {index, d->name(), describeError(error)});
        VipsRuntime::clearError();
        return {};
    }
}

gfx::Image ImageSource::createThumbnailAtIndex(int index, int maxPixelSize, bool applyOrientation) const
{
    if (index < 0 || index >= d->count || maxPixelSize < 1)
        return {};
    try {
        if (std::optional<gfx::Image> thumbnail = d->decodeJpeg(index, maxPixelSize, applyOrientation))
            return *thumbnail;
        const vips::VImage header = d->loadHeader(index);
        if (!d->withinPixelLimit(header, index))
            return {};
        const int shrink = d->type == QLatin1String(kTypeJPEG) ? jpegShrinkOnLoad(header, maxPixelSize) : 1;
        if (shrink > 1) {
            // The decoder scales by whole powers of two while it reads, which costs a fraction of a full
            // decode; what is left of the reduction is a resampling of the smaller picture.
            const vips::VImage reduced = vips::VImage::new_from_source(
                d->makeSource(), "fail_on=error",
                vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("shrink", shrink));
            return VipsImageBridge::toImage(reduced.thumbnail_image(
                maxPixelSize, vips::VImage::option()
                                  ->set("height", maxPixelSize)
                                  ->set("size", VIPS_SIZE_DOWN)
                                  ->set("no_rotate", !applyOrientation)));
        }
        QString loaderOptions = QStringLiteral("fail_on=error");
        if (index > 0)
            loaderOptions += QStringLiteral(",page=%1").arg(index);
        const vips::VImage thumbnail = vips::VImage::thumbnail_source(
            d->makeSource(), maxPixelSize,
            vips::VImage::option()
                ->set("height", maxPixelSize)
                ->set("size", VIPS_SIZE_DOWN)
                ->set("no_rotate", !applyOrientation)
                ->set("option_string", loaderOptions.toUtf8().constData()));
        return VipsImageBridge::toImage(thumbnail);
    } catch (const std::exception& error) {
        foundation::logMessage("Thumbnail of image %d of %@ cannot be made: %@", {index, d->name(), describeError(error)});
        VipsRuntime::clearError();
        return {};
    }
}

QVariantMap ImageSource::propertiesAtIndex(int index) const
{
    if (index < 0 || index >= d->count)
        return {};
    QVariantMap properties = d->readMetadata();
    auto insertProfileName = [&properties](const QByteArray& icc) {
        if (icc.isEmpty())
            return;
        const color::ProfileInfo profile = color::ProfileInfo::fromData(icc);
        if (profile.isValid() && !profile.description().isEmpty())
            properties.insert(QLatin1String(kPropertyProfileName), profile.description());
    };
    if (const jpegcodec::Header* jpeg = d->jpegHeader()) {
        properties.insert(QLatin1String(kPropertyPixelWidth), qint64(jpeg->width));
        properties.insert(QLatin1String(kPropertyPixelHeight), qint64(jpeg->height));
        properties.insert(QLatin1String(kPropertyDepth), qint64(8));
        properties.insert(QLatin1String(kPropertyColorModel),
                          QString::fromLatin1(jpeg->colorModel == jpegcodec::ColorModel::Gray ? kColorModelGray : kColorModelRGB));
        properties.insert(QLatin1String(kPropertyHasAlpha), false);
        insertProfileName(d->codecICC);
    } else {
        try {
            const vips::VImage header = d->loadHeader(index);
            properties.insert(QLatin1String(kPropertyPixelWidth), qint64(header.width()));
            properties.insert(QLatin1String(kPropertyPixelHeight), qint64(header.height()));
            properties.insert(QLatin1String(kPropertyDepth), qint64(bitsOf(header.format())));
            properties.insert(QLatin1String(kPropertyColorModel), QString::fromLatin1(colorModelOf(header)));
            properties.insert(QLatin1String(kPropertyHasAlpha), header.has_alpha());
            insertProfileName(VipsImageBridge::iccProfileOf(header));
        } catch (const std::exception& error) {
            foundation::logMessage("Image %d of %@ cannot be read: %@", {index, d->name(), describeError(error)});
            VipsRuntime::clearError();
            return {};
        }
    }

    const QVariantMap tiff = properties.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    if (tiff.contains(QLatin1String(kPropertyOrientation)))
        properties.insert(QLatin1String(kPropertyOrientation), tiff.value(QLatin1String(kPropertyOrientation)));

    std::optional<double> dpiX, dpiY;
    if (std::unique_ptr<QIODevice> device = d->openDevice()) {
        if (d->type == QLatin1String(kTypeJPEG)) {
            if (const auto jpeg = FileHeaderScanner::scanJpeg(*device)) {
                QVariantMap jfif;
                if (jpeg->hasJfif) {
                    jfif.insert(QLatin1String(kPropertyJFIFVersion),
                                QVariantList{qint64(jpeg->jfifMajor), qint64(jpeg->jfifMinor), qint64(0)});
                    jfif.insert(QLatin1String(kPropertyJFIFXDensity), qint64(jpeg->xDensity));
                    jfif.insert(QLatin1String(kPropertyJFIFYDensity), qint64(jpeg->yDensity));
                    jfif.insert(QLatin1String(kPropertyJFIFDensityUnit), qint64(jpeg->densityUnit));
                    if (jpeg->densityUnit == 1 || jpeg->densityUnit == 2) {
                        const double factor = jpeg->densityUnit == 2 ? 2.54 : 1.0;
                        if (jpeg->xDensity > 0 && jpeg->yDensity > 0)
                            dpiX = jpeg->xDensity * factor, dpiY = jpeg->yDensity * factor;
                    }
                }
                jfif.insert(QLatin1String(kPropertyJFIFIsProgressive), jpeg->progressive);
                properties.insert(QLatin1String(kPropertyJFIFDictionary), jfif);
            }
        } else if (d->type == QLatin1String(kTypePNG)) {
            if (const auto png = FileHeaderScanner::scanPng(*device)) {
                QVariantMap dictionary;
                dictionary.insert(QLatin1String(kPropertyPNGInterlaceType), qint64(png->interlace));
                if (png->hasPhys) {
                    dictionary.insert(QLatin1String(kPropertyPNGXPixelsPerMeter), qint64(png->xPixelsPerUnit));
                    dictionary.insert(QLatin1String(kPropertyPNGYPixelsPerMeter), qint64(png->yPixelsPerUnit));
                    if (png->physUnit == 1 && png->xPixelsPerUnit > 0 && png->yPixelsPerUnit > 0)
                        dpiX = png->xPixelsPerUnit * 0.0254, dpiY = png->yPixelsPerUnit * 0.0254;
                }
                properties.insert(QLatin1String(kPropertyPNGDictionary), dictionary);
            }
        }
    }
    if (!dpiX) {
        const qint64 unit = tiff.value(QStringLiteral("ResolutionUnit"), qint64(2)).toLongLong();
        dpiX = dpiFrom(tiff.value(QLatin1String(kPropertyTIFFXResolution)).toDouble(), unit);
        dpiY = dpiFrom(tiff.value(QLatin1String(kPropertyTIFFYResolution)).toDouble(), unit);
        if (!dpiX || !dpiY)
            dpiX.reset(), dpiY.reset();
    }
    properties.insert(QLatin1String(kPropertyDPIWidth), dpiX.value_or(72.0));
    properties.insert(QLatin1String(kPropertyDPIHeight), dpiY.value_or(72.0));
    return properties;
}

}  // namespace imageio
