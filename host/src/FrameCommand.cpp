#include "FrameCommand.h"

#include <QDir>
#include <QFontDatabase>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "IFEXIFFormatter.h"
#include "IFExportImageRecord.h"
#include "IFFactoryFrame.h"
#include "IFTextObjectImageTextDelegate.h"
#include "FramePhotoDecoder.h"
#include "PhotoPrefetch.h"
#include "VorudOdaziv.h"
#include "VorudOdazivFile.h"
#include "foundation/Log.h"
#include "gfx/ColorSpace.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"
#include "imageio/VipsImageBridge.h"
#include "imageio/VipsRuntime.h"
#include "text/Font.h"
#include "text/Typesetter.h"

namespace {

// The host's record of one photo: its name and the metadata read from its file, which is also the
// source of the caption's EXIF text.
class FileImageRecord : public IFExportImageRecord, public IFTextObjectImageTextDelegate {
public:
    FileImageRecord(QString name, QVariantMap properties, QString path)
        : m_name(std::move(name)), m_properties(std::move(properties)), m_path(std::move(path))
    {
    }
    qint64 hostProgram() const override { return 2; }
    QString versionName() const override { return m_name; }
    QVariantMap imageProperties() const override { return m_properties; }
    QString metadataSourcePath() const override { return m_path; }
    std::optional<QString> textStringFromEXIFWithFormat(const QString& format) override
    {
        IFEXIFFormatter formatter;
        formatter.setEXIFFormat(format);
        return formatter.stringFromEXIFDictionary(m_properties);
    }

private:
    QString m_name;
    QVariantMap m_properties;
    QString m_path;
};

QVariantMap hostProperties(const QVariantMap& file)
{
    using namespace imageio;
    QVariantMap properties;
    auto carry = [&](const char* from, const char* to) {
        const QVariantMap dictionary = file.value(QLatin1String(from)).toMap();
        if (!dictionary.isEmpty())
            properties.insert(QLatin1String(to), dictionary);
    };
    carry(kPropertyExifDictionary, VorudOdazivFile::kExportKeyEXIFProperties);
    carry(kPropertyIPTCDictionary, VorudOdazivFile::kExportKeyIPTCProperties);
    carry(kPropertyGPSDictionary, kPropertyGPSDictionary);
    carry(kPropertyTIFFDictionary, kPropertyTIFFDictionary);
    return properties;
}

// The output size for a long side of `longSide` pixels (0, or more than the photo has: its own size).
foundation::Size outputSizeFor(const foundation::Size& photoSize, int longSide)
{
    const double longer = std::max(photoSize.width, photoSize.height);
    const double f = longSide > 0 && longSide < longer ? longSide / longer : 1;
    return {std::round(photoSize.width * f), std::round(photoSize.height * f)};
}

// The decoded pixels as an image, adopting their buffer; the embedded profile is the colour space
// when it suits the pixels, as when the image library reads the file.
gfx::Image imageFromDecoded(const PrefetchedPhoto& photo)
{
    const bool grey = photo.channels == 1;
    const gfx::ColorSpace space =
        imageio::VipsImageBridge::colorSpaceFor(QByteArray::fromStdString(photo.iccProfile), grey);
    // The image shares the decoded memory (a copy of the owner goes with it) and, while the rows are still
    // arriving, their progress. Alpha is 255 everywhere, so the straight pixels are also premultiplied.
    auto* owner = new std::shared_ptr<unsigned char>(photo.pixels);
    const QImage image(photo.pixels.get(), photo.width, photo.height, qsizetype(photo.bytesPerRow),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied,
                       [](void* held) { delete static_cast<std::shared_ptr<unsigned char>*>(held); }, owner);
    if (image.isNull())
        delete owner;
    return gfx::Image(image, space, photo.progress);
}

}  // namespace

QString FrameCommand::frameFile(const QString& file, const QString& destination, int longSide, PhotoPrefetch* prefetch)
{
    auto source = imageio::ImageSource::createWithFile(file);
    if (!source) {
        foundation::logMessage("Cannot read the photo '%@'\n", {file});
        return {};
    }
    const QVariantMap properties = source->propertiesAtIndex(0);
    const foundation::Size size(properties.value(QLatin1String(imageio::kPropertyPixelWidth)).toDouble(),
                                properties.value(QLatin1String(imageio::kPropertyPixelHeight)).toDouble());
    // A photo whose tag says it is turned or mirrored is framed upright, as the photo library hands
    // it over; the written file then says orientation 1.
    const qint64 orientation = properties.value(QLatin1String(imageio::kPropertyOrientation), 1).toLongLong();
    const bool upright = orientation < 2 || orientation > 8;
    const foundation::Size uprightSize = orientation >= 5 && orientation <= 8 ? foundation::Size(size.height, size.width) : size;
    FileImageRecord record(QFileInfo(file).completeBaseName(), hostProperties(properties), file);
    VorudOdaziv engine;
    engine.setExportImage(&record);
    engine.setImageTextDelegate(&record);
    engine.setMasterImageSize(uprightSize);

    // A JPEG is decoded at the smallest scale that covers the output (by the launcher, ahead, when it
    // could), so the engine resamples it once.
    const std::string localPath = QFile::encodeName(file).toStdString();
    std::optional<PrefetchedPhoto> decoded = prefetch ? prefetch->take(localPath, longSide) : std::nullopt;
    // A file replaced since the launcher read it is read again.
    if (!decoded || decoded->fullWidth != int(size.width) || decoded->fullHeight != int(size.height))
        decoded = FramePhotoDecoder::decode(localPath, longSide);
    gfx::Image photo;
    if (upright && decoded && decoded->fullWidth == int(size.width) && decoded->fullHeight == int(size.height))
        photo = imageFromDecoded(*decoded);
    // Other formats and turned photos: a smaller output needs no more pixels than it shows, and the
    // reader shrinks while it reads (and turns the picture upright).
    const double longer = std::max(size.width, size.height);
    if (photo.isNull()) {
        if (!upright)
            photo = source->createThumbnailAtIndex(0, int(longSide > 0 && longSide < longer ? longSide : longer), true);
        else
            photo = longSide > 0 && longSide < longer ? source->createThumbnailAtIndex(0, longSide, false)
                                                      : source->createImageAtIndex(0);
    }
    if (photo.isNull()) {
        foundation::logMessage("Cannot decode the photo '%@'\n", {file});
        return {};
    }
    // The photo's rows may still be arriving: the frame is set up and rendered meanwhile, its caption
    // with the fonts a helper thread has been loading (see run).
    IFFactoryFrame::apply(engine, outputSizeFor(uprightSize, longSide));
    // The photo owes its fit into the band; the export lays the frame out once and renders it once.
    engine.setCGImage(photo);
    QString written;
    engine.exportImageToDestinationPath(destination, QString(), &written);
    if (written.isEmpty())
        foundation::logMessage("Cannot write the framed photo '%@' into '%@'", {file, destination});
    return written;
}

int FrameCommand::run(const QString& destination, const QStringList& files, int longSide, PhotoPrefetch* prefetch)
{
    if (QFileInfo(destination).exists() && !QFileInfo(destination).isDir()) {
        foundation::logMessage("The output folder '%@' is a file, not a folder", {destination});
        return 2;
    }
    if (!QDir().mkpath(destination)) {
        foundation::logMessage("Cannot make the folder '%@'\n", {destination});
        return 1;
    }
    // The first look-ups of fonts load the font configuration and Qt's font database, and the image
    // library takes a while to start, several milliseconds each: that happens on a helper thread while
    // the first photo's file is opened and its metadata read, so the render later finds them ready.
    std::thread warmUp([] {
        (void)text::Font::withName(QString::fromLatin1(IFFactoryFrame::kCaptionFont), 12);
        (void)text::Typesetter::defaultFont();
        (void)QFontDatabase::families();
        imageio::VipsRuntime::ensureStarted();
    });
    int failures = 0;
    for (const QString& file : files) {
        const QString written = frameFile(file, destination, longSide, prefetch);
        if (written.isEmpty())
            ++failures;
        else
            std::printf("%s\n", qPrintable(written));
    }
    warmUp.join();
    return failures == 0 ? 0 : 1;
}
