/*
 * Applies a blur around an elliptical focus area and keeps that ellipse in step with its marker on
 * the canvas. The stored centre, radii, angle and feather are converted separately for the marker,
 * in content pixels, and for the filter, in scaled pixels counted from the photo's corner. Marker
 * edits return through selectionMarkerChanged(), which reverses the centre's conversion.
 */
#include "IFCenterFocus.h"

#include "VorudOdaziv.h"

#include "CenterFocusFilter.h"
#include "SelectionDefocus.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

IFCenterFocus::IFCenterFocus(VorudOdaziv* engine) : IFPhotoEffect(engine, 0.5, 50, 1.0)
{
    setVorudOdaziv(engine);
}

IFCenterFocus::~IFCenterFocus() = default;

Point IFCenterFocus::contentCenter() const
{
    const Rect b = photoBounds();
    // For a photo of 800 by 600 at (100, 50), the fraction (0.5, 0.5) gives (500, 350).
    return Point(b.origin.x + b.size.width * m_center.x, b.origin.y + b.size.height * m_center.y);
}

void IFCenterFocus::updateEndPoints()
{
    // The cast gives null when there is no marker or one of another kind. Angle, radii and feather
    // are not refreshed here.
    if (auto* marker = dynamic_cast<SelectionDefocus*>(selectionMarker())) {
        marker->setContentSize(engineContentSize());
        marker->setCenter(contentCenter());
    }
}

IFCenterFocus::EllipseInputs IFCenterFocus::ellipseInputsAtScale(double s) const
{
    const Rect b = photoBounds();
    // The photo's origin is left out, unlike in contentCenter(). At scale 0.5 an 800 by 600 photo
    // centred at (0.5, 0.5) gives (200, 150), and a radius of 200 becomes 100. The angle is
    // converted to radians but not scaled.
    return {Point(m_center.x * b.size.width * s, m_center.y * b.size.height * s),
            Size(m_radii.width * s, m_radii.height * s), m_angle * kRadiansPerDegree, m_transitionWidth * s};
}

ci::Image IFCenterFocus::ciImageFromCIImage(const ci::Image& image, double s)
{
    // The filter is built on first use and kept. Registration has to come first because the filter
    // is looked up by name.
    if (!m_centerFocusFilter) {
        CenterFocusFilter::registerFilter();
        m_centerFocusFilter = ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(CenterFocusFilter::kFilterName));
    }
    const EllipseInputs ellipse = ellipseInputsAtScale(s);
    return applyEffectChain(m_centerFocusFilter.get(), image, s, [&](ci::Filter& f) {
        f.setValue(ellipse.center, QStringLiteral("inputCenter"));
        f.setValue(ci::Vector{ellipse.radii.width, ellipse.radii.height}, QStringLiteral("inputRadii"));
        // Angle and feather pass through float, so the filter receives them at single precision.
        f.setValue(double(float(ellipse.angle)), QStringLiteral("inputAngle"));
        f.setValue(double(float(ellipse.transition)), QStringLiteral("inputTransition"));
    });
}

SelectionMarker* IFCenterFocus::selectionMarkerWithView(IFCanvasView& view)
{
    // An existing marker is returned as it stands; the values below are set just once, on a new
    // one.
    if (SelectionMarker* marker = selectionMarker())
        return marker;
    auto* marker = dynamic_cast<SelectionDefocus*>(makeSelectionMarker(view, SelectionMarkerKind::Defocus));
    if (!marker)
        return selectionMarker();
    marker->setSelectedRect(photoBounds());
    marker->setHideHUDOnMouseUp(false);
    marker->setCanResize(true);
    marker->setContentSize(engineContentSize());
    marker->setCenter(contentCenter());
    // The marker takes the angle in degrees, as stored; the radians are for the filter.
    marker->setAngle(m_angle);
    marker->setFeather(m_transitionWidth);
    marker->setFocusRadii(m_radii);
    return marker;
}

void IFCenterFocus::selectionMarkerChanged(SelectionMarker* marker)
{
    auto* ellipse = dynamic_cast<SelectionDefocus*>(marker);
    if (!ellipse)
        return;
    m_angle = ellipse->angle();
    Q_EMIT angleChanged();
    m_radii = ellipse->focusRadii();
    const Rect b = photoBounds();
    const Point m = ellipse->center();
    // The inverse of contentCenter(): x = 700 in a photo 800 wide starting at 100 gives 0.75. An
    // empty photo rectangle would mean dividing by zero, so the old centre is kept. Nothing limits
    // the fraction to 0..1.
    if (b.size.width > 0 && b.size.height > 0)
        m_center = Point((m.x - b.origin.x) / b.size.width, (m.y - b.origin.y) / b.size.height);
    // The setter runs last so that anything it triggers finds the new angle, radii and centre
    // already stored.
    setTransitionWidth(ellipse->feather());
}

const std::vector<IFAttributeKey<IFCenterFocus>>& IFCenterFocus::attributeTable()
{
    using C = IFCenterFocus;
    // Centre, radii and the no-blur distance are bound to their fields, while angle, blur radius
    // and feather go through the base class setters.
    static const std::vector<IFAttributeKey<C>> table = {
        enabledRow<C>(kIFAttributeCenterFocusEnabled),
        geometryRow<C>(kIFAttributeCenterFocusCenter, &C::m_center, foundation::pointFromString),
        geometryRow<C>(kIFAttributeCenterFocusRadii, &C::m_radii, foundation::sizeFromString),
        realRow<C>(kIFAttributeCenterFocustAngle, &IFPhotoEffect::angle, &IFPhotoEffect::setAngle),
        realRow<C>(kIFAttributeCenterFocusBlurRadius, &IFPhotoEffect::blurRadius, &IFPhotoEffect::setBlurRadius),
        realRow<C>(kIFAttributeCenterFocusTransitionWidth, &IFPhotoEffect::transitionWidth, &IFPhotoEffect::setTransitionWidth),
        storedRealRow<C>(kIFAttributeCenterFocusNoBlurWidth, &C::m_noBlurDistance),
    };
    return table;
}

QVariantMap IFCenterFocus::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFCenterFocus::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    // The table writes the centre straight into its field, so a visible marker would stay at the
    // old place without this call.
    updateEndPoints();
}
