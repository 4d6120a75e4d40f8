#pragma once
// What the framing engine needs of one text item; it keeps only text objects that draw their text.
#include "IFAttributes.h"

class IFEngineTextObject : public IFAttributes {
public:
    virtual bool drawText() const = 0;
    // Re-places an anchored box from its grid position.
    virtual void updateOrigin() = 0;
};
