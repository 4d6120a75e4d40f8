#pragma once
// What the framing engine needs of one text item; it keeps only text objects that draw their text.
#include "IFAttributes.h"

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
};
