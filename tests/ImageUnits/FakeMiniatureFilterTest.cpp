/*
 * Checks the filter that keeps a band along a line sharp and blurs the picture to both sides. Its
 * weight rises from 0 at the band's edge to 1 at the end of the transition; the first half of that
 * rise mixes the photo into the medium blur, the second half the medium into the large one. The
 * photo and its blurs are pure red, green and blue, so a pixel's channels read as the three
 * shares. Further tests cover the mask output, unset inputs, the bare weight function and a
 * slanted line.
 */
#include "FakeMiniatureFilter.h"

#include "platform/ci/CiTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using foundation::Rect;

namespace {

// Registers on every call, also from several threads at once in the first test, so registration
// must stand both repetition and races.
std::unique_ptr<ci::Filter> makeFilter()
{
    FakeMiniatureFilter::registerFilter();
    return ci::Filter::filterWithNameAndDefaults(QStringLiteral("FakeMiniatureFilter"));
}

// Three solid pictures stand for the photo and its two blurs, so a pixel tells which it came from.
const ci::Image& picture(const QColor& colour)
{
    // Keeps one image per colour, so asking again for the photo yields the image the filter was
    // given, as the comparison by isSameImage needs. References into a std::map stay valid when
    // more colours are added. The map has no lock, so call this from the test's own thread only.
    static std::map<QRgb, ci::Image> made;
    auto found = made.find(colour.rgba());
    if (found == made.end())
        found = made.emplace(colour.rgba(), ci::Image(citest::solidPicture(100, 200, colour))).first;
    return found->second;
}

// One full channel each, so that no two sources overlap in a pixel.
const QColor kPhoto(255, 0, 0), kMedium(0, 255, 0), kLarge(0, 0, 255);

// A horizontal band through y = 100, 20 pixels wide, with transitions of 40 pixels.
std::unique_ptr<ci::Filter> bandFilter(bool withBlurs = true)
{
    std::unique_ptr<ci::Filter> filter = makeFilter();
    filter->setValue(picture(kPhoto), QStringLiteral("inputImage"));
    if (withBlurs) {
        filter->setValue(picture(kMedium), QStringLiteral("inputBlurMedium"));
        filter->setValue(picture(kLarge), QStringLiteral("inputBlurLarge"));
    }
    // The points only fix a line and do not bound the band: they span x = 0 to 10, yet the tests
    // probe columns 30 and 50.
    filter->setValue(foundation::Point(0, 100), QStringLiteral("inputPoint1"));
    filter->setValue(foundation::Point(10, 100), QStringLiteral("inputPoint2"));
    // This is the full width of the band, so 10 pixels on each side of the line stay sharp.
    filter->setValue(20.0, QStringLiteral("inputNoBlurDistance"));
    filter->setValue(40.0, QStringLiteral("inputTransitionWidth"));
    return filter;
}

}  // namespace

TEST(FakeMiniatureFilter, IsRegisteredOnceWithItsAttributesFromAnyThread)
{
    std::vector<std::thread> threads;
    // Holds int and not bool, because std::vector<bool> packs its elements into shared words and
    // the threads would race when writing neighbours.
    std::vector<int> made(6, 0);
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&made, i] { made[i] = dynamic_cast<FakeMiniatureFilter*>(makeFilter().get()) != nullptr; });
    // The results may be read only after all the threads have been joined.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made, std::vector<int>(made.size(), 1));

    const QVariantMap attributes = makeFilter()->attributes();
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterDisplayName).toString(), "FakeMiniature");
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterCategories).toStringList(),
              (QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}));
    const QVariantMap p1 = attributes.value("inputPoint1").toMap(), p2 = attributes.value("inputPoint2").toMap();
    EXPECT_EQ(p1.value(ci::Filter::kAttributeDefault).value<ci::Vector>(), (ci::Vector{0, 0.5}));
    EXPECT_EQ(p1.value(ci::Filter::kAttributeType).toString(), "CIAttributeTypePosition");
    EXPECT_EQ(p2.value(ci::Filter::kAttributeDefault).value<ci::Vector>(), (ci::Vector{1, 0.5}));
    EXPECT_EQ(p2.value(ci::Filter::kAttributeType).toString(), "CIAttributeTypeOffset");
    const std::pair<const char*, double> sliders[] = {{"inputNoBlurDistance", 0.0125}, {"inputTransitionWidth", 0.25}};
    for (const auto& [key, value] : sliders) {
        const QVariantMap a = attributes.value(key).toMap();
        EXPECT_EQ(a.value(ci::Filter::kAttributeDefault).toDouble(), value) << key;
        EXPECT_EQ(a.value(ci::Filter::kAttributeSliderMin).toDouble(), 0) << key;
        EXPECT_EQ(a.value(ci::Filter::kAttributeSliderMax).toDouble(), 1) << key;
        EXPECT_EQ(a.value(ci::Filter::kAttributeIdentity).toDouble(), 0) << key;
    }
    EXPECT_FALSE(attributes.value("inputShowMask").toMap().value(ci::Filter::kAttributeDefault).toBool());
}

TEST(FakeMiniatureFilter, BlendsThePhotoThroughTheMediumIntoTheLargeBlurAcrossTheTransition)
{
    const ci::Image out = bandFilter()->outputImage();
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.extent(), Rect(0, 0, 100, 200));
    struct Probe {
        int y;            // pixel row; its centre is y + 0.5
        double r, g, b;   // expected colour
    };
    // Band edges at 90 and 110; the transitions end at 50 and 150.
    const Probe probes[] = {
        {100, 1, 0, 0},  {90, 1, 0, 0},  {109, 1, 0, 0},         // inside the band: the photo
        {119, 0.525, 0.475, 0}, {79, 0.475, 0.525, 0},           // about a quarter of the way: photo into medium
        {131, 0, 0.925, 0.075}, {139, 0, 0.525, 0.475},          // past half way: medium into large
        {160, 0, 0, 1},  {10, 0, 0, 1},                          // beyond: the large blur
    };
    const QImage rendered = citest::render(out, Rect(0, 0, 100, 200));
    for (const Probe& p : probes) {
        const citest::Rgba c = citest::pixelAt(rendered, 50, p.y);
        EXPECT_NEAR(c.r, p.r, 0.01) << "row " << p.y;
        EXPECT_NEAR(c.g, p.g, 0.01) << "row " << p.y;
        EXPECT_NEAR(c.b, p.b, 0.01) << "row " << p.y;
        EXPECT_NEAR(c.a, 1, 0.01) << "row " << p.y;
    }
}

TEST(FakeMiniatureFilter, TheMaskShowsTheBlurWeightWhateverTheBlurInputs)
{
    // Without blurs the filter normally hands back the photo, but a requested mask takes
    // precedence. The red photo would fail the check at row 100, where black is expected.
    for (bool withBlurs : {true, false}) {
        SCOPED_TRACE(withBlurs ? "with blurs" : "without blurs");
        std::unique_ptr<ci::Filter> filter = bandFilter(withBlurs);
        filter->setValue(QVariant(true), QStringLiteral("inputShowMask"));
        const QImage rendered = citest::render(filter->outputImage(), Rect(0, 0, 100, 200));
        ASSERT_FALSE(rendered.isNull());
        // These are the raw weights, not the colour shares: row 139 has (39.5 - 10) / 40 = 0.7375.
        // Red and blue must both match, as the mask is grey.
        const std::pair<int, double> rows[] = {{100, 0}, {119, 0.2375}, {139, 0.7375}, {170, 1}, {20, 1}};
        for (const auto& [row, grey] : rows) {
            const citest::Rgba c = citest::pixelAt(rendered, 30, row);
            EXPECT_NEAR(c.r, grey, 0.01) << "row " << row;
            EXPECT_NEAR(c.b, grey, 0.01) << "row " << row;
            EXPECT_NEAR(c.a, 1, 0.01) << "row " << row;
        }
    }
}

TEST(FakeMiniatureFilter, AMissingBlurGivesThePhotoUnchanged)
{
    for (const char* missing : {"inputBlurMedium", "inputBlurLarge"}) {
        std::unique_ptr<ci::Filter> filter = bandFilter();
        // Clears one blur while the other stays set; either gap is enough to fall back to the
        // photo.
        filter->setValue(QVariant(), QString::fromLatin1(missing));
        EXPECT_TRUE(filter->outputImage().isSameImage(picture(kPhoto))) << missing;
    }
    EXPECT_TRUE(makeFilter()->outputImage().isNull());  // no photo, nothing
}

TEST(FakeMiniatureFilter, BlurWeight)
{
    struct Case {
        double distance, band, transition;
        float weight;
    };
    // The weight is (distance - band / 2) / transition, held between 0 and 1, so 30 with a band of
    // 20 gives (30 - 10) / 40 = 0.5. In the last row a band of -4 counts as 0 and gives 5 / 10 =
    // 0.5; taken literally it would give 0.7.
    const Case cases[] = {
        {0, 20, 40, 0},  {10, 20, 40, 0},   {30, 20, 40, 0.5f}, {50, 20, 40, 1}, {80, 20, 40, 1},
        {0, 0, 40, 0},   {20, 0, 40, 0.5f},                                   // a sharp line
        {10.5, 20, 0, 1}, {10, 20, 0, 0},                                     // no transition: a hard edge
        {5, -4, 10, 0.5f},                                                    // a negative band is none
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FakeMiniatureFilter::blurWeight(c.distance, c.band, c.transition), c.weight)
            << c.distance << " " << c.band << " " << c.transition;
}

TEST(FakeMiniatureFilter, ATurnedBandFollowsItsLine)
{
    // A band along the diagonal through (0, 0) and (100, 100): the corner (90, 10) lies 56.6
    // pixels off it, the point (62, 37) 17.7.
    std::unique_ptr<ci::Filter> filter = bandFilter();
    filter->setValue(foundation::Point(0, 0), QStringLiteral("inputPoint1"));
    filter->setValue(foundation::Point(100, 100), QStringLiteral("inputPoint2"));
    // Half of 10 stays sharp on each side and the transition adds 20, so the large blur is
    // complete from 25 pixels off the line. The corner at 56.6 is well beyond that.
    filter->setValue(10.0, QStringLiteral("inputNoBlurDistance"));
    filter->setValue(20.0, QStringLiteral("inputTransitionWidth"));
    const ci::Image out = filter->outputImage();
    EXPECT_NEAR(citest::samplePixel(out, 50, 50).r, 1, 0.01);
    EXPECT_NEAR(citest::samplePixel(out, 90, 10).b, 1, 0.01);
    const citest::Rgba between = citest::samplePixel(out, 62, 37);  // 12.7 past the edge: medium into large
    EXPECT_NEAR(between.r, 0, 0.01);
    // The weight here is 12.7 / 20, about 0.63, so roughly 0.73 of the medium and 0.27 of the
    // large blur are expected. The loose bounds only ask that both take part.
    EXPECT_GT(between.g, 0.1);
    EXPECT_GT(between.b, 0.1);
}
