/*
 * Builds blurred and sharpened images as nodes whose functions compute the pixels of a requested
 * region. A null image or a parameter without effect gives the input back. The Gaussian and the
 * two sharpeners go through withMargin, which renders a larger region, runs a vips operation on it
 * and cuts the border off. Box and disc render their own margin and fill tiles from running sums,
 * while zoom and motion average samples pixel by pixel in a kernel. In each filter the margin read
 * has to cover the reach of its averaging, or region borders would show.
 */
#include "BlurFilters.h"

#include "FunctionNode.h"
#include "Kernel.h"
#include "KernelContext.h"
#include "PixelGenerator.h"
#include "VipsSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ci {

namespace {

using foundation::Point;
using foundation::Rect;

// The origin moves by `by` and each side gains twice that: 10 × 10 at (0, 0) grown by 3 is 16 × 16
// at (-3, -3).
PixelRect grow(const PixelRect& r, int by)
{
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

Rect grownExtent(const Image& input, double by)
{
    // An infinite extent is passed on as it is; a finite one is enlarged by a negative inset.
    const Rect e = input.extent();
    return e.isInfinite() ? e : e.insetBy(-by, -by);
}

// A filter that reads its input with a margin around the region and cuts the margin off again.
Image withMargin(const Image& input, int margin, double extentGrowth,
                 std::function<vips::VImage(const vips::VImage&, const RenderOptions&)> operation)
{
    return Image(std::make_shared<FunctionNode>(grownExtent(input, extentGrowth),
                                                [input, margin, operation](const PixelRect& r, const RenderOptions& o) {
        // The operation must keep the size of its source: with margin 8 a 100 × 100 request
        // renders 116 × 116, and the cut at (8, 8) leaves the 100 × 100 asked for.
        const vips::VImage source = input.renderRegion(grow(r, margin), o);
        return operation(source, o).extract_area(margin, margin, r.width, r.height);
    }));
}

int gaussianMargin(double sigma)
{
    // Must cover the mask gaussBlur uses. A Gaussian falls to 0.01 of its peak at about 3.03
    // sigma, so 3.1 sigma rounded up plus one pixel is enough: sigma 2 gives 7 + 1 = 8. Change
    // this together with min_ampl.
    return int(std::ceil(3.1 * sigma)) + 1;
}

vips::VImage gaussBlur(const vips::VImage& image, double sigma)
{
    return image.gaussblur(sigma, vips::VImage::option()->set("min_ampl", 0.01));
}

// One premultiplied RGBA pixel as a vector of four floats.
using Pixel4 = float __attribute__((vector_size(16)));

Pixel4 loadPixel4(const float* p)
{
    // Copied with memcpy because a float pointer need not have the 16-byte alignment that reading
    // through a Pixel4 pointer would demand.
    Pixel4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void storePixel4(float* p, Pixel4 v)
{
    std::memcpy(p, &v, sizeof v);
}

Image applyKernel(const Rect& extent, Kernel::Function function, std::vector<KernelArgument> arguments,
                  Kernel::RegionOfInterest roi)
{
    return Kernel(QStringLiteral("blur"), std::move(function)).apply(extent, arguments, std::move(roi));
}

}  // namespace

Image BlurFilters::gaussian(const Image& input, double radius)
{
    if (input.isNull() || !(radius > 0))
        return input;
    const int margin = gaussianMargin(radius);
    return withMargin(input, margin, margin, [radius](const vips::VImage& source, const RenderOptions&) {
        return gaussBlur(source, radius);
    });
}

Image BlurFilters::box(const Image& input, double radius)
{
    // The radius is rounded to whole pixels first, so 2.4 gives half 2 and a box of side 5, and
    // anything below 0.5 returns the input.
    const int half = int(std::lround(radius));
    if (input.isNull() || half < 1)
        return input;
    return Image(std::make_shared<FunctionNode>(grownExtent(input, half), [input, half](const PixelRect& r, const RenderOptions& o) {
        const vips::VImage source = VipsSupport::toFloat(input.renderRegion(grow(r, half), o));
        return PixelGenerator::generate(r.width, r.height, {source}, [half](VipsRegion* out, VipsRegion** in) {
            const VipsRect& t = out->valid;
            // The source starts `half` pixels before the output on both axes, so the box of output
            // pixel (x, y) begins at source pixel (x, y). The tile therefore keeps its left and
            // top and only grows in size.
            VipsRect need{t.left, t.top, t.width + 2 * half, t.height + 2 * half};
            if (vips_region_prepare(in[0], &need))
                throw vips::VError();
            // Running sums, whatever the radius: along each input row, then down the columns.
            const int side = 2 * half + 1;
            const size_t width = size_t(t.width);
            // One horizontal box sum per output column, for each of the input rows the tile needs.
            std::vector<Pixel4> across(size_t(need.height) * width);
            for (int row = 0; row < need.height; ++row) {
                const auto* src = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in[0], need.left, need.top + row));
                Pixel4* dst = across.data() + size_t(row) * width;
                Pixel4 sum{0, 0, 0, 0};
                for (int x = 0; x < side; ++x)
                    sum += loadPixel4(src + 4 * x);
                dst[0] = sum;
                for (int x = 1; x < t.width; ++x) {
                    // Slides the box by one pixel: with side 3, x = 1 adds pixel 3 and drops pixel
                    // 0.
                    sum += loadPixel4(src + 4 * (x + side - 1)) - loadPixel4(src + 4 * (x - 1));
                    dst[x] = sum;
                }
            }
            // Starts with the sum of the first `side` rows of `across`, which is the full box of
            // the tile's top row.
            std::vector<Pixel4> down(width, Pixel4{0, 0, 0, 0});
            for (int row = 0; row < side; ++row)
                for (size_t x = 0; x < width; ++x)
                    down[x] += across[size_t(row) * width + x];
            const float scale = 1.0f / float(side * side);
            for (int row = 0; row < t.height; ++row) {
                auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, t.left, t.top + row));
                for (size_t x = 0; x < width; ++x)
                    storePixel4(dst + 4 * x, down[x] * scale);
                // No slide after the last row: row + side would then equal need.height, one row
                // past the end of `across`.
                if (row + 1 < t.height)
                    for (size_t x = 0; x < width; ++x)
                        down[x] += across[size_t(row + side) * width + x] - across[size_t(row) * width + x];
            }
        });
    }));
}

Image BlurFilters::disc(const Image& input, double radius)
{
    // Only whole pixels count for the margin, but the row widths below use the unrounded radius.
    const int reach = int(std::floor(radius));
    if (input.isNull() || reach < 1)
        return input;
    // Half-widths of the disc's rows.
    std::vector<int> halfWidth(size_t(2 * reach + 1));
    // Radius 2.5 has reach 2 and half-widths 1, 2, 2, 2, 1 from top to bottom. The max keeps the
    // square root's argument from going negative.
    for (int dy = -reach; dy <= reach; ++dy)
        halfWidth[size_t(dy + reach)] = int(std::floor(std::sqrt(std::max(0.0, radius * radius - double(dy * dy)))));
    return Image(std::make_shared<FunctionNode>(grownExtent(input, reach), [input, reach, halfWidth](const PixelRect& r,
                                                                                                    const RenderOptions& o) {
        const vips::VImage source = VipsSupport::toFloat(input.renderRegion(grow(r, reach), o));
        return PixelGenerator::generate(r.width, r.height, {source}, [reach, halfWidth](VipsRegion* out, VipsRegion** in) {
            const VipsRect& t = out->valid;
            VipsRect need{t.left, t.top, t.width + 2 * reach, t.height + 2 * reach};
            if (vips_region_prepare(in[0], &need))
                throw vips::VError();
            // Running sums along each input row make every disc row a difference of two sums; a
            // pixel's four components are one vector throughout.
            const int w = need.width;
            // Each row has w + 1 entries, entry x being the sum of the first x pixels. The leading
            // zero lets a range that starts at pixel 0 be taken like any other.
            std::vector<Pixel4> sums(size_t(need.height) * size_t(w + 1));
            for (int row = 0; row < need.height; ++row) {
                const auto* src = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in[0], need.left, need.top + row));
                Pixel4* s = sums.data() + size_t(row) * size_t(w + 1);
                s[0] = Pixel4{0, 0, 0, 0};
                for (int x = 0; x < w; ++x)
                    s[x + 1] = s[x] + loadPixel4(src + 4 * x);
            }
            // Counts the pixels really covered, so a flat area keeps its value: half-widths 1, 2,
            // 2, 2, 1 give 3 + 5 + 5 + 5 + 3 = 21.
            int count = 0;
            for (int hw : halfWidth)
                count += 2 * hw + 1;
            const float scale = 1.0f / float(count);
            std::vector<Pixel4> acc(size_t(t.width));
            for (int row = 0; row < t.height; ++row) {
                std::fill(acc.begin(), acc.end(), Pixel4{0, 0, 0, 0});
                for (int dy = -reach; dy <= reach; ++dy) {
                    const int hw = halfWidth[size_t(dy + reach)];
                    const Pixel4* s = sums.data() + size_t(row + reach + dy) * size_t(w + 1);
                    // hi[x] - lo[x] is the sum of source pixels x + reach - hw to x + reach + hw.
                    // As hw is at most reach, the highest index used is w, the last entry of the
                    // row.
                    const Pixel4* hi = s + reach + hw + 1;
                    const Pixel4* lo = s + reach - hw;
                    for (int x = 0; x < t.width; ++x)
                        acc[size_t(x)] += hi[x] - lo[x];
                }
                auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, t.left, t.top + row));
                for (int x = 0; x < t.width; ++x)
                    storePixel4(dst + 4 * x, acc[size_t(x)] * scale);
            }
        });
    }));
}

Image BlurFilters::zoom(const Image& input, const Point& center, double amount)
{
    if (input.isNull() || !(amount > 0))
        return input;
    // Amount 20 gives 0.2, so a pixel 100 away from the centre is averaged over 20 pixels; from
    // 100 upwards the streak ends at the centre itself.
    const double fraction = std::min(1.0, amount / 100.0);
    auto roi = [center, fraction](int, const Rect& destination) {
        // The streaks of a rectangle reach the same rectangle drawn towards the centre.
        const Rect inner(center.x + (destination.minX() - center.x) * (1 - fraction),
                         center.y + (destination.minY() - center.y) * (1 - fraction),
                         destination.width() * (1 - fraction), destination.height() * (1 - fraction));
        // A streak runs straight from a destination point to its counterpart in `inner`, so a
        // rectangle holding both ends holds all samples between them.
        return destination.unionWith(inner);
    };
    auto function = [center, fraction](const KernelContext& k) {
        const Point p = k.destCoord();
        const double vx = (center.x - p.x) * fraction;
        const double vy = (center.y - p.y) * fraction;
        // About one bilinear sample per two pixels of streak, at most 24.
        const int steps = std::clamp(int(std::ceil(std::hypot(vx, vy) / 2)), 1, 24);
        Pixel sum;
        for (int i = 0; i <= steps; ++i) {
            const double f = double(i) / steps;
            const Pixel s = k.sample(0, Point(p.x + vx * f, p.y + vy * f));
            sum.r += s.r;
            sum.g += s.g;
            sum.b += s.b;
            sum.a += s.a;
        }
        const float n = float(steps + 1);
        return Pixel{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    };
    return applyKernel(input.extent(), function, {Sampler{input}}, roi);
}

Image BlurFilters::motion(const Image& input, double radius, double angle)
{
    if (input.isNull() || !(radius > 0))
        return input;
    const double dx = std::cos(angle) * radius;
    const double dy = std::sin(angle) * radius;
    // Radius 20 gives 20 steps to each side, 41 samples one pixel apart. Above 32 the count stays
    // at 65 and the samples move further apart.
    const int steps = std::clamp(int(std::ceil(radius)), 1, 32);
    // The line can point in any direction, so the full radius is added on all sides, with one more
    // pixel for samples that fall between pixels.
    auto roi = [radius](int, const Rect& destination) { return destination.insetBy(-radius - 1, -radius - 1); };
    auto function = [dx, dy, steps](const KernelContext& k) {
        const Point p = k.destCoord();
        Pixel sum;
        for (int i = -steps; i <= steps; ++i) {
            const double f = double(i) / steps;
            const Pixel s = k.sample(0, Point(p.x + dx * f, p.y + dy * f));
            sum.r += s.r;
            sum.g += s.g;
            sum.b += s.b;
            sum.a += s.a;
        }
        const float n = float(2 * steps + 1);
        return Pixel{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    };
    // Unlike zoom, the result reaches beyond the input by the radius, because the line through an
    // outside pixel can still touch the picture.
    return applyKernel(grownExtent(input, radius), function, {Sampler{input}}, roi);
}

Image BlurFilters::unsharpMask(const Image& input, double radius, double intensity)
{
    if (input.isNull() || !(radius > 0) || intensity == 0)
        return input;
    const int margin = gaussianMargin(radius);
    // The recipe records the step, its input node and its two parameters beside the image that
    // computes it, so its values must stay the ones the operation below uses.
    Recipe recipe;
    recipe.step = Recipe::Step::UnsharpMask;
    recipe.input = input.node();
    recipe.radius = radius;
    recipe.intensity = intensity;
    const Image sharpened = withMargin(input, margin, 0, [radius, intensity](const vips::VImage& source, const RenderOptions&) {
        const vips::VImage blurred = gaussBlur(source, radius);
        // The same as source + intensity × (source − blurred). With intensity 0.5, source 0.6 and
        // blur 0.4 this is 0.9 − 0.2 = 0.7. Both terms are made float first, so overshoots are not
        // cut off at an integer range.
        return VipsSupport::toFloat(source) * (1.0 + intensity) - VipsSupport::toFloat(blurred) * intensity;
    });
    return sharpened.describedAs(std::move(recipe));
}

Image BlurFilters::sharpenLuminance(const Image& input, double sharpness, double radius)
{
    if (input.isNull() || sharpness == 0 || !(radius > 0))
        return input;
    // The blur needs this margin although the extent growth is 0: sharpening reads around a pixel
    // but leaves the picture's extent as it was.
    const int margin = gaussianMargin(radius);
    return withMargin(input, margin, 0, [radius, sharpness](const vips::VImage& source, const RenderOptions&) {
        const vips::VImage f = VipsSupport::toFloat(source);
        // A matrix of four columns and one row folds the four bands into one. The colour weights
        // add up to 1, so a grey pixel keeps its value, and alpha has weight 0.
        const vips::VImage luminance = f.recomb(vips::VImage::new_matrixv(4, 1, 0.2126, 0.7152, 0.0722, 0.0));
        const vips::VImage detail = (luminance - gaussBlur(luminance, radius)) * sharpness;
        // vips adds the single detail band to each of the three colour bands; alpha is split off
        // before and joined again unchanged.
        return (f.extract_band(0, vips::VImage::option()->set("n", 3)) + detail).bandjoin(f.extract_band(3));
    });
}

}  // namespace ci
