#pragma once
// The dark panel of a tool's floating HUD: a rounded, nearly opaque charcoal body with a thin
// black edge, 5.5 points inside the view's bounds. The tool's controls are its subviews.
#include "appkit/widgets/YUpView.h"

#include <QPainterPath>

class IFHUDOverlayView : public appkit::YUpView {
    Q_OBJECT
public:
    explicit IFHUDOverlayView(QWidget* parent = nullptr);

    // A closed path around `rect` (y up) whose four corners are quarter circles of `radius`,
    // starting at (x + r, y) and running through the lower-left, upper-left, upper-right and
    // lower-right corners, with round joins.
    static QPainterPath edgePathInRect(const foundation::Rect& rect, double radius);

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
};
