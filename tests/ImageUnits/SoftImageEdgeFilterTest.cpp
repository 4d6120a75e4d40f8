/*
 * Checks the filter that makes a picture transparent outside a rectangle and fades it in over a
 * given radius inside the edges. A white picture is used, so a pixel's alpha shows the fade and
 * its colour shows whether the result is premultiplied. The tests go from registration under
 * contention, through the declared attributes, to rendered pixels along one row.
 */
#include "SoftImageEdgeFilter.h"

#include "platform/ci/CiTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using foundation::Rect;

namespace {

std::unique_ptr<ci::Filter> makeFilter()
{
    // Called before every creation, from several threads in the first test, so repeated and
    // concurrent registration must be harmless.
    SoftImageEdgeFilter::registerFilter();
    // Creates the filter without applying defaults, so the inputs really are unset. The first case
    // of the fade test depends on this to show that the filter falls back to its declared defaults
    // by itself.
    return ci::Filter::filterWithName(QStringLiteral("SoftImageEdgeFilter"));
}

const ci::Image& whitePicture()
{
    static const ci::Image picture(citest::solidPicture(200, 160, QColor(255, 255, 255)));
    return picture;
}

}  // namespace

TEST(SoftImageEdgeFilter, TheRegistryAnswersItsClassNameFromAnyThread)
{
    // First creations race on several threads; every one gets the filter with its kernel.
    std::vector<std::thread> threads;
    // Uses int elements because threads may write separate ints at the same time, which the packed
    // bits of std::vector<bool> do not allow.
    std::vector<int> made(6, 0);
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&made, i] {
            std::unique_ptr<ci::Filter> filter = makeFilter();
            // Yields 1 only if the filter has the right class and its kernel is available as well.
            made[i] = dynamic_cast<SoftImageEdgeFilter*>(filter.get()) != nullptr && SoftImageEdgeFilter::softImageEdgeKernel();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made, std::vector<int>(made.size(), 1));
    EXPECT_TRUE(ci::Filter::filterNames().contains(QStringLiteral("SoftImageEdgeFilter")));
}

TEST(SoftImageEdgeFilter, AttributesAndDefaults)
{
    std::unique_ptr<ci::Filter> filter = makeFilter();
    ASSERT_TRUE(filter);
    const QVariantMap attributes = filter->attributes();
    const QVariantMap rectangle = attributes.value("inputRectangle").toMap();
    const QVariantMap radius = attributes.value("inputRadius").toMap();
    // These numbers have to agree with the first case of the fade test, which leaves the inputs
    // unset and expects this rectangle and radius.
    EXPECT_EQ(rectangle.value(ci::Filter::kAttributeDefault).value<ci::Vector>(), (ci::Vector{10, 10, 100, 100}));
    EXPECT_EQ(rectangle.value(ci::Filter::kAttributeType).toString(), "CIAttributeTypeRectangle");
    EXPECT_EQ(radius.value(ci::Filter::kAttributeDefault).toDouble(), 10);
    EXPECT_EQ(radius.value(ci::Filter::kAttributeSliderMin).toDouble(), 0);
    EXPECT_EQ(radius.value(ci::Filter::kAttributeSliderMax).toDouble(), 500);
    EXPECT_EQ(radius.value(ci::Filter::kAttributeIdentity).toDouble(), 0);
    EXPECT_EQ(radius.value(ci::Filter::kAttributeType).toString(), "CIAttributeTypeScalar");
    EXPECT_TRUE(filter->outputImage().isNull());  // no picture yet
}

TEST(SoftImageEdgeFilter, FadesThePictureTowardsTheRectanglesEdges)
{
    struct Case {
        const char* name;
        bool setInputs;
        Rect rectangle;
        double radius;
    };
    // Unset inputs read as the defaults (10, 10, 100, 100) and radius 10.
    const Case cases[] = {{"defaults", false, Rect(10, 10, 100, 100), 10},
                          {"set", true, Rect(20, 30, 150, 100), 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ci::Filter> filter = makeFilter();
        filter->setValue(whitePicture(), QStringLiteral("inputImage"));
        if (c.setInputs) {
            filter->setValue(c.rectangle, QStringLiteral("inputRectangle"));
            filter->setValue(c.radius, QStringLiteral("inputRadius"));
        }
        const ci::Image out = filter->outputImage();
        ASSERT_FALSE(out.isNull());
        // The output keeps the picture's full extent; the part outside the rectangle becomes
        // transparent and is not cropped away.
        EXPECT_EQ(out.extent(), whitePicture().extent());
        const QImage pixels = citest::render(out, out.extent());
        const Rect& r = c.rectangle;
        // On the middle row the top and bottom edges are 50 pixels away in both cases, farther
        // than either radius, so only the left and right edges affect the samples.
        const int midY = int(r.midY());
        // Outside the rectangle nothing, farther inside than the radius all of it, in between a rise.
        EXPECT_EQ(citest::pixelAt(pixels, int(r.minX()) - 2, midY).a, 0);
        EXPECT_EQ(citest::pixelAt(pixels, int(r.maxX()) + 1, midY).a, 0);
        EXPECT_NEAR(citest::pixelAt(pixels, int(r.midX()), midY).a, 1, 1e-3);
        // One pixel past the end of the fade, x = 21 for the defaults and x = 46 for the set
        // inputs, where the picture must already be fully opaque.
        EXPECT_NEAR(citest::pixelAt(pixels, int(r.minX() + c.radius) + 1, midY).a, 1, 1e-3);
        // For the defaults the two samples fall at x = 12 and x = 15, and for the set inputs at x
        // = 26 and x = 32. Only their order is checked, so the exact curve of the fade is left
        // open.
        const double quarter = citest::pixelAt(pixels, int(r.minX() + c.radius / 4), midY).a;
        const double half = citest::pixelAt(pixels, int(r.minX() + c.radius / 2), midY).a;
        EXPECT_GT(quarter, 0);
        EXPECT_LT(quarter, half);
        EXPECT_LT(half, 1);
        // Colour fades with the opacity (premultiplied).
        const citest::Rgba p = citest::pixelAt(pixels, int(r.minX() + c.radius / 2), midY);
        // White has a red of 1, so premultiplied red equals alpha; a result that was not
        // premultiplied would keep red at 1 here.
        EXPECT_NEAR(p.r, p.a, 1e-3);
    }
}
