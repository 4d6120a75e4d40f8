#pragma once
// Drawing in the platform's y-up space on a QPainter: the painter is flipped once for the surface
// (origin at the bottom-left), and text and images, which Qt draws with rows downwards, are drawn
// upright through a local flip. Also the conversions of rectangles between the two spaces.
// Widget-free (Qt Gui).
#include "foundation/Geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace appkit {

class YUpPainter {
public:
    // Flips `painter` for a surface `height` units high until this object goes.
    YUpPainter(QPainter& painter, double height);
    ~YUpPainter();
    YUpPainter(const YUpPainter&) = delete;
    YUpPainter& operator=(const YUpPainter&) = delete;

    QPainter& painter() { return m_painter; }
    double height() const { return m_height; }

    void fillRect(const foundation::Rect& rect, const QColor& color);
    // Text upright, its baseline starting at `baseline`.
    void drawText(foundation::Point baseline, const QString& text, const QFont& font, const QColor& color);
    // The image upright (its first row at the top) filling `rect`.
    void drawImage(const foundation::Rect& rect, const QImage& image);

    // A y-up rectangle on a surface `height` high in Qt's coordinates, and back.
    static QRectF qtRect(const foundation::Rect& rect, double height);
    static foundation::Rect rectFromQt(const QRectF& rect, double height);
    // The platform's integral rectangle (origin floored, far edge ceiled, empty → zero size) in
    // Qt's whole-pixel coordinates.
    static QRect integralQtRect(const foundation::Rect& rect, double height);

private:
    QPainter& m_painter;
    double m_height;
};

}  // namespace appkit
