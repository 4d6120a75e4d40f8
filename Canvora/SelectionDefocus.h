#pragma once
// The ellipse of the focus effects and the elliptical shape mask: a sharp ellipse of `focusRadii`
// about the centre, turned clockwise on screen by the angle, with a feather ring `blurDistance`
// beyond the radii (image pixels; every drag leaves both widths equal). The user drags the four
// radius knobs on the ellipse, the four feather knobs or the feather outline itself, the rotate
// knob (not offered for a circle), and moves the region from inside the ellipse or by the centre
// knob. A fresh tool that may select draws its first circle from the press point; placing the
// centre from a model ends that.
#include "IFEllipseMarker.h"
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionDefocus : public SelectionMarkerRotate, public IFEllipseMarker {
public:
    // The smallest radius a drag leaves, in image pixels.
    static constexpr double kMinimumRadius = 1;

    static std::unique_ptr<SelectionDefocus> cropMarkerForView(SelectionMarkerTarget* view);

    // Passed through the origin translation both ways; placing the ellipse ends select mode.
    void setCenter(const foundation::Point& center) override;
    foundation::Point center() const override { return SelectionMarkerRotate::center(); }
    double angle() const override { return SelectionMarkerRotate::angle(); }

    foundation::Size focusRadii() const override { return m_focusRadii; }
    void setFocusRadii(const foundation::Size& radii) { m_focusRadii = radii; }
    foundation::Size blurDistance() const { return m_blurDistance; }
    void setBlurDistance(const foundation::Size& distance) { m_blurDistance = distance; }
    // The mean of the two feather widths; setting it sets both.
    double feather() const override { return (m_blurDistance.width + m_blurDistance.height) / 2; }
    void setFeather(double width) { m_blurDistance = foundation::Size(width, width); }
    // The two radii are exactly equal.
    bool isCircular() const { return m_focusRadii.width == m_focusRadii.height; }
    // A radius drag sets both radii (the c key toggles it, Option holds it).
    bool keepCircular() const { return m_keepCircular; }
    // Shade the blurred region (the o key).
    bool showOverlay() const { return m_showOverlay; }
    void setShowOverlay(bool on) { m_showOverlay = on; }
    bool hideMarker() const { return m_hideMarker; }

    // --- Ellipse geometry (degrees; the ellipse turned clockwise by the angle about o). The point is
    // first turned back counter-clockwise (rotatePoint), so it is measured against the turned ellipse.
    // Strictly inside (a point on the outline is outside); false for a zero radius.
    static bool pointInEllipse(const foundation::Point& p, const foundation::Point& o, const foundation::Size& radii, double degrees);
    // Where the ray from o towards p meets the unturned ellipse (in the unturned frame).
    static foundation::Point pointIntersectsEllipse(const foundation::Point& p, const foundation::Point& o,
                                                    const foundation::Size& radii, double degrees);
    // 0 inside; otherwise p's distance from the outline along the ray from o, rounded.
    static double pointDistanceFromEllipse(const foundation::Point& p, const foundation::Point& o, const foundation::Size& radii,
                                           double degrees);

    foundation::Point grabHandlePoint(int handle) const override;
    foundation::Rect grabHandleRect(int handle, double k) const override;
    // Keeps presses inside the ellipse grown by the feather and 8 view points, or while selecting.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    void mouseDown(const appkit::InputEvent& event) override;
    // The rotate, feather and radius knobs, then the band around the feather outline.
    bool pointInGrabHandle(const foundation::Point& point) override;
    // Moving: inside the ellipse or on the centre knob.
    bool pointInGrabHandle(const foundation::Point& point, int trackingMode) override;
    bool keyDown(const appkit::InputEvent& event) override;
    void flagsChanged(const appkit::InputEvent& event) override;
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    void drawSelectionMarker(gfx::Context& context) override;

    using SelectionMarkerRotate::grabHandleRect;
    using SelectionMarkerRotate::pointInGrabHandle;

protected:
    explicit SelectionDefocus(SelectionMarkerTarget* view);

    void startSelectingAtPoint(const foundation::Point& point) override;
    void continueSelectingAtPoint(const foundation::Point& point) override;
    void stopSelectingAtPoint(const foundation::Point& point) override;
    void stopMovingAtPoint(const foundation::Point& point) override;
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;

private:
    // The rotate knob's arm in view points: shorter when the first radius is close to it.
    double rotateArmLength() const;
    // A knob's point with the ellipse unturned, about the centre.
    foundation::Point unturnedHandlePoint(int handle) const;
    bool hasEllipse() const { return m_focusRadii.width != 0 || m_focusRadii.height != 0; }
    void drawKnob(gfx::Context& context, int handle, const foundation::Point& at) const;

    bool m_keepCircular = false;
    foundation::Size m_focusRadii;
    foundation::Size m_blurDistance{100, 100};
    bool m_showOverlay = false;
    bool m_hideMarker = false;
};
