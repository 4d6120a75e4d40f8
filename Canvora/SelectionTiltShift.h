#pragma once
// The band marker of the tilt-shift effects: a centre line through `center` turned by the angle,
// the sharp band's edges at `upperFocusStart` above and `lowerFocusStart` below it, and the
// transition lines at `farFocusDistance` and `nearFocusDistance`, all in image pixels. The model
// objects set it up and read it back through these values; dragging and drawing are the marker
// base's.
#include "SelectionMarkerRect.h"

#include <memory>

class SelectionTiltShift : public SelectionMarkerRect {
public:
    static constexpr double kDefaultFocusStart = 150;
    static constexpr double kDefaultTransitionWidth = 100;

    static std::unique_ptr<SelectionTiltShift> cropMarkerForView(SelectionMarkerTarget* view);

    // Passed through the origin translation both ways, so `center` answers what was set.
    void setCenter(const foundation::Point& center);
    foundation::Point center() const;

    double upperFocusStart() const { return m_upperFocusStart; }
    double lowerFocusStart() const { return m_lowerFocusStart; }
    double farFocusDistance() const { return m_farFocusDistance; }
    double nearFocusDistance() const { return m_nearFocusDistance; }
    double transitionWidth() const { return m_transitionWidth; }
    // Both band edges at the value, both transition lines the transition width beyond them.
    void setUpperFocusStart(double distance);
    // Both transition lines at the upper band edge plus the width.
    void setTransitionWidth(double width);

protected:
    explicit SelectionTiltShift(SelectionMarkerTarget* view) : SelectionMarkerRect(view) {}

private:
    foundation::Point m_center;
    double m_upperFocusStart = kDefaultFocusStart;
    double m_lowerFocusStart = kDefaultFocusStart;
    double m_farFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_nearFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_transitionWidth = kDefaultTransitionWidth;
};
