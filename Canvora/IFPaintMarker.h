#pragma once
// What the paint mask takes from the paint tool (the canvas makes it for SelectionMarkerKind::Paint),
// which keeps the painted pixels: transparent where nothing was painted, black where painted,
// white where erased, each stroke at the brush's alpha. The tool sets up its empty mask when it
// gets the content size, and its display copy at the content scale it is given.
#include "ci/Image.h"

class IFPaintMarker {
public:
    virtual ~IFPaintMarker() = default;
    // The painted mask at full size, extent (0, 0, content width, content height); null for none.
    virtual ci::Image maskImage() const = 0;
    // The tool's copy at its display scale when `scale` equals that scale to two decimals, else null.
    virtual ci::Image maskImageAtScale(double scale) const = 0;
};
