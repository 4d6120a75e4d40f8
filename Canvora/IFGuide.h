#pragma once
// One snapping guide of a marker: a vertical or horizontal segment in image coordinates (y up).
// It is vertical when its two points share their x exactly and horizontal when they share their
// y (a zero-length guide is both). A guide never changes after it is made, so the line path it
// keeps never goes stale.
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QPainterPath>

#include <optional>

class IFGuide {
public:
    // The width both guide paths are meant to be stroked with.
    static constexpr double kGuideLineWidth = 2.0;

    // From (x, minY) to (x, maxY).
    static IFGuide verticalGuide(double x, double minY, double maxY);
    // From (minX, y) to (maxX, y).
    static IFGuide horizontalGuide(double y, double minX, double maxX);

    foundation::Point startPoint() const { return m_startPt; }
    foundation::Point endPoint() const { return m_endPt; }
    // The position of a vertical guide (the start's x) and of a horizontal one (the start's y).
    double positionX() const { return m_startPt.x; }
    double positionY() const { return m_startPt.y; }
    bool isVerticalGuide() const { return m_startPt.x == m_endPt.x; }
    bool isHorizontalGuide() const { return m_startPt.y == m_endPt.y; }

    // The start-to-end segment, built on the first call and the same path afterwards.
    const QPainterPath& bezierPath() const;
    // A new path of the guide stretched along its line to cover the rectangle; it grows and never
    // shrinks, and the kept path is not touched.
    QPainterPath bezierPathForRect(const foundation::Rect& rect) const;

    // Kept for whoever built the guide; markers draw guides in a colour of their own.
    const std::optional<gfx::Color>& guideColor() const { return m_guideColor; }
    void setGuideColor(const gfx::Color& color) { m_guideColor = color; }

private:
    IFGuide(foundation::Point start, foundation::Point end) : m_startPt(start), m_endPt(end) {}

    foundation::Point m_startPt;
    foundation::Point m_endPt;
    mutable std::optional<QPainterPath> m_guidePath;
    std::optional<gfx::Color> m_guideColor;
};
