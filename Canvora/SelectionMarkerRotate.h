#pragma once
// A pin marker with a centre and an angle: the centre handle, the rotate knob on an arm from the
// centre, round handles, moving by the centre, trackpad rotation and the angle label, with the
// angle utilities the whole rotate family shares. Never made itself: the rectangle marker and the
// band, gradient and ellipse tools build on it, and turn the angle by the knob in their resize
// step.
//
// Angles are degrees, clockwise on screen (image y is up). A bearing is measured clockwise from
// straight up: the point at bearing b and distance d from o is (o.x + d sin b, o.y + d cos b). The
// knob of a marker at angle a lies on the bearing a + 90°: to the right of the centre at 0.
#include "SelectionMarkerPin.h"

class SelectionMarkerRotate : public SelectionMarkerPin {
public:
    // Side of the handle squares the rotate family hit-tests, in view points.
    static constexpr double kRotateHandleHitSize = kKnobHitSize;

    // The centre in the model's own coordinates: the origin translation is added on the way in and
    // taken off on the way out.
    void setCenter(const foundation::Point& center);
    foundation::Point center() const;
    void setAngle(double degrees) override { m_angle = degrees; }
    double angle() const { return m_angle; }
    void setRotation(double degrees) { m_angle = degrees; }
    double rotation() const { return m_angle; }
    // The knob is offered and the centre handle drawn; also round handles instead of squares.
    void setCanRotate(bool on) { m_canRotate = on; }
    bool canRotate() const { return m_canRotate; }
    // The circle of the knob's path while the knob is dragged.
    void setDrawRotateCircleGuide(bool on) { m_drawRotateCircleGuide = on; }
    bool drawRotateCircleGuide() const { return m_drawRotateCircleGuide; }
    // Rotation snaps to 22.5 degrees (the rectangle marker follows Shift with it).
    bool integralAngle() const { return m_integralAngle; }
    // The arm from the centre to the knob, in view points.
    void setRotateHandleLength(double points) { m_rotateHandleLength = points; }
    double rotateHandleLength() const { return m_rotateHandleLength; }
    // The arm as last placed (view points), refreshed whenever the knob's position is worked out.
    double currentRotateHandleLength() const { return m_currentRotateHandleLength; }

    // The handles the hit test tries, in order, ended by 0.
    virtual const int* selectableGrabHandles() const;
    // The centre (as stored, translation included) and the knob; the zero point for other ids.
    foundation::Point grabHandlePoint(int handle) const override;
    // The selectable handles in order, the knob only while turning is offered; no empty-selection
    // test.
    bool pointInGrabHandle(const foundation::Point& point) override;
    // "Angle: …°" while the knob is dragged; otherwise the inherited text.
    QString metricsText() const override;
    // Trackpad rotation: the angle falls by three times the gesture's degrees.
    void rotateWithEvent(const appkit::InputEvent& event) override;

    // Bearing (radians, 0 up, clockwise) of the first point seen from the second; a point on the
    // centre gives π/2.
    static double angleBetweenPoint1(const foundation::Point& point, const foundation::Point& centre);
    double angleForPoint(const foundation::Point& point) const { return angleBetweenPoint1(point, m_center); }
    double angleToCenterPoint(const foundation::Point& point) const { return angleForPoint(point); }
    static double distanceBetweenPoint1(const foundation::Point& a, const foundation::Point& b);
    // Turns the point counter-clockwise by the degrees about the centre.
    static foundation::Point rotatePoint(const foundation::Point& point, const foundation::Point& centre, double degrees);
    foundation::Point rotatePointAroundCenter(const foundation::Point& point, double degrees) const
    {
        return rotatePoint(point, m_center, degrees);
    }

    using SelectionMarkerPin::grabHandleRect;
    using SelectionMarker::pointInGrabHandle;

protected:
    explicit SelectionMarkerRotate(SelectionMarkerTarget* view);
    using SelectionMarkerPin::grabHandlePoint;

    // Moves the centre by the pointer's displacement, then updateSelectionAfterMoving.
    void continueMovingAtPoint(const foundation::Point& point) override;
    // The knob's diamond outline; the inherited square for other ids.
    QPainterPath grabHandlePath(int handle, const foundation::Point& point) const override;
    // While turning is offered and the marker has focus: the centre handle, and the knob unless
    // another handle is being dragged.
    void drawHandles(gfx::Context& context) override;
    void drawHandle(gfx::Context& context, int handle, const foundation::Point& point, unsigned options) override;
    void drawCenterHandle(gfx::Context& context, const foundation::Point& point, unsigned options);
    void drawRotateHandle(gfx::Context& context, const foundation::Point& point, unsigned options);
    // A round handle of radius 4.5 in the stroke colour (anchor yellow for the anchor handle).
    void drawRoundHandle(gfx::Context& context, const foundation::Point& point, unsigned options);
    // The angle label at the pointer while the knob is dragged; otherwise the inherited metrics.
    void drawMetrics(gfx::Context& context) override;
    // A drag of the knob is in progress.
    bool isTurning() const;
    // The bearing of the knob, b = (angle + 90)°, in radians.
    double knobBearing() const;
    // A point of image space in drawing space.
    foundation::Point toDrawingSpace(const foundation::Point& imagePoint) const;

    foundation::Point m_center;  // image coordinates, origin translation included
    double m_angle = 0;
    bool m_canRotate = true;
    bool m_drawRotateCircleGuide = true;
    bool m_integralAngle = false;
    double m_currentResizeAngle = 0;
    double m_rotateHandleLength = 150;
    mutable double m_currentRotateHandleLength = 0;
};
