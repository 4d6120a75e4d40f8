/*
 * Measures and draws a one-line text in a shaded bubble with an optional arrow. drawTextInRect
 * turns a rectangle and a location code into a point and an arrow edge, then hands both to
 * drawText, which moves the text's box inside the view and paints. Measuring and drawing build
 * their line through the same helper, so a size from textSize matches what is drawn. No state is
 * kept between calls.
 */
#include "SelectionMarkerLabel.h"

#include "NSBezierPath_RectWithArrow.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"
#include "text/AttributedString.h"
#include "text/Attributes.h"
#include "text/Font.h"
#include "text/Line.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kCornerRadius = 4;
constexpr double kInsetFromEdge = 18;

gfx::Color calibratedBlack(double alpha) { return gfx::Color(gfx::ColorSpace::genericRGB(), {0, 0, 0, alpha}); }

text::Line labelLine(const QString& string)
{
    text::Attributes attributes;
    attributes.font = text::Font::withName(QStringLiteral("Helvetica"), 12);
    attributes.foregroundColor = gfx::Color(gfx::ColorSpace::deviceGray(), {1, 1});
    return text::Line::make(text::AttributedString(string, attributes));
}

Size lineSize(const text::Line& line)
{
    // The height is ascent plus descent without any leading, which is what the baseline placement
    // in drawText counts on.
    const text::Line::TypographicBounds b = line.typographicBounds();
    return Size(b.width, b.ascent + b.descent);
}

}  // namespace

Size SelectionMarkerLabel::textSize(const QString& text) { return lineSize(labelLine(text)); }

Rect SelectionMarkerLabel::drawText(gfx::Context& context, const QString& string, const Point& point, int arrowEdge,
                                    const Rect& view)
{
    const text::Line line = labelLine(string);
    Rect r = Rect(point, lineSize(line)).integral();
    // The right check runs before the left one, so the left margin wins in a view too narrow for
    // both. With a view from 0 to 100 and a text 80 wide, x becomes 100 - 25 - 80 = -5 and then
    // 25, and the text runs past the right margin.
    if (r.maxX() > view.maxX() - kViewInset)
        r.origin.x = view.maxX() - kViewInset - r.size.width;
    if (r.origin.x - kViewInset < view.minX())
        r.origin.x = view.minX() + kViewInset;
    if (r.maxY() > view.maxY() - kViewInset)
        r.origin.y = view.maxY() - kViewInset - r.size.height;
    if (r.origin.y - kViewInset < view.minY())
        r.origin.y = view.minY() + kViewInset;
    // Only the text's box is held 25 points inside the view, so the bubble's body can come within
    // 22 points of the sides and 23 of the top and bottom.
    const Rect bubble(r.origin.x - 3, r.origin.y - 2, r.size.width + 6, r.size.height + 4);

    context.saveGState();
    const QPainterPath outline = NSBezierPath_RectWithArrow::bezierPathWithRoundedRect(bubble, kCornerRadius, arrowEdge);
    context.beginPath();
    context.addQPainterPath(outline);
    context.clip();
    // Lighter at the top, over the whole outline (arrow included); y grows upwards.
    const QRectF box = outline.boundingRect();
    const double topY = box.y() + box.height(), bottomY = box.y();
    const gfx::Gradient shade(gfx::ColorSpace::genericRGB(), {calibratedBlack(0.65), calibratedBlack(0.85)});
    context.drawLinearGradient(shade, Point(box.center().x(), topY), Point(box.center().x(), bottomY), 0);
    // The clip has to end here: the frame stroked below lies outside the bubble's body and would
    // be cut away.
    context.restoreGState();

    context.saveGState();
    context.setStrokeColor(calibratedBlack(1));
    context.setLineWidth(1);
    // Growing the body by half a point puts the one-point line just outside it.
    context.strokeQPainterPath(NSBezierPath_RectWithArrow::bezierPathWithRoundedRect(bubble.insetBy(-0.5, -0.5), kCornerRadius, 0));
    // Text is placed by its baseline, so the descent lifts it off the box's lower edge.
    line.drawAtPoint(context, Point(r.origin.x, r.origin.y + line.typographicBounds().descent));
    context.restoreGState();
    return r;
}

Rect SelectionMarkerLabel::drawTextInRect(gfx::Context& context, const QString& string, const Rect& rect, int location,
                                          const Rect& view)
{
    const Size sz = textSize(string);
    const double centredX = rect.origin.x + rect.size.width / 2 - sz.width / 2;
    const double centredY = rect.origin.y + rect.size.height / 2 - sz.height / 2;
    // This start value serves the left location and also an unknown one, which then gets no arrow.
    Point p(rect.origin.x + kInsetFromEdge, centredY);
    int edge = NSBezierPath_RectWithArrow::kArrowNone;
    switch (location) {
    case kLocationLeft:
        edge = NSBezierPath_RectWithArrow::kArrowLeft;
        break;
    case kLocationRight:
        // For a rectangle at x 100, 200 wide, and a text 40 wide, this gives 100 + 200 - 18 - 40 =
        // 242; the left location gives 118.
        p.x = rect.origin.x + rect.size.width - kInsetFromEdge - sz.width;
        edge = NSBezierPath_RectWithArrow::kArrowRight;
        break;
    case kLocationTop:
        p = Point(centredX, rect.origin.y + rect.size.height - kInsetFromEdge - sz.height);
        edge = NSBezierPath_RectWithArrow::kArrowTop;
        break;
    case kLocationBottom:
        p = Point(centredX, rect.origin.y + kInsetFromEdge);
        edge = NSBezierPath_RectWithArrow::kArrowBottom;
        break;
    case kLocationCenter:
        p = Point(centredX, centredY);
        break;
    default:
        break;
    }
    return drawText(context, string, p, edge, view);
}
