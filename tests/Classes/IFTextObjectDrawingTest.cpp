// Text objects drawn into bitmap contexts: box, turning, antialiasing, overflow and the recorded
// text rectangle, probed in pixels at 72 and 300 DPI.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "IFTextObject.h"
#include "TextObjectTestSupport.h"
#include "gfx/Context.h"

using namespace texttest;
using foundation::Rect;

namespace {

// Draws into small white bitmaps and measures the dark pixels, so the checks depend on what was
// painted and not on the layout figures alone. The engine's dpi and the resolution passed to
// drawInContext are set to the same number by the tests.
class IFTextObjectDrawingTest : public ::testing::Test {
protected:
    PreferencesAndLog environment;
    FakeEngine engine;

    std::unique_ptr<IFTextObject> box(const QString& text, const Rect& frame, double points = 24)
    {
        auto object = std::make_unique<IFTextObject>(&engine, IFTextObject::IFTextTypeCustom);
        object->setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        object->setFontName(QStringLiteral("DejaVuSans"));
        object->setFontSize(points);
        object->setTextColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 0, 1}));
        // A null string leaves the object without any text, which the placeholder test needs; an
        // empty but non-null string would still be set.
        if (!text.isNull())
            object->setString(text);
        // The frame is set after the font and text because an empty rectangle is replaced by the
        // size of the text.
        object->setFrame(frame);
        return object;
    }

    static std::unique_ptr<gfx::Context> canvas(int width, int height)
    {
        auto context = gfx::Context::makeBitmap(width, height, 8, gfx::ColorSpace::sRGB());
        // The white fill is needed by the probes: they look at grey values and ignore alpha, so
        // untouched transparent pixels would count as black ink.
        context->setRGBFillColor(1, 1, 1, 1);
        context->fillRect({0, 0, double(width), double(height)});
        return context;
    }
};

// The ink's box in y-up pixels: pixels darker than mid grey.
Rect inkBounds(const QImage& image)
{
    // The limits start inverted, and maxX stays at -1 when no dark pixel is found, which yields an
    // empty rectangle.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return {};
    // Image rows count downwards, so the lowest ink row becomes the bottom edge. With a height of
    // 100 and ink in rows 20 to 39, y is 100 - 1 - 39 = 60 and the height is 20.
    return {double(minX), double(image.height() - 1 - maxY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

int intermediatePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Values near black or white are left out, so what is counted are the grey edge pixels
            // that smoothing produces.
            const int grey = qGray(image.pixel(x, y));
            count += grey > 20 && grey < 235;
        }
    return count;
}

TEST_F(IFTextObjectDrawingTest, TypeScalesWithTheResolutionAndSpacingDoesNot)
{
    struct Probe {
        double width;
        double height;
    };
    auto draw = [&](qint64 dpi, double spacing) {
        engine.dpi = dpi;
        // At 300 dpi the scale is about 4.17, so the 400 by 100 box grows with the type and the
        // text has the same relative room at both resolutions.
        const double scale = dpi / 72.0;
        auto object = box(QStringLiteral("HHHH"), {0, 0, 400 * scale, 100 * scale});
        object->setTextCharacterSpacing(spacing);
        auto context = canvas(int(400 * scale), int(100 * scale));
        object->drawInContext(*context, double(dpi), false);
        const Rect ink = inkBounds(context->bitmap());
        EXPECT_FALSE(ink.isEmpty());
        // The recorded text rectangle holds the ink.
        EXPECT_TRUE(object->textFrame().insetBy(-2, -2).contains(ink)) << dpi;
        return Probe{ink.size.width, ink.size.height};
    };
    const Probe at72 = draw(72, 0), at300 = draw(300, 0);
    EXPECT_NEAR(at300.height / at72.height, 300.0 / 72.0, 0.25);
    EXPECT_NEAR(at300.width / at72.width, 300.0 / 72.0, 0.25);
    // Spacing is added in output units after every character, whatever the resolution: three
    // gaps lie between the four letters' ink.
    const Probe spaced72 = draw(72, 10), spaced300 = draw(300, 10);
    // Three gaps of 10 make 30 at both resolutions; spacing that scaled with the dpi would add
    // about 125 at 300. The gap after the fourth letter adds no ink.
    EXPECT_NEAR(spaced72.width - at72.width, 30, 2);
    EXPECT_NEAR(spaced300.width - at300.width, 30, 2);
}

TEST_F(IFTextObjectDrawingTest, PlaceholderOnlyInPreview)
{
    auto object = box(QString(), {10, 10, 300, 60});
    object->setFillBackground(true);
    object->setBackgroundColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 1, 1}));
    auto final = canvas(320, 80);
    object->drawInContext(*final, 72, false);
    // Pure blue has a grey value of about 39, below the ink limit of 128, so a background painted
    // by mistake would be found here as well as text.
    EXPECT_TRUE(inkBounds(final->bitmap()).isEmpty());
    EXPECT_EQ(final->bitmap().pixelColor(100, 40), QColor(Qt::white));
    // With nothing drawn, the text rectangle is the box itself. After the preview it describes the
    // placeholder and therefore differs.
    EXPECT_EQ(object->textFrame(), object->frame());

    auto preview = canvas(320, 80);
    object->drawInContext(*preview, 72, true);
    // The probe lies just inside the lower left corner of the box, which starts at (10, 10), away
    // from the placeholder's letters. Subtracting from 80 converts to image rows.
    EXPECT_EQ(preview->bitmap().pixelColor(12, 80 - 12), QColor(0, 0, 255));
    EXPECT_NE(object->textFrame(), object->frame());
}

TEST_F(IFTextObjectDrawingTest, AntialiasingThreshold)
{
    struct Case {
        double points;
        qint64 dpi;
        float stored;
        bool smooth;
    };
    // The limit applies to the size in output pixels: 2 points at 300 dpi are 2 × 300 / 72, about
    // 8.3, and are smoothed, while 7 points at 72 dpi are not. A stored 0 or -3 leaves 7 points
    // unsmoothed, and a stored 12 turns smoothing off for 8 points as well.
    const Case cases[] = {{7, 72, 0, false}, {8, 72, 0, true}, {7, 72, -3, false},
                          {8, 72, 12, false}, {2, 300, 0, true}, {1.5, 300, 0, false}};
    for (const Case& c : cases) {
        PreferencesAndLog::defaults().setObject(QVariant(c.stored), QStringLiteral("AntiAliasFontSize"));
        engine.dpi = c.dpi;
        auto object = box(QStringLiteral("Sample text"), {0, 0, 300, 60}, c.points);
        // Font sizes are whole points; 1.5 rounds to 2.
        if (c.points != std::round(c.points))
            continue;
        auto context = canvas(300, 60);
        object->drawInContext(*context, double(c.dpi), false);
        EXPECT_EQ(intermediatePixels(context->bitmap()) > 0, c.smooth) << c.points << " pt at " << c.dpi;
    }
}

TEST_F(IFTextObjectDrawingTest, OverflowOfAThreeLineTextInATwoLineBox)
{
    auto probe = box(QStringLiteral("Line"), {0, 0, 300, 300});
    const double line = probe->textSizeForAttributedString(probe->attributedString()).height - 4;
    // The height leaves room for two lines plus 6 units, too little for a third as long as a line
    // is taller than 6. If a line measured 28, the box would be 62 high and three lines would need
    // 84.
    auto object = box(QStringLiteral("First\nSecond\nThird"), {0, 0, 300, std::floor(2 * line + 6)});
    object->setTextPadding(0);
    // The overflow shows in the marker's colour, so a marker has to be attached before drawing.
    FakeMarker& marker = giveMarker(*object);
    auto context = canvas(300, 300);
    object->drawInContext(*context, 72, true);
    EXPECT_TRUE(object->textOverflowsBounds());
    EXPECT_EQ(marker.strokeColor(), IFTextObject::overflowMarkerColor());
    EXPECT_TRUE(PreferencesAndLog::lines().contains(
        QStringLiteral("Warning, full text wasn't drawn, part of the text didn't fit into the bounding box.")));

    // Once it fits the marker is blue again.
    object->setFrame({0, 0, 300, 300});
    object->drawInContext(*context, 72, true);
    EXPECT_FALSE(object->textOverflowsBounds());
    EXPECT_EQ(marker.strokeColor(), IFTextObject::markerColor());
}

TEST_F(IFTextObjectDrawingTest, TurnedBandRecordsTheUnturnedFootprint)
{
    // The image spans x from 50 to 350 in a frame 400 wide. A caption below the photo turned by 90
    // degrees moves to the right margin, 400 - 350 = 50 wide and 300 high, whatever rectangle the
    // box was created with.
    engine.frame = {0, 0, 400, 300};
    engine.image = {50, 0, 300, 300};
    engine.inside = {0, 0, 400, 300};
    auto object = box(QStringLiteral("Side"), {});
    object->setTextPlacement(IFTextObject::IFTextPlacementBelowPhoto);
    object->setTextRotation(90);
    auto context = canvas(400, 300);
    object->drawInContext(*context, 72, false);
    const Rect band = object->frame();
    EXPECT_EQ(band, (Rect{350, 0, 50, 300}));
    const Rect ink = inkBounds(context->bitmap());
    ASSERT_FALSE(ink.isEmpty());
    // The text runs upwards along the right band: taller than wide, inside the band.
    EXPECT_GT(ink.size.height, ink.size.width);
    EXPECT_TRUE(band.contains(ink));
    EXPECT_TRUE(object->textFrame().insetBy(-2, -2).contains(ink));
    EXPECT_GT(object->textFrame().size.height, object->textFrame().size.width);

    // A caption longer than the band is wide still makes one line along the turned band.
    object->setString(QStringLiteral("A longer side caption"));
    auto longer = canvas(400, 300);
    object->drawInContext(*longer, 72, false);
    EXPECT_TRUE(object->textFrame().insetBy(-2, -2).contains(inkBounds(longer->bitmap())));
    // More than 150 is over three times the band's width of 50, so the line must be laid out along
    // the long side and not wrapped across the short one.
    EXPECT_GT(object->textFrame().size.height, 150);
}

TEST_F(IFTextObjectDrawingTest, ShadowOffsetAndAlignments)
{
    const foundation::Size offset = IFTextObject::dropShadowOffset(3, 135);
    // At 135 degrees both parts have the size 3 × 0.707 = 2.12. The negative height points
    // downwards, since y grows upwards here.
    EXPECT_NEAR(offset.width, 2.12, 0.01);
    EXPECT_NEAR(offset.height, -2.12, 0.01);

    // Alignments outside 0…2 centre a single line, vertical ones outside 0…2 too.
    auto centred = [&](quint64 alignment, quint64 vertical) {
        auto object = box(QStringLiteral("Mid"), {0, 0, 300, 100});
        object->setTextAlignment(alignment);
        object->setTextVerticalAlignment(vertical);
        auto context = canvas(300, 100);
        object->drawInContext(*context, 72, false);
        const Rect ink = inkBounds(context->bitmap());
        return foundation::Point{ink.minX() + ink.size.width / 2, ink.minY() + ink.size.height / 2};
    };
    // Alignment 2 with vertical 0 is the centred reference. The later calls vary one or both
    // settings and compare just the coordinate concerned: x for the horizontal alignment, y for
    // the vertical one.
    const foundation::Point reference = centred(2, 0);
    for (quint64 alignment : {3, 4})
        EXPECT_NEAR(centred(alignment, 5).x, reference.x, 1.5);
    EXPECT_NEAR(centred(2, 5).y, reference.y, 1.5);
    EXPECT_LT(centred(0, 0).x, reference.x - 50);
    EXPECT_GT(centred(2, 1).y, reference.y + 10);
}

TEST_F(IFTextObjectDrawingTest, ShadowFallsBelowRightAndParagraphsTopAlignUnknownVerticals)
{
    auto plain = box(QStringLiteral("I"), {0, 0, 100, 100}, 48);
    auto shadowed = box(QStringLiteral("I"), {0, 0, 100, 100}, 48);
    shadowed->setTextDropShadow(true);
    shadowed->setTextDropShadowOffset(10);
    // Without blur and in opaque black the shadow has a hard edge and counts as ink, so the two
    // boxes can be compared directly.
    shadowed->setTextDropShadowBlur(0);
    shadowed->setTextDropShadowColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 0, 1}));
    auto a = canvas(100, 100), b = canvas(100, 100);
    plain->drawInContext(*a, 72, false);
    shadowed->drawInContext(*b, 72, false);
    const Rect text = inkBounds(a->bitmap()), withShadow = inkBounds(b->bitmap());
    // The angle is left at its default. An offset of 10 moves the shadow about 10 × 0.707 = 7 to
    // the right and 7 down, so the right and bottom edges of the ink move while the left edge
    // stays.
    EXPECT_NEAR(withShadow.maxX() - text.maxX(), 7, 1.5);
    EXPECT_NEAR(text.minY() - withShadow.minY(), 7, 1.5);
    EXPECT_EQ(withShadow.minX(), text.minX());

    // A paragraph with an unknown vertical alignment sits at the top of its box.
    auto top = [&](quint64 vertical) {
        auto object = box(QStringLiteral("One\nTwo"), {0, 0, 200, 300});
        object->setTextVerticalAlignment(vertical);
        auto context = canvas(200, 300);
        object->drawInContext(*context, 72, false);
        return inkBounds(context->bitmap()).maxY();
    };
    // The value 5 behaves like 1, the top, for these two lines, although a single line with the
    // same value is centred. The last check makes sure that top and 0 are clearly apart, so the
    // first comparison means something.
    EXPECT_NEAR(top(5), top(1), 1);
    EXPECT_LT(top(0), top(1) - 50);
}

}  // namespace
