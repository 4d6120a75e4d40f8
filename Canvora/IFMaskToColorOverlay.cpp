/*
 * Runs a kernel that turns the darkness of a mask into the alpha of a flat colour. registerFilter
 * enters the kernel and the filter under separate names and must run before either is looked up;
 * outputImage then finds the kernel and applies it over the mask's extent.
 */
#include "IFMaskToColorOverlay.h"

#include "ci/Kernel.h"
#include "ci/KernelContext.h"

#include <mutex>

namespace {

const ci::Color kDefaultOverlayColor(1, 1, 1, 0.75);

ci::Pixel maskToColorOverlay(const ci::KernelContext& k)
{
    const ci::Pixel mask = k.pixel(0, k.destCoord());
    const ci::Color colour = k.color(1);
    // With the default colour, black gives alpha 0.75, a grey of 0.5 gives 0.375 and white gives
    // 0. The mask's own alpha is not read, so a transparent pixel with channels at 0 counts as
    // black.
    const double mean = (double(mask.r) + mask.g + mask.b) / 3.0;
    const float alpha = float(colour.alpha() * (1.0 - mean));
    return {float(colour.red()) * alpha, float(colour.green()) * alpha, float(colour.blue()) * alpha, alpha};
}

QVariantMap overlayAttributes()
{
    using ci::Filter;
    return {{QString::fromLatin1(Filter::kAttributeFilterDisplayName), QStringLiteral("MaskToColorOverlay")},
            {QString::fromLatin1(Filter::kAttributeFilterCategories),
             QStringList{"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage"}},
            {QStringLiteral("inputImage"), QVariantMap{{Filter::kAttributeClass, QStringLiteral("CIImage")}}},
            {QStringLiteral("inputOverlayColor"),
             QVariantMap{{Filter::kAttributeClass, QStringLiteral("CIColor")},
                         {Filter::kAttributeDefault, QVariant::fromValue(kDefaultOverlayColor)}}}};
}

}  // namespace

void IFMaskToColorOverlay::registerFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ci::Kernel::registerKernel(QString::fromLatin1(kKernelName), maskToColorOverlay);
        const QString name = QString::fromLatin1(kFilterName);
        ci::Filter::registerFilterName(name, name, [] { return std::make_unique<IFMaskToColorOverlay>(); }, overlayAttributes());
    });
}

ci::Image IFMaskToColorOverlay::outputImage() const
{
    const ci::Image mask = imageValue(QStringLiteral("inputImage"));
    const std::shared_ptr<const ci::Kernel> kernel = ci::Kernel::kernelWithName(QString::fromLatin1(kKernelName));
    // The mask's extent becomes the output's domain, so an infinite mask would leave no finite
    // area to fill.
    if (mask.isNull() || !kernel || mask.isInfinite())
        return ci::Image();
    return kernel->apply(mask.extent(), {ci::Sampler{mask}, colorValue(QStringLiteral("inputOverlayColor"), kDefaultOverlayColor)});
}
