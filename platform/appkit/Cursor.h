#pragma once
// A cursor as views and markers name it: one of the standard shapes, or an image with a hot spot.
// Widget-free (Qt Gui).
#include <QCursor>
#include <QImage>
#include <QPoint>

namespace appkit {

class Cursor {
public:
    enum class Shape { Arrow, Crosshair, OpenHand, ClosedHand, IBeam, PointingHand, ResizeLeftRight, ResizeUpDown,
                       ResizeDiagonal, ResizeAntiDiagonal, OperationNotAllowed, Custom };
    // The largest image a cursor may have on either side; larger images fall back.
    static constexpr int kMaximumImageSide = 128;

    Cursor(Shape shape = Shape::Arrow) : m_shape(shape) {}
    // An image cursor; `hotSpot` is in image pixels from the top-left corner. An image too large
    // (or null) shows `fallback` instead.
    static Cursor image(const QImage& image, QPoint hotSpot, Shape fallback = Shape::Arrow);

    static Cursor arrow() { return Shape::Arrow; }
    static Cursor crosshair() { return Shape::Crosshair; }
    static Cursor openHand() { return Shape::OpenHand; }
    static Cursor closedHand() { return Shape::ClosedHand; }

    Shape shape() const { return m_shape; }
    const QImage& cursorImage() const { return m_image; }
    QPoint hotSpot() const { return m_hotSpot; }
    // The shape the cursor shows: Custom only for a usable image.
    Shape effectiveShape() const;
    QCursor qcursor() const;

    friend bool operator==(const Cursor& a, const Cursor& b)
    {
        return a.m_shape == b.m_shape && a.m_hotSpot == b.m_hotSpot && a.m_image == b.m_image && a.m_fallback == b.m_fallback;
    }

private:
    Shape m_shape;
    QImage m_image;
    QPoint m_hotSpot;
    Shape m_fallback = Shape::Arrow;
};

}  // namespace appkit
