// The brush segment filter: its region, its stroke and its registration under both names.
#include <gtest/gtest.h>

#include "IFPaintBrushFilter.h"
#include "platform/ci/CiTestSupport.h"

#include <thread>

using foundation::Point;
using foundation::Rect;

namespace {

// Builds the filter through the registry by name, not by its constructor, so the tests that use it
// also exercise the registered entry. The inputs are set after the defaults are applied and
// replace them, so what is measured comes from the arguments and the white colour below.
std::unique_ptr<ci::Filter> brush(const Point& p1, const Point& p2, double width, double feather = 0, double opacity = 1)
{
    IFPaintBrushFilter::registerFilter();
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithNameAndDefaults(QStringLiteral("IFPaintBrushFilter"));
    filter->setValue(p1, QStringLiteral("inputPoint1"));
    filter->setValue(p2, QStringLiteral("inputPoint2"));
    filter->setValue(width, QStringLiteral("inputWidth"));
    filter->setValue(feather, QStringLiteral("inputFeather"));
    filter->setValue(opacity, QStringLiteral("inputOpacity"));
    filter->setValue(ci::Color(1, 1, 1, 1), QStringLiteral("inputColor"));
    return filter;
}

}  // namespace

TEST(IFPaintBrushFilter, RegionIsTheSegmentsBoxGrownByHalfTheWidth)
{
    // In the first row the ends span x 100 to 160 and y 80 to 100. Half the width, 50, is added on
    // each side, which gives x 50 to 210 and y 30 to 150. Swapping the ends changes nothing, and a
    // segment of no length still gives a square as wide as the brush.
    const struct {
        Point p1, p2;
        double width;
        Rect region;
    } cases[] = {
        {{100, 100}, {160, 80}, 100, {50, 30, 160, 120}},
        {{160, 80}, {100, 100}, 100, {50, 30, 160, 120}},
        {{40, 40}, {40, 40}, 30, {25, 25, 30, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IFPaintBrushFilter::regionOfSegment(c.p1, c.p2, c.width), c.region);
        EXPECT_EQ(brush(c.p1, c.p2, c.width)->outputImage().extent(), c.region);
    }
    EXPECT_TRUE(brush({10, 10}, {10, 10}, 0)->outputImage().extent().isEmpty());
}

TEST(IFPaintBrushFilter, StrokeIsACapsuleAtTheOpacityWithASoftenedEdge)
{
    const ci::Image hard = brush({100, 100}, {160, 80}, 100, 0, 0.5)->outputImage();
    EXPECT_NEAR(citest::samplePixel(hard, 130, 90).a, 0.5, 0.002);       // on the segment
    // This pixel lies beyond the first end, 45 from it, and the radius is 50.
    EXPECT_NEAR(citest::samplePixel(hard, 100, 145).a, 0.5, 0.002);      // inside a round end
    // The nearest point of the segment is its first end, about 83 away.
    EXPECT_EQ(citest::samplePixel(hard, 52, 32).a, 0);                   // the region's corner, off the capsule
    EXPECT_NEAR(citest::samplePixel(hard, 130, 90).r, 0.5, 0.002);       // premultiplied white

    const ci::Image soft = brush({100, 100}, {160, 80}, 100, 1, 1)->outputImage();
    // The two samples lie 10 and 40 from the first end. Only their order is checked, so the exact
    // falloff curve may change.
    const double nearSegment = citest::samplePixel(soft, 100, 110).a;
    const double nearEdge = citest::samplePixel(soft, 100, 140).a;
    EXPECT_GT(nearSegment, nearEdge);
    EXPECT_GT(nearEdge, 0);
    EXPECT_LT(nearSegment, 1);
}

TEST(IFPaintBrushFilter, RegistryGivesTheSameClassUnderBothNamesFromAnyThread)
{
    std::vector<std::thread> threads;
    // Ints rather than bools: std::vector<bool> packs its elements into shared bits, so threads
    // writing neighbouring elements would race.
    std::vector<int> made(6, 0);
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&made, i] {
            // Each thread registers for itself, so registration may run several times at once.
            IFPaintBrushFilter::registerFilter();
            std::unique_ptr<ci::Filter> filter =
                ci::Filter::filterWithName(i % 2 ? QStringLiteral("IFPaintBrush") : QStringLiteral("IFPaintBrushFilter"));
            // The cast of a null pointer is null, so a failed lookup leaves 0 here instead of
            // crashing the thread.
            made[i] = dynamic_cast<IFPaintBrushFilter*>(filter.get()) != nullptr;
        });
    // The results may be read only after every thread has been joined.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made, std::vector<int>(made.size(), 1));
    EXPECT_TRUE(ci::Filter::filterNames().contains(QStringLiteral("IFPaintBrush")));

    const QVariantMap attributes = ci::Filter::filterWithName(QStringLiteral("IFPaintBrush"))->attributes();
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterDisplayName).toString(), QStringLiteral("Paint Brush"));
    EXPECT_EQ(attributes.value("inputColor").toMap().value(ci::Filter::kAttributeDefault).value<ci::Color>(),
              ci::Color(0, 0, 0, 1));
    EXPECT_EQ(attributes.value("inputWidth").toMap().value(ci::Filter::kAttributeSliderMax).toDouble(), 1);
    EXPECT_EQ(attributes.value("inputFeather").toMap().value(ci::Filter::kAttributeDefault).toDouble(), 1);
}
