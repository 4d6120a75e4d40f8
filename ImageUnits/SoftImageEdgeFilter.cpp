/*
 * Fades the input image to transparent towards the edges of a rectangle and leaves nothing outside
 * it. The constructor loads one kernel, shared by all instances, into a static slot guarded by a
 * mutex; the output step takes a copy of that pointer and applies it. The kernel turns each
 * pixel's distance from the nearest rectangle side into a coverage factor and scales the pixel by
 * it.
 */
#include "SoftImageEdgeFilter.h"

#include "ci/KernelContext.h"

#include <algorithm>
#include <mutex>

using foundation::Rect;

namespace {
// Used both as the declared attribute default and as the fallback in outputImage.
const ci::Vector kDefaultRectangle{10, 10, 100, 100};
constexpr double kDefaultRadius = 10;

std::mutex& kernelMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared slot itself, so callers must hold kernelMutex while they
// read or assign it.
std::shared_ptr<const ci::Kernel>& loadedKernel()
{
    static std::shared_ptr<const ci::Kernel> kernel;
    return kernel;
}

// How much of a pixel shows at a distance inside the rectangle's nearest edge: nothing at the
// edge or outside, all of it from one radius inwards, in between a smooth (ease-in-out) rise so the
// fade has no visible seam at either end.
float edgeCoverage(double distance, double radius)
{
    // Testing the distance first lets a zero radius give a hard edge: 0 on or outside the border,
    // 1 inside.
    if (distance <= 0)
        return 0;
    if (radius <= 0 || distance >= radius)
        return 1;
    const double t = distance / radius;
    // A quarter of the way in gives 0.0625 * 2.5 = 0.156, halfway gives 0.5.
    return float(t * t * (3 - 2 * t));
}

ci::Pixel softRectangle(const ci::KernelContext& k)
{
    const foundation::Point p = k.destCoord();
    const Rect r = k.vector(1).rect().standardized();
    // The smallest of the four signed distances counts; it is negative as soon as the point is
    // outside one side.
    const double distance = std::min({p.x - r.minX(), r.maxX() - p.x, p.y - r.minY(), r.maxY() - p.y});
    const float coverage = edgeCoverage(distance, k.number(2));
    // The image is not sampled where nothing of it would show.
    if (coverage == 0)
        return {};
    const ci::Pixel s = k.pixel(0, p);
    // Alpha is scaled along with the colours, so the pixel fades out as a whole.
    return {s.r * coverage, s.g * coverage, s.b * coverage, s.a * coverage};
}
}  // namespace

void SoftImageEdgeFilter::registerFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString name = QString::fromLatin1(kFilterName);
        ci::Filter::registerFilterName(name, name, [] { return std::make_unique<SoftImageEdgeFilter>(); },
                                       customAttributes());
    });
}

QVariantMap SoftImageEdgeFilter::customAttributes()
{
    const QVariantMap rectangle{{kAttributeClass, QStringLiteral("CIVector")},
                                {kAttributeType, QStringLiteral("CIAttributeTypeRectangle")},
                                {kAttributeDefault, QVariant::fromValue(kDefaultRectangle)}};
    const QVariantMap radius{{kAttributeClass, QStringLiteral("NSNumber")},
                             {kAttributeType, QStringLiteral("CIAttributeTypeScalar")},
                             {kAttributeSliderMin, 0.0},
                             {kAttributeSliderMax, 500.0},
                             {kAttributeDefault, kDefaultRadius},
                             {kAttributeIdentity, 0.0}};
    return {{QStringLiteral("inputImage"), QVariantMap{{kAttributeClass, QStringLiteral("CIImage")}}},
            {QStringLiteral("inputRectangle"), rectangle},
            {QStringLiteral("inputRadius"), radius}};
}

// Takes no lock itself; the constructor calls it with kernelMutex held.
std::shared_ptr<const ci::Kernel> SoftImageEdgeFilter::loadKernel()
{
    const QString name = QString::fromLatin1(kKernelResourceName);
    if (!ci::Kernel::kernelWithName(name))
        ci::Kernel::registerKernel(name, softRectangle);
    return ci::Kernel::kernelWithName(name);
}

std::shared_ptr<const ci::Kernel> SoftImageEdgeFilter::softImageEdgeKernel()
{
    // Only reads the slot; loading is left to the constructor. The returned copy is made before
    // the lock is released.
    std::lock_guard<std::mutex> lock(kernelMutex());
    return loadedKernel();
}

SoftImageEdgeFilter::SoftImageEdgeFilter()
{
    // Rendering threads may make their first filters at the same time: one of them loads.
    std::lock_guard<std::mutex> lock(kernelMutex());
    // The slot is accessed directly because softImageEdgeKernel would lock the same non-recursive
    // mutex again. A failed load leaves it null, so the next filter made tries again.
    if (!loadedKernel())
        loadedKernel() = loadKernel();
}

ci::Image SoftImageEdgeFilter::outputImage() const
{
    const ci::Image image = imageValue(QStringLiteral("inputImage"));
    const std::shared_ptr<const ci::Kernel> kernel = softImageEdgeKernel();
    // Without a kernel the result is an empty image, not the unchanged input.
    if (image.isNull() || !kernel)
        return ci::Image();
    const ci::Vector rectangle = vectorValue(QStringLiteral("inputRectangle"), kDefaultRectangle);
    const double radius = numberValue(QStringLiteral("inputRadius"), kDefaultRadius);
    // The kernel reads the rectangle as argument 1 and the radius as argument 2, after the
    // sampler.
    return kernel->apply(image.extent(), {ci::Sampler{image}, rectangle, radius});
}
