#pragma once
// Text laid out into a shape: its lines, their origins and the part of the string that fitted.
// Made by a Framesetter.
#include <QPainterPath>
#include <vector>

#include "foundation/Geometry.h"
#include "text/Line.h"
#include "text/Range.h"

namespace gfx {
class Context;
}

namespace text {

class Frame {
public:
    // A frame without lines.
    Frame() = default;

    const std::vector<Line>& lines() const { return lines_; }
    // Each line's pen position on its baseline, relative to the lower left corner of the path's
    // bounding box (y up).
    const std::vector<foundation::Point>& lineOrigins() const { return origins_; }
    // The characters the frame was asked to hold, and those it holds.
    Range stringRange() const { return requested_; }
    Range visibleStringRange() const { return visible_; }
    const QPainterPath& path() const { return path_; }
    foundation::Rect pathBoundingBox() const { return box_; }

    // Draws every line at its origin (the text position is not used; the text matrix is).
    void draw(gfx::Context& context) const;

private:
    friend class Framesetter;
    std::vector<Line> lines_;
    std::vector<foundation::Point> origins_;
    Range requested_;
    Range visible_;
    QPainterPath path_;
    foundation::Rect box_;
};

}  // namespace text
