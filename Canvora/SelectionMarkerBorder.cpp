/*
 * Keeps a band's inner edge as the selected rectangle and derives the four widths from it, so no
 * width is stored. A handle drag enters continueResizingAtPoint, which sets the centre lock and
 * tells the observer, then hands over to the rectangle marker; resizeWithOldSize supplies the size
 * when the band is uniform. Drawing reads the same state: frames appear only while no tracking is
 * going on, width labels only during a resize. The tracking mode therefore decides which of the
 * two the user sees.
 */
#include "SelectionMarkerBorder.h"

#include "SelectionMarkerLabel.h"
#include "appkit/ValueTransformer.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

std::unique_ptr<SelectionMarkerBorder> SelectionMarkerBorder::cropMarkerForView(SelectionMarkerTarget* view)
{
    // The constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<SelectionMarkerBorder>(new SelectionMarkerBorder(view));
}

SelectionMarkerBorder::SelectionMarkerBorder(SelectionMarkerTarget* view)
    : SelectionMarkerRect(view)
{
    setCanMove(false);
    setCanSelect(false);
    setCanRotate(false);
    // continueResizingAtPoint tests this flag before it locks the centre for the left and right
    // handles. The vertical flag stays off, so top and bottom can differ unless the band is
    // uniform.
    setBindHorizontalResize(true);
    setBindVerticalResize(false);
    setStrokeColor(SelectionMarkerStyle::highlightColor());
    setFillColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.85));
}

double SelectionMarkerBorder::leftBorder() const
{
    // The zero rectangle lies inside the selection, so the subtraction is reversed: zero minX 10
    // and selected minX 4 give 6. Without it, selected minX 12 in outer bounds starting at 0 gives
    // 12. The other three widths follow the same pattern.
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minX() - selectedRect().minX();
    return selectedRect().minX() - outerBoundsRect().minX();
}

double SelectionMarkerBorder::rightBorder() const
{
    if (!m_zeroRect.isEmpty())
        return selectedRect().maxX() - m_zeroRect.maxX();
    return outerBoundsRect().maxX() - selectedRect().maxX();
}

double SelectionMarkerBorder::topBorder() const
{
    if (!m_zeroRect.isEmpty())
        return selectedRect().maxY() - m_zeroRect.maxY();
    return outerBoundsRect().maxY() - selectedRect().maxY();
}

double SelectionMarkerBorder::bottomBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minY() - selectedRect().minY();
    return selectedRect().minY() - outerBoundsRect().minY();
}

void SelectionMarkerBorder::drawSelection(gfx::Context& context)
{
    if (selectedRect().isEmpty())
        return;
    const Rect scaled = scaledRect(selectedRect());
    if (darkOverlay())
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect().insetBy(5, 5), scaled);
    // Both frames wait for the end of tracking, so a drag shows the overlay without outlines.
    const bool idle = trackingMode() == trackingModeNone;
    if (idle && selectionHasFocus() && drawSelectionFrame()) {
        context.saveGState();
        rotateAbout(context, scaled.center());
        context.setLineDash(0, {6, 4});
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        context.strokeRect(scaled.insetBy(0.5, 0.5));
        context.restoreGState();
    }
    if (idle && m_drawBoundsFrame && hasOuterBounds()) {
        context.saveGState();
        context.setLineWidth(3);
        context.setStrokeColor(strokeColor());
        // The 3-wide stroke is centred half a unit inside the edge, so it covers one unit outside
        // the bounds and two inside.
        context.strokeRect(scaledRect(outerBoundsRect()).insetBy(0.5, 0.5));
        context.restoreGState();
    }
}

// --- Handles

const int* SelectionMarkerBorder::selectableGrabHandles() const
{
    // The knob heads both lists as for every rectangle marker; turning is off, so it never answers.
    static constexpr int kLetterbox[] = {kGrabRotate, kGrabBottom, kGrabTop, 0};
    static constexpr int kAllEdges[] = {kGrabRotate, kGrabBottom, kGrabLeft, kGrabRight, kGrabTop, 0};
    // Both arrays are static, so the returned pointer outlives the call. It carries no length; the
    // final 0 ends the list.
    return m_letterboxResize ? kLetterbox : kAllEdges;
}

Rect SelectionMarkerBorder::grabHandleRect(int handle, const Rect& r, float scale) const
{
    // The tables below are indexed by handle - 1, so an id outside this range would read past
    // them. Their order must match the handle ids: bottom row, left, right, then top row, with y
    // growing upwards.
    if (handle < kGrabBottomLeft || handle > kGrabTopRight)
        return Rect();
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const double xs[] = {x, x + w / 2, x + w, x, x + w, x, x + w / 2, x + w};
    const double ys[] = {y, y, y, y + h / 2, y + h / 2, y + h, y + h, y + h};
    const Point p(xs[handle - 1], ys[handle - 1]);
    const double side = kRotateHandleHitSize * scale;
    return Rect(p.x - side / 2, p.y - side / 2, side, side);
}

QPainterPath SelectionMarkerBorder::grabHandlePath(int handle, const Point& p) const
{
    double w = 8, h = 8;
    if (handle == kGrabBottom || handle == kGrabTop) {
        w = 16;
        h = 6;
    } else if (handle == kGrabLeft || handle == kGrabRight) {
        w = 6;
        h = 16;
    }
    QPainterPath path;
    // Flooring and adding 0.5 puts the edges on half units, where a one-unit line fills whole
    // pixels: p.x 100.3 with width 16 gives 92.5.
    path.addRect(std::floor(p.x - w / 2) + 0.5, std::floor(p.y - h / 2) + 0.5, w, h);
    return path;
}

void SelectionMarkerBorder::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    const float s = float(ctmInScale().apply(Size(1, 1)).width);
    for (int h = 1; h <= kGrabLastHandle; ++h) {
        const Rect square = grabHandleRect(h, selectedRect(), s);
        if (square.isEmpty())
            continue;
        const Rect visible = visibleCursorRect(view, adjustRectToView(square));
        if (!visible.isEmpty())
            view.addCursorRect(visible, appkit::Cursor::Shape::Crosshair);
    }
}

// --- Resizing

void SelectionMarkerBorder::continueResizingAtPoint(const Point& point, const Size& delta)
{
    // The lock has to be set before the inherited step below, which does the resizing.
    if (bindHorizontalResize() && (m_resizeHandle == kGrabLeft || m_resizeHandle == kGrabRight))
        m_lockCenter = true;
    // The first calls come before the step, while topBorder and bottomBorder still answer the old
    // widths. They are made for every handle, even one that leaves these widths unchanged.
    if (m_widthObserver) {
        m_widthObserver(QStringLiteral("topBorder"), true);
        m_widthObserver(QStringLiteral("bottomBorder"), true);
    }
    SelectionMarkerRect::continueResizingAtPoint(point, delta);
    if (m_widthObserver) {
        m_widthObserver(QStringLiteral("bottomBorder"), false);
        m_widthObserver(QStringLiteral("topBorder"), false);
    }
}

Size SelectionMarkerBorder::resizeWithOldSize(const Size& size, const Point& point, double distance) const
{
    if (!m_uniformResize)
        return SelectionMarkerRect::resizeWithOldSize(size, point, distance);
    const Rect outer = outerBoundsRect();
    double extent = 0;
    if (m_resizeHandle == kGrabTop || m_resizeHandle == kGrabBottom)
        extent = outer.size.height;
    else if (m_resizeHandle == kGrabLeft || m_resizeHandle == kGrabRight)
        extent = outer.size.width;
    else
        return Size(outer.size.width, outer.size.height);
    // The common width is the total for both sides of an axis. With outer bounds 200 x 100, the
    // right handle and a distance of 180, it is 20 and the size becomes 180 x 80, or 10 on each
    // side when centred. A distance of 210 would give -10, so it becomes 0 and the selection fills
    // the bounds.
    const double common = std::max(0.0, extent - distance);
    return Size(outer.size.width - common, outer.size.height - common);
}

// --- Drawing

void SelectionMarkerBorder::drawHandles(gfx::Context& context)
{
    if (selectionHasFocus())
        SelectionMarkerRect::drawHandles(context);
}

QString SelectionMarkerBorder::widthText(double width) const
{
    if (const auto& transformer = valueTransformer()) {
        const QVariant text = transformer->transformedValue(QVariant(float(width)));
        // A transformer result that is not a string is ignored, and the default format below
        // applies: 12.34 becomes "12.3px".
        if (text.typeId() == QMetaType::QString)
            return text.toString();
    }
    return QString::asprintf("%0.1fpx", width);
}

void SelectionMarkerBorder::drawMetrics(gfx::Context& context)
{
    if (!drawsMetrics() || trackingMode() != trackingModeResizing)
        return;
    const Rect selected = selectedRect();
    const double s = transformationScale();
    // The scaled rectangle only places the labels; the numbers in them come from the unscaled
    // rectangles.
    const Rect r(selected.origin.x * s, selected.origin.y * s, selected.size.width * s, selected.size.height * s);
    if (!m_letterboxResize) {
        drawTextInRect(context, widthText(leftBorder()), r, SelectionMarkerLabel::kLocationLeft);
        drawTextInRect(context, widthText(rightBorder()), r, SelectionMarkerLabel::kLocationRight);
    }
    drawTextInRect(context, widthText(topBorder()), r, SelectionMarkerLabel::kLocationTop);
    drawTextInRect(context, widthText(bottomBorder()), r, SelectionMarkerLabel::kLocationBottom);
    if (keepAspectRatio())
        drawTextInRect(context, QString::asprintf("%0.1f x %0.1f px", selected.size.width, selected.size.height), r,
                       SelectionMarkerLabel::kLocationCenter);
}
