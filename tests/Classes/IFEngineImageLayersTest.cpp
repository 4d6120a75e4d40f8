/*
 * Tests how an engine's layer stack takes the place of its photo, how it is stored, and how it
 * calls for a new drawing. The fixture makes software-rendered sRGB engines and hands out the
 * stack behind each one. The tests fill that stack, show it, and read the effect back through the
 * engine's input image, its attribute dictionary or its change signal.
 */
#include "IFEngineImageLayers.h"

#include "EngineTestSupport.h"
#include "IFLayerFillColor.h"
#include "IFLayerImage.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace enginetest;
using foundation::Size;

namespace {

gfx::Image solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

class IFEngineImageLayersTest : public ::testing::Test {
protected:
    // The shared source points at a member of this fixture, so TearDown must clear it before the
    // member is destroyed.
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An engine of the default factory, as the plug-ins make it.
    std::unique_ptr<VorudOdaziv> make()
    {
        auto e = std::make_unique<VorudOdaziv>();
        e->setUseSoftwareRenderer(true);
        e->setColorSpace(gfx::ColorSpace::sRGB());
        return e;
    }
    // The cast is unchecked and holds only while the engine's layers object is an
    // IFEngineImageLayers.
    static IFLayerStack& stack(VorudOdaziv& e) { return static_cast<IFEngineImageLayers*>(e.imageLayers())->layerStack(); }

    ScopedManualTime time;
    FakePreferences preferences;
};

}  // namespace

TEST_F(IFEngineImageLayersTest, TheHiddenStackReplacesThePhotoOnceShownWithLayers)
{
    auto e = make();
    e->setCGImage(solid(40, 30, Qt::red));
    IFLayerStack& layers = stack(*e);
    EXPECT_EQ(layers.contentSize(), Size(0, 0));
    EXPECT_EQ(layers.cropStyle(), IFLayerStack::CropNone);

    // The layer starts with no size and the test never sets the stack's content size, so the 80 by
    // 50 found below comes from the picture itself.
    auto picture = std::make_unique<IFLayerImage>(Size());
    picture->setCGImage(solid(80, 50, Qt::green));
    layers.addLayer(std::move(picture));
    // Holding a layer but hidden: still the photo.
    EXPECT_EQ(e->inputImageCopy().width(), 40);
    EXPECT_FALSE(e->useImageLayers());

    layers.setVisible(true);
    const gfx::Image input = e->inputImageCopy();
    ASSERT_FALSE(input.isNull());
    EXPECT_EQ(QSize(input.width(), input.height()), QSize(80, 50));
    // The source pictures have 8 bits per channel, so 16 here shows that the stack was drawn into
    // an image of its own.
    EXPECT_EQ(input.bitsPerComponent(), 16);
    EXPECT_EQ(input.qimage().pixelColor(10, 10).rgb(), QColor(Qt::green).rgb());
    EXPECT_TRUE(e->useImageLayers());
    EXPECT_EQ(e->inputImageSize(), Size(80, 50));
}

TEST_F(IFEngineImageLayersTest, TheStackTravelsInTheFullDictionaryOnly)
{
    auto e = make();
    IFLayerStack& layers = stack(*e);
    layers.setContentSizeForLayers({60, 40});
    auto fill = std::make_unique<IFLayerFillColor>(Size(60, 40));
    fill->setLabel(QStringLiteral("Tint"));
    layers.addLayer(std::move(fill));
    layers.setVisible(true);

    const QVariantMap full = e->attributes();
    const QVariantMap stored = full.value(QString::fromLatin1(kIFAttributesLayerObjects)).toMap();
    EXPECT_EQ(stored.value(QString::fromLatin1(IFLayerStack::kLayerStack)).toList().size(), 1);
    EXPECT_FALSE(e->presetAttributes().contains(QString::fromLatin1(kIFAttributesLayerObjects)));

    auto reader = make();
    reader->setAttributes(full);
    // This reference is used again after the second setAttributes, so the stack must be emptied in
    // place, not replaced by a new object.
    IFLayerStack& restored = stack(*reader);
    ASSERT_EQ(restored.layerCount(), 1);
    EXPECT_EQ(restored.layerAtIndex(0)->label(), QStringLiteral("Tint"));
    EXPECT_TRUE(restored.isVisible());
    EXPECT_EQ(restored.contentSize(), Size(60, 40));
    // A full dictionary without the key empties the stack.
    QVariantMap without = full;
    without.remove(QString::fromLatin1(kIFAttributesLayerObjects));
    reader->setAttributes(without);
    EXPECT_EQ(restored.layerCount(), 0);
}

TEST_F(IFEngineImageLayersTest, ALayerChangeAsksTheEngineToDrawAgain)
{
    auto e = make();
    IFLayerStack& layers = stack(*e);
    layers.setContentSizeForLayers({20, 20});
    IFLayer* fill = layers.addLayer(std::make_unique<IFLayerFillColor>(Size(20, 20)));
    layers.setVisible(true);
    // Reading the input image draws the stack and clears its dirty mark. Without this read, a mark
    // left over from the setup could make the check after the opacity change prove nothing.
    ASSERT_FALSE(e->inputImageCopy().isNull());
    EXPECT_FALSE(layers.isDirty());
    QSignalSpy redraws(e.get(), &VorudOdaziv::imageChangedChanged);
    fill->setOpacity(0.3);
    EXPECT_TRUE(layers.isDirty());
    EXPECT_EQ(redraws.count(), 1);
}
