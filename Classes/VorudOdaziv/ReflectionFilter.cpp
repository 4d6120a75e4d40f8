/*
 * Computes a picture standing on its own mirror image, one destination pixel at a time.
 * outputImage() cleans the inputs and asks for a domain that reaches below the picture; the kernel
 * then sorts each point into picture, plain colour or mirror. The y axis points up, so lower means
 * a smaller y. registerFilter() has to run first, because outputImage() finds the kernel by its
 * name and gives an empty image without it.
 */
#include "ReflectionFilter.h"

#include <algorithm>
#include <mutex>

#include "ci/Kernel.h"
#include "ci/KernelContext.h"

using foundation::Point;
using foundation::Rect;

namespace {

const QString kKernelName = QStringLiteral("CIReflection");

// Describes one numeric input. The slider limits are description only: outputImage() keeps gap,
// offset and height from going below zero but does not hold them to sliderMax.
QVariantMap scalar(double defaultValue, double sliderMax, double identity)
{
    return {{ci::Filter::kAttributeClass, QStringLiteral("NSNumber")},
            {ci::Filter::kAttributeType, QStringLiteral("CIAttributeTypeScalar")},
            {ci::Filter::kAttributeDefault, defaultValue},
            {ci::Filter::kAttributeSliderMin, 0.0},
            {ci::Filter::kAttributeSliderMax, sliderMax},
            {ci::Filter::kAttributeIdentity, identity}};
}

// Arguments: 0 image sampler, 1 colour, 2 alpha, 3 gap, 4 offset, 5 height.
ci::Pixel reflection(const ci::KernelContext& k)
{
    const Point p = k.destCoord();
    const Rect extent = k.samplerExtent(0);
    if (p.y >= extent.minY())
        return k.sample(0, p);
    const ci::Color c = k.color(1);
    // The colour is multiplied by its alpha here so that the blend at the end can add it to the
    // sampled pixel directly.
    const ci::Pixel background{float(c.red() * c.alpha()), float(c.green() * c.alpha()), float(c.blue() * c.alpha()),
                               float(c.alpha())};
    const double gap = k.number(3), offset = k.number(4), height = k.number(5);
    // With the bottom edge at 0, a gap of 10, a height of 100, no offset and an alpha of 0.6, the
    // point y = -35 has d = 25. It takes the pixel at y = 25 with a fade of 0.6 * 0.75 = 0.45.
    const double d = extent.minY() - gap - p.y;  // distance below the reflection's top edge
    // A negative d lies in the gap. The second test also catches a height of 0, so the division
    // below never has a zero divisor.
    if (d < 0 || d >= height)
        return background;
    const double fade = std::clamp(k.number(2), 0.0, 1.0) * (1 - d / height);
    const ci::Pixel mirrored = k.sample(0, Point(p.x, extent.minY() + offset + d));
    const float f = float(fade);
    // The mirror is laid over the colour: an opaque pixel at a fade of 0.45 leaves 0.55 of the
    // background.
    const float rest = 1 - mirrored.a * f;
    return {mirrored.r * f + background.r * rest, mirrored.g * f + background.g * rest,
            mirrored.b * f + background.b * rest, mirrored.a * f + background.a * rest};
}

}  // namespace

bool ReflectionFilter::registerFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The kernel is registered before the filter's name, so a filter made by that name finds
        // it.
        ci::Kernel::registerKernel(kKernelName, reflection);
        const QVariantMap attributes{
            {ci::Filter::kAttributeFilterDisplayName, QStringLiteral("Reflection")},
            {ci::Filter::kAttributeFilterCategories,
             QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}},
            {QStringLiteral("inputImage"), QVariantMap{{ci::Filter::kAttributeClass, QStringLiteral("CIImage")}}},
            {QStringLiteral("inputColor"),
             QVariantMap{{ci::Filter::kAttributeClass, QStringLiteral("CIColor")},
                         {ci::Filter::kAttributeType, QStringLiteral("CIAttributeTypeColor")},
                         {ci::Filter::kAttributeDefault, QVariant::fromValue(ci::Color(0, 0, 0, 0))}}},
            {QStringLiteral("inputAlpha"), scalar(0.6, 1, 1)},
            {QStringLiteral("inputGap"), scalar(0, 10000, 0)},
            {QStringLiteral("inputOffset"), scalar(0, 10000, 0)},
            {QStringLiteral("inputHeight"), scalar(0, 10000, 0)},
        };
        ci::Filter::registerFilterName(QStringLiteral("ReflectionFilter"), QStringLiteral("ReflectionFilter"),
                                       [] { return std::make_unique<ReflectionFilter>(); }, attributes);
    });
    return ci::Filter::filterNames().contains(QStringLiteral("ReflectionFilter"));
}

ci::Image ReflectionFilter::outputImage() const
{
    const ci::Image image = imageValue(QStringLiteral("inputImage"));
    const auto kernel = ci::Kernel::kernelWithName(kKernelName);
    // An infinite image has no bottom edge to mirror at.
    if (image.isNull() || !kernel || image.isInfinite())
        return {};
    const double gap = std::max(0.0, numberValue(QStringLiteral("inputGap")));
    const double height = std::max(0.0, numberValue(QStringLiteral("inputHeight")));
    const double offset = std::max(0.0, numberValue(QStringLiteral("inputOffset")));
    // An 800 by 600 picture at the origin with a gap of 10 and a height of 200 gives a domain from
    // y = -210 that is 810 high.
    const Rect extent = image.extent();
    // The photo's own domain, grown downwards by the gap and the reflection.
    const Rect domain(extent.minX(), extent.minY() - gap - height, extent.size.width, extent.size.height + gap + height);
    // The order of this list is the numbering by which the kernel fetches its arguments.
    const std::vector<ci::KernelArgument> arguments{
        ci::Sampler{image}, colorValue(QStringLiteral("inputColor")), numberValue(QStringLiteral("inputAlpha"), 0.6), gap,
        offset, height};
    // A mirrored pixel comes from far away from the point being drawn, so the whole picture is
    // named as the region needed, whatever part of the output is asked for.
    return kernel->apply(domain, arguments, [extent](int, const Rect&) { return extent; });
}
