#include "IFBorderStroke.h"

#include "CGContextAdditions.h"
#include "CGGeometryAdditions.h"
#include "IFBorder.h"
#include "IFColorConversions.h"
#include "NSDictionaryCGColor.h"
#include "SelectionMarkerBorder.h"

#include <foundation/Log.h>
#include <gfx/Context.h>

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {
const char* const kThickness = "kIFAttributeStrokeThickness";
const char* const kOffset = "kIFAttributeStrokeOffset";
const char* const kColor = "kIFAttributeStrokeColor";
const char* const kAlign = "kIFAttributeStrokeAlign";
const char* const kDrawStroke = "kIFAttributeDrawStroke";

// How far around its outline a stroke can be picked on the canvas.
constexpr double kHitDistance = 10;

// A rectangle grown by dx and dy on each side, kept as is even when it turns negative (a band
// thicker than its frame has a negative opening, and its strokes follow it).
Rect grown(const Rect& r, double dx, double dy)
{
    return Rect(r.origin.x - dx, r.origin.y - dy, r.size.width + 2 * dx, r.size.height + 2 * dy);
}
}  // namespace

IFBorderStroke::IFBorderStroke() : strokeColor_(gfx::ColorSpace::deviceRGB(), {0, 0, 0, 1}) {}

IFBorderStroke::~IFBorderStroke() = default;

void IFBorderStroke::needsDisplay()
{
    if (parent_)
        parent_->setNeedsDisplay();
}

void IFBorderStroke::setDrawStroke(bool draw)
{
    drawStroke_ = draw;
    Q_EMIT drawStrokeChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeOffset(double offset)
{
    strokeOffset_ = std::round(offset);
    Q_EMIT strokeOffsetChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeThickness(double thickness)
{
    thickness = std::round(thickness);
    if (thickness == strokeThickness_)
        return;
    strokeThickness_ = thickness;
    Q_EMIT strokeThicknessChanged();
    updateSelectionMarker();
    needsDisplay();
}

void IFBorderStroke::setStrokeAlign(qulonglong align)
{
    if (align == strokeAlign_)
        return;
    strokeAlign_ = align;
    Q_EMIT strokeAlignChanged();
    needsDisplay();
}

void IFBorderStroke::setStrokeColor(const gfx::Color& color)
{
    strokeColor_ = color;
    Q_EMIT strokeColorChanged();
    Q_EMIT strokeNSColorChanged();
    needsDisplay();
}

QColor IFBorderStroke::strokeNSColor() const
{
    return IFColorConversions::platformColor(strokeColor_, "strokeNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::black));
}

void IFBorderStroke::setStrokeNSColor(const QColor& color)
{
    const gfx::ColorSpace space = parent_ ? parent_->CGColorSpace() : gfx::ColorSpace::deviceRGB();
    setStrokeColor(IFColorConversions::CGColorFromPlatformColor(color, space));
}

double IFBorderStroke::halfWidth() const
{
    return std::floor(strokeThickness_ / 2);
}

bool IFBorderStroke::isInInnerHalf() const
{
    const double bandThickness = parent_ ? parent_->borderThickness() : 0;
    return strokeOffset_ <= bandThickness / 2;
}

Rect IFBorderStroke::strokeFrameRect() const
{
    if (!parent_)
        return Rect();
    const bool letterbox = parent_->borderStyle() == IFBorder::kStyleLetterbox;
    if (isInInnerHalf()) {
        const double o = strokeOffset_;
        return grown(parent_->internalFrameRect(), letterbox ? 0 : o, o);
    }
    const double d = parent_->borderThickness() - strokeOffset_;
    return grown(parent_->frameRect(), letterbox ? 0 : -d, -d);
}

Rect IFBorderStroke::strokeLineRect(double scale) const
{
    if (!parent_)
        return Rect();
    const double t = strokeThickness_;
    const double h = halfWidth();
    const bool letterbox = parent_->borderStyle() == IFBorder::kStyleLetterbox;
    Rect line;
    if (isInInnerHalf()) {
        // Moved outwards: away from the band's inner edge.
        double o = strokeOffset_;
        if ((strokeAlign_ == AlignInside && strokeOffset_ < t / 2) || strokeAlign_ == AlignOutwardsOrCenter)
            o += h;
        line = grown(parent_->internalFrameRect(), letterbox ? 0 : o, o);
    } else {
        // Moved inwards: away from the band's outer edge.
        double d = parent_->borderThickness() - strokeOffset_;
        if ((strokeAlign_ == AlignInside && d < t / 2) || strokeAlign_ == AlignCenterOrInwards)
            d += h;
        line = grown(parent_->frameRect(), letterbox ? 0 : -d, -d);
    }
    if (scale != 1.0)
        line = CGRectScale(line, scale).integral();
    return line;
}

bool IFBorderStroke::isCurved() const
{
    return parent_ && (parent_->isBorderRounded() || parent_->barrelAmount() != 0) && isInInnerHalf();
}

void IFBorderStroke::drawInContext(gfx::Context& context, double scale) const
{
    if (!parent_)
        return;
    context.saveGState();
    const double lineWidth = strokeThickness_ * scale;
    context.setStrokeColor(strokeColor_);
    context.setLineWidth(lineWidth);
    context.setLineJoin(gfx::LineJoin::Miter);
    context.setLineCap(gfx::LineCap::Square);
    const Rect line = strokeLineRect(scale);
    if (drawStroke_) {
        context.beginPath();
        if (!isCurved()) {
            context.setShouldAntialias(false);
            if (parent_->borderStyle() == IFBorder::kStyleLetterbox) {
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
            const double radius = ((parent_->isBorderRounded() ? parent_->borderRoundedRadius() : 0) + strokeOffset_) * scale;
            const double bend = parent_->barrelAmount() * scale;
            if (bend != 0) {
                const double inset = parent_->scaledBorderBendInset(scale);
                const Rect bent = grown(line, -inset, -inset);
                // A line squeezed to nothing by the bend has no outline to follow.
                if (bent.size.width > 0 && bent.size.height > 0) {
                    if (parent_->isBorderRounded() && radius != 0)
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

SelectionMarkerBorder* IFBorderStroke::selectionMarkerWithView(QWidget* view)
{
    if (!selectionMarker_)
        selectionMarker_ = SelectionMarkerBorder::cropMarkerForView(view);
    selectionMarker_->setDrawSelectionFrame(false);
    selectionMarker_->setDrawBoundsFrame(false);
    selectionMarker_->setValueTransformer(IFBorder::unitTransformer());
    updateSelectionMarker();
    return selectionMarker_.get();
}

void IFBorderStroke::updateSelectionMarker()
{
    if (!selectionMarker_ || !parent_)
        return;
    selectionMarker_->setUniformResize(true);
    selectionMarker_->setSelectedRect(strokeFrameRect());
    selectionMarker_->setOuterBoundsRect(parent_->frameRect());
    // The widths are measured outwards from the band's inner edge.
    selectionMarker_->setZeroRect(parent_->internalFrameRect());
}

void IFBorderStroke::selectionMarkerChanged(SelectionMarkerBorder& marker)
{
    setStrokeOffset(std::max(marker.leftBorder(), marker.rightBorder()));
}

bool IFBorderStroke::containsPoint(const Point& point) const
{
    const Rect frame = strokeFrameRect().standardized();
    const Rect outer = grown(frame, kHitDistance, kHitDistance);
    const Rect inner = grown(frame, -kHitDistance, -kHitDistance);
    const bool inInner = inner.size.width > 0 && inner.size.height > 0 && inner.contains(point);
    return outer.contains(point) != inInner;
}

double IFBorderStroke::distanceFromPoint(const Point& point) const
{
    return CGPointDistanceFromRect(point, strokeFrameRect());
}

void IFBorderStroke::selectionWillStartLiveUpdate()
{
    if (parent_)
        parent_->selectionWillStartLiveUpdate();
}

void IFBorderStroke::selectionDidEndLiveUpdate()
{
    if (parent_)
        parent_->selectionDidEndLiveUpdate();
}

const std::vector<IFAttributeKey<IFBorderStroke>>& IFBorderStroke::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using S = IFBorderStroke;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // Values are stored directly and announced, without a redraw request; absent keys read 0 or NO.
    static const std::vector<IFAttributeKey<IFBorderStroke>> table = {
        {kThickness, K::Integer, [](const S& s) { return std::optional(real(s.strokeThickness_)); }, 1,
         [](S& s, Value v, Dict) {
             s.strokeThickness_ = v ? double(v->toLongLong()) : 0.0;
             Q_EMIT s.strokeThicknessChanged();
         }},
        {kOffset, K::Integer, [](const S& s) { return std::optional(real(s.strokeOffset_)); }, 0,
         [](S& s, Value v, Dict) {
             s.strokeOffset_ = v ? double(v->toLongLong()) : 0.0;
             Q_EMIT s.strokeOffsetChanged();
         }},
        {kColor, K::Dictionary,
         [](const S& s) -> std::optional<QVariant> {
             if (std::optional<QVariantMap> d = dictionaryWithCGColor(s.strokeColor_))
                 return QVariant(*d);
             return std::nullopt;
         },
         2,
         [](S& s, Value v, Dict) {
             if (!v)
                 return;
             const gfx::ColorSpace space = s.parent_ ? s.parent_->CGColorSpace() : gfx::ColorSpace::deviceRGB();
             s.strokeColor_ = CGColorCopyWithColorSpace(v->toMap(), space);
             Q_EMIT s.strokeColorChanged();
             Q_EMIT s.strokeNSColorChanged();
         }},
        {kAlign, K::Integer, [](const S& s) { return std::optional(integer(qint64(s.strokeAlign_))); }, 3,
         [](S& s, Value v, Dict) {
             s.strokeAlign_ = v ? qulonglong(std::max<qint64>(0, v->toLongLong())) : 0;
             Q_EMIT s.strokeAlignChanged();
         }},
        {kDrawStroke, K::Boolean, [](const S& s) { return std::optional(boolean(s.drawStroke_)); }, 4,
         [](S& s, Value v, Dict) {
             s.drawStroke_ = v ? v->toBool() : false;
             Q_EMIT s.drawStrokeChanged();
         }},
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
