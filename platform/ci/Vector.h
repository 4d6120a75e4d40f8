#pragma once
// A filter vector of up to four numbers: points (x, y), rectangles (x, y, width, height), colours.
#include "foundation/Geometry.h"

#include <QMetaType>

#include <initializer_list>
#include <vector>

namespace ci {

class Vector {
public:
    Vector() = default;
    Vector(std::initializer_list<double> values) : m_values(values) {}
    explicit Vector(const std::vector<double>& values) : m_values(values) {}
    static Vector fromPoint(const foundation::Point& p) { return {p.x, p.y}; }
    static Vector fromRect(const foundation::Rect& r);

    int count() const { return int(m_values.size()); }
    // Missing components read as 0.
    double valueAtIndex(int index) const;
    double x() const { return valueAtIndex(0); }
    double y() const { return valueAtIndex(1); }
    double z() const { return valueAtIndex(2); }
    double w() const { return valueAtIndex(3); }
    foundation::Point point() const { return {x(), y()}; }
    foundation::Rect rect() const { return foundation::Rect(x(), y(), z(), w()); }
    friend bool operator==(const Vector&, const Vector&) = default;

private:
    std::vector<double> m_values;
};

}  // namespace ci

Q_DECLARE_METATYPE(ci::Vector)
