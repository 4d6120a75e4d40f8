#pragma once
// A gradient: colours at locations (0…1) in a colour space.
#include <vector>

#include "gfx/Color.h"
#include "gfx/ColorSpace.h"

namespace gfx {

class Gradient {
public:
    // Colours at locations; without locations the colours are spread evenly from 0 to 1.
    // Colours are converted into `space`.
    Gradient(ColorSpace space, const std::vector<Color>& colors, std::vector<double> locations = {});
    // Components (alpha included, per colour) in `space`, as the platform's component form.
    static Gradient withComponents(ColorSpace space, const std::vector<double>& components,
                                   const std::vector<double>& locations);

    const ColorSpace& colorSpace() const { return m_space; }
    const std::vector<Color>& colors() const { return m_colors; }
    const std::vector<double>& locations() const { return m_locations; }
    bool isEmpty() const { return m_colors.empty(); }

private:
    ColorSpace m_space;
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
};

}  // namespace gfx
