#include "IFHUDOverlayView.h"

namespace {

constexpr double kInset = 5.5;
constexpr double kRadius = 6;

}  // namespace

IFHUDOverlayView::IFHUDOverlayView(QWidget* parent)
    : appkit::YUpView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QPainterPath IFHUDOverlayView::edgePathInRect(const foundation::Rect& rect, double radius)
{
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    const double r = radius;
    const double d = 2 * r;
    // Qt's arc angles put θ at (cx + r cos θ, cy − r sin θ) in the path's numbers, so with these
    // y-up numbers 90° is a corner circle's lowest point and 270° its highest.
    QPainterPath path;
    path.moveTo(x + r, y);
    path.arcTo(x, y, d, d, 90, 90);
    path.lineTo(x, y + h - r);
    path.arcTo(x, y + h - d, d, d, 180, 90);
    path.lineTo(x + w - r, y + h);
    path.arcTo(x + w - d, y + h - d, d, d, 270, 90);
    path.lineTo(x + w, y + r);
    path.arcTo(x + w - d, y, d, d, 0, 90);
    path.closeSubpath();
    return path;
}

void IFHUDOverlayView::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    QPainter& p = painter.painter();
    p.setRenderHint(QPainter::Antialiasing);
    const foundation::Rect panel = bounds().insetBy(kInset, kInset);
    QPainterPath body;
    body.addRoundedRect(QRectF(panel.origin.x, panel.origin.y, panel.size.width, panel.size.height), kRadius, kRadius);
    p.fillPath(body, QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.95f));
    QPen edge(QColor::fromRgbF(0, 0, 0, 0.7f), 1);
    edge.setJoinStyle(Qt::RoundJoin);
    p.strokePath(edgePathInRect(panel, kRadius), edge);
}
