#pragma once
// Per-pixel colour filters. Pixels travel premultiplied in the picture's own (display) encoding;
// filters defined on light (exposure, inversion, the colour matrix) decode the sRGB curve to
// linear values first and encode again afterwards, as the platform's linear working space does.
#include "Color.h"
#include "Image.h"
#include "Vector.h"

#include <QByteArray>

#include <array>

namespace ci {

class ColorFilters {
public:
    // Saturation mixes with the grey of equal luminance, brightness adds, contrast scales about 0.5.
    static Image colorControls(const Image& input, double saturation, double brightness, double contrast);
    // Raises the saturation of the less saturated colours (amount −1 .. 1).
    static Image vibrance(const Image& input, double amount);
    // Multiplies linear light by 2^ev.
    static Image exposure(const Image& input, double ev);
    // 1 − linear light, alpha kept.
    static Image invert(const Image& input);
    // Each output component is the dot product of its vector with (r, g, b, a), plus the bias.
    static Image colorMatrix(const Image& input, const Vector& r, const Vector& g, const Vector& b, const Vector& a,
                             const Vector& bias);
    // The luminance tinted with the colour, mixed with the input by intensity.
    static Image monochrome(const Image& input, const Color& color, double intensity);
    // White whose alpha is the luminance.
    static Image maskToAlpha(const Image& input);
    // Maps every colour through a dimension³ cube of premultiplied RGBA floats (red varying
    // fastest, then green, then blue), interpolated between cells. Null for malformed data.
    static Image colorCube(const Image& input, int dimension, const QByteArray& cubeData);

    // The sRGB curve, exposed for tests and kernels.
    static float srgbToLinear(float v);
    static float linearToSrgb(float v);
    // The identity cube of a dimension, in the cube's data layout.
    static QByteArray identityCube(int dimension);
};

}  // namespace ci
