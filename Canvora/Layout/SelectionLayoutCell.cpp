/*
 * Draws the marker of a floating cell: overlay and outline, handles, guides and a label at the
 * pointer. The tracking mode and the active handle, both kept by the base marker, decide which
 * parts show and what metricsText returns for drawMetrics to place. Outline corners and the centre
 * and rotation handles are mapped by toDrawingSpace, while the guides are drawn in unscaled
 * coordinates under a scaled context.
 */
#include "SelectionLayoutCell.h"

#include "IFGuide.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <QPolygonF>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

// Uses new directly because the constructor is protected and std::make_unique could not reach it.
std::unique_ptr<SelectionLayoutCell> SelectionLayoutCell::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionLayoutCell>(new SelectionLayoutCell(view));
}

SelectionLayoutCell::SelectionLayoutCell(SelectionMarkerTarget* view) : SelectionMarkerRect(view)
{
    setCanSelect(false);
    setStrokeColor(SelectionMarkerStyle::highlightColor());
    setFillColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 1));
}

QString SelectionLayoutCell::metricsText() const
{
    // These checks come before the divisions below, and they hold back the angle label as well.
    // With a maximum of 400 x 200, a 100 x 50 frame reads 25.0 x 25.0 %, and a centre at 200, 50
    // reads 50.0, 25.0 %.
    const Size most = maximumSize();
    if (!hasMaximumSize() || most.width <= 0 || most.height <= 0)
        return {};
    if (trackingMode() == trackingModeResizing) {
        // Turning the knob counts as resizing, so the handle has to be tested before the size is
        // reported.
        if (resizeHandle() == kGrabRotate)
            return QString::asprintf("Angle: %0.1f\u00b0", angle());
        const Rect r = selectedRect();
        return QString::asprintf("Size: %0.1f x %0.1f %%", r.size.width / most.width * 100, r.size.height / most.height * 100);
    }
    if (trackingMode() == trackingModeMoving) {
        const Point c = center();
        return QString::asprintf("Origin: %0.1f, %0.1f %%", c.x / most.width * 100, c.y / most.height * 100);
    }
    return {};
}

void SelectionLayoutCell::drawSelection(gfx::Context& context)
{
    if (m_selectedRect.isEmpty())
        return;
    const Rect r = scaledRect(m_selectedRect);
    // Painted before the handle test below, so the overlay stays during a drag while the outline
    // disappears.
    if (darkOverlay())
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect(), r);
    if (!selectionHasFocus() || !drawSelectionFrame() || m_resizeHandle != kGrabNone)
        return;
    QPolygonF corners;
    // The corners are listed in order around the frame; another order would make the outline cross
    // itself.
    for (int h : {kGrabTopLeft, kGrabTopRight, kGrabBottomRight, kGrabBottomLeft}) {
        const Point p = toDrawingSpace(grabHandlePoint(h));
        corners << QPointF(p.x, p.y);
    }
    QPainterPath frame;
    frame.addPolygon(corners);
    frame.closeSubpath();
    context.saveGState();
    context.setStrokeColor(strokeColor());
    context.setLineWidth(1);
    if (selectionFrameDashed())
        context.setLineDash(0, {5, 4});
    context.strokeQPainterPath(frame);
    context.restoreGState();
}

void SelectionLayoutCell::drawHandles(gfx::Context& context)
{
    if (!selectionHasFocus() || !canResize() || m_trackingMode == trackingModeMoving)
        return;
    const Rect r = scaledRect(m_selectedRect);
    if (r.size.width <= 10 || r.size.height <= 10)
        return;
    for (int h = kGrabBottomLeft; h <= kGrabTopRight; ++h) {
        // Edge handles need 19 units along their side: a 40 x 15 frame gets its corners, top and
        // bottom, but neither left nor right.
        if ((h == kGrabLeft || h == kGrabRight) && r.size.height < 19)
            continue;
        if ((h == kGrabBottom || h == kGrabTop) && r.size.width < 19)
            continue;
        const Point p = grabHandlePoint(h, r);
        // Tested ahead of the drag condition, so with metrics on the anchor handle stays visible
        // while another handle is dragged.
        if (drawsMetrics() && h == anchorHandle()) {
            context.saveGState();
            context.setFillColor(anchorColor());
            context.fillQPainterPath(grabHandlePath(h, p));
            context.restoreGState();
        } else if (m_resizeHandle == kGrabNone || m_resizeHandle == h) {
            drawHandle(context, h, p, 0);
        }
    }
    // Unlike the knob below, the centre handle also stays while another handle is dragged.
    drawHandle(context, kGrabCenter, toDrawingSpace(grabHandlePoint(kGrabCenter)),
               m_resizeHandle == kGrabCenter ? kGrabOptionActive : 0);
    if (m_resizeHandle == kGrabNone || m_resizeHandle == kGrabRotate)
        drawHandle(context, kGrabRotate, toDrawingSpace(grabHandlePoint(kGrabRotate)),
                   m_resizeHandle == kGrabRotate ? kGrabOptionActive : 0);
}

void SelectionLayoutCell::drawGuides(gfx::Context& context)
{
    if (!showGuides() || guideArray().empty())
        return;
    context.saveGState();
    const double s = transformationScale();
    // Scaling the context lets the guides take the unscaled selected rectangle; the line width of
    // 3 is in those units too.
    context.scaleCTM(s, s);
    context.setStrokeColor(SelectionMarkerStyle::deviceColor(1, 1, 0, 1));
    context.setLineWidth(3);
    const Rect frame = selectedRect();
    for (const auto& guide : guideArray())
        context.strokeQPainterPath(guide->bezierPathForRect(frame));
    context.restoreGState();
}

void SelectionLayoutCell::drawMetrics(gfx::Context& context)
{
    if (!drawsMetrics())
        return;
    const QString text = metricsText();
    if (text.isEmpty())
        return;
    const Point m = mouseLocationInDrawingSpace();
    drawText(context, text, Point(m.x + 10, m.y - 30));
}
