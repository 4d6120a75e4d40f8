#include "VorudOdaziv.h"

#include <QMenu>
#include <QMetaMethod>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "CGContextAdditions.h"
#include "IFDimensionManager.h"
#include "IFExportImageRecord.h"
#include "IFPreferencesSource.h"
#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"
#include "PropertyValues.h"
#include "ReflectionFilter.h"
#include "VorudOdazivKeys.h"
#include "ci/Filter.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "gfx/Context.h"

using foundation::Rect;
using foundation::Size;
using Key = VorudOdazivAttributeKey;

namespace {

// Rounds to 1/perUnit (100 for hundredths); dividing gives the double nearest the decimal.
double roundTo(double value, double perUnit)
{
    return std::round(value * perUnit) / perUnit;
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Keys whose changes change the image, so `imageChanged` is announced with them.
bool imageDependsOn(const char* name)
{
    static const QSet<QByteArray> keys = {
        "backgroundNSColor", "horizontalShift", "verticalShift", "orientation", "imageFitScaleTag",
        "scaleToFitInFrame", "unsharpMaskEnabled", "unsharpMaskIntensity", "unsharpMaskRadius", "drawFilmFrame",
        "filmFrameScale", "filmFrameColor", "blurBorder", "blurRadius", "desaturateBorder", "borderSaturation",
    };
    return keys.contains(QByteArray(name));
}

// Converts a stored value to the row's type; invalid when the value is absent or of the wrong type.
QVariant readValue(const Key& row, const QVariant& value)
{
    switch (row.type) {
    case Key::Type::Boolean:
        if (auto b = propertyvalues::toBool(value))
            return *b;
        return {};
    case Key::Type::Integer:
    case Key::Type::RealAsInteger:
        if (auto i = propertyvalues::toInteger(value))
            return *i;
        return {};
    case Key::Type::Real:
        if (auto r = propertyvalues::toReal(value))
            return *r;
        return {};
    case Key::Type::Color:
        if (value.typeId() == QMetaType::QVariantMap)
            return value;
        return {};
    }
    return {};
}

QVariant writtenValue(const Key& row, const QVariant& value)
{
    switch (row.type) {
    case Key::Type::Boolean:
        return value.toBool();
    case Key::Type::Integer:
        return value.toLongLong();
    case Key::Type::Real:
        return float(value.toDouble());
    case Key::Type::RealAsInteger:
        return float(value.toLongLong());
    case Key::Type::Color:
        return value;
    }
    return {};
}

std::unique_ptr<ci::Filter> filterWithDefaults(const char* name)
{
    auto filter = ci::Filter::filterWithName(QString::fromLatin1(name));
    if (filter)
        filter->setDefaults();
    return filter;
}

QVariant colorValue(const gfx::Color& color)
{
    if (auto dictionary = dictionaryWithCGColor(color))
        return *dictionary;
    return {};
}

}  // namespace

const std::vector<VorudOdazivAttributeKey>& VorudOdaziv::attributeKeys()
{
    using T = Key::Type;
    using A = Key::WhenAbsent;
    using E = VorudOdaziv;
    static const std::vector<Key> table = {
        {kIFAttributeOrientation, T::Integer, A::Unchanged, {},
         [](const E& e) { return QVariant(qint64(e.orientation())); },
         [](E& e, const QVariant& v) { e.setOrientation(quint64(v.toLongLong())); }},
        {kIFAttributeImageFormat, T::Integer, A::Fixed, qint64(FormatOriginal),
         [](const E& e) { return QVariant(qint64(e.outputImageFormat())); },
         [](E& e, const QVariant& v) { e.setOutputImageFormat(quint64(v.toLongLong())); }},
        {kIFAttributeScaleToFitInFrame, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.scaleToFitInFrame()); },
         [](E& e, const QVariant& v) { e.setScaleToFitInFrame(v.toBool()); }},
        {kIFAttributeImageScaleFit, T::RealAsInteger, A::Fixed, qint64(0),
         [](const E& e) { return QVariant(qint64(e.imageFitScaleTag())); },
         [](E& e, const QVariant& v) { e.setImageFitScaleTag(quint64(v.toLongLong())); }},
        // An absent factor applies 0, which the setter refuses: the current factor stays.
        {kIFAttributeImageScaleFactor, T::Real, A::Fixed, 0.0,
         [](const E& e) { return QVariant(e.scaleFactor()); },
         [](E& e, const QVariant& v) { e.setScaleFactor(v.toDouble()); }},
        {kIFAttributeFlipHorizontally, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.flipHorizontally()); },
         [](E& e, const QVariant& v) { e.setFlipHorizontally(v.toBool()); }},
        {kIFAttributeFlipVertically, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.flipVertically()); },
         [](E& e, const QVariant& v) { e.setFlipVertically(v.toBool()); }},
        {kIFAttributeImageUnsharpMaskEnabled, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.unsharpMaskEnabled()); },
         [](E& e, const QVariant& v) { e.setUnsharpMaskEnabled(v.toBool()); }},
        // The two unsharp-mask values are stored as read, without the setters' rounding.
        {kIFAttributeImageUnsharpMaskIntensity, T::Real, A::Fixed, 0.5,
         [](const E& e) { return QVariant(e.unsharpMaskIntensity()); },
         [](E& e, const QVariant& v) {
             e.m_unsharpMaskIntensity = v.toDouble();
             e.announce("unsharpMaskIntensity");
         }},
        {kIFAttributeImageUnsharpMaskRadius, T::Real, A::Fixed, 2.5,
         [](const E& e) { return QVariant(e.unsharpMaskRadius()); },
         [](E& e, const QVariant& v) {
             e.m_unsharpMaskRadius = v.toDouble();
             e.announce("unsharpMaskRadius");
         }},
        {kIFAttributeHorizontalShift, T::Real, A::Unchanged, {},
         [](const E& e) { return QVariant(e.horizontalShift()); },
         [](E& e, const QVariant& v) { e.setHorizontalShift(v.toDouble()); }},
        {kIFAttributeVerticalShift, T::Real, A::Unchanged, {},
         [](const E& e) { return QVariant(e.verticalShift()); },
         [](E& e, const QVariant& v) { e.setVerticalShift(v.toDouble()); }},
        {kIFAttributeBackgroundColor, T::Color, A::Unchanged, {},
         [](const E& e) { return colorValue(e.backgroundColor()); },
         [](E& e, const QVariant& v) { e.setBackgroundColor(CGColorCopyWithColorSpace(v.toMap(), e.m_imageColorSpace)); }},
        {kIFAttributeBlurBorder, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.blurBorder()); },
         [](E& e, const QVariant& v) { e.setBlurBorder(v.toBool()); }},
        {kIFAttributeBlurRadius, T::Real, A::Fixed, 0.0,
         [](const E& e) { return QVariant(e.blurRadius()); },
         [](E& e, const QVariant& v) {
             e.m_blurRadius = v.toDouble();
             e.announce("blurRadius");
         }},
        {kIFAttributeDesaturateBorder, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.desaturateBorder()); },
         [](E& e, const QVariant& v) { e.setDesaturateBorder(v.toBool()); }},
        // Stored, then held to 0…2; an absent key clamps the current value.
        {kIFAttributeBorderSaturation, T::Real, A::CurrentValue, {},
         [](const E& e) { return QVariant(e.borderSaturation()); },
         [](E& e, const QVariant& v) {
             e.m_borderSaturation = std::clamp(v.toDouble(), 0.0, 2.0);
             e.announce("borderSaturation");
         }},
        {kIFAttributeDrawFilmFrame, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.drawFilmFrame()); },
         [](E& e, const QVariant& v) { e.setDrawFilmFrame(v.toBool()); }},
        {kIFAttributeFilmFrameStyle, T::Integer, A::Unchanged, {},
         [](const E& e) { return QVariant(qint64(e.filmFrameStyle())); },
         [](E& e, const QVariant& v) { e.setFilmFrameStyle(quint64(v.toLongLong())); }},
        {kIFAttributeFilmFrameScale, T::Real, A::Fixed, 1.0,
         [](const E& e) { return QVariant(e.filmFrameScale()); },
         [](E& e, const QVariant& v) { e.setFilmFrameScale(v.toDouble()); }},
        {kIFAttributeFilmFrameColor, T::Color, A::Unchanged, {},
         [](const E& e) { return colorValue(e.filmFrameColor()); },
         [](E& e, const QVariant& v) { e.setFilmFrameColor(CGColorCopyWithColorSpace(v.toMap(), e.m_imageColorSpace)); }},
        {kIFAttributeFilmBackgroundColor, T::Color, A::Unchanged, {},
         [](const E& e) { return colorValue(e.filmBackgroundColor()); },
         [](E& e, const QVariant& v) {
             e.setFilmBackgroundColor(CGColorCopyWithColorSpace(v.toMap(), e.m_imageColorSpace));
         }},
        {kIFAttributeFrameOffset, T::Real, A::Fixed, 0.0,
         [](const E& e) { return QVariant(e.frameOffset()); },
         [](E& e, const QVariant& v) { e.setFrameOffset(v.toDouble()); }},
        {kIFAttributePhotoStack, T::Boolean, A::Fixed, false,
         [](const E& e) { return QVariant(e.drawPhotoStack()); },
         [](E& e, const QVariant& v) { e.setDrawPhotoStack(v.toBool()); }},
    };
    return table;
}

VorudOdaziv::VorudOdaziv(QObject* parent, const IFEngineChildFactory& children)
    : QObject(parent), m_children(children)
{
    m_imageColorSpace = CGColorSpaceCreateForDisplay();
    if (m_imageColorSpace.isNull())
        m_imageColorSpace = gfx::ColorSpace::deviceRGB();
    m_imageNSColorSpace = QColorSpace(QColorSpace::SRgb);

    if (const IFPreferencesSource* preferences = IFPreferencesSource::shared()) {
        if (preferences->keyExists(key(kUseSoftwareRendererPreference)))
            m_forceSoftwareRenderer = preferences->boolForKey(key(kUseSoftwareRendererPreference));
    }

    makeImageContext();

    m_backgroundColor = CGColorCreateWithRGBA(m_imageColorSpace, 1, 1, 1, 1);
    m_filmFrameColor = CGColorCreateWithRGBA(m_imageColorSpace, 0.75f, 0.34f, 0.25f, 1);
    m_filmBackgroundColor = CGColorCreateWithRGBA(m_imageColorSpace, 1, 1, 1, 1);

    if (auto border = m_children.makeBorder(*this))
        m_borderObjectArray.push_back(std::move(border));

    setOutputDimension(std::make_shared<Dimension>(1920, 1200));

    m_affineClampFilter = filterWithDefaults("CIAffineClamp");
    m_scaleTransformFilter = filterWithDefaults("CILanczosScaleTransform");
    m_cropImageFilter = filterWithDefaults("CICrop");
    m_sharpenImageFilter = filterWithDefaults("CISharpenLuminance");
    m_unsharpMaskFilter = filterWithDefaults("CIUnsharpMask");
    // Nothing here draws with the reflection filter, but others make it by name from now on.
    if (!ReflectionFilter::registerFilter())
        foundation::logMessage("ReflectionFilter not found, return nil.\n");

    m_fakeMiniature = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::FakeMiniature);
    m_centerFocus = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::CenterFocus);
    m_imageFocus = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::Focus);
    m_imageLayers = m_children.makeLayerStack(*this);
}

VorudOdaziv::~VorudOdaziv() = default;

void VorudOdaziv::awakeFromNib()
{
    m_suppressImageChanged = false;
    // No display reports a pixel size to a plug-in here, so the editor starts at the fallback size.
    const Size displaySize(1920, 1200);
    auto dimension = IFDimensionManager::sharedDimensionManager().dimensionWithSize(displaySize.width, displaySize.height);
    if (!dimension)
        dimension = std::make_shared<Dimension>(displaySize.width, displaySize.height);
    setOutputDimension(dimension);
}

// ---------------------------------------------------------------------------------------------
// Announcements and notifications

void VorudOdaziv::announce(const char* name)
{
    const QByteArray signature = QByteArray(name) + "Changed()";
    const int index = metaObject()->indexOfSignal(signature.constData());
    if (index >= 0)
        metaObject()->method(index).invoke(this, Qt::DirectConnection);
    if (imageDependsOn(name))
        Q_EMIT imageChangedChanged();
}

void VorudOdaziv::postNotification(const char* name)
{
    foundation::NotificationCenter::defaultCenter().postNotification(key(name), this);
}

void VorudOdaziv::setNeedsDisplay()
{
    Q_EMIT imageChangedChanged();
}

void VorudOdaziv::setNeedsLayout()
{
    if (m_inLiveUpdate) {
        m_liveUpdateNeedsLayout = true;
    } else {
        if (m_scaleToFitInFrame)
            adjustContentSize();
        if ((m_outputDimension && m_outputDimension->useOriginalSize()))
            adjustContentSize();
    }
    setNeedsDisplay();
}

void VorudOdaziv::updateObjectOrigins()
{
    for (const auto& text : m_textObjectArray)
        text->updateOrigin();
    for (const auto& watermark : m_watermarkObjectArray)
        watermark->updateTextBoxOrigin();
}

QVariant VorudOdaziv::valueForUndefinedKey(const QString& undefinedKey) const
{
    foundation::logMessage("UndefinedKey: %@\n", {undefinedKey});
    return {};
}

// ---------------------------------------------------------------------------------------------
// Attribute dictionary

QVariantMap VorudOdaziv::attributesForType(quint64 type) const
{
    QVariantMap attributes;
    for (const Key& row : attributeKeys()) {
        const QVariant value = row.read(*this);
        if (value.isValid())  // a colour that is no colour dictionary is left out
            attributes.insert(key(row.key), writtenValue(row, value));
    }

    if (m_outputDimension) {
        if (!m_outputDimension->dimensionID().isEmpty())
            attributes.insert(key(kIFAttributeOutputDimensionID), m_outputDimension->dimensionID());
        else
            attributes.insert(key(kIFAttributeOutputDimensions), m_outputDimension->dictionary());
    }

    auto listOf = [](const auto& children) {
        QVariantList list;
        for (const auto& child : children)
            list.append(child->attributes());
        return list;
    };
    attributes.insert(key(kIFAttributesBorderObjects), listOf(m_borderObjectArray));
    attributes.insert(key(kIFAttributesTextObjects), listOf(m_textObjectArray));
    attributes.insert(key(kIFAttributeWatermarkObjects), listOf(m_watermarkObjectArray));

    if (type == FullAttributes && m_imageLayers)
        attributes.insert(key(kIFAttributesLayerObjects), m_imageLayers->layerAttributes());

    const std::pair<const char*, IFEnginePhotoEffect*> effects[] = {
        {kIFAttributeFakeMiniatureAttributes, m_fakeMiniature.get()},
        {kIFAttributeCenterFocusAttributes, m_centerFocus.get()},
        {kIFAttributeFocusAttributes, m_imageFocus.get()},
    };
    for (const auto& [effectKey, effect] : effects)
        if (effect && effect->isEnabled())
            attributes.insert(key(effectKey), effect->attributes());
    return attributes;
}

std::shared_ptr<Dimension> VorudOdaziv::dimensionFromAttributes(const QVariantMap& attributes)
{
    if (auto id = propertyvalues::readString(attributes, key(kIFAttributeOutputDimensionID)))
        return IFDimensionManager::sharedDimensionManager().dimensionWithDimensionID(*id);
    if (auto dictionary = propertyvalues::readMap(attributes, key(kIFAttributeOutputDimensions)))
        return Dimension::makeWithDictionary(*dictionary);
    return nullptr;
}

void VorudOdaziv::readOutputDimension(const QVariantMap& attributes)
{
    const IFDimensionManager& manager = IFDimensionManager::sharedDimensionManager();
    std::shared_ptr<Dimension> dimension;
    if (auto id = propertyvalues::readString(attributes, key(kIFAttributeOutputDimensionID))) {
        dimension = manager.dimensionWithDimensionID(*id);  // an unknown preset leaves the size
    } else if (auto dictionary = propertyvalues::readMap(attributes, key(kIFAttributeOutputDimensions))) {
        const QString id = manager.dimensionIDWithAttributes(*dictionary);
        dimension = id.isEmpty() ? Dimension::makeWithDictionary(*dictionary) : manager.dimensionWithDimensionID(id);
    }
    if (dimension) {
        setOutputDimension(dimension);
        postNotification(kDimensionSelectionDidChangeNotification);
    }
}

void VorudOdaziv::setAttributesForType(const QVariant& value, quint64 type)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        postNotification(IFBorderArrayChanged);
        postNotification(IFTextObjectArrayChanged);
        postNotification(IFWatermarkArrayChanged);
        postNotification(IFObjectContentSizeDidChangeNotification);
        foundation::logMessage("Reset to default settings.\n");
        return;
    }
    const QVariantMap attributes = value.toMap();
    m_suppressImageChanged = true;

    auto apply = [&](const Key& row) {
        QVariant v = readValue(row, attributes.value(key(row.key)));
        if (!v.isValid()) {
            switch (row.whenAbsent) {
            case Key::WhenAbsent::Unchanged:
                return;
            case Key::WhenAbsent::Fixed:
                v = row.absentValue;
                break;
            case Key::WhenAbsent::CurrentValue:
                v = row.read(*this);
                break;
            }
        }
        row.apply(*this, v);
    };

    const auto& rows = attributeKeys();
    apply(rows.front());  // the orientation comes before the output size
    readOutputDimension(attributes);
    for (auto row = rows.begin() + 1; row != rows.end(); ++row)
        apply(*row);

    readChildren(attributes, type);

    m_suppressImageChanged = false;
    Q_EMIT imageChangedChanged();

    adjustContentSize();
    setNeedsLayout();
    updateObjectOrigins();
}

void VorudOdaziv::readChildren(const QVariantMap& attributes, quint64 type)
{
    auto dictionaries = [&](const char* name) {
        QList<QVariantMap> maps;
        for (const QVariant& element : propertyvalues::readList(attributes, key(name)).value_or(QVariantList()))
            if (element.typeId() == QMetaType::QVariantMap)
                maps.append(element.toMap());
        return maps;
    };

    std::vector<std::unique_ptr<IFEngineBorder>> borders;
    for (const QVariantMap& dictionary : dictionaries(kIFAttributesBorderObjects)) {
        if (auto border = m_children.makeBorder(*this)) {
            border->setAttributes(dictionary);
            borders.push_back(std::move(border));
        }
    }
    if (borders.empty())
        if (auto border = m_children.makeBorder(*this))
            borders.push_back(std::move(border));
    m_borderObjectArray.swap(borders);
    postNotification(IFBorderArrayChanged);

    std::vector<std::unique_ptr<IFEngineTextObject>> texts;
    for (const QVariantMap& propertyList : dictionaries(kIFAttributesTextObjects)) {
        auto text = m_children.makeTextObject(propertyList, *this);
        if (text && text->drawText())
            texts.push_back(std::move(text));
    }
    m_textObjectArray.swap(texts);
    postNotification(IFTextObjectArrayChanged);

    std::vector<std::unique_ptr<IFEngineWatermark>> watermarks;
    for (const QVariantMap& dictionary : dictionaries(kIFAttributeWatermarkObjects))
        if (auto watermark = m_children.makeWatermark(*this, dictionary))
            watermarks.push_back(std::move(watermark));
    m_watermarkObjectArray.swap(watermarks);
    postNotification(IFWatermarkArrayChanged);

    readLegacyWatermark(attributes);

    if (type == FullAttributes) {
        if (m_imageLayers) {
            if (auto layers = propertyvalues::readMap(attributes, key(kIFAttributesLayerObjects)))
                m_imageLayers->setLayerAttributes(*layers, true);
            else
                m_imageLayers->removeAllLayers();
        }
        postNotification(IFImageLayersArrayChanged);
    }

    const std::pair<const char*, IFEnginePhotoEffect*> effects[] = {
        {kIFAttributeFakeMiniatureAttributes, m_fakeMiniature.get()},
        {kIFAttributeCenterFocusAttributes, m_centerFocus.get()},
        {kIFAttributeFocusAttributes, m_imageFocus.get()},
    };
    for (const auto& [effectKey, effect] : effects) {
        if (!effect)
            continue;
        if (auto dictionary = propertyvalues::readMap(attributes, key(effectKey)))
            effect->setAttributes(*dictionary);
        else
            effect->setEnabled(false);
    }
}

void VorudOdaziv::readLegacyWatermark(const QVariantMap& attributes)
{
    using namespace propertyvalues;
    const auto filename = readString(attributes, key(kIFAttributeWatermarkFilename));
    if (!filename)
        return;
    foundation::logMessage("%@.setAttributes: found old watermark settings, converting to new IFWatermark\n",
                           {QString::fromLatin1(metaObject()->className())});
    IFLegacyWatermarkSettings settings;
    settings.filename = *filename;
    settings.blendMode = readInteger(attributes, key(kIFAttributeWatermarkBlendMode));
    settings.opacity = readReal(attributes, key(kIFAttributeWatermarkOpacity));
    settings.imageFitScale = readReal(attributes, key(kIFAttributeWatermarkScale));
    if (auto inBorder = readBool(attributes, key(kIFAttributeWatermarkInBorder)))
        settings.anchorBoundsIndex = *inBorder ? 0 : 1;
    if (auto position = readInteger(attributes, key(kIFAttributeWatermarkPosition))) {
        // The older positions counted rows from the top; the anchor grid counts from the bottom.
        qint64 p = *position;
        if (p > 6)
            p -= 6;
        else if (p < 4)
            p += 6;
        settings.anchorPosition = p;
    }
    if (auto watermark = m_children.makeLegacyWatermark(*this, settings))
        m_watermarkObjectArray.push_back(std::move(watermark));
    postNotification(IFWatermarkArrayChanged);
}

void VorudOdaziv::layerDidChange(const IFEngineLayerStack* layer)
{
    if (layer && layer == m_imageLayers.get() && layer->isVisible() != m_useImageLayers)
        setScaledImageDirty();
    setNeedsDisplay();
}

// ---------------------------------------------------------------------------------------------
// Output size and format

void VorudOdaziv::setOutputDimension(std::shared_ptr<Dimension> dimension)
{
    m_outputDimension = std::move(dimension);
    if (m_outputDimension)
        setContentSize(m_outputDimension->dimensionWithDPI(m_outputDimension->dpi()));
    announce("isLandscape");
    announce("outputImageFormatString");
    announce("outputDimension");
    postNotification(kDimensionSelectionDidChangeNotification);
}

void VorudOdaziv::adjustContentSize()
{
    if (!m_outputDimension)
        return;
    setContentSize(m_outputDimension->dimensionWithDPI(m_outputDimension->dpi()));
    announce("outputDimension");
}

void VorudOdaziv::setContentSize(const Size& requested)
{
    const double previousAspect = aspectRatio();
    Size size = requested;
    if (size.width <= 0 || size.height <= 0 || (m_outputDimension && m_outputDimension->useOriginalSize()))
        size = m_masterImageSize;
    size = orientationFromSize(size);
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    adjustFrameRectWithDelay(false);
    announce("outputWidth");
    announce("outputHeight");
    if (aspectRatio() != previousAspect)
        announce("aspectRatio");
    makeImageContext();
    setScaledImageDirty();
    postNotification(IFObjectContentSizeDidChangeNotification);
}

void VorudOdaziv::adjustFrameRectWithDelay(bool)
{
    const double o = m_frameOffset;
    const Rect frame = o > 0 ? Rect(o, o, m_contentSize.width - 2 * o, m_contentSize.height - 2 * o)
                             : Rect(0, 0, m_contentSize.width, m_contentSize.height);
    m_frameRect = frame.integral();
    setNeedsLayout();
}

double VorudOdaziv::aspectRatio() const
{
    const double w = m_contentSize.width, h = m_contentSize.height;
    if (w == 0 || h == 0)
        return 1;
    return std::max(w, h) / std::min(w, h);
}

bool VorudOdaziv::isLandscape() const
{
    if (m_orientation == 1)
        return true;
    if (m_orientation == 2)
        return false;
    return m_contentSize.width > m_contentSize.height;
}

Size VorudOdaziv::orientationFromSize(const Size& size) const
{
    const bool portrait = size.width < size.height;
    const bool landscape = size.width > size.height;
    if ((m_orientation == 1 && portrait) || (m_orientation == 2 && landscape))
        return {size.height, size.width};
    // Automatic orientation follows the photo's shape, and without a photo it keeps the size.
    return size;
}

void VorudOdaziv::setOrientation(quint64 orientation)
{
    m_orientation = orientation;
    setContentSize(m_contentSize);
    announce("isLandscape");
    announce("aspectRatio");
    announce("orientation");
}

void VorudOdaziv::setOutputColorDepth(quint64 depth)
{
    m_outputColorDepth = depth;
}

void VorudOdaziv::setColorSpace(const gfx::ColorSpace& space)
{
    if (space.isNull())
        foundation::logMessage("Warning: colorspace is empty!\n");
    m_imageColorSpace = space;
    m_imageNSColorSpace = space.isNull() ? QColorSpace() : QColorSpace::fromIccProfile(space.iccProfile());
    if (m_imageLayers)
        m_imageLayers->setColorSpace(space);
    makeImageContext();
    m_scaleTransformFilter = filterWithDefaults("CILanczosScaleTransform");
    setScaledImageDirty();
}

void VorudOdaziv::makeImageContext()
{
    m_imageContext.reset();
    m_imageContext = CGBitmapContextCreateWithSize(m_imageColorSpace, unsigned(m_outputColorDepth), m_contentSize);
}

quint64 VorudOdaziv::outputImageFormat() const
{
    const bool formatChoosable = m_exportImage && (m_exportImage->hostProgram() == 2 || m_exportImage->hostProgram() == 3);
    return formatChoosable ? m_outputImageFormat : FormatOriginal;
}

void VorudOdaziv::setOutputImageFormat(quint64 format)
{
    const bool formatChoosable = m_exportImage && (m_exportImage->hostProgram() == 2 || m_exportImage->hostProgram() == 3);
    m_outputImageFormat = formatChoosable ? format : FormatOriginal;
    announce("outputImageFormat");
}

QString VorudOdaziv::outputImageFormatString() const
{
    switch (m_outputDimension ? m_outputDimension->imageFormat() : 0) {
    case FormatJPEG:
        return QStringLiteral("JPEG");
    case FormatPNG:
        return QStringLiteral("PNG");
    case FormatTIFF:
        return QStringLiteral("TIFF");
    case FormatOriginal:
        return QStringLiteral("Original");
    default:
        return QStringLiteral("N/A");
    }
}

QString VorudOdaziv::outputDetails() const
{
    return m_outputDimension ? m_outputDimension->details() : QString();
}

qint64 VorudOdaziv::outputDPI() const
{
    return m_outputDimension ? m_outputDimension->dpi() : 72;
}

float VorudOdaziv::outputQuality() const
{
    const double quality = m_outputDimension ? m_outputDimension->outputQuality() : 0;
    return float(quality <= 0 || quality > 1 ? 0.9 : quality);
}

float VorudOdaziv::outputWidth() const
{
    return float(m_contentSize.width);
}

float VorudOdaziv::outputHeight() const
{
    return float(m_contentSize.height);
}

void VorudOdaziv::setOutputWidth(float width)
{
    if (!m_outputDimension || !m_outputDimension->isEditable())
        return;
    m_outputDimension->setWidth(width);
    setContentSize(m_outputDimension->dimensionWithDPI(m_outputDimension->dpi()));
}

void VorudOdaziv::setOutputHeight(float height)
{
    if (!m_outputDimension || !m_outputDimension->isEditable())
        return;
    m_outputDimension->setHeight(height);
    setContentSize(m_outputDimension->dimensionWithDPI(m_outputDimension->dpi()));
}

float VorudOdaziv::outputMegaPixels() const
{
    return float(std::round(m_contentSize.width * m_contentSize.height / 100000.0) / 10.0);
}

void VorudOdaziv::setInPreviewMode(bool on)
{
    m_inPreviewMode = on;
    announce("inPreviewMode");
}

// ---------------------------------------------------------------------------------------------
// Photo placement

void VorudOdaziv::setImageFitScaleTag(quint64 tag)
{
    const bool followsPhoto = tag == FillFramingThePhoto || m_imageFitScaleTag == FillFramingThePhoto;
    m_imageFitScaleTag = tag;
    announce("imageFitScaleTag");
    if (followsPhoto) {
        adjustContentSize();
        postNotification(kDimensionSelectionDidChangeNotification);
    }
}

void VorudOdaziv::setScaleToFitInFrame(bool on)
{
    m_scaleToFitInFrame = on;
    announce("scaleToFitInFrame");
}

void VorudOdaziv::setScaleFactor(double factor)
{
    if (factor < kMinimumScaleFactor) {
        foundation::logMessage("setScaleFactor: %0.2f, too low, ignoring\n", {factor});
    } else {
        m_scaleFactor = factor;
        announce("scaleFactor");
        announce("combinedScaleFactor");
        setScaledImageDirty();
        updateObjectOrigins();
    }
    Q_EMIT imageChangedChanged();
}

void VorudOdaziv::setHorizontalShift(double shift)
{
    m_horizontalShift = roundTo(shift, 1000);
    updateObjectOrigins();
    announce("horizontalShift");
}

void VorudOdaziv::setVerticalShift(double shift)
{
    m_verticalShift = roundTo(shift, 1000);
    updateObjectOrigins();
    announce("verticalShift");
}

void VorudOdaziv::setFlipHorizontally(bool on)
{
    m_flipHorizontally = on;
    setScaledImageDirty();
    backgroundImageDirty();
    announce("flipHorizontally");
    Q_EMIT imageChangedChanged();
}

void VorudOdaziv::setFlipVertically(bool on)
{
    m_flipVertically = on;
    setScaledImageDirty();
    backgroundImageDirty();
    announce("flipVertically");
    Q_EMIT imageChangedChanged();
}

void VorudOdaziv::setUnsharpMaskEnabled(bool on)
{
    if (on == m_unsharpMaskEnabled)
        return;
    m_unsharpMaskEnabled = on;
    announce("unsharpMaskEnabled");
    setScaledImageDirty();
    setNeedsDisplay();
}

void VorudOdaziv::setUnsharpMaskIntensity(double intensity)
{
    m_unsharpMaskIntensity = roundTo(intensity, 100);
    announce("unsharpMaskIntensity");
    setScaledImageDirty();
    setNeedsDisplay();
}

void VorudOdaziv::setUnsharpMaskRadius(double radius)
{
    m_unsharpMaskRadius = roundTo(radius, 100);
    announce("unsharpMaskRadius");
    setScaledImageDirty();
    setNeedsDisplay();
}

// ---------------------------------------------------------------------------------------------
// Frame appearance

void VorudOdaziv::setFrameOffset(double offset)
{
    m_frameOffset = std::round(offset);
    announce("frameOffset");
    adjustFrameRectWithDelay(false);
}

QColor VorudOdaziv::nsColorOf(const gfx::Color& color, const char* what) const
{
    const auto count = color.components().size();
    if (count < 4) {
        const QByteArray format = QByteArray(what) + ": incorrect number of color components: %lu\n";
        foundation::logMessage(format.constData(), {qint64(count)});
    }
    return colorWithCGColor(color);
}

gfx::Color VorudOdaziv::colorInImageSpace(const QColor& color) const
{
    const gfx::Color rgb = CGColorCopyUsingDeviceRGB(color);
    return gfx::Color(m_imageColorSpace, rgb.components());
}

void VorudOdaziv::setBackgroundColor(const gfx::Color& color)
{
    m_backgroundColor = color;
    announce("backgroundNSColor");
}

QColor VorudOdaziv::backgroundNSColor() const
{
    return nsColorOf(m_backgroundColor, "backgroundNSColor");
}

void VorudOdaziv::setBackgroundNSColor(const QColor& color)
{
    setBackgroundColor(colorInImageSpace(color));
}

void VorudOdaziv::setDrawPhotoStack(bool on)
{
    m_drawPhotoStack = on;
    announce("drawPhotoStack");
    if (on && m_frameOffset != 0) {
        setNeedsDisplay();
        return;
    }
    // setFrameOffset re-derives the frame rectangle at once.
    setFrameOffset(on ? kPhotoStackFrameOffset : 0);
}

void VorudOdaziv::setDrawFilmFrame(bool on)
{
    m_drawFilmFrame = on;
    announce("drawFilmFrame");
}

void VorudOdaziv::setFilmFrameScale(double scale)
{
    m_filmFrameScale = scale;
    announce("filmFrameScale");
}

void VorudOdaziv::setFilmFrameStyle(quint64 style)
{
    m_filmFrameStyle = style;
    announce("filmFrameStyle");
    setNeedsDisplay();
}

void VorudOdaziv::setFilmFrameColor(const gfx::Color& color)
{
    m_filmFrameColor = color;
    announce("filmFrameColor");
    announce("filmFrameNSColor");
    setNeedsDisplay();
}

QColor VorudOdaziv::filmFrameNSColor() const
{
    return nsColorOf(m_filmFrameColor, "filmFrameNSColor");
}

void VorudOdaziv::setFilmFrameNSColor(const QColor& color)
{
    setFilmFrameColor(colorInImageSpace(color));
}

void VorudOdaziv::setFilmBackgroundColor(const gfx::Color& color)
{
    m_filmBackgroundColor = color;
    announce("filmBackgroundNSColor");
    setNeedsDisplay();
}

QColor VorudOdaziv::filmBackgroundNSColor() const
{
    return nsColorOf(m_filmBackgroundColor, "filmBackgroundNSColor");
}

void VorudOdaziv::setFilmBackgroundNSColor(const QColor& color)
{
    setFilmBackgroundColor(colorInImageSpace(color));
}

QStringList VorudOdaziv::filmFrameStyleTitles()
{
    return {QStringLiteral("35mm Perforations"), QStringLiteral("35mm Sprocket Holes"), QStringLiteral("35mm Film Edge"),
            QStringLiteral("35mm Film Sloppy"), QStringLiteral("35mm Film Wide")};
}

std::unique_ptr<QMenu> VorudOdaziv::filmFrameStyleMenu() const
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("StyleMenu"));
    const QStringList titles = filmFrameStyleTitles();
    for (int style = 0; style < titles.size(); ++style) {
        QAction* item = menu->addAction(titles[style]);
        item->setData(style);
    }
    return menu;
}

void VorudOdaziv::setBlurBorder(bool on)
{
    m_blurBorder = on;
    announce("blurBorder");
    if (on) {
        if (m_imageFitScaleTag == FitInside)
            setImageFitScaleTag(FillWithOverlap);
        backgroundImageDirty();
    } else if (m_desaturateBorder) {
        backgroundImageDirty();
    }
    setNeedsLayout();
}

void VorudOdaziv::setBlurRadius(double radius)
{
    const double rounded = roundTo(radius, 2);
    if (rounded == m_blurRadius)
        return;
    m_blurRadius = rounded;
    announce("blurRadius");
    backgroundImageDirty();
}

void VorudOdaziv::setDesaturateBorder(bool on)
{
    m_desaturateBorder = on;
    announce("desaturateBorder");
    if (on) {
        if (m_imageFitScaleTag == FitInside)
            setImageFitScaleTag(FillWithOverlap);
        backgroundImageDirty();
    } else if (m_blurBorder) {
        backgroundImageDirty();
    }
    setNeedsLayout();
}

void VorudOdaziv::setBorderSaturation(double saturation)
{
    const double rounded = roundTo(saturation, 100);
    if (rounded == m_borderSaturation)
        return;
    m_borderSaturation = rounded;
    backgroundImageDirty();
    announce("borderSaturation");
}
