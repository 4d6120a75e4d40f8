/*
 * Mirrors y about the primary screen's bottom edge, leaving x alone; the same subtraction serves
 * both directions.
 */
#include "appkit/widgets/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace appkit {

double ScreenCoordinates::primaryScreenBottom()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QRect geometry = screen->geometry();
    // Not geometry.bottom(), which is one less than the edge itself.
    return double(geometry.y()) + geometry.height();
}

foundation::Rect ScreenCoordinates::rectFromQt(const QRect& rect)
{
    const double bottom = primaryScreenBottom();
    // The origin moves from the top edge to the bottom one: with the flip line at 1080, a Qt
    // rectangle at y 100 with height 50 gets y 1080 - 150 = 930.
    return foundation::Rect(rect.x(), bottom - (double(rect.y()) + rect.height()), rect.width(), rect.height());
}

QRect ScreenCoordinates::qtRect(const foundation::Rect& rect)
{
    const double bottom = primaryScreenBottom();
    return QRect(int(std::lround(rect.origin.x)), int(std::lround(bottom - rect.origin.y - rect.size.height)),
                 int(std::lround(rect.size.width)), int(std::lround(rect.size.height)));
}

foundation::Point ScreenCoordinates::pointFromQt(QPointF point)
{
    return foundation::Point(point.x(), primaryScreenBottom() - point.y());
}

QPointF ScreenCoordinates::qtPoint(foundation::Point point)
{
    return QPointF(point.x, primaryScreenBottom() - point.y);
}

}  // namespace appkit
