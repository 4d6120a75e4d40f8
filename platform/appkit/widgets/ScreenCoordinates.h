#pragma once
// The platform's screen coordinates: y grows upwards from the bottom edge of the primary screen.
// Qt's global coordinates grow downwards from its top edge; windows placed by y-up points and
// rectangles convert here.
#include "foundation/Geometry.h"

#include <QPoint>
#include <QRect>

namespace appkit {

class ScreenCoordinates {
public:
    // The flip line: the primary screen's bottom edge in Qt's coordinates (0 without a screen).
    static double primaryScreenBottom();
    static foundation::Rect rectFromQt(const QRect& rect);
    static QRect qtRect(const foundation::Rect& rect);
    static foundation::Point pointFromQt(QPointF point);
    static QPointF qtPoint(foundation::Point point);
};

}  // namespace appkit
