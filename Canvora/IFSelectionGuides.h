#pragma once
// Lines that a marker snaps moves and resizes to: the edges of rectangles and, when asked, their
// centre lines. Vertical guides are x positions, horizontal guides y positions. A new set snaps,
// within 5 units.
#include <vector>

#include "foundation/Geometry.h"

class IFSelectionGuides {
public:
    void addGuidesForRect(const foundation::Rect& rect, bool includeCentre)
    {
        const foundation::Rect r = rect.standardized();
        m_vertical.insert(m_vertical.end(), {r.minX(), r.maxX()});
        m_horizontal.insert(m_horizontal.end(), {r.minY(), r.maxY()});
        if (includeCentre) {
            m_vertical.push_back(r.minX() + r.size.width / 2);
            m_horizontal.push_back(r.minY() + r.size.height / 2);
        }
    }
    void removeAllGuides()
    {
        m_vertical.clear();
        m_horizontal.clear();
    }
    const std::vector<double>& verticalGuides() const { return m_vertical; }
    const std::vector<double>& horizontalGuides() const { return m_horizontal; }

    bool snapToGuides() const { return m_snapToGuides; }
    void setSnapToGuides(bool on) { m_snapToGuides = on; }
    double tolerance() const { return m_tolerance; }
    void setTolerance(double tolerance) { m_tolerance = tolerance; }

private:
    std::vector<double> m_vertical;
    std::vector<double> m_horizontal;
    bool m_snapToGuides = true;
    double m_tolerance = 5.0;
};
