#include "Canvora.h"

#include "CanvasDraggingDestination.h"
#include "IFOverlayView.h"
#include "SelectionCrop.h"
#include "SelectionDefocus.h"
#include "SelectionDivider.h"
#include "SelectionGradient.h"
#include "SelectionLayoutCell.h"
#include "SelectionMarkerAnnotate.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerImage.h"
#include "SelectionMarkerPin.h"
#include "SelectionMarkerRect.h"
#include "SelectionPaint.h"
#include "SelectionShape.h"
#include "SelectionThreshold.h"
#include "SelectionTiltShift.h"

#include "appkit/FileDragData.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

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
    std::unique_ptr<SelectionMarker> marker = makeMarkerOfKind(kind);
    // The object sets its marker up before the canvas installs it (guides, display copies), so the
    // marker already maps points and scales as the canvas shows the document.
    if (marker) {
        marker->setTransformationScale(m_zoomScale, imageOrigin());
        marker->setContentScale(m_contentScale);
    }
    return marker;
}

std::unique_ptr<SelectionMarker> Canvora::makeMarkerOfKind(SelectionMarkerKind kind)
{
    switch (kind) {
    case SelectionMarkerKind::Image: return SelectionMarkerImage::cropMarkerForView(this);
    case SelectionMarkerKind::Rect: return SelectionMarkerRect::cropMarkerForView(this);
    case SelectionMarkerKind::Border: return SelectionMarkerBorder::cropMarkerForView(this);
    case SelectionMarkerKind::Crop: return SelectionCrop::cropMarkerForView(this);
    case SelectionMarkerKind::Shape: return SelectionShape::cropMarkerForView(this);
    case SelectionMarkerKind::Gradient: return SelectionGradient::cropMarkerForView(this);
    case SelectionMarkerKind::TiltShift: return SelectionTiltShift::cropMarkerForView(this);
    case SelectionMarkerKind::Defocus: return SelectionDefocus::cropMarkerForView(this);
    case SelectionMarkerKind::Threshold: return SelectionThreshold::cropMarkerForView(this);
    case SelectionMarkerKind::Paint: return SelectionPaint::cropMarkerForView(this);
    case SelectionMarkerKind::LayoutCell: return SelectionLayoutCell::cropMarkerForView(this);
    case SelectionMarkerKind::Divider: return SelectionDivider::cropMarkerForView(this);
    case SelectionMarkerKind::Annotate: return SelectionMarkerAnnotate::cropMarkerForView(this);
    }
    return nullptr;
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

// --- drags over the canvas ------------------------------------------------------------------------

bool Canvora::wantsPeriodicDraggingUpdates()
{
    if (m_draggingDestination)
        if (std::optional<bool> answer = m_draggingDestination->wantsPeriodicDraggingUpdates(*this))
            return *answer;
    return false;
}

unsigned Canvora::draggingEntered(const DraggingInfo& info)
{
    if (m_draggingDestination)
        if (std::optional<unsigned> answer = m_draggingDestination->draggingEntered(*this, info))
            return *answer;
    // The drop zones show even though the canvas itself (not editable) refuses the entry: its
    // updates accept the drop.
    if (IFOverlayView* overlay = overlayView())
        overlay->setHidden(false);
    return CGImageView::draggingEntered(info);
}

unsigned Canvora::draggingUpdated(const DraggingInfo& info)
{
    if (m_draggingDestination)
        if (std::optional<unsigned> answer = m_draggingDestination->draggingUpdated(*this, info))
            return *answer;
    if (IFOverlayView* overlay = overlayView())
        overlay->mouseAtPoint(info.locationInView);
    return DragOperationCopy;
}

void Canvora::draggingExited()
{
    if (m_draggingDestination && m_draggingDestination->draggingExited(*this))
        return;
    CGImageView::draggingExited();
}

bool Canvora::performDragOperation(const DraggingInfo& info)
{
    if (m_draggingDestination)
        if (std::optional<bool> answer = m_draggingDestination->performDragOperation(*this, info)) {
            // A drop ends the drag without an exit: drop zones the canvas's own entry showed would
            // otherwise stay up after the destination took the drop.
            CGImageView::draggingExited();
            return *answer;
        }
    return CGImageView::performDragOperation(info);
}

void Canvora::takeDroppedFile(const QString& path)
{
    CGImageView::takeDroppedFile(path);
    // The pointer's entry and exit come from the view itself, one area over its whole bounds, so a
    // picture taken here adds no further tracking of its own.
    setSelectionObject(m_selectionObject);
    setNeedsDisplay();
}

// --- the canvas's picture dragged out -------------------------------------------------------------

QImage Canvora::dragPicture(const gfx::Image& image)
{
    if (image.isNull() || image.width() <= 0)
        return QImage();
    constexpr int kWidth = 128;
    const float ratio = float(image.height()) / float(image.width());
    const int height = std::max(1, int(std::lround(kWidth * ratio)));
    QImage picture(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kWidth, height), image.qimage());
    return picture;
}

std::optional<QStringList> Canvora::namesOfPromisedFilesDroppedAtDestination(const QString& folder)
{
    if (!delegate())
        return std::nullopt;
    return delegate()->imageViewPerformDropAtDestination(*this, folder);
}

bool Canvora::dragImageWithEvent(const appkit::InputEvent&)
{
    if (image().isNull())
        return false;
    std::unique_ptr<QMimeData> data = appkit::FileDragData::mimeDataForPromisedFiles([this](const QString& folder) {
        return namesOfPromisedFilesDroppedAtDestination(folder).value_or(QStringList());
    });
    if (!data)
        return false;
    // Owned by the canvas until the drag loop lets it go.
    auto* drag = new QDrag(this);
    const QImage picture = dragPicture(image());
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->setMimeData(data.release());
    runDrag(*drag);
    return true;
}

Qt::DropAction Canvora::runDrag(QDrag& drag)
{
    return drag.exec(Qt::CopyAction);
}

void Canvora::updateCanvasMenu()
{
    foundation::Menu menu = newCanvasMenu();
    if (CanvasDelegate* d = delegate())
        d->imageViewUpdateCanvasMenu(*this, menu);
    canvasMenu() = std::move(menu);
}
