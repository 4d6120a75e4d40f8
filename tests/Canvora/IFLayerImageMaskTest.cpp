/*
 * Checks the switches of an image layer that can tint its picture, turn it into transparency or
 * act as a clip mask. The tint mask needs the most care, because switching it flips the colour
 * inversion in memory while the stored inversion is negated back. Writing, reading and switching
 * must therefore agree on which form they hold. Rendered pixels are sampled at one point in the
 * dark square and one on the paper, and the last test loads a file through the class registry to
 * reach the fallback class.
 */
#include "IFLayerImageMask.h"

#include "AttributeTableChecks.h"
#include "IFLayerClassRegistry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using foundation::Size;

namespace {

const QString kInvert = QString::fromLatin1(IFLayerImage::kLayerInvertColor);
const QString kTintMask = QString::fromLatin1(IFLayerImageMask::kLayerTintMask);

// White paper with a black square in the middle.
gfx::Image darkOnLight()
{
    QImage image(20, 20, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    // The square covers 5 to 14 in both directions, so (10, 10) lies in it and (1, 1) lies on the
    // paper; the pixel checks rely on these two points.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixelColor(x, y, Qt::black);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

std::unique_ptr<IFLayerImageMask> maskLayer()
{
    auto layer = std::make_unique<IFLayerImageMask>(Size(0, 0));
    layer->setCGImage(darkOnLight());
    return layer;
}

QColor pixelOf(IFLayerImageMask& layer, int x, int y)
{
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    return bitmap.isNull() ? QColor() : bitmap.qimage().pixelColor(x, y);
}

}  // namespace

TEST(IFLayerImageMask, ANewLayerWritesItsSwitchesOffAndAWhiteTint)
{
    const QVariantMap written = maskLayer()->layerAttributes();
    // The keys are spelled out here instead of taken from the constants, so a changed constant,
    // which would stop stored layers from being read, makes this test fail.
    EXPECT_EQ(written.value(QStringLiteral("LayerMaskToAlpha")), QVariant(false));
    EXPECT_EQ(written.value(QStringLiteral("LayerIsClipMask")), QVariant(false));
    EXPECT_EQ(written.value(QStringLiteral("LayerTintMask")), QVariant(false));
    EXPECT_EQ(written.value(QStringLiteral("LayerTintImageTexture")), QVariant(false));
    EXPECT_EQ(written.value(QStringLiteral("LayerTintColor")), QVariant(QStringLiteral("1 1 1 1")));
    EXPECT_EQ(written.value(kInvert), QVariant(false));
    EXPECT_EQ(written.value(QString::fromLatin1(IFLayer::kLayerClassKey)), QVariant(QStringLiteral("IFLayerImageMask")));
}

TEST(IFLayerImageMask, AttributeTableDrivesTheMaskKeys)
{
    attributetable::Subject<IFLayerImageMask> subject;
    subject.make = maskLayer;
    subject.change = [](IFLayerImageMask& l) {
        l.setImageMask(true);
        l.setIsClipMask(true);
        l.setTintImageMask(true);
        l.setTintImageTexture(true);
        l.setTintColor(QColor::fromRgbF(0.5f, 0.25f, 0.75f, 1.0f));
    };
    subject.attributes = [](const IFLayerImageMask& l) { return IFAttributesFromTable(IFLayerImageMask::attributeTable(), l); };
    attributetable::expectWrittenKinds(IFLayerImageMask::attributeTable(), subject);
    attributetable::expectRoundTrip(subject);
    attributetable::expectAbsentRules(IFLayerImageMask::attributeTable(), subject);
}

TEST(IFLayerImageMask, TheTintMaskStoresTheInversionNegatedAndReadsItBack)
{
    // Both inversions meet a reader with its tint mask off and on, since the reader's own flip
    // could otherwise be applied twice or be missed. With invert true, switching on makes it
    // false, the writer stores true, and the reader must end at false.
    const struct {
        bool invert;
        bool readerTintOn;  // the reading layer's tint mask before it reads
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        auto saved = maskLayer();
        saved->setInvertColor(c.invert);
        saved->setTintImageMask(true);
        // Switching the tint mask on flipped the inversion; the writer negates it again.
        EXPECT_EQ(saved->invertColor(), !c.invert);
        const QVariantMap stored = saved->layerAttributes();
        EXPECT_EQ(stored.value(kInvert), QVariant(c.invert)) << c.invert;

        auto reader = maskLayer();
        if (c.readerTintOn)
            reader->setTintImageMask(true);
        reader->setLayerAttributes(stored);
        EXPECT_TRUE(reader->tintImageMask());
        EXPECT_EQ(reader->invertColor(), saved->invertColor()) << c.invert << " " << c.readerTintOn;
        // Writing the reader again gives the stored value, so repeated saving and loading does not
        // toggle the inversion.
        EXPECT_EQ(reader->layerAttributes().value(kInvert), stored.value(kInvert));
    }
    // A dictionary with the tint mask off read by a layer whose tint mask is on.
    auto plain = maskLayer();
    plain->setInvertColor(true);
    auto reader = maskLayer();
    // Switching on flips this reader's inversion from false to true. The stored value is a plain
    // true, and it must win over the flip that switching the tint mask off brings.
    reader->setTintImageMask(true);
    reader->setLayerAttributes(plain->layerAttributes());
    EXPECT_FALSE(reader->tintImageMask());
    EXPECT_TRUE(reader->invertColor());
}

TEST(IFLayerImageMask, SwitchingTheTintMaskOnAndOffKeepsTheInversion)
{
    for (bool invert : {false, true}) {
        auto layer = maskLayer();
        layer->setInvertColor(invert);
        layer->setTintImageMask(true);
        layer->setTintImageMask(true);  // the same value changes nothing
        // Starting from false, on gives true, the repeated call keeps true, and off returns to
        // false. A flip on the repeated call would undo the first one.
        EXPECT_EQ(layer->invertColor(), !invert);
        layer->setTintImageMask(false);
        EXPECT_EQ(layer->invertColor(), invert);
    }
}

TEST(IFLayerImageMask, TintsAndMaskToAlphaRecolourThePicture)
{
    // Tint mask: the dark square takes the tint, the paper goes transparent.
    auto tinted = maskLayer();
    tinted->setTintColor(Qt::red);
    tinted->setTintImageMask(true);
    tinted->setTintImageTexture(true);  // the tint mask wins
    const QColor square = pixelOf(*tinted, 10, 10);
    EXPECT_GT(square.red(), 240);
    EXPECT_LT(square.green(), 15);
    EXPECT_GT(square.alpha(), 240);
    EXPECT_LT(pixelOf(*tinted, 1, 1).alpha(), 15);

    // Tint texture: the paper takes the tint colour's shade, still opaque.
    auto texture = maskLayer();
    texture->setTintColor(Qt::blue);
    texture->setTintImageTexture(true);
    const QColor paper = pixelOf(*texture, 1, 1);
    EXPECT_GT(paper.alpha(), 240);
    EXPECT_GT(paper.blue(), paper.red() + 50);

    // Mask to alpha: white paper opaque, the dark square transparent.
    auto alpha = maskLayer();
    alpha->setImageMask(true);
    EXPECT_GT(pixelOf(*alpha, 1, 1).alpha(), 240);
    EXPECT_LT(pixelOf(*alpha, 10, 10).alpha(), 15);
}

TEST(IFLayerImageMask, ClipMaskOutputRestoresTheColourSpace)
{
    auto layer = maskLayer();
    layer->setColorSpace(gfx::ColorSpace::adobeRGB1998());
    layer->setIsClipMask(true);
    EXPECT_EQ(layer->colorSpace(), gfx::ColorSpace::deviceGray());
    // A second call with true must not take the current gray as the space to restore; otherwise
    // switching off would give device gray instead of Adobe RGB.
    layer->setIsClipMask(true);
    EXPECT_EQ(layer->colorSpace(), gfx::ColorSpace::deviceGray());
    layer->setIsClipMask(false);
    EXPECT_EQ(layer->colorSpace(), gfx::ColorSpace::adobeRGB1998());
}

TEST(IFLayerImageMask, UnknownAndAbsentClassNamesComeBackAsImageMaskLayers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("paper.png"));
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(path));
    const QString file = QString::fromLatin1(IFLayerImage::kLayerFilename);
    const QVariantMap cases[] = {
        {{file, path}},
        {{file, path}, {QString::fromLatin1(IFLayer::kLayerClassKey), QStringLiteral("IFLayerNoSuchKind")}},
    };
    for (const QVariantMap& dictionary : cases) {
        std::unique_ptr<IFLayer> layer = IFLayerClassRegistry::layerWithAttributes(dictionary, Size(100, 100));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->layerClassName(), QStringLiteral("IFLayerImageMask"));
        // A width of 30 shows that the fallback class really loaded the file, and not just that a
        // layer was made.
        EXPECT_EQ(static_cast<IFLayerImageMask*>(layer.get())->cgImage().width(), 30);
    }
    // Three numbers get an alpha of 1, while the writer puts out the alpha even when it is 1, so
    // the two strings differ for the same colour.
    EXPECT_EQ(IFLayerImageMask::colorFromString(QStringLiteral("0.5 0.25 1")), ci::Color(0.5, 0.25, 1, 1));
    EXPECT_EQ(IFLayerImageMask::stringFromColor(ci::Color(0.5, 0.25, 1, 1)), QStringLiteral("0.5 0.25 1 1"));
}
