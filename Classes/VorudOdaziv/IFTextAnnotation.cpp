/*
 * Adds to the text object an arrow that runs from an edge of the text box to a tip. Tip and bend
 * are held both as unit points, which are stored, and as points in the photo, which updateOrigin
 * derives through the engine and which drawing and hit testing use. The start, and the bend while
 * the user has placed none, are computed from box and tip. A change made on the canvas runs the
 * other way: selectionMarkerChanged reads the marker's points and rectangle back and turns them
 * into unit values.
 */
#include "IFTextAnnotation.h"

#include <cmath>
#include <numbers>

#include "CGGeometryAdditions.h"
#include "IFCalloutMarker.h"
#include "IFColorConversions.h"
#include "IFTextGeometry.h"
#include "gfx/Context.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

gfx::Color opaqueYellow()
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 0, 1});
}

// A zero or negative side counts as no area; setFrame then takes the text's size, and a new marker
// lets the user draw the box out.
bool hasArea(const Rect& r)
{
    return r.size.width > 0 && r.size.height > 0;
}

double midX(const Rect& r)
{
    return r.minX() + r.size.width / 2;
}

double midY(const Rect& r)
{
    return r.minY() + r.size.height / 2;
}

// A row of the text object's table, as a row of the annotation's.
IFAttributeKey<IFTextAnnotation> annotationRow(const IFAttributeKey<IFTextObject>& row)
{
    IFAttributeKey<IFTextAnnotation> adapted{row.key, row.kind, nullptr, row.readStep, nullptr, row.absent, row.absentValue,
                                             row.migration, row.rewrite, row.forms};
    // Only a callback the row really has is wrapped. An absent one stays null, since a wrapper
    // around it would look present and fail when called.
    if (row.write)
        adapted.write = [write = row.write](const IFTextAnnotation& o) { return write(o); };
    if (row.read)
        adapted.read = [read = row.read](IFTextAnnotation& o, const QVariant* v, const QVariantMap& d) { read(o, v, d); };
    return adapted;
}

}  // namespace

IFTextAnnotation::IFTextAnnotation(IFTextObjectEngine* vorudOdaziv, quint64 type)
    : IFTextObject(vorudOdaziv, type), m_arrowStrokeColor(opaqueYellow())
{
    setBorderRadius(8);
    setTextAlignment(0);
}

// --- the arrow's look

void IFTextAnnotation::setArrowLineStyle(quint64 style)
{
    m_arrowLineStyle = style;
    Q_EMIT arrowLineStyleChanged();
    // Only a curve has a bend the user can drag, so the marker gains or loses that handle together
    // with the style.
    if (IFCalloutMarker* arrow = annotationMarker())
        arrow->setHasControlPt(style == ArrowLineCurve);
    setNeedsDisplay();
}

void IFTextAnnotation::setArrowHeadStyle(quint64 style)
{
    m_arrowHeadStyle = style;
    Q_EMIT arrowHeadStyleChanged();
    setNeedsDisplay();
}

void IFTextAnnotation::setArrowLineWidth(double width)
{
    m_arrowLineWidth = width;
    Q_EMIT arrowLineWidthChanged();
    setNeedsDisplay();
}

void IFTextAnnotation::setArrowHeadRadius(double radius)
{
    m_arrowHeadRadius = radius;
    Q_EMIT arrowHeadRadiusChanged();
    setNeedsDisplay();
}

void IFTextAnnotation::setArrowStrokeColor(const gfx::Color& color)
{
    m_arrowStrokeColor = color;
    Q_EMIT arrowStrokeNSColorChanged();
    setNeedsDisplay();
}

QColor IFTextAnnotation::arrowStrokeNSColor() const
{
    return IFColorConversions::platformColor(
        m_arrowStrokeColor, "arrowStrokeNSColor: incorrect number of color components: %lu\n", Qt::yellow);
}

void IFTextAnnotation::setArrowStrokeNSColor(const QColor& color)
{
    // Goes through the other setter, so the change is signalled and the annotation redrawn in one
    // place.
    setArrowStrokeColor(IFColorConversions::CGColorFromPlatformColor(color, gfx::ColorSpace::deviceRGB()));
}

// --- the arrow's points

void IFTextAnnotation::setUnitEndPt(const Point& unitPoint)
{
    m_unitEndPt = unitPoint;
    updateOrigin();
}

// Storing the unit point does not by itself make the bend the user's: unless m_controlPtDefined is
// set, updateOrigin ignores the value and the bend stays computed.
void IFTextAnnotation::setUnitControlPt(const Point& unitPoint)
{
    m_unitControlPt = unitPoint;
    updateOrigin();
}

// Picks the edge the arrow leaves from, at its middle. Left and right are tested first, so a tip
// beyond a corner uses a side edge, and a tip inside the box falls to the bottom case. With a box
// at (100, 100) sized 200 by 50 and a tip at (40, 10), the start is (100, 125) and the computed
// bend (70, 125), halfway across at the start's height. A bend placed by the user is kept.
void IFTextAnnotation::calculateLinePoints()
{
    const Rect box = frame();
    const Point tip = m_endPt;
    Point start, bend;
    if (tip.x <= box.minX()) {
        start = {box.minX(), midY(box)};
        m_startEdge = StartEdgeLeft;
        bend = {tip.x + std::fabs(start.x - tip.x) / 2, start.y};
    } else if (tip.x >= box.maxX()) {
        start = {box.maxX(), midY(box)};
        m_startEdge = StartEdgeRight;
        bend = {tip.x - std::fabs(start.x - tip.x) / 2, start.y};
    } else if (tip.y >= box.maxY()) {
        start = {midX(box), box.maxY()};
        m_startEdge = StartEdgeTop;
        bend = {start.x, tip.y - std::fabs(start.y - tip.y) / 2};
    } else {
        start = {midX(box), box.minY()};
        m_startEdge = StartEdgeBottom;
        bend = {start.x, tip.y + std::fabs(start.y - tip.y) / 2};
    }
    m_startPt = start;
    if (!m_controlPtDefined)
        m_controlPt = bend;
}

// The angle is a bearing, clockwise from up, hence sine for x and cosine for y: 0 degrees gives
// (x, y + radius) and 90 gives (x + radius, y).
Point IFTextAnnotation::pointOnArcWithRadius(double radius, const Point& centre, double degrees)
{
    const double radians = degrees / kDegreesPerRadian;
    return {centre.x + radius * std::sin(radians), centre.y + radius * std::cos(radians)};
}

// --- placing

void IFTextAnnotation::updateOrigin()
{
    IFTextObjectEngine* engine = vorudOdaziv();
    if (!engine) {
        // Without an engine unit points cannot be converted, so the line is only refitted to the
        // box and the tip already known.
        calculateLinePoints();
        return;
    }
    IFCalloutMarker* arrow = annotationMarker();
    // The tip is converted before the box is placed, because the line computed at the end depends
    // on both.
    m_endPt = engine->pointInPhotoForUnitPoint(m_unitEndPt);
    if (arrow)
        arrow->setEndPt(m_endPt);
    if (m_controlPtDefined) {
        m_controlPt = engine->pointInPhotoForUnitPoint(m_unitControlPt);
        if (arrow)
            arrow->setControlPt(m_controlPt);
    }
    // The box's lower left corner, whatever the anchor settings; it stays where it is while the
    // engine cannot tell its anchor-bounds rectangle.
    if (engine->boundsRectForBorderAtIndex(textBoxAnchorBoundsIndex()))
        setFrameOrigin(convertUnitPointToPoint(unitOrigin()));
    // In the editor the box follows its text (a final render draws the box as stored).
    if (engine->isInPreviewMode() && textPlacement() == IFTextPlacementFreeBox) {
        // If either side is too small the box takes the text's size as a whole: a 100 by 40 box
        // around text of 120 by 30 becomes 120 by 30, so the height shrinks while the width grows.
        const Size size = textSize();
        if (size.width > frame().size.width || size.height > frame().size.height)
            setFrame({frame().origin, size});
    }
    // Comes last because the box may have moved or grown above. A computed bend is known only now,
    // so the marker gets it here, while a placed one was passed on earlier.
    calculateLinePoints();
    if (!m_controlPtDefined && arrow)
        arrow->setControlPt(m_controlPt);
}

// Stores the rectangle, keeps the marker in step and renews the unit origin. A rectangle without
// area keeps its origin but takes the text's size, or 100 by 36 when the text has no height. The
// line is recomputed only in that case; for other rectangles the caller has to run
// calculateLinePoints.
void IFTextAnnotation::setFrame(const Rect& rect)
{
    SelectionMarkerRect* marker = selectionMarker();
    if (!hasArea(rect)) {
        Size size = textSize();
        if (size.height == 0)
            size = {100, 36};
        storeFrame({rect.origin, size});
        calculateLinePoints();
        if (marker)
            marker->setSelectedRect(frame());
    } else if (rect != frame()) {
        storeFrame(rect);
        if (marker)
            marker->setSelectedRect(rect);
    }
    // Done for an unchanged rectangle too, so the unit origin is always derived from the frame now
    // in force.
    const Rect box = frame();
    storeUnitOrigin(convertPointToUnitPoint(box.origin));
    // The side the current start lies on; the start itself moves only in calculateLinePoints.
    if (m_startPt.x == box.minX())
        m_startEdge = StartEdgeLeft;
    else if (std::floor(float(m_startPt.x)) == std::floor(float(box.maxX())))
        m_startEdge = StartEdgeRight;
    else if (m_startPt.y == box.minY())
        m_startEdge = StartEdgeBottom;
    else
        m_startEdge = StartEdgeTop;
}

// --- on the canvas

IFCalloutMarker* IFTextAnnotation::annotationMarker() const
{
    // The cast gives null both for no marker and for one of another kind, so callers need a single
    // test.
    return dynamic_cast<IFCalloutMarker*>(selectionMarker());
}

void IFTextAnnotation::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    // A marker that cannot carry an arrow is dropped here and null is passed on, which clears the
    // selection marker instead of leaving one that annotationMarker cannot use.
    if (marker && !dynamic_cast<IFCalloutMarker*>(marker.get()))
        marker.reset();
    IFTextObject::setSelectionMarker(std::move(marker));
}

void IFTextAnnotation::showBendHandleForStyle()
{
    if (IFCalloutMarker* arrow = annotationMarker()) {
        arrow->setHasControlPt(m_arrowLineStyle == ArrowLineCurve);
        arrow->setShowControlPtGuides(m_arrowLineStyle == ArrowLineCurve);
    }
}

// Makes the marker on the first call and keeps it for later ones. What depends on placement, line
// style, frame or engine is set again on each call, so calling this once more brings an existing
// marker up to date.
SelectionMarkerRect* IFTextAnnotation::selectionMarkerWithView(IFCanvasView& view)
{
    IFTextObjectEngine* engine = vorudOdaziv();
    if (!selectionMarker()) {
        setSelectionMarker(view.cropMarkerForView(SelectionMarkerKind::Annotate));
        SelectionMarkerRect* made = selectionMarker();
        IFCalloutMarker* arrow = annotationMarker();
        // Null here means that the view made no marker, or one that setSelectionMarker refused.
        if (!made || !arrow)
            return nullptr;
        made->setCanResize(true);
        made->setCanSelect(false);
        made->setCanMove(true);
        made->setSelectionFrameDashed(true);
        made->setStrokeColor(markerColor());
        if (hasArea(frame())) {
            // The tip is converted afresh from its unit point, as the engine's geometry may have
            // changed since m_endPt was computed.
            if (engine) {
                arrow->setEndPt(engine->pointInPhotoForUnitPoint(m_unitEndPt));
                if (m_controlPtDefined)
                    arrow->setControlPt(engine->pointInPhotoForUnitPoint(m_unitControlPt));
            }
            if (!m_controlPtDefined)
                arrow->setControlPt(m_controlPt);
            // The marker has to know whether the bend was placed by the user, because
            // selectionMarkerChanged copies this flag back from it.
            arrow->setControlPtDefined(m_controlPtDefined);
        } else {
            // The user draws the box out on the canvas.
            made->setTrackingMode(SelectionMarker::trackingModeSelecting);
        }
    }
    SelectionMarkerRect& marker = *selectionMarker();
    // Only a free box may be dragged or resized by hand; with any other placement both are
    // switched off.
    if (textPlacement() == IFTextPlacementFreeBox) {
        marker.setCanResize(true);
        marker.setCanMove(true);
    } else {
        marker.setCanResize(false);
        marker.setCanMove(false);
        marker.setKeepSelectionInCanvas(false);
    }
    marker.setShowMetrics(true);
    showBendHandleForStyle();
    if (hasArea(frame()))
        marker.setSelectedRect(frame());
    if (engine) {
        // The arrow may point anywhere on the output image, whatever the box's anchor bounds.
        marker.setOuterBoundsRect(engine->frameRect());
        marker.setContentSize(engine->contentSize());
        // A new set of guides is built each time, so the guides match the engine's present frame
        // and border.
        auto guides = std::make_shared<IFSelectionGuides>();
        guides->addGuidesForRect(engine->frameRect(), true);
        guides->addGuidesForRect(engine->borderFrame(), true);
        marker.setSelectionGuides(std::move(guides));
    }
    return &marker;
}

// Carries the marker's state back into the annotation. Without an engine the points in the photo
// still change, but their unit points keep their old values.
void IFTextAnnotation::selectionMarkerChanged(SelectionMarker* changed)
{
    IFCalloutMarker* arrow = annotationMarker();
    if (!changed || !arrow)
        return;
    IFTextObjectEngine* engine = vorudOdaziv();
    m_endPt = arrow->endPt();
    m_controlPt = arrow->controlPt();
    if (engine) {
        m_unitEndPt = engine->unitPointInPhotoForPoint(m_endPt);
        // Recorded also while the bend is computed: it is stored only once the user placed it.
        m_unitControlPt = engine->unitPointInPhotoForPoint(m_controlPt);
    }
    // Must be copied before calculateLinePoints runs, which would otherwise overwrite a bend just
    // placed, or keep one that is to be computed again.
    m_controlPtDefined = arrow->controlPtDefined();
    // This leaves the line alone when the rectangle has an area, so the start is fitted to the new
    // box by the call that follows.
    setFrame(changed->selectedRect());
    calculateLinePoints();
    arrow->setShowControlPtGuides(m_arrowLineStyle == ArrowLineCurve);
}

// Hits are the text frame and a square around the tip; the line itself does not count. With radius
// 10 and the tip at (50, 50) the square runs from 40 to 61 both ways, and the extra unit leaves a
// small target even at radius 0.
bool IFTextAnnotation::containsPoint(const Point& point) const
{
    if (textFrame().contains(point))
        return true;
    const double r = m_arrowHeadRadius;
    return Rect{m_endPt.x - r, m_endPt.y - r, 1 + 2 * r, 1 + 2 * r}.contains(point);
}

// --- drawing

void IFTextAnnotation::drawInContext(gfx::Context& context, double dpi, bool inPreviewMode)
{
    // The text object is drawn first, so the arrow lies on top of it.
    IFTextObject::drawInContext(context, dpi, inPreviewMode);
    context.saveGState();
    Point tip;
    double bearing = 0;
    // The line has to come before the head: it yields the bearing the head is turned by, and it
    // sets the stroke colour and line width that the open and circle heads are drawn with.
    strokeLine(context, tip, bearing);
    drawHead(context, bearing);
    context.restoreGState();
}

void IFTextAnnotation::strokeLine(gfx::Context& context, Point& tip, double& bearing) const
{
    tip = CGPointIntegral(m_endPt);
    // This bearing, from the tip towards the bend, is final only for a curve; the other styles
    // replace it below with that of their last segment.
    bearing = angleForPoint(m_endPt, m_controlPt) * kDegreesPerRadian;
    // A circle head: the line stops on the circle.
    if (m_arrowHeadStyle == ArrowHeadCircle)
        tip = CGPointIntegral(pointOnArcWithRadius(m_arrowHeadRadius, m_endPt, bearing));

    context.setStrokeColor(m_arrowStrokeColor.isNull() ? opaqueYellow() : m_arrowStrokeColor);
    context.setLineWidth(m_arrowLineWidth);
    context.setLineCap(gfx::LineCap::Round);
    context.beginPath();
    const Point start = m_startPt, bend = m_controlPt;
    context.moveToPoint(start.x, start.y);
    if (m_arrowLineStyle == ArrowLineCurve) {
        context.addQuadCurveToPoint(bend.x, bend.y, tip.x, tip.y);
    } else if (m_arrowLineStyle == ArrowLineStraight || start.x == tip.x || start.y == tip.y) {
        // Bent styles also end up here when start and tip share an x or y, since there is no
        // corner to draw then.
        context.addLineToPoint(tip.x, tip.y);
        bearing = angleForPoint(m_endPt, m_startPt) * kDegreesPerRadian;
    } else if (m_startEdge == StartEdgeLeft || m_startEdge == StartEdgeRight) {
        // Bearings point from the tip back along the last segment: 0 up, 90 right, 180 down, 270 left.
        if (m_arrowLineStyle == ArrowLineOneBend) {
            // Leaves the box horizontally and turns once. From (100, 125) to a tip at (40, 10) the
            // corner is (40, 125), and the bearing is 0 because the last segment comes from above.
            context.addLineToPoint(tip.x, start.y);
            bearing = start.y > tip.y ? 0 : 180;
        } else {
            // Turns twice, at the bend's x. With the same points and a bend at x 70 the corners
            // are (70, 125) and (70, 10), and the bearing is 90.
            context.addLineToPoint(bend.x, start.y);
            context.addLineToPoint(bend.x, tip.y);
            bearing = bend.x > tip.x ? 90 : 270;
        }
        context.addLineToPoint(tip.x, tip.y);
    } else {
        // From the top or bottom edge the line leaves vertically, so x and y swap roles. From
        // (200, 150) to a tip at (250, 220) one bend turns at (200, 220) with bearing 270; two
        // bends with the computed y of 185 turn at (200, 185) and (250, 185) with bearing 180.
        if (m_arrowLineStyle == ArrowLineOneBend) {
            context.addLineToPoint(start.x, tip.y);
            bearing = start.x > tip.x ? 90 : 270;
        } else {
            context.addLineToPoint(start.x, bend.y);
            context.addLineToPoint(tip.x, bend.y);
            bearing = bend.y > tip.y ? 0 : 180;
        }
        context.addLineToPoint(tip.x, tip.y);
    }
    context.strokePath();
}

void IFTextAnnotation::drawHead(gfx::Context& context, double bearing) const
{
    const double r = m_arrowHeadRadius;
    const Rect around{m_endPt.x - r, m_endPt.y - r, 2 * r, 2 * r};
    switch (m_arrowHeadStyle) {
    case ArrowHeadOpen: {
        // Two strokes open backwards from the tip, 20 degrees to either side of the line. Their
        // length is the radius divided by 2.5, so 4 for a radius of 10.
        const Point left = pointOnArcWithRadius(r / 2.5, m_endPt, bearing + 20);
        const Point right = pointOnArcWithRadius(r / 2.5, m_endPt, bearing - 20);
        context.beginPath();
        context.moveToPoint(m_endPt.x, m_endPt.y);
        context.addLineToPoint(left.x, left.y);
        context.moveToPoint(m_endPt.x, m_endPt.y);
        context.addLineToPoint(right.x, right.y);
        context.strokePath();
        break;
    }
    case ArrowHeadCircle:
        context.strokeEllipseInRect(around);
        break;
    case ArrowHeadDisc:
        // The line set only the stroke colour, so the fill needs its own, with the same yellow in
        // place of a null colour.
        context.setFillColor(m_arrowStrokeColor.isNull() ? opaqueYellow() : m_arrowStrokeColor);
        context.fillEllipseInRect(around);
        break;
    default:
        break;
    }
}

// --- attribute dictionaries

const std::vector<IFAttributeKey<IFTextAnnotation>>& IFTextAnnotation::attributeTable()
{
    using A = IFTextAnnotation;
    using Kind = IFAttributeKind;
    using Absent = IFAttributeAbsent;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    namespace values = IFAttributeValues;
    // Read after every key of the text object, in the order they are written.
    enum Step { StepEndPt = 1000, StepControlPt, StepLineStyle, StepHeadStyle, StepHeadRadius, StepLineWidth, StepColor };

    // Built once, on first use, and shared by all annotations. The text object's rows are adapted
    // first and the arrow's appended, so both kinds go through the same table functions.
    static const std::vector<IFAttributeKey<A>> table = [] {
        std::vector<IFAttributeKey<A>> rows;
        for (const IFAttributeKey<IFTextObject>& row : IFTextObject::attributeTable())
            rows.push_back(annotationRow(row));
        const std::vector<IFAttributeKey<A>> arrow = {
            {kArrowUnitEndPt, Kind::String, [](const A& o) { return std::optional<QVariant>(foundation::toString(o.m_unitEndPt)); },
             StepEndPt, [](A& o, Value v, Dict) { o.setUnitEndPt(foundation::pointFromString(v->toString())); },
             Absent::Unchanged},
            // Its absence means the bend is computed again.
            {kArrowUnitControlPt, Kind::String,
             [](const A& o) -> std::optional<QVariant> {
                 // A computed bend is not written, because storing it would turn it into a placed
                 // one when the dictionary is read back.
                 if (!o.m_controlPtDefined)
                     return std::nullopt;
                 return QVariant(foundation::toString(o.m_unitControlPt));
             },
             StepControlPt,
             [](A& o, Value v, Dict) {
                 // The flag is set before the point, as setUnitControlPt leads to updateOrigin,
                 // which converts the unit point only when the flag is already true.
                 o.m_controlPtDefined = v != nullptr;
                 if (v)
                     o.setUnitControlPt(foundation::pointFromString(v->toString()));
             }},
            {kArrowLineStyle, Kind::Integer, [](const A& o) { return std::optional(values::integer(qint64(o.m_arrowLineStyle))); },
             StepLineStyle, [](A& o, Value v, Dict) { o.setArrowLineStyle(quint64(v->toLongLong())); }, Absent::Unchanged},
            {kArrowHeadStyle, Kind::Integer, [](const A& o) { return std::optional(values::integer(qint64(o.m_arrowHeadStyle))); },
             StepHeadStyle, [](A& o, Value v, Dict) { o.setArrowHeadStyle(quint64(v->toLongLong())); }, Absent::Unchanged},
            {kArrowHeadRadius, Kind::Real, [](const A& o) { return std::optional(values::real(o.m_arrowHeadRadius)); },
             StepHeadRadius, [](A& o, Value v, Dict) { o.setArrowHeadRadius(v->toDouble()); }, Absent::Unchanged},
            {kArrowLineWidth, Kind::Real, [](const A& o) { return std::optional(values::real(o.m_arrowLineWidth)); },
             StepLineWidth, [](A& o, Value v, Dict) { o.setArrowLineWidth(v->toDouble()); }, Absent::Unchanged},
            {kArrowStrokeColor, Kind::Color, [](const A& o) { return dictionaryFromColor(o.m_arrowStrokeColor); }, StepColor,
             [](A& o, Value v, Dict) {
                 // A dictionary that holds no colour leaves the colour as it is.
                 if (std::optional<gfx::Color> color = colorFromDictionary(*v))
                     o.setArrowStrokeColor(*color);
             },
             Absent::Unchanged},
        };
        rows.insert(rows.end(), arrow.begin(), arrow.end());
        return rows;
    }();
    return table;
}

QVariantMap IFTextAnnotation::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFTextAnnotation::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    // Needed after all rows are read: a missing control point only clears the flag, and it is this
    // call that then computes the bend and fits the start to the final box.
    calculateLinePoints();
}
