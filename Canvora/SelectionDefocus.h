#pragma once
// The ellipse marker of the focus effects: a sharp ellipse of `focusRadii` about `center`, turned
// by the angle, with feather rings `blurDistance` beyond the radii (image pixels). The model
// objects set it up and read it back through these values; dragging and drawing are the marker
// base's.
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionDefocus : public SelectionMarkerRotate {
public:
    static std::unique_ptr<SelectionDefocus> cropMarkerForView(SelectionMarkerTarget* view);

    // Passed through the origin translation both ways; placing the ellipse ends select mode.
    void setCenter(const foundation::Point& center);

    foundation::Size focusRadii() const { return m_focusRadii; }
    void setFocusRadii(const foundation::Size& radii) { m_focusRadii = radii; }
    foundation::Size blurDistance() const { return m_blurDistance; }
    void setBlurDistance(const foundation::Size& distance) { m_blurDistance = distance; }
    // The mean of the two feather widths; setting it sets both.
    double feather() const { return (m_blurDistance.width + m_blurDistance.height) / 2; }
    void setFeather(double width) { m_blurDistance = foundation::Size(width, width); }
    // Shade the blurred region (the o key).
    bool showOverlay() const { return m_showOverlay; }
    void setShowOverlay(bool on) { m_showOverlay = on; }

protected:
    explicit SelectionDefocus(SelectionMarkerTarget* view) : SelectionMarkerRotate(view) {}

private:
    foundation::Size m_focusRadii;
    foundation::Size m_blurDistance{100, 100};
    bool m_showOverlay = false;
};
