#pragma once
// Two tests on colours: whether a colour is dark, and whether two colours differ enough in
// brightness. The luminance is the Rec. 709 weighting of the colour's components in the calibrated
// (generic) RGB space, taken as they are (not linearised); alpha is ignored. Widget-free.
#include "gfx/Color.h"

#include <optional>

namespace NSColorExtension {

// The relative luminance, or none when the colour has no calibrated RGB form (a pattern colour,
// which is a null colour here).
std::optional<double> relativeLuminance(const gfx::Color& color);
// Luminance below 0.5 (exactly 0.5 is not dark). A colour without an RGB form is not dark, so
// markers drawn on it stay black.
bool isDarkColor(const gfx::Color& color);
// The luminance ratio (lighter + 0.05) / (darker + 0.05) exceeds 1.6; a colour without an RGB form
// on either side always contrasts.
bool isContrastingColor(const gfx::Color& color, const gfx::Color& other);
// The ratio above, or none when either colour has no RGB form.
std::optional<double> luminanceRatio(const gfx::Color& color, const gfx::Color& other);

}  // namespace NSColorExtension
