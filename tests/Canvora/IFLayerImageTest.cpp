/*
 * Checks how an image layer loads its picture, places it in the content area, stores its settings
 * and works with a selection marker. Placement rests on two numbers: a scaled frame is picture
 * width × fit scale × aspect ratio wide and picture height × fit scale high, using the turned size
 * after a quarter turn. Choosing a scale type works out both numbers from the content, while
 * setting a frame works them out backwards and makes the layer freely scaled. The helpers build
 * pictures in memory or write files, damaged ones included, to a temporary directory.
 */
#include "IFLayerImage.h"

#include "AttributeTableChecks.h"
#include "CanvoraTestSupport.h"
#include "IFLayerClassRegistry.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "ci/Context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// A picture of a size; its pixels are never looked at by the geometry tests.
gfx::Image pictureOfSize(int width, int height, QColor fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // Without a fill colour the pixels stay uninitialised, so a test that looks at pixels has to
    // pass one, as the thumbnail test does.
    if (fill != Qt::transparent)
        image.fill(fill);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

// An image layer holding the picture, placed in a content area as a stack would place it.
std::unique_ptr<IFLayerImage> layerWithPicture(int width, int height, const Size& content)
{
    auto layer = std::make_unique<IFLayerImage>(content);
    layer->setCGImage(pictureOfSize(width, height));
    layer->setContentSize(content);
    return layer;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Bitwise CRC-32 as PNG chunks carry it, starting from all ones and inverted at the end. With a
// matching checksum a decoder gets past the chunk check and has to deal with the claimed size
// itself.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        // Subtracting the low bit from 0 gives a mask of all ones when it is set and 0 when it is
        // not, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims a picture of 60000 × 60000 pixels, followed by almost nothing.
QByteArray pngClaimingHugeSize()
{
    auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    QByteArray ihdr = QByteArray("IHDR") + be32(60000) + be32(60000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A chunk's length counts its data alone, 4 + 4 + 5 = 13, while the checksum covers the
    // four-letter type as well; that is why the type is part of ihdr.
    png += be32(13) + ihdr + be32(crc32(ihdr));
    QByteArray idat = QByteArray("IDAT") + QByteArray(16, '\0');
    png += be32(16) + idat + be32(crc32(idat));
    return png;
}

struct ScaleCase {
    int type;
    float fitScale;
    float aspect;
    Rect frame;
};

}  // namespace

TEST(IFLayerImage, ScaleTypesPlaceALargePictureInTheContent)
{
    // Fit takes the smaller of 1000/4000 and 1000/3000, fill the larger. Fill is 1333.33 wide, so
    // its left edge is (1000 − 1333.33) / 2 = −166.67, rounded to −167. Stretch takes 1000/3000
    // for the height and narrows the width by 0.75 to 1000. Own size is centred and hangs over by
    // 1500 at the sides and 1000 above and below. A mirrored tile keeps scale 1 and has the
    // content as its frame.
    const ScaleCase cases[] = {
        {IFLayerImage::kScaleOwnSize, 1.0f, 1.0f, Rect(-1500, -1000, 4000, 3000)},
        {IFLayerImage::kScaleFit, 0.25f, 1.0f, Rect(0, 125, 1000, 750)},
        {IFLayerImage::kScaleFill, 0.33333334f, 1.0f, Rect(-167, 0, 1333, 1000)},
        {IFLayerImage::kScaleStretch, 0.33333334f, 0.75f, Rect(0, 0, 1000, 1000)},
        {IFLayerImage::kScaleMirroredTile, 1.0f, 1.0f, Rect(0, 0, 1000, 1000)},
    };
    for (const ScaleCase& c : cases) {
        auto layer = layerWithPicture(4000, 3000, Size(1000, 1000));
        // Start from another type so that choosing the case's type is a change.
        layer->setImageScaleType(c.type == IFLayerImage::kScaleFree ? 0 : IFLayerImage::kScaleFree);
        layer->setImageScaleType(c.type);
        EXPECT_FLOAT_EQ(layer->imageFitScale(), c.fitScale) << c.type;
        EXPECT_FLOAT_EQ(layer->imageFitAspectRatio(), c.aspect) << c.type;
        EXPECT_EQ(layer->layerFrame(), c.frame) << c.type << " " << foundation::toString(layer->layerFrame()).toStdString();
    }
}

TEST(IFLayerImage, FreeScalingStretchesToTheCurrentFrame)
{
    // A marker edge dragged to a new width: the layer becomes freely scaled at that frame.
    auto dragged = layerWithPicture(4000, 3000, Size(1000, 1000));
    dragged->setImageScaleType(IFLayerImage::kScaleFit);
    // The height gives the scale, 750 / 3000 = 0.25, and the width gives the aspect ratio, 800 /
    // (4000 × 0.25) = 0.8.
    dragged->setFrame(Rect(0, 125, 800, 750));
    EXPECT_EQ(dragged->imageScaleType(), IFLayerImage::kScaleFree);
    EXPECT_FLOAT_EQ(dragged->imageFitScale(), 0.25f);
    EXPECT_FLOAT_EQ(dragged->imageFitAspectRatio(), 0.8f);
    EXPECT_EQ(dragged->layerFrame(), Rect(0, 125, 800, 750));
}

TEST(IFLayerImage, ASmallPictureIsNeverEnlarged)
{
    // Fit would ask for a scale of 2 and fill for 2.5, but the scale stops at 1. The picture is
    // then centred at (1000 − 500) / 2 = 250 and (1000 − 400) / 2 = 300.
    for (int type : {IFLayerImage::kScaleOwnSize, IFLayerImage::kScaleFit, IFLayerImage::kScaleFill}) {
        auto layer = layerWithPicture(500, 400, Size(1000, 1000));
        layer->setImageScaleType(IFLayerImage::kScaleFree);
        layer->setImageScaleType(type);
        EXPECT_FLOAT_EQ(layer->imageFitScale(), 1.0f) << type;
        EXPECT_EQ(layer->layerFrame(), Rect(250, 300, 500, 400)) << type;
    }
    auto stretched = layerWithPicture(500, 400, Size(1000, 1000));
    stretched->setImageScaleType(IFLayerImage::kScaleStretch);
    EXPECT_FLOAT_EQ(stretched->imageFitScale(), 1.0f);
    // The scale limit holds here too, so the square content is matched in shape and not in size:
    // 500 × 1 × 0.8 = 400 wide and 400 high.
    EXPECT_FLOAT_EQ(stretched->imageFitAspectRatio(), 0.8f);
    EXPECT_EQ(stretched->layerFrame().size, Size(400, 400));
    EXPECT_FALSE(stretched->keepAspectRatio());
}

TEST(IFLayerImage, AQuarterTurnFitsTheTurnedPicture)
{
    auto layer = layerWithPicture(4000, 3000, Size(1000, 1000));
    layer->setRotation(90);
    // Width and height change places before fitting, so the scale is the smaller of 1000/3000 and
    // 1000/4000, which gives 750 × 1000 with 125 to the left.
    EXPECT_EQ(layer->turnedImageSize(), Size(3000, 4000));
    layer->setImageScaleType(IFLayerImage::kScaleFit);
    EXPECT_FLOAT_EQ(layer->imageFitScale(), 0.25f);
    EXPECT_EQ(layer->layerFrame(), Rect(125, 0, 750, 1000));

    auto turnedBack = layerWithPicture(4000, 3000, Size(1000, 1000));
    turnedBack->rotateAntiClockwise(90);
    // From 0, turning back by 90 wraps round to 270, whereas the −90 passed to setRotation() below
    // is not wrapped.
    EXPECT_EQ(turnedBack->rotation(), 270);
    // Minus ninety is kept and does not count as a quarter turn.
    turnedBack->setRotation(-90);
    EXPECT_EQ(turnedBack->rotation(), -90);
    EXPECT_EQ(turnedBack->turnedImageSize(), Size(4000, 3000));
}

TEST(IFLayerImage, SettersRoundOnEntry)
{
    auto layer = layerWithPicture(400, 200, Size(400, 200));
    // The fit scale is held between 0.01 and 1, and NaN becomes 1. The 0.5 case comes last because
    // the frame check after the loop needs that scale: 400 × 200 becomes 200 × 100.
    const struct {
        float given;
        float stored;
    } fits[] = {{0.005f, 0.01f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {-3, 0.01f}, {0.5f, 0.5f}};
    for (const auto& f : fits) {
        layer->setImageFitScale(f.given);
        EXPECT_FLOAT_EQ(layer->imageFitScale(), f.stored) << f.given;
    }
    EXPECT_EQ(layer->layerFrame().size, Size(200, 100));
    // 0.33 lands on 0.35, the nearest multiple of 0.05; the radii below go to whole numbers, 12.5
    // up to 13 and 7.4 down to 7.
    layer->setExposureEV(0.33f);
    EXPECT_FLOAT_EQ(layer->exposureEV(), 0.35f);
    layer->setSoftEdgeRadius(12.5f);
    EXPECT_FLOAT_EQ(layer->softEdgeRadius(), 13.0f);
    layer->setImageBlurRadius(7.4);
    EXPECT_EQ(layer->imageBlurRadius(), 7.0);
    // Setting a colour control switches the controls on.
    EXPECT_FALSE(layer->exposureAdjustmentEnabled());
    // The exposure set earlier left the controls off, so it does not count as such a setter.
    // Saturation does, even with the value 0.
    layer->setSaturation(0);
    EXPECT_TRUE(layer->exposureAdjustmentEnabled());
    layer->setAdjustImageScaleType(IFLayerImage::kScaleFit);
    EXPECT_EQ(layer->adjustImageScaleType(), IFLayerImage::kScaleFree);
}

TEST(IFLayerImage, AttributeTableDrivesTheImageKeys)
{
    attributetable::Subject<IFLayerImage> subject;
    subject.make = [] { return layerWithPicture(400, 200, Size(400, 200)); };
    subject.change = [](IFLayerImage& l) {
        l.setImageScaleType(IFLayerImage::kScaleFree);
        l.setKeepAspectRatio(false);
        l.setFlipHorizontal(true);
        l.setFlipVertical(true);
        l.setRotation(180);
        l.setImageFitScale(0.5f);
        l.setInvertColor(true);
        l.setExposureEV(1.5f);
        l.setSaturation(0.5f);
        l.setBrightness(0.25f);
        l.setContrast(1.5f);
        l.setExposureAdjustmentEnabled(true);
        l.setSoftEdgeEnabled(true);
        l.setSoftEdgeRadius(30);
        l.setImageBlurEnabled(true);
        l.setImageBlurType(2);
        l.setImageBlurRadius(12);
    };
    // Only this class's rows; the base keys have their own table.
    subject.attributes = [](const IFLayerImage& l) { return IFAttributesFromTable(IFLayerImage::attributeTable(), l); };
    subject.setAttributes = [](IFLayerImage& l, const QVariantMap& d) { l.setLayerAttributes(d); };
    attributetable::expectWrittenKinds(IFLayerImage::attributeTable(), subject);
    attributetable::expectRoundTrip(subject);
    attributetable::expectAbsentRules(IFLayerImage::attributeTable(), subject);

    // The whole dictionary carries the class and the masked layer's keys too.
    const QVariantMap all = subject.changed()->layerAttributes();
    EXPECT_EQ(all.value(QString::fromLatin1(IFLayer::kLayerClassKey)).toString(), QStringLiteral("IFLayerImage"));
    EXPECT_TRUE(all.contains(QString::fromLatin1(IFLayerMask::kLayerMaskStack)));
    EXPECT_TRUE(all.contains(QStringLiteral("LayerAdjutColor")));
}

TEST(IFLayerImage, AbsentKeysSwitchTheirStepsOff)
{
    auto layer = layerWithPicture(400, 200, Size(400, 200));
    layer->setImageBlurType(3);
    layer->setLayerAttributes({{QString::fromLatin1(IFLayerImage::kLayerSaturation), 0.2f}});
    // Without "LayerAdjustEV" the controls are off even though the saturation switched them on.
    EXPECT_FALSE(layer->exposureAdjustmentEnabled());
    EXPECT_FLOAT_EQ(layer->saturation(), 0.2f);
    EXPECT_EQ(layer->imageBlurType(), IFImageAdjustmentChain::kBlurZoom);
}

TEST(IFLayerImage, FilesLoadFromBelowHomeAndMissingFilesLeaveOnlyTheLabel)
{
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/.orvelle-layer-test-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Texture.one.png"));
    ASSERT_TRUE(QImage(60, 40, QImage::Format_RGB32).save(path));
    const QString home = QStringLiteral("~") + path.mid(QDir::homePath().size());

    auto layer = std::make_unique<IFLayerImage>(Size(0, 0));
    layer->setLayerAttributes({{QString::fromLatin1(IFLayerImage::kLayerFilename), home}});
    EXPECT_EQ(layer->cgImage().width(), 60);
    EXPECT_EQ(layer->imageFilename(), path);
    // Just the last suffix is cut off, so the inner dot stays in the label.
    EXPECT_EQ(layer->label(), QStringLiteral("Texture.one"));
    EXPECT_EQ(layer->imageFrame(), Rect(0, 0, 60, 40));
    EXPECT_TRUE(layer->isValidLayer());

    QVariantMap stored = layer->layerAttributes();
    stored.insert(QString::fromLatin1(IFLayerImage::kLayerFilename), dir.filePath(QStringLiteral("Gone.png")));
    testsupport::LogCapture log;
    // The registry returns null when the picture cannot be loaded, while a layer made directly and
    // given the same dictionary lives on without a picture.
    EXPECT_EQ(IFLayerClassRegistry::layerWithAttributes(stored, Size(100, 100)), nullptr);
    auto missing = std::make_unique<IFLayerImage>(Size(100, 100));
    missing->setLayerAttributes(stored);
    EXPECT_EQ(missing->label(), QStringLiteral("Gone"));
    EXPECT_TRUE(missing->cgImage().isNull());
    EXPECT_FALSE(missing->isValidLayer());
    canvoratest::FakeCanvasView view;
    EXPECT_EQ(missing->selectionMarkerWithView(view), nullptr);
    EXPECT_EQ(missing->finalFilter(), nullptr);
}

TEST(IFLayerImage, HostilePictureFilesGiveNoImageAndALogLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray png;
    {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QFile file(dir.filePath(QStringLiteral("whole.png")));
        // save() opens the file for writing itself; it is closed afterwards so that the complete
        // bytes can be read through the same object.
        ASSERT_TRUE(picture.save(&file, "PNG", 0));
        file.close();
        file.open(QIODevice::ReadOnly);
        png = file.readAll();
    }
    // The truncated file is the first third of a real PNG, so it begins like a proper picture and
    // then breaks off. The last one has matching checksums, but 60000 × 60000 pixels at four bytes
    // each would take 14.4 billion bytes.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"text.png", QByteArray("this is not a picture at all\n")},
                 {"truncated.png", png.left(png.size() / 3)},
                 {"absurd.png", pngClaimingHugeSize()}};
    for (const auto& f : files) {
        // Each file gets a fresh capture, so a line logged for one cannot satisfy the check for
        // the next.
        testsupport::LogCapture log;
        auto layer = std::make_unique<IFLayerImage>(Size(100, 100));
        layer->setCGImageWithContentsOfFile(writeFile(dir, QString::fromLatin1(f.name), f.bytes));
        EXPECT_TRUE(layer->cgImage().isNull()) << f.name;
        EXPECT_EQ(layer->finalFilter(), nullptr) << f.name;
        EXPECT_FALSE(log.captured().isEmpty()) << f.name;
    }
}

TEST(IFLayerImage, TheRegistryMakesImageLayers)
{
    EXPECT_TRUE(IFLayerClassRegistry::isLayerClass(QStringLiteral("IFLayerImage")));
    auto made = IFLayerClassRegistry::makeLayer(QStringLiteral("IFLayerImage"), Size(10, 10));
    EXPECT_NE(dynamic_cast<IFLayerImage*>(made.get()), nullptr);
}

TEST(IFLayerImage, MarkerTakesThePictureGeometry)
{
    auto layer = layerWithPicture(400, 200, Size(1000, 1000));
    layer->setImageScaleType(IFLayerImage::kScaleFit);
    canvoratest::FakeCanvasView view;
    SelectionMarker* marker = layer->selectionMarkerWithView(view);
    ASSERT_NE(marker, nullptr);
    auto* fake = static_cast<canvoratest::FakeMarker*>(marker);
    EXPECT_EQ(fake->selected, layer->layerTranslatedFrame());
    EXPECT_EQ(fake->contentSize, Size(1000, 1000));
    EXPECT_TRUE(fake->canMove());
    EXPECT_TRUE(fake->canResize());
    EXPECT_FALSE(fake->canSelect());
    EXPECT_TRUE(fake->keepAspectRatio());
    ASSERT_TRUE(fake->guides);
    EXPECT_EQ(fake->guides->verticalGuides().size(), 3u);
    // Writing the frame and reporting the change stands in for a drag. The new frame keeps the 2:1
    // shape, 300 × 150 at scale 0.75, yet the layer still turns to free scaling.
    fake->selected = Rect(100, 100, 300, 150);
    layer->selectionMarkerChanged(marker);
    EXPECT_EQ(layer->imageScaleType(), IFLayerImage::kScaleFree);
    EXPECT_EQ(layer->layerFrame(), Rect(100, 100, 300, 150));
}

TEST(IFLayerImage, ThumbnailsAre128PixelsWide)
{
    auto layer = std::make_unique<IFLayerImage>(Size(0, 0));
    layer->setCGImage(pictureOfSize(256, 128, Qt::blue));
    const QImage thumbnail = layer->thumbnailImage();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.width(), 128);
    EXPECT_EQ(thumbnail.height(), 64);
    // Framed in black, the picture inside.
    EXPECT_EQ(QColor(thumbnail.pixel(0, 0)), QColor(Qt::black));
    // The limits leave room for blending and rounding when the picture is reduced; they just have
    // to tell blue from the black border.
    const QColor inside = thumbnail.pixelColor(64, 32);
    EXPECT_GT(inside.blue(), 200);
    EXPECT_LT(inside.red(), 50);
}
