/*
 * Creates bitmap contexts with alpha for colour spaces of several components and without it for
 * one; masks are the 8-bit grey case.
 */
#include "CanvoraBitmapContexts.h"

std::unique_ptr<gfx::Context> CGContextCreateBitmapContextWithSize(const gfx::ColorSpace& space, int width, int height,
                                                                   int bitsPerComponent)
{
    if (width < 1 || height < 1)
        return nullptr;
    if (space.numberOfComponents() > 1)
        return gfx::Context::makeBitmap(width, height, bitsPerComponent, space, true);
    // A single-component request for 32 bits, for example, becomes 16, while colour depths are
    // passed on unchanged.
    return gfx::Context::makeBitmap(width, height, bitsPerComponent == 8 ? 8 : 16, space, false);
}

std::unique_ptr<gfx::Context> CGContextCreateMaskContextWithSize(int width, int height)
{
    return CGContextCreateBitmapContextWithSize(gfx::ColorSpace::genericGray(), width, height, 8);
}
