#pragma once
// What a border band needs of the engine that holds it, besides redraw and layout requests: the
// colour space its colours are made in, the content size of its layers, the aspect ratio its
// marker may keep, the engine's live-update mode and renderer, and for the frosted-glass fill the
// photo's placement and a blurred or recoloured copy of it. The engine owns its bands; a band
// keeps a plain pointer back to it.
#include "IFObject.h"

#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

class IFBorderEngine : public IFObject {
public:
    virtual gfx::ColorSpace CGColorSpace() const = 0;
    virtual foundation::Size contentSize() const = 0;
    virtual double aspectRatio() const = 0;
    virtual bool isInLiveUpdate() const = 0;
    virtual void setInLiveUpdate(bool inLiveUpdate) = 0;
    // Final renders run on the processor at full precision; the preview may take shortcuts.
    virtual bool useSoftwareRenderer() const = 0;
    // The photo's size after scaling and its unrounded origin, in content pixels.
    virtual foundation::Size imageScaledSize() const = 0;
    virtual foundation::Point imageVisibleOrigin() const = 0;
    // A blurred (type 1 zoom, else Gaussian) and recoloured copy of the photo as drawn; none when
    // there is no photo.
    virtual gfx::Image imageByApplyingBlurType(unsigned type, double blurRadius, double saturation, double vibrancy) = 0;
};
