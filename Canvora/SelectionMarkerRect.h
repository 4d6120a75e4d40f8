#pragma once
// The rectangle marker that the border and image markers build on: the selection marker with an
// angle (degrees, clockwise on screen) by which its frame is drawn turned. Turning it by the user
// is not here yet; the handles, dragging, constraints, snapping, keys and cursors are the base's.
#include "SelectionMarker.h"

#include <memory>

class SelectionMarkerRect : public SelectionMarker {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerRect> cropMarkerForView(SelectionMarkerTarget* view);

    void setAngle(double degrees) override { m_angle = degrees; }
    double angle() const { return m_angle; }
    // Whether the user may turn the rectangle.
    void setCanRotate(bool on) { m_canRotate = on; }
    bool canRotate() const { return m_canRotate; }

protected:
    explicit SelectionMarkerRect(SelectionMarkerTarget* target) : SelectionMarker(target) {}

    // The selection frame turned by the angle (dashed 5 on 4 off when so set), in drawing space.
    void drawSelection(gfx::Context& context) override;
    // Turns the context by −angle degrees about a point of drawing space.
    void rotateAbout(gfx::Context& context, const foundation::Point& centre) const;

private:
    double m_angle = 0;
    bool m_canRotate = true;
};
