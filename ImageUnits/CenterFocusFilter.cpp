/*
 * Blends the input image into a heavily blurred copy of it, with a per-pixel weight that grows
 * outside a turned ellipse. The output step packs images and geometry into one ordered argument
 * list, which both kernel functions unpack by index, so the order must stay the same on both
 * sides. The pixel kernel, the row kernel and the region callback all take their weight from the
 * same function, which keeps the areas requested in line with the pixels read. The kernel object
 * is shared by all filter instances and is fetched under a mutex.
 */
#include "CenterFocusFilter.h"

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
const QString kInputCenter = QStringLiteral("inputCenter");
const QString kInputAngle = QStringLiteral("inputAngle");
const QString kInputRadii = QStringLiteral("inputRadii");
const QString kInputTransition = QStringLiteral("inputTransition");

struct Ellipse {
    Point center;
    // The cosine and sine are stored rather than the angle, so a whole row needs only one
    // trigonometric evaluation.
    double cosA = 1, sinA = 0;
    double rx = 0, ry = 0;
    double transition = 0;

    float weight(const Point& p) const
    {
        // At a quarter turn (cosA 0, sinA 1) the offset (0, 5) becomes (5, 0), so it is measured
        // along rx.
        const double dx = p.x - center.x, dy = p.y - center.y;
        // The offset in the ellipse's own axes (turned back by the angle).
        return CenterFocusFilter::blurWeight(dx * cosA + dy * sinA, -dx * sinA + dy * cosA, rx, ry, transition);
    }
};

Ellipse ellipseArguments(const ci::KernelContext& k)
{
    // Indices count samplers too: 0 and 1 are the images and the geometry starts at 2, matching
    // the list given to apply in outputImage.
    const double angle = k.number(3);
    const ci::Vector& radii = k.vector(4);
    return {k.vector(2).point(), std::cos(angle), std::sin(angle), radii.x(), radii.y(), k.number(5)};
}

// Arguments: image, large blur, centre, angle, radii, transition.
ci::Pixel ellipseEffect(const ci::KernelContext& k)
{
    const Point p = k.destCoord();
    const float w = ellipseArguments(k).weight(p);
    // Inside the ellipse the blur is not sampled; the region callback relies on this when it
    // requests no blur there.
    if (w <= 0)
        return k.pixel(0, p);
    const ci::Pixel blurred = k.pixel(1, p);
    if (w >= 1)
        return blurred;
    const ci::Pixel s = k.pixel(0, p);
    return {s.r + (blurred.r - s.r) * w, s.g + (blurred.g - s.g) * w, s.b + (blurred.b - s.b) * w,
            s.a + (blurred.a - s.a) * w};
}

// The kernel over a run of a row.
void ellipseEffectRow(const ci::KernelRow& row)
{
    // The ellipse is built once for the run, since its arguments are the same for each pixel of
    // it.
    const ci::KernelContext& k = row.context();
    const Ellipse ellipse = ellipseArguments(k);
    const Point first = row.first();
    // Either row pointer may be null, in which case the loop samples that image pixel by pixel
    // instead.
    const float* sharp = row.samplerRow(0);
    const float* blurred = row.samplerRow(1);
    float* out = row.out();
    for (int i = 0; i < row.count(); ++i, out += 4) {
        const Point p(first.x + i, first.y);
        const float w = ellipse.weight(p);
        // The image that does not count is replaced by a default pixel, which the blend cancels:
        // weight 1 leaves b and weight 0 leaves s.
        const ci::Pixel s = w >= 1 ? ci::Pixel() : sharp ? ci::Pixel{sharp[4 * i], sharp[4 * i + 1], sharp[4 * i + 2], sharp[4 * i + 3]} : k.pixel(0, p);
        const ci::Pixel b = w <= 0 ? ci::Pixel() : blurred ? ci::Pixel{blurred[4 * i], blurred[4 * i + 1], blurred[4 * i + 2], blurred[4 * i + 3]} : k.pixel(1, p);
        out[0] = s.r + (b.r - s.r) * w;
        out[1] = s.g + (b.g - s.g) * w;
        out[2] = s.b + (b.b - s.b) * w;
        out[3] = s.a + (b.a - s.a) * w;
    }
}

std::mutex& kernelMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// With radii 100 and 50 and a transition of 20, the offset (0, 60) has distance 60 and scaled 1.2.
// The ellipse's radius on that ray is 60 / 1.2 = 50, so the point lies 10 beyond and gets weight
// 0.5.
float CenterFocusFilter::blurWeight(double x, double y, double radiusX, double radiusY, double transition)
{
    const double distance = std::hypot(x, y);
    // How far the point lies beyond the edge along its ray from the centre: its distance less the
    // ellipse's radius in that direction (none for an ellipse without area).
    double beyond = distance;
    // If either radius is zero or negative, the transition starts at the centre itself; the check
    // also prevents a division by zero.
    if (radiusX > 0 && radiusY > 0) {
        const double scaled = std::hypot(x / radiusX, y / radiusY);
        if (scaled <= 1)
            return 0;
        beyond = distance - distance / scaled;
    }
    // The negated test also catches a NaN transition. Without a positive transition the result is
    // a hard step, and the division below is not reached.
    if (!(transition > 0) || beyond >= transition)
        return beyond > 0 ? 1 : 0;
    return float(beyond / transition);
}

void CenterFocusFilter::registerFilter()
{
    static std::once_flag once;
    // The name is registered on the first call only; the lambda makes a new filter for each
    // request.
    std::call_once(once, [] {
        const QString name = QString::fromLatin1(kFilterName);
        ci::Filter::registerFilterName(name, name, [] { return std::make_unique<CenterFocusFilter>(); },
                                       customAttributes());
    });
}

QVariantMap CenterFocusFilter::customAttributes()
{
    // The parameters carry no attributes of their own; the images are declared so that the
    // filter lists its inputs.
    const QVariantMap image{{kAttributeClass, QStringLiteral("CIImage")}};
    return {{kAttributeFilterDisplayName, QString::fromLatin1(kDisplayName)},
            {kAttributeFilterCategories, QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}},
            {kInputImage, image},
            {kInputBlurMedium, image},
            {kInputBlurLarge, image}};
}

std::shared_ptr<const ci::Kernel> CenterFocusFilter::kernel()
{
    // Rendering threads may make their first filters at the same time: one of them registers.
    std::lock_guard<std::mutex> lock(kernelMutex());
    // Guarded by the lock above. If the lookup fails this stays null, so the next call tries
    // again.
    static std::shared_ptr<const ci::Kernel> loaded;
    if (!loaded) {
        const QString name = QString::fromLatin1(kKernelResourceName);
        // A kernel already registered under this name is used as it is.
        if (!ci::Kernel::kernelWithName(name))
            ci::Kernel::registerKernel(name, ellipseEffect, ellipseEffectRow);
        loaded = ci::Kernel::kernelWithName(name);
    }
    return loaded;
}

CenterFocusFilter::CenterFocusFilter()
{
    // Loads the kernel when the filter is made; outputImage fetches it again, so the result is not
    // kept.
    kernel();
}

ci::Image CenterFocusFilter::outputImage() const
{
    const ci::Image image = imageValue(kInputImage);
    if (image.isNull())
        return {};
    const ci::Image medium = imageValue(kInputBlurMedium);
    const ci::Image large = imageValue(kInputBlurLarge);
    const std::shared_ptr<const ci::Kernel> k = kernel();
    if (medium.isNull() || large.isNull() || !k)
        return image;
    // No fallbacks are passed for these four values, so an unset key gives whatever the base class
    // returns.
    const ci::Vector center = vectorValue(kInputCenter);
    const double angle = numberValue(kInputAngle);
    const ci::Vector radii = vectorValue(kInputRadii);
    const double transition = numberValue(kInputTransition);
    // Areas wholly inside the ellipse read no blur; areas wholly beyond the transition read only
    // the blur (no point of the ellipse lies farther from the centre than its larger radius).
    const Ellipse ellipse{center.point(), std::cos(angle), std::sin(angle), radii.x(), radii.y(), transition};
    // The ellipse is captured by value, so the callback holds no reference to this function's
    // locals.
    auto regionOfInterest = [ellipse](int sampler, const Rect& destination) {
        const Point corners[4] = {{destination.minX(), destination.minY()}, {destination.maxX(), destination.minY()},
                                  {destination.minX(), destination.maxY()}, {destination.maxX(), destination.maxY()}};
        // An ellipse is convex, so if all four corners are inside, the whole rectangle is.
        const bool inside = std::all_of(corners, corners + 4, [&](const Point& p) { return ellipse.weight(p) <= 0; });
        // The gap on each axis is 0 where the centre falls within the rectangle's span. For centre
        // x 50 and a span of 80 to 120 it is 30.
        const double gapX = std::max({destination.minX() - ellipse.center.x, ellipse.center.x - destination.maxX(), 0.0});
        const double gapY = std::max({destination.minY() - ellipse.center.y, ellipse.center.y - destination.maxY(), 0.0});
        // Comparing with the larger radius makes the test independent of the angle. Radii 100 and
        // 50 with transition 20 drop the sharp image only beyond 121 pixels, one of which is
        // margin; nearer areas may request it without needing it.
        const bool beyond = std::hypot(gapX, gapY) > std::max(ellipse.rx, ellipse.ry) + std::max(ellipse.transition, 0.0) + 1;
        const bool needed = sampler == 0 ? !beyond : sampler == 1 ? !inside : false;
        return needed ? destination : Rect::null();
    };
    // The positions in this list are the indices used by ellipseArguments and by the sampler reads
    // in both kernels.
    return k->apply(image.extent(), {ci::Sampler{image}, ci::Sampler{large}, center, angle, radii, transition},
                    regionOfInterest);
}
