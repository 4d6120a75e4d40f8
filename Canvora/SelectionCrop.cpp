/*
 * Lets a crop rectangle be grabbed, kept in bounds and drawn. m_selectedRect is the shared state:
 * checkSelectionBounds corrects it in canvas coordinates, and drawCrop derives a scaled copy from
 * it for its drawing steps. The surround is darkened first, then frame, brackets, guide lines and
 * size text go on top, so later steps cover earlier ones.
 */
#include "SelectionCrop.h"

#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

std::unique_ptr<SelectionCrop> SelectionCrop::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionCrop>(new SelectionCrop(view));
}

SelectionCrop::SelectionCrop(SelectionMarkerTarget* view)
    : SelectionMarkerPin(view), m_guideColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.85))
{
    setCanMove(true);
    // With this on, mouseDownInHandle accepts presses anywhere, so a new marker is ready for the
    // rubber band.
    setCanSelect(true);
    setBindHorizontalResize(false);
    setBindVerticalResize(false);
    setDarkOverlay(true);
    setStrokeColor(SelectionMarkerStyle::highlightColor());
    setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.65));
}

Point SelectionCrop::selectionPinPoint() const { return grabHandlePoint(kGrabTopLeft); }

Point SelectionCrop::grabHandlePoint(int handle) const { return SelectionMarker::grabHandlePoint(handle, m_selectedRect); }

bool SelectionCrop::mouseDownInHandle(const appkit::InputEvent& event)
{
    // The base method runs first and its result is kept, because testing canSelect() first would
    // short-circuit past it and the press would not be recorded.
    const bool inHandle = SelectionMarkerPin::mouseDownInHandle(event);
    return canSelect() || inHandle;
}

Rect SelectionCrop::grabHandleRect(int handle, const Rect& r, float scale) const
{
    // The scale turns view points into canvas units: at 1 the squares reach 9 either side of the
    // corner, at 2 they reach 18. The edge strips start that far in from the corner and lose twice
    // as much in length, so they meet the corner squares without overlapping.
    const double a = double(float(9 * scale));
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    auto square = [a](double cx, double cy) { return Rect(cx - a, cy - a, 2 * a, 2 * a); };
    switch (handle) {
    case kGrabBottomLeft: return square(x, y);
    case kGrabBottomRight: return square(x + w, y);
    case kGrabTopLeft: return square(x, y + h);
    case kGrabTopRight: return square(x + w, y + h);
    case kGrabBottom: return Rect(x + a, y - a, w - 2 * a, 2 * a);
    case kGrabTop: return Rect(x + a, y + h - a, w - 2 * a, 2 * a);
    case kGrabLeft: return Rect(x - a, y + a, 2 * a, h - 2 * a);
    case kGrabRight: return Rect(x + w - a, y + a, 2 * a, h - 2 * a);
    default: return Rect();
    }
}

QPainterPath SelectionCrop::grabHandlePath(int handle, const Point& p) const
{
    QPainterPath path;
    auto bracket = [&path](Point a, Point b, Point c) {
        path.moveTo(a.x, a.y);
        path.lineTo(b.x, b.y);
        path.lineTo(c.x, c.y);
    };
    switch (handle) {
    case kGrabBottomLeft: bracket({p.x + 11, p.y - 2}, {p.x - 2, p.y - 2}, {p.x - 2, p.y + 11}); break;
    case kGrabBottomRight: bracket({p.x - 11, p.y - 2}, {p.x + 3, p.y - 2}, {p.x + 3, p.y + 11}); break;
    // The top-left point is one below the top edge, so 3 up ends 2 outside the crop, matching the
    // 2 subtracted on the left.
    case kGrabTopLeft: bracket({p.x + 11, p.y + 3}, {p.x - 2, p.y + 3}, {p.x - 2, p.y - 11}); break;
    case kGrabTopRight: bracket({p.x - 11, p.y + 3}, {p.x + 3, p.y + 3}, {p.x + 3, p.y - 11}); break;
    default: break;
    }
    return path;
}

void SelectionCrop::checkSelectionBounds()
{
    if (!hasOuterBounds() || trackingMode() != trackingModeMoving)
        return;
    const Rect b = outerBoundsRect();
    Rect& r = m_selectedRect;
    // In bounds 0 to 100 a crop 120 wide at x = -5 goes to 0 here, then to -20 by the right-edge
    // test below.
    if (r.minX() < b.minX())
        r.origin.x = b.minX();
    if (r.minY() < b.minY())
        r.origin.y = b.minY();
    // Right and top last: a crop larger than the bounds ends on those edges.
    if (r.maxX() > b.maxX())
        r.origin.x = b.maxX() - r.size.width;
    if (r.maxY() > b.maxY())
        r.origin.y = b.maxY() - r.size.height;
    // Rounded last, since the bounds may have fractions; the size is not touched.
    r.origin = Point(std::round(r.origin.x), std::round(r.origin.y));
}

QString SelectionCrop::metricsText() const
{
    if (trackingMode() != trackingModeResizing)
        return {};
    const Rect r = selectedRect();
    return QString::asprintf("%0.1f x %0.1f px", r.size.width, r.size.height);
}

std::vector<Point> SelectionCrop::guideLineSegments(const Rect& s, double tx, double ty)
{
    // A crop at (0, 0) of 300 by 200 with offsets 100 and 67 gives horizontals at 66.5 and 132.5
    // and verticals at 100.5 and 200.5; the ends stay 1 inside the crop.
    const double lowY = s.minY() + ty - 0.5, highY = s.minY() + s.size.height - ty - 0.5;
    const double leftX = s.minX() + tx + 0.5, rightX = s.minX() + s.size.width - tx + 0.5;
    const double x0 = s.minX() + 1, x1 = s.minX() + s.size.width - 1;
    const double y0 = s.minY() + 1, y1 = s.minY() + s.size.height - 1;
    return {Point(x0, lowY), Point(x1, lowY), Point(x0, highY), Point(x1, highY),
            Point(leftX, y0), Point(leftX, y1), Point(rightX, y0), Point(rightX, y1)};
}

Size SelectionCrop::phiOffsets(const Rect& s)
{
    // A width of 300 leaves 300 - 185.41, rounded to 115, and a height of 200 leaves 76.
    constexpr double phi = std::numbers::phi;
    return Size(std::round(s.size.width - s.size.width / phi), std::round(s.size.height - s.size.height / phi));
}

void SelectionCrop::drawSelectionMarker(gfx::Context& context)
{
    context.saveGState();
    const Point t = flooredTranslation();
    context.translateCTM(t.x, t.y);
    drawCrop(context);
    context.restoreGState();
}

void SelectionCrop::drawCrop(gfx::Context& context)
{
    if (m_selectedRect.isEmpty())
        return;
    const Rect s = scaledRect(m_selectedRect);
    // Only what lies inside the bounds and is cropped away darkens.
    if (darkOverlay())
        SelectionMarkerStyle::drawOverlay(context, *this, hasOuterBounds() ? scaledRect(outerBoundsRect()) : viewRect(), s);
    if (drawSelectionFrame())
        SelectionMarkerStyle::drawFrame(context, *this, s);
    if (canResize() && s.size.width > 10 && s.size.height > 10) {
        context.saveGState();
        context.setStrokeColor(strokeColor());
        context.setLineWidth(2);
        // The loop counts on the handle ids from kGrabBottomLeft to kGrabTopRight being
        // consecutive; edge ids get an empty path from this class's grabHandlePath and are not
        // stroked.
        for (int h = kGrabBottomLeft; h <= kGrabTopRight; ++h) {
            if ((h == kGrabLeft || h == kGrabRight) && s.size.height < 19)
                continue;
            if ((h == kGrabBottom || h == kGrabTop) && s.size.width < 19)
                continue;
            const QPainterPath bracket = grabHandlePath(h, SelectionMarker::grabHandlePoint(h, s));
            if (!bracket.isEmpty())
                context.strokeQPainterPath(bracket);
        }
        context.restoreGState();
    }
    auto drawLines = [&](double tx, double ty) {
        context.saveGState();
        context.setStrokeColor(m_guideColor);
        context.strokeLineSegments(guideLineSegments(s, tx, ty));
        context.restoreGState();
    };
    if (showGuides() && m_showOneThirdGuides)
        drawLines(std::round(s.size.width / 3), std::round(s.size.height / 3));
    if (showGuides() && m_showPhiGuides) {
        const Size phi = phiOffsets(s);
        drawLines(phi.width, phi.height);
    }
    if (drawsMetrics() && trackingMode() == trackingModeResizing) {
        // y points up, so the text stands 10 right of and 30 below the pointer.
        const Point m = mouseLocationInDrawingSpace();
        drawText(context, metricsText(), Point(m.x + 10, m.y - 30));
    }
}
