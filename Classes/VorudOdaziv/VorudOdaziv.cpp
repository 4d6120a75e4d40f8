/*
 * Keeps the settings of one framed photo, derives its geometry and renders the frame. A setter
 * typically stores a value, announces it and marks caches stale. Geometry flows from content size
 * to frame rectangle, band layout, photo scale and object origins, and setContentSize() ends the
 * loop when the size stops changing. Layout batches, live updates and a short timer hold parts of
 * this work back. Rendering first does what is owed, then draws into the kept bitmap or, for a
 * request, into a bitmap of its own. Dictionaries are read and written through one table whose
 * steps fix the reading order.
 */
#include "VorudOdaziv.h"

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
#include "SoftImageEdgeFilter.h"
#include "VorudOdazivFile.h"
#include "IFUserDefaults.h"
#include "VorudOdazivKeys.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "gfx/Context.h"
#include "gfx/DrawingLayer.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Rounds to 1/perUnit (100 for hundredths); dividing gives the double nearest the decimal.
double roundTo(double value, double perUnit)
{
    // With 100 the value 1.237 becomes 1.24; with 2 it rounds to halves, so 1.3 becomes 1.5.
    return std::round(value * perUnit) / perUnit;
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Keys whose changes change the image, so `imageChanged` is announced with them.
bool imageDependsOn(const char* name)
{
    // These are the names passed to announce(), not dictionary keys. A setter whose property
    // affects the picture but is not listed here has to ask for the repaint itself, as the flips
    // and the film frame style do.
    static const QSet<QByteArray> keys = {
        "backgroundNSColor", "horizontalShift", "verticalShift", "orientation", "imageFitScaleTag",
        "scaleToFitInFrame", "unsharpMaskEnabled", "unsharpMaskIntensity", "unsharpMaskRadius", "drawFilmFrame",
        "filmFrameScale", "filmFrameColor", "blurBorder", "blurRadius", "desaturateBorder", "borderSaturation",
    };
    return keys.contains(QByteArray(name));
}

// The result is null when no filter answers to the name, so its users have to test it.
std::unique_ptr<ci::Filter> filterWithDefaults(const char* name)
{
    auto filter = ci::Filter::filterWithName(QString::fromLatin1(name));
    if (filter)
        filter->setDefaults();
    return filter;
}

}  // namespace

namespace {

// Read steps: the orientation comes before the output size, the engine's own values after it, the
// children last, in the order their notifications are posted.
enum ReadStep {
    StepOrientation = 0,
    StepOutputSize = 10,
    StepValues = 20,
    StepBorders = 30,
    StepTextObjects = 31,
    StepWatermarks = 32,
    StepOlderWatermark = 33,
    StepLayers = 34,
    StepEffects = 35,
};

// The dictionaries in a stored list of children; other elements are skipped.
QList<QVariantMap> dictionariesIn(const QVariant* list)
{
    // A null list, which stands for an absent key, gives an empty result, as does a value that
    // holds no dictionaries.
    QList<QVariantMap> maps;
    if (list)
        for (const QVariant& element : list->toList())
            if (element.typeId() == QMetaType::QVariantMap)
                maps.append(element.toMap());
    return maps;
}

template <typename Children>
std::optional<QVariant> attributesOfChildren(const Children& children)
{
    // Without children this still answers with an empty list and not with none.
    QVariantList list;
    for (const auto& child : children)
        list.append(child->attributes());
    return QVariant(list);
}

}  // namespace

// A row ties a key to its writer, its read step, its reader and a rule for an absent key. Readers
// marked Unchanged or Fixed use v without a test: the first are skipped for an absent key and the
// second get the given fallback. A row with neither mark can be called with a null v and has to
// cope with it, as the bands, the saturation and the effects do.
const std::vector<IFAttributeKey<VorudOdaziv>>& VorudOdaziv::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using E = VorudOdaziv;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // The effects' keys and the effect each names.
    using EffectOf = IFEnginePhotoEffect* (*)(const E&);
    auto effectRow = [](const char* name, EffectOf effectOf) {
        return IFAttributeKey<E>{name, K::Dictionary,
                                 [effectOf](const E& e) -> std::optional<QVariant> {
                                     IFEnginePhotoEffect* effect = effectOf(e);
                                     if (!effect || !effect->isEnabled())  // disabled effects are not written
                                         return std::nullopt;
                                     return QVariant(effect->attributes());
                                 },
                                 StepEffects,
                                 [effectOf](E& e, Value v, Dict) {
                                     // Writing leaves a disabled effect out, so reading treats an
                                     // absent key as a disabled effect. The effect object itself
                                     // stays, since the engine makes it once and only switches it.
                                     IFEnginePhotoEffect* effect = effectOf(e);
                                     if (!effect)
                                         return;
                                     if (v)
                                         effect->setAttributes(v->toMap());
                                     else
                                         effect->setEnabled(false);
                                 }};
    };
    static const std::vector<IFAttributeKey<E>> table = {
        {kIFAttributeOrientation, K::Integer, [](const E& e) { return std::optional(integer(qint64(e.orientation()))); },
         StepOrientation, [](E& e, Value v, Dict) { e.setOrientation(quint64(v->toLongLong())); }, A::Unchanged},
        // The size is stored as a preset's identifier, or whole when it has none; an identifier the
        // preset store does not know leaves the size.
        {kIFAttributeOutputDimensionID, K::String,
         [](const E& e) -> std::optional<QVariant> {
             if (!e.m_outputDimension || !e.m_outputDimension->hasDimensionID())
                 return std::nullopt;
             return QVariant(e.m_outputDimension->dimensionID());
         },
         StepOutputSize, [](E& e, Value, Dict d) { e.readOutputDimension(d); }},
        {kIFAttributeOutputDimensions, K::Dictionary,
         [](const E& e) -> std::optional<QVariant> {
             if (!e.m_outputDimension || e.m_outputDimension->hasDimensionID())
                 return std::nullopt;
             return QVariant(e.m_outputDimension->dictionary());
         },
         StepOutputSize, nullptr},  // read with the identifier
        {kIFAttributeImageFormat, K::Integer, [](const E& e) { return std::optional(integer(qint64(e.outputImageFormat()))); },
         StepValues, [](E& e, Value v, Dict) { e.setOutputImageFormat(quint64(v->toLongLong())); }, A::Fixed,
         qint64(FormatOriginal)},
        {kIFAttributeScaleToFitInFrame, K::Boolean, [](const E& e) { return std::optional(boolean(e.scaleToFitInFrame())); },
         StepValues, [](E& e, Value v, Dict) { e.setScaleToFitInFrame(v->toBool()); }, A::Fixed, false},
        {kIFAttributeImageScaleFit, K::RealAsInteger,
         [](const E& e) { return std::optional(realAsInteger(qint64(e.imageFitScaleTag()))); }, StepValues,
         [](E& e, Value v, Dict) { e.setImageFitScaleTag(quint64(v->toLongLong())); }, A::Fixed, qint64(0)},
        // An absent factor applies 0, which the setter refuses: the current factor stays.
        {kIFAttributeImageScaleFactor, K::Real, [](const E& e) { return std::optional(real(e.scaleFactor())); }, StepValues,
         [](E& e, Value v, Dict) { e.setScaleFactor(v->toDouble()); }, A::Fixed, 0.0},
        {kIFAttributeFlipHorizontally, K::Boolean, [](const E& e) { return std::optional(boolean(e.flipHorizontally())); },
         StepValues, [](E& e, Value v, Dict) { e.setFlipHorizontally(v->toBool()); }, A::Fixed, false},
        {kIFAttributeFlipVertically, K::Boolean, [](const E& e) { return std::optional(boolean(e.flipVertically())); },
         StepValues, [](E& e, Value v, Dict) { e.setFlipVertically(v->toBool()); }, A::Fixed, false},
        {kIFAttributeImageUnsharpMaskEnabled, K::Boolean,
         [](const E& e) { return std::optional(boolean(e.unsharpMaskEnabled())); }, StepValues,
         [](E& e, Value v, Dict) { e.setUnsharpMaskEnabled(v->toBool()); }, A::Fixed, false},
        // The two unsharp-mask values are stored as read, without the setters' rounding.
        {kIFAttributeImageUnsharpMaskIntensity, K::Real,
         [](const E& e) { return std::optional(real(e.unsharpMaskIntensity())); }, StepValues,
         [](E& e, Value v, Dict) {
             e.m_unsharpMaskIntensity = v->toDouble();
             e.announce("unsharpMaskIntensity");
         },
         A::Fixed, 0.5},
        {kIFAttributeImageUnsharpMaskRadius, K::Real, [](const E& e) { return std::optional(real(e.unsharpMaskRadius())); },
         StepValues,
         [](E& e, Value v, Dict) {
             e.m_unsharpMaskRadius = v->toDouble();
             e.announce("unsharpMaskRadius");
         },
         A::Fixed, 2.5},
        {kIFAttributeHorizontalShift, K::Real, [](const E& e) { return std::optional(real(e.horizontalShift())); },
         StepValues, [](E& e, Value v, Dict) { e.setHorizontalShift(v->toDouble()); }, A::Unchanged},
        {kIFAttributeVerticalShift, K::Real, [](const E& e) { return std::optional(real(e.verticalShift())); }, StepValues,
         [](E& e, Value v, Dict) { e.setVerticalShift(v->toDouble()); }, A::Unchanged},
        {kIFAttributeBackgroundColor, K::Color, [](const E& e) { return colorAttributeValue(e.backgroundColor()); },
         StepValues,
         [](E& e, Value v, Dict) { e.setBackgroundColor(CGColorCopyWithColorSpace(v->toMap(), e.m_imageColorSpace)); },
         A::Unchanged},
        {kIFAttributeBlurBorder, K::Boolean, [](const E& e) { return std::optional(boolean(e.blurBorder())); }, StepValues,
         [](E& e, Value v, Dict) { e.setBlurBorder(v->toBool()); }, A::Fixed, false},
        {kIFAttributeBlurRadius, K::Real, [](const E& e) { return std::optional(real(e.blurRadius())); }, StepValues,
         [](E& e, Value v, Dict) {
             // Stored as read, without the setter's rounding to halves and without its
             // invalidation. The background becomes stale in the layout at the end of
             // setAttributesForType(), unless a live update is running.
             e.m_blurRadius = v->toDouble();
             e.announce("blurRadius");
         },
         A::Fixed, 0.0},
        {kIFAttributeDesaturateBorder, K::Boolean, [](const E& e) { return std::optional(boolean(e.desaturateBorder())); },
         StepValues, [](E& e, Value v, Dict) { e.setDesaturateBorder(v->toBool()); }, A::Fixed, false},
        // Stored, then held to 0…2; an absent key holds the current value to it.
        {kIFAttributeBorderSaturation, K::Real, [](const E& e) { return std::optional(real(e.borderSaturation())); },
         StepValues,
         [](E& e, Value v, Dict) {
             // A stored 3.5 becomes 2, while 1.234 stays as it is, because the setter's rounding
             // to hundredths is not used here.
             e.m_borderSaturation = std::clamp(v ? v->toDouble() : e.m_borderSaturation, 0.0, 2.0);
             e.announce("borderSaturation");
         }},
        {kIFAttributeDrawFilmFrame, K::Boolean, [](const E& e) { return std::optional(boolean(e.drawFilmFrame())); },
         StepValues, [](E& e, Value v, Dict) { e.setDrawFilmFrame(v->toBool()); }, A::Fixed, false},
        {kIFAttributeFilmFrameStyle, K::Integer, [](const E& e) { return std::optional(integer(qint64(e.filmFrameStyle()))); },
         StepValues, [](E& e, Value v, Dict) { e.setFilmFrameStyle(quint64(v->toLongLong())); }, A::Unchanged},
        {kIFAttributeFilmFrameScale, K::Real, [](const E& e) { return std::optional(real(e.filmFrameScale())); }, StepValues,
         [](E& e, Value v, Dict) { e.setFilmFrameScale(v->toDouble()); }, A::Fixed, 1.0},
        {kIFAttributeFilmFrameColor, K::Color, [](const E& e) { return colorAttributeValue(e.filmFrameColor()); },
         StepValues,
         [](E& e, Value v, Dict) { e.setFilmFrameColor(CGColorCopyWithColorSpace(v->toMap(), e.m_imageColorSpace)); },
         A::Unchanged},
        {kIFAttributeFilmBackgroundColor, K::Color, [](const E& e) { return colorAttributeValue(e.filmBackgroundColor()); },
         StepValues,
         [](E& e, Value v, Dict) {
             e.setFilmBackgroundColor(CGColorCopyWithColorSpace(v->toMap(), e.m_imageColorSpace));
         },
         A::Unchanged},
        {kIFAttributeFrameOffset, K::Real, [](const E& e) { return std::optional(real(e.frameOffset())); }, StepValues,
         [](E& e, Value v, Dict) { e.setFrameOffset(v->toDouble()); }, A::Fixed, 0.0},
        {kIFAttributePhotoStack, K::Boolean, [](const E& e) { return std::optional(boolean(e.drawPhotoStack())); },
         StepValues, [](E& e, Value v, Dict) { e.setDrawPhotoStack(v->toBool()); }, A::Fixed, false},

        // Children. A band list without a band gives one default band.
        {kIFAttributesBorderObjects, K::Array, [](const E& e) { return attributesOfChildren(e.m_borderObjectArray); },
         StepBorders,
         [](E& e, Value v, Dict) {
             // The new bands are completed in a local list and then swapped in. After the swap
             // this list holds the old bands until the reader returns, so observers of the
             // notification see the new array while the old bands still exist.
             std::vector<std::unique_ptr<IFEngineBorder>> borders;
             for (const QVariantMap& dictionary : dictionariesIn(v)) {
                 if (auto border = e.m_children.makeBorder(e)) {
                     border->setAttributes(dictionary);
                     borders.push_back(std::move(border));
                 }
             }
             // The factory may answer none, so even this fallback can leave the engine without a
             // band, and the loops over bands have to work on an empty array.
             if (borders.empty())
                 if (auto border = e.m_children.makeBorder(e))
                     borders.push_back(std::move(border));
             e.m_borderObjectArray.swap(borders);
             e.postNotification(IFBorderArrayChanged);
         }},
        // Text objects that draw nothing are dropped.
        {kIFAttributesTextObjects, K::Array, [](const E& e) { return attributesOfChildren(e.m_textObjectArray); },
         StepTextObjects,
         [](E& e, Value v, Dict) {
             std::vector<std::unique_ptr<IFEngineTextObject>> texts;
             for (const QVariantMap& propertyList : dictionariesIn(v)) {
                 auto text = e.m_children.makeTextObject(propertyList, e);
                 // The test needs a finished object, so the text is made from its dictionary first
                 // and thrown away afterwards if it draws nothing.
                 if (text && text->drawText())
                     texts.push_back(std::move(text));
             }
             e.m_textObjectArray.swap(texts);
             e.postNotification(IFTextObjectArrayChanged);
         }},
        {kIFAttributeWatermarkObjects, K::Array, [](const E& e) { return attributesOfChildren(e.m_watermarkObjectArray); },
         StepWatermarks,
         [](E& e, Value v, Dict) {
             std::vector<std::unique_ptr<IFEngineWatermark>> watermarks;
             for (const QVariantMap& dictionary : dictionariesIn(v))
                 if (auto watermark = e.m_children.makeWatermark(e, dictionary))
                     watermarks.push_back(std::move(watermark));
             e.m_watermarkObjectArray.swap(watermarks);
             e.postNotification(IFWatermarkArrayChanged);
         }},
        {kIFAttributeWatermarkFilename, K::String, nullptr, StepOlderWatermark,
         [](E& e, Value v, Dict d) { e.readLegacyWatermark(v->toString(), d); }, A::Unchanged, {},
         "the older single-watermark settings become one more watermark"},
        // The full form only (see rowsOfForm).
        {kIFAttributesLayerObjects, K::Dictionary,
         [](const E& e) -> std::optional<QVariant> {
             if (!e.m_imageLayers)
                 return std::nullopt;
             return QVariant(e.m_imageLayers->layerAttributes());
         },
         StepLayers,
         [](E& e, Value v, Dict) {
             // The notification below goes out even when the engine has no layer stack.
             if (e.m_imageLayers) {
                 if (v)
                     e.m_imageLayers->setLayerAttributes(v->toMap(), true);
                 else
                     e.m_imageLayers->removeAllLayers();
             }
             e.postNotification(IFImageLayersArrayChanged);
         }},
        effectRow(kIFAttributeFakeMiniatureAttributes, [](const E& e) { return e.m_fakeMiniature.get(); }),
        effectRow(kIFAttributeCenterFocusAttributes, [](const E& e) { return e.m_centerFocus.get(); }),
        effectRow(kIFAttributeFocusAttributes, [](const E& e) { return e.m_imageFocus.get(); }),
    };
    return table;
}

// The filter is used for reading as well as for writing. Leaving the row out when a preset is
// applied matters: its reader would take the absent key as an order to remove all layers, so a
// preset would wipe the image layers of the current photo.
IFAttributeRowFilter<VorudOdaziv> VorudOdaziv::rowsOfForm(quint64 type)
{
    if (type == FullAttributes)
        return nullptr;
    // The preset form carries no image layers.
    return [](const IFAttributeKey<VorudOdaziv>& row) { return key(row.key) != key(kIFAttributesLayerObjects); };
}

// The order of the body matters. The colour space comes before the colours made in it, and the
// first band before the output size, because setContentSize() reads the bands' thicknesses.
// Effects and layers are made last, so the methods that run during construction test those
// pointers. Children receive a reference to an engine that is still being built.
VorudOdaziv::VorudOdaziv(QObject* parent, const IFEngineChildFactory& children)
    : QObject(parent),
      m_children(children),
      m_clock(foundation::Clock::shared()),
      m_timers(foundation::TimerService::shared())
{
    // The delay window is counted from here, so a size or scale request soon after construction is
    // treated as part of a burst and not as an isolated one.
    m_previewDelayLastTime = m_clock.now();
    m_imageColorSpace = CGColorSpaceCreateForDisplay();
    // The colours below are built in this space, so a display without a usable one falls back to
    // device RGB.
    if (m_imageColorSpace.isNull())
        m_imageColorSpace = gfx::ColorSpace::deviceRGB();
    m_imageNSColorSpace = QColorSpace(QColorSpace::SRgb);

    if (const IFPreferencesSource* preferences = IFPreferencesSource::shared()) {
        // Without a stored preference the member keeps its initial value.
        if (preferences->keyExists(key(kUseSoftwareRendererPreference)))
            m_forceSoftwareRenderer = preferences->boolForKey(key(kUseSoftwareRendererPreference));
    }

    m_backgroundColor = CGColorCreateWithRGBA(m_imageColorSpace, 1, 1, 1, 1);
    m_filmFrameColor = CGColorCreateWithRGBA(m_imageColorSpace, 0.75f, 0.34f, 0.25f, 1);
    m_filmBackgroundColor = CGColorCreateWithRGBA(m_imageColorSpace, 1, 1, 1, 1);

    if (auto border = m_children.makeBorder(*this))
        m_borderObjectArray.push_back(std::move(border));

    // Setting the first output size already asks for a delayed content-size update.
    setOutputDimension(std::make_shared<Dimension>(1920, 1200));

    m_affineClampFilter = filterWithDefaults("CIAffineClamp");
    m_scaleTransformFilter = filterWithDefaults("CILanczosScaleTransform");
    m_cropImageFilter = filterWithDefaults("CICrop");
    m_sharpenImageFilter = filterWithDefaults("CISharpenLuminance");
    m_unsharpMaskFilter = filterWithDefaults("CIUnsharpMask");
    // Nothing here draws with these filters, but the children (reflections, image layers with soft
    // edges) make them by name from now on, whichever program made the engine.
    if (!ReflectionFilter::registerFilter())
        foundation::logMessage("ReflectionFilter not found, return nil.\n");
    SoftImageEdgeFilter::registerFilter();

    m_fakeMiniature = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::FakeMiniature);
    m_centerFocus = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::CenterFocus);
    m_imageFocus = m_children.makeEffect(*this, IFEnginePhotoEffect::Kind::Focus);
    m_imageLayers = m_children.makeLayerStack(*this);
}

VorudOdaziv::~VorudOdaziv()
{
    // No delayed action may run on a torn-down engine.
    {
        // From here on shouldDelayAction() answers false, so a request made by a child on its way
        // out runs directly and cannot start another timer after the cancel below.
        QMutexLocker lock(&m_previewDelayLock);
        m_canDelayAction = false;
    }
    cancelPreviewDelayTimer();
    // Children go first, each out of the engine's arrays, so whatever they report while they go
    // reaches a whole engine that no longer lists them.
    {
        auto borders = std::move(m_borderObjectArray);
        auto texts = std::move(m_textObjectArray);
        auto watermarks = std::move(m_watermarkObjectArray);
        m_borderObjectArray.clear();
        m_textObjectArray.clear();
        m_watermarkObjectArray.clear();
    }
    m_fakeMiniature.reset();
    m_centerFocus.reset();
    m_imageFocus.reset();
    m_imageLayers.reset();
}

void VorudOdaziv::awakeFromNib()
{
    m_suppressImageChanged = false;
    // No display reports a pixel size to a plug-in here, so the editor starts at the fallback size.
    const Size displaySize(1920, 1200);
    // A preset of the same size is preferred to a nameless dimension. The nameless one is made
    // only when the store has none.
    auto dimension = IFDimensionManager::sharedDimensionManager().dimensionWithSize(displaySize.width, displaySize.height);
    if (!dimension)
        dimension = std::make_shared<Dimension>(displaySize.width, displaySize.height);
    setOutputDimension(dimension);
}

// ---------------------------------------------------------------------------------------------
// Announcements and notifications

void VorudOdaziv::announce(const char* name)
{
    // The signal is found by name at run time: "scaleFactor" leads to "scaleFactorChanged()". A
    // name without such a signal is passed over without a message, so a typing error shows only as
    // a property that never updates.
    const QByteArray signature = QByteArray(name) + "Changed()";
    const int index = metaObject()->indexOfSignal(signature.constData());
    // A direct call runs the connected slots before this returns. The callers therefore store the
    // new value first and announce it afterwards.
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
    // Inside a batch only the debt is noted, so many setters that each ask for a layout cost a
    // single one. layoutIfNeeded() or the next call outside a batch pays it.
    if (m_layoutBatchDepth > 0) {
        m_layoutOwed = true;
        return;
    }
    // Cleared before the work, so a debt noted while the layout runs is kept for the next one.
    m_layoutOwed = false;
    // During a live update the content size is left alone and only remembered as due;
    // setInLiveUpdate(false) then runs this method again in full.
    if (m_inLiveUpdate) {
        m_liveUpdateNeedsLayout = true;
    } else {
        if (m_scaleToFitInFrame)
            adjustContentSize();
        // In these modes the content size is derived from the photo and the bands, so it has to be
        // settled before the bands are laid out in it. A changed size calls back into this method;
        // the second round finds the size equal and goes no deeper.
        if (fitWithinDimensions() || (m_outputDimension && m_outputDimension->useOriginalSize()))
            adjustContentSize();
    }
    updateBorderLayout();
    if (m_inLiveUpdate)
        m_imageFitScale = imageFitScaleForImageRect(inputImageRect());  // cheap: no limits, no announcements
    else
        adjustImageScaleWithDelay(false);
    setNeedsDisplay();
}

void VorudOdaziv::updateObjectOrigins()
{
    // Texts and the watermarks' text parts are placed from the photo's position as well as from
    // the bands, so zoom and shift changes come here. The image parts of watermarks follow the
    // bands and are moved in updateBorderLayout().
    for (const auto& text : m_textObjectArray)
        text->updateOrigin();
    for (const auto& watermark : m_watermarkObjectArray)
        watermark->updateTextBoxOrigin();
    if (m_imageFocus)
        m_imageFocus->updateEndPoints();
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
    return IFAttributesFromTable(attributeTable(), *this, rowsOfForm(type));
}

std::shared_ptr<Dimension> VorudOdaziv::dimensionFromAttributes(const QVariantMap& attributes)
{
    // Only looks the dimension up and does not apply it. When the identifier is present it decides
    // alone: the full description is not tried even if the store does not know the identifier.
    if (auto id = propertyvalues::readString(attributes, key(kIFAttributeOutputDimensionID)))
        return IFDimensionManager::sharedDimensionManager().dimensionWithDimensionID(*id);
    if (auto dictionary = propertyvalues::readMap(attributes, key(kIFAttributeOutputDimensions)))
        return Dimension::makeWithDictionary(*dictionary);
    return nullptr;
}

void VorudOdaziv::readOutputDimension(const QVariantMap& attributes)
{
    IFDimensionManager& manager = IFDimensionManager::sharedDimensionManager();
    std::shared_ptr<Dimension> dimension;
    if (auto id = propertyvalues::readString(attributes, key(kIFAttributeOutputDimensionID))) {
        dimension = manager.dimensionWithDimensionID(*id);  // an unknown preset leaves the size
    } else if (auto dictionary = propertyvalues::readMap(attributes, key(kIFAttributeOutputDimensions))) {
        // A size described in full is first compared with the presets. When one matches, that
        // preset is used in place of a private copy, and a later save can name it by its
        // identifier.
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
    // A value that is no dictionary changes no setting. The notifications still go out, so
    // observers read the current state again.
    if (value.typeId() != QMetaType::QVariantMap) {
        postNotification(IFBorderArrayChanged);
        postNotification(IFTextObjectArrayChanged);
        postNotification(IFWatermarkArrayChanged);
        postNotification(IFObjectContentSizeDidChangeNotification);
        foundation::logMessage("Reset to default settings.\n");
        return;
    }
    m_suppressImageChanged = true;
    {
        const LayoutBatch batch(*this);  // laid out once, below
        IFApplyAttributesFromTable(attributeTable(), *this, value.toMap(), rowsOfForm(type));
    }
    m_suppressImageChanged = false;
    Q_EMIT imageChangedChanged();

    // The three calls depend on each other in this order. The size rests on the fit mode and the
    // bands just read, the layout fits the bands and the photo to that size, and the origins are
    // taken from the laid-out result.
    adjustContentSize();
    setNeedsLayout();
    updateObjectOrigins();
}

void VorudOdaziv::readLegacyWatermark(const QString& filename, const QVariantMap& attributes)
{
    using namespace propertyvalues;
    foundation::logMessage("%@.setAttributes: found old watermark settings, converting to new IFWatermark\n",
                           {QString::fromLatin1(metaObject()->className())});
    IFLegacyWatermarkSettings settings;
    // Each of the optional settings stays empty when its key is absent, which leaves the new
    // watermark's own value in force.
    settings.filename = filename;
    settings.blendMode = readInteger(attributes, key(kIFAttributeWatermarkBlendMode));
    settings.opacity = readReal(attributes, key(kIFAttributeWatermarkOpacity));
    settings.imageFitScale = readReal(attributes, key(kIFAttributeWatermarkScale));
    if (auto inBorder = readBool(attributes, key(kIFAttributeWatermarkInBorder)))
        settings.anchorBoundsIndex = *inBorder ? 0 : 1;
    if (auto position = readInteger(attributes, key(kIFAttributeWatermarkPosition))) {
        // The older positions counted rows from the top; the anchor grid counts from the bottom.
        qint64 p = *position;
        // Swaps the top and bottom rows and keeps the columns: 8 becomes 2, 2 becomes 8, and 4 to
        // 6 stay.
        if (p > 6)
            p -= 6;
        else if (p < 4)
            p += 6;
        settings.anchorPosition = p;
    }
    // Appended to the watermarks already read. This depends on its step coming after the list of
    // watermarks, whose reader replaces the whole array and would drop this one.
    if (auto watermark = m_children.makeLegacyWatermark(*this, settings))
        m_watermarkObjectArray.push_back(std::move(watermark));
    postNotification(IFWatermarkArrayChanged);
}

void VorudOdaziv::layerDidChange(const IFEngineLayerStack* layer)
{
    // m_useImageLayers records which source the last input copy came from. If the stack's
    // visibility no longer agrees with it, the cached scaled photo was made from the other source
    // and has to go; any other change needs just a repaint.
    if (layer && layer == m_imageLayers.get() && layer->isVisible() != m_useImageLayers)
        setScaledImageDirty();
    setNeedsDisplay();
}

// ---------------------------------------------------------------------------------------------
// Output size and format

void VorudOdaziv::setOutputDimension(std::shared_ptr<Dimension> dimension)
{
    // A null dimension is accepted: the content size then stays as it is, the announcements still
    // go out, and the getters below answer with their fallbacks.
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
    // When the request is put off, the timer calls this method again with delaying switched off,
    // so the second call gets past this line and does the work.
    if (shouldDelayAction(DelayedContentSize))
        return;
    if (m_outputDimension)
        setContentSize(m_outputDimension->dimensionWithDPI(m_outputDimension->dpi()));
    announce("outputDimension");
}

void VorudOdaziv::setContentSize(const Size& requested)
{
    // The size is found in stages: the requested one or, failing that, the master plus its bands;
    // then the turn to the orientation; then the crop to a preset's shape or the shrink to the
    // photo's shape; last the upper limit. The old aspect is taken first because it is compared
    // after the size has been replaced.
    const double previousAspect = aspectRatio();
    const Size master = currentMasterImageSize();
    const double bow = borderOpaqueTotalWidth();
    const double boh = borderOpaqueTotalHeight();
    const Dimension* d = m_outputDimension.get();
    const bool originalSize = d && d->useOriginalSize();

    double w = requested.width, h = requested.height;
    // Written as negated comparisons so that a side that is not a number is caught together with
    // zero and negative ones.
    if (!(w > 0) || !(h > 0) || originalSize) {
        w = master.width + bow;
        h = master.height + boh;
    }
    // When the content follows the photo, its shape comes from the photo further down, so the
    // requested size is not turned.
    if (!fitWithinDimensions()) {
        const Size turned = orientationFromSize(Size(w, h));
        w = turned.width;
        h = turned.height;
    }
    if (originalSize) {
        if (d->fitWithinDimensions()) {
            // Crop the master plus borders to the preset's aspect, keeping the long side's direction.
            double f = d->aspectRatio();
            if (d->width() == 0 || d->height() == 0)
                f = master.width / master.height;
            double m = master.width + bow, l = master.height + boh;
            if (master.width > master.height) {
                // A master of 3000 by 2000 without bands and a ratio of 2 keeps its width and
                // becomes 3000 by 1500; with a ratio of 1.25 it keeps its height and becomes 2500
                // by 2000.
                if (l >= m / f)
                    l = std::floor(m / f);
                else
                    m = std::floor(l * f);
            } else {
                if (m >= l / f)
                    m = std::floor(l / f);
                else
                    l = std::floor(m * f);
            }
            w = std::floor(m);
            h = std::floor(l);
        } else {
            w = master.width + bow;
            h = master.height + boh;
        }
    } else if (fitWithinDimensions()) {
        // The content shrinks to the photo's aspect; without a photo the ratio is not a number and
        // neither test holds.
        const Size scaled = imageScaledSize();
        const double r = scaled.width / scaled.height;
        // The bands keep their thickness, so they are taken off before the fit and added again
        // afterwards. For 1000 by 1000 with bands adding 100 each way and a photo of ratio 1.5,
        // the room is 900 by 900, the photo takes 900 by 600 and the content becomes 1000 by 700.
        const double iw = w - bow, ih = h - boh;
        double x = w, y = h;
        if (ih >= iw / r) {
            x = iw;
            y = std::floor(iw / r);
        }
        if (iw >= ih * r) {
            x = std::floor(ih * r);
            y = ih;
        }
        w = std::floor(x) + bow;
        h = std::floor(y) + boh;
    }
    // Bitmaps of the content size are made next: keep every side within the largest one.
    w = std::min(w, kMaximumSide);
    h = std::min(h, kMaximumSide);

    // Also ends the chain content size -> frame -> layout -> content size.
    if (Size(w, h) == m_contentSize)
        return;
    ++m_counters.contentSizes;
    m_contentSize = Size(w, h);
    // Has to follow the assignment above, since the frame rectangle is cut from the new content
    // size. It also runs a layout, unless a batch is open.
    adjustFrameRectWithDelay(false);
    announce("outputWidth");
    announce("outputHeight");
    if (aspectRatio() != previousAspect)
        announce("aspectRatio");
    // The kept bitmap has the old size. It is dropped here and made again when something is next
    // drawn into it.
    makeImageContext();
    if (m_layoutBatchDepth > 0)
        m_layoutOwed = true;
    else
        updateBorderLayout();
    if (m_fakeMiniature)
        m_fakeMiniature->updateEndPoints();
    setScaledImageDirty();
    postNotification(IFObjectContentSizeDidChangeNotification);
}

void VorudOdaziv::adjustFrameRectWithDelay(bool delay)
{
    const double o = m_frameOffset;
    // An offset of 20 in a content of 1920 by 1200 gives a frame of 1880 by 1160 at (20, 20). A
    // zero or negative offset gives the whole content.
    const Rect frame = o > 0 ? Rect(o, o, m_contentSize.width - 2 * o, m_contentSize.height - 2 * o)
                             : Rect(0, 0, m_contentSize.width, m_contentSize.height);
    m_frameRect = frame.integral();
    // The layout runs its own scale update when no live update or batch is in the way; the call
    // after it is the one that honours the caller's wish for a delay.
    setNeedsLayout();
    adjustImageScaleWithDelay(delay);
}

// The long side over the short one, so the result is 1 or more and does not change when the frame
// is turned: 1920 by 1200 and 1200 by 1920 both give 1.6. An empty size counts as square.
double VorudOdaziv::aspectRatio() const
{
    const double w = m_contentSize.width, h = m_contentSize.height;
    if (w == 0 || h == 0)
        return 1;
    return std::max(w, h) / std::min(w, h);
}

bool VorudOdaziv::isLandscape() const
{
    // A forced orientation is reported even while the content still has another shape. Otherwise
    // the content decides, and a square is not landscape.
    if (m_orientation == 1)
        return true;
    if (m_orientation == 2)
        return false;
    return m_contentSize.width > m_contentSize.height;
}

Size VorudOdaziv::orientationFromSize(const Size& size) const
{
    return turnedToOrientation(size);
}

// Swaps the sides or returns the size as it is, and never scales: with orientation 1 a size of
// 1080 by 1920 becomes 1920 by 1080. A square is left alone, since neither shape test holds for
// it.
Size VorudOdaziv::turnedToOrientation(const Size& size) const
{
    const bool portrait = size.width < size.height;
    const bool landscape = size.width > size.height;
    const Size swapped(size.height, size.width);
    switch (m_orientation) {
    case 1:
        return portrait ? swapped : size;
    case 2:
        return landscape ? swapped : size;
    case 0: {
        // Automatic orientation follows the photo's shape; without a photo the size stays.
        const Size scaled = imageScaledSize();
        if (scaled.width == 0 && scaled.height == 0)
            return size;
        // Only a photo wider than high counts as landscape here, so a square photo turns a
        // landscape size upright.
        if (scaled.width > scaled.height)
            return portrait ? swapped : size;
        return landscape ? swapped : size;
    }
    default:
        return size;
    }
}

void VorudOdaziv::setOrientation(quint64 orientation)
{
    m_orientation = orientation;
    // Starts from the current content size and not from the preset's. A size that already has the
    // wanted shape comes back from the turn unchanged, so setCGImage() can call this again with
    // the same orientation to let a new photo decide.
    setContentSize(turnedToOrientation(m_contentSize));
    announce("isLandscape");
    announce("aspectRatio");
    announce("orientation");
}

void VorudOdaziv::setOutputColorDepth(quint64 depth)
{
    // The kept bitmap is not remade by this. It takes the new depth when makeImageContext() next
    // runs, while renderImage() and CGImageCopyWithScale() read the depth at each call.
    m_outputColorDepth = depth;
}

void VorudOdaziv::setColorSpace(const gfx::ColorSpace& space)
{
    if (space.isNull())
        foundation::logMessage("Warning: colorspace is empty!\n");
    // A null space is reported but still stored. The colours already held by the engine are not
    // converted to the new space.
    m_imageColorSpace = space;
    m_imageNSColorSpace = space.isNull() ? QColorSpace() : QColorSpace::fromIccProfile(space.iccProfile());
    if (m_imageLayers)
        m_imageLayers->setColorSpace(space);
    // The kept bitmap and the Core Image context were made for the old space, so both are dropped,
    // and the scaled photo with them.
    makeImageContext();
    m_scaleTransformFilter = filterWithDefaults("CILanczosScaleTransform");
    setScaledImageDirty();
}

void VorudOdaziv::makeImageContext()
{
    m_imageContext.reset();
    m_ciImageContext.reset();  // made again on demand for the new size or space
    // Holding a depth here means that a bitmap is owed. It is built by imageContext(), so several
    // changes of size or space in a row cost one bitmap, not one each.
    m_imageContextDepth = m_outputColorDepth;
}

// Builds the owed bitmap at the first use. The debt is cleared even when the bitmap cannot be
// made, so later calls answer null without trying again until makeImageContext() runs. The engine
// keeps ownership of the result, and a later change of size makes the pointer invalid.
gfx::Context* VorudOdaziv::imageContext() const
{
    if (m_imageContextDepth) {
        m_imageContext = CGBitmapContextCreateWithSize(m_imageColorSpace, unsigned(*m_imageContextDepth), m_contentSize);
        m_imageContextDepth.reset();
        m_imageContextHoldsFrame = false;
        if (m_imageContext)
            ++m_counters.bitmapsMade;
    }
    return m_imageContext.get();
}

quint64 VorudOdaziv::outputImageFormat() const
{
    // The stored format counts only with an export record whose host is one of these two. In other
    // cases the answer is FormatOriginal, and that is also what gets saved in the dictionary.
    const bool formatChoosable = m_exportImage && (m_exportImage->hostProgram() == 2 || m_exportImage->hostProgram() == 3);
    return formatChoosable ? m_outputImageFormat : FormatOriginal;
}

void VorudOdaziv::setOutputImageFormat(quint64 format)
{
    const bool formatChoosable = m_exportImage && (m_exportImage->hostProgram() == 2 || m_exportImage->hostProgram() == 3);
    // A format that cannot be chosen is replaced and not remembered, so it does not come back if
    // the export record changes later.
    m_outputImageFormat = formatChoosable ? format : FormatOriginal;
    announce("outputImageFormat");
}

QString VorudOdaziv::outputImageFormatString() const
{
    if (!m_outputDimension)
        return QStringLiteral("JPEG");
    switch (m_outputDimension->imageFormat()) {
    case FormatJPEG:
    case FormatPNG:
    case FormatTIFF:
    case FormatOriginal:
        return m_outputDimension->imageFormatString();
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
    // Zero, negative values and values above 1 become 0.9; exactly 1 is kept.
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
    // The typed width still passes through the orientation and fit rules, so outputWidth() may
    // answer with another number than the one set here.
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
    // Rounded to tenths of a million pixels: 1920 by 1200 is 2304000 pixels, which gives 23 and
    // then 2.3.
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
    // Both the new and the old tag are looked at, before the old one is overwritten: leaving the
    // framing mode changes the content size just as entering it does. Between other modes only the
    // photo's scale changes, and that may be delayed.
    const bool followsPhoto = tag == FillFramingThePhoto || m_imageFitScaleTag == FillFramingThePhoto;
    m_imageFitScaleTag = tag;
    announce("imageFitScaleTag");
    if (followsPhoto) {
        adjustContentSize();
        postNotification(kDimensionSelectionDidChangeNotification);
    } else {
        adjustImageScaleWithDelay(true);
    }
}

void VorudOdaziv::setScaleToFitInFrame(bool on)
{
    // Nothing is laid out here; the flag is read by the next setNeedsLayout().
    m_scaleToFitInFrame = on;
    announce("scaleToFitInFrame");
}

void VorudOdaziv::setScaleFactor(double factor)
{
    setScaleFactorInternal(factor);
    Q_EMIT imageChangedChanged();
}

// Kept apart from setScaleFactor() so that adjustImageScaleWithDelay() can lower the zoom without
// sending an image signal from the middle of a layout. Only the lower limit is checked here; the
// upper one is applied when the fit scale is next computed.
void VorudOdaziv::setScaleFactorInternal(double factor)
{
    if (factor < kMinimumScaleFactor) {
        foundation::logMessage("setScaleFactor: %0.2f, too low, ignoring\n", {factor});
        return;
    }
    m_scaleFactor = factor;
    announce("scaleFactor");
    announce("combinedScaleFactor");
    setScaledImageDirty();
    updateObjectOrigins();
}

void VorudOdaziv::setHorizontalShift(double shift)
{
    // The shift is a share of the free space, from 0 at the left to 1 at the right, kept to
    // thousandths: 0.12345 becomes 0.123.
    m_horizontalShift = roundTo(shift, 1000);
    // A shift moves the photo but leaves its scaled pixels valid, so the objects placed relative
    // to it are updated and the scaled photo is kept.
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
    // A mirrored photo changes every picture made from it, so both the scaled photo and the
    // background are rebuilt.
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
    // Rounded to hundredths, so 0.456 becomes 0.46. The sharpened result is part of the scaled
    // photo, which is why that has to be made again.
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
    // Whole pixels only: a fractional offset would put the frame's edges between pixels.
    m_frameOffset = std::round(offset);
    announce("frameOffset");
    adjustFrameRectWithDelay(false);
}

QColor VorudOdaziv::nsColorOf(const gfx::Color& color, const char* what) const
{
    // A colour with fewer than four components is reported in the log under the property's name
    // but still converted.
    const auto count = color.components().size();
    if (count < 4) {
        const QByteArray format = QByteArray(what) + ": incorrect number of color components: %lu\n";
        foundation::logMessage(format.constData(), {qint64(count)});
    }
    return colorWithCGColor(color);
}

// The device RGB numbers are taken over unchanged and labelled with the image's colour space. The
// component values are kept, not the exact appearance in another space.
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
    // An offset already in use is respected when the stack is switched on. Switching it off always
    // sets the offset to 0, including one that was chosen by hand.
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
    // This name is not in the list of imageDependsOn(), so announcing it does not ask for a
    // repaint.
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
    // The position in this list is the style's number, its tag in the menu and the value stored in
    // dictionaries. Inserting or reordering titles would change the meaning of saved frames.
    return {QStringLiteral("35mm Perforations"), QStringLiteral("35mm Sprocket Holes"), QStringLiteral("35mm Film Edge"),
            QStringLiteral("35mm Film Sloppy"), QStringLiteral("35mm Film Wide")};
}

foundation::Menu VorudOdaziv::filmFrameStyleMenu() const
{
    foundation::Menu menu;
    menu.title = QStringLiteral("StyleMenu");
    const QStringList titles = filmFrameStyleTitles();
    for (int style = 0; style < titles.size(); ++style) {
        foundation::MenuItem item;
        item.title = titles[style];
        item.tag = style;
        item.representedObject = style;
        menu.items.push_back(item);
    }
    return menu;
}

void VorudOdaziv::setBlurBorder(bool on)
{
    m_blurBorder = on;
    announce("blurBorder");
    if (on) {
        // Switching the blur on moves a photo from FitInside to FillWithOverlap. Switching it off
        // does not bring the old mode back.
        if (m_imageFitScaleTag == FitInside)
            setImageFitScaleTag(FillWithOverlap);
        backgroundImageDirty();
    } else if (m_desaturateBorder) {
        // With the blur gone the background still needs rebuilding when the desaturation goes on
        // using it.
        backgroundImageDirty();
    }
    setNeedsLayout();
}

void VorudOdaziv::setBlurRadius(double radius)
{
    // Rounded to halves before the comparison, so 3.3 becomes 3.5 and small movements of a slider
    // within the same half step rebuild nothing.
    const double rounded = roundTo(radius, 2);
    if (rounded == m_blurRadius)
        return;
    m_blurRadius = rounded;
    announce("blurRadius");
    backgroundImageDirty();
}

void VorudOdaziv::setDesaturateBorder(bool on)
{
    // Works like setBlurBorder() with the roles exchanged, including the one-way change of the fit
    // mode. The two share one background picture, so each has to look at the other when it is
    // switched off.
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
    // Compared after rounding to hundredths, so a change too small to survive the rounding leaves
    // the caches alone. The range 0 to 2 is not enforced here, only when a dictionary is read.
    const double rounded = roundTo(saturation, 100);
    if (rounded == m_borderSaturation)
        return;
    m_borderSaturation = rounded;
    backgroundImageDirty();
    announce("borderSaturation");
}

// ---------------------------------------------------------------------------------------------
// Geometry

bool VorudOdaziv::fitWithinDimensions() const
{
    // Either cause is enough: a preset that gives only a limit, or the fit mode that frames the
    // photo. In both cases the content takes the photo's shape.
    return (m_outputDimension && m_outputDimension->fitWithinDimensions()) || m_imageFitScaleTag == FillFramingThePhoto;
}

VorudOdaziv::BorderInsets VorudOdaziv::drawnBorderInsets(bool opaqueOnly) const
{
    // The walk goes from the outermost band inwards. With an opaque band of 20, a transparent one
    // of 10 and an opaque one of 5, the opaque insets stop at 20 and the last band is not counted,
    // while the full insets take all three. A transparent band that lies outside does not stop the
    // walk.
    BorderInsets insets;
    for (const auto& border : m_borderObjectArray) {
        if (!border->drawBorder())
            continue;
        // The photo is placed inside the bands up to the first one it shows through.
        if (opaqueOnly && border->isBorderTransparent() && !border->isBorderOutside())
            break;
        insets.origin.x += border->borderEffectiveThickness();
        insets.origin.y += border->borderEffectiveBottom();
        insets.width += border->borderTotalWidth();
        insets.height += border->borderTotalHeight();
    }
    return insets;
}

Point VorudOdaziv::borderOrigin() const
{
    return drawnBorderInsets(false).origin;
}

double VorudOdaziv::borderTotalWidth() const
{
    // Adds up what each band reports without testing drawBorder(), unlike drawnBorderInsets().
    double total = 0;
    for (const auto& border : m_borderObjectArray)
        total += border->borderTotalWidth();
    return total;
}

double VorudOdaziv::borderTotalHeight() const
{
    double total = 0;
    for (const auto& border : m_borderObjectArray)
        total += border->borderTotalHeight();
    return total;
}

Rect VorudOdaziv::borderFrame() const
{
    return Rect(borderOrigin(), Size(m_frameRect.size.width - borderTotalWidth(), m_frameRect.size.height - borderTotalHeight()));
}

Point VorudOdaziv::borderOpaqueOrigin() const
{
    return drawnBorderInsets(true).origin;
}

double VorudOdaziv::borderOpaqueTotalWidth() const
{
    return drawnBorderInsets(true).width;
}

double VorudOdaziv::borderOpaqueTotalHeight() const
{
    return drawnBorderInsets(true).height;
}

Rect VorudOdaziv::visibleImageBounds() const
{
    // The rectangle is relative to the frame, since the frame's own origin is not added. The
    // insets are computed once and used for both origin and size so that the two agree.
    const BorderInsets opaque = drawnBorderInsets(true);
    return Rect(opaque.origin, Size(m_frameRect.size.width - opaque.width, m_frameRect.size.height - opaque.height));
}

bool VorudOdaziv::isBorderTransparent() const
{
    return std::any_of(m_borderObjectArray.begin(), m_borderObjectArray.end(),
                       [](const auto& border) { return border->isBorderTransparent(); });
}

bool VorudOdaziv::isZeroBorder() const
{
    return borderOpaqueTotalWidth() == 0 && borderOpaqueTotalHeight() == 0;
}

Rect VorudOdaziv::borderFrameForBorder(quint64) const
{
    for (auto border = m_borderObjectArray.rbegin(); border != m_borderObjectArray.rend(); ++border)
        if ((*border)->drawBorder())
            return (*border)->frameRect();
    return Rect();
}

std::optional<Rect> VorudOdaziv::boundsRectForBorderAtIndex(quint64 index) const
{
    // Index 0 is the frame itself, 1 the inside of the innermost drawn band, 2 that of the next
    // one outwards. Bands that are not drawn are not counted. An index beyond the last band gives
    // the outermost drawn one, and without drawn bands the frame, so the answer always holds a
    // rectangle, which the unit-point conversions rely on.
    Rect bounds = m_frameRect;
    if (index == 0)
        return bounds;
    quint64 counted = 0;
    for (auto border = m_borderObjectArray.rbegin(); border != m_borderObjectArray.rend(); ++border) {
        if (!(*border)->drawBorder())
            continue;
        bounds = (*border)->internalFrameRect();
        if (++counted == index)
            break;
    }
    return bounds;
}

void VorudOdaziv::layoutIfNeeded()
{
    // Renders call this before they touch a bitmap, so a debt left by a batch or a new photo is
    // paid before anything is drawn.
    if (m_layoutOwed)
        setNeedsLayout();
}

void VorudOdaziv::updateBorderLayout()
{
    ++m_counters.layouts;
    // The bands are nested: each gets the rectangle that the one before it leaves free, beginning
    // with the frame. The array therefore has to be in order from the outside in.
    Rect rect = m_frameRect;
    for (const auto& border : m_borderObjectArray) {
        border->setFrameRect(rect);
        rect = border->internalBoundingFrameRect();
    }
    // Comes after the bands, whose new rectangles the watermarks are anchored to.
    for (const auto& watermark : m_watermarkObjectArray)
        watermark->updateLayerOrigin();
    if (m_imageFocus)
        m_imageFocus->updateEndPoints();
}

double VorudOdaziv::imageFitScaleForImageRect(const Rect& rect) const
{
    // Without a photo every size derived from the scale is empty; 1 keeps the numbers finite.
    if (!(rect.size.width > 0) || !(rect.size.height > 0))
        return 1;
    double fw = m_frameRect.size.width - borderOpaqueTotalWidth();
    double fh = m_frameRect.size.height - borderOpaqueTotalHeight();
    if (m_imageFitScaleTag == FitInside || m_imageFitScaleTag == FillWithOverlap) {
        // The scaled size is rounded down to whole pixels later, which could leave the photo a
        // pixel short of the bands. Two extra pixels keep such a gap closed.
        fw += 2;
        fh += 2;
    }
    // Suppose sx is 0.3 and sy is 0.4. Taking the smaller shows the whole photo and leaves room
    // above and below; taking the larger fills the room and lets the photo run over at the sides.
    const double sx = fw / rect.size.width;
    const double sy = fh / rect.size.height;
    double scale;
    switch (m_imageFitScaleTag) {
    case FitWidth:
        scale = sx;
        break;
    case FitHeight:
        scale = sy;
        break;
    case FitInside:
        scale = std::min(sx, sy);
        break;
    default:
        scale = std::max(sx, sy);
        break;
    }
    // maxScaleFactor() divides by this result, so it must not come near zero.
    if (scale < 0.01)
        scale = 0.01;
    const Size master = currentMasterImageSize();
    // For output at the photo's own size, with the master itself as input, the photo is shown
    // pixel for pixel whatever the fit mode says.
    if (inputImageSize() == master && m_outputDimension && m_outputDimension->useOriginalSize())
        scale = 1;
    // Never larger than the master.
    const double k = rect.size.width / master.width;
    // An input 1000 wide standing in for a master of 4000 gives k = 0.25. A room that would need a
    // scale of 5 gets 4, at which the photo is as wide as the master.
    if (master.width > 0 && scale * k > 1)
        scale = 1 / k;
    return scale;
}

void VorudOdaziv::adjustImageScaleWithDelay(bool delay)
{
    // The delay applies only when the caller allows it. The timer calls back with false, so its
    // request cannot be put off a second time.
    if (delay && shouldDelayAction(DelayedImageScale))
        return;
    m_imageFitScale = imageFitScaleForImageRect(inputImageRect());
    // Without a photo there is no master to hold the zoom to.
    const Size master = currentMasterImageSize();
    const bool hasMaster = master.width > 0 && master.height > 0;
    const double limit = maxScaleFactor();
    // A zoom of 5 with a limit of 4 becomes 4. setScaleFactorInternal() marks the scaled photo
    // stale by itself, so the other branch has to do that when the zoom stays.
    if (hasMaster && limit < m_scaleFactor && limit >= 1)
        setScaleFactorInternal(limit);
    else
        setScaledImageDirty();
    // Follows the new scale, because the photo's position depends on its scaled size.
    updateObjectOrigins();
    backgroundImageDirty();
    announce("maxScaleFactor");
    announce("combinedScaleFactor");
}

double VorudOdaziv::maxScaleFactor() const
{
    // With the master as the rectangle the fit scale lies between 0.01 and 1, so the limit lies
    // between 1 and 100: a fit scale of 0.25 allows a zoom of 4. Without a photo it is 1.
    return 1 / imageFitScaleForImageRect(Rect(Point(), currentMasterImageSize()));
}

double VorudOdaziv::combinedScaleFactor() const
{
    // Measured against the master: a zoom of 2 at a fit scale of 0.25 gives 0.5, half an output
    // pixel for each master pixel along a side.
    return m_scaleFactor * imageFitScaleForImageRect(Rect(Point(), currentMasterImageSize()));
}

void VorudOdaziv::setCurrentOutputScale(double scale)
{
    if (m_request) {
        m_request->outputScale = scale;  // the request's own; its bands' copies are made afresh anyway
        return;
    }
    if (scale == m_currentOutputScale)
        return;
    m_currentOutputScale = scale;
    // Both the scaled photo and the bands' effect pictures are made at the output scale, so a new
    // scale leaves neither usable.
    setScaledImageDirty();
    for (const auto& border : m_borderObjectArray)
        border->setEffectsImageDirty(true);
}

void VorudOdaziv::backgroundImageDirty()
{
    // The widest invalidation: the background, the scaled photo and the bands' effect pictures are
    // all made from the photo. When the photo itself stays and only its sharpening changes,
    // setScaledImageDirty() is enough.
    m_backgroundImageDirty = true;
    setScaledImageDirty();
    for (const auto& border : m_borderObjectArray)
        border->setEffectsImageDirty(true);
}

Size VorudOdaziv::imageScaledSize() const
{
    const Size input = inputImageSize();
    // Zoom and fit scale together are held to 10: a zoom of 4 on a fit scale of 3 enlarges an
    // input of 1000 to 10000 pixels and not to 12000.
    const double s = std::min(m_scaleFactor * m_imageFitScale, 10.0);
    return Size(std::floor(input.width * s), std::floor(input.height * s));
}

Rect VorudOdaziv::imageFrame() const
{
    const Size scaled = imageScaledSize();
    // Without a photo the answer is an empty rectangle at the origin and not an empty one at the
    // shifted position.
    if (scaled.width == 0 || scaled.height == 0)
        return Rect();
    const Point origin = imageVisibleOrigin();
    return Rect(std::floor(origin.x), std::floor(origin.y), scaled.width, scaled.height);
}

Point VorudOdaziv::imageVisibleOrigin() const
{
    // The shift divides the space that the photo leaves free. With a frame 1000 wide, bands of 50
    // on each side and a photo of 600, there are 300 free, and a shift of 0.5 puts the photo at
    // 150 + 50 = 200. A photo of 1500 makes the free space -600, so the same shift starts it at
    // -250 and shows its middle.
    const Size scaled = imageScaledSize();
    const BorderInsets opaque = drawnBorderInsets(true);
    const Rect& f = m_frameRect;
    return Point((f.size.width - scaled.width - opaque.width) * m_horizontalShift + opaque.origin.x + f.origin.x,
                 (f.size.height - scaled.height - opaque.height) * m_verticalShift + opaque.origin.y + f.origin.y);
}

Size VorudOdaziv::masterImageSizeFitScale() const
{
    const Size master = currentMasterImageSize();
    // Held to 1, so the master is never counted as enlarged. The sides are not rounded, unlike
    // those of imageScaledSize().
    const double s = std::min(m_scaleFactor * imageFitScaleForImageRect(Rect(Point(), master)), 1.0);
    return Size(master.width * s, master.height * s);
}

Rect VorudOdaziv::masterImageBounds() const
{
    // Places the master by the same shift rule as imageVisibleOrigin(), but measures the free
    // space on the content size and rounds each offset to a whole pixel.
    const Size p = masterImageSizeFitScale();
    const BorderInsets opaque = drawnBorderInsets(true);
    const Rect& f = m_frameRect;
    return Rect(f.origin.x + std::round((m_contentSize.width - p.width - opaque.width) * m_horizontalShift) + opaque.origin.x,
                f.origin.y + std::round((m_contentSize.height - p.height - opaque.height) * m_verticalShift) + opaque.origin.y,
                p.width, p.height);
}

Point VorudOdaziv::convertPointToUnitPoint(const Point& point, const Rect& rect)
{
    // In a rectangle at (100, 50) of 200 by 100 the point (150, 75) becomes (0.25, 0.25). The
    // rectangle must not be empty, since its sides are divisors. The conversion back rounds, so a
    // round trip can move a point by up to half a pixel.
    return Point((point.x - rect.minX()) / rect.size.width, (point.y - rect.minY()) / rect.size.height);
}

Point VorudOdaziv::convertUnitPointToPoint(const Point& unitPoint, const Rect& rect)
{
    // Each product is rounded in single precision before the corner is added.
    return Point(double(std::round(float(rect.size.width * unitPoint.x))) + rect.minX(),
                 double(std::round(float(rect.size.height * unitPoint.y))) + rect.minY());
}

Point VorudOdaziv::convertPointToUnitPointForBorderAtIndex(const Point& point, quint64 index) const
{
    // The rectangle can be taken without a test, because boundsRectForBorderAtIndex() gives one
    // for any index.
    return convertPointToUnitPoint(point, *boundsRectForBorderAtIndex(index));
}

Point VorudOdaziv::convertUnitPointToPointForBorderAtIndex(const Point& unitPoint, quint64 index) const
{
    return convertUnitPointToPoint(unitPoint, *boundsRectForBorderAtIndex(index));
}

Point VorudOdaziv::unitPointInPhotoForPoint(const Point& point)
{
    // Uses the size of the photo as it is drawn, so the call may first have to make the scaled
    // photo. Without a photo the answer is the origin, which a caller cannot tell from a real
    // corner point.
    const gfx::Image photo = currentImageCopy();
    if (photo.isNull())
        return Point();
    const Point v = imageVisibleOrigin();
    return Point((point.x - v.x) / photo.width(), (point.y - v.y) / photo.height());
}

Point VorudOdaziv::pointInPhotoForUnitPoint(const Point& unitPoint)
{
    const gfx::Image photo = currentImageCopy();
    if (photo.isNull())
        return Point();
    const Point v = imageVisibleOrigin();
    return Point(double(std::round(float(v.x + photo.width() * unitPoint.x))),
                 double(std::round(float(v.y + photo.height() * unitPoint.y))));
}

// ---------------------------------------------------------------------------------------------
// Update scheduling

void VorudOdaziv::setInLiveUpdate(bool on)
{
    // Set before the layout at the end, which would otherwise still take its reduced path.
    m_inLiveUpdate = on;
    for (const auto& border : m_borderObjectArray)
        border->setInLiveUpdate(on);
    if (on)
        return;
    // A layout asked for during the update was done only in part, so it is repeated in full.
    // Otherwise a repaint at full quality is enough.
    if (m_liveUpdateNeedsLayout)
        setNeedsLayout();
    else
        setNeedsDisplay();
    m_liveUpdateNeedsLayout = false;
}

bool VorudOdaziv::shouldDelayAction(quint64 action)
{
    QMutexLocker lock(&m_previewDelayLock);
    // True tells the caller to return and leave the work to the timer, false to do it now. With
    // the software renderer nothing is delayed, since there may be no event loop to run the timer.
    if (!m_canDelayAction || m_useSoftwareRenderer)
        return false;
    // The content size (1) includes the fit scale's work (2), so the smaller action wins.
    if (m_previewDelayAction == NoDelayedAction || action < m_previewDelayAction)
        m_previewDelayAction = action;
    const double now = m_clock.now();
    // The window is measured from the last request, whether that one ran or was put off. A steady
    // stream of requests thus stays in the delayed path, and the first one after a pause runs
    // immediately.
    if (now - m_previewDelayLastTime > kPreviewDelayWindow) {
        m_previewDelayLastTime = now;
        return false;  // an isolated request runs at once
    }
    // One timer serves all requests that come while it is waiting. Its delay is fixed when it
    // starts, but the action is read when it fires, so a later request for the content size still
    // takes precedence.
    if (m_previewDelayTimer == 0) {
        const double delay = m_previewDelayAction == DelayedContentSize ? kContentSizeDelay : kImageScaleDelay;
        m_previewDelayTimer = m_timers.schedule(delay, [this] { previewDelayTimerFired(); });
    }
    m_previewDelayLastTime = now;
    return true;
}

void VorudOdaziv::previewDelayTimerFired()
{
    quint64 action;
    {
        // The lock covers only the bookkeeping. The actions below come back to
        // shouldDelayAction(), which takes the same lock, so holding it across them would block
        // for ever.
        QMutexLocker lock(&m_previewDelayLock);
        m_previewDelayTimer = 0;
        m_canDelayAction = false;
        action = m_previewDelayAction;
    }
    // Requests made by the action run at once.
    if (action == DelayedImageScale) {
        adjustImageScaleWithDelay(false);
        Q_EMIT imageChangedChanged();
    } else if (action == DelayedContentSize) {
        adjustContentSize();
        Q_EMIT imageChangedChanged();
    }
    QMutexLocker lock(&m_previewDelayLock);
    // Nothing is lost by clearing the action, because requests made while it ran were carried out
    // directly.
    m_previewDelayAction = NoDelayedAction;
    m_canDelayAction = true;
}

quint64 VorudOdaziv::previewDelayAction() const
{
    QMutexLocker lock(&m_previewDelayLock);
    return m_previewDelayAction;
}

bool VorudOdaziv::hasPendingPreviewDelay() const
{
    QMutexLocker lock(&m_previewDelayLock);
    return m_previewDelayTimer != 0;
}

void VorudOdaziv::cancelPreviewDelayTimer()
{
    // The token is taken and zeroed under the lock, and the timer service is called after the lock
    // is released, because the timer's callback takes the lock as well. The chosen action stays
    // recorded, which renderImage() needs when it carries out the pending work by hand.
    foundation::TimerService::Token token;
    {
        QMutexLocker lock(&m_previewDelayLock);
        token = m_previewDelayTimer;
        m_previewDelayTimer = 0;
    }
    if (token)
        m_timers.cancel(token);
}

void VorudOdaziv::setUseSoftwareRenderer(bool on)
{
    if (on == m_useSoftwareRenderer)
        return;
    // Set before the pending timer is looked at: from here shouldDelayAction() refuses new delays,
    // so no timer can start after this one has been taken over.
    m_useSoftwareRenderer = on;
    foundation::TimerService::Token pending = 0;
    if (on) {
        QMutexLocker lock(&m_previewDelayLock);
        pending = m_previewDelayTimer;
        m_previewDelayTimer = 0;
    }
    if (pending) {
        // Fire it here and now: a worker's event loop never would.
        m_timers.cancel(pending);
        previewDelayTimerFired();
    }
    m_ciImageContext.reset();  // made again with the new renderer
    if (m_imageLayers)
        m_imageLayers->setUseSoftwareRenderer(on);
    setScaledImageDirty();
    Q_EMIT useSoftwareRendererChanged();
    if (on)
        Q_EMIT imageChangedChanged();
}

// ---------------------------------------------------------------------------------------------
// Photo input

bool VorudOdaziv::isLayerStackShown() const
{
    // A visible stack without layers counts as not shown, so the photo itself is used.
    return m_imageLayers && m_imageLayers->isVisible() && m_imageLayers->layerCount() > 0;
}

void VorudOdaziv::setCGImage(const gfx::Image& image)
{
    // Called before the photo changes and again after it, so whatever is drawn from the old photo
    // is already marked stale when a null image makes the method return early.
    backgroundImageDirty();
    m_image = image;
    m_ciImage = ci::Image();
    m_scaledImageCache = gfx::Image();
    // A null image takes the photo away but leaves the content size and the bands as they were.
    if (image.isNull())
        return;
    // The photo is fitted into the bands by a layout, owed until the next render (or setNeedsLayout).
    m_layoutOwed = true;
    m_ciImage = ci::Image(image);
    setScaledImageDirty();
    backgroundImageDirty();
    // May be put off by the delay. renderImage() finishes such a pending update before it draws.
    adjustContentSize();
    setOrientation(m_orientation);  // an automatic orientation turns the content to the new photo
}

void VorudOdaziv::setNSImage(const QImage& image)
{
    // Unlike setCGImage(), a null image is refused here and the current photo stays.
    if (image.isNull()) {
        foundation::logMessage("%@.setNSImage image is nil\n", {QString::fromLatin1(metaObject()->className())});
        return;
    }
    // The image is drawn into a bitmap with the engine's own colour space and depth, so the photo
    // arrives in that form whatever the format of the image given.
    auto bitmap = CGBitmapContextCreateWithSize(m_imageColorSpace, unsigned(m_outputColorDepth),
                                                Size(image.width(), image.height()));
    if (!bitmap)
        return;
    bitmap->saveGState();
    bitmap->drawImage(Rect(0, 0, image.width(), image.height()), gfx::Image(image, m_imageColorSpace));
    bitmap->restoreGState();
    setCGImage(bitmap->makeImage());
    Q_EMIT imageChangedChanged();
}

gfx::Image VorudOdaziv::inputImageCopy()
{
    if (isLayerStackShown()) {
        // Noted for layerDidChange(), which compares it with the stack's visibility to tell
        // whether the cached photo came from the other source.
        m_useImageLayers = true;
        m_imageLayers->setUseSoftwareRenderer(true);
        gfx::Image composite = m_imageLayers->CGImageCopyWithScale(1.0f);
        // The composite is complete and goes to the caller, so the layers' intermediate pictures
        // are released and not held beside it.
        m_imageLayers->clearCaches();
        return composite;
    }
    m_useImageLayers = false;
    return m_image;
}

ci::Image VorudOdaziv::inputCIImage()
{
    if (isLayerStackShown()) {
        const gfx::Image composite = inputImageCopy();
        return composite.isNull() ? ci::Image() : ci::Image(composite);
    }
    m_useImageLayers = false;
    return m_ciImage;
}

Size VorudOdaziv::inputImageSize() const
{
    const Size own(m_image.width(), m_image.height());
    if (isLayerStackShown()) {
        const Size stack = m_imageLayers->contentSize();
        // A stack that reports no size at all falls back to the size of the photo.
        if (stack.width != 0 || stack.height != 0)
            return stack;
    }
    return own;
}

Rect VorudOdaziv::inputImageRect() const
{
    return Rect(Point(), inputImageSize());
}

Size VorudOdaziv::currentMasterImageSize() const
{
    // A visible stack is its own master. Next comes a master size that was set explicitly, which
    // may be larger than the input in use, and without one the input is taken as the master.
    if (isLayerStackShown())
        return inputImageSize();
    if (m_masterImageSize.width > 0 && m_masterImageSize.height > 0)
        return m_masterImageSize;
    return inputImageSize();
}

bool VorudOdaziv::hasImageEffects() const
{
    // Flips count as effects: they change the pixels even at a scale of 1, so photoIsScaled() must
    // not let the plain input through.
    for (const IFEnginePhotoEffect* effect : {m_fakeMiniature.get(), m_centerFocus.get(), m_imageFocus.get()})
        if (effect && effect->isEnabled())
            return true;
    return m_flipHorizontally || m_flipVertically;
}

// ---------------------------------------------------------------------------------------------
// Output images

ci::Context* VorudOdaziv::ciContext()
{
    // A request has a context of its own, with its colour space and renderer, which goes away with
    // the request. The live context is therefore not rebuilt for a file and still fits the screen
    // afterwards.
    if (m_request) {
        if (!m_request->ciContext) {
            ci::Context::Options options;
            options.useSoftwareRenderer = m_request->accurate || m_forceSoftwareRenderer;
            options.outputColorSpace = m_request->colorSpace;
            m_request->ciContext = std::make_unique<ci::Context>(options);
        }
        return m_request->ciContext.get();
    }
    // Made at the first use and kept until the size, the colour space or the renderer changes.
    if (!m_ciImageContext) {
        ci::Context::Options options;
        options.useSoftwareRenderer = m_useSoftwareRenderer || m_forceSoftwareRenderer;
        options.outputColorSpace = m_imageColorSpace;
        m_ciImageContext = std::make_unique<ci::Context>(options);
    }
    return m_ciImageContext.get();
}

bool VorudOdaziv::photoIsScaled() const
{
    // The comparisons with 1 are exact: only an untouched photo at one to one may be handed out
    // without passing through the scaler. The output scale is part of the test, so the answer can
    // differ between a request and the live output.
    return !(m_scaleFactor == 1 && m_imageFitScale == 1 && renderOutputScale() == 1 && !hasImageEffects());
}

gfx::Image VorudOdaziv::currentImageCopy()
{
    if (!photoIsScaled())
        return inputImageCopy();
    return scaledImage();
}

gfx::Image VorudOdaziv::CGImageCopy()
{
    return copyImage(false);
}

gfx::Image VorudOdaziv::CGImageCopyWhileRowsArrive()
{
    return copyImage(true);
}

gfx::Image VorudOdaziv::copyImage(bool rowsMayArrive)
{
    // Comes before the bitmap is fetched, because a layout can change the content size and with it
    // drop the bitmap.
    layoutIfNeeded();
    gfx::Context* bitmap = imageContext();
    if (!bitmap) {
        foundation::logMessage("%@ imageContext is nil, must not have been initialized\n",
                               {QString::fromLatin1(metaObject()->className())});
        return {};
    }
    m_scaleImage = false;
    const Rect whole(0, 0, m_contentSize.width, m_contentSize.height);
    // The pass leaves alone what it does not draw (outside a photo smaller than the output, with no
    // background or band there): an earlier frame's watermark or text must not show through there.
    // A new bitmap is clear already.
    if (m_imageContextHoldsFrame)
        bitmap->clearRect(whole);
    // From the second frame on the bitmap is cleared first. imageContext() sets this back whenever
    // it makes a new bitmap.
    m_imageContextHoldsFrame = true;
    drawRect(whole, *bitmap);
    // The image shares the kept bitmap's pixels: the next render into the bitmap detaches it first
    // (every write goes through a detaching access, which waits for rows still being written), so this
    // image stays as it is without a copy.
    return rowsMayArrive ? bitmap->makeArrivingImage() : bitmap->makeImage();
}

gfx::Image VorudOdaziv::renderImage(const RenderRequest& request)
{
    // What the live output still owes (a delayed update, a new photo's layout) is done first, so the
    // frame rendered is the one the engine stands for.
    if (hasPendingPreviewDelay()) {
        // The timer is cancelled so that it cannot fire later, and its action is then run here.
        // hasPendingPreviewDelay() is asked first, because running the action without a pending
        // timer would do work nobody requested.
        cancelPreviewDelayTimer();
        previewDelayTimerFired();
    }
    layoutIfNeeded();

    RequestPass pass;
    pass.colorSpace = request.colorSpace.isNull() ? m_imageColorSpace : request.colorSpace;
    pass.accurate = request.accurate;
    // The frame goes into a bitmap of its own at the live content size, so the kept bitmap and the
    // images that share its pixels are not touched.
    const std::unique_ptr<gfx::Context> bitmap =
        CGBitmapContextCreateWithSize(pass.colorSpace, unsigned(m_outputColorDepth), m_contentSize);
    if (!bitmap) {
        foundation::logMessage("%@ imageContext is nil, must not have been initialized\n",
                               {QString::fromLatin1(metaObject()->className())});
        return {};
    }
    ++m_counters.bitmapsMade;
    // The bands' frosted-glass copies of the photo are made for the render that draws them: the
    // request makes its own, and the live output makes its own again afterwards.
    const auto bandEffectsDirty = [this] {
        for (const auto& border : m_borderObjectArray)
            border->setEffectsImageDirty(true);
    };
    bandEffectsDirty();
    // The pass lives on this stack frame and the pointer is valid only during drawRect(). Methods
    // called from there, such as ciContext() and setCurrentOutputScale(), see it and work on the
    // request in place of the live state.
    m_request = &pass;
    drawRect(Rect(0, 0, m_contentSize.width, m_contentSize.height), *bitmap);
    m_request = nullptr;
    bandEffectsDirty();
    return bitmap->makeImage();
}

gfx::Image VorudOdaziv::CGImageCopyWithScale(double scale)
{
    layoutIfNeeded();
    // Rounded up so that no part of a pixel is cut off: 1920 by 1200 at 0.333 gives 640 by 400.
    const Size size(std::ceil(m_contentSize.width * scale), std::ceil(m_contentSize.height * scale));
    std::unique_ptr<gfx::Context> bitmap;
    // A side above the limit leaves the bitmap null, so an oversized request ends in the message
    // below before any memory is asked for.
    if (size.width <= kMaximumSide && size.height <= kMaximumSide)
        bitmap = CGBitmapContextCreateWithSize(m_imageColorSpace, unsigned(m_outputColorDepth), size);
    if (!bitmap) {
        foundation::logMessage("CGImageWithScale: %0.2f, iContext is nil.\n", {scale});
        return {};
    }
    m_scaleImage = true;
    drawRect(Rect(Point(), size), *bitmap);
    return bitmap->makeImage();
}

gfx::Image VorudOdaziv::imageByApplyingBlurType(quint64 type, double radius, double saturation, double vibrancy)
{
    gfx::Image source;
    double effectiveRadius;
    if (m_scaleFactor * m_imageFitScale > 1) {
        // The photo is enlarged: blur the input and scale the radius to its pixels.
        source = inputImageCopy();
        // An input 1000 wide shown 2000 wide at an output scale of 1 turns a radius of 10 into 5,
        // which looks the same after enlarging. The result then has the input's size and not the
        // drawn size, so it has to be drawn into a given rectangle.
        effectiveRadius = radius * inputImageSize().width / (imageScaledSize().width * renderOutputScale());
    } else {
        source = currentImageCopy();
        effectiveRadius = radius * renderOutputScale();
    }
    if (source.isNull()) {
        foundation::logMessage("imageByApplyingBlurWithRadius: cgImage is nil");
        return {};
    }
    const Rect sourceRect(0, 0, source.width(), source.height());
    const ci::Image sourceImage(source);
    // Filters are made when first needed and kept in their members for the next call. A filter
    // that cannot be made leaves its stage out instead of failing the whole picture.
    auto make = [](std::unique_ptr<ci::Filter>& filter, const char* name) {
        if (!filter) {
            filter = ci::Filter::filterWithName(QString::fromLatin1(name));
            if (filter)
                filter->setDefaults();
        }
        return filter.get();
    };
    // The clamp repeats the edge pixels outwards without end. Without it the blur would mix in
    // transparency from outside the photo and the borders would fade.
    ci::Filter* blur = make(m_blurFilter, "CIGaussianBlur");
    ci::Filter* clamp = make(m_blurAffineClampFilter, "CIAffineClamp");
    if (clamp)
        clamp->setValue(foundation::AffineTransform(), QStringLiteral("inputTransform"));

    ci::Filter* last = nullptr;
    // Each stage takes the output of the last one that was used, or the source when there is none
    // yet, so stages can be left out in any combination.
    auto lastOutput = [&] { return last ? last->outputImage() : sourceImage; };
    if (radius > 0) {
        // Type 1 blurs outwards from the centre of the picture; any other type gives the even
        // blur.
        if (type == 1) {
            if (ci::Filter* zoom = make(m_zoomBlurFilter, "CIZoomBlur")) {
                zoom->setValue(effectiveRadius, QStringLiteral("inputAmount"));
                zoom->setValue(Point(sourceRect.midX(), sourceRect.midY()), QStringLiteral("inputCenter"));
                zoom->setValue(sourceImage, QStringLiteral("inputImage"));
                last = zoom;
            }
        } else if (blur && clamp) {
            clamp->setValue(sourceImage, QStringLiteral("inputImage"));
            blur->setValue(clamp->outputImage(), QStringLiteral("inputImage"));
            blur->setValue(effectiveRadius, QStringLiteral("inputRadius"));
            last = blur;
        }
    }
    // A saturation of 1 and, below, a vibrancy of 0 change nothing, so their stages are skipped.
    if (saturation != 1) {
        if (ci::Filter* colors = make(m_desaturateFilter, "CIColorControls")) {
            colors->setValue(lastOutput(), QStringLiteral("inputImage"));
            colors->setValue(saturation, QStringLiteral("inputSaturation"));
            last = colors;
        }
    }
    if (vibrancy != 0) {
        if (ci::Filter* vibrance = make(m_vibranceFilter, "CIVibrance")) {
            vibrance->setValue(lastOutput(), QStringLiteral("inputImage"));
            vibrance->setValue(vibrancy, QStringLiteral("inputAmount"));
            last = vibrance;
        }
    }
    // With no stage in use the source is returned as it is, without a pass through Core Image.
    if (!last)
        return source;
    const auto format = m_outputColorDepth == 16 ? ci::Context::Format::RGBA16 : ci::Context::Format::RGBA8;
    // The source rectangle cuts the picture out again, which is necessary because the clamped
    // image has no bounds of its own.
    return ciContext()->createCGImage(last->outputImage(), sourceRect, format, renderColorSpace());
}

// ---------------------------------------------------------------------------------------------
// Writing the finished frame

bool VorudOdaziv::exportImageToDestinationPath(const QString& folder, const QString& filename, QString* writtenPath)
{
    // A null name asks for the record's version name. An empty but non-null name goes straight to
    // the default, and so does a record whose name is empty.
    QString name = filename;
    if (name.isNull() && m_exportImage)
        name = m_exportImage->versionName();
    if (name.isEmpty())
        name = QString::fromLatin1(VorudOdazivFile::kDefaultName);

    // Files are always written in sRGB by the accurate renderer, through a render request of their
    // own: the live output's space and renderer are not touched.
    RenderRequest request;
    request.colorSpace = gfx::ColorSpace::sRGB();
    request.accurate = true;
    // Only reported: renderImage() uses the engine's own space when the request has none.
    if (request.colorSpace.isNull())
        foundation::logMessage("%@.exportImageToDestinationPath: outputColorSpace is invalid.\n",
                               {QString::fromLatin1(metaObject()->className())});

    QString path;
    // Rendered before the photo is tested for damage, since a fault in a photo still being decoded
    // may come to light only when its rows are read.
    gfx::Image image = renderImage(request);
    // A photo handed over while still being decoded may turn out damaged: such a frame is not written.
    if (!image.isNull() && m_image.isDamaged()) {
        foundation::logMessage("%@.exportImageToDestinationPath: the photo could not be decoded whole.\n",
                               {QString::fromLatin1(metaObject()->className())});
        // With a null image nothing is written, the path stays empty and the call answers false.
        image = gfx::Image();
    }
    if (!image.isNull()) {
        // The settings come from the current dimension, the preferences and the export record.
        // Each source may be absent: without a dimension the metadata is included, and without a
        // stored preference the compression keeps the structure's own value.
        VorudOdazivFile::Settings settings;
        settings.outputFormat = outputImageFormat();
        settings.quality = outputQuality();
        settings.dpi = outputDPI();
        settings.includeMetadata = !m_outputDimension || m_outputDimension->includeMetadata();
        const IFPreferencesSource* preferences = IFPreferencesSource::shared();
        const QString compressionKey = QString::fromLatin1(IFDefaultsKey::DefaultTiffCompression);
        if (preferences && preferences->keyExists(compressionKey))
            settings.tiffCompression = VorudOdazivFile::tiffCompression(preferences->integerForKey(compressionKey));
        if (m_exportImage) {
            settings.recordProperties = m_exportImage->imageProperties();
            settings.metadataSource = m_exportImage->metadataSourcePath();
        }
        path = VorudOdazivFile::writeImage(image, folder, name, settings);
    }

    // Filled in on failure too, with an empty path, so the caller does not keep an older value.
    if (writtenPath)
        *writtenPath = path;
    return !path.isEmpty();
}

void VorudOdaziv::setScaledImageDirty()
{
    // The flag makes the next use rebuild the scaled photo. The layer drawn from it is dropped at
    // once, so an outdated copy cannot be drawn in the meantime.
    m_scaledImageDirty = true;
    m_photoCGLayer.reset();
}
