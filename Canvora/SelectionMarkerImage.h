#pragma once
// The marker that pans a picture inside a frame: its selected rectangle is the picture's rectangle,
// which must keep covering the outer bounds. It reports where the picture sits within the bounds
// as two positions from 0 to 1. This holds the marker's model state; drawing and dragging work on
// the same state.
#include "foundation/Geometry.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class SelectionMarkerImage {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerImage> cropMarkerForView(QWidget* view);

    QWidget* view() const { return m_view; }

    // Stored made integral.
    void setSelectedRect(const foundation::Rect& rect);
    foundation::Rect selectedRect() const { return m_selectedRect; }
    // Made integral; an empty rectangle means no bounds.
    void setOuterBoundsRect(const foundation::Rect& rect);
    foundation::Rect outerBoundsRect() const { return m_outerBoundsRect; }

    // (outer minimum − selected minimum) / (selected size − outer size) on each axis, at most 1,
    // and 0.5 where the two sizes are equal.
    float horizontalOffset() const;
    float verticalOffset() const;

private:
    explicit SelectionMarkerImage(QWidget* view) : m_view(view) {}

    QPointer<QWidget> m_view;
    foundation::Rect m_selectedRect;
    foundation::Rect m_outerBoundsRect;
};
