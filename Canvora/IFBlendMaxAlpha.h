#pragma once
// Merges the segments of one brush stroke: per pixel the sample of `inputImage` (the new segment)
// when its alpha is strictly greater than that of `inputBackgroundImage` (the stroke so far), else
// the background's sample, so overlapping segments never exceed the brush's own alpha. The output
// covers the background's extent. Registered as "IFBlendMaxAlpha".
#include "ci/Filter.h"

class IFBlendMaxAlpha : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFBlendMaxAlpha";
    static constexpr const char* kKernelName = "pxMaximumAlpha";

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();
    static QVariantMap customAttributes();

    IFBlendMaxAlpha();
    ci::Image outputImage() const override;
};
