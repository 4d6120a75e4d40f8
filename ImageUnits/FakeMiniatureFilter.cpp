/*
 * Keeps a straight band of the image sharp and takes the picture through a medium blur into a
 * large one on both sides, or draws the blend weight as grey. Distance from the band's centre line
 * is turned into a weight from 0 to 1, and that weight selects which two images are mixed. The
 * pixel kernel, the row kernel, the mask and the region callback share this weight function, so a
 * change to its thresholds affects all of them. The output step picks the mask or the effect
 * kernel and passes arguments by position, which the kernels read back by index. Both kernels are
 * loaded together under a mutex and shared by all instances.
 */
#include "FakeMiniatureFilter.h"

#include "ci/KernelContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using foundation::Point;
using foundation::Rect;

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kInputBlurMedium = QStringLiteral("inputBlurMedium");
const QString kInputBlurLarge = QStringLiteral("inputBlurLarge");
const QString kInputPoint1 = QStringLiteral("inputPoint1");
const QString kInputPoint2 = QStringLiteral("inputPoint2");
const QString kInputNoBlurDistance = QStringLiteral("inputNoBlurDistance");
const QString kInputTransitionWidth = QStringLiteral("inputTransitionWidth");
const QString kInputShowMask = QStringLiteral("inputShowMask");

// Both constants serve as the declared attribute default and as the fallback in outputImage, so
// the two agree.
constexpr double kDefaultNoBlurDistance = 0.0125;
constexpr double kDefaultTransitionWidth = 0.25;

// The band's centre line as a point and a unit normal; a line through two equal points is taken
// as horizontal.
struct BandLine {
    Point origin;
    double nx = 0, ny = 1;

    BandLine(const Point& a, const Point& b) : origin(a)
    {
        // The normal is the line's direction turned by a quarter. Points (0, 0) and (3, 4) give
        // length 5 and normal (-0.8, 0.6). With equal points the length is 0, so the default
        // normal stays and no division takes place.
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        if (length > 0) {
            nx = -dy / length;
            ny = dx / length;
        }
    }
    // Projecting onto the unit normal treats the line as endless, so how far apart the two points
    // lie makes no difference.
    double distance(const Point& p) const { return std::abs((p.x - origin.x) * nx + (p.y - origin.y) * ny); }
    // The smallest and largest distance of a rectangle's points.
    std::pair<double, double> distanceRange(const Rect& r) const
    {
        // Signed distance is linear over the plane, so its extremes over a rectangle are found at
        // the corners.
        const double s[4] = {(r.minX() - origin.x) * nx + (r.minY() - origin.y) * ny,
                             (r.maxX() - origin.x) * nx + (r.minY() - origin.y) * ny,
                             (r.minX() - origin.x) * nx + (r.maxY() - origin.y) * ny,
                             (r.maxX() - origin.x) * nx + (r.maxY() - origin.y) * ny};
        const double lo = *std::min_element(s, s + 4), hi = *std::max_element(s, s + 4);
        // Corners on both sides mean that the line crosses the rectangle. A signed range of -3 to
        // 8 gives 0 and 8, while 2 to 8 gives 2 and 8.
        const double nearest = lo <= 0 && hi >= 0 ? 0 : std::min(std::abs(lo), std::abs(hi));
        return {nearest, std::max(std::abs(lo), std::abs(hi))};
    }
};

struct BandArguments {
    BandLine line;
    double noBlur;
    double transition;
};

// `first` is the index of point 1, after the samplers: 3 for the effect with its three images, 1
// for the mask with one. The two points and two widths must follow in that order.
BandArguments bandArguments(const ci::KernelContext& k, int first)
{
    return {BandLine(k.vector(first).point(), k.vector(first + 1).point()), k.number(first + 2), k.number(first + 3)};
}

ci::Pixel mix(const ci::Pixel& a, const ci::Pixel& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Arguments: image, medium, large, point 1, point 2, band width, transition width. Below half
// weight the photo turns into the medium blur, above it the medium into the large one.
ci::Pixel bandEffect(const ci::KernelContext& k)
{
    const BandArguments band = bandArguments(k, 3);
    const Point p = k.destCoord();
    const float w = FakeMiniatureFilter::blurWeight(band.line.distance(p), band.noBlur, band.transition);
    // At either end a single image is sampled and the medium blur is left alone.
    if (w <= 0)
        return k.pixel(0, p);
    if (w >= 1)
        return k.pixel(2, p);
    // Each half of the weight range is stretched to 0 to 1. Weight 0.25 is an even mix of photo
    // and medium, 0.75 an even mix of medium and large. At 0.5 both formulas give pure medium, so
    // there is no jump.
    if (w < 0.5f)
        return mix(k.pixel(0, p), k.pixel(1, p), 2 * w);
    return mix(k.pixel(1, p), k.pixel(2, p), 2 * w - 1);
}

// A sampler's pixel `i` of a row: from the prepared row, else read on its own into `spare`.
const float* rowPixel(const ci::KernelRow& row, const float* prepared, int sampler, int i, float* spare)
{
    // Prepared rows hold four floats per pixel. The result points either into that row or into
    // `spare`, so it must be used before `spare` is filled again.
    if (prepared)
        return prepared + 4 * i;
    const Point first = row.first();
    const ci::Pixel p = row.context().pixel(sampler, Point(first.x + i, first.y));
    spare[0] = p.r;
    spare[1] = p.g;
    spare[2] = p.b;
    spare[3] = p.a;
    return spare;
}

// The effect kernel over a run of a row: the distance from the line changes linearly along it.
void bandEffectRow(const ci::KernelRow& row)
{
    const BandArguments band = bandArguments(row.context(), 3);
    const Point first = row.first();
    // This is the signed distance of the run's first pixel; each step in x adds nx. The absolute
    // value is taken only after adding, because a run can cross the line: from -2 with nx 0.5,
    // pixel 4 is at 0 and pixel 6 at 1.
    const double d0 = (first.x - band.line.origin.x) * band.line.nx + (first.y - band.line.origin.y) * band.line.ny;
    // The array is indexed by sampler number, so an entry and its number go to rowPixel together.
    // A null entry makes it read single pixels.
    const float* sources[3] = {row.samplerRow(0), row.samplerRow(1), row.samplerRow(2)};
    float* out = row.out();
    float spareA[4], spareB[4];
    for (int i = 0; i < row.count(); ++i, out += 4) {
        const float w = FakeMiniatureFilter::blurWeight(std::abs(d0 + i * band.line.nx), band.noBlur, band.transition);
        int from = 0, to = 1;
        float t = 2 * w;
        if (w <= 0 || w >= 1) {
            // The photo is sampler 0 and the large blur sampler 2, as in bandEffect.
            const int only = w <= 0 ? 0 : 2;
            const float* p = rowPixel(row, sources[only], only, i, spareA);
            std::copy(p, p + 4, out);
            continue;
        }
        if (w >= 0.5f) {
            from = 1;
            to = 2;
            t = 2 * w - 1;
        }
        // Both pointers are in use at once, so each needs its own spare buffer; with a shared one
        // the second read could overwrite the first.
        const float* a = rowPixel(row, sources[from], from, i, spareA);
        const float* b = rowPixel(row, sources[to], to, i, spareB);
        for (int c = 0; c < 4; ++c)
            out[c] = a[c] + (b[c] - a[c]) * t;
    }
}

// Arguments: image, point 1, point 2, band width, transition width. Opaque grey of the weight.
ci::Pixel bandMask(const ci::KernelContext& k)
{
    // The image is sampler 0 but is not sampled here, since the grey depends on position alone.
    const BandArguments band = bandArguments(k, 1);
    const float w = FakeMiniatureFilter::blurWeight(band.line.distance(k.destCoord()), band.noBlur, band.transition);
    return {w, w, w, 1};
}

std::mutex& kernelMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// With a band width of 40 and a transition of 20, distance 30 lies 10 beyond the edge and gives
// 0.5; from distance 40 on the result is 1.
float FakeMiniatureFilter::blurWeight(double distance, double noBlurDistance, double transitionWidth)
{
    // Half the width is taken off because distance counts from the centre line to either side. A
    // negative width acts as zero.
    const double beyond = distance - std::max(0.0, noBlurDistance) / 2;
    if (beyond <= 0)
        return 0;
    // A zero, negative or NaN transition makes the band edge a hard step and keeps the division
    // below from being reached.
    if (!(transitionWidth > 0) || beyond >= transitionWidth)
        return 1;
    return float(beyond / transitionWidth);
}

void FakeMiniatureFilter::registerFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString name = QString::fromLatin1(kFilterName);
        ci::Filter::registerFilterName(name, name, [] { return std::make_unique<FakeMiniatureFilter>(); },
                                       customAttributes());
    });
}

QVariantMap FakeMiniatureFilter::customAttributes()
{
    auto point = [](const ci::Vector& value, const char* type) {
        return QVariantMap{{kAttributeClass, QStringLiteral("CIVector")},
                           {kAttributeType, QString::fromLatin1(type)},
                           {kAttributeDefault, QVariant::fromValue(value)}};
    };
    auto slider = [](double value) {
        return QVariantMap{{kAttributeClass, QStringLiteral("NSNumber")},
                           {kAttributeType, QStringLiteral("CIAttributeTypeScalar")},
                           {kAttributeSliderMin, 0.0},
                           {kAttributeSliderMax, 1.0},
                           {kAttributeDefault, value},
                           {kAttributeIdentity, 0.0}};
    };
    const QVariantMap image{{kAttributeClass, QStringLiteral("CIImage")}};
    return {{kAttributeFilterDisplayName, QString::fromLatin1(kDisplayName)},
            {kAttributeFilterCategories,
             QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}},
            {kInputImage, image},
            {kInputBlurMedium, image},
            {kInputBlurLarge, image},
            {kInputPoint1, point({0, 0.5}, "CIAttributeTypePosition")},
            {kInputPoint2, point({1, 0.5}, "CIAttributeTypeOffset")},
            {kInputNoBlurDistance, slider(kDefaultNoBlurDistance)},
            {kInputTransitionWidth, slider(kDefaultTransitionWidth)},
            {kInputShowMask, QVariantMap{{kAttributeClass, QStringLiteral("NSNumber")},
                                         {kAttributeType, QStringLiteral("CIAttributeTypeBoolean")},
                                         {kAttributeDefault, false},
                                         {kAttributeIdentity, false}}}};
}

FakeMiniatureFilter::Kernels FakeMiniatureFilter::kernels()
{
    // Rendering threads may make their first filters at the same time: one of them registers.
    std::lock_guard<std::mutex> lock(kernelMutex());
    // Guarded by the lock above. If either kernel is missing, the next call tries both again.
    static Kernels loaded;
    if (!loaded.effect || !loaded.mask) {
        const QString effect = QString::fromLatin1(kKernelResourceName), mask = QString::fromLatin1(kMaskKernelName);
        // Looking the name up first means that a retry does not register it a second time.
        if (!ci::Kernel::kernelWithName(effect))
            ci::Kernel::registerKernel(effect, bandEffect, bandEffectRow);
        // The mask has no row function, unlike the effect.
        if (!ci::Kernel::kernelWithName(mask))
            ci::Kernel::registerKernel(mask, bandMask);
        loaded = {ci::Kernel::kernelWithName(effect), ci::Kernel::kernelWithName(mask)};
    }
    // The copy of both pointers is made while the lock is still held.
    return loaded;
}

FakeMiniatureFilter::FakeMiniatureFilter()
{
    // Loads both kernels when the filter is made; outputImage asks for them again.
    kernels();
}

ci::Image FakeMiniatureFilter::outputImage() const
{
    const ci::Image image = imageValue(kInputImage);
    if (image.isNull())
        return {};
    const Kernels k = kernels();
    // These two fallbacks repeat the point defaults in customAttributes, so they must be changed
    // together.
    const ci::Vector p1 = vectorValue(kInputPoint1, {0, 0.5});
    const ci::Vector p2 = vectorValue(kInputPoint2, {1, 0.5});
    const double noBlur = numberValue(kInputNoBlurDistance, kDefaultNoBlurDistance);
    const double transition = numberValue(kInputTransitionWidth, kDefaultTransitionWidth);
    // Mask mode is settled before the blurs are looked at, so it works without them. A missing
    // mask kernel gives an empty image, whereas a missing effect kernel gives the input back.
    if (valueForKey(kInputShowMask).toBool())
        return k.mask ? k.mask->apply(image.extent(), {ci::Sampler{image}, p1, p2, noBlur, transition}) : ci::Image();
    const ci::Image medium = imageValue(kInputBlurMedium);
    const ci::Image large = imageValue(kInputBlurLarge);
    if (medium.isNull() || large.isNull() || !k.effect)
        return image;
    // Each part of the picture reads only the images its weights need: the band reads no blur,
    // the far sides only the large blur, so the blurs are not made where nothing shows them.
    const BandLine line(p1.point(), p2.point());
    // Everything is captured by value, so the callback does not depend on this function's locals.
    auto regionOfInterest = [line, noBlur, transition](int sampler, const Rect& destination) {
        const auto [nearest, farthest] = line.distanceRange(destination);
        // The weight does not fall as distance grows, so the nearest and farthest points bound it
        // for the whole rectangle. With width 40 and transition 20, distances 32 to 45 give 0.6 to
        // 1: the photo is skipped and both blurs are requested.
        const float least = blurWeight(nearest, noBlur, transition);
        const float most = blurWeight(farthest, noBlur, transition);
        bool needed = false;
        switch (sampler) {
        case 0:
            // From half weight up the mix is of medium and large only.
            needed = least < 0.5f;
            break;
        case 1:
            // The medium blur is skipped only where the rectangle is wholly sharp or wholly at
            // full blur.
            needed = most > 0 && least < 1;
            break;
        case 2:
            // At exactly half weight the large blur has a share of zero, so it is not requested.
            needed = most > 0.5f;
            break;
        default:
            break;
        }
        return needed ? destination : Rect::null();
    };
    // Samplers take 0 to 2 here, which is why bandEffect and bandEffectRow read the band from
    // index 3.
    return k.effect->apply(image.extent(),
                           {ci::Sampler{image}, ci::Sampler{medium}, ci::Sampler{large}, p1, p2, noBlur, transition},
                           regionOfInterest);
}
