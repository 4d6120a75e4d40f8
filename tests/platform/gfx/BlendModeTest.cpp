/*
 * Checks the blend modes of a bitmap context against arithmetic done separately in doubles. Most
 * modes go through `drawPair`, which paints a background and a source and reads one pixel, and
 * `expected`, which computes that pixel from the formulas. The non-separable modes are compared
 * with constants worked out by hand instead. Colours go in unpremultiplied and results are
 * compared premultiplied, so a half-transparent 0.6 reads as 0.3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "GfxTestSupport.h"
#include "gfx/Blend.h"
#include "gfx/Context.h"

using foundation::Rect;
using gfx::BlendMode;
using gfx::ColorSpace;
using gfx::Context;

namespace {

using RGBA = std::array<double, 4>;  // unpremultiplied colour with alpha

// The separable blend functions of the compositing formulas, on unpremultiplied values.
double separable(BlendMode m, double cs, double cb)
{
    switch (m) {
    case BlendMode::Normal: return cs;
    case BlendMode::Multiply: return cs * cb;
    case BlendMode::Screen: return cs + cb - cs * cb;
    // Overlay is hard light with the two colours swapped, so the backdrop decides between
    // multiplying and screening.
    case BlendMode::Overlay: return separable(BlendMode::HardLight, cb, cs);
    case BlendMode::Darken: return std::min(cs, cb);
    case BlendMode::Lighten: return std::max(cs, cb);
    // The order of the tests matters: a black backdrop stays black even under a full source, and
    // only then does a full source give 1, so the division never has a zero divisor. For source
    // 0.8 and backdrop 0.2 it gives 0.2 / 0.2 = 1.
    case BlendMode::ColorDodge: return cb == 0 ? 0 : cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs));
    // The mirror image of dodge: a white backdrop stays white even under a black source, and a
    // source of 0 is caught before it becomes the divisor.
    case BlendMode::ColorBurn: return cb >= 1 ? 1 : cs <= 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs);
    // The upper half is stretched back to 0..1 and screened: source 0.8 over 0.2 screens 0.6 with
    // 0.2 and gives 0.68.
    case BlendMode::HardLight: return cs <= 0.5 ? cb * 2 * cs : separable(BlendMode::Screen, 2 * cs - 1, cb);
    case BlendMode::SoftLight: {
        if (cs <= 0.5)
            return cb - (1 - 2 * cs) * cb * (1 - cb);
        // The two curves meet at a backdrop of 0.25, where both give 0.5, so there is no jump
        // between them.
        const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        return cb + (2 * cs - 1) * (d - cb);
    }
    case BlendMode::Difference: return std::fabs(cs - cb);
    case BlendMode::Exclusion: return cs + cb - 2 * cs * cb;
    default: return cs;
    }
}

// Porter-Duff fractions (source, destination) by mode.
bool porterDuff(BlendMode m, double as, double ab, double& fa, double& fb)
{
    // The result is source times `fa` plus destination times `fb`, both premultiplied. When this
    // returns false the fractions are left unset and must not be read.
    switch (m) {
    case BlendMode::Clear: fa = 0; fb = 0; return true;
    case BlendMode::Copy: fa = 1; fb = 0; return true;
    case BlendMode::SourceIn: fa = ab; fb = 0; return true;
    case BlendMode::SourceOut: fa = 1 - ab; fb = 0; return true;
    case BlendMode::SourceAtop: fa = ab; fb = 1 - as; return true;
    case BlendMode::DestinationOver: fa = 1 - ab; fb = 1; return true;
    case BlendMode::DestinationIn: fa = 0; fb = as; return true;
    case BlendMode::DestinationOut: fa = 0; fb = 1 - as; return true;
    case BlendMode::DestinationAtop: fa = 1 - ab; fb = as; return true;
    case BlendMode::XOR: fa = 1 - ab; fb = 1 - as; return true;
    default: return false;
    }
}

// The expected premultiplied result of drawing source s over destination b with mode m,
// from the formulas written out here (the non-separable ones are checked by hand below).
RGBA expected(BlendMode m, RGBA s, RGBA b)
{
    RGBA out{};
    double fa, fb;
    // These modes have to be caught first, since `separable` would treat them as Normal. For XOR
    // with both alphas 0.5, both fractions are 0.5: reds of 0.3 and 0.6 give 0.075 + 0.15 = 0.225,
    // with alpha 0.5.
    if (porterDuff(m, s[3], b[3], fa, fb)) {
        for (int i = 0; i < 3; ++i)
            out[size_t(i)] = fa * s[size_t(i)] * s[3] + fb * b[size_t(i)] * b[3];
        out[3] = fa * s[3] + fb * b[3];
        return out;
    }
    if (m == BlendMode::PlusLighter) {
        for (int i = 0; i < 3; ++i)
            out[size_t(i)] = std::min(1.0, s[size_t(i)] * s[3] + b[size_t(i)] * b[3]);
        out[3] = std::min(1.0, s[3] + b[3]);
        return out;
    }
    if (m == BlendMode::PlusDarker) {  // opaque pairs only: max(0, 1 - ((1 - D) + (1 - S)))
        // This is source plus backdrop minus 1, held at 0: in the first pair green 0.3 and 0.5
        // give 0, and blue 0.4 and 0.9 give 0.3.
        for (int i = 0; i < 3; ++i)
            out[size_t(i)] = std::max(0.0, 1 - ((1 - b[size_t(i)]) + (1 - s[size_t(i)])));
        out[3] = 1;
        return out;
    }
    const double as = s[3], ab = b[3];
    // Adds the part covered by the source alone, the part covered by the backdrop alone, and the
    // overlap, where the blend function applies. Multiply on the last pair gives red 0.075 + 0.15
    // + 0.25 * 0.18 = 0.27, at alpha 0.75.
    for (int i = 0; i < 3; ++i) {
        const double cs = s[size_t(i)], cb = b[size_t(i)];
        out[size_t(i)] = (1 - ab) * cs * as + (1 - as) * cb * ab + as * ab * separable(m, cs, cb);
    }
    out[3] = as + ab - as * ab;
    return out;
}

// The background goes in before the blend mode is set, as the mode would otherwise apply to it as
// well. The pixel read lies wholly inside the source rectangle, so no edge coverage enters the
// result.
RGBA drawPair(BlendMode m, RGBA s, RGBA b, int bpc)
{
    auto ctx = Context::makeBitmap(4, 4, bpc, ColorSpace::deviceRGB());
    ctx->setRGBFillColor(b[0], b[1], b[2], b[3]);
    ctx->fillRect(Rect(0, 0, 4, 4));
    ctx->setBlendMode(int(m));
    ctx->setRGBFillColor(s[0], s[1], s[2], s[3]);
    ctx->fillRect(Rect(1, 1, 2, 2));
    return gfxtest::pixel(*ctx, 1, 1);
}

// Two opaque pairs, a translucent source on an opaque backdrop, and a pair translucent on both
// sides, the only one where each term of the general formula counts.
const std::pair<RGBA, RGBA> kPairs[] = {
    {{0.8, 0.3, 0.4, 1}, {0.2, 0.5, 0.9, 1}},
    {{0.1, 0.6, 0.4, 1}, {0.7, 0.7, 0.2, 1}},
    {{0.9, 0.2, 0.6, 0.6}, {0.4, 0.8, 0.3, 1}},
    {{0.3, 0.9, 0.5, 0.5}, {0.6, 0.2, 0.7, 0.5}},
};

TEST(BlendMode, SeparableAndPorterDuffModesFollowTheFormulas)
{
    for (int mode = 0; mode < gfx::kBlendModeCount; ++mode) {
        const BlendMode m = BlendMode(mode);
        if (m >= BlendMode::Hue && m <= BlendMode::Luminosity)
            continue;  // non-separable: below
        for (int bpc : {8, 16}) {
            for (const auto& [s, b] : kPairs) {
                if (m == BlendMode::PlusDarker && (s[3] < 1 || b[3] < 1))
                    continue;
                SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << bpc << " bits, src " << s[0] << "," << s[1]
                                                << "," << s[2] << "," << s[3] << " dst " << b[0] << "," << b[1] << "," << b[2]
                                                << "," << b[3]);
                const RGBA got = drawPair(m, s, b, bpc);
                const RGBA want = expected(m, s, b);
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 3.0 / 255) << "component " << i;
            }
        }
    }
}

TEST(BlendMode, NonSeparableModesMatchHandComputedColours)
{
    // Worked through the formulas by hand: Lum = 0.3 R + 0.59 G + 0.11 B, SetLum, ClipColor, SetSat.
    const double k = 0.5 + (0.2 - 0.5) * 0.5 / 0.7;  // red moved to luminance 0.5, then clipped
    // Blue has luminance 0.11, so reaching 0.3 adds 0.19 and gives 0.19, 0.19, 1.19; clipping
    // brings the low pair to about 0.214.
    const double h = 0.3 + (0.19 - 0.3) * 0.7 / 0.89;  // blue moved to red's luminance, then clipped
    struct Case {
        BlendMode mode;
        RGBA src, dst;
        RGBA result;
    } cases[] = {
        {BlendMode::Color, {1, 0, 0, 1}, {0.5, 0.5, 0.5, 1}, {1, k, k, 1}},
        {BlendMode::Luminosity, {0.5, 0.5, 0.5, 1}, {1, 0, 0, 1}, {1, k, k, 1}},
        {BlendMode::Hue, {0, 0, 1, 1}, {1, 0, 0, 1}, {h, h, 1, 1}},
        {BlendMode::Saturation, {0.5, 0.5, 0.5, 1}, {1, 0, 0, 1}, {0.3, 0.3, 0.3, 1}},
        // Colour onto grey keeps the grey's luminance: a tint, the default of colour-fill layers.
        {BlendMode::Color, {0.2, 0.4, 0.6, 1}, {0.2, 0.2, 0.2, 1}, {0.038, 0.238, 0.438, 1}},  // Lum 0.362 -> 0.2
        // Half-transparent source: half-way between the destination and the opaque result.
        {BlendMode::Color, {1, 0, 0, 0.5}, {0.5, 0.5, 0.5, 1}, {0.75, (0.5 + k) / 2, (0.5 + k) / 2, 1}},
        // A transparent destination takes the source as it is.
        {BlendMode::Luminosity, {0.2, 0.4, 0.6, 1}, {0, 0, 0, 0}, {0.2, 0.4, 0.6, 1}},
    };
    for (const auto& c : cases) {
        // The 16-bit bound of 1e-4 is far below one 8-bit step of about 0.004, so a 16-bit bitmap
        // blended with 8-bit precision fails.
        for (int bpc : {8, 16}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " at " << bpc);
            const RGBA got = drawPair(c.mode, c.src, c.dst, bpc);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[size_t(i)], c.result[size_t(i)], bpc == 8 ? 2.0 / 255 : 1e-4) << "component " << i;
        }
    }
}

TEST(BlendMode, CustomModesRespectClipAlphaAndGreyBitmaps)
{
    auto ctx = Context::makeBitmap(10, 4, 16, ColorSpace::deviceRGB());
    ctx->setRGBFillColor(0.5, 0.5, 0.5, 1);
    ctx->fillRect(Rect(0, 0, 10, 4));
    // The clip comes after the grey fill, so the right half keeps its plain 0.5 for the check at x
    // 7. On the left the context's alpha of 0.5 puts red half-way between 0.5 and 1, which is
    // 0.75.
    ctx->clipToRect(Rect(0, 0, 5, 4));
    ctx->setBlendMode(BlendMode::Color);
    ctx->setAlpha(0.5);
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, 0, 10, 4));
    const double k = 0.5 + (0.2 - 0.5) * 0.5 / 0.7;
    const auto inside = gfxtest::pixel(*ctx, 2, 2);
    EXPECT_NEAR(inside[0], 0.75, 1e-4);
    EXPECT_NEAR(inside[1], (0.5 + k) / 2, 1e-4);
    EXPECT_NEAR(gfxtest::pixel(*ctx, 7, 2)[0], 0.5, 1e-4);  // clipped away

    // Luminosity onto a grey bitmap sets the grey to the source's luminance.
    auto grey = Context::makeBitmap(4, 4, 8, ColorSpace::deviceGray());
    grey->setGrayFillColor(0.2, 1);
    grey->fillRect(Rect(0, 0, 4, 4));
    grey->setBlendMode(BlendMode::Luminosity);
    grey->setGrayFillColor(0.7, 1);
    // Covers only the left two columns, leaving x 3 as the untouched background.
    grey->fillRect(Rect(0, 0, 2, 4));
    EXPECT_NEAR(gfxtest::pixel(*grey, 1, 1)[0], 0.7, 2.0 / 255);
    EXPECT_NEAR(gfxtest::pixel(*grey, 3, 1)[0], 0.2, 1.0 / 255);
}

TEST(BlendMode, GlobalAlphaScalesTheSourceInEveryMode)
{
    // Opaque red drawn at alpha 0.4 over opaque blue: the source is red at 0.4, whatever the mode.
    struct Case {
        // The results follow from the fractions with source alpha 0.4 and destination alpha 1.
        // DestinationIn keeps 0.4 of the blue, DestinationOut 0.6, and Copy leaves red at alpha
        // 0.4. Blending at full strength and then mixing with the old pixel by 0.4 would give Copy
        // an opaque result instead, and fail.
        BlendMode mode;
        RGBA result;
    } cases[] = {
        {BlendMode::Normal, {0.4, 0, 0.6, 1}},
        {BlendMode::Copy, {0.4, 0, 0, 0.4}},
        {BlendMode::SourceIn, {0.4, 0, 0, 0.4}},
        {BlendMode::SourceOut, {0, 0, 0, 0}},
        {BlendMode::DestinationIn, {0, 0, 0.4, 0.4}},
        {BlendMode::DestinationAtop, {0, 0, 0.4, 0.4}},
        {BlendMode::Clear, {0, 0, 0, 0}},
        {BlendMode::DestinationOut, {0, 0, 0.6, 0.6}},
    };
    for (const auto& c : cases) {
        for (int bpc : {8, 16}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " at " << bpc);
            auto ctx = Context::makeBitmap(4, 4, bpc, ColorSpace::deviceRGB());
            ctx->setRGBFillColor(0, 0, 1, 1);
            ctx->fillRect(Rect(0, 0, 4, 4));
            ctx->setBlendMode(c.mode);
            ctx->setAlpha(0.4);
            ctx->setRGBFillColor(1, 0, 0, 1);
            ctx->fillRect(Rect(1, 1, 2, 2));
            const RGBA got = gfxtest::pixel(*ctx, 1, 1);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[size_t(i)], c.result[size_t(i)], 2.0 / 255) << "component " << i;
            // Modes such as Copy and Clear remove the destination under the shape, but must not do
            // so beyond it.
            EXPECT_EQ(gfxtest::pixel(*ctx, 0, 0)[2], 1.0);  // outside the shape: untouched
        }
    }
}

TEST(BlendMode, NumbersOutsideTheRangeGiveNormal)
{
    auto ctx = Context::makeBitmap(1, 1, 8, ColorSpace::deviceRGB());
    for (int n : {-1, 28, 1000}) {
        ctx->setBlendMode(n);
        EXPECT_EQ(ctx->blendMode(), BlendMode::Normal);
    }
    // Fixes the number of a mode as well as its name: callers may pass plain integers, so
    // reordering the enumeration would change what they draw.
    ctx->setBlendMode(14);
    EXPECT_EQ(ctx->blendMode(), BlendMode::Color);
}

}  // namespace
