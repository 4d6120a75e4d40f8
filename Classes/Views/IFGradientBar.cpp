/*
 * Paints the whole bounds with a vertical gradient, then strokes the edges that the stored style
 * selects. setBarStyle keeps whatever number it is given and asks for a redraw; drawRect decides
 * then whether the number means anything.
 */
#include "IFGradientBar.h"

#include <QLinearGradient>
#include <QPainterPath>

IFGradientBar::IFGradientBar(QWidget* parent)
    : appkit::YUpView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void IFGradientBar::setBarStyle(quint64 style)
{
    m_barStyle = style;
    setNeedsDisplay();
}

void IFGradientBar::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    // The style is unsigned, so this one test catches each number above 4, before the fill as well
    // as the stroke.
    if (m_barStyle > TopAndBottomLines)
        return;
    QPainter& p = painter.painter();
    p.setRenderHint(QPainter::Antialiasing);
    const foundation::Rect b = bounds();
    const double w = b.size.width;
    const double h = b.size.height;

    QPainterPath outline;
    if (m_barStyle == Rounded)
        outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    else
        outline.addRect(QRectF(0, 0, w, h));
    // Top to bottom (y up: from h down to 0).
    QLinearGradient gradient(0, h, 0, 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.965f, 0.965f, 0.965f));
    gradient.setColorAt(1, QColor::fromRgbF(0.721f, 0.721f, 0.721f));
    p.fillPath(outline, gradient);

    QPen line(QColor(106, 106, 106), 1);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    switch (m_barStyle) {
    case Rounded:
        p.drawPath(outline);
        break;
    case BottomLine:
        // A 1-point pen centred on 0.5 covers y from 0 to 1; centred on 0, half of it would fall
        // outside the view.
        p.drawLine(QPointF(0, 0.5), QPointF(w, 0.5));
        break;
    case TopLine:
        p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
        break;
    case LeftLine:
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, h));
        break;
    case TopAndBottomLines:
        p.drawLine(QPointF(0, 0.5), QPointF(w, 0.5));
        p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
        break;
    default:
        break;
    }
}
