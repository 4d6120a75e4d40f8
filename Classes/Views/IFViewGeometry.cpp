/*
 * Converts between Qt's top-left geometry and y-up frames by measuring from the parent's bottom
 * edge.
 */
#include "IFViewGeometry.h"

#include <QWidget>

#include <cmath>

foundation::Rect IFViewGeometry::frame(const QWidget* view)
{
    const QRect g = view->geometry();
    const QWidget* parent = view->parentWidget();
    // In a parent 100 high, a widget at y 10 with height 20 gets 100 - 10 - 20 = 70.
    const double y = (parent && !view->isWindow()) ? parent->height() - g.y() - g.height() : 0;
    return {double(g.x()), y, double(g.width()), double(g.height())};
}

void IFViewGeometry::setFrame(QWidget* view, const foundation::Rect& frame)
{
    const QWidget* parent = view->parentWidget();
    const int width = int(std::lround(frame.size.width));
    const int height = int(std::lround(std::max(0.0, frame.size.height)));
    // With no parent to measure from, the origin is ignored.
    if (!parent || view->isWindow()) {
        view->resize(width, height);
        return;
    }
    const int top = int(std::lround(parent->height() - frame.origin.y - frame.size.height));
    view->setGeometry(int(std::lround(frame.origin.x)), top, width, height);
}
