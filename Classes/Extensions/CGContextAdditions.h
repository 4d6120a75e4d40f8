#pragma once
// Path building, pixel alignment, bitmap contexts and colours on top of the drawing context, for
// the border, stroke, text and film drawing. Path functions only add subpaths to the context's
// current path; where they turn the transformation to build a path they save and restore the
// graphics state around it, so the context's state is as before on return. Everything works in
// the context's user space, y up.
#include <cstdint>
#include <memory>

#include "CanvoraRoundedRect.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "gfx/ColorSpace.h"

namespace gfx {
class Context;
}


// A rectangle to stroke with a line of that width: for an odd width (exactly 1, or an odd whole
// part, so 1.5 is odd and 2.5 or 0.5 are not) it shrinks by half a pixel on every side, so the
// line falls on pixel centres inside the rectangle.
void CGContextAddRectWithWidth(gfx::Context& context, float lineWidth, const foundation::Rect& rect);
// The rounded rectangle for a line of that width: for an odd width it grows by half a pixel.
void CGContextAddRoundedRectWithWidth(gfx::Context& context, float radius, float lineWidth, const foundation::Rect& rect);
// One closed subpath with tangent arcs of the radius in each corner; a radius ≤ 0 adds the plain
// rectangle. The radius is not limited to half the shorter side.
void CGContextAddRoundedRect(gfx::Context& context, float radius, const foundation::Rect& rect);
// As CGContextAddRoundedRect, rounding only the corners whose bit is set in `corners`.
void CGContextAddRoundedRectOptions(gfx::Context& context, uint32_t corners, float radius, const foundation::Rect& rect);
// The barrel outline: each side bulges outwards by bend / 2 at its middle (four quadratic curves
// through the corners), the whole turned by `rotation` degrees about the rectangle's centre. A
// bend ≤ 0 adds the plain (turned) rectangle.
void CGContextAddRectWithBarrelRotation(gfx::Context& context, double bend, double rotation, const foundation::Rect& rect);
// The barrel outline with corners rounded by `radius`, joined tangentially to the sides. Note the
// argument order: rotation before bend. A bend ≤ 0 adds the plain (turned) rectangle. The
// rectangle must have a positive width and height.
void CGContextAddRectWithRoundedBarrelRotation(gfx::Context& context, double rotation, double bend, double radius,
                                               const foundation::Rect& rect);
void CGContextAddRectWithBarrel(gfx::Context& context, double bend, const foundation::Rect& rect);
void CGContextAddRectWithRotation(gfx::Context& context, double rotation, const foundation::Rect& rect);

// The rectangle moved onto pixel centres when the width's whole part is odd; the context is not
// used.
foundation::Rect CGContextPixelAlignRectWithWidth(const gfx::Context& context, float lineWidth, const foundation::Rect& rect);

// Converted to device space, rounded down, and converted back.
foundation::Point alignPointToUserSpace(const gfx::Context& context, const foundation::Point& point);
foundation::Size alignSizeToUserSpace(const gfx::Context& context, const foundation::Size& size);
foundation::Rect alignRectToUserSpace(const gfx::Context& context, const foundation::Rect& rect);

// A bitmap context of the size (each side truncated to a whole number): RGB with premultiplied
// alpha stored last for a colour space of several components, grey without alpha for a one-
// component space, at 8 or 16 bits per component. Null, with "Context not created!" on standard
// error, when no such bitmap can be made.
std::unique_ptr<gfx::Context> CGBitmapContextCreateWithSize(const gfx::ColorSpace& space, unsigned bitsPerComponent,
                                                            const foundation::Size& size);
void CGBitmapContextRelease(std::unique_ptr<gfx::Context>& context);
gfx::Color CGColorCreateWithRGBA(const gfx::ColorSpace& space, float red, float green, float blue, float alpha);
// The main display's colour space.
gfx::ColorSpace CGColorSpaceCreateForDisplay();
