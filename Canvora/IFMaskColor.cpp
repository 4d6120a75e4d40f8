/*
 * Turns a picked colour and a hue window into coverage of the layer's picture. The colour and
 * window are plain fields, filled from a stored dictionary, the setters or the canvas dial.
 * maskFilterOutput copies them into the filter at each rendering, so a change only has to store
 * its value and announce it. Opacity is not part of that filter's work and goes through a second
 * one when it is below 1.
 */
#include "IFMaskColor.h"

#include "IFColorMaskFilter.h"
#include "IFFilterMaking.h"
#include "IFImagePixelColor.h"
#include "IFMaskClassRegistry.h"
#include "IFThresholdMarker.h"
#include "foundation/ColorDictionary.h"

#include <QColor>

namespace {

const IFMaskClassRegistry::Registration registration("IFMaskColor", [] { return std::make_unique<IFMaskColor>(); });

std::unique_ptr<ci::Filter> colorMaskFilter()
{
    // The filter is looked up by name, so it has to be registered before the next line asks for
    // it.
    IFColorMaskFilter::registerFilter();
    return ifFilterWithDefaults(IFColorMaskFilter::kFilterName);
}

}  // namespace

IFMaskColor::IFMaskColor()
    : IFPictureMask(0), m_hueColor(initialHueColor()), m_colorMaskFilter(colorMaskFilter()),
      m_opacityFilter(ifFilterWithDefaults("CIColorMatrix"))
{
}

IFMaskColor::~IFMaskColor() = default;

gfx::Color IFMaskColor::initialHueColor()
{
    // Qt takes hue as a fraction of a full turn, so 200/255 is about 0.784, or 282 degrees: a
    // muted violet of roughly red 0.43, green 0.25, blue 0.5.
    const QColor rgb = QColor::fromHsvF(200.0f / 255.0f, 0.5f, 0.5f);
    return gfx::Color(gfx::ColorSpace::genericRGB(), {rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0});
}

const std::vector<IFAttributeKey<IFMaskColor>>& IFMaskColor::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    static const std::vector<IFAttributeKey<IFMaskColor>> table = {
        {kLayerMaskHueColor, Kind::Color,
         [](const IFMaskColor& m) {
             // Going through hueCIColor writes three components whatever the colour had: a grey of
             // 0.4 is saved as 0.4, 0.4, 0.4 and is read back as device RGB.
             const ci::Color c = m.hueCIColor();
             return std::optional(QVariant(foundation::colorDictionary(c.red(), c.green(), c.blue(), m.m_hueColor.alpha())));
         },
         0,
         [](IFMaskColor& m, const QVariant* v, const QVariantMap&) {
             double r = 0, g = 0, b = 0, a = 0;
             if (foundation::colorFromDictionary(v->toMap(), r, g, b, a))
                 m.m_hueColor = gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
         },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskHueVariance, Kind::Real, [](const IFMaskColor& m) { return std::optional(real(m.m_hueVariance)); }, 0,
         [](IFMaskColor& m, const QVariant* v, const QVariantMap&) { m.m_hueVariance = v->toDouble(); },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskFeather, Kind::Real, [](const IFMaskColor& m) { return std::optional(real(m.feather())); }, 0,
         [](IFMaskColor& m, const QVariant* v, const QVariantMap&) { m.storeFeather(v->toDouble()); },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFMaskColor::maskAttributes() const
{
    return maskAttributesWithTable(attributeTable(), *this);
}

void IFMaskColor::setMaskAttributes(const QVariantMap& attributes)
{
    setMaskAttributesWithTable(attributeTable(), *this, attributes);
}

void IFMaskColor::setHueColor(const gfx::Color& color)
{
    m_hueColor = color;
    maskChanged();
}

void IFMaskColor::setHueVariance(double degrees)
{
    // Stored as given; the 30 degree maximum comes in only through the dial.
    m_hueVariance = degrees;
    maskChanged();
}

ci::Color IFMaskColor::hueCIColor() const
{
    const std::vector<double>& c = m_hueColor.components();
    // A colour with no components counts as opaque black, which also keeps the c[0] below in
    // range.
    if (c.empty())
        return ci::Color(0, 0, 0, 1);
    if (c.size() < 4)  // fewer than three colour components besides alpha
        return ci::Color(c[0], c[0], c[0], m_hueColor.alpha());
    return ci::Color(c[0], c[1], c[2], m_hueColor.alpha());
}

ci::Image IFMaskColor::maskFilterOutput(const ci::Image& source, const ci::Color& maskColor)
{
    if (!m_colorMaskFilter)
        return {};
    m_colorMaskFilter->setValue(source, QStringLiteral("inputImage"));
    m_colorMaskFilter->setValue(hueCIColor(), QStringLiteral("inputHueColor"));
    m_colorMaskFilter->setValue(double(float(m_hueVariance)), QStringLiteral("inputHueVariance"));
    m_colorMaskFilter->setValue(maskColor, QStringLiteral("inputMaskColor"));
    const ci::Image covered = m_colorMaskFilter->outputImage();
    // The cube covers fully; the dial's opacity is applied after it, as on the other kinds.
    if (covered.isNull() || maskColor.alpha() >= 1 || !m_opacityFilter)
        return covered;
    // The output alpha is the pixel's dot product with inputAVector, so full coverage at opacity
    // 0.4 gives alpha 0.4.
    m_opacityFilter->setValue(covered, QStringLiteral("inputImage"));
    m_opacityFilter->setValue(ci::Vector{0, 0, 0, maskColor.alpha()}, QStringLiteral("inputAVector"));
    return m_opacityFilter->outputImage();
}

void IFMaskColor::selectionMarkerChanged(SelectionMarker* marker)
{
    if (const auto* dial = dynamic_cast<const IFThresholdMarker*>(marker)) {
        // A dial at 0.5 gives 15 degrees either side. The fields are written directly because
        // setHueVariance and setHueColor would each announce a change; here one announcement
        // follows when everything is stored.
        m_hueVariance = kMaximumHueVariance * dial->threshold();
        const ci::Image picture = layerPicture();
        // Without a picture, or when no colour is found under the centre, the earlier colour stays
        // while window and opacity still follow the dial.
        if (!picture.isNull())
            if (std::optional<gfx::Color> picked = IFImagePixelColor::colorAtPoint(picture, dial->center()))
                m_hueColor = *picked;
        setOpacityFromMarker(dial->opacity());
    }
    maskChanged();
}
