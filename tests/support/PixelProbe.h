#pragma once
// Reading back what was drawn into a bitmap context, in its y-up coordinates.
#include <QColor>
#include <algorithm>

#include "foundation/Geometry.h"
#include "gfx/Context.h"

namespace testsupport {

// The pixel at (x, y), y up.
inline QColor pixelAt(const gfx::Context& ctx, int x, int y)
{
    return ctx.bitmap().pixelColor(x, ctx.height() - 1 - y);
}

// The box of pixels with any coverage, y up; null when nothing was drawn.
inline foundation::Rect inkBounds(const gfx::Context& ctx)
{
    int minX = ctx.width(), minY = ctx.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < ctx.height(); ++y) {
        for (int x = 0; x < ctx.width(); ++x) {
            if (pixelAt(ctx, x, y).alpha() > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    return maxX < 0 ? foundation::Rect::null() : foundation::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

}  // namespace testsupport
