/*
 * Turns a rectangle into four components and bounds-checks reads of components.
 */
#include "Vector.h"

namespace ci {

Vector Vector::fromRect(const foundation::Rect& r)
{
    // Standardised first, so a negative size becomes a positive one from the minimum corner.
    const foundation::Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.size.width, s.size.height};
}

double Vector::valueAtIndex(int index) const
{
    return index >= 0 && index < count() ? m_values[size_t(index)] : 0.0;
}

}  // namespace ci
