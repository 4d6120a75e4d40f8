#include "Canvora.h"

#include "SelectionDefocus.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerImage.h"
#include "SelectionMarkerPin.h"
#include "SelectionMarkerRect.h"
#include "SelectionTiltShift.h"

#include <QCursor>

Canvora::Canvora(QWidget* parent) : CGImageView(parent)
{
    // The canvas shows a document; it is not a drop well of its own pictures.
    setEditable(false);
}

Canvora::~Canvora() = default;

void Canvora::setZoomEnabled(bool enabled)
{
    if (enabled == m_zoomEnabled)
        return;
    m_zoomEnabled = enabled;
    Q_EMIT zoomEnabledChanged();
}

void Canvora::setSelectionObject(SelectionObject* object)
{
    if (object != m_selectionObject) {
        SelectionObject* previous = m_selectionObject;
        m_selectionObject = object;
        if (previous)
            previous->selectionWillUnselect();
    }
    // Asked again also when the object already is the selection: it refreshes its marker for this
    // canvas (rectangle, bounds, flags, guides).
    setSelectionMarker(object ? object->selectionMarkerWithView(*this) : nullptr);
    invalidateCursorRects();
}

void Canvora::addSelectionPin(SelectionMarkerPin* pin)
{
    if (pin)
        m_selectionPins.push_back(pin);
}

void Canvora::removeSelectionPins()
{
    m_selectionPins.clear();
}

void Canvora::selectionChanged()
{
    if (m_selectionObject)
        m_selectionObject->selectionMarkerChanged(m_selectionMarker);
    setNeedsDisplay();
}

std::unique_ptr<SelectionMarker> Canvora::cropMarkerForView(SelectionMarkerKind kind)
{
    switch (kind) {
    case SelectionMarkerKind::Image: return SelectionMarkerImage::cropMarkerForView(this);
    case SelectionMarkerKind::Rect: return SelectionMarkerRect::cropMarkerForView(this);
    case SelectionMarkerKind::Border: return SelectionMarkerBorder::cropMarkerForView(this);
    case SelectionMarkerKind::TiltShift: return SelectionTiltShift::cropMarkerForView(this);
    case SelectionMarkerKind::Defocus: return SelectionDefocus::cropMarkerForView(this);
    default: return nullptr;
    }
}

foundation::Point Canvora::mouseLocationInWindow() const
{
    const QWidget* top = window();
    const QPoint inWindow = top->mapFromGlobal(QCursor::pos());
    return foundation::Point(inWindow.x(), top->height() - inWindow.y());
}

void Canvora::resetCursorRects()
{
    if (m_selectionMarker)
        m_selectionMarker->resetCursorRectsForView(*this);
}
