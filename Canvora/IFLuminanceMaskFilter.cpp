/*
 * Builds a grey-level-driven colour mask from a picture, one pixel at a time. The constructor
 * registers two kernels by name, and outputImage() picks one of them from inputMaskShadows,
 * passing image, threshold and colour in the positions the kernels read. Each kernel measures
 * luminance, turns it into a coverage with the matching static function and applies that to the
 * mask colour.
 */
#include "IFLuminanceMaskFilter.h"

#include "IFFilterRegistration.h"
#include "IFMaskKernelMath.h"
#include "ci/KernelContext.h"

#include <algorithm>

using foundation::Point;

namespace {

double luminance(const ci::Pixel& p)
{
    // Avoids dividing by zero: a fully transparent pixel counts as black, so it gets no highlights
    // coverage but full shadows coverage.
    if (p.a <= 0)
        return 0;
    return (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) / p.a;
}

ci::Pixel highlightsMask(const ci::KernelContext& k)
{
    const double y = luminance(k.pixel(0, k.destCoord()));
    return ifmaskkernels::coveredColor(k.color(2), IFLuminanceMaskFilter::highlightsCoverage(y, k.number(1)));
}

ci::Pixel shadowsMask(const ci::KernelContext& k)
{
    const Point p = k.destCoord();
    double y = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The nine weights sum to 1, so a flat area keeps its luminance.
            const double weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1) / 16.0;
            y += weight * luminance(k.pixel(0, Point(p.x + dx, p.y + dy)));
        }
    return ifmaskkernels::coveredColor(k.color(2), IFLuminanceMaskFilter::shadowsCoverage(y, k.number(1)));
}

}  // namespace

double IFLuminanceMaskFilter::highlightsCoverage(double luminance, double threshold)
{
    // A threshold of 0.5 gives a cut-off of 0.675; darker pixels get no colour.
    const double cutOff = 0.35 + 0.65 * std::clamp(threshold, 0.001, 1.0);
    return ifmaskkernels::smoothStep(cutOff, 1.0, luminance);
}

double IFLuminanceMaskFilter::shadowsCoverage(double luminance, double threshold)
{
    // Raising the threshold narrows the mask: 0.5 gives a limit of 0.075. The 0.999 ceiling keeps
    // the limit above 0, so the ramp has a width.
    const double limit = 0.15 - 0.15 * std::clamp(threshold, 0.001, 0.999);
    return 1 - ifmaskkernels::smoothStep(0, limit, luminance);
}

void IFLuminanceMaskFilter::registerFilter()
{
    ifRegisterFilterClass<IFLuminanceMaskFilter>(kFilterName, kFilterName, customAttributes);
}

QVariantMap IFLuminanceMaskFilter::customAttributes()
{
    return iffilterattributes::filter("LuminanceMaskFilter", iffilterattributes::generatorCategories(), {});
}

IFLuminanceMaskFilter::IFLuminanceMaskFilter()
{
    ifRegisterKernelsOnce<IFLuminanceMaskFilter>({{kHighlightsKernelName, highlightsMask}, {kShadowsKernelName, shadowsMask}});
}

ci::Image IFLuminanceMaskFilter::outputImage() const
{
    const ci::Image image = imageValue(QStringLiteral("inputImage"));
    const bool shadows = numberValue(QStringLiteral("inputMaskShadows"), 0) != 0;
    const std::shared_ptr<const ci::Kernel> kernel = ifKernelNamed(shadows ? kShadowsKernelName : kHighlightsKernelName);
    if (image.isNull() || !kernel || image.isInfinite())
        return {};
    // The order is fixed by the kernels: index 0 is sampled, 1 is the threshold, 2 the colour.
    const std::vector<ci::KernelArgument> arguments{ci::Sampler{image}, numberValue(QStringLiteral("inputThreshold"), 0),
                                                    colorValue(QStringLiteral("inputMaskColor"), ci::Color(0, 0, 0, 1))};
    if (!shadows)
        return kernel->apply(image.extent(), arguments);
    // The neighbourhood reaches one pixel beyond the area asked for.
    return kernel->apply(image.extent(), arguments,
                         [](int, const foundation::Rect& destination) { return destination.insetBy(-1, -1); });
}
