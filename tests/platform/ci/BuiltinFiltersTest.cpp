/*
 * Runs the built-in image filters by name on tiny pictures and compares rendered pixels with
 * values worked out by hand. A helper creates a filter, sets its defaults and inputs, and returns
 * the output image, which is then rendered at 16 bits and read back as premultiplied values with y
 * counted up. A large table covers single pixels; separate tests cover output extents, masks,
 * colour cubes, sharpening, the Gaussian's shape and the alignment of resampled pixels.
 */
#include "CiTestSupport.h"

#include "ci/ColorFilters.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <cmath>

using citest::Rgba;
using citest::samplePixel;
using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;

namespace {

// Turns an sRGB-encoded value into linear light, and enc turns it back. Expected values go through
// them where a filter does its arithmetic on linear light, because the pixels read back are
// encoded.
double lin(double v)
{
    return ci::ColorFilters::srgbToLinear(float(v));
}
double enc(double v)
{
    return ci::ColorFilters::linearToSrgb(float(v));
}

ci::Image picture(int w, int h, const QColor& c)
{
    return ci::Image(citest::solidPicture(w, h, c));
}

// A black picture with one white pixel at (cx, cy).
ci::Image dot(int w, int h, int cx, int cy)
{
    return ci::Image(citest::makePicture(w, h, [=](int x, int y) { return x == cx && y == cy ? QColor(Qt::white) : QColor(Qt::black); }));
}

// Builds one filter and returns its output, or a null image when the name is unknown. Defaults are
// set first, since setting them later would overwrite the inputs, and setup comes last so that it
// can override anything. A null input is not passed on, which is how generators are run.
ci::Image apply(const char* name, const ci::Image& input, const std::function<void(ci::Filter&)>& setup)
{
    auto filter = ci::Filter::filterWithName(name);
    if (!filter)
        return {};
    filter->setDefaults();
    if (!input.isNull())
        filter->setValue(input, "inputImage");
    if (setup)
        setup(*filter);
    return filter->outputImage();
}

// One row of the pixel table: run the filter on the input, sample the pixel containing the point,
// and compare all four channels.
struct PixelCase {
    const char* what;
    const char* filter;
    ci::Image input;
    std::function<void(ci::Filter&)> setup;
    Point at;
    // Premultiplied by alpha: the constant colour (0.2, 0.4, 0.6) at alpha 0.5 is expected as
    // (0.1, 0.2, 0.3).
    Rgba expected;
    double tolerance;
};

}  // namespace

TEST(CiBuiltinFilters, PixelValuesMatchHandComputedReferences)
{
    const double grey = 128 / 255.0;
    const double dark = 51 / 255.0;
    const ci::Image white = picture(8, 8, Qt::white);
    // Clamping repeats the edge pixels without end, so a blur or resampler reading past the 16 ×
    // 16 picture still finds orange. Without it, transparent surroundings would mix in near the
    // edge.
    const ci::Image clampedOrange = picture(16, 16, QColor(255, 128, 0)).imageByClampingToExtent();
    // An empty function, which apply tests for before calling, so these cases run on the filter's
    // defaults.
    const auto none = std::function<void(ci::Filter&)>();
    // Results wrapped in enc mark arithmetic on linear light, as in invert, exposure and matrix
    // bias. The colour controls work on encoded values: brightness 0.1 is added straight to 51 /
    // 255, and red without saturation gives its luminance weight, 0.2126. The blurs of a dot count
    // pixels: the radius 1 box covers 9, the radius 1 disc covers the centre and its 4 direct
    // neighbours, and the radius 2 motion blur covers 5 in a row. The zoom centre (4.5, 4.5) is
    // the middle of pixel (4, 4).
    const PixelCase cases[] = {
        {"invert works on linear light", "CIColorInvert", picture(4, 4, QColor(128, 128, 128)), none, {1, 1},
         {enc(1 - lin(grey)), enc(1 - lin(grey)), enc(1 - lin(grey)), 1}, 0.004},
        {"exposure +1 doubles linear values", "CIExposureAdjust", picture(4, 4, QColor(51, 51, 51)),
         [](ci::Filter& f) { f.setValue(1.0, "inputEV"); }, {1, 1}, {enc(2 * lin(dark)), enc(2 * lin(dark)), enc(2 * lin(dark)), 1}, 0.004},
        {"exposure keeps alpha and transparency", "CIExposureAdjust", picture(4, 4, QColor(0, 0, 0, 0)),
         [](ci::Filter& f) { f.setValue(2.0, "inputEV"); }, {1, 1}, {0, 0, 0, 0}, 0.001},
        {"blur radius 0 is the identity", "CIGaussianBlur", dot(5, 5, 2, 2), [](ci::Filter& f) { f.setValue(0.0, "inputRadius"); },
         {2, 2}, {1, 1, 1, 1}, 0.001},
        {"Gaussian blur of a clamped constant stays constant", "CIGaussianBlur", clampedOrange, none, {0, 0},
         {1, grey, 0, 1}, 0.005},
        {"Lanczos of a constant clamped picture stays constant at its edge", "CILanczosScaleTransform", clampedOrange,
         [](ci::Filter& f) { f.setValue(0.37, "inputScale"); }, {0, 0}, {1, grey, 0, 1}, 0.005},
        {"Lanczos of a constant picture stays constant inside", "CILanczosScaleTransform", picture(40, 40, QColor(255, 128, 0)),
         [](ci::Filter& f) { f.setValue(0.5, "inputScale"); }, {10, 10}, {1, grey, 0, 1}, 0.005},
        {"box blur radius 1 averages nine pixels", "CIBoxBlur", dot(7, 7, 3, 3), [](ci::Filter& f) { f.setValue(1.0, "inputRadius"); },
         {4, 2}, {1 / 9.0, 1 / 9.0, 1 / 9.0, 1}, 0.004},
        {"disc blur radius 1 averages five pixels", "CIDiscBlur", dot(7, 7, 3, 3), [](ci::Filter& f) { f.setValue(1.0, "inputRadius"); },
         {3, 4}, {0.2, 0.2, 0.2, 1}, 0.004},
        {"disc blur leaves the disc's corners out", "CIDiscBlur", dot(7, 7, 3, 3), [](ci::Filter& f) { f.setValue(1.0, "inputRadius"); },
         {4, 4}, {0, 0, 0, 1}, 0.004},
        {"motion blur spreads along its angle", "CIMotionBlur", dot(9, 9, 4, 4), [](ci::Filter& f) { f.setValue(2.0, "inputRadius"); },
         {5, 4}, {0.2, 0.2, 0.2, 1}, 0.004},
        {"motion blur leaves other rows alone", "CIMotionBlur", dot(9, 9, 4, 4), [](ci::Filter& f) { f.setValue(2.0, "inputRadius"); },
         {4, 5}, {0, 0, 0, 1}, 0.004},
        {"zoom blur keeps its centre sharp", "CIZoomBlur", dot(9, 9, 4, 4),
         [](ci::Filter& f) { f.setValue(Point(4.5, 4.5), "inputCenter"); }, {4, 4}, {1, 1, 1, 1}, 0.004},
        {"zoom blur of a clamped constant stays constant", "CIZoomBlur", clampedOrange, none, {300, -40}, {1, grey, 0, 1}, 0.005},
        {"unsharp mask leaves a constant alone", "CIUnsharpMask", clampedOrange, none, {5, 5}, {1, grey, 0, 1}, 0.005},
        {"luminance sharpening leaves a constant alone", "CISharpenLuminance", clampedOrange, none, {5, 5}, {1, grey, 0, 1}, 0.005},
        {"saturation 0 gives the grey of equal luminance", "CIColorControls", picture(4, 4, QColor(255, 0, 0)),
         [](ci::Filter& f) { f.setValue(0.0, "inputSaturation"); }, {0, 0}, {0.2126, 0.2126, 0.2126, 1}, 0.004},
        {"brightness adds", "CIColorControls", picture(4, 4, QColor(51, 51, 51)),
         [](ci::Filter& f) { f.setValue(0.1, "inputBrightness"); }, {0, 0}, {dark + 0.1, dark + 0.1, dark + 0.1, 1}, 0.004},
        {"vibrance leaves grey alone", "CIVibrance", picture(4, 4, QColor(128, 128, 128)),
         [](ci::Filter& f) { f.setValue(1.0, "inputAmount"); }, {0, 0}, {grey, grey, grey, 1}, 0.004},
        {"colour matrix bias adds linear light", "CIColorMatrix", picture(4, 4, Qt::black),
         [](ci::Filter& f) { f.setValue(ci::Vector{0.5, 0, 0, 0}, "inputBiasVector"); }, {0, 0}, {enc(0.5), 0, 0, 1}, 0.004},
        {"monochrome tints the luminance", "CIColorMonochrome", picture(4, 4, Qt::white),
         [](ci::Filter& f) { f.setValue(ci::Color(1, 0.5, 0, 1), "inputColor"); }, {0, 0}, {1, 0.5, 0, 1}, 0.004},
        {"mask to alpha: white stays", "CIMaskToAlpha", picture(4, 4, Qt::white), none, {0, 0}, {1, 1, 1, 1}, 0.004},
        {"mask to alpha: black vanishes", "CIMaskToAlpha", picture(4, 4, Qt::black), none, {0, 0}, {0, 0, 0, 0}, 0.004},
        {"identity cube keeps colours", "CIColorCube", picture(4, 4, QColor(200, 100, 50)), none, {1, 1},
         {200 / 255.0, 100 / 255.0, 50 / 255.0, 1}, 0.004},
        {"constant colour", "CIConstantColorGenerator", {},
         [](ci::Filter& f) { f.setValue(ci::Color(0.2, 0.4, 0.6, 0.5), "inputColor"); }, {-1e6, 1e6}, {0.1, 0.2, 0.3, 0.5}, 0.002},
        {"gradient midpoint mixes the colours", "CILinearGradient", {},
         [](ci::Filter& f) {
             // The colours run upwards over 100 units. Pixel row 49 has its centre at 49.5, so the
             // mix is 0.495 of the way from white to black, which leaves 0.505. The column does
             // not matter.
             f.setValue(Point(0, 0), "inputPoint0");
             f.setValue(Point(0, 100), "inputPoint1");
         },
         {7, 49}, {0.505, 0.505, 0.505, 1}, 0.004},
        {"gradient holds colour 0 before point 0", "CILinearGradient", {}, none, {-50, -50}, {1, 1, 1, 1}, 0.002},
        {"checkerboard square at the centre has colour 0", "CICheckerboardGenerator", {}, none, {160, 160}, {1, 1, 1, 1}, 0.002},
        {"checkerboard neighbour square has colour 1", "CICheckerboardGenerator", {}, none, {240, 160}, {0, 0, 0, 1}, 0.002},
        {"affine transform moves the picture", "CIAffineTransform", dot(3, 3, 1, 1),
         [](ci::Filter& f) { f.setValue(AffineTransform::makeTranslation(10, -4), "inputTransform"); }, {11, -3}, {1, 1, 1, 1}, 0.004},
        {"affine clamp transforms then extends", "CIAffineClamp", picture(2, 2, Qt::red),
         [](ci::Filter& f) { f.setValue(AffineTransform::makeTranslation(100, 0), "inputTransform"); }, {0, 0}, {1, 0, 0, 1}, 0.004},
        {"crop keeps the inside", "CICrop", picture(10, 10, Qt::red), [](ci::Filter& f) { f.setValue(Rect(2, 2, 3, 3), "inputRectangle"); },
         {3, 3}, {1, 0, 0, 1}, 0.004},
        {"crop clears the outside", "CICrop", picture(10, 10, Qt::red), [](ci::Filter& f) { f.setValue(Rect(2, 2, 3, 3), "inputRectangle"); },
         {6, 3}, {0, 0, 0, 0}, 0.004},
    };
    for (const auto& c : cases) {
        const ci::Image out = apply(c.filter, c.input, c.setup);
        ASSERT_FALSE(out.isNull()) << c.what;
        // floor sends a negative fraction to the pixel that contains it: -0.5 gives -1, where a
        // plain cast would give 0.
        const Rgba p = samplePixel(out, int(std::floor(c.at.x)), int(std::floor(c.at.y)));
        EXPECT_NEAR(p.r, c.expected.r, c.tolerance) << c.what;
        EXPECT_NEAR(p.g, c.expected.g, c.tolerance) << c.what;
        EXPECT_NEAR(p.b, c.expected.b, c.tolerance) << c.what;
        EXPECT_NEAR(p.a, c.expected.a, c.tolerance) << c.what;
    }
}

TEST(CiBuiltinFilters, InvertTwiceIsTheIdentity)
{
    // Each channel runs through a different range while alpha stays opaque, so swapped channels
    // would show. The tolerance of 0.002 is about half an 8-bit step, which the 16-bit rendering
    // can resolve.
    const ci::Image source(citest::makePicture(16, 4, [](int x, int y) { return QColor(x * 16, y * 60, 255 - x * 16, 255); }));
    const ci::Image twice = apply("CIColorInvert", apply("CIColorInvert", source, {}), {});
    const QImage a = citest::render(source, Rect(0, 0, 16, 4));
    const QImage b = citest::render(twice, Rect(0, 0, 16, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgba p = citest::pixelAt(a, x, y), q = citest::pixelAt(b, x, y);
            EXPECT_NEAR(p.r, q.r, 0.002);
            EXPECT_NEAR(p.g, q.g, 0.002);
            EXPECT_NEAR(p.b, q.b, 0.002);
        }
}

TEST(CiBuiltinFilters, OutputExtents)
{
    const ci::Image image = picture(100, 50, Qt::red);
    // The aspect ratio multiplies only the horizontal scale: 100 × 0.5 × 2 = 100 wide and 50 × 0.5
    // = 25 high. The crop rectangle is intersected with the picture: x from -10 to 40 becomes 0 to
    // 40, and y from 10 to 110 becomes 10 to 50.
    const struct {
        const char* filter;
        std::function<void(ci::Filter&)> setup;
        Rect extent;
    } cases[] = {
        {"CILanczosScaleTransform", [](ci::Filter& f) { f.setValue(0.5, "inputScale"); f.setValue(2.0, "inputAspectRatio"); },
         Rect(0, 0, 100, 25)},
        {"CICrop", [](ci::Filter& f) { f.setValue(Rect(-10, 10, 50, 100), "inputRectangle"); }, Rect(0, 10, 40, 40)},
        {"CIColorControls", {}, Rect(0, 0, 100, 50)},
        {"CIExposureAdjust", [](ci::Filter& f) { f.setValue(1.0, "inputEV"); }, Rect(0, 0, 100, 50)},
    };
    for (const auto& c : cases) {
        const Rect e = apply(c.filter, image, c.setup).extent();
        EXPECT_EQ(e, c.extent) << c.filter;
    }
    // Blurs grow the extent by their reach; clamped and generated images are unbounded.
    const Rect blurred = apply("CIGaussianBlur", image, [](ci::Filter& f) { f.setValue(4.0, "inputRadius"); }).extent();
    // At radius 4 the result must reach at least 10 pixels past each side. The exact margin is
    // left open, but it has to be finite.
    EXPECT_TRUE(blurred.contains(Rect(-10, -10, 120, 70)));
    EXPECT_FALSE(blurred.isInfinite());
    EXPECT_TRUE(apply("CIAffineClamp", image, {}).extent().isInfinite());
    EXPECT_TRUE(apply("CIConstantColorGenerator", {}, {}).extent().isInfinite());
    EXPECT_TRUE(apply("CIGaussianBlur", image.imageByClampingToExtent(), {}).extent().isInfinite());
}

TEST(CiBuiltinFilters, MaskBlendChoosesBetweenImageAndBackground)
{
    const ci::Image red = picture(4, 4, Qt::red);
    const ci::Image blue = picture(4, 4, Qt::blue);
    // Left half of the mask white, right half black.
    const ci::Image mask(citest::makePicture(4, 4, [](int x, int) { return x < 2 ? QColor(Qt::white) : QColor(Qt::black); }));
    const ci::Image out = apply("CIBlendWithMask", red, [&](ci::Filter& f) {
        f.setValue(blue, "inputBackgroundImage");
        f.setValue(mask, "inputMaskImage");
    });
    // Columns 0 and 3 are the outermost ones, away from the mask's step between columns 1 and 2.
    const Rgba left = samplePixel(out, 0, 1), right = samplePixel(out, 3, 1);
    EXPECT_NEAR(left.r, 1, 0.003);
    EXPECT_NEAR(left.b, 0, 0.003);
    EXPECT_NEAR(right.r, 0, 0.003);
    EXPECT_NEAR(right.b, 1, 0.003);
}

TEST(CiBuiltinFilters, ColorCubeSelectsHuesAndRejectsMalformedData)
{
    // A 2-cube that keeps only the red corner: pure red maps to opaque white, blue to nothing.
    std::vector<float> cells(2 * 2 * 2 * 4, 0.0f);
    // Cell (r, g, b) has index r + 2g + 4b, so pure red is cell 1, floats 4 to 7. Blue is cell 4,
    // which stays zero and therefore gives alpha 0.
    for (int c = 0; c < 4; ++c)
        cells[size_t(1 * 4 + c)] = 1.0f;  // r = 1, g = 0, b = 0 (red varies fastest)
    const QByteArray data(reinterpret_cast<const char*>(cells.data()), qsizetype(cells.size() * sizeof(float)));
    auto cube = [&](const ci::Image& input, const QByteArray& bytes) {
        return apply("CIColorCube", input, [&](ci::Filter& f) {
            // The dimension and the data have to agree: 2 × 2 × 2 cells of four floats make 128
            // bytes.
            f.setValue(2.0, "inputCubeDimension");
            f.setValue(QVariant(bytes), "inputCubeData");
        });
    };
    const Rgba red = samplePixel(cube(picture(2, 2, Qt::red), data), 0, 0);
    EXPECT_NEAR(red.r, 1, 0.003);
    EXPECT_NEAR(red.a, 1, 0.003);
    EXPECT_NEAR(samplePixel(cube(picture(2, 2, Qt::blue), data), 0, 0).a, 0, 0.003);
    // 40 bytes hold only two and a half cells, so the filter has to give no image rather than read
    // past the data.
    EXPECT_TRUE(cube(picture(2, 2, Qt::red), data.left(40)).isNull());
}

TEST(CiBuiltinFilters, UnsharpMaskSteepensAnEdge)
{
    // The levels 64 and 192 leave room for the overshoot below and above, which black and white
    // would clip. Clamping keeps the picture's own border from acting as a second edge.
    const ci::Image edge = ci::Image(citest::makePicture(20, 4, [](int x, int) {
                               return x < 10 ? QColor(64, 64, 64) : QColor(192, 192, 192);
                           })).imageByClampingToExtent();
    const ci::Image sharp = apply("CIUnsharpMask", edge, [](ci::Filter& f) {
        f.setValue(2.0, "inputRadius");
        f.setValue(1.0, "inputIntensity");
    });
    EXPECT_LT(samplePixel(sharp, 9, 1).r, 64 / 255.0 - 0.02);
    EXPECT_GT(samplePixel(sharp, 10, 1).r, 192 / 255.0 + 0.02);
    // Ten pixels from the step, five times the radius, the picture must be unchanged.
    EXPECT_NEAR(samplePixel(sharp, 0, 1).r, 64 / 255.0, 0.004);
}

TEST(CiBuiltinFilters, GaussianRadiusIsTheStandardDeviation)
{
    // A clamped black-to-white step at x = 16: each blurred pixel is the share of the sampled
    // Gaussian that lies on the white side.
    const double sigma = 4;
    // Clamping matters because the samples reach 20 pixels: from x = 10 they go back to -10, from
    // x = 21 on to 41, beyond the 32 columns.
    const ci::Image step = ci::Image(citest::makePicture(32, 2, [](int x, int) { return x < 16 ? QColor(Qt::black) : QColor(Qt::white); }))
                               .imageByClampingToExtent();
    const ci::Image blurred = apply("CIGaussianBlur", step, [sigma](ci::Filter& f) { f.setValue(sigma, "inputRadius"); });
    const QImage out = citest::render(blurred, Rect(0, 0, 32, 1));
    for (int x : {10, 13, 15, 16, 18, 21}) {
        double white = 0, all = 0;
        // Sums the weights out to five standard deviations. At x = 16 the centre sample is already
        // white, so the share is about 0.55, and at x = 15 about 0.45; a blur shifted by half a
        // pixel would miss both.
        for (int k = -20; k <= 20; ++k) {
            const double w = std::exp(-k * k / (2 * sigma * sigma));
            all += w;
            if (x + k >= 16)
                white += w;
        }
        EXPECT_NEAR(citest::pixelAt(out, x, 0).r, white / all, 0.01) << x;
    }
}

TEST(CiBuiltinFilters, ResamplingKeepsPixelCentresAligned)
{
    // A ramp of 4 per pixel: halving it puts output pixel j over input position 2j + 1, whose
    // ramp value is 8j + 2; Lanczos reproduces a straight ramp exactly away from the ends.
    const ci::Image ramp(citest::makePicture(64, 8, [](int x, int) { return QColor(4 * x, 4 * x, 4 * x); }));
    const ci::Image half = apply("CILanczosScaleTransform", ramp, [](ci::Filter& f) { f.setValue(0.5, "inputScale"); });
    // For j = 5 the output centre 5.5 lies over input position 11, the border between pixels 10
    // and 11, so the value is halfway between 40 and 44: 42.
    for (int j : {5, 10, 20})
        EXPECT_NEAR(samplePixel(half, j, 2).r, (8 * j + 2) / 255.0, 0.004) << j;
    // A half-pixel shift samples halfway between two pixels.
    const ci::Image shifted = ramp.imageByApplyingTransform(AffineTransform::makeTranslation(0.5, 0));
    // The centre of output pixel 10 falls on input position 10, between pixel 9 with 36 and pixel
    // 10 with 40.
    EXPECT_NEAR(samplePixel(shifted, 10, 2).r, 38 / 255.0, 0.004);
    // Stretching only horizontally keeps the rows.
    const ci::Image wide = apply("CILanczosScaleTransform", ramp, [](ci::Filter& f) {
        f.setValue(0.5, "inputScale");
        f.setValue(4.0, "inputAspectRatio");
    });
    // The horizontal scale is 0.5 × 4 = 2 and the vertical one 0.5, so 64 × 8 becomes 128 × 4.
    EXPECT_EQ(wide.extent(), Rect(0, 0, 128, 4));
    // Centre 41.5 halves to input position 20.75. Pixel centres sit at half units, so that is
    // 20.25 along the ramp, with the value 81.
    EXPECT_NEAR(samplePixel(wide, 41, 1).r, 4 * (41.5 / 2 - 0.5) / 255.0, 0.004);
}
