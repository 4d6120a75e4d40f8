/*
 * Places, draws and edits one line inside a border band. Offset, thickness and alignment become a
 * reference rectangle and then the rectangle that is drawn, measured from the band's inner edge
 * while the offset is at most half the band's thickness and from its outer edge beyond that. The
 * setters store a value, emit its signal and ask the band to redraw, while the attribute table
 * writes the fields directly. The width marker feeds back the other way, its side widths becoming
 * a new offset. Without a band both rectangles are empty and nothing is drawn.
 */
#include "IFBorderStroke.h"

#include "CGContextAdditions.h"
#include "CGGeometryAdditions.h"
#include "IFBorder.h"
#include "IFColorConversions.h"
#include "NSDictionaryCGColor.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerTaking.h"

#include "foundation/Log.h"
#include "gfx/Context.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

// How far around its outline a stroke can be picked on the canvas.
constexpr double kHitDistance = 10;

// A rectangle grown by dx and dy on each side, kept as is even when it turns negative (a band
// thicker than its frame has a negative opening, and its strokes follow it).
Rect grown(const Rect& r, double dx, double dy)
{
    // Negative amounts shrink: a 100 by 80 rectangle at the origin with -10 and -10 becomes 80 by
    // 60 at (10, 10).
    return Rect(r.origin.x - dx, r.origin.y - dy, r.size.width + 2 * dx, r.size.height + 2 * dy);
}
}  // namespace

IFBorderStroke::IFBorderStroke() : m_strokeColor(gfx::ColorSpace::deviceRGB(), {0, 0, 0, 1}) {}

IFBorderStroke::~IFBorderStroke() = default;

void IFBorderStroke::needsDisplay()
{
    if (m_parent)
        m_parent->setNeedsDisplay();
}

void IFBorderStroke::setDrawStroke(bool draw)
{
    m_drawStroke = draw;
    Q_EMIT drawStrokeChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeOffset(double offset)
{
    // There is no equality test as in the thickness and alignment setters, so the signal and
    // redraw follow even an unchanged value. The marker's rectangles are not refreshed here.
    m_strokeOffset = std::round(offset);
    Q_EMIT strokeOffsetChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeThickness(double thickness)
{
    // Rounding comes before the comparison, so 2.4 on a stroke of 2 counts as no change and emits
    // nothing.
    thickness = std::round(thickness);
    if (thickness == m_strokeThickness)
        return;
    m_strokeThickness = thickness;
    Q_EMIT strokeThicknessChanged();
    updateSelectionMarker();
    needsDisplay();
}

void IFBorderStroke::setStrokeAlign(qulonglong align)
{
    if (align == m_strokeAlign)
        return;
    m_strokeAlign = align;
    Q_EMIT strokeAlignChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeColor(const gfx::Color& color)
{
    m_strokeColor = color;
    // strokeNSColor() is computed from the same field, so both notifications are needed to keep
    // readers of either form current.
    Q_EMIT strokeColorChanged();
    Q_EMIT strokeNSColorChanged();
    needsDisplay();
}

QColor IFBorderStroke::strokeNSColor() const
{
    return IFColorConversions::platformColor(m_strokeColor, "strokeNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::black));
}

void IFBorderStroke::setStrokeNSColor(const QColor& color)
{
    // The colour is converted into the band's colour space, or device RGB while no band is set.
    // Storing it through setStrokeColor() supplies the signals and the redraw.
    const gfx::ColorSpace space = m_parent ? m_parent->CGColorSpace() : gfx::ColorSpace::deviceRGB();
    setStrokeColor(IFColorConversions::CGColorFromPlatformColor(color, space));
}

double IFBorderStroke::halfWidth() const
{
    // Rounded down so that alignment shifts stay whole pixels: a thickness of 5 gives 2, and a
    // thickness of 1 gives 0, so a one-pixel line is not shifted at all.
    return std::floor(m_strokeThickness / 2);
}

bool IFBorderStroke::isInInnerHalf() const
{
    // In a band of 20 an offset of 10 is still inner and 11 is outer. Without a band the thickness
    // counts as 0.
    const double bandThickness = m_parent ? m_parent->borderThickness() : 0;
    return m_strokeOffset <= bandThickness / 2;
}

Rect IFBorderStroke::strokeFrameRect() const
{
    if (!m_parent)
        return Rect();
    const bool letterbox = m_parent->borderStyle() == IFBorder::kStyleLetterbox;
    if (isInInnerHalf()) {
        const double o = m_strokeOffset;
        return grown(m_parent->internalFrameRect(), letterbox ? 0 : o, o);
    }
    // The offset is turned into a distance from the outer edge: offset 15 in a band of 20 shrinks
    // the frame by 5 on each side, or only at top and bottom for a letterbox.
    const double d = m_parent->borderThickness() - m_strokeOffset;
    return grown(m_parent->frameRect(), letterbox ? 0 : -d, -d);
}

Rect IFBorderStroke::strokeLineRect(double scale) const
{
    if (!m_parent)
        return Rect();
    const double t = m_strokeThickness;
    const double h = halfWidth();
    const bool letterbox = m_parent->borderStyle() == IFBorder::kStyleLetterbox;
    Rect line;
    if (isInInnerHalf()) {
        // Moved outwards: away from the band's inner edge.
        double o = m_strokeOffset;
        // A line centred on its reference reaches half its thickness to either side, so an inside
        // line nearer than that to the inner edge would cross it. With thickness 6 and offset 2,
        // the test 2 < 3 holds and the offset becomes 5, so the line covers 2 to 8. At offset 3 it
        // already covers 0 to 6 and stays.
        if ((m_strokeAlign == AlignInside && m_strokeOffset < t / 2) || m_strokeAlign == AlignOutwardsOrCenter)
            o += h;
        line = grown(m_parent->internalFrameRect(), letterbox ? 0 : o, o);
    } else {
        // Moved inwards: away from the band's outer edge.
        double d = m_parent->borderThickness() - m_strokeOffset;
        // The mirror case at the outer edge: band 20, offset 18 and thickness 6 give a distance of
        // 2, which becomes 5, so the line ends 2 short of the outer edge.
        if ((m_strokeAlign == AlignInside && d < t / 2) || m_strokeAlign == AlignCenterOrInwards)
            d += h;
        line = grown(m_parent->frameRect(), letterbox ? 0 : -d, -d);
    }
    // The alignment shift is made in unscaled pixels and multiplied afterwards, so its rounding
    // happens before the scale: thickness 5 at scale 2 shifts by 4, not 5.
    if (scale != 1.0)
        line = CGRectScale(line, scale).integral();
    return line;
}

bool IFBorderStroke::isCurved() const
{
    // Strokes in the outer half stay straight even in a rounded or bent band. drawInContext()
    // chooses its path and antialiasing by this result.
    return m_parent && (m_parent->isBorderRounded() || m_parent->barrelAmount() != 0) && isInInnerHalf();
}

void IFBorderStroke::drawInContext(gfx::Context& context, double scale) const
{
    if (!m_parent)
        return;
    // Colour, width, join, cap and antialiasing all change below. The early return stands before
    // this save, so each save meets its restore.
    context.saveGState();
    const double lineWidth = m_strokeThickness * scale;
    context.setStrokeColor(m_strokeColor);
    context.setLineWidth(lineWidth);
    context.setLineJoin(gfx::LineJoin::Miter);
    // Square caps carry the open letterbox lines half a line width past both ends. The miter join
    // keeps the corners of a closed rectangle sharp.
    context.setLineCap(gfx::LineCap::Square);
    const Rect line = strokeLineRect(scale);
    if (m_drawStroke) {
        context.beginPath();
        if (!isCurved()) {
            // The setting must still be off when strokePath() runs, because the pixels are
            // produced there and not while the path is built.
            context.setShouldAntialias(false);
            if (m_parent->borderStyle() == IFBorder::kStyleLetterbox) {
                // Only the top and bottom lines, each across the full width.
                context.moveToPoint(line.minX(), line.minY());
                context.addLineToPoint(line.maxX(), line.minY());
                context.moveToPoint(line.maxX(), line.maxY());
                context.addLineToPoint(line.minX(), line.maxY());
            } else {
                CGContextAddRectWithWidth(context, float(lineWidth), line);
            }
            context.strokePath();
            context.setShouldAntialias(true);
        } else {
            context.setShouldAntialias(true);
            // The corner radius grows with the offset so that the curve stays parallel to the
            // band's opening: radius 10 with offset 4 gives 14, or 28 at scale 2. A band that is
            // bent but not rounded contributes no radius of its own.
            const double radius = ((m_parent->isBorderRounded() ? m_parent->borderRoundedRadius() : 0) + m_strokeOffset) * scale;
            const double bend = m_parent->barrelAmount() * scale;
            if (bend != 0) {
                const double inset = m_parent->scaledBorderBendInset(scale);
                const Rect bent = grown(line, -inset, -inset);
                // A line squeezed to nothing by the bend has no outline to follow.
                if (bent.size.width > 0 && bent.size.height > 0) {
                    // A rounded band can still reach a radius of 0, when its own radius and the
                    // offset are both 0, and then takes the plain barrel path. The two helpers
                    // take the bend in different argument positions.
                    if (m_parent->isBorderRounded() && radius != 0)
                        CGContextAddRectWithRoundedBarrelRotation(context, 0, bend, radius, bent);
                    else
                        CGContextAddRectWithBarrelRotation(context, bend, 0, bent);
                }
            } else {
                CGContextAddRoundedRectWithWidth(context, float(radius), float(lineWidth), line);
            }
            context.strokePath();
        }
    }
    context.restoreGState();
}

SelectionMarkerBorder* IFBorderStroke::selectionMarkerWithView(IFCanvasView& view)
{
    // The stroke owns the marker and hands out a plain pointer. A failed request leaves the member
    // empty, so the next call asks the view again.
    if (!m_selectionMarker)
        m_selectionMarker = takeMarkerOfKind<SelectionMarkerBorder>(view.cropMarkerForView(SelectionMarkerKind::Border));
    if (!m_selectionMarker)
        return nullptr;
    m_selectionMarker->setDrawSelectionFrame(false);
    m_selectionMarker->setDrawBoundsFrame(false);
    m_selectionMarker->setValueTransformer(IFBorder::unitTransformer());
    updateSelectionMarker();
    return m_selectionMarker.get();
}

void IFBorderStroke::updateSelectionMarker()
{
    if (!m_selectionMarker || !m_parent)
        return;
    m_selectionMarker->setUniformResize(true);
    // The marker gets the reference rectangle, not the drawn one, so alignment shifts do not move
    // it.
    m_selectionMarker->setSelectedRect(strokeFrameRect());
    m_selectionMarker->setOuterBoundsRect(m_parent->frameRect());
    // The widths are measured outwards from the band's inner edge.
    m_selectionMarker->setZeroRect(m_parent->internalFrameRect());
}

void IFBorderStroke::selectionMarkerChanged(SelectionMarker* changed)
{
    // Left and right widths of 4 and 6 give an offset of 6. The cast yields null for a null marker
    // too, which leaves the offset alone.
    if (const auto* marker = dynamic_cast<const SelectionMarkerBorder*>(changed))
        setStrokeOffset(std::max(marker->leftBorder(), marker->rightBorder()));
}

bool IFBorderStroke::containsPoint(const Point& point) const
{
    // Standardizing gives a negative opening a positive size, so it can still be hit.
    const Rect frame = strokeFrameRect().standardized();
    const Rect outer = grown(frame, kHitDistance, kHitDistance);
    const Rect inner = grown(frame, -kHitDistance, -kHitDistance);
    // A frame 20 pixels wide or less leaves no inner rectangle, and its whole interior then counts
    // as a hit. Otherwise the inner rectangle lies within the outer one, so the inequality below
    // is true just for the ring between them.
    const bool inInner = inner.size.width > 0 && inner.size.height > 0 && inner.contains(point);
    return outer.contains(point) != inInner;
}

double IFBorderStroke::distanceFromPoint(const Point& point) const
{
    return CGPointDistanceFromRect(point, strokeFrameRect());
}

void IFBorderStroke::selectionWillStartLiveUpdate()
{
    if (m_parent)
        m_parent->selectionWillStartLiveUpdate();
}

void IFBorderStroke::selectionDidEndLiveUpdate()
{
    if (m_parent)
        m_parent->selectionDidEndLiveUpdate();
}

const std::vector<IFAttributeKey<IFBorderStroke>>& IFBorderStroke::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using S = IFBorderStroke;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // Values are stored directly and announced, without a redraw request; absent keys read 0 or NO.
    static const std::vector<IFAttributeKey<S>> table = {
        {kIFAttributeStrokeThickness, K::RealAsInteger,
         [](const S& s) { return std::optional(real(s.m_strokeThickness)); }, 1,
         [](S& s, Value v, Dict) {
             // This bypasses setStrokeThickness(), so the marker is not refreshed and the signal
             // goes out even for an equal value.
             s.m_strokeThickness = double(v->toLongLong());
             Q_EMIT s.strokeThicknessChanged();
         },
         A::Fixed, qint64(0)},
        {kIFAttributeStrokeOffset, K::RealAsInteger, [](const S& s) { return std::optional(real(s.m_strokeOffset)); }, 0,
         [](S& s, Value v, Dict) {
             s.m_strokeOffset = double(v->toLongLong());
             Q_EMIT s.strokeOffsetChanged();
         },
         A::Fixed, qint64(0)},
        {kIFAttributeStrokeColor, K::Color, [](const S& s) { return colorAttributeValue(s.m_strokeColor); }, 2,
         [](S& s, Value v, Dict) {
             // The band should be set before attributes are applied, since the colour is converted
             // to its space here and to device RGB without one.
             const gfx::ColorSpace space = s.m_parent ? s.m_parent->CGColorSpace() : gfx::ColorSpace::deviceRGB();
             s.m_strokeColor = CGColorCopyWithColorSpace(v->toMap(), space);
             Q_EMIT s.strokeColorChanged();
             Q_EMIT s.strokeNSColorChanged();
         },
         A::Unchanged},
        {kIFAttributeStrokeAlign, K::Integer, [](const S& s) { return std::optional(integer(qint64(s.m_strokeAlign))); }, 3,
         [](S& s, Value v, Dict) {
             // A negative number would wrap to a huge unsigned value, so it becomes 0, which is
             // AlignInside. Values above 3 are kept and draw like AlignCenter, as no shift matches
             // them.
             s.m_strokeAlign = qulonglong(std::max<qint64>(0, v->toLongLong()));
             Q_EMIT s.strokeAlignChanged();
         },
         A::Fixed, qint64(0)},
        {kIFAttributeDrawStroke, K::Boolean, [](const S& s) { return std::optional(boolean(s.m_drawStroke)); }, 4,
         [](S& s, Value v, Dict) {
             s.m_drawStroke = v->toBool();
             Q_EMIT s.drawStrokeChanged();
         },
         A::Fixed, false},
    };
    return table;
}

QVariantMap IFBorderStroke::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFBorderStroke::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}
