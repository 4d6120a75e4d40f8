#pragma once
// What the framing engine needs of its tilt-shift, centre-focus and focus effects.
#include "IFAttributes.h"
#include "ci/Image.h"

class IFEnginePhotoEffect : public IFAttributes {
public:
    enum class Kind { FakeMiniature, CenterFocus, Focus };
    // The effect applied to the scaled photo (the focus effect scales its geometry by the output
    // scale; the others ignore it); the null image when it fails, which is also the answer of an
    // effect that cannot process pictures.
    virtual ci::Image ciImageFromCIImage(const ci::Image&, double /*outputScale*/) { return {}; }

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Re-derives the effect's geometry after a layout; effects without end points ignore it.
    virtual void updateEndPoints() {}
};
