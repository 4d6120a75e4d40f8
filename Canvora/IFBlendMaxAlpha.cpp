/*
 * Keeps, at each pixel, the more opaque of two images. Constructing a filter registers the kernel
 * under its name, which outputImage then looks up. The kernel runs maximumAlpha on both inputs.
 */
#include "IFBlendMaxAlpha.h"

#include "IFFilterRegistration.h"
#include "ci/KernelContext.h"

namespace {

ci::Pixel maximumAlpha(const ci::KernelContext& k)
{
    const ci::Pixel top = k.pixel(0, k.destCoord());
    const ci::Pixel background = k.pixel(1, k.destCoord());
    // The winning sample is taken whole, not mixed: alpha 0.6 over 0.5 replaces it, 0.5 over 0.5
    // leaves the background.
    return top.a > background.a ? top : background;
}

}  // namespace

void IFBlendMaxAlpha::registerFilter()
{
    ifRegisterFilterClass<IFBlendMaxAlpha>(kFilterName, kFilterName, customAttributes);
}

QVariantMap IFBlendMaxAlpha::customAttributes()
{
    return iffilterattributes::filter("IFBlendMaxAlpha",
                                      {QStringLiteral("CICategoryColorAdjustment"), QStringLiteral("CICategoryVideo"),
                                       QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryInterlaced"),
                                       QStringLiteral("CICategoryNonSquarePixels")},
                                      {});
}

IFBlendMaxAlpha::IFBlendMaxAlpha()
{
    ifRegisterKernelsOnce<IFBlendMaxAlpha>({{kKernelName, maximumAlpha}});
}

ci::Image IFBlendMaxAlpha::outputImage() const
{
    const ci::Image top = imageValue(QStringLiteral("inputImage"));
    const ci::Image background = imageValue(QStringLiteral("inputBackgroundImage"));
    const std::shared_ptr<const ci::Kernel> kernel = ifKernelNamed(kKernelName);
    if (background.isNull() || !kernel)
        return {};
    if (top.isNull())
        return background;
    // The sampler order must match the indices maximumAlpha reads: 0 for the top, 1 for the
    // background.
    return kernel->apply(background.extent(), {ci::Sampler{top}, ci::Sampler{background}});
}
