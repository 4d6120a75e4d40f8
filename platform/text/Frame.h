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

    const std::vector<Line>& lines() const { return m_lines; }
    // Each line's pen position on its baseline, relative to the lower left corner of the path's
    // bounding box (y up).
    const std::vector<foundation::Point>& lineOrigins() const { return m_origins; }
    // The characters the frame was asked to hold, and those it holds.
    Range stringRange() const { return m_requested; }
    Range visibleStringRange() const { return m_visible; }
    const QPainterPath& path() const { return m_path; }
    foundation::Rect pathBoundingBox() const { return m_box; }

    // Draws every line at its origin (the text position is not used; the text matrix is).
    void draw(gfx::Context& context) const;

private:
    friend class Framesetter;
    std::vector<Line> m_lines;
    std::vector<foundation::Point> m_origins;
    Range m_requested;
    Range m_visible;
    QPainterPath m_path;
    foundation::Rect m_box;
};

}  // namespace text
