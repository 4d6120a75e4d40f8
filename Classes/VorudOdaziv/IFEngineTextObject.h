#pragma once
// What the framing engine needs of one text item; it keeps only text objects that draw their text.
#include "IFAttributes.h"
#include "foundation/Geometry.h"

#include <optional>

namespace gfx {
class Context;
}

class IFEngineTextObject : public IFAttributes {
public:
    virtual bool drawText() const = 0;
    // Re-places an anchored box from its grid position.
    virtual void updateOrigin() = 0;
    // Draws the text into the frame's content coordinates (the text matrix is already set for the
    // output resolution); a text object that cannot draw leaves the context as it is.
    virtual void drawInContext(gfx::Context&, double /*dpi*/, bool /*inPreviewMode*/) {}
    // What drawInContext will draw in for the final image (content coordinates), generously: nothing
    // when that is not known.
    virtual std::optional<foundation::Rect> areaDrawn(double /*dpi*/) { return std::nullopt; }
};
