/*
 * Lets callers draw with y growing upwards on a QPainter whose y grows downwards. The constructor
 * saves the painter's state and flips it and the destructor restores it, so other saves and
 * restores on that painter must balance in between. Text and images flip once more around their
 * own anchor.
 */
#include "appkit/YUpPainter.h"

namespace appkit {

YUpPainter::YUpPainter(QPainter& painter, double height)
    : m_painter(painter), m_height(height)
{
    m_painter.save();
    // The shift comes before the flip, so y maps to height - y: on a surface 100 high, y 20 lands
    // at 80.
    m_painter.translate(0, height);
    m_painter.scale(1, -1);
}

YUpPainter::~YUpPainter()
{
    m_painter.restore();
}

void YUpPainter::fillRect(const foundation::Rect& rect, const QColor& color)
{
    const foundation::Rect r = rect.standardized();
    m_painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), color);
}

void YUpPainter::drawText(foundation::Point baseline, const QString& text, const QFont& font, const QColor& color)
{
    m_painter.save();
    m_painter.translate(baseline.x, baseline.y);
    m_painter.scale(1, -1);
    m_painter.setFont(font);
    m_painter.setPen(color);
    m_painter.drawText(QPointF(0, 0), text);
    m_painter.restore();
}

void YUpPainter::drawImage(const foundation::Rect& rect, const QImage& image)
{
    if (image.isNull())
        return;
    const foundation::Rect r = rect.standardized();
    m_painter.save();
    // The anchor is the top-left corner, from which the rows then run downwards.
    m_painter.translate(r.minX(), r.maxY());
    m_painter.scale(1, -1);
    m_painter.drawImage(QRectF(0, 0, r.width(), r.height()), image);
    m_painter.restore();
}

QRectF YUpPainter::qtRect(const foundation::Rect& rect, double height)
{
    const foundation::Rect r = rect.standardized();
    // Qt places a rectangle by its top edge: y 10 and height 20 on a surface of 100 give 100 - 30
    // = 70.
    return QRectF(r.minX(), height - r.maxY(), r.width(), r.height());
}

foundation::Rect YUpPainter::rectFromQt(const QRectF& rect, double height)
{
    const QRectF r = rect.normalized();
    return foundation::Rect(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

QRect YUpPainter::integralQtRect(const foundation::Rect& rect, double height)
{
    // On a whole-unit surface the integral rectangle maps onto whole pixels; otherwise the pixels
    // that cover it.
    return qtRect(rect.integral(), height).toAlignedRect();
}

}  // namespace appkit
