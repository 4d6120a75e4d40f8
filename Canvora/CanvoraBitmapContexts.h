#pragma once
// The framework's two bitmap-context makers, which every bitmap render of the layers uses. Each
// context owns its pixel memory; the caller owns the context. None (with a log line from the
// drawing layer) when the parameters are refused, and none without a line for a width or height
// below 1.
#include "gfx/ColorSpace.h"
#include "gfx/Context.h"

#include <memory>

// With a colour space of more than one component: premultiplied alpha last, 4 bytes a pixel at 8
// bits per component and 8 at 16. With one component: no alpha, 1 byte a pixel at 8 bits and 2
// at any other depth.
std::unique_ptr<gfx::Context> CGContextCreateBitmapContextWithSize(const gfx::ColorSpace& space, int width, int height,
                                                                   int bitsPerComponent);
// An 8-bit context in the generic grey space, without alpha.
std::unique_ptr<gfx::Context> CGContextCreateMaskContextWithSize(int width, int height);
