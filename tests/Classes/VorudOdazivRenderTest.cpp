// The render pass: what it paints where, at full size and at a narrower target: background rules,
// the photo's place and mirroring, the film frames, and the photo rectangle it answers.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "EngineTestSupport.h"
#include "VorudOdaziv.h"
#include "gfx/Context.h"
#include "support/LogCapture.h"

using namespace enginetest;
using foundation::Rect;
using foundation::Size;

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0), kWhite(255, 255, 255);

// Quadrants as seen on screen: top-left red, top-right green, bottom-left blue, bottom-right white.
gfx::Image quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixelColor(x, y, bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed));
        }
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

gfx::Image plain(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

// The colour at (x, y) from the bottom-left corner, y up.
QColor at(gfx::Context& context, int x, int y)
{
    return context.bitmap().pixelColor(x, context.height() - 1 - y);
}

bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::unique_ptr<gfx::Context> canvas(int width, int height, const QColor& fill)
{
    auto context = gfx::Context::makeBitmap(width, height, 8, gfx::ColorSpace::sRGB(), true);
    context->bitmap().fill(fill);
    return context;
}

// Records what the pass hands a text object.
struct RecordingText : FakeTextObject {
    foundation::AffineTransform textMatrix;
    foundation::AffineTransform ctm;
    double dpi = 0;
    int draws = 0;
    void drawInContext(gfx::Context& context, double atDPI, bool) override
    {
        textMatrix = context.textMatrix();
        ctm = context.getCTM();
        dpi = atDPI;
        ++draws;
    }
};

class VorudOdazivRenderTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An export engine without bands; the photo (when given) is its own master and fills the output.
    std::unique_ptr<VorudOdaziv> make(double width, double height, const gfx::Image& photo = {})
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setUseSoftwareRenderer(true);
        e->setColorSpace(gfx::ColorSpace::sRGB());
        e->borderObjectArray().clear();
        e->setOutputDimension(std::make_shared<Dimension>(width, height));
        e->setImageFitScaleTag(VorudOdaziv::FitWidth);
        e->setUnsharpMaskEnabled(false);
        if (!photo.isNull())
            e->setCGImage(photo);
        return e;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
};

}  // namespace

TEST_F(VorudOdazivRenderTest, BackgroundOnlyWithAFrameOffsetOrFitTagTwo)
{
    testsupport::LogCapture log;  // no photo: the photo step reports it
    const struct {
        const char* what;
        double frameOffset;
        quint64 fitTag;
        QColor expected;
    } cases[] = {
        {"plain", 0, VorudOdaziv::FitWidth, kBlue},  // the target keeps what was there
        {"offset", 6, VorudOdaziv::FitWidth, kRed},
        {"fit inside", 0, VorudOdaziv::FitInside, kRed},
    };
    for (const auto& c : cases) {
        auto e = make(40, 30);
        e->setBackgroundColor(gfx::Color::rgb(1, 0, 0));
        e->setFrameOffset(c.frameOffset);
        e->setImageFitScaleTag(c.fitTag);
        auto target = canvas(40, 30, kBlue);
        e->drawRect(Rect(0, 0, 40, 30), *target);
        EXPECT_TRUE(near(at(*target, 1, 1), c.expected)) << c.what;
        EXPECT_TRUE(near(at(*target, 20, 15), c.expected)) << c.what;
        EXPECT_EQ(target->gStateDepth(), 1) << c.what;
    }
    EXPECT_TRUE(log.captured().join('\n').contains("drawPhotoInRect failed, currentImageCopy return nil"));
}

TEST_F(VorudOdazivRenderTest, PhotoPlacementAndFlips)
{
    const struct {
        bool h, v;
        QColor topLeft, bottomRight;
    } cases[] = {
        {false, false, kRed, kWhite},
        {true, false, kGreen, kBlue},
        {false, true, kBlue, kGreen},
        {true, true, kWhite, kRed},
    };
    for (const auto& c : cases) {
        auto e = make(40, 30, quadrants(40, 30));
        e->setFlipHorizontally(c.h);
        e->setFlipVertically(c.v);
        auto target = canvas(40, 30, kBlack);
        e->drawRect(Rect(0, 0, 40, 30), *target);
        EXPECT_TRUE(near(at(*target, 2, 27), c.topLeft)) << c.h << c.v;
        EXPECT_TRUE(near(at(*target, 37, 2), c.bottomRight)) << c.h << c.v;
        EXPECT_DOUBLE_EQ(e->currentOutputScale(), 1);
    }
}

TEST_F(VorudOdazivRenderTest, HalfWidthTargetDrawsAtHalfAndAnswersFullSizePixels)
{
    auto e = make(80, 60, quadrants(80, 60));
    auto target = canvas(40, 30, kBlack);
    e->drawRect(Rect(0, 0, 40, 30), *target);
    EXPECT_DOUBLE_EQ(e->currentOutputScale(), 0.5);
    EXPECT_TRUE(e->scaleImage());
    EXPECT_TRUE(near(at(*target, 2, 27), kRed));
    EXPECT_TRUE(near(at(*target, 37, 2), kWhite));
    EXPECT_TRUE(near(at(*target, 37, 27), kGreen));
    // The photo's rectangle comes back in content pixels, not the target's.
    auto again = canvas(40, 30, kBlack);
    EXPECT_EQ(e->drawPhotoInRect(Rect(0, 0, 40, 30), *again), Rect(0, 0, 80, 60));
}

TEST_F(VorudOdazivRenderTest, FilmEdgeDrawsExactlyThreeFrames)
{
    // A long strip: three frames cover the middle 326 of its 400 pixels; the photo shows beyond.
    auto e = make(400, 100, plain(400, 100, kRed));
    e->setDrawFilmFrame(true);
    e->setFilmFrameStyle(VorudOdaziv::FilmEdge35mm);
    e->setFilmFrameColor(gfx::Color::rgb(0, 0, 0));
    e->setFilmBackgroundColor(gfx::Color::rgb(1, 1, 1));
    auto target = canvas(400, 100, kBlue);
    e->drawRect(Rect(0, 0, 400, 100), *target);
    for (const int x : {20, 30, 370, 380})
        EXPECT_TRUE(near(at(*target, x, 3), kRed)) << x;
    for (const int x : {45, 100, 200, 300, 355})
        EXPECT_TRUE(near(at(*target, x, 3), kBlack)) << x;
    EXPECT_TRUE(near(at(*target, 200, 50), kRed));  // through the picture window
}

TEST_F(VorudOdazivRenderTest, APortraitPhotoTurnsTheStrip)
{
    const struct {
        int width, height;
        int edgeX[2], edgeY[2];  // two points on the film's edges
        int openX, openY;        // a point in the window
    } cases[] = {
        {400, 100, {200, 200}, {3, 96}, 200, 50},
        {100, 400, {3, 96}, {200, 200}, 50, 200},
    };
    for (const auto& c : cases) {
        auto e = make(c.width, c.height, plain(c.width, c.height, kRed));
        e->setDrawFilmFrame(true);
        e->setFilmFrameStyle(VorudOdaziv::FilmWide35mm);
        e->setFilmFrameColor(gfx::Color::rgb(0, 0, 0));
        e->setFilmBackgroundColor(gfx::Color::rgb(1, 1, 1));
        auto target = canvas(c.width, c.height, kBlue);
        e->drawRect(Rect(0, 0, c.width, c.height), *target);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(near(at(*target, c.edgeX[i], c.edgeY[i]), kBlack)) << c.width << " " << i;
        EXPECT_TRUE(near(at(*target, c.openX, c.openY), kRed)) << c.width;
    }
}

TEST_F(VorudOdazivRenderTest, TextsAtTheOutputResolutionInContentCoordinates)
{
    const struct {
        qint64 dpi;
        double textScale;
        double targetWidth;
    } cases[] = {{72, 1, 40}, {300, 300.0 / 72, 40}, {300, 300.0 / 72, 20}};
    for (const auto& c : cases) {
        auto e = make(40, 30, plain(40, 30, kRed));
        auto dimension = std::make_shared<Dimension>(40, 30);
        dimension->setDpi(c.dpi);
        e->setOutputDimension(dimension);
        auto text = std::make_unique<RecordingText>();
        RecordingText* recorded = text.get();
        e->textObjectArray().push_back(std::move(text));
        auto hidden = std::make_unique<RecordingText>();
        hidden->stored.insert(QStringLiteral("DrawText"), false);
        RecordingText* notDrawn = hidden.get();
        e->textObjectArray().push_back(std::move(hidden));

        auto target = canvas(int(c.targetWidth), 30, kBlack);
        e->drawRect(Rect(0, 0, c.targetWidth, 30), *target);
        EXPECT_EQ(recorded->draws, 1);
        EXPECT_EQ(notDrawn->draws, 0);
        EXPECT_DOUBLE_EQ(recorded->dpi, double(c.dpi));
        EXPECT_DOUBLE_EQ(recorded->textMatrix.a, c.textScale) << c.dpi;
        EXPECT_DOUBLE_EQ(recorded->textMatrix.d, c.textScale) << c.dpi;
        // A narrower target scales the context, so texts place themselves in content pixels.
        EXPECT_DOUBLE_EQ(recorded->ctm.a, c.targetWidth / 40) << c.targetWidth;
    }
}

TEST_F(VorudOdazivRenderTest, PhotoStackSheetsCastShadowsExceptInLiveUpdate)
{
    for (const bool live : {false, true}) {
        auto e = make(120, 100, plain(120, 100, kRed));
        e->setInPreviewMode(true);
        e->setBackgroundColor(gfx::Color::rgb(1, 1, 1));
        e->setDrawPhotoStack(true);  // insets the frame by 36 pixels
        ASSERT_EQ(e->frameRect(), Rect(36, 36, 48, 28));
        e->setInLiveUpdate(live);
        auto target = canvas(120, 100, kBlue);
        e->drawRect(Rect(0, 0, 120, 100), *target);
        // Just below the frame's right part, where the sheets' shadows fall (offset 3 right, 3 down).
        const QColor below = at(*target, 70, 33);
        if (live)
            EXPECT_TRUE(near(below, kWhite, 0)) << below.name().toStdString();
        else
            EXPECT_LT(below.red(), 250) << below.name().toStdString();
        EXPECT_TRUE(near(at(*target, 2, 2), kWhite)) << live;  // the background
        EXPECT_TRUE(near(at(*target, 60, 50), kRed)) << live;  // the photo, clipped to the frame
    }
}

TEST_F(VorudOdazivRenderTest, InteractivePreviewDrawsThroughItsPhotoLayerUntilThePhotoChanges)
{
    auto e = make(40, 30, quadrants(40, 30));
    e->setInPreviewMode(true);
    e->setUseSoftwareRenderer(false);
    auto first = canvas(40, 30, kBlack);
    e->drawRect(Rect(0, 0, 40, 30), *first);
    EXPECT_TRUE(near(at(*first, 2, 27), kRed));
    auto second = canvas(40, 30, kBlack);
    e->drawRect(Rect(0, 0, 40, 30), *second);
    EXPECT_EQ(first->bitmap(), second->bitmap());
    // A flip lets the kept layer go: the next pass shows the mirrored photo.
    e->setFlipHorizontally(true);
    auto flipped = canvas(40, 30, kBlack);
    e->drawRect(Rect(0, 0, 40, 30), *flipped);
    EXPECT_TRUE(near(at(*flipped, 2, 27), kGreen));
}

namespace {

// A watermark and a text object that each paint one rectangle in one colour.
struct PaintedWatermark : FakeWatermark {
    Rect area;
    bool isVisible() const override { return true; }
    void drawWatermarkInContext(gfx::Context& context) override
    {
        context.setFillColor(gfx::Color::rgb(1, 0, 0));
        context.fillRect(area);
    }
};

struct PaintedText : FakeTextObject {
    Rect area;
    void drawInContext(gfx::Context& context, double, bool) override
    {
        context.setFillColor(gfx::Color::rgb(0, 1, 0));
        context.fillRect(area);
    }
};

// The colour at (x, y) from the bottom-left corner of a picture, y up.
QColor pixelAt(const gfx::Image& image, int x, int y)
{
    return image.qimage().pixelColor(x, image.height() - 1 - y);
}

}  // namespace

TEST_F(VorudOdazivRenderTest, EveryRenderShowsOnlyTheCurrentFrame)
{
    // Without bands, background or frame offset nothing covers the output beyond the photo, which
    // is smaller than the output (never enlarged past its own size): what an earlier frame drew there
    // must not show through in the next.
    const struct {
        const char* what;
        std::function<gfx::Image(VorudOdaziv&)> render;
    } renders[] = {
        {"final render", [](VorudOdaziv& e) { return e.CGImageCopy(); }},
        {"rows arriving", [](VorudOdaziv& e) { return e.CGImageCopyWhileRowsArrive(); }},
        {"preview request", [](VorudOdaziv& e) { return e.renderImage({gfx::ColorSpace(), false}); }},
        {"scaled copy", [](VorudOdaziv& e) { return e.CGImageCopyWithScale(1); }},
    };
    for (const auto& r : renders) {
        auto e = make(200, 100, plain(20, 10, kBlue));
        ASSERT_EQ(e->imageFrame(), Rect(90, 45, 20, 10)) << r.what;
        auto watermark = std::make_unique<PaintedWatermark>();
        watermark->area = Rect(5, 5, 20, 20);
        e->watermarkObjectArray().push_back(std::move(watermark));
        auto text = std::make_unique<PaintedText>();
        text->area = Rect(150, 70, 20, 20);
        e->textObjectArray().push_back(std::move(text));

        const gfx::Image before = r.render(*e);
        ASSERT_FALSE(before.isNull()) << r.what;
        EXPECT_TRUE(near(pixelAt(before, 10, 10), kRed)) << r.what;
        EXPECT_TRUE(near(pixelAt(before, 160, 80), kGreen)) << r.what;

        e->watermarkObjectArray().clear();
        e->textObjectArray().clear();
        const gfx::Image after = r.render(*e);
        ASSERT_FALSE(after.isNull()) << r.what;
        EXPECT_EQ(pixelAt(after, 10, 10).alpha(), 0) << r.what;
        EXPECT_EQ(pixelAt(after, 160, 80).alpha(), 0) << r.what;
        EXPECT_TRUE(near(pixelAt(after, 100, 50), kBlue)) << r.what;
        // The picture handed out before keeps what it showed.
        EXPECT_TRUE(near(pixelAt(before, 10, 10), kRed)) << r.what;
    }
}

TEST_F(VorudOdazivRenderTest, APhotoFarSmallerThanTheOutputShowsWholeAtEveryScale)
{
    // The photo's four quadrants must each be found where the photo's frame puts them, whatever its
    // size against the output and its master, the output scale, the renderer and a mirror. A photo
    // far smaller than its master is held at ten times its size (its scaled size), and is drawn at
    // that times the output scale; outside a preview its enlargement is left to the drawing step.
    const struct {
        const char* what;
        int width, height;
        double master;  // the master's size as a multiple of the photo's
        double scale;   // the render's output scale
        bool preview, flip;
    } cases[] = {
        {"its own master", 64, 48, 1, 1, true, false},
        {"its own master, half size", 64, 48, 1, 0.5, false, false},
        {"held at tenfold", 64, 48, 40, 1, true, false},
        {"held at tenfold, half-size preview", 64, 48, 40, 0.5, true, false},
        {"held at tenfold, quarter-size preview", 64, 48, 40, 0.25, true, true},
        {"enlarged, mirrored, final", 64, 48, 10, 1, false, true},
        {"enlarged, mirrored, half size", 64, 48, 40, 0.5, false, true},
        {"normal photo, mirrored", 480, 360, 8, 0.5, false, true},
        {"normal photo, shrunk", 3200, 2400, 1, 1, false, true},
    };
    for (const auto& c : cases) {
        auto e = make(1920, 1200);
        e->setInPreviewMode(c.preview);
        e->setUseSoftwareRenderer(!c.preview);
        e->setFlipHorizontally(c.flip);
        e->setMasterImageSize(Size(c.width * c.master, c.height * c.master));
        e->setCGImage(quadrants(c.width, c.height));
        e->setNeedsLayout();
        const Rect frame = e->imageFrame();
        const gfx::Image out = e->CGImageCopyWithScale(c.scale);
        ASSERT_FALSE(out.isNull()) << c.what;
        // As seen: the top-left quadrant red, top-right green, bottom-left blue, bottom-right white.
        const struct {
            double u, v;  // the quadrant's centre in the frame, y up
            QColor colour;
        } quadrantCentres[] = {{0.25, 0.75, kRed}, {0.75, 0.75, kGreen}, {0.25, 0.25, kBlue}, {0.75, 0.25, kWhite}};
        for (const auto& q : quadrantCentres) {
            const double u = c.flip ? 1 - q.u : q.u;
            const int x = int((frame.origin.x + frame.size.width * u) * c.scale);
            const int y = int((frame.origin.y + frame.size.height * q.v) * c.scale);
            if (x < 0 || y < 0 || x >= out.width() || y >= out.height())
                continue;  // a photo filling the output reaches past it
            EXPECT_TRUE(near(pixelAt(out, x, y), q.colour, 12))
                << c.what << ": at " << x << ", " << y << " " << pixelAt(out, x, y).name().toStdString() << " for "
                << q.colour.name().toStdString();
        }
    }
}
