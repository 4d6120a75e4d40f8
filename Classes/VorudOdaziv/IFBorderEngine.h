#pragma once
// What a border band needs of the engine that holds it, besides redraw and layout requests: the
// colour space its colours are made in, the content size of its layers, the aspect ratio its
// marker may keep, and the engine's live-update mode. The engine owns its bands; a band keeps a
// plain pointer back to it.
#include "IFObject.h"

#include <foundation/Geometry.h>
#include <gfx/ColorSpace.h>

class IFBorderEngine : public IFObject {
public:
    virtual gfx::ColorSpace CGColorSpace() const = 0;
    virtual foundation::Size contentSize() const = 0;
    virtual double aspectRatio() const = 0;
    virtual bool isInLiveUpdate() const = 0;
    virtual void setInLiveUpdate(bool inLiveUpdate) = 0;
};
