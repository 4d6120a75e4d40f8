#pragma once
// A colour: components in a colour space, alpha last.
#include <vector>

#include "gfx/ColorSpace.h"

namespace gfx {

class Color {
public:
    // A null colour (no space, no components); draws nothing.
    Color() = default;
    // Components including alpha; missing components are read as 0 and a missing alpha as 1.
    Color(ColorSpace space, std::vector<double> componentsIncludingAlpha);
    // An sRGB colour.
    static Color rgb(double r, double g, double b, double a = 1);
    // A grey in generic grey.
    static Color gray(double white, double a = 1);

    bool isNull() const { return m_space.isNull(); }
    const std::vector<double>& components() const { return m_components; }
    // Colour components plus alpha.
    int numberOfComponents() const { return int(m_components.size()); }
    double alpha() const { return m_components.empty() ? 0 : m_components.back(); }
    const ColorSpace& colorSpace() const { return m_space; }
    Color withAlpha(double a) const;
    // The same colour in another space (alpha kept); null when either space is null.
    Color convertedTo(const ColorSpace& space) const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    ColorSpace m_space;
    std::vector<double> m_components;
};

}  // namespace gfx
