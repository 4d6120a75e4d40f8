/*
 * Covers the bright or the dark part of the layer's picture through one filter. Mode and threshold
 * are plain fields handed to the filter at each rendering, while feather and opacity are kept by
 * the base classes. The canvas dial and the mask each hold threshold and opacity: a new dial takes
 * the threshold from the mask, and selectionMarkerChanged carries both values back.
 */
#include "IFMaskLuminance.h"

#include "IFFilterMaking.h"
#include "IFLuminanceMaskFilter.h"
#include "IFMaskClassRegistry.h"
#include "IFRounding.h"
#include "IFThresholdMarker.h"

namespace {

const IFMaskClassRegistry::Registration registration("IFMaskLuminance", [] { return std::make_unique<IFMaskLuminance>(); });

std::unique_ptr<ci::Filter> luminanceFilter()
{
    // Registration comes first because the filter is then created by its name.
    IFLuminanceMaskFilter::registerFilter();
    return ifFilterWithDefaults(IFLuminanceMaskFilter::kFilterName);
}

}  // namespace

IFMaskLuminance::IFMaskLuminance() : IFPictureMask(kDefaultFeather), m_luminanceMaskFilter(luminanceFilter())
{
}

IFMaskLuminance::~IFMaskLuminance() = default;

const std::vector<IFAttributeKey<IFMaskLuminance>>& IFMaskLuminance::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    // A missing mode reads as highlights, and so does any text other than "MaskShadows". A missing
    // threshold or feather leaves the present value, and a stored threshold is taken without the
    // rounding of setThreshold.
    static const std::vector<IFAttributeKey<IFMaskLuminance>> table = {
        {kLayerMaskMode, Kind::String,
         [](const IFMaskLuminance& m) {
             return std::optional(QVariant(QString::fromLatin1(m.m_maskShadows ? kMaskShadows : kMaskHighlights)));
         },
         0, [](IFMaskLuminance& m, const QVariant* v, const QVariantMap&) { m.m_maskShadows = v->toString() == QLatin1String(kMaskShadows); },
         IFAttributeAbsent::Fixed, QString::fromLatin1(kMaskHighlights)},
        {kLayerMaskThreshold, Kind::Real, [](const IFMaskLuminance& m) { return std::optional(real(m.m_threshold)); }, 0,
         [](IFMaskLuminance& m, const QVariant* v, const QVariantMap&) { m.m_threshold = v->toDouble(); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskFeather, Kind::Real, [](const IFMaskLuminance& m) { return std::optional(real(m.feather())); }, 0,
         [](IFMaskLuminance& m, const QVariant* v, const QVariantMap&) { m.storeFeather(v->toDouble()); },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFMaskLuminance::maskAttributes() const
{
    return maskAttributesWithTable(attributeTable(), *this);
}

void IFMaskLuminance::setMaskAttributes(const QVariantMap& attributes)
{
    setMaskAttributesWithTable(attributeTable(), *this, attributes);
}

QString IFMaskLuminance::label() const
{
    return m_maskShadows ? QStringLiteral("Mask Shadows") : QStringLiteral("Mask Highlights");
}

void IFMaskLuminance::setThreshold(double threshold)
{
    // 0.847 is stored as 0.85.
    m_threshold = ifrounding::roundedToHundredths(threshold);
    maskChanged();
}

void IFMaskLuminance::setOpacity(double opacity)
{
    // The base runs first so that the dial is given the opacity the mask now holds, read back
    // through opacity(), not the raw argument.
    IFPictureMask::setOpacity(opacity);
    if (auto* dial = dynamic_cast<IFThresholdMarker*>(selectionMarker()))
        dial->setOpacity(this->opacity());
}

ci::Image IFMaskLuminance::maskFilterOutput(const ci::Image& source, const ci::Color& maskColor)
{
    if (!m_luminanceMaskFilter)
        return {};
    m_luminanceMaskFilter->setValue(source, QStringLiteral("inputImage"));
    m_luminanceMaskFilter->setValue(m_maskShadows ? 1.0 : 0.0, QStringLiteral("inputMaskShadows"));
    // The threshold passes through single precision, so 0.85 reaches the filter as about
    // 0.85000002.
    m_luminanceMaskFilter->setValue(double(float(m_threshold)), QStringLiteral("inputThreshold"));
    m_luminanceMaskFilter->setValue(maskColor, QStringLiteral("inputMaskColor"));
    return m_luminanceMaskFilter->outputImage();
}

void IFMaskLuminance::setUpNewDial(IFThresholdMarker& dial)
{
    dial.setThreshold(m_threshold);
}

void IFMaskLuminance::selectionMarkerChanged(SelectionMarker* marker)
{
    if (const auto* dial = dynamic_cast<const IFThresholdMarker*>(marker)) {
        // Written directly, not through setThreshold, so a dial at 0.847 keeps that value and the
        // one announcement comes after the opacity is stored too.
        m_threshold = dial->threshold();
        setOpacityFromMarker(dial->opacity());
    }
    maskChanged();
}
