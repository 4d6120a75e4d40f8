#pragma once
// Blurs and sharpening. Radii are in working pixels; a radius of 0 (or less) returns the input.
#include "Image.h"

namespace ci {

class BlurFilters {
public:
    // Gaussian blur with standard deviation `radius`.
    static Image gaussian(const Image& input, double radius);
    // Square box average of side 2 × radius + 1.
    static Image box(const Image& input, double radius);
    // Average over a disc of the radius.
    static Image disc(const Image& input, double radius);
    // Streaks towards `center`: a pixel at distance d averages the picture along the line to the
    // centre over d × amount / 100 (at most the whole way).
    static Image zoom(const Image& input, const foundation::Point& center, double amount);
    // Average along a line through the pixel at `angle` (radians), `radius` to each side.
    static Image motion(const Image& input, double radius, double angle);
    // input + intensity × (input − gaussian(input, radius)).
    static Image unsharpMask(const Image& input, double radius, double intensity);
    // Adds sharpness × (luminance − blurred luminance) to every colour component.
    static Image sharpenLuminance(const Image& input, double sharpness, double radius);
};

}  // namespace ci
