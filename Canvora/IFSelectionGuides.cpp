/*
 * Collects guide lines by direction and finds the one closest to a coordinate. Snapping a rect
 * probes up to three coordinates on each axis through the same search, turns the first hit into an
 * offset and moves the origin by it. The two axes are settled separately, so a rect may snap on
 * one and stay put on the other.
 */
#include "IFSelectionGuides.h"

#include <cmath>

using foundation::Rect;

namespace {

// Searches and offsets are taken in single precision, as the markers compare them.
double single(double value) { return double(float(value)); }

}  // namespace

IFSelectionGuides::IFSelectionGuides()
{
    m_verticalGuides.reserve(5);
    m_horizontalGuides.reserve(5);
}

void IFSelectionGuides::addGuide(const IFGuide& guide)
{
    // A guide that counts as both directions is one shared object in two lists, not two copies.
    auto shared = std::make_shared<const IFGuide>(guide);
    if (shared->isVerticalGuide())
        m_verticalGuides.push_back(shared);
    if (shared->isHorizontalGuide())
        m_horizontalGuides.push_back(shared);
}

void IFSelectionGuides::addGuidesForRect(const Rect& rect, bool includeCentre)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Straight into the lists: a rect without height still gives vertical guides.
    m_verticalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::verticalGuide(x, y, y + h)));
    m_verticalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::verticalGuide(x + w, y, y + h)));
    if (includeCentre)
        m_verticalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::verticalGuide(x + w * 0.5, y, y + h)));
    m_horizontalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::horizontalGuide(y, x, x + w)));
    // A rect without height gives two horizontal guides at the same y. The search keeps the first
    // of equals, so the second never wins.
    m_horizontalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::horizontalGuide(y + h, x, x + w)));
    if (includeCentre)
        m_horizontalGuides.push_back(std::make_shared<const IFGuide>(IFGuide::horizontalGuide(y + h * 0.5, x, x + w)));
}

void IFSelectionGuides::removeAllGuides()
{
    m_verticalGuides.clear();
    m_horizontalGuides.clear();
}

std::shared_ptr<const IFGuide> IFSelectionGuides::nearestGuide(const GuideList& guides, double position,
                                                               bool vertical) const
{
    std::shared_ptr<const IFGuide> best;
    // This start value is also a ceiling: however large the tolerance, a guide 10000 units away or
    // more is not found.
    double bestDistance = 10000.0;
    for (const auto& guide : guides) {
        // Rounding to single precision comes before the strict comparisons, so with a tolerance of
        // 5 a distance of 4.99999999 becomes exactly 5 and does not snap.
        const double d = single(std::fabs(position - (vertical ? guide->positionX() : guide->positionY())));
        if (d < m_snapTolerance && d < bestDistance) {
            best = guide;
            bestDistance = d;
        }
    }
    return best;
}

std::shared_ptr<const IFGuide> IFSelectionGuides::nearestVerticalGuideToPosition(double x) const
{
    return nearestGuide(m_verticalGuides, x, true);
}

std::shared_ptr<const IFGuide> IFSelectionGuides::nearestHorizontalGuideToPosition(double y) const
{
    return nearestGuide(m_horizontalGuides, y, false);
}

Rect IFSelectionGuides::snapRectToGuide(const Rect& rect) const
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    double dx = 0, dy = 0;
    // The order outranks closeness. For x = 0, w = 100 and guides at 1 and 53, the centre probe at
    // 50 finds 53 and the rect moves by 3, although its left edge is only 1 from a guide.
    for (const double probe : {x + w * 0.5, x, x + w}) {
        if (const auto guide = nearestVerticalGuideToPosition(probe)) {
            dx = single(guide->positionX() - probe);
            break;
        }
    }
    for (const double probe : {y + h * 0.5, y, y + h}) {
        if (const auto guide = nearestHorizontalGuideToPosition(probe)) {
            dy = single(guide->positionY() - probe);
            break;
        }
    }
    return Rect(x + dx, y + dy, w, h);
}
