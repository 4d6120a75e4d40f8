/*
 * Checks the filter that keeps an ellipse of the photo sharp and fades into a blurred picture
 * around it. The photo is solid red and both blurs are the same solid blue, so the blue of a
 * rendered pixel is directly the share of blur and the red is the rest. Some tests render through
 * the registered filter, while the last calls the static weight function with plain numbers.
 */
#include "CenterFocusFilter.h"

#include "platform/ci/CiTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using foundation::Rect;

namespace {

std::unique_ptr<ci::Filter> makeFilter()
{
    // Runs before each creation, so registration has to tolerate being repeated.
    CenterFocusFilter::registerFilter();
    return ci::Filter::filterWithNameAndDefaults(QStringLiteral("CenterFocusFilter"));
}

const ci::Image& photo()
{
    // Built once, so the filter's input and the image a test later compares with the output are
    // the same one.
    static const ci::Image image(citest::solidPicture(200, 200, QColor(255, 0, 0)));
    return image;
}

const ci::Image& blurred()
{
    static const ci::Image image(citest::solidPicture(200, 200, QColor(0, 0, 255)));
    return image;
}

// An ellipse about (100, 100) with semi-axes 60 × 20 and a feather of 20.
std::unique_ptr<ci::Filter> ellipseFilter(double angle)
{
    std::unique_ptr<ci::Filter> filter = makeFilter();
    filter->setValue(photo(), QStringLiteral("inputImage"));
    filter->setValue(blurred(), QStringLiteral("inputBlurMedium"));
    filter->setValue(blurred(), QStringLiteral("inputBlurLarge"));
    filter->setValue(foundation::Point(100, 100), QStringLiteral("inputCenter"));
    filter->setValue(ci::Vector{60, 20}, QStringLiteral("inputRadii"));
    filter->setValue(angle, QStringLiteral("inputAngle"));
    filter->setValue(20.0, QStringLiteral("inputTransition"));
    return filter;
}

}  // namespace

TEST(CenterFocusFilter, IsRegisteredWithItsNames)
{
    std::unique_ptr<ci::Filter> filter = makeFilter();
    ASSERT_TRUE(dynamic_cast<CenterFocusFilter*>(filter.get()));
    const QVariantMap attributes = filter->attributes();
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterDisplayName).toString(), "CenterFocus");
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterCategories).toStringList(),
              (QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}));
}

TEST(CenterFocusFilter, KeepsTheEllipseSharpAndFeathersIntoTheBlur)
{
    struct Case {
        const char* name;
        double angle;
        int x, y;        // pixel; its centre is + 0.5
        double blurred;  // share of the blur
    };
    const double quarter = std::numbers::pi / 2;
    // The shares follow from pixel centres. Pixel 169 lies 69.5 from the centre, so (69.5 - 60) /
    // 20 = 0.475, and the half pixel off the axis in y lifts it to 0.476. Turned by a quarter, the
    // short axis lies along x, so pixel 135 gives (35.5 - 20) / 20 = 0.775.
    const Case cases[] = {
        {"centre", 0, 100, 100, 0},
        {"inside the long axis", 0, 155, 100, 0},
        {"half way through the feather", 0, 169, 100, 0.476},
        {"beyond the feather", 0, 185, 100, 1},
        {"beyond the short axis", 0, 100, 145, 1},
        {"turned: the long axis upright", quarter, 100, 155, 0},
        {"turned: beyond the short axis", quarter, 135, 100, 0.775},
    };
    for (const Case& c : cases) {
        const citest::Rgba p = citest::samplePixel(ellipseFilter(c.angle)->outputImage(), c.x, c.y);
        EXPECT_NEAR(p.b, c.blurred, 0.02) << c.name;
        EXPECT_NEAR(p.r, 1 - c.blurred, 0.02) << c.name;
    }
}

TEST(CenterFocusFilter, AMissingBlurGivesThePhotoUnchanged)
{
    for (const char* missing : {"inputBlurMedium", "inputBlurLarge"}) {
        std::unique_ptr<ci::Filter> filter = ellipseFilter(0);
        // An invalid QVariant stands for an unset input. Each blur is removed on its own, because
        // the lack of either one is enough to fall back to the photo.
        filter->setValue(QVariant(), QString::fromLatin1(missing));
        EXPECT_TRUE(filter->outputImage().isSameImage(photo())) << missing;
    }
}

TEST(CenterFocusFilter, BlurWeight)
{
    struct Case {
        double x, y, rx, ry, transition;
        float weight;
    };
    // The weight is the distance past the ellipse's edge divided by the feather, held between 0
    // and 1. For (12.5, 0) that is (12.5 - 10) / 5 = 0.5, and a point exactly on the edge still
    // gives 0. With zero radii the edge shrinks to the centre, so (3, 4) at distance 5 gives 5 /
    // 10 = 0.5.
    const Case cases[] = {
        {0, 0, 10, 10, 5, 0},   {10, 0, 10, 10, 5, 0},  {12.5, 0, 10, 10, 5, 0.5f}, {20, 0, 10, 10, 5, 1},
        {0, 12, 20, 10, 4, 0.5f},                                   // measured along the ray
        {3, 4, 0, 0, 10, 0.5f},                                     // no ellipse: blurred from the centre out
        {0, 11, 20, 10, 0, 1},  {0, 9, 20, 10, 0, 0},               // no feather: a hard edge
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CenterFocusFilter::blurWeight(c.x, c.y, c.rx, c.ry, c.transition), c.weight)
            << c.x << "," << c.y << " in " << c.rx << "x" << c.ry << " feather " << c.transition;
}
