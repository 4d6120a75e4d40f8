#pragma once
// What the framing engine needs of its tilt-shift, centre-focus and focus effects.
#include "IFAttributes.h"

class IFEnginePhotoEffect : public IFAttributes {
public:
    enum class Kind { FakeMiniature, CenterFocus, Focus };
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};
