/*
 * Builds colours whose vector holds one slot per space component with alpha last, or nothing when
 * the space is null. Existing colours are left as they are: withAlpha() and convertedTo() hand
 * back new values.
 */
#include "gfx/Color.h"

#include "gfx/ColorConversion.h"

namespace gfx {

Color::Color(ColorSpace space, std::vector<double> componentsIncludingAlpha)
    : m_space(std::move(space)), m_components(std::move(componentsIncludingAlpha))
{
    if (m_space.isNull()) {
        m_components.clear();
        return;
    }
    // In RGB this is 4, so {r, g, b} gains an alpha of 1, and a fifth value would be cut off.
    const size_t wanted = size_t(m_space.numberOfComponents()) + 1;
    const bool hadAlpha = m_components.size() >= wanted;
    m_components.resize(wanted, 0.0);
    if (!hadAlpha)
        m_components.back() = 1.0;
}

Color Color::rgb(double r, double g, double b, double a)
{
    return Color(ColorSpace::sRGB(), {r, g, b, a});
}

Color Color::gray(double white, double a)
{
    return Color(ColorSpace::genericGray(), {white, a});
}

Color Color::withAlpha(double a) const
{
    Color c = *this;
    if (!c.m_components.empty())
        c.m_components.back() = a;
    return c;
}

Color Color::convertedTo(const ColorSpace& space) const
{
    if (isNull() || space.isNull())
        return {};
    if (space == m_space)
        return *this;
    std::vector<double> out(size_t(space.numberOfComponents()) + 1, 0.0);
    if (!ColorConversion::convertComponents(m_space, space, m_components.data(), out.data()))
        return {};
    out.back() = alpha();
    return Color(space, std::move(out));
}

}  // namespace gfx
