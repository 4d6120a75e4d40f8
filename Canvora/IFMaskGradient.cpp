/*
 * Draws a linear ramp between two points, then either blurs it or crops it to the content. The
 * points come from a stored dictionary, from setMaskCenterWithFeather or from the canvas marker,
 * and are scaled only when rendering. While a marker exists, it and the mask each hold a copy of
 * the line: selectionMarkerWithView writes the mask's points into the marker, and
 * selectionMarkerChanged and the flip action read them back. Rendering uses the mask's copy alone.
 */
#include "IFMaskGradient.h"

#include "IFFilterMaking.h"
#include "IFGradientMarker.h"
#include "IFMaskClassRegistry.h"
#include "IFRounding.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

const IFMaskClassRegistry::Registration registration("IFMaskGradient", [] { return std::make_unique<IFMaskGradient>(); });

// The result is never empty, so both points are written even when they lie at the origin.
std::optional<QVariant> pointString(const Point& p)
{
    return QVariant(foundation::toString(p));
}

}  // namespace

IFMaskGradient::IFMaskGradient()
    : m_linearGradientFilter(ifFilterWithDefaults("CILinearGradient")),
      m_blurFilter(ifFilterWithDefaults("CIGaussianBlur")),
      m_cropFilter(ifFilterWithDefaults("CICrop"))
{
    // These are starting values: outputImageWithScale sets the colours again at each rendering,
    // and the radius before each blur. A filter that could not be made stays null and is tested
    // before use.
    if (m_linearGradientFilter) {
        m_linearGradientFilter->setValue(ci::Color(1, 1, 1, opacity()), QStringLiteral("inputColor0"));
        m_linearGradientFilter->setValue(ci::Color(0, 0, 0, 0), QStringLiteral("inputColor1"));
    }
    if (m_blurFilter)
        m_blurFilter->setValue(kDefaultBlurRadius, QStringLiteral("inputRadius"));
}

IFMaskGradient::~IFMaskGradient() = default;

const std::vector<IFAttributeKey<IFMaskGradient>>& IFMaskGradient::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    // The feather row reads through setFeather, so a stored 12.4 becomes 12 and a change is
    // announced while the dictionary is still being read. The points are taken as stored, without
    // rounding.
    static const std::vector<IFAttributeKey<IFMaskGradient>> table = {
        {kLayerMaskStartPoint, Kind::String, [](const IFMaskGradient& m) { return pointString(m.m_startPoint); }, 0,
         [](IFMaskGradient& m, const QVariant* v, const QVariantMap&) { m.m_startPoint = foundation::pointFromString(v->toString()); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskEndPoint, Kind::String, [](const IFMaskGradient& m) { return pointString(m.m_endPoint); }, 0,
         [](IFMaskGradient& m, const QVariant* v, const QVariantMap&) { m.m_endPoint = foundation::pointFromString(v->toString()); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskFeather, Kind::Real, [](const IFMaskGradient& m) { return std::optional(real(m.m_blurRadius)); }, 0,
         [](IFMaskGradient& m, const QVariant* v, const QVariantMap&) { m.setFeather(v->toDouble()); },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFMaskGradient::maskAttributes() const
{
    return maskAttributesWithTable(attributeTable(), *this);
}

void IFMaskGradient::setMaskAttributes(const QVariantMap& attributes)
{
    setMaskAttributesWithTable(attributeTable(), *this, attributes);
}

void IFMaskGradient::setMaskCenterWithFeather(const Point& unitPoint, double fraction)
{
    const double width = contentSize().width;
    const double height = contentSize().height;
    const double x = std::round(width * unitPoint.x);
    const double y = std::round(height * unitPoint.y);
    // For content of 400 by 300, unit point (0.5, 0.5) and fraction 0.1, the centre is (200, 150)
    // and half is 30. The line then runs from (200, 180) to (200, 120), a length of 60, just
    // enough for the default blur of 25 to apply.
    const double half = std::round(height * fraction);
    m_startPoint = Point(x, y + half);
    m_endPoint = Point(x, y - half);
    maskChanged();
}

double IFMaskGradient::gradientDistance() const
{
    return std::round(std::hypot(m_startPoint.x - m_endPoint.x, m_endPoint.y - m_startPoint.y));
}

void IFMaskGradient::setFeather(double feather)
{
    m_blurRadius = ifrounding::roundedTo(feather, 1);
    maskChanged();
}

ci::Image IFMaskGradient::outputImageWithScale(double scale)
{
    setOutputScale(scale);
    if (!m_linearGradientFilter)
        return {};
    const double grey = maskGrey();
    // The far end is the opposite grey at alpha 0, so the ramp fades without a grey fringe.
    const double farGrey = paintIn() ? 0.0 : 1.0;
    m_linearGradientFilter->setValue(ci::Color(grey, grey, grey, opacity()), QStringLiteral("inputColor0"));
    m_linearGradientFilter->setValue(ci::Color(farGrey, farGrey, farGrey, 0), QStringLiteral("inputColor1"));
    // The stored points are at scale 1, so (200, 180) becomes (100, 90) at scale 0.5. The blur
    // radius and crop rectangle below are scaled by the same factor to keep the picture in
    // proportion.
    m_linearGradientFilter->setValue(Point(m_startPoint.x * scale, m_startPoint.y * scale), QStringLiteral("inputPoint0"));
    m_linearGradientFilter->setValue(Point(m_endPoint.x * scale, m_endPoint.y * scale), QStringLiteral("inputPoint1"));
    const ci::Image ramp = m_linearGradientFilter->outputImage();

    // Distance and radius are both compared unscaled, so the choice between blurring and cropping
    // is the same at every scale. The blurred ramp is returned uncropped and, like the ramp
    // itself, has no bounds; only the other path cuts it to the content.
    if (!inLiveUpdate() && gradientDistance() > 2 * m_blurRadius && m_blurFilter) {
        m_blurFilter->setValue(ramp, QStringLiteral("inputImage"));
        m_blurFilter->setValue(double(float(m_blurRadius * scale)), QStringLiteral("inputRadius"));
        return m_blurFilter->outputImage();
    }
    if (!m_cropFilter)
        return ramp;
    m_cropFilter->setValue(ramp, QStringLiteral("inputImage"));
    m_cropFilter->setValue(Rect(0, 0, contentSize().width * scale, contentSize().height * scale), QStringLiteral("inputRectangle"));
    return m_cropFilter->outputImage();
}

SelectionMarker* IFMaskGradient::selectionMarkerWithView(IFCanvasView& view)
{
    const Point translation = layerTranslation();
    // An existing marker is reused and brought up to date, since the layer may have moved or the
    // points may have changed through the mask's own setters.
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setOriginTranslation(translation);
        if (auto* line = dynamic_cast<IFGradientMarker*>(marker)) {
            line->setStartPoint(m_startPoint);
            line->setEndPoint(m_endPoint);
        }
        marker->setOuterBoundsRect(layerVisibleFrame());
        return marker;
    }
    std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Gradient);
    if (!made)
        return nullptr;
    // The raw pointer is taken before the move, because made is empty afterwards. The mask keeps
    // the marker, so the caller gets a pointer it must not delete.
    SelectionMarker* marker = made.get();
    setSelectionMarker(std::move(made));
    auto* line = dynamic_cast<IFGradientMarker*>(marker);
    if (line)
        line->setSelectionObject(this);
    marker->setOriginTranslation(translation);
    // Both points at the origin stand for a line not yet drawn, as on a newly constructed mask.
    if (m_startPoint == Point() && m_endPoint == Point()) {
        // The user's first drag draws the line.
        marker->setCanSelect(true);
    } else if (line) {
        line->setStartPoint(m_startPoint);
        line->setEndPoint(m_endPoint);
    }
    marker->setContentSize(contentSize());
    marker->setOuterBoundsRect(layerVisibleFrame());
    return marker;
}

void IFMaskGradient::readPointsFromMarker(const SelectionMarker* marker)
{
    // With no marker, or one of another kind, the cast gives null and the points stay as they are.
    if (const auto* line = dynamic_cast<const IFGradientMarker*>(marker)) {
        m_startPoint = line->startPoint();
        m_endPoint = line->endPoint();
    }
}

void IFMaskGradient::selectionMarkerChanged(SelectionMarker* marker)
{
    // The points are copied before the announcement, so a listener that renders at once sees the
    // new line.
    readPointsFromMarker(marker);
    maskChanged();
}

void IFMaskGradient::swapEndPointsMenuAction()
{
    // With a marker, the exchange happens there and is read back, so both copies agree; swapping
    // only the mask's fields would be undone by the next read. Without one the fields are swapped,
    // and a marker made later starts from them.
    if (auto* line = dynamic_cast<IFGradientMarker*>(selectionMarker())) {
        line->swapEndPoints();
        readPointsFromMarker(selectionMarker());
    } else {
        std::swap(m_startPoint, m_endPoint);
    }
    maskChanged();
}

foundation::Menu IFMaskGradient::actionMenuForMask()
{
    foundation::Menu menu;
    menu.items.push_back(actionMenuItem(QStringLiteral("Flip Gradient"), kSwapEndPointsMenuAction));
    menu.items.push_back(foundation::MenuItem::separatorItem());
    menu.items.push_back(actionMenuItem(QStringLiteral("Invert Mask"), kInvertMaskAction));
    menu.items.push_back(enableMenuItem());
    return menu;
}

bool IFMaskGradient::performAction(const QString& action)
{
    if (action == QLatin1String(kSwapEndPointsMenuAction)) {
        swapEndPointsMenuAction();
        return true;
    }
    // Other actions, such as Invert Mask, are left to the base class, whose answer is passed on.
    return IFMask::performAction(action);
}
