/*
 * Lets an image layer's picture serve as an alpha mask, a grey clip mask, a stencil filled with a
 * tint colour, or a texture recoloured with that tint. The setters keep the switches and the
 * colour and report a change; finalFilter reads them and appends the matching filters to the end
 * of the image layer's own chain. The clip mask takes no part in that wiring and works through the
 * layer's colour space instead. Attributes are handled by the image layer first and then by the
 * table here, an order the stored inversion depends on.
 */
#include "IFLayerImageMask.h"

#include "IFFilterMaking.h"
#include "IFLayerClassRegistry.h"

#include <QStringList>

#include <cmath>

using foundation::Rect;
using foundation::Size;

namespace {

// Constructed during static initialisation, which enters the factory under the class name without
// any explicit call.
const IFLayerClassRegistry::Registration registration("IFLayerImageMask", [](const Size& contentSize) {
    return std::make_unique<IFLayerImageMask>(contentSize);
});

const QString kInputImage = QStringLiteral("inputImage");
const QString kInputColor = QStringLiteral("inputColor");

}  // namespace

// The filters are made once and rewired by finalFilter. Each may be null, so they are tested
// before use.
IFLayerImageMask::IFLayerImageMask(const Size& contentSize)
    : IFLayerImage(contentSize),
      m_grayColorSpace(gfx::ColorSpace::deviceGray()),
      m_ciMaskToAlphaFilter(ifFilterWithDefaults("CIMaskToAlpha")),
      m_ciTintColorFilter(ifFilterWithDefaults("CIConstantColorGenerator")),
      m_ciClearColorFilter(ifFilterWithDefaults("CIConstantColorGenerator")),
      m_ciBlendWithMask(ifFilterWithDefaults("CIBlendWithMask")),
      m_ciTintColorMonochrome(ifFilterWithDefaults("CIColorMonochrome")),
      m_ciBlendCrop(ifFilterWithDefaults("CICrop"))
{
    if (m_ciClearColorFilter) {
        // The clear colour never changes, so its input is set only here.
        m_ciClearColorFilter->setValue(ci::Color(0, 0, 0, 0), kInputColor);
        if (m_ciBlendWithMask)
            m_ciBlendWithMask->setValue(m_ciClearColorFilter->outputImage(), QStringLiteral("inputBackgroundImage"));
    }
}

IFLayerImageMask::~IFLayerImageMask() = default;

void IFLayerImageMask::setImageMask(bool on)
{
    m_isImageMask = on;
    layerImageFilterChanged();
}

void IFLayerImageMask::setIsClipMask(bool on)
{
    // Without this check a second switch-on would remember the grey space as the original one, and
    // switching off could no longer restore the layer's own.
    if (on == m_outputGrayScaleMask)
        return;
    if (on) {
        m_originalColorSpace = colorSpace();
        setColorSpace(m_grayColorSpace);
    } else if (!m_originalColorSpace.isNull()) {
        setColorSpace(m_originalColorSpace);
        // A null space means that nothing is remembered.
        m_originalColorSpace = gfx::ColorSpace();
    }
    m_outputGrayScaleMask = on;
    layerChanged();
}

void IFLayerImageMask::setTintImageMask(bool on)
{
    // The inversion below is a toggle, so repeating the same value must not reach it.
    if (on == m_tintImageMask)
        return;
    m_tintImageMask = on;
    // The dark parts of a dark-on-light picture take the tint; switching off restores it.
    setInvertColor(!invertColor());
    layerImageFilterChanged();
}

void IFLayerImageMask::setTintImageTexture(bool on)
{
    if (on == m_tintImageTexture)
        return;
    m_tintImageTexture = on;
    layerImageFilterChanged();
}

QColor IFLayerImageMask::tintColor() const
{
    return QColor::fromRgbF(float(m_tintColor.red()), float(m_tintColor.green()), float(m_tintColor.blue()),
                            float(m_tintColor.alpha()));
}

void IFLayerImageMask::setTintColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    m_tintColor = ci::Color(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
    markThumbnailsDirty();
    layerImageFilterChanged();
}

// Gives the tinted result a finite size: the layer frame in output pixels, rounded up, at the
// origin of the picture's extent. A frame of 33.4 x 20 at output scale 1.5 gives 50.1 x 30, hence
// 51 x 30. Narrowing to float before the ceiling drops tiny double errors that would otherwise add
// a pixel.
Rect IFLayerImageMask::tintCropRectangle(const Rect& extent) const
{
    const double o = outputScale() > 0 ? outputScale() : 1.0;
    const Size frame = layerFrame().size;
    // A null or infinite extent has no usable origin, so the crop then starts at 0, 0.
    const Rect whole = extent.isNull() || extent.isInfinite() ? Rect() : extent;
    return Rect(whole.origin.x, whole.origin.y, double(std::ceil(float(frame.width * o))),
                double(std::ceil(float(frame.height * o))));
}

// Each step takes the output of the one before and moves f to the new end of the chain. The
// returned filter still belongs to the layer, and the next call rewires the same objects.
ci::Filter* IFLayerImageMask::finalFilter()
{
    ci::Filter* f = IFLayerImage::finalFilter();
    if (!f)
        return nullptr;
    // Read before f moves on, so the crop origin comes from the adjusted picture and not from a
    // mask or tint step.
    const Rect extent = f->outputImage().extent();
    if (m_isImageMask && m_ciMaskToAlphaFilter) {
        m_ciMaskToAlphaFilter->setValue(f->outputImage(), kInputImage);
        f = m_ciMaskToAlphaFilter.get();
    }
    // The picture becomes the blend's mask: light areas show the tint, dark ones the clear
    // background. Both colour generators are infinite in extent, so the blend needs the crop. With
    // both tint switches on, this branch wins over the texture.
    if (m_tintImageMask && m_ciTintColorFilter && m_ciClearColorFilter && m_ciBlendWithMask && m_ciBlendCrop) {
        m_ciTintColorFilter->setValue(m_tintColor, kInputColor);
        m_ciBlendWithMask->setValue(m_ciTintColorFilter->outputImage(), kInputImage);
        m_ciBlendWithMask->setValue(m_ciClearColorFilter->outputImage(), QStringLiteral("inputBackgroundImage"));
        m_ciBlendWithMask->setValue(f->outputImage(), QStringLiteral("inputMaskImage"));
        m_ciBlendCrop->setValue(m_ciBlendWithMask->outputImage(), kInputImage);
        m_ciBlendCrop->setValue(tintCropRectangle(extent), QStringLiteral("inputRectangle"));
        f = m_ciBlendCrop.get();
    } else if (m_tintImageTexture && m_ciTintColorMonochrome && m_ciBlendCrop) {
        m_ciTintColorMonochrome->setValue(m_tintColor, kInputColor);
        m_ciTintColorMonochrome->setValue(f->outputImage(), kInputImage);
        m_ciBlendCrop->setValue(m_ciTintColorMonochrome->outputImage(), kInputImage);
        m_ciBlendCrop->setValue(tintCropRectangle(extent), QStringLiteral("inputRectangle"));
        f = m_ciBlendCrop.get();
    }
    return f;
}

// Writes red, green, blue and alpha with up to seven significant digits; opaque red becomes "1 0 0
// 1". QString::number ignores the locale, so the decimal sign is always a point.
QString IFLayerImageMask::stringFromColor(const ci::Color& c)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::number(c.red(), 'g', 7), QString::number(c.green(), 'g', 7), QString::number(c.blue(), 'g', 7),
             QString::number(c.alpha(), 'g', 7));
}

// Accepts any run of white space between components. Missing colour components become 0 and a
// missing alpha 1, so "0.5 0.25" gives 0.5, 0.25, 0, 1 and an empty text opaque black. Text that
// is not a number counts as 0.
ci::Color IFLayerImageMask::colorFromString(const QString& text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto component = [&parts](int index, double absent) {
        return index < parts.size() ? parts[index].toDouble() : absent;
    };
    return ci::Color(component(0, 0), component(1, 0), component(2, 0), component(3, 1));
}

const std::vector<IFAttributeKey<IFLayerImageMask>>& IFLayerImageMask::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    using Layer = IFLayerImageMask;
    using Absent = IFAttributeAbsent;
    using Written = std::optional<QVariant>;
    // The readers dereference the value unchecked, so they must not be called for an absent key.
    static const std::vector<IFAttributeKey<Layer>> table = {
        {kLayerMaskToAlpha, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_isImageMask); }, 10,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setImageMask(v->toBool()); }, Absent::Unchanged},
        {kLayerIsClipMask, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_outputGrayScaleMask); }, 11,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setIsClipMask(v->toBool()); }, Absent::Unchanged},
        {kLayerTintMask, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_tintImageMask); }, 12,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setTintImageMask(v->toBool()); }, Absent::Unchanged},
        {kLayerTintImageTexture, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_tintImageTexture); },
         13, [](Layer& l, const QVariant* v, const QVariantMap&) { l.setTintImageTexture(v->toBool()); },
         Absent::Unchanged},
        {kLayerTintColor, Kind::String, [](const Layer& l) -> Written { return QVariant(stringFromColor(l.m_tintColor)); },
         14,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             // Goes through the setter, so loading a colour also marks the thumbnails stale and
             // reports the filter change.
             const ci::Color c = colorFromString(v->toString());
             l.setTintColor(QColor::fromRgbF(float(c.red()), float(c.green()), float(c.blue()), float(c.alpha())));
         },
         Absent::Unchanged},
        // While the tint mask is on the inversion is stored negated. It is read last, after the
        // tint mask has settled, and set outright: flipping it with the tint mask alone would
        // leave a layer whose tint mask was already on with the inversion inverted.
        {IFLayerImage::kLayerInvertColor, Kind::Boolean,
         [](const Layer& l) -> Written {
             // With the tint mask off no value is given here, and the image layer's own entry
             // stands.
             if (!l.m_tintImageMask)
                 return std::nullopt;
             // With the tint mask on, an inversion of true is stored as false; reading negates it
             // back to true.
             return boolean(!l.invertColor());
         },
         20,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             const bool stored = v->toBool();
             l.setInvertColor(l.m_tintImageMask ? !stored : stored);
         },
         Absent::Unchanged},
    };
    return table;
}

QVariantMap IFLayerImageMask::layerAttributes() const
{
    // The base map must come first, because insert overwrites keys already present.
    QVariantMap attributes = IFLayerImage::layerAttributes();
    // Replaces the image layer's inversion while the tint mask is on.
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

void IFLayerImageMask::setLayerAttributes(const QVariantMap& attributes)
{
    // Must run before the table, whose inversion entry has the last word.
    IFLayerImage::setLayerAttributes(attributes);
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}
