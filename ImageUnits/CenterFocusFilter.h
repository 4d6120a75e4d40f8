#pragma once
// The ellipse filter of the photo effects: the picture stays sharp inside an ellipse (centre
// `inputCenter`, semi-axes `inputRadii`, turned by `inputAngle` radians) and passes over
// `inputTransition` pixels beyond its edge into the large blur. Positions and lengths are in
// pixels of the input image. The medium blur only has to be present; the kernel does not read it.
//
// A missing blur input gives the input image unchanged. The output covers exactly the input's
// extent. The kernel is registered once per process, whichever thread makes the first filter.
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <memory>

class CenterFocusFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "CenterFocusFilter";
    static constexpr const char* kDisplayName = "CenterFocus";
    static constexpr const char* kKernelResourceName = "CenterFocus";

    static void registerFilter();
    static QVariantMap customAttributes();

    // How blurred a point is, given its offset from the centre already turned into the ellipse's
    // axes: 0 inside the ellipse, rising to 1 over the transition beyond its edge.
    static float blurWeight(double x, double y, double radiusX, double radiusY, double transition);

    CenterFocusFilter();
    ci::Image outputImage() const override;

private:
    static std::shared_ptr<const ci::Kernel> kernel();
};
