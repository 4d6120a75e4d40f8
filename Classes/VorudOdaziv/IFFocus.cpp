/*
 * Blurs the photo outside either a straight band or an ellipse, chosen by the focus type, with one
 * centre, angle and transition width serving both shapes. The centre is a fraction of the photo
 * rectangle, and lengths are fractions of the content's diagonal. Rendering scales these to pixels
 * for the matching filter; the marker receives them in content pixels and hands its changes back
 * through selectionMarkerChanged. The band's line points are kept in photo pixels, so they must be
 * placed again whenever the layout, centre or angle changes.
 */
#include "IFFocus.h"

#include "VorudOdaziv.h"

#include "CenterFocusFilter.h"
#include "FakeMiniatureFilter.h"
#include "SelectionDefocus.h"
#include "SelectionTiltShift.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
// Used for the band's direction and for the ellipse filter's angle, which is passed in radians
// although m_angle is in degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

IFFocus::IFFocus(VorudOdaziv* engine) : IFPhotoEffect(engine, 0.25, 0.05, kLiveBlurFactor)
{
    setVorudOdaziv(engine);
}

IFFocus::~IFFocus() = default;

void IFFocus::setEnabled(bool enabled)
{
    // Setting the same state again sends no signal and reports no change.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    // The line is placed again before the change is reported, so a redraw that follows works with
    // points for the current layout.
    updateEndPoints();
    changed();
}

void IFFocus::setFocusType(qulonglong type)
{
    if (type == m_focusType)
        return;
    m_focusType = type;
    // A marker fits one shape only, so the old one goes and selectionMarkerWithView makes the
    // right kind when next asked.
    dropSelectionMarker();
    Q_EMIT focusTypeChanged();
    changed();
}

// The unit of the stored lengths. Unlike a measure across the band it does not depend on the
// angle, so turning the shape leaves its widths alone: content of 4000 by 3000 has a diagonal of
// 5000, and a transition of 0.05 is 250 pixels at any angle.
double IFFocus::contentDiagonal() const
{
    const Size k = engineContentSize();
    return std::hypot(k.width, k.height);
}

// Takes r in pixels from the photo's origin, not the content's, and leaves the points in that same
// space. It reads m_angle, which must already be current.
void IFFocus::placeBandLine(const Point& r)
{
    const Rect b = photoBounds();
    // For a photo of 900 by 600, l is 900; with the centre at (450, 300) and angle 0 the points
    // are (-450, 300) and (1350, 300). They may lie outside the photo, since they only define a
    // line.
    const double l = 1.5 * std::min(b.size.width, b.size.height);
    const double a = m_angle * kRadiansPerDegree;
    // At angle 0 the line is horizontal: p1 lies left of the centre, p2 right, each L away.
    m_p1 = Point(r.x + l * std::sin(270 * kRadiansPerDegree + a), r.y + l * std::cos(270 * kRadiansPerDegree + a));
    m_p2 = Point(r.x + l * std::sin(90 * kRadiansPerDegree + a), r.y + l * std::cos(90 * kRadiansPerDegree + a));
}

void IFFocus::updateEndPoints()
{
    const Rect b = photoBounds();
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setContentSize(engineContentSize());
        // The marker lives in content coordinates, so the photo's origin is added here but left
        // out for the band line below.
        const Point c(b.origin.x + b.size.width * m_center.x, b.origin.y + b.size.height * m_center.y);
        if (auto* band = dynamic_cast<SelectionTiltShift*>(marker))
            band->setCenter(c);
        else if (auto* ellipse = dynamic_cast<SelectionDefocus*>(marker))
            ellipse->setCenter(c);
    }
    placeBandLine(Point(b.size.width * m_center.x, b.size.height * m_center.y));
}

IFFocus::BandInputs IFFocus::bandInputsAtScale(double s) const
{
    const double d = contentDiagonal() * s;
    // The stored sharp distance runs from the centre to one edge, and the filter takes the full
    // width, hence the factor 2. With a diagonal of 5000 and scale 0.5, d is 2500, so a distance
    // of 0.01 gives 50 pixels. The points are already relative to the photo and need only the
    // scale.
    return {Point(m_p1.x * s, m_p1.y * s), Point(m_p2.x * s, m_p2.y * s), 2 * m_noBlurDistance * d, m_transitionWidth * d};
}

IFFocus::EllipseInputs IFFocus::ellipseInputsAtScale(double s) const
{
    const Rect b = photoBounds();
    const double d = contentDiagonal() * s;
    // The radii are rounded to whole pixels at the output scale, so a small preview can differ
    // slightly in proportion from the full render: 0.1001 of a diagonal of 5000 is 501 pixels at
    // scale 1 and 250 at scale 0.5.
    return {Point(m_center.x * b.size.width * s, m_center.y * b.size.height * s),
            Size(std::round(d * m_radii.width), std::round(d * m_radii.height)), m_angle * kRadiansPerDegree,
            d * m_transitionWidth};
}

ci::Image IFFocus::ciImageFromCIImage(const ci::Image& image, double s)
{
    // Every type other than the band is drawn as an ellipse, including a number read from stored
    // attributes that names neither. Each shape keeps its own filter, so switching back and forth
    // does not make them again.
    if (m_focusType == kFocusTypeBand) {
        if (!m_fakeMiniatureFilter) {
            FakeMiniatureFilter::registerFilter();
            m_fakeMiniatureFilter = ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(FakeMiniatureFilter::kFilterName));
        }
        const BandInputs band = bandInputsAtScale(s);
        return applyEffectChain(m_fakeMiniatureFilter.get(), image, s, [&](ci::Filter& f) {
            f.setValue(band.point1, QStringLiteral("inputPoint1"));
            f.setValue(band.point2, QStringLiteral("inputPoint2"));
            f.setValue(double(float(band.transitionWidth)), QStringLiteral("inputTransitionWidth"));
            // This is the full sharp width, already doubled by bandInputsAtScale.
            f.setValue(double(float(band.noBlurDistance)), QStringLiteral("inputNoBlurDistance"));
            f.setValue(QVariant(m_showMask), QStringLiteral("inputShowMask"));
        });
    }
    if (!m_centerFocusFilter) {
        CenterFocusFilter::registerFilter();
        m_centerFocusFilter = ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(CenterFocusFilter::kFilterName));
    }
    // The ellipse carries its angle as a number, whereas the band's angle reaches its filter
    // through the two line points.
    const EllipseInputs ellipse = ellipseInputsAtScale(s);
    return applyEffectChain(m_centerFocusFilter.get(), image, s, [&](ci::Filter& f) {
        f.setValue(ellipse.center, QStringLiteral("inputCenter"));
        f.setValue(ci::Vector{ellipse.radii.width, ellipse.radii.height}, QStringLiteral("inputRadii"));
        f.setValue(double(float(ellipse.angle)), QStringLiteral("inputAngle"));
        f.setValue(double(float(ellipse.transition)), QStringLiteral("inputTransition"));
    });
}

SelectionMarker* IFFocus::selectionMarkerWithView(IFCanvasView& view)
{
    // An existing marker is returned as it stands; setFocusType has already dropped it if the
    // shape changed.
    if (SelectionMarker* marker = selectionMarker())
        return marker;
    const bool band = m_focusType == kFocusTypeBand;
    SelectionMarker* marker = makeSelectionMarker(view, band ? SelectionMarkerKind::TiltShift : SelectionMarkerKind::Defocus);
    if (!marker)
        return nullptr;
    const Rect b = photoBounds();
    // Marker lengths are unscaled content pixels, so the diagonal is used here without an output
    // scale.
    const double d = contentDiagonal();
    const Point c(b.origin.x + b.size.width * m_center.x, b.origin.y + b.size.height * m_center.y);
    if (auto* tiltShift = dynamic_cast<SelectionTiltShift*>(marker)) {
        tiltShift->setSelectedRect(b);
        tiltShift->setHideHUDOnMouseUp(false);
        tiltShift->setCanResize(true);
        tiltShift->setContentSize(engineContentSize());
        // The focus start first: the marker derives its transition lines from both.
        tiltShift->setUpperFocusStart(m_noBlurDistance * d);
        tiltShift->setTransitionWidth(m_transitionWidth * d);
        tiltShift->setCenter(c);
        tiltShift->setAngle(m_angle);
    } else if (auto* defocus = dynamic_cast<SelectionDefocus*>(marker)) {
        defocus->setSelectedRect(b);
        defocus->setHideHUDOnMouseUp(false);
        defocus->setCanResize(true);
        defocus->setContentSize(engineContentSize());
        defocus->setCenter(c);
        defocus->setAngle(m_angle);
        // The ellipse's feather is the same stored length as the band's transition, so the
        // softness carries over when the type changes.
        defocus->setFeather(m_transitionWidth * d);
        defocus->setFocusRadii(Size(m_radii.width * d, m_radii.height * d));
    }
    return marker;
}

void IFFocus::selectionMarkerChanged(SelectionMarker* marker)
{
    const Rect b = photoBounds();
    const double d = contentDiagonal();
    auto* band = dynamic_cast<SelectionTiltShift*>(marker);
    auto* ellipse = dynamic_cast<SelectionDefocus*>(marker);
    // With neither kind of marker there is nothing to read, and the effect stays as it was.
    if (!band && !ellipse)
        return;
    const Point m = band ? band->center() : ellipse->center();
    // Stored before placeBandLine runs below, which would otherwise lay the line at the previous
    // angle.
    m_angle = band ? band->angle() : ellipse->angle();
    Q_EMIT angleChanged();
    // An empty photo rectangle cannot give a fraction, so the centre is kept. With the origin at
    // (50, 50) and a photo of 900 by 600, a marker at (500, 350) gives (0.5, 0.5).
    if (b.size.width > 0 && b.size.height > 0)
        m_center = Point((m.x - b.origin.x) / b.size.width, (m.y - b.origin.y) / b.size.height);
    // Done for the ellipse too, so the line is already in place if the type later becomes the
    // band.
    placeBandLine(Point(m.x - b.origin.x, m.y - b.origin.y));
    // A zero diagonal would make the divisions below meaningless, so the lengths keep their last
    // values.
    if (d > 0) {
        if (band) {
            m_transitionWidth = band->transitionWidth() / d;
            Q_EMIT transitionWidthChanged();
            m_noBlurDistance = band->upperFocusStart() / d;
        } else {
            m_radii = Size(ellipse->focusRadii().width / d, ellipse->focusRadii().height / d);
            setTransitionWidth(ellipse->feather() / d);
        }
    }
    changed();
}

const std::vector<IFAttributeKey<IFFocus>>& IFFocus::attributeTable()
{
    using F = IFFocus;
    // The type row goes through setFocusType, so loading a different type also drops the old
    // shape's marker. The centre, radii and sharp distance are written straight to their fields.
    static const std::vector<IFAttributeKey<F>> table = {
        enabledRow<F>(kIFAttributeFocusEnabled),
        {kIFAttributeFocusType, IFAttributeKind::Integer,
         [](const F& f) { return std::optional(IFAttributeValues::integer(qint64(f.m_focusType))); }, 0,
         [](F& f, const QVariant* v, const QVariantMap&) { f.setFocusType(qulonglong(v->toLongLong())); },
         IFAttributeAbsent::Unchanged},
        geometryRow<F>(kIFAttributeFocusCenter, &F::m_center, foundation::pointFromString),
        geometryRow<F>(kIFAttributeFocusRadii, &F::m_radii, foundation::sizeFromString),
        realRow<F>(kIFAttributeFocusAngle, &IFPhotoEffect::angle, &IFPhotoEffect::setAngle),
        realRow<F>(kIFAttributeFocusBlurRadius, &IFPhotoEffect::blurRadius, &IFPhotoEffect::setBlurRadius),
        realRow<F>(kIFAttributeFocusTransition, &IFPhotoEffect::transitionWidth, &IFPhotoEffect::setTransitionWidth),
        storedRealRow<F>(kIFAttributeFocusNoBlurWidth, &F::m_noBlurDistance),
    };
    return table;
}

QVariantMap IFFocus::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFFocus::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    // Run after all rows are applied, since the line depends on both the centre and the angle and
    // either may have changed.
    updateEndPoints();
}
