/*
 * Keeps a picture pinned to one of nine points, numbered from 1 at the bottom left to 9 at the top
 * right, of a bounds rectangle that the delegate supplies. The position is held in two forms, a
 * bearing with a distance relative to the bounds' size and a pixel offset, and m_useAnchorOffset
 * chooses between them. updateLayerOrigin() goes from anchor to position: it fetches the bounds,
 * then sets the origin that originForAnchor() computes. selectionMarkerChanged() goes the other
 * way and derives anchor, bearing, distance and offset from where the user left the frame. A
 * turned layer is held by its centre.
 */
#include "IFLayerWatermark.h"

#include "IFCanvasView.h"
#include "IFLayerClassRegistry.h"
#include "SelectionMarkerRect.h"

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const IFLayerClassRegistry::Registration registration("IFLayerWatermark", [](const Size& contentSize) {
    return std::make_unique<IFLayerWatermark>(contentSize);
});

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

enum class Band { None, Low, Middle, High };

// The column of a grid position (Low left, Middle centre, High right); None outside 1 to 9.
Band columnOf(quint64 position)
{
    // The position is unsigned, so a negative number read from attributes arrives as a huge one
    // and lands in None too.
    if (position < 1 || position > 9)
        return Band::None;
    // Counting runs left to right, then upwards: position 6 gives 5 % 3 = 2, the right column, and
    // in rowOf() 5 / 3 = 1, the middle row.
    switch ((position - 1) % 3) {
    case 0: return Band::Low;
    case 1: return Band::Middle;
    default: return Band::High;
    }
}

// The row of a grid position (Low bottom, Middle, High top); None outside 1 to 9.
Band rowOf(quint64 position)
{
    if (position < 1 || position > 9)
        return Band::None;
    switch ((position - 1) / 3) {
    case 0: return Band::Low;
    case 1: return Band::Middle;
    default: return Band::High;
    }
}

// The part of a length that lies before the anchored point of a band: none, half or all.
double bandShare(Band band, double length)
{
    switch (band) {
    case Band::Middle: return length * 0.5;
    case Band::High: return length;
    default: return 0;
    }
}

// A unit coordinate's band by the stored thresholds (decimals, not thirds).
int unitBand(double u)
{
    if (u < 0.333)
        return 0;
    if (u <= 0.666)
        return 1;
    return 2;
}

bool hasExtent(double length)
{
    return std::isfinite(length) && length != 0;
}

// Where the layer starts along one axis so that its frame point lies `value` in from the anchor's
// point of the bounds (towards the middle for the far band, outwards to the far side for the others).
// Only the middle band is made whole.
double placedAlong(Band anchor, Band framePoint, double boundsStart, double boundsLength, double layerLength, double value)
{
    // With bounds from 0 to 1000, a layer 200 long and the same band for both points, a value of
    // 30 gives 30 for low, 500 - 100 + 30 = 430 for middle and 1000 - 200 - 30 = 770 for high.
    const double before = bandShare(framePoint, layerLength);
    switch (anchor) {
    case Band::Middle: return std::round(boundsStart + boundsLength * 0.5 - before + value);
    case Band::High: return boundsStart + boundsLength - before - value;
    default: return boundsStart - before + value;
    }
}

}  // namespace

IFLayerWatermark::IFLayerWatermark(const Size& contentSize) : IFLayerImage(contentSize) {}

IFLayerWatermark::~IFLayerWatermark() = default;

IFLayerWatermarkDelegate* IFLayerWatermark::watermarkDelegate() const
{
    return dynamic_cast<IFLayerWatermarkDelegate*>(delegate());
}

// ---------------------------------------------------------------------------------------------
// Settings

void IFLayerWatermark::setAnchorBoundsIndex(quint64 index)
{
    m_anchorBoundsIndex = index;
    Q_EMIT anchorBoundsIndexChanged();
    updateLayerOrigin();
}

void IFLayerWatermark::setAnchorPosition(quint64 position)
{
    m_anchorPosition = position;
    // The corners of a turned layer no longer lie on the corners of its frame, so it is anchored
    // by its centre.
    m_anchorFramePosition = layerRotation() != 0 ? kAnchorCentre : position;
    Q_EMIT anchorPositionChanged();
    Q_EMIT anchorFramePositionChanged();
    updateLayerOrigin();
}

void IFLayerWatermark::setAnchorFramePosition(quint64 position)
{
    m_anchorFramePosition = position;
    Q_EMIT anchorFramePositionChanged();
    updateLayerOrigin();
}

void IFLayerWatermark::setOffset(const Point& offset)
{
    // Stores the offset without moving the layer or switching to offset mode;
    // selectionMarkerChanged() relies on this, as the layer already sits where the user put it.
    m_anchorOffset = offset;
    Q_EMIT offsetXChanged();
    Q_EMIT offsetYChanged();
}

void IFLayerWatermark::setOffsetX(double value)
{
    // Moves the layer along this axis first, against the bounds last fetched, then records the
    // value and switches to offset mode, so later calls of updateLayerOrigin() use the offset
    // instead of the bearing.
    setLayerX(placedAlong(columnOf(m_anchorPosition), columnOf(m_anchorFramePosition), m_outerBoundsRect.origin.x,
                          m_outerBoundsRect.size.width, layerWidth(), value));
    m_anchorOffset.x = value;
    m_useAnchorOffset = true;
    Q_EMIT offsetXChanged();
}

void IFLayerWatermark::setOffsetY(double value)
{
    setLayerY(placedAlong(rowOf(m_anchorPosition), rowOf(m_anchorFramePosition), m_outerBoundsRect.origin.y,
                          m_outerBoundsRect.size.height, layerHeight(), value));
    m_anchorOffset.y = value;
    m_useAnchorOffset = true;
    Q_EMIT offsetYChanged();
}

// ---------------------------------------------------------------------------------------------
// Anchoring

void IFLayerWatermark::updateOuterBoundsRect()
{
    if (IFLayerWatermarkDelegate* owner = watermarkDelegate()) {
        // Without an answer the last known bounds stay in force, so the layer does not jump.
        if (std::optional<Rect> bounds = owner->watermarkBoundsForBorderAtIndex(m_anchorBoundsIndex))
            m_outerBoundsRect = *bounds;
    }
    if (SelectionMarker* marker = selectionMarker())
        marker->setOuterBoundsRect(m_outerBoundsRect);
}

void IFLayerWatermark::updateLayerOrigin()
{
    updateOuterBoundsRect();
    setOrigin(originForAnchor(m_anchorPosition));
    if (SelectionMarker* marker = selectionMarker())
        marker->setAnchorHandle(handleFromAnchor(m_anchorPosition));
}

double IFLayerWatermark::boundsMeanSide() const
{
    // Bounds of 1000 by 600 give 800. A mean that is not finite becomes 0, so distances based on
    // it vanish instead of spreading NaN into the origin.
    const double mean = (m_outerBoundsRect.size.width + m_outerBoundsRect.size.height) * 0.5;
    return std::isfinite(mean) ? mean : 0;
}

Point IFLayerWatermark::originForAnchor(quint64 position)
{
    // In offset mode, anchor and frame position 9 in bounds of 1000 by 800 at 0, 0, with a layer
    // of 200 by 100 and an offset of 30, 20, give x = 1000 - 200 - 30 = 770 and y = 800 - 100 - 20
    // = 680.
    Point p = pointForAnchor(position, m_outerBoundsRect);
    if (!m_useAnchorOffset)
        p = pointFromPoint(p, m_anchorAngle, m_anchorUnitDistance);
    // Set before the shares below are taken, so a turned layer is placed by its centre even if
    // another frame position was loaded or set earlier.
    if (layerRotation() != 0)
        m_anchorFramePosition = kAnchorCentre;
    p.x -= bandShare(columnOf(m_anchorFramePosition), layerWidth());
    p.y -= bandShare(rowOf(m_anchorFramePosition), layerHeight());
    if (m_useAnchorOffset) {
        // Offsets count inwards from the right and top edges, so their sign flips there.
        p.x += columnOf(position) == Band::High ? -m_anchorOffset.x : m_anchorOffset.x;
        p.y += rowOf(position) == Band::High ? -m_anchorOffset.y : m_anchorOffset.y;
    }
    return p;
}

Point IFLayerWatermark::pointForAnchor(quint64 position, const Rect& rect)
{
    // Rows and columns share the range 1 to 9, so testing one of them is enough; any other
    // position means the centre of the rectangle.
    if (columnOf(position) == Band::None)
        return {rect.midX(), rect.midY()};
    const Band column = columnOf(position);
    const Band row = rowOf(position);
    const double x = column == Band::Low ? rect.minX() : column == Band::Middle ? rect.midX() : rect.maxX();
    const double y = row == Band::Low ? rect.minY() : row == Band::Middle ? rect.midY() : rect.maxY();
    return {x, y};
}

Point IFLayerWatermark::unitPointInBoundsForPoint(const Point& point) const
{
    const Rect& b = m_outerBoundsRect;
    // Bounds without extent (before the owner's first answer) place everything in the middle.
    const double ux = hasExtent(b.size.width) ? (point.x - b.origin.x) / b.size.width : 0.5;
    const double uy = hasExtent(b.size.height) ? (point.y - b.origin.y) / b.size.height : 0.5;
    return {std::isfinite(ux) ? ux : 0.5, std::isfinite(uy) ? uy : 0.5};
}

quint64 IFLayerWatermark::anchorForRect(const Rect& rect) const
{
    const Point u = unitPointInBoundsForPoint(rect.center());
    // A centre at 0.8, 0.5 of the bounds gives 1 + 2 + 3 * 1 = 6, the right column of the middle
    // row. Both bands are 0 to 2, so the result stays within 1 to 9.
    return quint64(1 + unitBand(u.x) + 3 * unitBand(u.y));
}

int IFLayerWatermark::handleFromAnchor(quint64 position) const
{
    if (position < 1 || position > 9)
        return SelectionMarker::kGrabNone;
    if (rotation() != 0)
        return SelectionMarker::kGrabCenter;
    static constexpr int handles[] = {SelectionMarker::kGrabBottomLeft, SelectionMarker::kGrabBottom,
                                      SelectionMarker::kGrabBottomRight, SelectionMarker::kGrabLeft,
                                      SelectionMarker::kGrabCenter, SelectionMarker::kGrabRight,
                                      SelectionMarker::kGrabTopLeft, SelectionMarker::kGrabTop,
                                      SelectionMarker::kGrabTopRight};
    return handles[position - 1];
}

Point IFLayerWatermark::pointFromPoint(const Point& point, double degrees, double unitDistance) const
{
    // The distance is a fraction of the mean side, so it grows and shrinks with the bounds: 0.1 in
    // bounds of 1000 by 600 is 80 pixels. Bearing 0 points up and 90 to the right.
    const double d = unitDistance * boundsMeanSide();
    const double r = degrees * kRadiansPerDegree;
    return {point.x + std::sin(r) * d, point.y + std::cos(r) * d};
}

double IFLayerWatermark::angleBetweenPoint1(const Point& a, const Point& b)
{
    // Gives the bearing of a as seen from b, in radians, in the sense pointFromPoint() uses. For a
    // 10 right of and 10 below b, t is 45 degrees and the result 90 + 45 = 135.
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    // The components are cut to whole pixels for the angle, as the stored bearing always was.
    auto whole = [](double v) { return std::isfinite(v) ? std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)) : 0.0; };
    const double t = std::atan2(std::fabs(whole(dy)), std::fabs(whole(dx)));
    // The signs come from the uncut differences, so a shift of less than a pixel to the left still
    // picks the left half.
    const bool negativeX = std::signbit(dx);
    const bool negativeY = std::signbit(dy);
    if (!negativeX && !negativeY)
        return std::numbers::pi / 2 - t;
    if (negativeX && negativeY)
        return 3 * std::numbers::pi / 2 - t;
    if (negativeY)
        return std::numbers::pi / 2 + t;
    return 3 * std::numbers::pi / 2 + t;
}

double IFLayerWatermark::distanceBetweenPoint1(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// ---------------------------------------------------------------------------------------------
// Frame

void IFLayerWatermark::updateLayerFrameWithSize(const Size& size)
{
    // Taken before the size changes, since the far edge to be kept is the old one. With the right
    // column, x 700 and width 200, a new width of 260 puts x at 900 - 260 = 640; the middle column
    // moves by -30 instead and the left one stays.
    const Rect old = layerFrame();
    setLayerSize(size);
    Point origin = layerFrame().origin;
    switch (columnOf(m_anchorPosition)) {
    case Band::Middle: origin.x += std::round((old.size.width - size.width) * 0.5); break;
    case Band::High: origin.x = old.maxX() - size.width; break;
    default: break;
    }
    switch (rowOf(m_anchorPosition)) {
    case Band::Middle: origin.y += std::round((old.size.height - size.height) * 0.5); break;
    case Band::High: origin.y = old.maxY() - size.height; break;
    default: break;
    }
    setLayerOrigin(origin);
}

void IFLayerWatermark::updateLayerFrameForNewImage()
{
    const gfx::Image& image = cgImage();
    updateLayerFrameWithSize(Size(image.width(), image.height()));
    // A mirrored tile layer that has a content size keeps it; any other takes the size of the new
    // picture.
    if (!(imageScaleType() == kScaleMirroredTile && contentSize() != Size()))
        setContentSize(Size(double(float(image.width())), double(float(image.height()))));
    fitImageInContentSize();
}

// ---------------------------------------------------------------------------------------------
// The canvas

void IFLayerWatermark::setMarkerAnchors(SelectionMarker& marker)
{
    const int handle = handleFromAnchor(anchorForRect(layerTranslatedFrame()));
    marker.setAnchorHandle(layerRotation() != 0 ? int(SelectionMarker::kGrabCenter) : handle);
    marker.setAnchorPosition(handle);
}

void IFLayerWatermark::refillGuides()
{
    std::shared_ptr<IFSelectionGuides> guides = selectionGuides();
    if (!guides) {
        guides = std::make_shared<IFSelectionGuides>();
        setSelectionGuides(guides);
    }
    guides->removeAllGuides();
    guides->addGuidesForRect(m_outerBoundsRect, true);
}

SelectionMarker* IFLayerWatermark::selectionMarkerWithView(IFCanvasView& view)
{
    if (cgImage().isNull())
        return nullptr;
    updateOuterBoundsRect();
    SelectionMarker* marker = selectionMarker();
    if (!marker) {
        std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Rect);
        if (!made)
            return nullptr;
        setSelectionMarker(std::move(made));
        marker = selectionMarker();
        marker->setStrokeColor(gfx::Color::rgb(0.255, 0.549, 0.898, 1.0));
        marker->setSelectedRect(layerTranslatedFrame());
        marker->setHideHUDOnMouseUp(false);
        marker->setCanSelect(false);
        marker->setCanMove(true);
        marker->setCanResize(true);
        if (auto* turning = dynamic_cast<SelectionMarkerRect*>(marker))
            turning->setCanRotate(true);
        marker->setAngle(layerRotation());
        marker->setKeepAspectRatio(true);
        const gfx::Image& image = cgImage();
        marker->setAspectRatio(double(float(image.width()) / float(image.height())));
        marker->setContentSize(contentSize());
        marker->setMaximumSize(Size(image.width(), image.height()));
        setMarkerAnchors(*marker);
        marker->setOuterBoundsRect(m_outerBoundsRect);
    } else {
        // An existing marker gets new bounds and a new rectangle; its angle, aspect ratio and size
        // limit are not set again here.
        marker->setOuterBoundsRect(m_outerBoundsRect);
        marker->setSelectedRect(layerTranslatedFrame());
    }
    refillGuides();
    marker->setSelectionGuides(selectionGuides());
    return marker;
}

void IFLayerWatermark::selectionMarkerChanged(SelectionMarker* marker)
{
    IFLayerImage::selectionMarkerChanged(marker);
    if (const auto* turning = dynamic_cast<const SelectionMarkerRect*>(marker))
        setLayerRotation(turning->angle());
    const bool turned = layerRotation() != 0;
    const Rect frame = layerFrame();
    // With bounds of 1000 by 800 at 0, 0 and an unturned frame of 200 by 100 at 770, 680, the cell
    // is 9, p1 is 1000, 800 and p2 is 970, 780. The bearing is about 236 degrees, the distance
    // 36.06 / 900, about 0.04, and the offset 30, 20.
    const quint64 cell = anchorForRect(frame);
    m_anchorPosition = cell;
    m_anchorFramePosition = turned ? kAnchorCentre : cell;
    Q_EMIT anchorPositionChanged();

    const Point p1 = pointForAnchor(m_anchorPosition, m_outerBoundsRect);
    const Point p2 = turned ? frame.center() : pointForAnchor(m_anchorPosition, frame);
    m_anchorAngle = angleBetweenPoint1(p2, p1) * kDegreesPerRadian;
    const double mean = boundsMeanSide();
    m_anchorUnitDistance = mean != 0 ? distanceBetweenPoint1(p1, p2) / mean : 0;
    if (SelectionMarker* own = selectionMarker())
        setMarkerAnchors(*own);
    // Both forms are recorded and the mode is left as it was, so originForAnchor() can find this
    // place again from either one, in angle mode to within the whole-pixel cut of the bearing.
    setOffset(Point(columnOf(cell) == Band::High ? p1.x - p2.x : p2.x - p1.x,
                    rowOf(cell) == Band::High ? p1.y - p2.y : p2.y - p1.y));
}

// ---------------------------------------------------------------------------------------------
// Attributes

const std::vector<IFAttributeKey<IFLayerWatermark>>& IFLayerWatermark::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    using Layer = IFLayerWatermark;
    using Absent = IFAttributeAbsent;
    using Written = std::optional<QVariant>;
    // Read after the image layer's keys; the anchor's grid position before the frame's, which may
    // differ from it.
    static const std::vector<IFAttributeKey<Layer>> table = {
        {kLayerAnchorBoundsIndex, Kind::Integer, [](const Layer& l) -> Written { return integer(qint64(l.m_anchorBoundsIndex)); },
         0, [](Layer& l, const QVariant* v, const QVariantMap&) { l.m_anchorBoundsIndex = quint64(v->toLongLong()); },
         Absent::Unchanged},
        {kLayerAnchorPosition, Kind::Integer, [](const Layer& l) -> Written { return integer(qint64(l.m_anchorPosition)); }, 1,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             l.m_anchorPosition = quint64(v->toLongLong());
             // The frame position follows the anchor here, so the frame's own key has to be read
             // later or its value would be overwritten.
             l.m_anchorFramePosition = l.m_anchorPosition;
         },
         Absent::Unchanged},
        {kLayerAnchorFramePosition, Kind::Integer,
         [](const Layer& l) -> Written { return integer(qint64(l.m_anchorFramePosition)); }, 2,
         // Absent: what the anchor's key left (the anchor itself when that key was there).
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             // Called with null when the key is absent, which is why v is tested here and not in
             // the other rows.
             if (v)
                 l.m_anchorFramePosition = quint64(v->toLongLong());
         },
         Absent::Reader},
        {kLayerAnchorAngle, Kind::Real, [](const Layer& l) -> Written { return real(l.m_anchorAngle); }, 3,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.m_anchorAngle = double(v->toFloat()); }, Absent::Unchanged},
        {kLayerAnchorUnitDistance, Kind::Real, [](const Layer& l) -> Written { return real(l.m_anchorUnitDistance); }, 3,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.m_anchorUnitDistance = double(v->toFloat()); },
         Absent::Unchanged},
        // Written last; absent means angle mode, so older dictionaries keep their bearing.
        {kLayerAnchorUseOffset, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_useAnchorOffset); }, 5,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.m_useAnchorOffset = v->toBool(); }, Absent::Fixed, false},
        {kLayerAnchorOffset, Kind::String,
         [](const Layer& l) -> Written { return QVariant(foundation::toString(l.m_anchorOffset)); }, 4,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             const Point offset = foundation::pointFromString(v->toString());
             // One bad coordinate drops the whole offset, so a broken string cannot send the layer
             // to a NaN position.
             l.m_anchorOffset = std::isfinite(offset.x) && std::isfinite(offset.y) ? offset : Point();
         },
         Absent::Fixed, foundation::toString(Point())},
    };
    return table;
}

QVariantMap IFLayerWatermark::layerAttributes() const
{
    QVariantMap attributes = IFLayerImage::layerAttributes();
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

void IFLayerWatermark::setLayerAttributes(const QVariantMap& attributes)
{
    IFLayerImage::setLayerAttributes(attributes);
    setSuppressLayerChanges(true);
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    // Places the layer from the loaded anchor against the bounds the owner gives now, so the
    // origin follows bounds that changed since saving. It has to come after the table, whose rows
    // just fill in fields, and it runs while changes are still suppressed.
    updateLayerOrigin();
    setSuppressLayerChanges(false);
}
