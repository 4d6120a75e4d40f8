/*
 * Turns a Cursor into a Qt cursor. image() settles the fallback and hot spot on creation;
 * qcursor() then lets effectiveShape() decide between the image and a standard shape, which
 * qtShape() translates.
 */
#include "appkit/Cursor.h"

#include <QPixmap>

#include <algorithm>

namespace appkit {

namespace {

Qt::CursorShape qtShape(Cursor::Shape shape)
{
    switch (shape) {
    case Cursor::Shape::Arrow: return Qt::ArrowCursor;
    case Cursor::Shape::Crosshair: return Qt::CrossCursor;
    case Cursor::Shape::OpenHand: return Qt::OpenHandCursor;
    case Cursor::Shape::ClosedHand: return Qt::ClosedHandCursor;
    case Cursor::Shape::IBeam: return Qt::IBeamCursor;
    case Cursor::Shape::PointingHand: return Qt::PointingHandCursor;
    case Cursor::Shape::ResizeLeftRight: return Qt::SizeHorCursor;
    case Cursor::Shape::ResizeUpDown: return Qt::SizeVerCursor;
    case Cursor::Shape::ResizeDiagonal: return Qt::SizeFDiagCursor;
    case Cursor::Shape::ResizeAntiDiagonal: return Qt::SizeBDiagCursor;
    case Cursor::Shape::OperationNotAllowed: return Qt::ForbiddenCursor;
    case Cursor::Shape::Custom: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

// In an image 16 pixels wide, x = 20 becomes 15. A null image has width 0, and the inner max keeps
// the upper bound at 0, since std::clamp needs bounds in order.
Cursor Cursor::image(const QImage& image, QPoint hotSpot, Shape fallback)
{
    Cursor cursor(Shape::Custom);
    cursor.m_image = image;
    // A Custom fallback would make effectiveShape() answer Custom for an unusable image.
    cursor.m_fallback = fallback == Shape::Custom ? Shape::Arrow : fallback;
    // A hot spot outside the image is pulled onto its edge.
    cursor.m_hotSpot = QPoint(std::clamp(hotSpot.x(), 0, std::max(0, image.width() - 1)),
                              std::clamp(hotSpot.y(), 0, std::max(0, image.height() - 1)));
    return cursor;
}

Cursor::Shape Cursor::effectiveShape() const
{
    if (m_shape != Shape::Custom)
        return m_shape;
    // The limit is inclusive: 128 by 128 passes, 129 by 16 falls back.
    const bool usable = !m_image.isNull() && m_image.width() <= kMaximumImageSide && m_image.height() <= kMaximumImageSide;
    return usable ? Shape::Custom : m_fallback;
}

QCursor Cursor::qcursor() const
{
    const Shape shape = effectiveShape();
    if (shape != Shape::Custom)
        return QCursor(qtShape(shape));
    return QCursor(QPixmap::fromImage(m_image), m_hotSpot.x(), m_hotSpot.y());
}

}  // namespace appkit
