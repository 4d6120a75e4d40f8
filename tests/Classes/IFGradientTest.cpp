/*
 * Tests a gradient's colour stops and the drawable gradient built from them, then its geometry and
 * its stored form. Colours and locations are separate lists that can differ in length, so several
 * tests check that they stay paired when one is short, reversed or partly hidden. A change such as
 * reversing marks the gradient dirty, and CGGradient() rebuilds it on the next call. Stored
 * numbers are floats, so some expected values are narrowed in the same way before comparing.
 */
#include "AttributeTableChecks.h"
#include "BorderTestSupport.h"
#include "IFBorder.h"
#include "IFGradient.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;

namespace {

gfx::Color rgb(double r, double g, double b) { return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, 1}); }

std::vector<double> firstComponents(const std::vector<gfx::Color>& colors)
{
    std::vector<double> result;
    for (const gfx::Color& c : colors)
        result.push_back(c.components()[0]);
    return result;
}

TEST(IFGradient, SwitchingOnAddsDefaultStops)
{
    // A band's gradient starts with the band colour and gains grey 0.8.
    FakeBorderEngine engine;
    IFBorder band(&engine);
    // The band's gradient does not follow this later change: its first stop stays white instead of
    // 0.1, 0.2, 0.3.
    band.setBorderColor(rgb(0.1, 0.2, 0.3));
    IFGradient& fromBand = band.borderGradient();
    fromBand.setDrawGradient(true);
    ASSERT_EQ(fromBand.numberOfColorStops(), 2u);
    EXPECT_EQ(fromBand.gradientLocationArray(), (std::vector<double>{0, 1}));
    EXPECT_EQ(fromBand.gradientColorArray()[0].components(), (std::vector<double>{1, 1, 1, 1}));  // colour at creation
    EXPECT_NEAR(fromBand.gradientColorArray()[1].components()[0], 0.8, 1e-4);

    IFGradient empty;
    empty.setDrawGradient(true);
    ASSERT_EQ(empty.numberOfColorStops(), 2u);
    EXPECT_NEAR(empty.gradientColorArray()[0].components()[0], 0.2, 1e-4);
    EXPECT_NEAR(empty.gradientColorArray()[1].components()[0], 0.8, 1e-4);
    EXPECT_EQ(empty.gradientColorArray()[0].components()[3], 1.0);

    // One stored location keeps its place and gains 1.0.
    IFGradient one;
    // The location goes in as a float, so it comes back as about 0.30000001 and must be compared
    // with double(0.3f), not 0.3.
    one.setAttributes({{kIFAttributeGradientLocations, QVariantList{0.3f}}});
    one.setDrawGradient(true);
    EXPECT_EQ(one.gradientLocationArray(), (std::vector<double>{double(0.3f), 1.0}));
}

TEST(IFGradient, DrawingGradientAndReverse)
{
    IFGradient gradient;
    gradient.setGradient({{0.0, QColor::fromRgbF(1, 0, 0)}, {0.2, QColor::fromRgbF(0.5f, 0, 0)}, {1.0, QColor::fromRgbF(0, 0, 0)}});
    EXPECT_EQ(gradient.activeColorStopCount(), 3u);
    const gfx::Gradient& forward = gradient.CGGradient();
    EXPECT_EQ(forward.locations(), (std::vector<double>{0, double(0.2f), 1}));
    // QColor keeps 16 bits per channel, so 0.5 reads back as about 0.500008; the expected value
    // takes the same path.
    EXPECT_EQ(firstComponents(forward.colors()), (std::vector<double>{1, QColor::fromRgbF(0.5f, 0, 0).redF(), 0}));

    gradient.setGradientReversed(true);
    EXPECT_TRUE(gradient.isGradientDirty());
    // Reversing turns each location into 1 minus itself and takes the stops backwards so that
    // locations still rise: 0, 0.2, 1 become 0, 0.8, 1, and the reds 1, 0.5, 0 become 0, 0.5, 1.
    const gfx::Gradient& reversed = gradient.CGGradient();
    EXPECT_FALSE(gradient.isGradientDirty());
    ASSERT_EQ(reversed.locations().size(), 3u);
    EXPECT_DOUBLE_EQ(reversed.locations()[0], 0);
    EXPECT_DOUBLE_EQ(reversed.locations()[1], 1 - double(0.2f));
    EXPECT_DOUBLE_EQ(reversed.locations()[2], 1);
    EXPECT_EQ(firstComponents(reversed.colors()), (std::vector<double>{0, QColor::fromRgbF(0.5f, 0, 0).redF(), 1}));

    // No stored locations: the first two stops sit at 0 and 1.
    IFGradient bare;
    bare.setGradientCGColor(rgb(1, 0, 0), 0);
    bare.setGradientCGColor(rgb(0, 0, 0), 1);
    EXPECT_EQ(bare.CGGradient().locations(), (std::vector<double>{0, 1}));
    bare.setGradientReversed(true);
    EXPECT_EQ(firstComponents(bare.CGGradient().colors()), (std::vector<double>{0, 1}));
}

TEST(IFGradient, NeverReadsPastTheLocationList)
{
    IFGradient gradient;
    gradient.setGradient({{0.0, Qt::red}, {1.0, Qt::blue}});
    gradient.setGradientEnabledColor2(true);  // a third colour, with no location stored for it
    EXPECT_EQ(gradient.activeColorStopCount(), 3u);
    EXPECT_EQ(gradient.gradientLocationArray().size(), 2u);
    // Three colours are active but only two have locations, so the drawn gradient ends at two.
    // Both directions are tried because a loop counting three colours would ask for location index
    // 2 either way.
    for (bool reversed : {false, true}) {
        gradient.setGradientReversed(reversed);
        const gfx::Gradient& drawn = gradient.CGGradient();
        EXPECT_EQ(drawn.colors().size(), drawn.locations().size());
        EXPECT_EQ(drawn.locations(), (std::vector<double>{0, 1}));
    }
}

TEST(IFGradient, ThirdColourSwitch)
{
    IFGradient gradient;
    gradient.setDrawGradient(true);
    QSignalSpy switched(&gradient, &IFGradient::gradientEnabledColor2Changed);
    EXPECT_FALSE(gradient.gradientEnabledColor2());

    gradient.setGradientEnabledColor2(true);
    EXPECT_TRUE(gradient.gradientEnabledColor2());
    ASSERT_EQ(gradient.numberOfColorStops(), 3u);
    EXPECT_EQ(gradient.gradientColorArray()[2].components(), (std::vector<double>{0, 0, 0, 1}));

    gradient.setGradientEnabledColor2(false);
    EXPECT_FALSE(gradient.gradientEnabledColor2());
    EXPECT_EQ(gradient.numberOfColorStops(), 3u);  // kept in the list
    EXPECT_EQ(gradient.activeColorStopCount(), 2u);
    // Only active colours are written: the list still holds three, but the hidden one is left out
    // and would not survive being stored and read back.
    EXPECT_EQ(gradient.attributes().value(kIFAttributeGradientColors).toList().size(), 2);

    // Green tells the kept colour from the default third colour, which is black and has 0 in this
    // channel.
    gradient.setGradientCGColor(rgb(0, 1, 0), 2);  // recolour the hidden colour, then show it again
    gradient.setGradientEnabledColor2(false);
    gradient.setGradientEnabledColor2(true);
    EXPECT_EQ(gradient.numberOfColorStops(), 3u);
    EXPECT_EQ(gradient.gradientColorArray()[2].components()[1], 1.0);
    // The switch has been set four times since the spy was attached, the repeated false among
    // them, and the count matches.
    EXPECT_EQ(switched.count(), 4);

    // The same switch by key.
    gradient.setValueForKey("gradientEnabledColor2", false);
    EXPECT_EQ(gradient.valueForKey("gradientEnabledColor2").toBool(), false);
}

TEST(IFGradient, ColoursByIndexAndKey)
{
    IFGradient gradient;
    // An empty list still gives colours to show: grey 0.8 for index 1 and black for the other two
    // indexes asked for. The CGColor getter gives no colour instead.
    EXPECT_NEAR(gradient.gradientNSColorAtIndex(1).redF(), 0.8, 1e-3);  // past the end
    EXPECT_EQ(gradient.gradientNSColorAtIndex(0), QColor(Qt::black));
    EXPECT_EQ(gradient.gradientNSColorAtIndex(5), QColor(Qt::black));
    EXPECT_FALSE(gradient.gradientCGColorAtIndex(0));

    {
        LogCapture log;
        gradient.setGradientCGColor(std::nullopt, 4);
        ASSERT_EQ(LogCapture::lines().size(), 1);
        EXPECT_TRUE(LogCapture::lines()[0].startsWith("IFGradient.setGradientColor: color is nil at index 4"));
        EXPECT_EQ(gradient.numberOfColorStops(), 0u);
    }

    QSignalSpy attributes(&gradient, &IFGradient::gradientAttributesChanged);
    // Index 7 in an empty list lands at index 0, so the next line replaces this colour and the
    // count stays 1.
    gradient.setValueForKey("gradientNSColor7", QColor(Qt::red));  // past the end: appended
    gradient.setValueForKey("gradientNSColor0", QColor(Qt::blue));  // replaces
    EXPECT_EQ(gradient.numberOfColorStops(), 1u);
    EXPECT_EQ(gradient.valueForKey("gradientNSColor0").value<QColor>(), QColor(Qt::blue));
    EXPECT_GE(attributes.count(), 2);
    gradient.setValueForKey("gradientAngle", 30.0);
    EXPECT_EQ(gradient.gradientAngle(), 30);
}

TEST(IFGradient, PlatformGradientPairsLocationsWithColours)
{
    IFGradient gradient;
    gradient.setGradientCGColor(rgb(1, 0, 0), 0);
    gradient.setGradientCGColor(rgb(0, 1, 0), 1);
    gradient.setGradientCGColor(rgb(0, 0, 1), 2);
    // These attributes replace the three colours set above. Channels left out of a colour read as
    // 0, so the second entry is pure green. With two locations for three colours, blue gets no
    // stop.
    gradient.setAttributes({{kIFAttributeGradientLocations, QVariantList{0.0f, 0.5f}},
                            {kIFAttributeGradientColors, QVariantList{QVariantMap{{"Red", 1.0f}, {"Alpha", 1.0f}},
                                                                        QVariantMap{{"Green", 1.0f}, {"Alpha", 1.0f}},
                                                                        QVariantMap{{"Blue", 1.0f}, {"Alpha", 1.0f}}}}});
    const QGradientStops stops = gradient.gradient();
    ASSERT_EQ(stops.size(), 2);  // one stop per location that has a colour
    EXPECT_EQ(stops[1].first, 0.5);
    EXPECT_EQ(stops[1].second, QColor::fromRgbF(0, 1, 0));
}

TEST(IFGradient, EndPoints)
{
    struct Case {
        double angle;
        Rect rect;
        Point start, end;
    };
    // Angle 45: the corner (200, 100) projected onto the 45-degree line through the centre.
    const double d = std::cos((45 - 63.43494882292201) * M_PI / 180) * std::hypot(100, 50) * M_SQRT1_2;
    // Angles run clockwise from straight up, with y upwards, and the start lies on the side the
    // angle points to. For 45 degrees, the centre-to-corner length 111.8 times cos(18.43) gives
    // 106.07 along the line, and times 0.7071 gives d = 75. The line then runs from (175, 125) to
    // (25, -25), beyond the rectangle. The last row moves the origin as well: its centre is (35,
    // 35).
    const Case cases[] = {
        {0, Rect(0, 0, 200, 100), {100, 100}, {100, 0}},
        {90, Rect(0, 0, 200, 100), {200, 50}, {0, 50}},
        {180, Rect(0, 0, 200, 100), {100, 0}, {100, 100}},
        {270, Rect(0, 0, 200, 100), {0, 50}, {200, 50}},
        {-90, Rect(0, 0, 200, 100), {0, 50}, {200, 50}},
        {45, Rect(0, 0, 200, 100), {100 + d, 50 + d}, {100 - d, 50 - d}},
        {63.43494882292201, Rect(0, 0, 200, 100), {200, 100}, {0, 0}},  // pointing at a corner reaches it
        {90, Rect(10, 20, 50, 30), {60, 35}, {10, 35}},
    };
    IFGradient gradient;
    for (const Case& c : cases) {
        gradient.setGradientAngle(c.angle);
        Point start, end;
        gradient.gradientPointsForRect(c.rect, &start, &end);
        EXPECT_NEAR(start.x, c.start.x, 1e-9) << c.angle;
        EXPECT_NEAR(start.y, c.start.y, 1e-9) << c.angle;
        EXPECT_NEAR(end.x, c.end.x, 1e-9) << c.angle;
        EXPECT_NEAR(end.y, c.end.y, 1e-9) << c.angle;
    }
    Point only;
    gradient.gradientPointsForRect(Rect(0, 0, 10, 10), &only, nullptr);  // either output may be left out
}

TEST(IFGradient, AngleBetweenPoints)
{
    struct Case {
        Point q;
        double bearing;
    };
    // Bearings are in radians, unlike the gradient angle in degrees, and run clockwise from up
    // without going negative: the point to the left gives 3 pi / 2, not -pi / 2.
    const Case cases[] = {{{1, 0}, M_PI / 2}, {{0, -1}, M_PI}, {{-1, 0}, 3 * M_PI / 2}, {{0, 1}, 0}, {{1, 1}, M_PI / 4}, {{-1, -1}, 5 * M_PI / 4}};
    for (const Case& c : cases)
        EXPECT_NEAR(IFGradient::angleFromPointToPoint(Point(0, 0), c.q), c.bearing, 1e-12) << c.q.x << "," << c.q.y;
}

TEST(IFGradient, Dictionary)
{
    IFGradient gradient;
    gradient.setDrawGradient(true);
    gradient.setGradientType(2);
    gradient.setGradientAngle(33.3);
    gradient.setGradientReversed(true);
    const QVariantMap written = gradient.attributes();
    EXPECT_EQ(written.value(kIFAttributeGradientType).typeId(), QMetaType::Float);
    EXPECT_EQ(written.value(kIFAttributeGradientColors).toList().size(), 2);
    EXPECT_EQ(written.value(kIFAttributeGradientLocations).toList().size(), 2);

    IFGradient copy;
    copy.setAttributes(written);
    EXPECT_EQ(copy.attributes(), written);
    EXPECT_EQ(copy.gradientType(), 2u);
    EXPECT_FLOAT_EQ(float(copy.gradientAngle()), 33.3f);

    // A stored type of 1.0 reads back as 1; absent "reversed" means not reversed; no locations are
    // written for an empty list; colours that are not dictionaries are skipped.
    IFGradient other;
    // Switched on first, so that reading false below shows that a missing key resets it rather
    // than leaving it alone.
    other.setGradientReversed(true);
    other.setAttributes({{kIFAttributeGradientType, 1.0f},
                         {kIFAttributeGradientColors, QVariantList{QString("red"), QVariantMap{{"Red", 1.0f}, {"Alpha", 1.0f}}}}});
    EXPECT_EQ(other.gradientType(), 1u);
    EXPECT_FALSE(other.gradientReversed());
    EXPECT_EQ(other.numberOfColorStops(), 1u);
    EXPECT_FALSE(other.attributes().contains(kIFAttributeGradientLocations));

    // Colours are read as one change of the platform gradient.
    QSignalSpy changed(&copy, &IFGradient::gradientChanged);
    // The dictionary holds two colours, and copy already has these values; one read must still
    // give one signal, neither none nor one per colour.
    copy.setAttributes(written);
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace

TEST(IFGradient, TheTableDrivesTheDictionary)
{
    attributetable::Subject<IFGradient> subject;
    subject.make = [] { return std::make_unique<IFGradient>(); };
    // Switching drawing on also adds the default stops, so the changed gradient has colours and
    // locations to write, not just plain values.
    subject.change = [](IFGradient& g) {
        g.setDrawGradient(true);
        g.setGradientType(2);
        g.setGradientAngle(33.3);
        g.setGradientReversed(true);
    };
    attributetable::expectTableDrivesAttributes(IFGradient::attributeTable(), subject);
}
