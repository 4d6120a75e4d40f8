/*
 * Keeps a tilted sharp band as fractions of the content and converts it two ways: into pixel
 * inputs for the tilt-shift filter and into an on-screen marker whose drags come back as
 * fractions. The centre, angle and widths are the source values, while the two line points are
 * derived from them by placeBandLine. A new centre therefore moves the filter's line only once
 * updateEndPoints or selectionMarkerChanged has placed the points again. Each conversion asks the
 * engine for its current content size, so the same fractions follow the frame when it is laid out
 * anew.
 */
#include "IFFakeMiniature.h"

#include "VorudOdaziv.h"

#include "FakeMiniatureFilter.h"
#include "SelectionTiltShift.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
// Angles are stored in degrees, while the trigonometric functions take radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

IFFakeMiniature::IFFakeMiniature(VorudOdaziv* engine) : IFPhotoEffect(engine, 0.5, 0.25, 1.0)
{
    setVorudOdaziv(engine);
}

IFFakeMiniature::~IFFakeMiniature() = default;

double IFFakeMiniature::pixelsAcrossBand(double fraction) const
{
    // The direction across the band is (sin a, cos a); a pixel step along it covers this many
    // content fractions.
    const Size k = engineContentSize();
    // Without a content size there is no scale to convert by, and the division below would fail,
    // so the length is 0.
    if (k.width <= 0 || k.height <= 0)
        return 0;
    const double a = m_angle * kRadiansPerDegree;
    // The result depends on the angle when the content is not square. For content of 1000 by 500,
    // a pixel across a band at angle 0 covers 1/500, so 0.0125 is 6.25 pixels; at 90 degrees it
    // covers 1/1000, so the same fraction is 12.5 pixels.
    const double perPixel = std::hypot(std::sin(a) / k.width, std::cos(a) / k.height);
    return perPixel > 0 ? fraction / perPixel : 0;
}

// Undoes pixelsAcrossBand, but only while m_angle is the same for both calls. At angle 0 and a
// content height of 500, 50 pixels give 0.1.
double IFFakeMiniature::fractionAcrossBand(double pixels) const
{
    const Size k = engineContentSize();
    if (k.width <= 0 || k.height <= 0)
        return 0;
    const double a = m_angle * kRadiansPerDegree;
    return std::hypot(pixels * std::sin(a) / k.width, pixels * std::cos(a) / k.height);
}

Point IFFakeMiniature::contentCenter() const
{
    const Size k = engineContentSize();
    return Point(m_center.x * k.width, m_center.y * k.height);
}

// Takes q in content pixels and reads m_angle, so a new angle must be stored before the call. With
// an empty content size the earlier points stay.
void IFFakeMiniature::placeBandLine(const Point& q)
{
    const Size k = engineContentSize();
    if (k.width <= 0 || k.height <= 0)
        return;
    const double a = m_angle * kRadiansPerDegree;
    // One pixel either side of the centre on the line; at angle 0 the line is horizontal.
    m_p1 = Point((q.x + std::sin(270 * kRadiansPerDegree + a)) / k.width, (q.y + std::cos(270 * kRadiansPerDegree + a)) / k.height);
    // This step is (cos a, -sin a), at right angles to the direction in which the widths are
    // measured, so the points give the filter the line's tilt as well as its place.
    m_p2 = Point((q.x + std::sin(90 * kRadiansPerDegree + a)) / k.width, (q.y + std::cos(90 * kRadiansPerDegree + a)) / k.height);
}

void IFFakeMiniature::updateEndPoints()
{
    // The cast gives null when no marker exists yet, and the line is then placed without one.
    if (auto* marker = dynamic_cast<SelectionTiltShift*>(selectionMarker())) {
        marker->setContentSize(engineContentSize());
        marker->setCenter(contentCenter());
    }
    placeBandLine(contentCenter());
}

IFFakeMiniature::BandInputs IFFakeMiniature::bandInputsAtScale(double s) const
{
    const Size k = engineContentSize();
    const Point o = photoBounds().origin;
    // The stored points are fractions of the whole content, but the filter sees only the photo.
    // With content 1000 by 500, the photo's origin at (50, 50) and scale 0.5, a point at (499,
    // 250) becomes (224.5, 100).
    auto toPhoto = [&](const Point& p) { return Point((p.x * k.width - o.x) * s, (p.y * k.height - o.y) * s); };
    return {toPhoto(m_p1), toPhoto(m_p2), pixelsAcrossBand(m_noBlurDistance) * s, pixelsAcrossBand(m_transitionWidth) * s};
}

ci::Image IFFakeMiniature::ciImageFromCIImage(const ci::Image& image, double s)
{
    // The filter is made on first use and kept for later renders; its class must be registered
    // before it can be found by name.
    if (!m_fakeMiniatureFilter) {
        FakeMiniatureFilter::registerFilter();
        m_fakeMiniatureFilter = ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(FakeMiniatureFilter::kFilterName));
    }
    const BandInputs band = bandInputsAtScale(s);
    return applyEffectChain(m_fakeMiniatureFilter.get(), image, s, [&](ci::Filter& f) {
        f.setValue(band.point1, QStringLiteral("inputPoint1"));
        f.setValue(band.point2, QStringLiteral("inputPoint2"));
        // The widths are rounded to single precision before they are handed over.
        f.setValue(double(float(band.transitionWidth)), QStringLiteral("inputTransitionWidth"));
        f.setValue(double(float(band.noBlurDistance)), QStringLiteral("inputNoBlurDistance"));
        f.setValue(QVariant(m_showMask), QStringLiteral("inputShowMask"));
    });
}

SelectionMarker* IFFakeMiniature::selectionMarkerWithView(IFCanvasView& view)
{
    if (SelectionMarker* marker = selectionMarker())
        return marker;
    auto* marker = dynamic_cast<SelectionTiltShift*>(makeSelectionMarker(view, SelectionMarkerKind::TiltShift));
    // A marker of another class gets none of the settings below; the caller receives whatever
    // marker the effect holds.
    if (!marker)
        return selectionMarker();
    marker->setSelectedRect(photoBounds());
    marker->setHideHUDOnMouseUp(false);
    marker->setCanResize(true);
    marker->setContentSize(engineContentSize());
    // The marker shows the effect's own band, so the first drag keeps it.
    marker->setUpperFocusStart(pixelsAcrossBand(m_noBlurDistance) / 2);
    marker->setTransitionWidth(pixelsAcrossBand(m_transitionWidth));
    marker->setCenter(contentCenter());
    marker->setAngle(m_angle);
    return marker;
}

void IFFakeMiniature::selectionMarkerChanged(SelectionMarker* marker)
{
    auto* band = dynamic_cast<SelectionTiltShift*>(marker);
    const Size k = engineContentSize();
    if (!band || k.width <= 0 || k.height <= 0)
        return;
    const Point m = band->center();
    // The angle goes first, because placeBandLine and fractionAcrossBand below both convert with
    // m_angle; with the old angle the widths would come out wrong on content that is not square.
    m_angle = band->angle();
    Q_EMIT angleChanged();
    m_center = Point(m.x / k.width, m.y / k.height);
    placeBandLine(m);
    m_transitionWidth = fractionAcrossBand(band->transitionWidth());
    Q_EMIT transitionWidthChanged();
    // The marker measures from the centre to one edge of the sharp band, while the stored value
    // spans both edges, hence the doubling here and the halving when the marker is made.
    m_noBlurDistance = 2 * fractionAcrossBand(band->upperFocusStart());
    changed();
}

const std::vector<IFAttributeKey<IFFakeMiniature>>& IFFakeMiniature::attributeTable()
{
    using M = IFFakeMiniature;
    // Built once and shared by all effects: the rows name members, not an object, and serve both
    // reading and writing.
    static const std::vector<IFAttributeKey<M>> table = {
        enabledRow<M>(kIFAttributeTiltShiftEnabled),
        geometryRow<M>(kIFAttributeTiltShiftCenter, &M::m_center, foundation::pointFromString),
        realRow<M>(kIFAttributeTiltShiftAngle, &IFPhotoEffect::angle, &IFPhotoEffect::setAngle),
        realRow<M>(kIFAttributeTiltShiftBlurRadius, &IFPhotoEffect::blurRadius, &IFPhotoEffect::setBlurRadius),
        realRow<M>(kIFAttributeTiltShiftTransitionWidth, &IFPhotoEffect::transitionWidth, &IFPhotoEffect::setTransitionWidth),
        storedRealRow<M>(kIFAttributeTiltShiftNoBlurWidth, &M::m_noBlurDistance),
    };
    return table;
}

QVariantMap IFFakeMiniature::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFFakeMiniature::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    // The centre row writes its field directly, so the line points are stale until they are
    // derived again here.
    updateEndPoints();
}
