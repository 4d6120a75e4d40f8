#pragma once
// A filter colour: red, green, blue and alpha, not premultiplied, in the working colour space.
#include <QMetaType>

#include <array>

namespace ci {

class Color {
public:
    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1.0) : m_rgba{red, green, blue, alpha} {}

    double red() const { return m_rgba[0]; }
    double green() const { return m_rgba[1]; }
    double blue() const { return m_rgba[2]; }
    double alpha() const { return m_rgba[3]; }
    // Premultiplied components, as pixels carry them.
    std::array<double, 4> premultiplied() const;
    friend bool operator==(const Color&, const Color&) = default;

private:
    std::array<double, 4> m_rgba{0, 0, 0, 1};
};

}  // namespace ci

Q_DECLARE_METATYPE(ci::Color)
