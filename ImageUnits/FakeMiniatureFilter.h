#pragma once
// The band filter of the photo effects: the picture stays sharp in a straight band and is blurred
// on both sides. The band is centred on the line through two points; `inputNoBlurDistance` is its
// full width and `inputTransitionWidth` the width beyond each band edge over which the picture
// passes through the medium blur to the large blur. Positions and lengths are in pixels of the
// input image (its working coordinates). With `inputShowMask` the output is the blur weight as
// grey (black sharp, white fully blurred) instead of the effect.
//
// A missing blur input gives the input image unchanged. The output covers exactly the input's
// extent. The kernels are registered once per process, whichever thread makes the first filter.
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <memory>

class FakeMiniatureFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "FakeMiniatureFilter";
    static constexpr const char* kDisplayName = "FakeMiniature";
    // The kernel resource: the effect kernel and the mask kernel.
    static constexpr const char* kKernelResourceName = "FakeMiniature";
    static constexpr const char* kMaskKernelName = "FakeMiniatureMask";

    // Makes the filter known to the registry; safe from any thread, later calls change nothing.
    static void registerFilter();
    static QVariantMap customAttributes();

    // How blurred a pixel at `distance` from the band's centre line is: 0 inside the band, rising
    // across the transition to 1.
    static float blurWeight(double distance, double noBlurDistance, double transitionWidth);

    FakeMiniatureFilter();
    ci::Image outputImage() const override;

private:
    struct Kernels {
        std::shared_ptr<const ci::Kernel> effect;
        std::shared_ptr<const ci::Kernel> mask;
    };
    static Kernels kernels();
};
