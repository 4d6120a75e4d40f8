#pragma once
// The band marker of the tilt-shift effects: a centre line through `center` turned by the angle,
// the sharp band's edges at `upperFocusStart` above and `lowerFocusStart` below it, and the
// transition lines at `farFocusDistance` and `nearFocusDistance`, all in image pixels. The model
// objects set it up and read it back through these values; dragging and drawing are the
// rotate marker's.
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionTiltShift : public SelectionMarkerRotate {
public:
    static constexpr double kDefaultFocusStart = 150;
    static constexpr double kDefaultTransitionWidth = 100;

    static std::unique_ptr<SelectionTiltShift> cropMarkerForView(SelectionMarkerTarget* view);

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
    explicit SelectionTiltShift(SelectionMarkerTarget* view) : SelectionMarkerRotate(view) {}

private:
    double m_upperFocusStart = kDefaultFocusStart;
    double m_lowerFocusStart = kDefaultFocusStart;
    double m_farFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_nearFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_transitionWidth = kDefaultTransitionWidth;
};
