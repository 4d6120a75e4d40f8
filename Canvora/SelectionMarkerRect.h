#pragma once
// The rectangle marker that the border and image markers build on: the selection marker with an
// angle (degrees, clockwise on screen) by which its frame is drawn turned. Turning it by the user
// is not here yet; the handles, dragging, constraints, snapping, keys and cursors are the base's.
#include "SelectionMarker.h"

class SelectionMarkerRect : public SelectionMarker {
public:
    void setAngle(double degrees) override { m_angle = degrees; }
    double angle() const { return m_angle; }

protected:
    explicit SelectionMarkerRect(SelectionMarkerTarget* target) : SelectionMarker(target) {}

    // The selection frame turned by the angle (dashed 5 on 4 off when so set), in drawing space.
    void drawSelection(gfx::Context& context) override;
    // Turns the context by −angle degrees about a point of drawing space.
    void rotateAbout(gfx::Context& context, const foundation::Point& centre) const;

private:
    double m_angle = 0;
};
