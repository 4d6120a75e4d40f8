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

    bool isNull() const { return space_.isNull(); }
    const std::vector<double>& components() const { return components_; }
    // Colour components plus alpha.
    int numberOfComponents() const { return int(components_.size()); }
    double alpha() const { return components_.empty() ? 0 : components_.back(); }
    const ColorSpace& colorSpace() const { return space_; }
    Color withAlpha(double a) const;
    // The same colour in another space (alpha kept); null when either space is null.
    Color convertedTo(const ColorSpace& space) const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    ColorSpace space_;
    std::vector<double> components_;
};

}  // namespace gfx
