/*
 * Paints one colour over the whole content area, with masks limiting where it shows. A colour
 * change is stored, marks the picture and thumbnail dirty and is then reported; finalFilter feeds
 * the current colour, size and scale into a generator and a crop filter when a picture is wanted.
 * The colour travels through dictionaries as a string, which colorFromString checks before it
 * replaces the present one.
 */
#include "IFLayerFillColor.h"

#include "IFFilterMaking.h"
#include "IFLayerClassRegistry.h"
#include "IFLayerImageMask.h"

#include <QStringList>

#include <cmath>

using foundation::Rect;
using foundation::Size;

namespace {

const IFLayerClassRegistry::Registration registration("IFLayerFillColor", [](const Size& contentSize) {
    return std::make_unique<IFLayerFillColor>(contentSize);
});

}  // namespace

IFLayerFillColor::IFLayerFillColor(const Size& contentSize)
    : IFLayerMask(contentSize),
      m_ciFillColorFilter(ifFilterWithDefaults("CIConstantColorGenerator")),
      m_ciCropFilter(ifFilterWithDefaults("CICrop"))
{
    setOpacity(kDefaultOpacity);
    setBlendMode(kDefaultBlendMode);
    setLabel(QStringLiteral("Color Fill Layer"));
    maskStack().setContentSize(contentSize);
}

IFLayerFillColor::~IFLayerFillColor() = default;

QColor IFLayerFillColor::fillColor() const
{
    // QColor holds 16 bits for each component, so this may differ slightly from the stored colour;
    // ciFillColor gives the exact numbers.
    return QColor::fromRgbF(float(m_ciFillColor.red()), float(m_ciFillColor.green()), float(m_ciFillColor.blue()),
                            float(m_ciFillColor.alpha()));
}

void IFLayerFillColor::setFillColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    setCIFillColor(ci::Color(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()));
}

void IFLayerFillColor::setCIFillColor(const ci::Color& colour)
{
    m_ciFillColor = colour;
    // The dirty marks come before the signal and the report, so a listener that reads the layer at
    // once gets the new colour.
    markDirty();
    setThumbnailDirty(true);
    Q_EMIT thumbnailImageChanged();
    layerImageFilterChanged();
}

ci::Filter* IFLayerFillColor::finalFilter()
{
    if (!m_ciFillColorFilter || !m_ciCropFilter)
        return nullptr;
    // The picture is made at the render's scale, like every other kind's, so a reduced preview
    // gets a reduced fill rather than one of the full content size.
    const double s = outputScale() > 0 ? outputScale() : 1.0;
    const Size content = contentSize();
    m_ciFillColorFilter->setValue(m_ciFillColor, QStringLiteral("inputColor"));
    m_ciCropFilter->setValue(m_ciFillColorFilter->outputImage(), QStringLiteral("inputImage"));
    // The generator's picture has no bounds, and the crop gives it some: content of 800 x 600 at
    // output scale 0.5 yields 400 x 300.
    m_ciCropFilter->setValue(Rect(0, 0, content.width * s, content.height * s), QStringLiteral("inputRectangle"));
    return m_ciCropFilter.get();
}

void IFLayerFillColor::setContentSize(const Size& size)
{
    // The frame follows first, so the base's report finds it already covering the new content.
    setLayerSize(size);
    IFLayerMask::setContentSize(size);
}

QImage IFLayerFillColor::thumbnailImage()
{
    if (isThumbnailDirty())
        m_thumbnail = QImage();
    const Size content = contentSize();
    if (m_thumbnail.isNull() && std::isfinite(content.width) && std::isfinite(content.height) && content.width > 0) {
        // Content of 800 x 400 gives 400 * (128 / 800) = 64 rows.
        const double height = content.height * (kThumbnailWidth / content.width);
        if (height >= 1 && height <= kThumbnailWidth * 64) {
            m_thumbnail = QImage(kThumbnailWidth, int(std::lround(height)), QImage::Format_ARGB32_Premultiplied);
            m_thumbnail.fill(fillColor());
        }
    }
    setThumbnailDirty(false);
    return m_thumbnail;
}

std::optional<ci::Color> IFLayerFillColor::colorFromString(const QString& text)
{
    // Runs of blanks count as one separator. The check on the number of parts also keeps the loop
    // inside the four entries of c.
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    // Alpha starts at 1, so "1 0.5 0" is an opaque orange and "1 0.5" is refused.
    double c[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        c[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(c[i]))
            return std::nullopt;
    }
    return ci::Color(c[0], c[1], c[2], c[3]);
}

const std::vector<IFAttributeKey<IFLayerFillColor>>& IFLayerFillColor::attributeTable()
{
    using Layer = IFLayerFillColor;
    static const std::vector<IFAttributeKey<Layer>> table = {
        // A value that is no colour string changes nothing.
        {kLayerFillColor, IFAttributeKind::String,
         [](const Layer& l) -> std::optional<QVariant> { return QVariant(IFLayerImageMask::stringFromColor(l.m_ciFillColor)); },
         0,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             if (const std::optional<ci::Color> c = colorFromString(v->toString()))
                 l.setCIFillColor(*c);
         },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFLayerFillColor::layerAttributes() const
{
    QVariantMap attributes = IFLayerMask::layerAttributes();
    // The own key goes in last and would replace an equal one from the base.
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

void IFLayerFillColor::setLayerAttributes(const QVariantMap& attributes)
{
    // Reports are held back while the dictionary is read, so that a half-read layer is not
    // announced key by key.
    setSuppressLayerChanges(true);
    IFLayerMask::setLayerAttributes(attributes);
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    setSuppressLayerChanges(false);
}
