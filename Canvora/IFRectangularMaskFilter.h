#pragma once
// Draws the rectangle of a rectangular shape mask: the brush colour over the whole plane with a
// coverage that is full inside the rectangle, none outside, and rises over a band of the
// feather's width just inside the border (a smooth step, so neither end of the band shows a
// seam). An invert flag of 1 exchanges inside and outside. The brush colour's alpha carries the
// mask's opacity; `inputOpacity` is taken as given and not applied a second time.
//
// Registered as "IFRectangularMask"; inputs in kernel order: inputRectangle (x, y, width, height,
// output pixels), inputFeather (output pixels), inputBrushColor, inputOpacity, inputInvertMask.
#include "ci/Filter.h"

class IFRectangularMaskFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFRectangularMask";
    static constexpr const char* kClassName = "IFRectangularMaskFilter";
    // Kernel 0 of the framework's mask-filter kernels.
    static constexpr const char* kKernelName = "IFMaskFilter.rectangularMask";

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();
    static QVariantMap customAttributes();

    IFRectangularMaskFilter();
    // A generator image covering the whole plane.
    ci::Image outputImage() const override;
};
