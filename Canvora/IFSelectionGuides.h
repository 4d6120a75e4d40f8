#pragma once
// The guides one marker snaps moves and resizes to, in image coordinates (the space of the
// marker's selected rectangle), so the snapping distance does not change with the zoom. The model
// object that makes the marker builds the set from the rectangles around the object and may refill
// it; the marker shares it. Vertical and horizontal guides are kept in the order added.
#include "IFGuide.h"
#include "foundation/Geometry.h"

#include <memory>
#include <vector>

class IFSelectionGuides {
public:
    using GuideList = std::vector<std::shared_ptr<const IFGuide>>;

    IFSelectionGuides();

    // Into the vertical list when the guide is vertical, into the horizontal one when it is
    // horizontal, into both for a zero-length guide. Duplicates are kept.
    void addGuide(const IFGuide& guide);
    // Guides at the left and right edges (then the centre x when asked), each running the rect's
    // height, and at the bottom and top edges (then the centre y), each running its width.
    void addGuidesForRect(const foundation::Rect& rect, bool includeCentre);
    void removeAllGuides();

    const GuideList& verticalGuides() const { return m_verticalGuides; }
    const GuideList& horizontalGuides() const { return m_horizontalGuides; }

    // The nearest guide strictly within the tolerance; of two as near the first added. None when
    // no guide is near enough.
    std::shared_ptr<const IFGuide> nearestVerticalGuideToPosition(double x) const;
    std::shared_ptr<const IFGuide> nearestHorizontalGuideToPosition(double y) const;
    std::shared_ptr<const IFGuide> nearestVerticalGuideToPoint(const foundation::Point& p) const
    {
        return nearestVerticalGuideToPosition(p.x);
    }
    std::shared_ptr<const IFGuide> nearestHorizontalGuideToPoint(const foundation::Point& p) const
    {
        return nearestHorizontalGuideToPosition(p.y);
    }

    // The rect moved onto the guides, its size kept. On each axis the centre is tried first, then
    // the left (bottom) edge, then the right (top) edge; the first that finds a guide decides.
    foundation::Rect snapRectToGuide(const foundation::Rect& rect) const;

    // Image units; 5 on a new set.
    double snapTolerance() const { return m_snapTolerance; }
    void setSnapTolerance(double tolerance) { m_snapTolerance = tolerance; }

private:
    std::shared_ptr<const IFGuide> nearestGuide(const GuideList& guides, double position, bool vertical) const;

    GuideList m_verticalGuides;
    GuideList m_horizontalGuides;
    double m_snapTolerance = 5.0;
};
