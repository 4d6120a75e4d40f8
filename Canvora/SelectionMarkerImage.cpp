/*
 * Slides a picture rectangle beneath a fixed opening and draws what hangs over its edges. Arrow
 * keys change the selected rectangle through moveSelectionBy and then pass through
 * checkSelectionBounds, which corrects it only in the moving mode. The two offsets are computed
 * afresh from the selected and outer rectangles, so they follow each move without further
 * bookkeeping. Drawing uses the same two rectangles scaled to the view, with the move image or the
 * dark overlay first and the opening's frame last.
 */
#include "SelectionMarkerImage.h"

#include "SelectionMarkerLabel.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

float position(double outerMin, double selectedMin, double selectedSize, double outerSize)
{
    // The room is how far the picture can slide. An opening of 200 starting at 100 and a picture
    // of 300 starting at 40 give a room of 100 and a position of 60 / 100 = 0.6. Equal sizes leave
    // no room, and the early answer avoids dividing by zero.
    const double room = selectedSize - outerSize;
    if (room == 0)
        return 0.5f;
    // Only the upper end is limited here. For a picture larger than the opening, a result of 0 or
    // more relies on the picture covering the opening's minimum edge.
    return float(std::min(1.0, (outerMin - selectedMin) / room));
}

}  // namespace

std::unique_ptr<SelectionMarkerImage> SelectionMarkerImage::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionMarkerImage>(new SelectionMarkerImage(view));
}

SelectionMarkerImage::SelectionMarkerImage(SelectionMarkerTarget* view)
    : SelectionMarkerRect(view), m_guideColor(SelectionMarkerStyle::deviceColor(1, 1, 0, 0.85))
{
    setCanMove(true);
    setCanSelect(false);
    setCanResize(false);
    setStrokeColor(SelectionMarkerStyle::highlightColor());
    setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.75));
}

float SelectionMarkerImage::horizontalOffset() const
{
    const Rect selected = selectedRect();
    const Rect outer = outerBoundsRect();
    return position(outer.minX(), selected.minX(), selected.size.width, outer.size.width);
}

float SelectionMarkerImage::verticalOffset() const
{
    const Rect selected = selectedRect();
    const Rect outer = outerBoundsRect();
    // As y grows upwards, 0 means that the bottom edges meet and 1 that the top edges meet.
    return position(outer.minY(), selected.minY(), selected.size.height, outer.size.height);
}

void SelectionMarkerImage::setMoveImageWithCGImage(const gfx::Image& bitmap)
{
    if (bitmap.isNull()) {
        m_moveImage = gfx::Image();
        return;
    }
    // Drawing into a new bitmap gives the copy its own pixels and brings them into the device RGB
    // colour space.
    auto copy = gfx::Context::makeBitmap(bitmap.width(), bitmap.height(), 8, gfx::ColorSpace::deviceRGB());
    copy->drawImage(Rect(0, 0, bitmap.width(), bitmap.height()), bitmap);
    m_moveImage = copy->makeImage();
}

Point SelectionMarkerImage::grabHandlePoint(int handle, const Rect& r) const
{
    // Only the knob takes the rectangle marker's place. The other points come from the base
    // marker, and grabHandleRect builds its corner squares on them.
    if (handle == kGrabRotate)
        return SelectionMarkerRect::grabHandlePoint(handle, r);
    return SelectionMarker::grabHandlePoint(handle, r);
}

Rect SelectionMarkerImage::grabHandleRect(int handle, const Rect& r, float scale) const
{
    // This is half the side of a handle square. At scale 1 on a 100 x 60 rectangle at the origin
    // it is 7: the bottom strip starts at x 7 and is 86 long, and the right strip starts at x 92,
    // centred on the last column, 99.
    const double a = double(float(7 * scale));
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (handle) {
    case kGrabBottom: return Rect(x + a, y - a, w - 2 * a, 2 * a);
    case kGrabTop: return Rect(x + a, y + h - 1 - a, w - 2 * a, 2 * a);
    case kGrabLeft: return Rect(x - a, y + a, 2 * a, h - 2 * a);
    case kGrabRight: return Rect(x + w - 1 - a, y + a, 2 * a, h - 2 * a);
    case kGrabBottomLeft:
    case kGrabBottomRight:
    case kGrabTopLeft:
    case kGrabTopRight: {
        const Point p = grabHandlePoint(handle, r);
        return Rect(p.x - a, p.y - a, 2 * a, 2 * a);
    }
    default:
        return Rect();
    }
}

void SelectionMarkerImage::continueMovingAtPoint(const Point& point)
{
    SelectionMarker::continueMovingAtPoint(point);
    // The move above goes straight to the base marker and changes the rectangle, so the centre has
    // to be brought up to date from it here.
    updateCenterFromSelection();
}

void SelectionMarkerImage::checkSelectionBounds()
{
    // In other modes the rectangle is left as it was set, even if it does not cover the opening.
    if (!hasOuterBounds() || trackingMode() != trackingModeMoving)
        return;
    // With an opening from 0 to 100 and a picture 150 wide, an origin of 10 is pulled back to 0,
    // and an origin of -60, which ends at 90, is pushed to -50.
    const Rect outer = outerBoundsRect();
    Rect picture = selectedRect();
    if (picture.minX() > outer.minX())
        picture.origin.x = outer.minX();
    if (picture.minY() > outer.minY())
        picture.origin.y = outer.minY();
    // Right and top last, so a picture smaller than the opening meets it on those edges.
    if (picture.maxX() < outer.maxX())
        picture.origin.x = outer.maxX() - picture.size.width;
    if (picture.maxY() < outer.maxY())
        picture.origin.y = outer.maxY() - picture.size.height;
    picture.origin = Point(std::round(picture.origin.x), std::round(picture.origin.y));
    setSelectedRect(picture);
}

void SelectionMarkerImage::moveSelectionBy(double dx, double dy)
{
    Rect picture = selectedRect();
    picture.origin.x += dx;
    picture.origin.y += dy;
    setSelectedRect(picture);
    // The arrows keep the opening covered as a drag does.
    const int mode = trackingMode();
    // checkSelectionBounds does nothing outside the moving mode, so the mode is borrowed for this
    // one call.
    setTrackingMode(trackingModeMoving);
    checkSelectionBounds();
    // Left in the moving mode, the marker would seem to be in a drag after a mere key press.
    setTrackingMode(mode);
}

bool SelectionMarkerImage::keyDown(const appkit::InputEvent& event)
{
    const char16_t key = event.firstCharacter();
    const double step = event.hasModifier(appkit::kShiftKeyMask) ? 10 : 1;
    switch (key) {
    case u'c':
    case u'C': {
        const Rect outer = outerBoundsRect();
        Rect picture = selectedRect();
        // A picture wider than the opening gets an origin before it: an opening of 100 at 0 and a
        // picture of 150 give -25.
        picture.origin = Point(std::round(outer.origin.x + (outer.size.width - picture.size.width) / 2),
                               std::round(outer.origin.y + (outer.size.height - picture.size.height) / 2));
        setSelectedRect(picture);
        checkSelectionBounds();
        return true;
    }
    case u't':
    case u'T':
        // From the initial 0.35 the steps are 0.6, 0.85, then 1.1, which wraps to 0.25. After that
        // the cycle is 0.25, 0.5, 0.75, 1; the value 1 itself is kept because only larger ones
        // wrap.
        m_moveImageOpacity += 0.25f;
        if (m_moveImageOpacity > 1.0f)
            m_moveImageOpacity = 0.25f;
        checkSelectionBounds();
        return true;
    case appkit::FunctionKey::UpArrow:
        moveSelectionBy(0, step);
        return true;
    case appkit::FunctionKey::DownArrow:
        moveSelectionBy(0, -step);
        return true;
    case appkit::FunctionKey::LeftArrow:
        moveSelectionBy(-step, 0);
        return true;
    case appkit::FunctionKey::RightArrow:
        moveSelectionBy(step, 0);
        return true;
    default:
        return SelectionMarkerRect::keyDown(event);
    }
}

void SelectionMarkerImage::flagsChanged(const appkit::InputEvent& event)
{
    const bool show = event.hasModifier(appkit::kCommandKeyMask);
    // Other modifier keys also arrive here; without a change of the Command key there is nothing
    // to redraw.
    if (show == m_showOneThirdGuides)
        return;
    m_showOneThirdGuides = show;
    // The guides lie within the opening, so only that area is marked for redrawing. The flag has
    // changed even when there is no view or opening.
    if (SelectionMarkerTarget* view = target(); view && hasOuterBounds())
        view->setNeedsDisplayInRect(adjustRectToView(outerBoundsRect()));
}

void SelectionMarkerImage::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    const Rect visible = visibleCursorRect(view, adjustRectToView(selectedRect()));
    if (!visible.isEmpty())
        view.addCursorRect(visible, appkit::Cursor::Shape::OpenHand);
}

void SelectionMarkerImage::drawSelectionMarker(gfx::Context& context)
{
    if (!selectionHasFocus() || selectedRect().isEmpty())
        return;
    context.saveGState();
    // A whole-number shift keeps the half-unit positions used below on the same pixel grid.
    const Point t = flooredTranslation();
    context.translateCTM(t.x, t.y);
    const Rect opening = scaledRect(outerBoundsRect());
    const Rect picture = scaledRect(selectedRect());
    if (!m_moveImage.isNull()) {
        context.saveGState();
        context.beginPath();
        context.addRect(viewRect());
        context.addRect(opening);
        // Under the even-odd rule a point inside both rectangles counts twice and is cut out, so
        // the picture is painted around the opening but not in it. The inner save and restore
        // confine this clip and the opacity to the picture.
        context.eoClip();
        context.setAlpha(m_moveImageOpacity);
        context.drawImage(picture, m_moveImage);
        context.restoreGState();
    } else if (darkOverlay()) {
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect(), opening);
    }
    // Labels are drawn before rotateAbout, so their text is not turned with the frame and lines.
    if (showMetrics() && hasOuterBounds())
        drawOverhangLabels(context, opening);
    if (hasOuterBounds()) {
        rotateAbout(context, opening.center());
        if (m_showOneThirdGuides) {
            // The third is rounded once and measured from both sides, which leaves any remainder
            // in the middle. A width of 100 gives 33, with lines at 33.5 and 67.5 from the left
            // edge.
            const double tx = std::round(opening.size.width / 3);
            const double ty = std::round(opening.size.height / 3);
            const double lowY = opening.minY() + ty - 0.5;
            const double highY = opening.minY() + opening.size.height - ty - 0.5;
            const double leftX = opening.minX() + tx + 0.5;
            const double rightX = opening.minX() + opening.size.width - tx + 0.5;
            context.setStrokeColor(m_guideColor);
            context.strokeLineSegments({Point(opening.minX(), lowY), Point(opening.maxX(), lowY),
                                        Point(opening.minX(), highY), Point(opening.maxX(), highY),
                                        Point(leftX, opening.minY()), Point(leftX, opening.maxY()),
                                        Point(rightX, opening.minY()), Point(rightX, opening.maxY())});
        }
        if (showMetrics())
            drawOverhangLines(context, picture, opening);
        // The frame comes after the guides and overhang lines, so it covers their ends on the
        // opening's edge.
        context.setLineWidth(3);
        context.setStrokeColor(strokeColor());
        context.strokeRect(opening.insetBy(0.5, 0.5));
    }
    context.restoreGState();
}

void SelectionMarkerImage::drawOverhangLabels(gfx::Context& context, const Rect& opening) const
{
    const Rect picture = selectedRect();
    const Rect outer = outerBoundsRect();
    // The values are in image units while the given opening is in view units and only places the
    // text. An opening starting at 100 and a picture starting at 40 show "60.0px" on the left; a
    // picture that falls short shows a negative number.
    auto label = [](double overhang) { return QString::asprintf("%0.1fpx", overhang); };
    drawTextInRect(context, label(outer.minX() - picture.minX()), opening, SelectionMarkerLabel::kLocationLeft);
    drawTextInRect(context, label(picture.maxX() - outer.maxX()), opening, SelectionMarkerLabel::kLocationRight);
    drawTextInRect(context, label(outer.minY() - picture.minY()), opening, SelectionMarkerLabel::kLocationBottom);
    drawTextInRect(context, label(picture.maxY() - outer.maxY()), opening, SelectionMarkerLabel::kLocationTop);
}

void SelectionMarkerImage::drawOverhangLines(gfx::Context& context, const Rect& picture, const Rect& opening) const
{
    // The lines hang on the middle of the opening, not of the picture, so they stay in place and
    // only change length as the picture slides. With the opening's left edge at 50 and the
    // picture's at 20, the left line is 30 long.
    const Point mid = opening.center();
    context.saveGState();
    context.setStrokeColor(strokeColor());
    context.setLineWidth(1);
    // From the middle of each edge of the opening out to the picture's edge, with a 5-point tick
    // across the end on the opening.
    context.strokeLineSegments({
        Point(opening.minX(), mid.y), Point(picture.minX(), mid.y),
        Point(opening.minX(), mid.y - 2.5), Point(opening.minX(), mid.y + 2.5),
        Point(opening.maxX(), mid.y), Point(picture.maxX(), mid.y),
        Point(opening.maxX(), mid.y - 2.5), Point(opening.maxX(), mid.y + 2.5),
        Point(mid.x, opening.minY()), Point(mid.x, picture.minY()),
        Point(mid.x - 2.5, opening.minY()), Point(mid.x + 2.5, opening.minY()),
        Point(mid.x, opening.maxY()), Point(mid.x, picture.maxY()),
        Point(mid.x - 2.5, opening.maxY()), Point(mid.x + 2.5, opening.maxY()),
    });
    context.restoreGState();
}
