#pragma once
// Draws one segment of a paint-brush stroke: the colour over a capsule of radius half the width
// around the segment from point 1 to point 2 (rounded ends), at the opacity, with a soft edge whose
// width is the feather's fraction of the radius (0 a hard edge, 1 soft from the segment itself
// out). The output's domain is the segment's bounding box grown by the radius on every side, so a
// stroke step touches only the pixels around it.
//
// Registered as "IFPaintBrush"; the paint tool asks for it by its class name, "IFPaintBrushFilter".
#include "ci/Filter.h"

class IFPaintBrushFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFPaintBrush";
    static constexpr const char* kClassName = "IFPaintBrushFilter";
    static constexpr const char* kKernelName = "IFPaintBrush.paintBrushSegment";

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();
    static QVariantMap customAttributes();
    // The segment's bounding box grown by half the width (taken in single precision) on every side.
    static foundation::Rect regionOfSegment(const foundation::Point& point1, const foundation::Point& point2, double width);

    IFPaintBrushFilter();
    ci::Image outputImage() const override;
};
