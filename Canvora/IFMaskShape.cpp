/*
 * Produces a rectangle or ellipse mask by loading the geometry held here into one of two kernel
 * filters and returning that filter's image. The geometry arrives from the user, when
 * selectionMarkerChanged copies it out of the marker, or from a saved dictionary, through a table
 * with one row for each key. The shape number decides which filter is fed, which keys are written
 * and which kind of marker is made. The fields stay at scale 1; the scale is applied only on the
 * way into the filter.
 */
#include "IFMaskShape.h"

#include "IFEllipseMarker.h"
#include "IFEllipticalMaskFilter.h"
#include "IFFilterMaking.h"
#include "IFMaskClassRegistry.h"
#include "IFPinnedMarker.h"
#include "IFRectangularMaskFilter.h"
#include "IFRounding.h"

#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The stack looks up this name, read from a saved mask's dictionary, to make the object before
// handing it its keys.
const IFMaskClassRegistry::Registration registration("IFMaskShape", [] { return std::make_unique<IFMaskShape>(); });

// Any number but 0 is treated as an ellipse, so a stored shape of 7 is drawn, labelled and saved
// with the ellipse's keys.
bool isRectangle(const IFMaskShape& m)
{
    return m.shape() == IFMaskShape::kShapeRectangle;
}

// A key written only for one kind of shape.
template <typename Value>
std::function<std::optional<QVariant>(const IFMaskShape&)> writtenFor(bool rectangle, Value value)
{
    // The shape is tested when a mask is written, not when the table is built, because one table
    // serves masks of both shapes.
    return [rectangle, value](const IFMaskShape& m) -> std::optional<QVariant> {
        if (isRectangle(m) != rectangle)
            return std::nullopt;
        return value(m);
    };
}

// The class is registered before the filter is asked for, since a lookup by name needs the name to
// be known. outputImageWithScale allows for a null result.
std::unique_ptr<ci::Filter> maskFilter(void (*registerClass)(), const char* name)
{
    registerClass();
    return ifFilterWithDefaults(name);
}

}  // namespace

IFMaskShape::IFMaskShape()
    : m_rectangularMaskFilter(maskFilter(IFRectangularMaskFilter::registerFilter, IFRectangularMaskFilter::kFilterName)),
      m_ellipticalMaskFilter(maskFilter(IFEllipticalMaskFilter::registerFilter, IFEllipticalMaskFilter::kFilterName))
{
}

IFMaskShape::~IFMaskShape() = default;

const std::vector<IFAttributeKey<IFMaskShape>>& IFMaskShape::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    // Built once, at the first call, and shared by all masks, so the rows take the mask as an
    // argument and capture none. Shape and feather are read through their setters, as a new shape
    // must give up its marker and a feather must be rounded; the other fields are assigned
    // directly.
    static const std::vector<IFAttributeKey<IFMaskShape>> table = {
        {kLayerMaskShape, Kind::Integer, [](const IFMaskShape& m) { return std::optional(integer(m.m_shape)); }, 0,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) { m.setShape(int(v->toLongLong())); },
         IFAttributeAbsent::Unchanged},
        // An empty rectangle is ignored and the old one stays.
        {kLayerMaskCropRect, Kind::String,
         writtenFor(true, [](const IFMaskShape& m) { return QVariant(foundation::toString(m.m_cropRect)); }), 1,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) {
             const Rect rect = foundation::rectFromString(v->toString());
             if (!rect.isEmpty())
                 m.m_cropRect = rect;
         },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskCenter, Kind::String,
         writtenFor(false, [](const IFMaskShape& m) { return QVariant(foundation::toString(m.m_center)); }), 1,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) { m.m_center = foundation::pointFromString(v->toString()); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskAngle, Kind::Real, writtenFor(false, [](const IFMaskShape& m) { return real(m.m_angle); }), 1,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) { m.m_angle = v->toDouble(); }, IFAttributeAbsent::Fixed,
         0.0},
        {kLayerMaskRadii, Kind::String,
         writtenFor(false, [](const IFMaskShape& m) { return QVariant(foundation::toString(m.m_radii)); }), 1,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) { m.m_radii = foundation::sizeFromString(v->toString()); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskFeather, Kind::Real, [](const IFMaskShape& m) { return std::optional(real(m.m_feather)); }, 1,
         [](IFMaskShape& m, const QVariant* v, const QVariantMap&) { m.setFeather(v->toDouble()); },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

// Writing and reading go through the same table, so a row added there serves both directions.
QVariantMap IFMaskShape::maskAttributes() const
{
    return maskAttributesWithTable(attributeTable(), *this);
}

void IFMaskShape::setMaskAttributes(const QVariantMap& attributes)
{
    setMaskAttributesWithTable(attributeTable(), *this, attributes);
}

QString IFMaskShape::label() const
{
    return isRectangle(*this) ? QStringLiteral("Rectangular Mask") : QStringLiteral("Circular Mask");
}

void IFMaskShape::setShape(int shape)
{
    // Setting the shape it already has keeps the marker, and with it the user's selection on the
    // canvas.
    if (shape == m_shape)
        return;
    m_shape = shape;
    // selectionMarkerWithView hands back an existing marker without checking its kind, so a marker
    // made for the old shape has to go here. The geometry fields are kept.
    setSelectionMarker(nullptr);
}

void IFMaskShape::setFeather(double feather)
{
    m_feather = ifrounding::roundedTo(feather, 1);
    // Announced even when the rounded value equals the old one.
    maskChanged();
}

ci::Image IFMaskShape::outputImageWithScale(double scale)
{
    setOutputScale(scale);
    // The brush grey follows the paint mode alone; the kernel applies the invert flag.
    const double grey = paintOut() ? 0.0 : 1.0;
    ci::Filter* filter = nullptr;
    if (isRectangle(*this)) {
        filter = m_rectangularMaskFilter.get();
        if (filter) {
            const Rect& r = m_cropRect;
            // At scale 0.5 a rectangle at (100, 40) of 200 by 80 goes in as (50, 20) of 100 by 40.
            filter->setValue(Rect(r.origin.x * scale, r.origin.y * scale, r.size.width * scale, r.size.height * scale),
                             QStringLiteral("inputRectangle"));
        }
    } else {
        filter = m_ellipticalMaskFilter.get();
        if (filter) {
            filter->setValue(Point(m_center.x * scale, m_center.y * scale), QStringLiteral("inputCenter"));
            // Degrees become radians, 90 giving about 1.5708. The angle is not multiplied by the
            // scale, since a turn is the same at any size.
            filter->setValue(double(float(m_angle * std::numbers::pi / 180)), QStringLiteral("inputAngle"));
            filter->setValue(ci::Vector{m_radii.width * scale, m_radii.height * scale}, QStringLiteral("inputRadii"));
        }
    }
    if (!filter)
        return {};
    // The feather shrinks with the picture, 25 at scale 0.5 being 12.5, so a preview's edge looks
    // as soft as the full-size one.
    filter->setValue(double(float(m_feather * scale)), QStringLiteral("inputFeather"));
    filter->setValue(ci::Color(grey, grey, grey, opacity()), QStringLiteral("inputBrushColor"));
    filter->setValue(double(float(opacity())), QStringLiteral("inputOpacity"));
    filter->setValue(invertMask() ? 1.0 : 0.0, QStringLiteral("inputInvertMask"));
    return filter->outputImage();
}

SelectionMarker* IFMaskShape::selectionMarkerWithView(IFCanvasView& view)
{
    const Point translation = layerTranslation();
    if (SelectionMarker* marker = selectionMarker()) {
        // The layer may have moved since the marker was made, so its translation is set again at
        // each call.
        marker->setOriginTranslation(translation);
        if (!isRectangle(*this)) {
            if (auto* ellipse = dynamic_cast<IFEllipseMarker*>(marker))
                ellipse->setCenter(m_center);
        } else {
            marker->setSelectedRect(m_cropRect);
        }
        return marker;
    }
    std::unique_ptr<SelectionMarker> made =
        view.cropMarkerForView(isRectangle(*this) ? SelectionMarkerKind::Shape : SelectionMarkerKind::Defocus);
    // Nothing has been stored yet, so the next call asks the view again.
    if (!made)
        return nullptr;
    // The plain pointer is taken before the move, which leaves made empty.
    SelectionMarker* marker = made.get();
    setSelectionMarker(std::move(made));
    // A new marker gets no geometry: the user's first drag draws the shape.
    marker->setCanSelect(true);
    if (auto* pinned = dynamic_cast<IFPinnedMarker*>(marker))
        pinned->setSelectionObject(this);
    marker->setOriginTranslation(translation);
    return marker;
}

void IFMaskShape::selectionMarkerChanged(SelectionMarker* marker)
{
    // Without a marker there is nothing to read, so the geometry stays and only the change is
    // announced.
    if (!marker) {
        maskChanged();
        return;
    }
    m_cropRect = marker->selectedRect();
    if (const auto* ellipse = dynamic_cast<const IFEllipseMarker*>(marker)) {
        m_center = ellipse->center();
        m_angle = ellipse->angle();
        m_radii = ellipse->focusRadii();
        // This must stay last in the branch: setFeather announces a change, and a listener that
        // redraws at once already finds the new centre, angle and radii.
        setFeather(ellipse->feather());
    } else if (m_cropRect.isEmpty()) {
        // An empty selection on a marker that is not an ellipse stands for the whole layer. A
        // frame of 800 by 600 gives (0, 0, 800, 600); the frame's own origin is left out because
        // the geometry is relative to the layer. The marker gets the same rectangle, so that both
        // agree.
        const Rect frame = layerFrame();
        m_cropRect = Rect(0, 0, frame.size.width, frame.size.height);
        marker->setSelectedRect(m_cropRect);
    }
    maskChanged();
}
