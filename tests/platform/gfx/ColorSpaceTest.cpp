/*
 * Checks that colour spaces survive a trip through their ICC data, that colours fill in and report
 * their components and alpha, and that conversion gives the right numbers for single colours and
 * for bitmaps. The expected sRGB to Adobe RGB values come from srgbToAdobeReference, which both
 * the colour test and the bitmap test call. Round trips and device-family conversions are compared
 * with the input itself instead. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <lcms2.h>

#include "gfx/Color.h"
#include "gfx/ColorConversion.h"
#include "gfx/ColorSpace.h"

using gfx::Color;
using gfx::ColorSpace;

namespace {

// The table pairs each factory with its expected model, component count and profile name;
// display() is expected to carry the same name as sRGB(). Component counts here leave out alpha,
// unlike Color::numberOfComponents().
TEST(ColorSpace, BuiltInSpacesHaveTheirModelsNamesAndProfiles)
{
    struct Case {
        ColorSpace space;
        ColorSpace::Model model;
        int components;
        const char* name;
    } cases[] = {
        {ColorSpace::sRGB(), ColorSpace::Model::RGB, 3, "sRGB IEC61966-2.1"},
        {ColorSpace::deviceRGB(), ColorSpace::Model::RGB, 3, "Device RGB"},
        {ColorSpace::genericRGB(), ColorSpace::Model::RGB, 3, "Generic RGB Profile"},
        {ColorSpace::adobeRGB1998(), ColorSpace::Model::RGB, 3, "Adobe RGB (1998)"},
        {ColorSpace::displayP3(), ColorSpace::Model::RGB, 3, "Display P3"},
        {ColorSpace::deviceGray(), ColorSpace::Model::Gray, 1, "Device Gray"},
        {ColorSpace::genericGray(), ColorSpace::Model::Gray, 1, "Generic Gray Gamma 2.2 Profile"},
        {ColorSpace::display(), ColorSpace::Model::RGB, 3, "sRGB IEC61966-2.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.space.isNull());
        EXPECT_EQ(c.space.model(), c.model);
        EXPECT_EQ(c.space.numberOfComponents(), c.components);
        EXPECT_EQ(c.space.name(), QString::fromUtf8(c.name));
        EXPECT_NE(c.space.lcmsProfile(), nullptr);
        // The ICC data reads back as an equal space with the same description.
        const ColorSpace reread = ColorSpace::withICCProfile(c.space.iccProfile());
        // A null result ends the whole test here, so later rows and the equivalence checks below
        // do not run after such a failure.
        ASSERT_FALSE(reread.isNull());
        EXPECT_EQ(reread, c.space);
        EXPECT_EQ(reread.name(), c.space.name());
        EXPECT_EQ(reread.model(), c.model);
    }
    EXPECT_NE(ColorSpace::sRGB(), ColorSpace::adobeRGB1998());
    // Equality and equivalence are separate relations: sRGB and device RGB are unequal spaces, yet
    // equivalent, which is what lets colours pass between them unchanged in
    // DeviceFamiliesConvertWithoutChange.
    EXPECT_NE(ColorSpace::sRGB(), ColorSpace::deviceRGB());
    EXPECT_TRUE(ColorSpace::sRGB().isEquivalentTo(ColorSpace::deviceRGB()));
    EXPECT_TRUE(ColorSpace::deviceGray().isEquivalentTo(ColorSpace::genericGray()));
    EXPECT_FALSE(ColorSpace::sRGB().isEquivalentTo(ColorSpace::displayP3()));
    // A built-in profile read back from its data keeps its equivalences.
    EXPECT_TRUE(ColorSpace::withICCProfile(ColorSpace::sRGB().iccProfile()).isEquivalentTo(ColorSpace::deviceRGB()));
}

TEST(ColorSpace, UnusableProfileDataGivesNull)
{
    // The inputs fail in different ways: no data, too little data, and 200 zero bytes, which is
    // longer than the 128-byte ICC header and so cannot be rejected on length alone.
    for (const QByteArray& data : {QByteArray(), QByteArray("not a profile"), QByteArray(200, '\0')}) {
        const ColorSpace s = ColorSpace::withICCProfile(data);
        EXPECT_TRUE(s.isNull());
        EXPECT_EQ(s.numberOfComponents(), 0);
        EXPECT_EQ(s.lcmsProfile(), nullptr);
    }
    // Null spaces compare equal to each other and unequal to a real one, so comparison has to work
    // without a profile behind either side.
    EXPECT_EQ(ColorSpace(), ColorSpace());
    EXPECT_NE(ColorSpace(), ColorSpace::sRGB());
}

TEST(ColorSpace, LabProfileIsRecognised)
{
    // A null white point makes lcms2 use D50.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsUInt32Number size = 0;
    // With a null buffer the call just reports the size needed; the second call then writes that
    // many bytes into the array.
    cmsSaveProfileToMem(lab, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(lab, bytes.data(), &size);
    // The serialised bytes are independent of the handle, so it can be closed before they are
    // parsed.
    cmsCloseProfile(lab);
    const ColorSpace s = ColorSpace::withICCProfile(bytes);
    EXPECT_EQ(s.model(), ColorSpace::Model::Lab);
    EXPECT_EQ(s.numberOfComponents(), 3);
}

TEST(Color, ComponentsAlphaAndDefaults)
{
    // Three colour components followed by alpha: a Color counts alpha as a component, so an sRGB
    // colour reports 4 where its space reports 3.
    const Color c(ColorSpace::sRGB(), {0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(c.numberOfComponents(), 4);
    EXPECT_DOUBLE_EQ(c.alpha(), 0.4);
    // withAlpha returns a new colour with the last component replaced; c is const and keeps its
    // 0.4.
    EXPECT_EQ(c.withAlpha(0.9).components(), (std::vector<double>{0.1, 0.2, 0.3, 0.9}));
    // Missing alpha is opaque; missing colour components are 0.
    EXPECT_EQ(Color(ColorSpace::sRGB(), {0.5}).components(), (std::vector<double>{0.5, 0, 0, 1}));
    EXPECT_EQ(Color::gray(0.25).components(), (std::vector<double>{0.25, 1}));
    EXPECT_EQ(Color::gray(0.25).colorSpace(), ColorSpace::genericGray());
    EXPECT_EQ(Color::rgb(1, 0, 0).colorSpace(), ColorSpace::sRGB());
    // A null space makes the colour null even though components were supplied, and converting to a
    // null space gives a null colour too.
    EXPECT_TRUE(Color(ColorSpace(), {1, 1}).isNull());
    EXPECT_TRUE(Color::rgb(1, 0, 0).convertedTo(ColorSpace()).isNull());
}

// sRGB -> Adobe RGB (1998) by the textbook route (linearise, primaries matrices through XYZ
// with the shared D65 white, re-encode with gamma 563/256), independently of the library.
std::array<double, 3> srgbToAdobeReference(std::array<double, 3> c)
{
    // Builds the linear RGB to XYZ matrix from the xy chromaticities of the red, green and blue
    // primaries. The columns are the primaries' XYZ values, scaled so that RGB (1, 1, 1) lands
    // exactly on the white point W.
    auto matrix = [](const double xy[3][2]) {
        const double wx = 0.3127, wy = 0.3290;
        const double W[3] = {wx / wy, 1.0, (1 - wx - wy) / wy};
        double P[3][3];
        // Turns each xy pair into XYZ with Y = 1. The red primary (0.64, 0.33) becomes the column
        // (1.939, 1, 0.091).
        for (int i = 0; i < 3; ++i) {
            P[0][i] = xy[i][0] / xy[i][1];
            P[1][i] = 1.0;
            P[2][i] = (1 - xy[i][0] - xy[i][1]) / xy[i][1];
        }
        // Solve P * S = W for the primaries' scales (Cramer's rule).
        auto det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        // The determinant is shared by the three solves below; it must not be zero, which holds as
        // long as the primaries do not lie on one line.
        const double d = det(P);
        std::array<std::array<double, 3>, 3> M{};
        // Swapping column k of P for W and dividing the determinants gives the scale of primary k.
        // The Y row of P is all ones and W has Y = 1, so the scales add up to 1; for sRGB they are
        // about 0.213, 0.715 and 0.072.
        for (int k = 0; k < 3; ++k) {
            double Q[3][3];
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    Q[r][col] = col == k ? W[r] : P[r][col];
            const double s = det(Q) / d;
            for (int r = 0; r < 3; ++r)
                M[r][k] = P[r][k] * s;
        }
        return M;
    };
    const double srgbXY[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const double adobeXY[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
    const auto A = matrix(srgbXY);
    const auto B = matrix(adobeXY);
    double lin[3], xyz[3] = {0, 0, 0};
    // The sRGB curve is a straight line up to 0.04045 and a power above it: 0.5 becomes (0.555 /
    // 1.055)^2.4, about 0.214.
    for (int i = 0; i < 3; ++i)
        lin[i] = c[i] <= 0.04045 ? c[i] / 12.92 : std::pow((c[i] + 0.055) / 1.055, 2.4);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            xyz[r] += A[r][k] * lin[k];
    // Invert B by solving with Cramer again.
    auto det3 = [](const std::array<std::array<double, 3>, 3>& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    std::array<double, 3> out{};
    for (int k = 0; k < 3; ++k) {
        // Q is a fresh copy of B for each channel, so the column replaced for one channel does not
        // disturb the next solve.
        auto Q = B;
        for (int r = 0; r < 3; ++r)
            Q[r][k] = xyz[r];
        // Rounding can leave a channel slightly below 0, and pow with a fractional exponent
        // returns NaN for a negative base, so the clamp has to come before the encoding.
        const double v = std::clamp(det3(Q) / det3(B), 0.0, 1.0);
        out[k] = std::pow(v, 256.0 / 563.0);
    }
    return out;
}

TEST(Color, ConvertsBetweenSRGBAndAdobeRGB)
{
    // The primaries and white sit at the ends of the range, where clamping matters; the grey and
    // the two mixed colours exercise the curves between them.
    const std::array<double, 3> samples[] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0.2, 0.6, 0.9}, {0.8, 0.3, 0.1},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << s[0] << " " << s[1] << " " << s[2]);
        const auto expected = srgbToAdobeReference(s);
        // The alpha of 0.5 goes along with the colour and must come out exactly as it went in,
        // since transfer curves and matrices apply to colour components alone.
        const Color adobe = Color::rgb(s[0], s[1], s[2], 0.5).convertedTo(ColorSpace::adobeRGB1998());
        ASSERT_EQ(adobe.numberOfComponents(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(adobe.components()[size_t(i)], expected[size_t(i)], 0.004);
        EXPECT_DOUBLE_EQ(adobe.alpha(), 0.5);
        // And back again (every sRGB colour lies inside Adobe RGB).
        const Color back = adobe.convertedTo(ColorSpace::sRGB());
        // The return trip starts from the converted colour, not from the reference, so errors of
        // both directions add up within this tolerance.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.components()[size_t(i)], s[size_t(i)], 0.003);
    }
}

TEST(Color, DeviceFamiliesConvertWithoutChange)
{
    // Exact vector comparison is deliberate here: the grey value is copied into three channels,
    // and device RGB to sRGB must not bring in any rounding.
    const Color grey(ColorSpace::deviceGray(), {0.3, 1});
    EXPECT_EQ(grey.convertedTo(ColorSpace::deviceRGB()).components(), (std::vector<double>{0.3, 0.3, 0.3, 1}));
    const Color c(ColorSpace::deviceRGB(), {0.1, 0.7, 0.2, 1});
    EXPECT_EQ(c.convertedTo(ColorSpace::sRGB()).components(), c.components());
    // Grey from RGB keeps a neutral colour neutral.
    const Color neutral = Color::rgb(0.5, 0.5, 0.5).convertedTo(ColorSpace::genericGray());
    // The tolerance allows for different curves. A value of 0.5 in sRGB is about 0.214 linear,
    // which a plain 2.2 gamma encodes as roughly 0.496.
    EXPECT_NEAR(neutral.components()[0], 0.5, 0.01);
}

TEST(ColorConversion, BitmapsConvertBetweenSpacesAtBothDepths)
{
    // One opaque red pixel and one fully transparent pixel go through the same conversions at 8
    // and 16 bits per component.
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        QImage img(2, 1, gfx::Image::formatFor(false, depth));
        img.setPixelColor(0, 0, QColor::fromRgbF(1, 0, 0, 1));
        img.setPixelColor(1, 0, QColor::fromRgbF(0, 0, 0, 0));
        const gfx::Image converted = gfx::ColorConversion::convertImage(gfx::Image(img, ColorSpace::sRGB()), ColorSpace::adobeRGB1998());
        ASSERT_FALSE(converted.isNull());
        EXPECT_EQ(converted.colorSpace(), ColorSpace::adobeRGB1998());
        EXPECT_EQ(converted.bitsPerComponent(), depth);
        const QColor red = converted.qimage().pixelColor(0, 0);
        // Both spaces have the same red primary, so pure sRGB red differs just in strength: about
        // 0.86 red, with green at 0.
        const auto expected = srgbToAdobeReference({1, 0, 0});
        EXPECT_NEAR(red.redF(), expected[0], 0.01);
        EXPECT_NEAR(red.greenF(), expected[1], 0.01);
        // A transparent pixel must stay transparent; conversion may not turn it into opaque black.
        EXPECT_EQ(converted.qimage().pixelColor(1, 0).alpha(), 0);
        // RGB to grey and grey to RGB.
        const gfx::Image grey = gfx::ColorConversion::convertImage(gfx::Image(img, ColorSpace::sRGB()), ColorSpace::genericGray());
        ASSERT_FALSE(grey.isNull());
        EXPECT_TRUE(grey.isGray());
        // Starts from the grey result, so this covers widening one channel to three on an image
        // the converter itself produced.
        const gfx::Image rgb = gfx::ColorConversion::convertImage(grey, ColorSpace::displayP3());
        ASSERT_FALSE(rgb.isNull());
        EXPECT_FALSE(rgb.isGray());
        // QColor::alpha() is on a 0 to 255 scale whatever the image depth, so 255 means opaque in
        // both passes.
        EXPECT_EQ(rgb.qimage().pixelColor(0, 0).alpha(), 255);
    }
}

}  // namespace
