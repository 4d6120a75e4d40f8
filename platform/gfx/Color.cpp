#include "gfx/Color.h"

#include "gfx/ColorConversion.h"

namespace gfx {

Color::Color(ColorSpace space, std::vector<double> componentsIncludingAlpha)
    : space_(std::move(space)), components_(std::move(componentsIncludingAlpha))
{
    if (space_.isNull()) {
        components_.clear();
        return;
    }
    const size_t wanted = size_t(space_.numberOfComponents()) + 1;
    const bool hadAlpha = components_.size() >= wanted;
    components_.resize(wanted, 0.0);
    if (!hadAlpha)
        components_.back() = 1.0;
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
    if (!c.components_.empty())
        c.components_.back() = a;
    return c;
}

Color Color::convertedTo(const ColorSpace& space) const
{
    if (isNull() || space.isNull())
        return {};
    if (space == space_)
        return *this;
    std::vector<double> out(size_t(space.numberOfComponents()) + 1, 0.0);
    if (!ColorConversion::convertComponents(space_, space, components_.data(), out.data()))
        return {};
    out.back() = alpha();
    return Color(space, std::move(out));
}

}  // namespace gfx
