#pragma once
// Conversions of colour values and of pixels between colour spaces through Little CMS.
// Transforms are cached process-wide by the two profiles, so repeated conversions are cheap;
// spaces that are equivalent (device RGB and sRGB, device and generic grey) copy values as they are.
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

namespace gfx {

class ColorConversion {
public:
    // Converts one colour's components (without alpha): `in` has from.numberOfComponents() values,
    // `out` receives to.numberOfComponents() values, RGB and grey in 0…1, CMYK in 0…1, Lab as L*a*b*.
    static bool convertComponents(const ColorSpace& from, const ColorSpace& to, const double* in, double* out);
    // The image's pixels in another space, at the same depth; RGB stays RGB and grey stays grey
    // unless the target space has the other model. Null when the conversion is impossible.
    static Image convertImage(const Image& image, const ColorSpace& to);
};

}  // namespace gfx
