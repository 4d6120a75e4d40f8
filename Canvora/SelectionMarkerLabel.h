#pragma once
// The measurement label every marker shows: white text in a dark, rounded bubble that may point at
// something with an arrow on one edge, kept 25 points inside the visible view. Drawing space is
// the marker's (view points from the image origin, y up).
#include "foundation/Geometry.h"

#include <QString>

namespace gfx {
class Context;
}

class SelectionMarkerLabel {
public:
    // How far inside the view a label is kept, in points.
    static constexpr double kViewInset = 25;
    // Where drawTextInRect puts the label: by an edge of the rectangle or in its middle.
    enum Location : int { kLocationLeft = 0, kLocationRight = 1, kLocationTop = 2, kLocationBottom = 3, kLocationCenter = 4 };

    // The size of the text in the label font (the platform's default: a small sans-serif).
    static foundation::Size textSize(const QString& text);
    // The text's box placed with its lower-left corner at the point (moved back inside the view,
    // right before left, top before bottom), in a bubble 3 points wider on each side and 2 taller,
    // with an arrow on the edge (a NSBezierPath_RectWithArrow edge code; 0: none). Answers the
    // text's box as drawn.
    static foundation::Rect drawText(gfx::Context& context, const QString& text, const foundation::Point& point,
                                     int arrowEdge, const foundation::Rect& viewRect);
    // The label 18 points inside an edge of the rectangle (or centred), its arrow towards that edge.
    static foundation::Rect drawTextInRect(gfx::Context& context, const QString& text, const foundation::Rect& rect,
                                           int location, const foundation::Rect& viewRect);
};
