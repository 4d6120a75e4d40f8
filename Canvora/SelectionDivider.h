#pragma once
// The marker of a collage cell divider: it draws the divider's line, shows a resize cursor over a
// band 7 view points either side of it, moves the line as a unit position of the usable area (its
// outer bounds; with Shift in hundredths), shows the guides of the other dividers and the position
// in percent while dragging, and snaps onto the nearest guide at release. The band stays where the
// divider last put the line (midLine) until the divider's own layout hands over the new position.
//
// It never claims a press by itself (mouseDownInHandle answers NO), so the canvas asks its
// delegate for the object under every press and the collage editor picks the divider anew.
#include "IFDividerMarker.h"
#include "SelectionMarker.h"

#include <QString>

#include <cstdint>
#include <memory>

class SelectionDivider : public SelectionMarker, public IFDividerMarker {
public:
    static std::unique_ptr<SelectionDivider> cropMarkerForView(SelectionMarkerTarget* view);

    void setDirection(std::uint64_t direction) override { m_direction = direction; }
    std::uint64_t direction() const { return m_direction; }
    void setStartPoint(const foundation::Point& point) override { m_startPoint = point; }
    foundation::Point startPoint() const { return m_startPoint; }
    void setEndPoint(const foundation::Point& point) override { m_endPoint = point; }
    foundation::Point endPoint() const { return m_endPoint; }
    void setMidLine(double midLine) override { m_midLine = midLine; }
    double midLine() const { return m_midLine; }
    // The x of the start point for a vertical line, the y of the end point for a horizontal one.
    double unitOffset() const override;
    // The flags of the last flags-changed event (0 until one arrives).
    quint64 modifierFlags() const { return m_modifierFlags; }

    // The band about the line: 7 × scale either side of midLine across it, the divider's extent
    // along it. The handle and rectangle are not used.
    foundation::Rect grabHandleRect(int handle, const foundation::Rect& rect, float scale) const override;
    // In the band: the handle is the centre handle.
    bool pointInGrabHandle(const foundation::Point& point) override;
    bool pointInGrabHandle(const foundation::Point& point, int trackingMode) override;
    bool selectionContainsPoint(const foundation::Point& point) const override;
    // Records the press point (and primes the handle), but never keeps the press.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    // The canvas keeps the marker only while Option is as it was when the divider was selected.
    bool selectionMatchesModifierFlags(quint64 flags) const override;
    void flagsChanged(const appkit::InputEvent& event) override;
    // A resize cursor across the line over the band.
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // "X: 25.00%" for a vertical line, "Y: …%" measured from the top for a horizontal one.
    QString positionText() const;
    // Only with the focus: the line, the guides shown and, while moving, the position label.
    void drawSelectionMarker(gfx::Context& context) override;

    using SelectionMarker::grabHandleRect;

protected:
    explicit SelectionDivider(SelectionMarkerTarget* view);
    void continueMovingAtPoint(const foundation::Point& point) override;
    // The guide nearest the line and, unless the line sits in the middle, the one nearest its
    // mirror position; the line does not move.
    void snapMoveToGuides() override;
    // At release: onto the nearest guide within the tolerance.
    void snapSelectionMoveToGuides() override;

private:
    bool vertical() const { return m_direction == 0; }
    void setUnitOffset(double u);
    // The band at the current zoom (one view point in image units as the scale).
    foundation::Rect band() const;

    std::uint64_t m_direction = 0;
    foundation::Point m_startPoint;
    foundation::Point m_endPoint;
    quint64 m_modifierFlags = 0;
    double m_midLine = 0;
};
