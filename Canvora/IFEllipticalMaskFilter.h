#pragma once
// Draws the ellipse of a circular shape mask: the brush colour over the whole plane with a
// coverage that is full inside the ellipse of the given radii, turned clockwise (on screen, y up)
// by the angle about the centre as the focus-ellipse marker draws it, and falls to none over a
// ring of the feather's width beyond the radii (the ring the marker shows), with a smooth step.
// An invert flag of 1 exchanges inside and outside. The brush colour's alpha carries the mask's
// opacity; `inputOpacity` is not applied a second time.
//
// Registered as "IFEllipticalMask"; inputs in kernel order: inputCenter (output pixels),
// inputAngle (radians), inputRadii (horizontal, vertical; output pixels), inputFeather (output
// pixels), inputBrushColor, inputOpacity, inputInvertMask.
#include "ci/Filter.h"

class IFEllipticalMaskFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFEllipticalMask";
    static constexpr const char* kClassName = "IFEllipticalMaskFilter";
    // Kernel 1 of the framework's mask-filter kernels.
    static constexpr const char* kKernelName = "IFMaskFilter.ellipticalMask";

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();
    static QVariantMap customAttributes();

    // How much of the ellipse covers a point: 1 inside the radii, 0 at or beyond radii + feather,
    // a smooth step between, measured along the ray from the centre.
    static double coverage(const foundation::Point& point, const foundation::Point& center, double angleRadians,
                           const foundation::Size& radii, double feather);

    IFEllipticalMaskFilter();
    // A generator image covering the whole plane.
    ci::Image outputImage() const override;
};
