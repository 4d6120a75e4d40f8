/*
 * Builds vertical and horizontal guides and turns them into painter paths, one kept after first
 * use and one made afresh for each rectangle.
 */
#include "IFGuide.h"

#include <algorithm>

using foundation::Point;
using foundation::Rect;

IFGuide IFGuide::verticalGuide(double x, double minY, double maxY)
{
    return IFGuide(Point(x, minY), Point(x, maxY));
}

IFGuide IFGuide::horizontalGuide(double y, double minX, double maxX)
{
    return IFGuide(Point(minX, y), Point(maxX, y));
}

namespace {

QPainterPath segment(const Point& from, const Point& to)
{
    QPainterPath path;
    path.moveTo(from.x, from.y);
    path.lineTo(to.x, to.y);
    return path;
}

}  // namespace

const QPainterPath& IFGuide::bezierPath() const
{
    if (!m_guidePath)
        m_guidePath = segment(m_startPt, m_endPt);
    return *m_guidePath;
}

QPainterPath IFGuide::bezierPathForRect(const Rect& rect) const
{
    const double x = rect.origin.x, y = rect.origin.y;
    // A zero-length guide passes this test and so stretches sideways. Start counts as the lower
    // end: x 10 to 50 over a rectangle from 0 to 30 gives 0 to 50.
    if (isHorizontalGuide())
        return segment(Point(std::min(m_startPt.x, x), m_startPt.y),
                       Point(std::max(x + rect.size.width, m_endPt.x), m_endPt.y));
    return segment(Point(m_startPt.x, std::min(m_startPt.y, y)),
                   Point(m_endPt.x, std::max(y + rect.size.height, m_endPt.y)));
}
