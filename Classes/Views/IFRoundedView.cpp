/*
 * Paints a rounded panel in layers: grey body, dark ring, edge line and separator. All shapes
 * derive from the bounds inset by 2, and the outer path also clips everything drawn after it.
 */
#include "IFRoundedView.h"

#include <QPainterPath>

namespace {

QPainterPath roundedPath(const foundation::Rect& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), radius, radius);
    return path;
}

}  // namespace

IFRoundedView::IFRoundedView(QWidget* parent)
    : appkit::YUpView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void IFRoundedView::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    QPainter& p = painter.painter();
    p.setRenderHint(QPainter::Antialiasing);
    const foundation::Rect r = bounds().insetBy(2, 2);
    const QColor ring = QColor::fromRgbF(0.18f, 0.18f, 0.24f);
    const QColor edge = QColor::fromRgbF(0.14f, 0.14f, 0.22f);

    const QPainterPath outer = roundedPath(r, 8);
    // The 1-point edge stroke is centred on this path, so the clip leaves only its inner half
    // visible.
    p.setClipPath(outer);
    p.fillPath(outer, QColor::fromRgbF(0.72f, 0.72f, 0.72f));
    QPainterPath band = outer;
    band.addPath(roundedPath(r.insetBy(4, 4), 4));
    // With odd-even filling the inner path cuts a hole, leaving a 4-point ring. The inner radius
    // is the outer 8 less those 4, which keeps the ring even round the corners.
    band.setFillRule(Qt::OddEvenFill);
    p.fillPath(band, ring);
    p.strokePath(outer, QPen(edge, 1));

    // The separator, in the view's own coordinates (a flipped view counts from the top).
    const double y = isFlipped() ? r.size.height - 24 : 24;
    const double yUp = isFlipped() ? bounds().size.height - (y - 0.5) : y - 0.5;
    p.setPen(QPen(edge, 1));
    p.drawLine(QPointF(r.origin.x + 1, yUp), QPointF(r.size.width + 1, yUp));
}
