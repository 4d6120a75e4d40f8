#pragma once
// Turns a picture into a highlights or shadows mask in the mask colour.
// Highlights ("highlightsMask"): the luminance Y = 0.299 R + 0.587 G + 0.114 B of the
// un-premultiplied pixel against the cut-off 0.35 + 0.65 × threshold (threshold clamped to
// 0.001…1); the colour's alpha is multiplied by smoothstep(cut-off, 1, Y).
// Shadows ("shadowsMask"): Y is the weighted mean over the pixel's 3 × 3 neighbourhood (1/4 the
// centre, 1/8 the edges, 1/16 the corners) against the limit 0.15 − 0.15 × threshold (threshold
// clamped to 0.001…0.999); the colour's alpha is multiplied by 1 − smoothstep(0, limit, Y), so the
// dial's opacity acts on shadows as it does on highlights.
//
// Registered under its class name. Inputs: inputImage, inputThreshold, inputMaskColor,
// inputMaskShadows (a number read as a boolean).
#include "ci/Filter.h"

class IFLuminanceMaskFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFLuminanceMaskFilter";
    static constexpr const char* kHighlightsKernelName = "highlightsMask";
    static constexpr const char* kShadowsKernelName = "shadowsMask";

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();
    static QVariantMap customAttributes();

    // How much of the mask colour covers a luminance.
    static double highlightsCoverage(double luminance, double threshold);
    static double shadowsCoverage(double luminance, double threshold);

    IFLuminanceMaskFilter();
    ci::Image outputImage() const override;
};
