#pragma once
// The framework's own rounded-rectangle paths, which the canvas, the views and the button layers
// draw with (the plug-ins' drawing helpers forward to these, so both behave the same).
#include "foundation/Geometry.h"

#include <cstdint>

namespace gfx {
class Context;
}

// Corner bits of CGContextAddRoundedRectOptions (the plug-ins' drawing helpers use them too).
enum : uint32_t {
    kRoundedCornerMinXMinY = 1,
    kRoundedCornerMinXMaxY = 2,
    kRoundedCornerMaxXMaxY = 4,
    kRoundedCornerMaxXMinY = 8,
    kRoundedCornerAll = 15,
};

namespace canvora {

// One closed subpath from (minX + r, minY) through the corners minX/minY, minX/maxY, maxX/maxY and
// maxX/minY with tangent arcs of the radius; a radius ≤ 0 adds the plain rectangle. The radius is
// not limited to half the shorter side. Nothing is filled or stroked; the transformation is kept.
void CGContextAddRoundedRect(gfx::Context& context, float radius, const foundation::Rect& rect);
// As CGContextAddRoundedRect, rounding only the corners whose bit is set in `corners`.
void CGContextAddRoundedRectOptions(gfx::Context& context, uint32_t corners, float radius, const foundation::Rect& rect);

}  // namespace canvora
