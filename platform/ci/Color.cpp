/*
 * Scales the colour by alpha, so red 1.0 at alpha 0.5 becomes 0.5.
 */
#include "Color.h"

namespace ci {

std::array<double, 4> Color::premultiplied() const
{
    return {red() * alpha(), green() * alpha(), blue() * alpha(), alpha()};
}

}  // namespace ci
