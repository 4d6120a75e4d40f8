/*
 * Generates a soft-edged rectangle as an image without a source picture. Constructing the filter
 * registers the kernel; outputImage then looks it up by name and passes the inputs as a positional
 * list, which the kernel reads back by index for each pixel.
 */
#include "IFRectangularMaskFilter.h"

#include "IFFilterRegistration.h"
#include "IFMaskKernelMath.h"
#include "ci/KernelContext.h"

#include <algorithm>

namespace {

const ci::Vector kDefaultRectangle{10, 10, 100, 100};
constexpr double kDefaultFeather = 10;

ci::Pixel rectangularMask(const ci::KernelContext& k)
{
    const foundation::Point p = k.destCoord();
    // A rectangle given with negative width or height is turned round first, so that the edge
    // distances below keep their signs.
    const foundation::Rect r = k.vector(0).rect().standardized();
    const double feather = std::max(k.number(1), 0.0);
    // How far inside the nearest edge the pixel's centre lies (negative outside).
    const double inside = std::min({p.x - r.minX(), r.maxX() - p.x, p.y - r.minY(), r.maxY() - p.y});
    // With the default rectangle (edges at 10 and 110) a pixel at (15.5, 60.5) lies 5.5 inside,
    // part way up a feather of 10. Testing for 0 first keeps the border itself uncovered, even
    // when the feather is 0.
    double coverage = inside <= 0 ? 0.0 : ifmaskkernels::smoothStep(0, feather, inside);
    if (k.number(4) >= 0.5)
        coverage = 1 - coverage;
    return ifmaskkernels::coveredColor(k.color(2), coverage);
}

}  // namespace

void IFRectangularMaskFilter::registerFilter()
{
    ifRegisterFilterClass<IFRectangularMaskFilter>(kFilterName, kClassName, customAttributes);
}

QVariantMap IFRectangularMaskFilter::customAttributes()
{
    namespace a = iffilterattributes;
    return a::filter("Rectangular Mask", a::generatorCategories(),
                     {{QStringLiteral("inputRectangle"), a::rectangle(kDefaultRectangle)},
                      {QStringLiteral("inputFeather"), a::scalar(kDefaultFeather, 0, 500, 0)},
                      {QStringLiteral("inputInvertMask"), a::scalar(0, 0, 1, 0)}});
}

IFRectangularMaskFilter::IFRectangularMaskFilter()
{
    ifRegisterKernelsOnce<IFRectangularMaskFilter>({{kKernelName, rectangularMask}});
}

ci::Image IFRectangularMaskFilter::outputImage() const
{
    const std::shared_ptr<const ci::Kernel> kernel = ifKernelNamed(kKernelName);
    if (!kernel)
        return {};
    // The order is the kernel's index order: 1 is the feather, 2 the colour, 4 the invert flag.
    // The opacity holds place 3, so dropping it would shift the flag.
    return kernel->apply(foundation::Rect::infinite(),
                         {vectorValue(QStringLiteral("inputRectangle"), kDefaultRectangle),
                          numberValue(QStringLiteral("inputFeather"), kDefaultFeather),
                          colorValue(QStringLiteral("inputBrushColor"), ci::Color(0, 0, 0, 0)),
                          numberValue(QStringLiteral("inputOpacity"), 0), numberValue(QStringLiteral("inputInvertMask"), 0)});
}
