#pragma once
// What a collage cell divider sets up on, and reads back from, the marker that drags its line (the
// canvas makes it for SelectionMarkerKind::Divider). Points are unit coordinates of the marker's
// outer bounds (the canvas's usable area); along the line they give the extent, across it the
// line's position. The outer bounds and guides are those of SelectionMarker; the marker never
// calls the divider.
#include "foundation/Geometry.h"

#include <cstdint>

class IFDividerMarker {
public:
    virtual ~IFDividerMarker() = default;
    // 0: a vertical line at a unit x; 1: a horizontal line at a unit y.
    virtual void setDirection(std::uint64_t direction) = 0;
    virtual void setStartPoint(const foundation::Point& point) = 0;
    virtual void setEndPoint(const foundation::Point& point) = 0;
    // Canvas pixels across the line: where the line is drawn and hit (the middle of the gap).
    virtual void setMidLine(double midLine) = 0;
    // The line's unit position after the user's drag, 0 to 1.
    virtual double unitOffset() const = 0;
};
