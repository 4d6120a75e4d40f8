// One render request: an export lays the frame out once and renders it once into one bitmap of its
// own, and leaves the live output (its bitmap, space, renderer, output scale, scaled photo) as it was.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "EngineTestSupport.h"
#include "VorudOdaziv.h"
#include "gfx/Context.h"
#include "imageio/ImageSource.h"

using namespace enginetest;
using foundation::Rect;
using foundation::Size;

namespace {

struct Record : IFExportImageRecord {
    qint64 hostProgram() const override { return 2; }
    QString versionName() const override { return {}; }
    QVariantMap imageProperties() const override { return {}; }
};

// Smooth colour with some detail, so that a reduction and its sharpening change every pixel.
gfx::Image photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

class VorudOdazivRenderRequestTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // A frame as the frame command sets one up: an output size, one band 10 pixels wide, the photo
    // fitted inside it, then the photo handed over.
    std::unique_ptr<VorudOdaziv> make()
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setExportImage(&record);
        auto* band = static_cast<FakeBorder*>(e->borderObjectArray().front().get());
        band->left = band->right = band->bottom = band->top = 10;
        e->setOutputDimension(std::make_shared<Dimension>(240, 160));
        e->setImageFitScaleTag(VorudOdaziv::FitInside);
        e->setCGImage(photo(300, 200));
        return e;
    }
    FakeBorder& band(VorudOdaziv& e) { return *static_cast<FakeBorder*>(e.borderObjectArray().front().get()); }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
    Record record;
};

}  // namespace

TEST_F(VorudOdazivRenderRequestTest, AnExportLaysTheFrameOutOnceAndRendersIntoOneBitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto e = make();
    // The new photo owes its fit into the band; nothing has laid it out yet.
    EXPECT_TRUE(e->isLayoutOwed());
    e->resetRenderCounters();
    const int bandLayouts = band(*e).layouts;

    QString written;
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QStringLiteral("Frame"), &written));
    EXPECT_EQ(e->renderCounters().bitmapsMade, 1);
    EXPECT_EQ(e->renderCounters().layouts, 1);
    EXPECT_EQ(e->renderCounters().contentSizes, 0);
    EXPECT_EQ(band(*e).layouts, bandLayouts + 1);
    EXPECT_FALSE(e->isLayoutOwed());
    // Laid out: the photo is fitted inside the band's 220 × 140 opening (FitInside overlaps 1 pixel).
    EXPECT_EQ(e->imageScaledSize(), Size(213, 142));

    const auto source = imageio::ImageSource::createWithFile(written);
    ASSERT_TRUE(source);
    const gfx::Image file = source->createImageAtIndex(0);
    EXPECT_EQ(file.width(), 240);
    EXPECT_EQ(file.height(), 160);

    // A second export owes nothing: one bitmap again, no layout.
    e->resetRenderCounters();
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QStringLiteral("Frame"), &written));
    EXPECT_EQ(e->renderCounters().bitmapsMade, 1);
    EXPECT_EQ(e->renderCounters().layouts, 0);
}

TEST_F(VorudOdazivRenderRequestTest, AnExportLeavesTheLiveOutputAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto e = make();
    e->setColorSpace(gfx::ColorSpace::adobeRGB1998());
    e->setNeedsLayout();
    time.clock.advance(1);  // delayed updates of the set-up have run
    ASSERT_FALSE(e->hasPendingPreviewDelay());
    // The live output: a full-size render, then a half-size preview with its scaled photo.
    const QImage full = e->CGImageCopy().qimage().copy();
    const QImage before = e->CGImageCopyWithScale(0.5).qimage().copy();
    const gfx::Image scaled = e->scaledImage();
    ASSERT_FALSE(scaled.isNull());
    gfx::Context* const bitmap = e->imageContext();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_DOUBLE_EQ(e->currentOutputScale(), 0.5);
    ASSERT_FALSE(e->useSoftwareRenderer());
    const Rect frame = e->imageFrame();
    const bool scaledDirty = e->scaledImageDirty();

    QSignalSpy renderer(e.get(), &VorudOdaziv::useSoftwareRendererChanged);
    QSignalSpy width(e.get(), &VorudOdaziv::outputWidthChanged);
    QSignalSpy image(e.get(), &VorudOdaziv::imageChangedChanged);
    e->resetRenderCounters();
    QString written;
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QStringLiteral("Live"), &written));

    EXPECT_EQ(e->renderCounters().bitmapsMade, 1);
    EXPECT_EQ(e->renderCounters().layouts, 0);
    EXPECT_EQ(e->renderCounters().contentSizes, 0);
    EXPECT_EQ(renderer.count(), 0);
    EXPECT_EQ(width.count(), 0);
    EXPECT_EQ(image.count(), 0);
    EXPECT_EQ(e->CGColorSpace(), gfx::ColorSpace::adobeRGB1998());
    EXPECT_FALSE(e->useSoftwareRenderer());
    EXPECT_DOUBLE_EQ(e->currentOutputScale(), 0.5);
    EXPECT_EQ(e->imageContext(), bitmap);
    EXPECT_EQ(e->imageContext()->colorSpace(), gfx::ColorSpace::adobeRGB1998());
    EXPECT_EQ(e->imageFrame(), frame);
    EXPECT_EQ(e->scaledImageDirty(), scaledDirty);
    EXPECT_EQ(e->scaledImage().qimage().cacheKey(), scaled.qimage().cacheKey());
    // The file is the sRGB frame at full size.
    const auto source = imageio::ImageSource::createWithFile(written);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->createImageAtIndex(0).colorSpace(), gfx::ColorSpace::sRGB());

    // The live renders give the same pixels as before the export.
    EXPECT_TRUE(e->CGImageCopy().qimage() == full);
    EXPECT_TRUE(e->CGImageCopyWithScale(0.5).qimage() == before);
}

TEST_F(VorudOdazivRenderRequestTest, ARequestRendersInItsOwnSpaceWithoutTouchingTheLiveOne)
{
    auto e = make();
    e->setNeedsLayout();
    VorudOdaziv::RenderRequest request;
    request.colorSpace = gfx::ColorSpace::displayP3();
    e->resetRenderCounters();
    const gfx::Image out = e->renderImage(request);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.colorSpace(), gfx::ColorSpace::displayP3());
    EXPECT_EQ(out.width(), 240);
    EXPECT_EQ(out.height(), 160);
    EXPECT_EQ(e->renderCounters().bitmapsMade, 1);
    EXPECT_NE(e->CGColorSpace(), gfx::ColorSpace::displayP3());
    // The bands' frosted-glass copies made for the request are made again for the live output.
    EXPECT_GE(band(*e).effectsDirtied, 2);

    // Without a photo there is nothing owed and the frame is the background alone; without a
    // content size no bitmap can be made: a null image and a log line.
    LogCapture log;
    auto original = std::make_shared<Dimension>(0, 0);
    original->setUseOriginalSize(true);
    auto empty = std::make_unique<VorudOdaziv>(nullptr, factory);
    empty->setOutputDimension(original);
    EXPECT_FALSE(empty->isLayoutOwed());
    EXPECT_TRUE(empty->renderImage(request).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("VorudOdaziv imageContext is nil, must not have been initialized")));
}
