/*
 * Checks the layout arithmetic of a VorudOdaziv engine against hand-computed numbers: content
 * size, photo scale and placement, band sums and rectangles, and conversions between points and
 * unit points. Engines mostly come from the fixture's make(), which strips the bands, so the
 * insets that count are the ones a case adds. A case then sets the output size, master size, fit
 * mode and photo, asks for a layout where needed, and reads the results. Most cases use FakeBorder
 * bands with fixed insets; one builds IFBorder bands. Coordinates have y pointing up, so a band's
 * bottom inset moves the origin.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "EngineTestSupport.h"
#include "IFBorder.h"
#include "VorudOdaziv.h"

using namespace enginetest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The fill is uniform because only the pixel size matters to these checks.
gfx::Image photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::gray);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

std::shared_ptr<Dimension> pixels(double width, double height)
{
    return std::make_shared<Dimension>(width, height);
}

class VorudOdazivLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    // The fixture owns the preferences object, so the shared pointer has to be reset before that
    // member is destroyed, or it would dangle into the following test.
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An engine whose requests all run at once (as every export engine's do), with no bands.
    std::unique_ptr<VorudOdaziv> make(std::shared_ptr<Dimension> output = nullptr)
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setUseSoftwareRenderer(true);
        // Without this, bands the engine starts with would add their insets to every expected sum.
        e->borderObjectArray().clear();
        if (output)
            e->setOutputDimension(output);
        return e;
    }
    // Adds a band of fixed insets inside the existing ones.
    static FakeBorder& addBand(VorudOdaziv& e, double inset)
    {
        // The reference is taken before the move: ownership passes to the engine's array, but the
        // band stays at the same address, so tests can go on changing it while the engine keeps
        // it. Bands added later lie further inside.
        auto band = std::make_unique<FakeBorder>();
        band->left = band->right = band->top = band->bottom = inset;
        FakeBorder& ref = *band;
        e.borderObjectArray().push_back(std::move(band));
        return ref;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
};

}  // namespace

TEST_F(VorudOdazivLayoutTest, ContentSizeFromTheOutputSizeInEveryUnit)
{
    // Each side is converted on its own. 500 points at 300 dpi are 500 / 72 * 300 = 2083.33,
    // giving 2083, and 400 points are 1666.67, giving 1667. At 254 dpi a centimetre is exactly 100
    // pixels and a millimetre 10. In the last row 30000 x 15000 exceeds the limit on both sides,
    // so the result is square and the aspect is lost.
    struct Case {
        double width, height;
        quint64 units;
        qint64 dpi;  // 0: the preset's default of 72
        Size content;
    } cases[] = {
        {800, 600, Dimension::Pixels, 0, {800, 600}},
        {500, 400, Dimension::Points, 300, {2083, 1667}},  // points are 1/72 inch, rounded to whole pixels
        {10, 5, Dimension::Inches, 0, {720, 360}},
        {4, 3, Dimension::Inches, 300, {1200, 900}},
        {10, 5, Dimension::Centimetres, 254, {1000, 500}},
        {100, 50, Dimension::Millimetres, 254, {1000, 500}},
        {100, 50, Dimension::Inches, 300, {14400, 14400}},  // capped per side
    };
    for (const auto& c : cases) {
        auto d = std::make_shared<Dimension>(c.width, c.height, c.units);
        if (c.dpi)
            d->setDpi(c.dpi);
        auto e = make(d);
        EXPECT_EQ(e->contentSize(), c.content) << c.width << "x" << c.height << " unit " << c.units;
        EXPECT_EQ(e->frameRect(), Rect(Point(), c.content));
    }
}

TEST_F(VorudOdazivLayoutTest, ContentSizeFollowsThePhotoAndOpaqueBands)
{
    // Cropping keeps the largest area of the preset's aspect: for 5:4 in 3000 x 2000, min(3000 /
    // 5, 2000 / 4) = 500 gives 2500 x 2000. A portrait photo turns the aspect to 4:5, so 2000 x
    // 3000 gives 2000 x 2500. With original size, bands are added around the photo (3000 + 2 *
    // 100), while the fitted rows keep them inside the requested 2000. The cap cuts only the side
    // that exceeds it, leaving 6000 as it is.
    struct Case {
        const char* what;
        Size output;
        bool fitWithin, originalSize, fitModeSix;
        Size master;  // also the photo's size unless zero
        double band;
        Size content;
    } cases[] = {
        // The scaled photo's aspect inside the opaque bands: inner 1800 x 1200.
        {"fit mode 6", {2000, 2000}, false, false, true, {1800, 1200}, 100, {2000, 1400}},
        {"fit-within preset", {2000, 2000}, true, false, false, {1800, 1200}, 100, {2000, 1400}},
        {"original size", {0, 0}, false, true, false, {3000, 2000}, 0, {3000, 2000}},
        {"original size with bands", {0, 0}, false, true, false, {3000, 2000}, 100, {3200, 2200}},
        {"original size cropped to 5:4", {5, 4}, true, true, false, {3000, 2000}, 0, {2500, 2000}},
        {"portrait cropped to 5:4", {5, 4}, true, true, false, {2000, 3000}, 0, {2000, 2500}},
        {"original size capped", {0, 0}, false, true, false, {20000, 6000}, 0, {14400, 6000}},
    };
    for (const auto& c : cases) {
        auto d = pixels(c.output.width, c.output.height);
        d->setFitWithinDimensions(c.fitWithin);
        d->setUseOriginalSize(c.originalSize);
        auto e = make();
        if (c.band > 0)
            addBand(*e, c.band);
        e->setMasterImageSize(c.master);
        if (c.fitModeSix)
            e->setImageFitScaleTag(VorudOdaziv::FillFramingThePhoto);
        e->setOutputDimension(d);
        // The 20000 x 6000 row would need 480 MB at four bytes a pixel, so there the engine has to
        // work from the master size alone.
        if (c.master.width < 5000)  // small enough to hand over as pixels
            e->setCGImage(photo(int(c.master.width), int(c.master.height)));
        e->setNeedsLayout();
        EXPECT_EQ(e->contentSize(), c.content) << c.what;
    }
}

TEST_F(VorudOdazivLayoutTest, FitWithinWithoutAPhotoAddsTheBandsToTheRequest)
{
    // With no photo aspect to fit, the requested size is taken as the inner area and the band goes
    // outside it: 1000 + 2 * 50 by 800 + 2 * 50.
    auto d = pixels(1000, 800);
    d->setFitWithinDimensions(true);
    auto e = make();
    addBand(*e, 50);
    e->setOutputDimension(d);
    EXPECT_EQ(e->contentSize(), Size(1100, 900));
}

TEST_F(VorudOdazivLayoutTest, OrientationTurnsTheContentToThePhoto)
{
    // No output size is given, so the engine's initial 1920 x 1200 is what gets turned.
    auto e = make();
    e->setCGImage(photo(30, 40));  // portrait: the automatic orientation turns the content
    EXPECT_EQ(e->contentSize(), Size(1200, 1920));
    // An explicit orientation wins over the photo's shape: the photo is still portrait, yet the
    // content goes back to landscape.
    e->setOrientation(1);
    EXPECT_EQ(e->contentSize(), Size(1920, 1200));
    EXPECT_TRUE(e->isLandscape());

    auto none = make();
    none->setCGImage(gfx::Image());  // none: nothing to turn to, the size stays
    EXPECT_EQ(none->contentSize(), Size(1920, 1200));
    EXPECT_FALSE(none->hasValidImage());
}

TEST_F(VorudOdazivLayoutTest, FitScaleForEveryFitMode)
{
    // The two candidates for the first rows are 1000 / 2000 = 0.5 and 800 / 1000 = 0.8; fitting
    // takes the smaller, filling the larger. Overlap adds 2 pixels to the frame first: 1002 / 2000
    // = 0.501 and 802 / 1000 = 0.802. The upper limit is master over photo: a 250 x 200 copy would
    // need 5 to fill the square, but 500 / 250 holds it to 2.
    struct Case {
        quint64 tag;
        Size frame, photo, master;
        double scale;
    } cases[] = {
        {0, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.5},
        {1, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.8},
        {2, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.501},  // 2 pixels of overlap, the smaller
        {3, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.8},
        {4, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.802},  // 2 pixels of overlap, the larger
        {5, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.8},
        {42, {1000, 800}, {2000, 1000}, {2000, 1000}, 0.8},    // any other value fills
        {3, {1000, 1000}, {500, 400}, {500, 400}, 1.0},        // never above the master's size
        {3, {1000, 1000}, {250, 200}, {500, 400}, 2.0},        // a reduced copy grows to the master
        {0, {10, 10}, {100000, 10}, {100000, 10}, 0.01},       // never below 0.01
    };
    for (const auto& c : cases) {
        auto e = make(pixels(c.frame.width, c.frame.height));
        e->setMasterImageSize(c.master);
        e->setImageFitScaleTag(c.tag);
        // No photo is set on the engine; the scale comes from the rectangle passed in, the frame
        // and the master size.
        EXPECT_NEAR(e->imageFitScaleForImageRect(Rect(Point(), c.photo)), c.scale, 1e-12) << "tag " << c.tag;
    }
}

TEST_F(VorudOdazivLayoutTest, ScaleFactorIsHeldToTheMastersSize)
{
    // Filling needs max(1000 / 200, 800 / 100) = 8, and the master allows 2000 / 200 = 10, so the
    // user's factor can reach 10 / 8 = 1.25. The requested 2 is held to that.
    auto e = make(pixels(1000, 800));
    e->setImageFitScaleTag(3);
    e->setMasterImageSize(Size(2000, 1000));
    e->setCGImage(photo(200, 100));  // a tenth-size copy of the master
    EXPECT_DOUBLE_EQ(e->maxScaleFactor(), 1.25);
    e->setScaleFactor(2);
    e->setNeedsLayout();
    EXPECT_DOUBLE_EQ(e->scaleFactor(), 1.25);
    EXPECT_DOUBLE_EQ(e->combinedScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ(e->imageFitScale(), 8.0);
    EXPECT_EQ(e->imageScaledSize(), Size(2000, 1000));  // 200 x 100 at min(1.25 * 8, 10)
}

TEST_F(VorudOdazivLayoutTest, PhotoPlacementByTheShifts)
{
    // The photo stays 400 x 300, leaving 600 x 500 free, and each shift is the fraction of that
    // space before the photo. A shift of 0.333 gives 199.8: the frame drops the fraction to 199,
    // while the visible origin keeps it.
    struct Case {
        double h, v;
        Rect frame;
        Point visible;
    } cases[] = {
        {0.5, 0.5, {300, 250, 400, 300}, {300, 250}},
        {0, 0, {0, 0, 400, 300}, {0, 0}},
        {1, 1, {600, 500, 400, 300}, {600, 500}},
        {0.333, 0.25, {199, 125, 400, 300}, {199.8, 125}},
    };
    for (const auto& c : cases) {
        auto e = make(pixels(1000, 800));
        e->setImageFitScaleTag(3);
        e->setCGImage(photo(400, 300));  // its own master: never enlarged
        e->setHorizontalShift(c.h);
        e->setVerticalShift(c.v);
        EXPECT_EQ(e->imageFrame(), c.frame) << c.h << "," << c.v;
        EXPECT_NEAR(e->imageVisibleOrigin().x, c.visible.x, 1e-9);
        EXPECT_NEAR(e->imageVisibleOrigin().y, c.visible.y, 1e-9);
    }

    // Bands and an offset move the free space; the master's bounds use the content size.
    auto e = make(pixels(1000, 800));
    // Offset and band both count on two sides, so the inner area is 1000 - 20 - 80 by 800 - 20 -
    // 80. The photo's frame and the master's bounds end up 10 apart because only the former takes
    // the offset off the free space before halving it.
    e->setFrameOffset(10);
    addBand(*e, 40);
    e->setImageFitScaleTag(2);
    e->setMasterImageSize(Size(800, 600));
    e->setCGImage(photo(400, 300));
    e->setNeedsLayout();
    // Fit inside 900 x 700 (+2): min(902/400, 702/300) = 2.255, held to the master's 2.
    EXPECT_EQ(e->imageScaledSize(), Size(800, 600));
    EXPECT_EQ(e->imageFrame(), Rect(100, 100, 800, 600));  // (980 - 800 - 80) / 2 + 40 + 10
    EXPECT_EQ(e->masterImageSizeFitScale(), Size(800, 600));
    EXPECT_EQ(e->masterImageBounds(), Rect(110, 110, 800, 600));  // (1000 - 800 - 80) / 2 + 10 + 40

    // Without a photo there is no extent to divide by, so both conversions give the zero point
    // instead of a quotient.
    auto empty = make(pixels(1000, 800));
    EXPECT_EQ(empty->imageScaledSize(), Size(0, 0));
    EXPECT_TRUE(empty->imageFrame().isEmpty());
    EXPECT_EQ(empty->unitPointInPhotoForPoint(Point(5, 5)), Point(0, 0));
    EXPECT_EQ(empty->pointInPhotoForUnitPoint(Point(0.5, 0.5)), Point(0, 0));
}

TEST_F(VorudOdazivLayoutTest, BorderSumsStopAtTheFirstBandThePhotoShowsThrough)
{
    // Drawn insets add up to 10 + 20 + 30 = 60 on the left and 10 + 20 + 35 = 65 at the bottom;
    // the hidden band's 5 is left out. The opaque sums end before the glass band, so they hold
    // just the outer 10, even though the inner band is opaque again.
    auto e = make(pixels(1000, 800));
    FakeBorder& outer = addBand(*e, 10);
    FakeBorder& hidden = addBand(*e, 5);
    hidden.draws = false;
    FakeBorder& glass = addBand(*e, 20);
    glass.transparent = true;
    FakeBorder& inner = addBand(*e, 30);
    inner.bottom = 35;
    e->setNeedsLayout();

    EXPECT_EQ(e->borderOrigin(), Point(60, 65));
    EXPECT_EQ(e->borderTotalWidth(), 120);
    EXPECT_EQ(e->borderTotalHeight(), 125);
    EXPECT_EQ(e->borderFrame(), Rect(60, 65, 880, 675));
    EXPECT_EQ(e->borderOpaqueOrigin(), Point(10, 10));
    EXPECT_EQ(e->borderOpaqueTotalWidth(), 20);
    EXPECT_EQ(e->borderOpaqueTotalHeight(), 20);
    EXPECT_EQ(e->visibleImageBounds(), Rect(10, 10, 980, 780));
    EXPECT_TRUE(e->isBorderTransparent());
    EXPECT_FALSE(e->isZeroBorder());

    // No new layout is requested after this change, so the opaque sums have to follow the band's
    // present state.
    glass.outside = true;  // forced outside: the photo lies inside it too
    EXPECT_EQ(e->borderOpaqueTotalWidth(), 120);
    EXPECT_EQ(e->borderOpaqueOrigin(), Point(60, 65));

    // Layout: outermost first, each inside the previous band's inner rectangle.
    EXPECT_EQ(outer.frame, Rect(0, 0, 1000, 800));
    EXPECT_EQ(hidden.frame, Rect(10, 10, 980, 780));
    EXPECT_EQ(glass.frame, Rect(10, 10, 980, 780));  // a band that does not draw takes no room
    EXPECT_EQ(inner.frame, Rect(30, 30, 940, 740));
    EXPECT_EQ(e->borderFrameForBorder(1), inner.frame);

    // Anchor bounds count drawn bands from the innermost.
    EXPECT_EQ(*e->boundsRectForBorderAtIndex(0), e->frameRect());
    EXPECT_EQ(*e->boundsRectForBorderAtIndex(1), Rect(60, 65, 880, 675));
    EXPECT_EQ(*e->boundsRectForBorderAtIndex(2), Rect(30, 30, 940, 740));
    EXPECT_EQ(*e->boundsRectForBorderAtIndex(3), Rect(10, 10, 980, 780));
    EXPECT_EQ(*e->boundsRectForBorderAtIndex(5), Rect(10, 10, 980, 780));
    EXPECT_EQ(e->watermarkBoundsForBorderAtIndex(2), *e->boundsRectForBorderAtIndex(2));

    auto bare = make(pixels(1000, 800));
    EXPECT_TRUE(bare->isZeroBorder());
    // With no bands, the band frame is an empty rectangle, but the anchor bounds fall back to the
    // whole frame.
    EXPECT_EQ(bare->borderFrameForBorder(1), Rect());
    EXPECT_EQ(*bare->boundsRectForBorderAtIndex(3), bare->frameRect());
}

TEST_F(VorudOdazivLayoutTest, LayoutOfRealBands)
{
    // One uniform band, two nested bands, and a letterbox pair, against hand-computed rectangles.
    IFEngineChildFactory::setShared(nullptr);
    struct Band {
        qulonglong style;
        double thickness, top, bottom;
    };
    // Insets nest: 50 + 20 = 70 leaves 1000 - 140 by 800 - 140. The letterbox takes nothing from
    // the sides and ignores its thickness of 30; its bottom 40 becomes the origin's y, and 800 -
    // 60 - 40 = 700 is left.
    struct Case {
        const char* what;
        std::vector<Band> bands;
        std::vector<Rect> frames, inner;
        Point opaqueOrigin;
    } cases[] = {
        {"one band", {{IFBorder::kStyleUniform, 50, 50, 50}}, {{0, 0, 1000, 800}}, {{50, 50, 900, 700}}, {50, 50}},
        {"two bands",
         {{IFBorder::kStyleUniform, 50, 50, 50}, {IFBorder::kStyleUniform, 20, 20, 20}},
         {{0, 0, 1000, 800}, {50, 50, 900, 700}},
         {{50, 50, 900, 700}, {70, 70, 860, 660}},
         {70, 70}},
        {"letterbox", {{IFBorder::kStyleLetterbox, 30, 60, 40}}, {{0, 0, 1000, 800}}, {{0, 40, 1000, 700}}, {0, 40}},
    };
    for (const auto& c : cases) {
        // Built directly rather than with make(), which would pass in the fixture's fake child
        // factory.
        auto e = std::make_unique<VorudOdaziv>();
        e->setUseSoftwareRenderer(true);
        e->borderObjectArray().clear();
        for (const Band& b : c.bands) {
            auto band = IFBorder::makeForEngine(*e);
            band->setBorderStyle(b.style);
            band->setBorderThickness(b.thickness);
            band->setBorderTopThickness(b.top);
            band->setBorderBottomThickness(b.bottom);
            e->borderObjectArray().push_back(std::move(band));
        }
        e->setOutputDimension(pixels(1000, 800));
        e->setNeedsLayout();
        for (size_t i = 0; i < c.bands.size(); ++i) {
            auto& band = *e->borderObjectArray()[i];
            EXPECT_EQ(band.frameRect(), c.frames[i]) << c.what << " band " << i;
            EXPECT_EQ(band.internalFrameRect(), c.inner[i]) << c.what << " band " << i;
        }
        EXPECT_EQ(e->borderOpaqueOrigin(), c.opaqueOrigin) << c.what;
        EXPECT_EQ(*e->boundsRectForBorderAtIndex(1), c.inner.back()) << c.what;
    }
}

TEST_F(VorudOdazivLayoutTest, UnitPointConversions)
{
    const Rect r(10, 10, 101, 101);
    // 50.5 is rounded to 51 before the corner is added.
    EXPECT_EQ(VorudOdaziv::convertUnitPointToPoint(Point(0.5, 0.5), r), Point(61, 61));
    EXPECT_EQ(VorudOdaziv::convertUnitPointToPoint(Point(0, 1), r), Point(10, 111));
    // The way back does not round: (60.5 - 10) / 101 is exactly 0.5. Converting the rounded 61
    // back would give slightly more, so a round trip need not return the same unit point.
    EXPECT_EQ(VorudOdaziv::convertPointToUnitPoint(Point(60.5, 111), r), Point(0.5, 1));

    auto e = make(pixels(1000, 800));
    addBand(*e, 100);
    e->setNeedsLayout();
    // The band leaves (100, 100, 800, 600), whose middle is 100 + 400 by 100 + 300.
    EXPECT_EQ(e->convertUnitPointToPointForBorderAtIndex(Point(0.5, 0.5), 1), Point(500, 400));
    EXPECT_EQ(e->convertPointToUnitPointForBorderAtIndex(Point(100, 700), 1), Point(0, 1));

    e->setImageFitScaleTag(3);
    e->setCGImage(photo(400, 300));
    // The 400 x 300 photo is its own master and stays 1:1, centred in the area inside the band:
    // 100 + (800 - 400) / 2 = 300 and 100 + (600 - 300) / 2 = 250. The unit points below are
    // relative to this frame, for example (325 - 250) / 300 = 0.25.
    EXPECT_EQ(e->imageFrame(), Rect(300, 250, 400, 300));
    EXPECT_EQ(e->unitPointInPhotoForPoint(Point(500, 325)), Point(0.5, 0.25));
    EXPECT_EQ(e->pointInPhotoForUnitPoint(Point(0.25, 1)), Point(400, 550));
}

TEST_F(VorudOdazivLayoutTest, OutputScaleAndNewPhotosDirtyTheBandsCopies)
{
    auto e = make(pixels(1000, 800));
    FakeBorder& band = addBand(*e, 10);
    e->setCurrentOutputScale(1);  // unchanged: nothing
    EXPECT_EQ(band.effectsDirtied, 0);
    e->setCurrentOutputScale(0.5);
    EXPECT_EQ(band.effectsDirtied, 1);
    EXPECT_TRUE(e->scaledImageDirty());
    e->setCGImage(photo(40, 30));
    // One call came from the scale change, so taking the photo has to add at least two; a lower
    // bound leaves room for further ones.
    EXPECT_GE(band.effectsDirtied, 3);  // before and after taking the photo
}
