#pragma once
// The shadow of drawn pixels: their coverage (alpha), blurred, in the shadow colour.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

namespace gfx {

class ShadowBlur {
public:
    // How far (pixels) a blur radius spreads a shadow beyond the shape.
    static int spread(double blur);
    // The shadow of `src`'s pixels in `srcRect`, in the same pixel format as `src`, moved by the
    // fraction of a pixel `shift` (each in 0…1, right and down). Its top-left lies at `*origin`
    // relative to srcRect's top-left (minus the spread on each side).
    static QImage make(const QImage& src, const QRect& srcRect, double blur, const QColor& color, QPointF shift,
                       QPoint* origin);
};

}  // namespace gfx
