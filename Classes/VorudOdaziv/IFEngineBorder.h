#pragma once
// What the framing engine needs of one band of its frame (index 0 of its array is the outermost):
// the band saves and restores itself through its nested dictionary, is laid out inside the
// rectangle the engine hands it and answers the inner rectangle for the next band, reports the
// insets the photo's placement leans on, and follows the engine's live-update mode.
#include "IFAttributes.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "gfx/Image.h"

namespace gfx {
class Context;
}

class IFEngineBorder : public IFAttributes {
public:
    // The band's outer rectangle, set by the layout pass.
    virtual void setFrameRect(const foundation::Rect& rect) = 0;
    virtual const foundation::Rect& frameRect() const = 0;
    // The band's opening, used as anchor bounds.
    virtual foundation::Rect internalFrameRect() = 0;
    // What the next band inside receives.
    virtual foundation::Rect internalBoundingFrameRect() = 0;

    virtual bool drawBorder() const = 0;
    // Its fill lets what lies below show through.
    virtual bool isBorderTransparent() const = 0;
    // A band that holds the photo inside its inner rectangle.
    virtual bool isBorderOutside() const = 0;

    // Left inset, bottom inset, left plus right, bottom plus top (0 when the band does not draw).
    virtual double borderEffectiveThickness() const = 0;
    virtual double borderEffectiveBottom() = 0;
    virtual double borderTotalWidth() const = 0;
    virtual double borderTotalHeight() = 0;

    virtual void setInLiveUpdate(bool inLiveUpdate) = 0;
    // The frosted-glass copy of the photo behind the band must be made again.
    virtual void setEffectsImageDirty(bool dirty) = 0;

    // Drawing, at a drawing scale; a band that cannot draw leaves the context as it is.
    virtual void drawBorderInContext(gfx::Context&, double /*scale*/) {}
    // Clips the context to the band's opening.
    virtual void clipToInnerPathAtScale(double /*scale*/, gfx::Context&) {}
    virtual bool hasClipMask() const { return false; }
    // Builds (and keeps) the band's soft clip mask at a scale.
    virtual gfx::Image clipMaskAtScale(double /*scale*/) { return {}; }
    virtual const gfx::Color& borderColor() const
    {
        static const gfx::Color white = gfx::Color::rgb(1, 1, 1);
        return white;
    }
};
