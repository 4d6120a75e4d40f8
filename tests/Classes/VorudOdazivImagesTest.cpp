#include <gtest/gtest.h>

#include <QImage>

#include "EngineTestSupport.h"
#include "VorudOdaziv.h"
#include "gfx/Context.h"

using namespace enginetest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// A photo of four coloured quadrants (top-left red, top-right green, bottom-left blue,
// bottom-right yellow as seen on screen).
gfx::Image quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixelColor(x, y, bottom ? (right ? Qt::yellow : Qt::blue) : (right ? Qt::green : Qt::red));
        }
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

// The colour at (x, y) counted from the bottom-left corner, y up.
QColor at(const gfx::Image& image, int x, int y)
{
    return image.qimage().pixelColor(x, image.height() - 1 - y);
}

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class VorudOdazivImagesTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An export engine with no bands and an output of that many pixels.
    std::unique_ptr<VorudOdaziv> make(double width, double height)
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setUseSoftwareRenderer(true);
        e->setColorSpace(gfx::ColorSpace::sRGB());
        e->borderObjectArray().clear();
        e->setOutputDimension(std::make_shared<Dimension>(width, height));
        return e;
    }
    FakeLayerStack& stack(VorudOdaziv& e) { return *static_cast<FakeLayerStack*>(e.imageLayers()); }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
};

}  // namespace

TEST_F(VorudOdazivImagesTest, FullSizeRenderOfASmallPhoto)
{
    struct Case {
        const char* what;
        Size master;  // zero: the photo is its own master
        Rect photoFrame;
    } cases[] = {
        // Fit inside 100 x 80 is 2.55, held to the photo's own size: drawn 1:1, centred.
        {"own size", {0, 0}, {30, 25, 40, 30}},
        // A tenth-size copy of the master may grow: 40 x 30 at 2.55 is 102 x 76.
        {"enlarged copy", {400, 300}, {-1, 2, 102, 76}},
    };
    for (const auto& c : cases) {
        auto e = make(100, 80);
        e->setImageFitScaleTag(VorudOdaziv::FitInside);
        e->setBackgroundColor(gfx::Color::rgb(1, 1, 1));
        e->setMasterImageSize(c.master);
        e->setCGImage(quadrants(40, 30));
        e->setNeedsLayout();
        ASSERT_EQ(e->imageFrame(), c.photoFrame) << c.what;

        const gfx::Image out = e->CGImageCopy();
        ASSERT_FALSE(out.isNull()) << c.what;
        EXPECT_EQ(out.width(), 100);
        EXPECT_EQ(out.height(), 80);
        EXPECT_EQ(out.bitsPerComponent(), 8);
        EXPECT_FALSE(e->scaleImage());
        const Rect f = c.photoFrame;
        const int left = int(f.minX()) + 5, right = int(f.maxX()) - 6;
        const int lower = int(f.minY()) + 5, upper = int(f.maxY()) - 6;
        EXPECT_TRUE(near(at(out, left, upper), Qt::red)) << c.what;
        EXPECT_TRUE(near(at(out, right, upper), Qt::green)) << c.what;
        EXPECT_TRUE(near(at(out, left, lower), Qt::blue)) << c.what;
        EXPECT_TRUE(near(at(out, right, lower), Qt::yellow)) << c.what;
        if (f.minY() > 1) {
            EXPECT_TRUE(near(at(out, 50, 0), Qt::white)) << c.what;  // background below the photo
            EXPECT_TRUE(near(at(out, 50, 79), Qt::white)) << c.what;
        }
    }
}

TEST_F(VorudOdazivImagesTest, RendersAtTheOutputDepthAndScale)
{
    auto e = make(1001, 667);
    e->setCGImage(quadrants(30, 20));
    const gfx::Image half = e->CGImageCopyWithScale(0.5);
    ASSERT_FALSE(half.isNull());
    EXPECT_EQ(half.width(), 501);
    EXPECT_EQ(half.height(), 334);
    EXPECT_TRUE(e->scaleImage());
    EXPECT_DOUBLE_EQ(e->currentOutputScale(), 501.0 / 1001.0);

    auto deep = make(64, 48);
    deep->setOutputColorDepth(16);
    deep->setColorSpace(gfx::ColorSpace::adobeRGB1998());  // a new output bitmap at the new depth
    deep->setCGImage(quadrants(32, 24));
    const gfx::Image out = deep->CGImageCopy();
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.bitsPerComponent(), 16);
    EXPECT_EQ(out.colorSpace(), gfx::ColorSpace::adobeRGB1998());
    // The kept bitmap is drawn again by the next render; the image handed out stays as it was.
    const QColor before = at(out, 0, 0);
    deep->setBackgroundColor(gfx::Color::rgb(0, 0, 0));
    deep->setCGImage(gfx::Image());
    deep->CGImageCopy();
    EXPECT_EQ(at(out, 0, 0), before);
}

TEST_F(VorudOdazivImagesTest, RendersThatCannotHaveABitmapFailCleanly)
{
    LogCapture log;
    auto e = make(1920, 1200);
    EXPECT_TRUE(e->CGImageCopyWithScale(20).isNull());  // beyond the largest side
    EXPECT_TRUE(log.contains(QStringLiteral("CGImageWithScale: 20.00, iContext is nil.")))
        << log.lines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(e->CGImageCopyWithScale(0).isNull());

    // An original-size output without a photo has no pixels to make a bitmap of.
    auto original = std::make_shared<Dimension>(0, 0);
    original->setUseOriginalSize(true);
    e->setOutputDimension(original);
    ASSERT_EQ(e->imageContext(), nullptr);
    EXPECT_TRUE(e->CGImageCopy().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("VorudOdaziv imageContext is nil, must not have been initialized")));
}

TEST_F(VorudOdazivImagesTest, SettingAndReleasingThePhoto)
{
    LogCapture log;
    auto e = make(300, 200);
    e->setNSImage(QImage());
    EXPECT_TRUE(log.contains(QStringLiteral("VorudOdaziv.setNSImage image is nil")));
    EXPECT_FALSE(e->hasValidImage());

    QImage platform(60, 40, QImage::Format_ARGB32);
    platform.fill(QColor(0, 128, 255));
    e->setNSImage(platform);
    ASSERT_TRUE(e->hasValidImage());
    EXPECT_EQ(e->inputImageSize(), Size(60, 40));
    EXPECT_EQ(e->inputImageRect(), Rect(0, 0, 60, 40));
    EXPECT_EQ(e->imageSize(), Size(60, 40));
    EXPECT_TRUE(near(at(e->inputImageCopy(), 10, 10), QColor(0, 128, 255)));

    const Size content = e->contentSize();
    e->setCGImage(gfx::Image());
    EXPECT_FALSE(e->hasValidImage());
    EXPECT_EQ(e->contentSize(), content);
    EXPECT_TRUE(e->inputImageCopy().isNull());
    EXPECT_EQ(e->inputImageSize(), Size(0, 0));
}

TEST_F(VorudOdazivImagesTest, AShownLayerStackTakesThePhotosPlace)
{
    struct Case {
        bool visible;
        int layers;
        bool replaces;
    } cases[] = {{false, 1, false}, {true, 0, false}, {true, 1, true}};
    for (const auto& c : cases) {
        auto e = make(300, 200);
        e->setUseSoftwareRenderer(false);
        FakeLayerStack& layers = stack(*e);
        layers.visible = c.visible;
        layers.layers = c.layers;
        layers.size = Size(80, 50);
        layers.composite = quadrants(80, 50);
        e->setCGImage(quadrants(40, 30));

        const gfx::Image input = e->inputImageCopy();
        EXPECT_EQ(input.width(), c.replaces ? 80 : 40);
        EXPECT_EQ(e->inputImageSize(), c.replaces ? Size(80, 50) : Size(40, 30));
        EXPECT_EQ(e->currentMasterImageSize(), c.replaces ? Size(80, 50) : Size(40, 30));
        EXPECT_EQ(e->useImageLayers(), c.replaces);
        EXPECT_EQ(layers.softwareRenderer, c.replaces);  // left on afterwards
        EXPECT_EQ(layers.cacheClears, c.replaces ? 1 : 0);
        if (c.replaces) {
            EXPECT_EQ(layers.renderedScales, std::vector<float>{1.0f});
            EXPECT_EQ(e->inputCIImage().extent(), Rect(0, 0, 80, 50));
        }
    }
}

TEST_F(VorudOdazivImagesTest, ThePhotoAsDrawn)
{
    auto e = make(100, 80);
    e->setImageFitScaleTag(VorudOdaziv::FitInside);
    e->setCGImage(quadrants(40, 30));
    e->setNeedsLayout();
    // Drawn at exactly 1:1 without effects: the input itself, no filter work.
    EXPECT_EQ(e->currentImageCopy().qimage().cacheKey(), e->image().qimage().cacheKey());

    e->setFlipHorizontally(true);
    EXPECT_TRUE(e->hasImageEffects());
    const gfx::Image flipped = e->currentImageCopy();
    ASSERT_EQ(flipped.width(), 40);
    EXPECT_TRUE(near(at(flipped, 5, 25), Qt::green));  // the top-left quadrant is now green
    EXPECT_TRUE(near(at(flipped, 35, 5), Qt::blue));
}

TEST_F(VorudOdazivImagesTest, AReducedPhotoDrawnStraightIntoTheBitmapMatchesItsScaledPicture)
{
    // Fitted at 0.75: 102 x 78 pixels in a 100 x 80 output, one column past either side. An export
    // resamples it straight into the bitmap; drawing the scaled photo made on its own must give
    // the same frame.
    auto e = make(100, 80);
    e->setImageFitScaleTag(VorudOdaziv::FitInside);
    e->setBackgroundColor(gfx::Color::rgb(1, 1, 1));
    e->setCGImage(quadrants(136, 104));
    e->setNeedsLayout();
    ASSERT_EQ(e->imageScaledSize(), Size(102, 78));
    e->setScaledImageDirty();  // as an export does when it switches to the accurate renderer
    const QImage direct = e->CGImageCopy().qimage().copy();

    const gfx::Image scaled = e->scaledImage();  // made as a picture and kept for the next render
    ASSERT_EQ(scaled.width(), 102);
    ASSERT_EQ(scaled.height(), 78);
    const QImage drawn = e->CGImageCopy().qimage();
    EXPECT_EQ(e->scaledImage().qimage().cacheKey(), scaled.qimage().cacheKey());
    EXPECT_TRUE(direct == drawn);
    EXPECT_TRUE(near(at(gfx::Image(direct, gfx::ColorSpace::sRGB()), 10, 70), Qt::red));
    EXPECT_TRUE(near(at(gfx::Image(direct, gfx::ColorSpace::sRGB()), 90, 10), Qt::yellow));
}

TEST_F(VorudOdazivImagesTest, BlurredCopiesForTheBands)
{
    LogCapture log;
    auto e = make(100, 80);
    EXPECT_TRUE(e->imageByApplyingBlurType(0, 5, 0.5, 0).isNull());  // no photo
    EXPECT_TRUE(log.contains(QStringLiteral("imageByApplyingBlurWithRadius: cgImage is nil")));

    e->setImageFitScaleTag(VorudOdaziv::FitInside);
    e->setCGImage(quadrants(40, 30));
    e->setNeedsLayout();
    const gfx::Image same = e->imageByApplyingBlurType(0, 0, 1, 0);
    EXPECT_EQ(same.qimage().cacheKey(), e->image().qimage().cacheKey());  // nothing applies: the photo

    const gfx::Image grey = e->imageByApplyingBlurType(1, 4, 0, 0);
    ASSERT_EQ(grey.width(), 40);
    ASSERT_EQ(grey.height(), 30);
    for (const Point p : {Point(3, 3), Point(20, 15), Point(36, 26)}) {
        const QColor c = at(grey, int(p.x), int(p.y));
        EXPECT_LE(std::abs(c.red() - c.green()), 2) << p.x << "," << p.y;
        EXPECT_LE(std::abs(c.green() - c.blue()), 2) << p.x << "," << p.y;
    }

    // A Gaussian blur mixes the quadrants along their shared edges but keeps the corners.
    const gfx::Image blurred = e->imageByApplyingBlurType(0, 3, 1, 0);
    ASSERT_EQ(blurred.width(), 40);
    const QColor edge = at(blurred, 19, 25);
    EXPECT_GT(edge.red(), 40);
    EXPECT_GT(edge.green(), 40);
    EXPECT_TRUE(near(at(blurred, 0, 29), Qt::red, 12));
}
