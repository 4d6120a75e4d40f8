/*
 * Holds one styled text, finds its source, places its box and draws it. The text type decides
 * where the text comes from: a preset, the delegate under a placeholder tag, or a metadata field;
 * updateTextString reads that source and passes the result through setAttributedString, which also
 * writes edits back. The box is kept both in image coordinates and as a unit point of the anchor
 * bounds, so it can be placed again when those bounds change. selectionFrame refreshes the box for
 * the current placement and must run before the turned-system helpers are used; drawing does this
 * first. The selection marker mirrors the box on the canvas and reports the user's changes back.
 */
#include "IFTextObject.h"

#include <QMetaObject>
#include <QThread>
#include <cmath>
#include <functional>
#include <map>

#include "CGTextAdditions.h"
#include "IFArchivedText.h"
#include "IFTextAnnotation.h"
#include "IFColorConversions.h"
#include "NSDictionaryCGColor.h"
#include "IFUserDefaults.h"
#include "PropertyValues.h"
#include "SelectionMarkerTaking.h"
#include "foundation/ColorDictionary.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "CGContextAdditions.h"
#include "gfx/Context.h"
#include "text/FontManager.h"
#include "text/Framesetter.h"
#include "text/Line.h"

namespace {

const QString kStandardPlaceholder = QStringLiteral("Double-click to edit");
const QString kMetadataPlaceholder = QStringLiteral("<Metadata>");
const QString kDefaultGPSFormat = QStringLiteral("<GPSPosition>");
const QString kDefaultFontName = QStringLiteral("HelveticaNeue");

gfx::Color deviceRGBA(double r, double g, double b, double a)
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
}

// Two decimals are kept, so 0.337 becomes 0.34; setTextTransparency compares the rounded value and
// so ignores smaller movements.
double roundedToHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The number is cast directly, so the stored alignment codes must keep the order of the
// enumeration. Codes beyond Natural become Natural here, while the object keeps the raw number.
text::TextAlignment paragraphAlignment(quint64 alignment)
{
    return alignment <= quint64(text::TextAlignment::Natural) ? text::TextAlignment(alignment)
                                                              : text::TextAlignment::Natural;
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The field-name registry: one list for the process, only growing, behind one lock.
struct FieldRegistry {
    // Taken by each function that reads or extends the list, since objects may live on worker
    // threads.
    std::mutex mutex;
    QStringList names;
};

FieldRegistry& registry()
{
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive together.
    static FieldRegistry shared;
    return shared;
}

}  // namespace

// --- construction

IFTextObject::IFTextObject(IFTextObjectEngine* vorudOdaziv, quint64 type) : m_parent(vorudOdaziv)
{
    // Type 0 stands for the default type, here as well as when a dictionary is read.
    m_textType = type == 0 ? quint64(IFTextTypeDefault) : type;
    m_fontName = kDefaultFontName;
    m_textColor = deviceRGBA(0.5, 0.5, 0.5, 1.0);
    m_textStrokeColor = deviceRGBA(0, 0, 0, 1.0);
    m_textDropShadowColor = deviceRGBA(0, 0, 0, 1.0 / 3.0);
    m_backgroundColor = deviceRGBA(0, 0, 0, 0.25);
    m_borderColor = deviceRGBA(1, 1, 1, 1.0);
    // A metadata object starts with the caption field. No delegate is set yet, so this first read
    // leaves the text empty; setDelegate below reads again.
    if (m_textType == IFTextTypeMetadata)
        setTextIPTCFieldString(key(kFieldCaption));

    // The callback captures this object, so the token has to be kept until the destructor removes
    // the observer.
    m_notificationToken = foundation::NotificationCenter::defaultCenter().addObserver(
        key(IPTCDictionaryChanged), nullptr,
        [this](const foundation::Notification&) { IPTCDictionaryChangedNotification(); });
    // Comes last because it reads the text, and a text built from a plain string takes the font
    // and colour set above. Without an engine the delegate is null.
    setDelegate(vorudOdaziv ? vorudOdaziv->imageTextDelegate() : nullptr);
}

IFTextObject::~IFTextObject()
{
    // Without this a later notification would call into a destroyed object.
    foundation::NotificationCenter::defaultCenter().removeObserver(m_notificationToken);
}

// The object is made first with its defaults and then filled from the list. An unknown or missing
// class name gives a plain text object, so a list always yields an object.
std::unique_ptr<IFTextObject> IFTextObject::objectWithPropertyListRepresentation(const QVariantMap& propertyList,
                                                                                 IFTextObjectEngine* vorudOdaziv)
{
    // The classes a property list may name; an unknown name never reaches any other code.
    using Maker = std::function<std::unique_ptr<IFTextObject>(IFTextObjectEngine*)>;
    static const std::map<QString, Maker> knownClasses = {
        {QStringLiteral("IFTextObject"), [](IFTextObjectEngine* e) { return std::make_unique<IFTextObject>(e); }},
        {QStringLiteral("IFTextAnnotation"), [](IFTextObjectEngine* e) { return std::make_unique<IFTextAnnotation>(e); }},
    };
    const QString className = propertyList.value(key(kClassName)).toString();
    const auto found = knownClasses.find(className);
    std::unique_ptr<IFTextObject> object =
        found != knownClasses.end() ? found->second(vorudOdaziv) : std::make_unique<IFTextObject>(vorudOdaziv);
    // A virtual call: an annotation reads its arrow's keys here as well.
    object->setAttributes(propertyList);
    return object;
}

// The text is read again even when the delegate is the one already set, so this also serves as a
// refresh.
void IFTextObject::setDelegate(IFTextObjectImageTextDelegate* delegate)
{
    m_delegate = delegate;
    updateTextString();
}

void IFTextObject::IPTCDictionaryChangedNotification()
{
    // The notification comes from the main thread; an object that lives on a worker reads again on
    // its own thread (when that thread runs an event loop), never while the worker uses it.
    if (QThread::currentThread() != thread()) {
        // The object is the context of the queued call, so Qt drops the call when the object is
        // destroyed before its thread gets to it.
        QMetaObject::invokeMethod(this, [this] { IPTCDictionaryChangedNotification(); }, Qt::QueuedConnection);
        return;
    }
    // Without a delegate the shown text is left alone; reading now would replace a metadata text
    // with an empty one.
    if (m_delegate)
        updateTextString();
}

double IFTextObject::dpi() const
{
    // Without an engine one point equals one output unit.
    return m_parent ? double(m_parent->outputDPI()) : 72.0;
}

// Unknown keys read as an invalid value and are ignored on writing, so neither case is an error.
QVariant IFTextObject::valueForUndefinedKey(const QString&) const
{
    return {};
}

void IFTextObject::setValueForUndefinedKey(const QVariant&, const QString&) {}

void IFTextObject::setNeedsDisplay() const
{
    if (m_parent)
        m_parent->setNeedsDisplay();
}

// A null colour means that no colour is set and passes through as null. A colour already in device
// RGB with four components is returned without conversion.
gfx::Color IFTextObject::deviceRGB(const gfx::Color& color)
{
    if (color.isNull())
        return color;
    if (color.colorSpace() == gfx::ColorSpace::deviceRGB() && color.numberOfComponents() == 4)
        return color;
    return color.convertedTo(gfx::ColorSpace::deviceRGB());
}

gfx::Color IFTextObject::deviceRGB(const QColor& color)
{
    return IFColorConversions::CGColorFromPlatformColor(color, gfx::ColorSpace::deviceRGB());
}

// --- style

void IFTextObject::storeRestyledText(const text::AttributedString& restyled)
{
    // An empty object shows its placeholder; restyling that never makes it a text.
    if (isEmpty())
        return;
    // Goes through the full setter so that the preset or the delegate's copy gets the new style
    // too, and the box is fitted again.
    setAttributedString(restyled);
}

// There is no early return for an unchanged name: setting it again puts a text with mixed fonts
// back to one font.
void IFTextObject::setFontName(const QString& name)
{
    m_fontName = name;
    Q_EMIT fontNameChanged();
    if (restylesText())
        storeRestyledText(CGTextAdditions::attributedStringWithFontName(attributedString(), name));
    setNeedsDisplay();
}

void IFTextObject::setFontSize(double size)
{
    // Sizes are whole points: 12.4 becomes 12, and when the object is already at 12 nothing is
    // announced or redrawn. Zero and negative sizes are ignored.
    const double rounded = std::round(size);
    if (rounded <= 0 || rounded == m_fontSize)
        return;
    m_fontSize = rounded;
    Q_EMIT fontSizeChanged();
    if (restylesText())
        storeRestyledText(CGTextAdditions::attributedStringWithFontSize(attributedString(), rounded));
    updateSelectionMarker();
    setNeedsDisplay();
}

// Null is stored and means no colour; the text then keeps the colours it carries. Three signals go
// out because the platform colour and the transparency are views of this one member.
void IFTextObject::setTextColor(const gfx::Color& color)
{
    m_textColor = deviceRGB(color);
    Q_EMIT textColorChanged();
    Q_EMIT textNSColorChanged();
    Q_EMIT textTransparencyChanged();
    if (restylesText() && !m_textColor.isNull())
        storeRestyledText(CGTextAdditions::attributedStringWithForegroundColor(attributedString(), m_textColor));
    setNeedsDisplay();
}

QColor IFTextObject::textNSColor() const
{
    return IFColorConversions::platformColor(m_textColor, "textNSColor: incorrect number of color components: %lu\n",
                                             Qt::black);
}

void IFTextObject::setTextNSColor(const QColor& color)
{
    setTextColor(deviceRGB(color));
}

// The number is the colour's alpha, so 1 is opaque and 0 invisible. Without a colour there is
// nothing to apply it to.
void IFTextObject::setTextTransparency(double transparency)
{
    if (m_textColor.isNull())
        return;
    const double alpha = roundedToHundredths(transparency);
    if (alpha == m_textColor.alpha())
        return;
    setTextColor(m_textColor.withAlpha(alpha));
}

// Alignment 0 is left, 1 right and 2 centred, as drawText and updateFrameToFitText read it. The
// member is set before restyling, but the text gets the code limited by paragraphAlignment.
void IFTextObject::setTextAlignment(quint64 alignment)
{
    if (alignment == m_textAlignment)
        return;
    m_textAlignment = alignment;
    Q_EMIT textAlignmentChanged();
    if (restylesText())
        storeRestyledText(
            CGTextAdditions::attributedStringWithParagraphAlignment(attributedString(), paragraphAlignment(alignment)));
    setNeedsDisplay();
}

// The spacing is not written into the stored text; drawInContext applies it to the context and to
// a single line each time it draws.
void IFTextObject::setTextCharacterSpacing(double spacing)
{
    if (spacing == m_textCharacterSpacing)
        return;
    m_textCharacterSpacing = spacing;
    Q_EMIT textCharacterSpacingChanged();
    setNeedsDisplay();
}

// Whole points only. The margin is the horizontal inset of the text, so a box that follows its
// text must be measured again when it changes.
void IFTextObject::setTextMargin(double margin)
{
    const double rounded = std::round(margin);
    if (rounded == m_textMargin)
        return;
    m_textMargin = rounded;
    Q_EMIT textMarginChanged();
    if (m_sizeTextToFitFrame)
        updateFrameToFitText();
    setNeedsDisplay();
}

void IFTextObject::setTextPadding(double padding)
{
    const double rounded = std::round(padding);
    if (rounded == m_textPadding)
        return;
    m_textPadding = rounded;
    Q_EMIT textPaddingChanged();
    setNeedsDisplay();
}

// 0 centres the text in the box, 1 puts it at the top and 2 at the bottom. For any other code
// drawText centres a single line, while drawParagraph leaves the block at the top.
void IFTextObject::setTextVerticalAlignment(quint64 alignment)
{
    if (alignment == m_textVerticalAlignment)
        return;
    m_textVerticalAlignment = alignment;
    Q_EMIT textVerticalAlignmentChanged();
    setNeedsDisplay();
}

// Kept as given; drawInContext limits it to 0 to 7 before it reaches the context.
void IFTextObject::setTextDrawingMode(int mode)
{
    if (mode == m_textDrawingMode)
        return;
    m_textDrawingMode = mode;
    Q_EMIT textDrawingModeChanged();
    setNeedsDisplay();
}

void IFTextObject::setTextStrokeWidth(double width)
{
    m_textStrokeWidth = width;
    Q_EMIT textStrokeWidthChanged();
    setNeedsDisplay();
}

// A null colour is allowed and is drawn as opaque black.
void IFTextObject::setTextStrokeColor(const gfx::Color& color)
{
    m_textStrokeColor = deviceRGB(color);
    Q_EMIT textStrokeColorChanged();
    Q_EMIT textStrokeNSColorChanged();
    setNeedsDisplay();
}

QColor IFTextObject::textStrokeNSColor() const
{
    return IFColorConversions::platformColor(m_textStrokeColor,
                                             "textStrokeNSColor: incorrect number of color components: %lu\n", Qt::black);
}

void IFTextObject::setTextStrokeNSColor(const QColor& color)
{
    setTextStrokeColor(deviceRGB(color));
}

void IFTextObject::setTextDropShadow(bool on)
{
    if (on == m_textDropShadow)
        return;
    m_textDropShadow = on;
    Q_EMIT textDropShadowChanged();
    setNeedsDisplay();
}

void IFTextObject::setTextDropShadowOffset(double offset)
{
    if (offset == m_textDropShadowOffset)
        return;
    m_textDropShadowOffset = offset;
    Q_EMIT textDropShadowOffsetChanged();
    setNeedsDisplay();
}

// Whole degrees: 44.6 becomes 45, and a change that rounds to the present angle is dropped. A
// dictionary writes the member directly, which is why the integer getter rounds once more.
void IFTextObject::setTextDropShadowAngle(double angle)
{
    const double rounded = std::round(angle);
    if (rounded == m_textDropShadowAngle)
        return;
    m_textDropShadowAngle = rounded;
    Q_EMIT textDropShadowAngleChanged();
    Q_EMIT textDropShadowIntegerAngleChanged();
    setNeedsDisplay();
}

qint64 IFTextObject::textDropShadowIntegerAngle() const
{
    return qint64(std::round(m_textDropShadowAngle));
}

void IFTextObject::setTextDropShadowBlur(double blur)
{
    m_textDropShadowBlur = blur;
    Q_EMIT textDropShadowBlurChanged();
    setNeedsDisplay();
}

// The opacity is the alpha of this colour and has no member of its own, so both are announced
// together with the platform colour.
void IFTextObject::setTextDropShadowColor(const gfx::Color& color)
{
    m_textDropShadowColor = deviceRGB(color);
    Q_EMIT textDropShadowColorChanged();
    Q_EMIT textDropShadowOpacityChanged();
    Q_EMIT textDropShadowNSColorChanged();
    setNeedsDisplay();
}

QColor IFTextObject::textDropShadowNSColor() const
{
    return IFColorConversions::platformColor(
        m_textDropShadowColor, "textDropShadowNSColor: incorrect number of color components: %lu\n", Qt::black);
}

void IFTextObject::setTextDropShadowNSColor(const QColor& color)
{
    setTextDropShadowColor(deviceRGB(color));
}

// Replaces the alpha of the present colour by way of the colour setter; a null colour stays null.
void IFTextObject::setTextDropShadowOpacity(double opacity)
{
    if (m_textDropShadowColor.isNull())
        return;
    setTextDropShadowColor(m_textDropShadowColor.withAlpha(roundedToHundredths(opacity)));
}

void IFTextObject::setFillBackground(bool on)
{
    m_fillBackground = on;
    Q_EMIT fillBackgroundChanged();
    setNeedsDisplay();
}

void IFTextObject::setBackgroundColor(const gfx::Color& color)
{
    m_backgroundColor = deviceRGB(color);
    Q_EMIT backgroundColorChanged();
    Q_EMIT backgroundNSColorChanged();
    setNeedsDisplay();
}

QColor IFTextObject::backgroundNSColor() const
{
    return IFColorConversions::platformColor(m_backgroundColor,
                                             "backgroundNSColor: incorrect number of color components: %lu\n", Qt::black);
}

void IFTextObject::setBackgroundNSColor(const QColor& color)
{
    setBackgroundColor(deviceRGB(color));
}

void IFTextObject::setStrokeBorder(bool on)
{
    m_strokeBorder = on;
    Q_EMIT strokeBorderChanged();
    // A stroked box outline already shows where the box is.
    if (m_selectionMarker)
        m_selectionMarker->setDrawSelectionFrame(!on);
    setNeedsDisplay();
}

void IFTextObject::setBorderWidth(double width)
{
    m_borderWidth = width;
    Q_EMIT borderWidthChanged();
    setNeedsDisplay();
}

void IFTextObject::setBorderRadius(double radius)
{
    m_borderRadius = radius;
    Q_EMIT borderRadiusChanged();
    setNeedsDisplay();
}

// Half the shorter side, rounded down: 18 for a box of 100 × 36. It is offered as a limit only,
// since setBorderRadius accepts any radius. The box is standardized first so that negative sizes
// count as positive.
double IFTextObject::maxBorderRadius() const
{
    const foundation::Rect box = m_frame.standardized();
    return std::floor(std::min(box.size.width, box.size.height) / 2.0);
}

void IFTextObject::setBorderColor(const gfx::Color& color)
{
    m_borderColor = deviceRGB(color);
    Q_EMIT borderColorChanged();
    Q_EMIT borderNSColorChanged();
    setNeedsDisplay();
}

QColor IFTextObject::borderNSColor() const
{
    return IFColorConversions::platformColor(m_borderColor,
                                             "borderNSColor: incorrect number of color components: %lu\n", Qt::white);
}

void IFTextObject::setBorderNSColor(const QColor& color)
{
    setBorderColor(deviceRGB(color));
}

void IFTextObject::setDrawText(bool on)
{
    m_drawText = on;
    Q_EMIT drawTextChanged();
    setNeedsDisplay();
}

// --- layout

void IFTextObject::setTextType(quint64 type)
{
    // Changes the type alone. The shown text stays as it is until updateTextString runs or a new
    // text is set.
    m_textType = type;
    Q_EMIT textTypeChanged();
    Q_EMIT imageOnlyTextChanged();
}

void IFTextObject::setTextPlacement(quint64 placement)
{
    if (placement == m_textPlacement)
        return;
    m_textPlacement = placement;
    Q_EMIT textPlacementChanged();
    Q_EMIT textRotatableChanged();
    // A change of placement ends drawing out a new box. selectionFrame recomputes the box for the
    // new placement as a side effect; without a marker that waits for the next call, for instance
    // when drawing.
    if (m_selectionMarker) {
        m_selectionMarker->setCanSelect(false);
        if (m_selectionMarker->trackingMode() == SelectionMarker::trackingModeSelecting)
            m_selectionMarker->setTrackingMode(SelectionMarker::trackingModeNone);
        m_selectionMarker->setSelectedRect(selectionFrame());
    }
    updateSelectionMarker();
    setNeedsDisplay();
}

void IFTextObject::setTextBoxAnchor(quint64 anchor)
{
    if (anchor == m_textBoxAnchor)
        return;
    m_textBoxAnchor = anchor;
    Q_EMIT textBoxAnchorChanged();
    // A box without any size has nothing to place yet; updateOrigin does the rest once the box has
    // a size.
    if (m_frame.size.width != 0 || m_frame.size.height != 0)
        updateOrigin();
}

// The unit origin stays where it is and the box moves so that its new grid point lies there: going
// from position 1 to 9 shifts an anchored box of 100 × 36 by (-100, -36).
void IFTextObject::setTextBoxAnchorPosition(quint64 position)
{
    if (position == m_textBoxAnchorPosition)
        return;
    m_textBoxAnchorPosition = position;
    Q_EMIT textBoxAnchorPositionChanged();
    if (m_frame.size.width != 0 || m_frame.size.height != 0)
        updateOrigin();
}

void IFTextObject::setTextBoxAnchorBoundsIndex(quint64 index)
{
    if (index == m_anchorBoundsIndex)
        return;
    m_anchorBoundsIndex = index;
    Q_EMIT textBoxAnchorBoundsIndexChanged();
    // The same unit point is now read in another rectangle, so an anchored box moves to the
    // matching spot there.
    if (m_frame.size.width != 0 || m_frame.size.height != 0)
        updateOrigin();
    if (m_selectionMarker && m_parent)
        if (std::optional<foundation::Rect> bounds = m_parent->boundsRectForBorderAtIndex(index))
            m_selectionMarker->setOuterBoundsRect(*bounds);
    setNeedsDisplay();
}

// Works in single precision and rounds to tenths of a degree. A negative angle is raised by whole
// turns, so -90 gives 270 and -450 gives -450 + 720 = 270; an angle above 360 is reduced, so 725
// gives 5. Exactly 360 is kept. 90 and 270 are exact in float, so comparing the result with them
// is sound.
double IFTextObject::normalizedRotation(double degrees)
{
    float r = float(degrees);
    if (r < 0)
        r = r + 360.0f * std::ceil(std::fabs(r) / 360.0f);
    r = std::round(r * 10.0f) / 10.0f;
    if (r > 360.0f)
        r = r - 360.0f * std::floor(r / 360.0f);
    return double(r);
}

// The rectangle of a band or strip depends on the rotation, so the marker gets a freshly computed
// one.
void IFTextObject::setTextRotation(double degrees)
{
    m_textRotation = normalizedRotation(degrees);
    Q_EMIT textRotationChanged();
    Q_EMIT textRotationDiscreteChanged();
    if (m_selectionMarker)
        m_selectionMarker->setSelectedRect(selectionFrame());
    updateSelectionMarker();
    setNeedsDisplay();
}

// Any angle other than a quarter turn reads as 0 here, while the object still holds the real
// angle.
double IFTextObject::textRotationDiscrete() const
{
    if (m_textRotation == 90.0 || m_textRotation == 270.0)
        return m_textRotation;
    return 0;
}

void IFTextObject::setTextRotationDiscrete(double degrees)
{
    setTextRotation(degrees == 90.0 || degrees == 270.0 ? degrees : 0.0);
}

void IFTextObject::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    m_selectionMarker = takeMarkerOfKind<SelectionMarkerRect>(std::move(marker));
}

// --- text source

QString IFTextObject::string() const
{
    return m_attributedText ? m_attributedText->string() : QString();
}

// A null string is ignored, so it cannot clear the text; an empty string that is not null can. The
// new text gets the object's style throughout.
void IFTextObject::setString(const QString& string)
{
    if (string.isNull())
        return;
    setAttributedString(CGTextAdditions::attributedStringWithString(string, attributedStringAttributes()));
}

// For an empty object this is the placeholder in the object's style. Code that changes the result
// must store it through storeRestyledText, or the placeholder would become the text.
text::AttributedString IFTextObject::attributedString() const
{
    if (!isEmpty())
        return *m_attributedText;
    return CGTextAdditions::attributedStringWithString(placeholderString(), attributedStringAttributes());
}

void IFTextObject::setAttributedString(const std::optional<text::AttributedString>& string)
{
    // A text equal to the placeholder is still a text: only the restyling of a shown placeholder
    // (storeRestyledText) keeps an empty object empty.
    m_attributedText = string;
    // A custom text is its own preset, so both change together; a text per photo is handed to the
    // delegate under its tag, with no text passed as an empty one.
    if (m_textType == IFTextTypeCustom) {
        m_presetTextString = string;
    } else if (m_textType == IFTextTypePerPhoto && m_delegate) {
        m_delegate->setAttributedStringWithTag(string.value_or(text::AttributedString()), m_placeholderTag);
    }
    if (m_isEditable && m_textIPTCFieldString == key(kFieldCopyright) && string && !string->isEmpty())
        IFUserDefaults::standardUserDefaults().setObject(IFArchivedText::dataWithAttributedString(*string),
                                                         key(IFDefaultsKey::CopyrightNotice));
    Q_EMIT simpleAttributedStringChanged();
    Q_EMIT stringChanged();
    if (m_sizeTextToFitFrame)
        updateFrameToFitText();
    setNeedsDisplay();
}

// No text counts as simple, so style changes on an empty object go to the object's own settings.
bool IFTextObject::isSimpleAttributedString() const
{
    return !m_attributedText || CGTextAdditions::isSimpleAttributedString(*m_attributedText);
}

bool IFTextObject::isTextEditable() const
{
    return isCustomText() || m_isEditable;
}

bool IFTextObject::isCustomText() const
{
    return m_textType == IFTextTypeCustom || m_textType == IFTextTypePerPhoto;
}

bool IFTextObject::hasOptionsMenu() const
{
    return m_textType == IFTextTypeMetadata
           && (m_textIPTCFieldString == key(kFieldDate) || m_textIPTCFieldString == key(kFieldEXIF)
               || m_textIPTCFieldString == key(kFieldGPS));
}

void IFTextObject::setImageOnlyText(bool on)
{
    if (m_textType != IFTextTypeCustom && m_textType != IFTextTypePerPhoto)
        return;
    // The shown placeholder of an empty object is never taken for its text.
    const std::optional<text::AttributedString> current =
        isEmpty() ? std::optional<text::AttributedString>() : m_attributedText;
    // Only the type and the preset change when switching on; the shown text stays. With no real
    // text, the preset becomes empty and the placeholder is not saved.
    if (on) {
        setTextType(IFTextTypeCustom);
        m_presetTextString = current.value_or(text::AttributedString());
    } else {
        // The type must change before the text is set: setAttributedString then hands the text to
        // the delegate instead of storing it as the preset. Tag 0 means that no tag was assigned,
        // since nextPlaceholderTag starts at 1; it is logged and the switch goes on.
        setTextType(IFTextTypePerPhoto);
        if (m_placeholderTag == 0)
            foundation::logMessage("%@:placeholderTag is zero.\n", {className()});
        if (current)
            setAttributedString(current);
    }
}

void IFTextObject::setTextIPTCFieldString(const QString& name)
{
    if (m_textIPTCFieldString == key(kFieldGPS) || m_textIPTCFieldString == key(kFieldEXIF)) {
        // A format belongs to its kind of line: never read an EXIF line with a GPS format.
        m_format.clear();
        Q_EMIT formatChanged();
    }
    m_textIPTCFieldString = name;
    // The number follows from the name, and an unknown name is registered by asking for it. Both
    // are set before the text is read, as reading goes by the name.
    m_textIPTCField = tagForIPTCFieldName(name);
    Q_EMIT textIPTCFieldStringChanged();
    Q_EMIT textIPTCFieldChanged();
    updateTextString();
}

// A number outside the registry gives an empty name, and the field number then becomes -1.
void IFTextObject::setTextIPTCField(qint64 tag)
{
    setTextIPTCFieldString(IPTCFieldNameWithTag(tag));
}

// With an empty format, an EXIF or GPS line takes the user's default format again during the read
// that follows.
void IFTextObject::setFormat(const QString& format)
{
    m_format = format;
    Q_EMIT formatChanged();
    updateTextString();
}

// The text is not read again here, so the text of the former tag stays until updateTextString
// runs.
void IFTextObject::setPlaceholderTag(qint64 tag)
{
    m_placeholderTag = tag;
    Q_EMIT placeholderTagChanged();
}

// A placeholder that was set wins, even an empty one; only a null string counts as unset. A
// metadata object otherwise shows its field name in angle brackets, so a field named Version gives
// <Version>.
QString IFTextObject::placeholderString() const
{
    if (!m_placeholderString.isNull())
        return m_placeholderString;
    if (isCustomText())
        return kStandardPlaceholder;
    if (m_textIPTCFieldString.isEmpty())
        return kMetadataPlaceholder;
    return QLatin1Char('<') + m_textIPTCFieldString + QLatin1Char('>');
}

void IFTextObject::setPlaceholderString(const QString& placeholder)
{
    m_placeholderString = placeholder;
    Q_EMIT placeholderStringChanged();
}

text::AttributedString IFTextObject::placeholderAttributedString() const
{
    return text::AttributedString(placeholderString());
}

void IFTextObject::updateTextString()
{
    // Lowered before the source is read, so that setAttributedString does not take the text for an
    // edit and write it to the user's defaults. Each branch raises it again where editing is
    // allowed.
    m_isEditable = false;
    switch (m_textType) {
    case IFTextTypeCustom:
        setAttributedString(m_presetTextString ? *m_presetTextString : text::AttributedString());
        m_isEditable = true;
        break;
    case IFTextTypePerPhoto: {
        // The outer optional is empty when there is no delegate; that case is kept apart from a
        // delegate that has no text for the tag.
        std::optional<std::optional<text::AttributedString>> answer;
        if (m_delegate)
            answer = m_delegate->attributedStringWithTag(m_placeholderTag);
        if (answer) {
            setAttributedString(*answer);
        } else {
            foundation::logMessage("%@.updateTextString: No delegate set for Placeholder Text.\n", {className()});
            setAttributedString(text::AttributedString());
        }
        m_isEditable = true;
        break;
    }
    default:
        updateMetadataText();
        break;
    }
    Q_EMIT customTextChanged();
    Q_EMIT simpleAttributedStringChanged();
    Q_EMIT textEditableChanged();
    Q_EMIT hasOptionsMenuChanged();
    setNeedsDisplay();
}

void IFTextObject::updateMetadataText()
{
    const text::AttributedString emptyText;
    // A text answer takes the object's style; none gives the empty text.
    auto setAnswer = [&](const std::optional<QString>& answer) {
        // setString ignores a null string, so without this test the text of the previous photo
        // would remain.
        if (answer && !answer->isNull())
            setString(*answer);
        else
            setAttributedString(emptyText);
    };
    IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    const QString& field = m_textIPTCFieldString;

    if (field == key(kFieldDate)) {
        std::optional<QString> answer;
        if (m_delegate)
            answer = m_delegate->textStringFromEXIFField(QStringLiteral("ImageDate"));
        setAnswer(answer);
    } else if (field == key(kFieldEXIF)) {
        // The default format is copied into the object, so it is saved with the object from then
        // on and later changes of the default do not reach it.
        if (m_format.isEmpty()) {
            m_format = defaults.stringForKey(key(IFDefaultsKey::EXIFFormat));
            Q_EMIT formatChanged();
        }
        std::optional<QString> answer;
        if (m_delegate && !m_format.isEmpty())
            answer = m_delegate->textStringFromEXIFWithFormat(m_format);
        // When the format yields nothing, the delegate's standard EXIF text is used instead.
        if (!answer && m_delegate)
            answer = m_delegate->textStringFromEXIF();
        setAnswer(answer);
    } else if (field == key(kFieldGPS)) {
        if (m_format.isEmpty()) {
            // Without a stored format the built-in one is used, so the GPS format is not empty
            // when the delegate is asked.
            const QString stored = defaults.stringForKey(key(IFDefaultsKey::GPSFormat));
            m_format = stored.isEmpty() ? kDefaultGPSFormat : stored;
            Q_EMIT formatChanged();
        }
        std::optional<QString> answer;
        if (m_delegate)
            answer = m_delegate->textStringFromEXIFWithFormat(m_format);
        setAnswer(answer);
    } else {
        const bool copyright = field == key(kFieldCopyright);
        std::optional<QString> answer;
        if (m_delegate)
            answer = m_delegate->textStringFromIPTCField(field);
        if (answer && !answer->isEmpty()) {
            setString(*answer);
            return;
        }
        // The stored notice stands in only when the delegate answered with an empty field. With no
        // answer, as without a delegate, the text is empty.
        if (answer && copyright)
            readCopyrightNotice();
        else
            setAttributedString(emptyText);
        // Marked only now, so that reading the stored notice never writes it back.
        if (copyright)
            m_isEditable = true;
    }
}

// The notice is stored as an archived styled text or as a plain string. A plain one takes the
// object's style; an unreadable archive or any other type gives the empty text.
void IFTextObject::readCopyrightNotice()
{
    const QVariant stored = IFUserDefaults::standardUserDefaults().objectForKey(key(IFDefaultsKey::CopyrightNotice));
    if (stored.typeId() == QMetaType::QByteArray) {
        setAttributedString(IFArchivedText::attributedStringWithData(stored.toByteArray(), attributedStringAttributes())
                                .value_or(text::AttributedString()));
    } else if (stored.typeId() == QMetaType::QString) {
        setString(stored.toString());
    } else {
        setAttributedString(text::AttributedString());
    }
}

// --- range styling

text::Attributes IFTextObject::attributedStringAttributes() const
{
    text::Attributes attributes;
    attributes.font = text::Font::withName(m_fontName, m_fontSize);
    // A null colour leaves the attribute out, so the layout's own default applies.
    if (!m_textColor.isNull())
        attributes.foregroundColor = m_textColor;
    attributes.kern = float(m_textCharacterSpacing);
    return attributes;
}

// A simple text that is addressed as a whole is styled through the object's own setters, so that
// text typed later gets the same style. The length alone is compared, since a valid range as long
// as the text must start at 0.
bool IFTextObject::isWholeTextRequest(text::Range range) const
{
    return isSimpleAttributedString() && (range.isNotFound() || range.length == attributedString().length());
}

// The range has to be checked by the caller. The change is made on a copy of the shown text, and
// storeRestyledText drops it when that was only the placeholder.
void IFTextObject::applyToRange(const text::Attributes& attributes, text::Range range)
{
    text::AttributedString restyled = attributedString();
    restyled.addAttributes(attributes, range);
    storeRestyledText(restyled);
}

void IFTextObject::setFontNameRange(const QString& postScriptName, text::Range range)
{
    if (isWholeTextRequest(range)) {
        setFontName(postScriptName);
    } else {
        const text::AttributedString shown = attributedString();
        if (!range.isNotFound() && range.location >= 0 && range.location < shown.length()) {
            // The size comes from the first character of the range and is set on all of it, so a
            // range of mixed sizes ends up with one size.
            const std::optional<text::Font> current = shown.fontAt(range.location);
            const double size = current ? current->pointSize() : m_fontSize;
            if (std::optional<text::Font> named = text::FontManager::shared().fontWithPostScriptName(postScriptName, size)) {
                text::Attributes attributes;
                attributes.font = *named;
                applyToRange(attributes, range);
            }
        }
    }
    if (m_sizeTextToFitFrame)
        updateFrameToFitText();
}

void IFTextObject::setFontFamilyRange(const QString& family, text::Range range)
{
    text::FontManager& fonts = text::FontManager::shared();
    if (isWholeTextRequest(range)) {
        // Fonts are converted rather than looked up by name; when the family has no suitable font,
        // nothing changes.
        if (std::optional<text::Font> converted =
                fonts.convertFontToFamily(text::Font::withName(m_fontName, m_fontSize), family))
            setFontName(converted->postScriptName());
    } else {
        const text::AttributedString shown = attributedString();
        if (!range.isNotFound() && range.location >= 0 && range.location < shown.length()) {
            if (std::optional<text::Font> current = shown.fontAt(range.location)) {
                if (std::optional<text::Font> converted = fonts.convertFontToFamily(*current, family)) {
                    text::Attributes attributes;
                    attributes.font = *converted;
                    applyToRange(attributes, range);
                }
            }
        }
    }
    if (m_sizeTextToFitFrame)
        updateFrameToFitText();
}

void IFTextObject::setFontSizeRange(double size, text::Range range)
{
    // The whole text takes a rounded size from setFontSize, while a part of it gets the size
    // exactly as given.
    if (isWholeTextRequest(range)) {
        setFontSize(size);
    } else {
        const text::AttributedString shown = attributedString();
        if (size > 0 && !range.isNotFound() && range.location >= 0 && range.location < shown.length()) {
            if (std::optional<text::Font> current = shown.fontAt(range.location)) {
                text::Attributes attributes;
                // The first character's font at the new size is set on the whole range, so faces
                // mixed within the range are unified.
                attributes.font = text::FontManager::shared().convertFontToSize(*current, size);
                applyToRange(attributes, range);
            }
        }
    }
    if (m_sizeTextToFitFrame)
        updateFrameToFitText();
}

void IFTextObject::setTextColorRange(const QColor& color, text::Range range)
{
    if (isWholeTextRequest(range)) {
        setTextNSColor(color);
        return;
    }
    const text::AttributedString shown = attributedString();
    if (!range.isNotFound() && range.location >= 0 && range.location < shown.length()) {
        text::Attributes attributes;
        attributes.foregroundColor = deviceRGB(color);
        applyToRange(attributes, range);
    }
}

void IFTextObject::setTextAlignmentRange(quint64 alignment, text::Range range)
{
    const text::AttributedString shown = attributedString();
    const bool simple = isSimpleAttributedString();
    // Three cases align the whole object: a text with at most one hard line break, a simple text
    // without a selection, and a simple text selected from end to end. Otherwise only the given
    // range is aligned and the object's own setting stays.
    if (CGTextAdditions::numberOfHardLinebreaks(shown) <= 1 || (simple && (range.isNotFound() || range.length == 0))
        || (simple && range.location == 0 && range.length == shown.length())) {
        setTextAlignment(alignment);
        return;
    }
    if (!range.isNotFound() && range.location >= 0 && range.location < shown.length()) {
        text::AttributedString aligned = shown;
        aligned.setAlignment(paragraphAlignment(alignment), range);
        storeRestyledText(aligned);
    }
}

void IFTextObject::fontAttributesChanged(const std::optional<text::Font>& font)
{
    if (!font || font->isNull())
        return;
    // The name the font was asked by: a font whose face is a fallback keeps the object's name.
    if (font->requestedName() != m_fontName)
        setFontName(font->requestedName());
    // Name and size are passed on only when they differ, so a font panel that repeats the present
    // font causes no restyling.
    if (font->pointSize() != m_fontSize)
        setFontSize(font->pointSize());
}

// --- field-name registry

QStringList IFTextObject::standardFieldNameArray()
{
    FieldRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    // The list is copied while the lock is still held, so the caller's copy is unaffected by names
    // added later.
    return shared.names;
}

// Asking for an unknown name adds it. The number is the index in a list that only grows, so it
// stays valid while the process runs, but it depends on the order of first use. For that reason
// the dictionaries store the name and not the number.
qint64 IFTextObject::tagForIPTCFieldName(const QString& name)
{
    if (name.isEmpty())
        return -1;
    FieldRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    const qsizetype index = shared.names.indexOf(name);
    if (index >= 0)
        return index;
    shared.names.append(name);
    return shared.names.size() - 1;
}

QString IFTextObject::IPTCFieldNameWithTag(qint64 tag)
{
    FieldRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    if (tag < 0 || tag >= shared.names.size())
        return {};
    return shared.names.at(tag);
}

std::set<qint64> IFTextObject::IPTCFieldTagIndexSet()
{
    FieldRegistry& shared = registry();
    std::lock_guard lock(shared.mutex);
    std::set<qint64> tags;
    for (qint64 tag = 0; tag < shared.names.size(); ++tag)
        tags.insert(tag);
    return tags;
}

// One more than the largest tag in use: tags 3 and 7 give 8, and gaps are not filled. Starting
// from 0 makes the first tag 1, which keeps 0 free for no tag. Null entries and objects of other
// types are passed over.
qint64 IFTextObject::nextPlaceholderTag(const std::vector<const IFTextObject*>& objects)
{
    qint64 largest = 0;
    for (const IFTextObject* object : objects)
        if (object && object->textType() == IFTextTypePerPhoto)
            largest = std::max(largest, object->placeholderTag());
    return largest + 1;
}

// --- attribute dictionaries

namespace {

using Kind = IFAttributeKind;
using Absent = IFAttributeAbsent;
namespace values = IFAttributeValues;

// The name a style key had inside the older style sub-dictionary.
QString olderStyleName(const char* name)
{
    using T = IFTextObject;
    // Three keys were called something else in the sub-dictionary; the others had the same name as
    // today.
    const QString today = key(name);
    if (today == key(T::kTextBoxPlacement))
        return key(T::kOlderTextPlacement);
    if (today == key(T::kTextVerticalAlignment))
        return key(T::kOlderTextVAlignment);
    if (today == key(T::kBackgroundColor))
        return key(T::kOlderTextBackgroundColor);
    return today;
}

// Lifts the keys of an older style sub-dictionary to the top level where today's key is missing
// (or holds a value of the wrong kind), so that the rows read them like today's.
void liftOlderStyleKeys(QVariantMap& dictionary)
{
    const std::optional<QVariantMap> older = propertyvalues::readMap(dictionary, key(IFTextObject::kTextAttributes));
    if (!older)
        return;
    for (const IFAttributeKey<IFTextObject>& row : IFTextObject::attributeTable()) {
        if (!(row.forms & IFTextObject::kOlderStyleForm))
            continue;
        const QString name = key(row.key);
        // A usable value at the top level wins over the older one, so a dictionary that holds both
        // forms reads like a new one.
        if (values::normalised(dictionary.value(name), row.kind))
            continue;
        const auto found = older->constFind(olderStyleName(row.key));
        if (found != older->constEnd() && values::normalised(*found, row.kind))
            dictionary.insert(name, *found);
    }
}

}  // namespace

// Without a complete colour there is no result, which lets the caller keep the colour it has.
std::optional<gfx::Color> IFTextObject::colorFromDictionary(const QVariant& dictionary)
{
    double r = 0, g = 0, b = 0, a = 0;
    if (!foundation::colorFromDictionary(dictionary.toMap(), r, g, b, a))
        return std::nullopt;
    return deviceRGBA(r, g, b, a);
}

std::optional<QVariant> IFTextObject::dictionaryFromColor(const gfx::Color& color)
{
    if (std::optional<QVariantMap> dictionary = dictionaryWithCGColor(color))
        return QVariant(*dictionary);
    return std::nullopt;
}

// Each row gives a key, its kind, how to write it, a step and how to read it. The steps order the
// reading: the type (10) before the placeholder tag (50), which tests it; the style (41 to 48)
// before the preset text (90), as a plain string takes its look from it; the field name (100)
// before its format (110). Many rows set members directly and so cause no layout or signals on the
// way.
const std::vector<IFAttributeKey<IFTextObject>>& IFTextObject::attributeTable()
{
    using T = IFTextObject;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // A key of the style dictionary, which the older style sub-dictionary held too.
    auto style = [](IFAttributeKey<T> row) {
        // A style key that is missing changes nothing, so a partial style dictionary can be
        // applied over an object.
        row.absent = Absent::Unchanged;
        row.forms = kStyleForm | kOlderStyleForm;
        return row;
    };
    auto applyColor = [](void (T::*setter)(const gfx::Color&)) {
        return [setter](T& o, Value v, Dict) {
            // A dictionary that holds no colour leaves the colour as it is.
            if (std::optional<gfx::Color> color = colorFromDictionary(*v))
                (o.*setter)(*color);
        };
    };

    static const std::vector<IFAttributeKey<T>> table = {
        {kClassName, Kind::String, [](const T& o) { return std::optional<QVariant>(o.className()); }, 0, nullptr},
        {kTextType, Kind::Integer, [](const T& o) { return std::optional(values::integer(qint64(o.m_textType))); }, 10,
         [](T& o, Value v, Dict) {
             // Zero is replaced as in the constructor, so an absent type gives the default type.
             const qint64 type = v->toLongLong();
             o.m_textType = type == 0 ? quint64(IFTextTypeDefault) : quint64(type);
         },
         Absent::Fixed, qint64(0)},
        style({kTextBoxPlacement, Kind::Integer,
               [](const T& o) { return std::optional(values::integer(qint64(o.m_textPlacement))); }, 22,
               [](T& o, Value v, Dict) { o.m_textPlacement = quint64(v->toLongLong()); }}),
        {kTextBoxAnchor, Kind::Integer, [](const T& o) { return std::optional(values::integer(qint64(o.m_textBoxAnchor))); },
         24, [](T& o, Value v, Dict) { o.m_textBoxAnchor = quint64(v->toLongLong()); }, Absent::Fixed, qint64(0)},
        {kTextBoxAnchorBoundsIndex, Kind::Integer,
         [](const T& o) { return std::optional(values::integer(qint64(o.m_anchorBoundsIndex))); }, 23,
         [](T& o, Value v, Dict) { o.m_anchorBoundsIndex = v->toLongLong() == 1 ? 1 : 0; }, Absent::Fixed, qint64(0)},
        {kTextBoxAnchorPosition, Kind::Integer,
         [](const T& o) { return std::optional(values::integer(qint64(o.m_textBoxAnchorPosition))); }, 21,
         [](T& o, Value v, Dict) { o.m_textBoxAnchorPosition = quint64(v->toLongLong()); }, Absent::Fixed, qint64(0)},
        {kTextRotation, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_textRotation)); }, 70,
         [](T& o, Value v, Dict) { o.setTextRotation(v->toDouble()); }, Absent::Fixed, 0.0},
        style({kTextMargin, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_textMargin)); }, 31,
               [](T& o, Value v, Dict) { o.m_textMargin = v->toDouble(); }}),
        style({kTextPadding, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_textPadding)); }, 32,
               [](T& o, Value v, Dict) { o.m_textPadding = v->toDouble(); }}),
        style({kFontName, Kind::String, [](const T& o) { return std::optional<QVariant>(o.m_fontName); }, 41,
               [](T& o, Value v, Dict) {
                   // An empty name would leave the object without a usable font name, so the
                   // present one stays.
                   if (!v->toString().isEmpty())
                       o.setFontName(v->toString());
               }}),
        style({kFontSize, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_fontSize)); }, 42,
               [](T& o, Value v, Dict) { o.setFontSize(v->toDouble()); }}),
        style({kTextAlignment, Kind::Integer,
               [](const T& o) { return std::optional(values::integer(qint64(o.m_textAlignment))); }, 44,
               [](T& o, Value v, Dict) { o.setTextAlignment(quint64(v->toLongLong())); }}),
        style({kTextCharacterSpacing, Kind::Real,
               [](const T& o) { return std::optional(values::real(o.m_textCharacterSpacing)); }, 45,
               [](T& o, Value v, Dict) { o.setTextCharacterSpacing(v->toDouble()); }}),
        style({kTextColor, Kind::Color, [](const T& o) { return dictionaryFromColor(o.m_textColor); }, 43,
               applyColor(&T::setTextColor)}),
        style({kTextVerticalAlignment, Kind::Integer,
               [](const T& o) { return std::optional(values::integer(qint64(o.m_textVerticalAlignment))); }, 33,
               [](T& o, Value v, Dict) { o.m_textVerticalAlignment = quint64(v->toLongLong()); }}),
        style({kTextDrawingMode, Kind::Integer, [](const T& o) { return std::optional(values::integer(o.m_textDrawingMode)); },
               46, [](T& o, Value v, Dict) { o.m_textDrawingMode = int(v->toLongLong()); }}),
        style({kTextStrokeWidth, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_textStrokeWidth)); }, 47,
               [](T& o, Value v, Dict) { o.m_textStrokeWidth = v->toDouble(); }}),
        style({kTextStrokeColor, Kind::Color, [](const T& o) { return dictionaryFromColor(o.m_textStrokeColor); }, 48,
               applyColor(&T::setTextStrokeColor)}),
        style({kTextDropShadow, Kind::Boolean, [](const T& o) { return std::optional(values::boolean(o.m_textDropShadow)); },
               131, [](T& o, Value v, Dict) { o.m_textDropShadow = v->toBool(); }}),
        style({kTextDropShadowOffset, Kind::Real,
               [](const T& o) { return std::optional(values::real(o.m_textDropShadowOffset)); }, 132,
               [](T& o, Value v, Dict) { o.m_textDropShadowOffset = v->toDouble(); }}),
        style({kTextDropShadowAngle, Kind::Real,
               [](const T& o) { return std::optional(values::real(o.m_textDropShadowAngle)); }, 133,
               [](T& o, Value v, Dict) { o.m_textDropShadowAngle = v->toDouble(); }}),
        style({kTextDropShadowBlur, Kind::Real,
               [](const T& o) { return std::optional(values::real(o.m_textDropShadowBlur)); }, 134,
               [](T& o, Value v, Dict) { o.m_textDropShadowBlur = v->toDouble(); }}),
        style({kTextDropShadowColor, Kind::Color, [](const T& o) { return dictionaryFromColor(o.m_textDropShadowColor); }, 135,
               applyColor(&T::setTextDropShadowColor)}),
        {kFillBackground, Kind::Boolean, [](const T& o) { return std::optional(values::boolean(o.m_fillBackground)); }, 141,
         [](T& o, Value v, Dict) { o.setFillBackground(v->toBool()); }, Absent::Fixed, false},
        // Not part of the style dictionary, but the older style sub-dictionary held it.
        {kBackgroundColor, Kind::Color, [](const T& o) { return dictionaryFromColor(o.m_backgroundColor); }, 142,
         applyColor(&T::setBackgroundColor), Absent::Unchanged, {}, nullptr, nullptr, kOlderStyleForm},
        {kStrokeBorder, Kind::Boolean, [](const T& o) { return std::optional(values::boolean(o.m_strokeBorder)); }, 143,
         [](T& o, Value v, Dict) { o.setStrokeBorder(v->toBool()); }, Absent::Fixed, false},
        {kBorderWidth, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_borderWidth)); }, 144,
         [](T& o, Value v, Dict) { o.setBorderWidth(v->toDouble()); }, Absent::Fixed, 1.0},
        {kBorderRadius, Kind::Real, [](const T& o) { return std::optional(values::real(o.m_borderRadius)); }, 145,
         [](T& o, Value v, Dict) { o.setBorderRadius(v->toDouble()); }, Absent::Fixed, 0.0},
        {kTextFrame, Kind::String, [](const T& o) { return std::optional<QVariant>(foundation::toString(o.m_frame)); }, 121,
         [](T& o, Value v, Dict) {
             // This row is also called without a value. The box then stays as it is and the
             // absence is only logged.
             if (v)
                 o.m_frame = foundation::rectFromString(v->toString());
             else
                 foundation::logMessage("frameString is nil, for key: %@\n", {key(kTextFrame)});
         }},
        {kUnitOrigin, Kind::String,
         [](const T& o) { return std::optional<QVariant>(foundation::toString(o.m_unitOrigin)); }, 122,
         [](T& o, Value v, Dict) { o.m_unitOrigin = foundation::pointFromString(v->toString()); }, Absent::Fixed,
         foundation::toString(foundation::Point{})},
        {kBorderColor, Kind::Color, [](const T& o) { return dictionaryFromColor(o.m_borderColor); }, 146,
         applyColor(&T::setBorderColor), Absent::Unchanged},
        {kPresetText, Kind::Data,
         [](const T& o) -> std::optional<QVariant> {
             // Only a custom text has a preset to save. An empty preset is still written, as an
             // archive of the empty text.
             if (o.m_textType != IFTextTypeCustom)
                 return std::nullopt;
             return QVariant(IFArchivedText::dataWithAttributedString(o.m_presetTextString.value_or(text::AttributedString())));
         },
         90, [](T& o, Value v, Dict) { o.setPresetTextFromData(*v); }, Absent::Unchanged},
        {kPlaceholderTag, Kind::Integer,
         [](const T& o) -> std::optional<QVariant> {
             if (o.m_textType != IFTextTypePerPhoto)
                 return std::nullopt;
             return values::integer(o.m_placeholderTag);
         },
         50,
         [](T& o, Value v, Dict) {
             // The type was read at an earlier step, so it can be tested here. A missing tag
             // becomes 0, meaning none assigned.
             if (o.m_textType == IFTextTypePerPhoto)
                 o.m_placeholderTag = v ? v->toLongLong() : 0;
         }},
        {kIPTCFieldString, Kind::String,
         [](const T& o) -> std::optional<QVariant> {
             if (o.m_textType != IFTextTypeMetadata || o.m_textIPTCFieldString.isEmpty())
                 return std::nullopt;
             return QVariant(o.m_textIPTCFieldString);
         },
         100, [](T& o, Value v, Dict) { o.setTextIPTCFieldString(v->toString()); }, Absent::Unchanged},
        {kCustomFormat, Kind::String,
         [](const T& o) -> std::optional<QVariant> {
             // Read after the field name, because setting the name clears the format when the
             // object was on an EXIF or GPS line before.
             if (o.m_textType != IFTextTypeMetadata || o.m_format.isEmpty())
                 return std::nullopt;
             return QVariant(o.m_format);
         },
         110, [](T& o, Value v, Dict) { o.setFormat(v ? v->toString() : QString()); }},

        // Older forms.
        {kTextAttributes, Kind::Dictionary, nullptr, 0, nullptr, Absent::Unchanged, {},
         "the older style sub-dictionary stands in for the style keys missing at the top level", liftOlderStyleKeys},
        {kDrawText, Kind::Boolean, nullptr, 60, [](T& o, Value v, Dict) { o.setDrawText(v->toBool()); }, Absent::Unchanged,
         {}, "older dictionaries switch a text off"},
        // After the field name (same step, later row): the code counts only without a name.
        {kIPTCField, Kind::Integer, nullptr, 100,
         [](T& o, Value v, Dict d) {
             // A readable field name has already set the source at the same step; the code would
             // overwrite it.
             if (!values::normalised(d.value(key(kIPTCFieldString)), Kind::String))
                 o.readOlderTextSource(v->toLongLong(), d);
         },
         Absent::Unchanged, {}, "older dictionaries name the text source by a numeric code"},
    };
    return table;
}

// Accepts a plain string, which takes the object's present style, or an archived styled text. A
// value that cannot be read leaves the preset as it was. Only the preset is set here; the shown
// text follows when the text is read from its source.
void IFTextObject::setPresetTextFromData(const QVariant& value)
{
    std::optional<text::AttributedString> preset;
    if (value.typeId() == QMetaType::QString)
        preset = CGTextAdditions::attributedStringWithString(value.toString(), attributedStringAttributes());
    else if (value.typeId() == QMetaType::QByteArray)
        preset = IFArchivedText::attributedStringWithData(value.toByteArray(), attributedStringAttributes());
    if (!preset)
        return;
    m_presetTextString = std::move(preset);
    m_isEditable = true;
}

// Turns the numeric source codes into today's type and field name. Codes not listed leave the
// object unchanged, including whether its text is drawn.
void IFTextObject::readOlderTextSource(qint64 code, const QVariantMap& dictionary)
{
    auto metadataField = [this](const char* field) {
        setTextType(IFTextTypeMetadata);
        setTextIPTCFieldString(key(field));
    };
    switch (code) {
    case 4:
        metadataField(kFieldCopyright);
        break;
    case 7:
        metadataField("Version");
        break;
    case 8:
        metadataField(kFieldEXIF);
        break;
    case 9:
        metadataField(kFieldDate);
        break;
    case 10: {
        // The type has been read at an earlier step, so this tests the dictionary's own type. For
        // other types code 10 says nothing, and the method leaves without switching the text on.
        if (m_textType != 3 && m_textType != 4)
            return;
        if (std::optional<QString> custom = propertyvalues::readString(dictionary, key(kCustomText))) {
            // The type is set before the text, so that setAttributedString files the text as the
            // preset and not under a placeholder tag.
            setTextType(IFTextTypeCustom);
            const text::AttributedString typed =
                CGTextAdditions::attributedStringWithString(*custom, attributedStringAttributes());
            m_presetTextString = typed;
            setAttributedString(typed);
            foundation::logMessage("Init with old style custom text, '%@'\n", {*custom});
        } else {
            setTextType(IFTextTypePerPhoto);
        }
        break;
    }
    default:
        return;
    }
    // A recognised code switches the text on, even when the older drawing key, read at step 60,
    // had switched it off.
    setDrawText(true);
}

QVariantMap IFTextObject::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFTextObject::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}

const QStringList& IFTextObject::textAttributeKeys()
{
    // Gathered once from the rows marked as style, so a new style row appears here without further
    // work.
    static const QStringList keys = [] {
        QStringList styleKeys;
        for (const IFAttributeKey<IFTextObject>& row : attributeTable())
            if (row.forms & kStyleForm)
                styleKeys << key(row.key);
        return styleKeys;
    }();
    return keys;
}

QVariantMap IFTextObject::textAttributes() const
{
    return IFAttributesFromTable(attributeTable(), *this, IFAttributeRowsOfForm<IFTextObject>(kStyleForm));
}

// Goes through the same rows as the full dictionary but only those marked as style, so text, type
// and box are left alone.
void IFTextObject::setTextAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes, IFAttributeRowsOfForm<IFTextObject>(kStyleForm));
}

// --- the box and its anchor grid

namespace {

using foundation::Point;
using foundation::Rect;
using foundation::Size;

Point centre(const Rect& r)
{
    return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
}

// Written as greater than zero so that negative sizes count as empty too.
bool hasArea(const Rect& r)
{
    return r.size.width > 0 && r.size.height > 0;
}

// Growing a text to its box never runs past this size, even for a text that measures nothing.
constexpr double kLargestFittedFontSize = 4096;

}  // namespace

// There is no rectangle without an engine, nor when the engine has none for this index; the two
// conversions below then answer with the zero point.
std::optional<Rect> IFTextObject::anchorBounds() const
{
    return m_parent ? m_parent->boundsRectForBorderAtIndex(m_anchorBoundsIndex) : std::nullopt;
}

Point IFTextObject::convertPointToUnitPoint(const Point& point) const
{
    const std::optional<Rect> bounds = anchorBounds();
    return bounds ? IFTextGeometry::convertPointToUnitPoint(point, *bounds) : Point{};
}

Point IFTextObject::convertUnitPointToPoint(const Point& unitPoint) const
{
    const std::optional<Rect> bounds = anchorBounds();
    return bounds ? IFTextGeometry::convertUnitPointToPoint(unitPoint, *bounds) : Point{};
}

// The inverse of originForAnchor, apart from its rounding. With bounds of 1000 × 800, a box of 100
// × 36 at (450, 382) and position 5, the anchor is (500, 400) and the unit point (0.5, 0.5).
Point IFTextObject::unitOriginForAnchor(quint64 position) const
{
    const Point offset = IFTextGeometry::anchorOffset(position, m_frame.size);
    return convertPointToUnitPoint({m_frame.origin.x + offset.x, m_frame.origin.y + offset.y});
}

// The anchor point is fixed and the origin follows from the size: a box anchored by its centre at
// (500, 400) that grows to 200 × 50 gets the origin (400, 375). The size must therefore be set
// before this is called.
Point IFTextObject::originForAnchor(quint64 position) const
{
    const Point anchor = convertUnitPointToPoint(m_unitOrigin);
    const Point offset = IFTextGeometry::anchorOffset(position, m_frame.size);
    return {anchor.x - offset.x, anchor.y - offset.y};
}

int IFTextObject::handleFromAnchor(quint64 position)
{
    return IFTextGeometry::handleFromAnchor(position);
}

void IFTextObject::setFrame(const Rect& frame)
{
    if (frame.size.width <= 0 || frame.size.height <= 0) {
        // An empty rectangle asks for a default size: that of the text or its placeholder on one
        // line, or 100 × 36 when this has no height. The given origin is kept.
        Size size = textSize();
        if (size.height == 0)
            size = {100, 36};
        m_frame = {frame.origin, size};
    } else if (frame != m_frame) {
        m_frame = frame;
    }
    // Also when nothing changed: this brings the unit origin in line with a grid position chosen
    // while the box was dragged.
    m_unitOrigin = unitOriginForAnchor(m_textBoxAnchorPosition);
    Q_EMIT maxBorderRadiusChanged();
    updateSelectionMarker();
}

// Moves the box without recording a new unit origin, which is what updateOrigin needs: recording
// the rounded position on each layout would let the box drift.
void IFTextObject::setFrameOrigin(const Point& origin)
{
    m_frame.origin = origin;
    if (m_selectionMarker)
        m_selectionMarker->setSelectedRect(m_frame);
}

// Neither the unit origin nor the marker is told, so an anchored box returns to its place at the
// next updateOrigin.
void IFTextObject::setRelativePosition(const Point& displacement)
{
    m_frame.origin = {m_frame.origin.x + displacement.x, m_frame.origin.y + displacement.y};
}

void IFTextObject::setUnitOrigin(const Point& unitOrigin)
{
    m_unitOrigin = unitOrigin;
    updateOrigin();
}

// Anchor setting 0 leaves the box at its image coordinates; with any other the box is derived from
// the unit origin.
void IFTextObject::updateOrigin()
{
    if (m_textBoxAnchor != 0)
        setFrameOrigin(originForAnchor(m_textBoxAnchorPosition));
}

void IFTextObject::updateFrameToFitText()
{
    // While the user is dragging, the marker owns the rectangle; resizing the box now would work
    // against the drag.
    if (m_selectionMarker && m_selectionMarker->trackingMode() != SelectionMarker::trackingModeNone)
        return;
    if (!m_sizeTextToFitFrame || isEmpty() || m_textPlacement != IFTextPlacementFreeBox)
        return;
    // Measured without constraints, so the box takes the text's natural width and does not wrap it
    // at the old one.
    const Size size = suggestedSizeForAttributedString(m_attributedText, {});
    Point origin = m_frame.origin;
    if (m_textBoxAnchor != 0) {
        // The size goes in first, because originForAnchor reads it to find the offset of the grid
        // point.
        m_frame.size = size;
        origin = originForAnchor(m_textBoxAnchorPosition);
    } else if (m_textAlignment == 1) {
        origin.x += m_frame.size.width - size.width;
    } else if (m_textAlignment == 2) {
        origin.x += std::round((m_frame.size.width - size.width) / 2);
    }
    m_frame = {origin, size};
    if (m_selectionMarker) {
        m_selectionMarker->setCanSelect(false);
        if (m_selectionMarker->trackingMode() == SelectionMarker::trackingModeSelecting)
            m_selectionMarker->setTrackingMode(SelectionMarker::trackingModeNone);
        m_selectionMarker->setSelectedRect(m_frame);
    }
    setNeedsDisplay();
}

Rect IFTextObject::textFrame() const
{
    // Until something has been drawn there is no text rectangle, and the box stands in for it.
    return hasArea(m_textFrame) ? m_textFrame : m_frame;
}

// --- bands, strips and turning

IFTextGeometry::PlacementRects IFTextObject::placementRects() const
{
    IFTextGeometry::PlacementRects rects;
    if (!m_parent)
        return rects;
    // The photo can be scaled beyond its borders, so only the part inside them counts; when
    // nothing is visible the rectangle is zero. Without an engine all three rectangles are zero.
    rects.frame = m_parent->frameRect();
    const Rect visible = m_parent->imageFrame().intersection(m_parent->borderFrame());
    rects.photo = visible.isNull() ? Rect{} : visible;
    rects.border = m_parent->borderFrameForBorder(1);
    return rects;
}

// The argument only separates the free box from the rest. Bands and strips are computed from the
// object's own placement, so callers pass the current one.
Rect IFTextObject::frameForPlacement(quint64 placement, double) const
{
    if (placement == IFTextPlacementFreeBox)
        return m_frame;
    const IFTextGeometry::PlacementRects rects = placementRects();
    // The text wraps at the photo's width and may take any height; that height decides how far a
    // band or strip has to grow.
    const Size measured = suggestedSizeForAttributedString(m_attributedText, {rects.photo.size.width, 0});
    if (IFTextGeometry::isQuarterTurn(m_textRotation))
        return frameForTextRotation(m_textRotation, measured.height);
    return IFTextGeometry::frameForPlacement(m_textPlacement, rects, measured.height, m_textFrame.size.height);
}

Rect IFTextObject::frameForTextRotation(double rotation, double lineHeight) const
{
    return IFTextGeometry::frameForTextRotation(m_textPlacement, rotation, lineHeight, placementRects());
}

// This size and the two points below are read from the stored box, so selectionFrame has to have
// refreshed it first.
Size IFTextObject::textFrameSize() const
{
    return IFTextGeometry::textFrameSize(m_textPlacement, m_textRotation, m_frame);
}

Point IFTextObject::translationPointForRotatedText() const
{
    return IFTextGeometry::translationPointForRotatedText(m_textPlacement, m_textRotation, m_frame);
}

Point IFTextObject::originPointForRotatedText() const
{
    return IFTextGeometry::originPointForRotatedText(m_textPlacement, m_textRotation, m_frame);
}

// --- measuring

Size IFTextObject::textSize() const
{
    // An empty object is measured by its placeholder, so its box has a sensible size before
    // anything is typed.
    return textSizeForAttributedString(attributedString());
}

Size IFTextObject::textSizeForAttributedString(const text::AttributedString& string) const
{
    return IFTextMeasuring::textSizeForAttributedString(string, dpi(), insets());
}

double IFTextObject::suggestedFontSizeWithSizeConstraints(const Size& constraints) const
{
    return IFTextMeasuring::suggestedFontSizeWithSizeConstraints(attributedString(), constraints, dpi(), insets());
}

Size IFTextObject::suggestedSizeForAttributedString(const std::optional<text::AttributedString>& string,
                                                    const Size& constraints) const
{
    return IFTextMeasuring::suggestedSizeForAttributedString(string, constraints, dpi(), insets());
}

int IFTextObject::lineCountForAttributedString(const text::AttributedString& string, bool* overflows)
{
    // A band turned by a quarter turn lays its text out along the band, in the turned system.
    const Rect frame = selectionFrame();
    return IFTextMeasuring::lineCountForAttributedString(string, {frame.origin, textFrameSize()}, dpi(), overflows);
}

// --- on the canvas

gfx::Color IFTextObject::markerColor()
{
    // The ordinary outline colour; the one below replaces it while part of the text does not fit
    // the box.
    return deviceRGBA(0.255, 0.549, 0.898, 1.0);
}

gfx::Color IFTextObject::overflowMarkerColor()
{
    return deviceRGBA(1, 0, 0, 1.0);
}

// The marker is made once and then set up again on each call, as placement, rotation and engine
// sizes may have changed. The object keeps ownership; the returned pointer is valid until the
// marker is replaced or the object goes. Null when the view supplies no usable marker.
SelectionMarkerRect* IFTextObject::selectionMarkerWithView(IFCanvasView& view)
{
    if (!m_selectionMarker) {
        setSelectionMarker(view.cropMarkerForView(SelectionMarkerKind::Rect));
        if (!m_selectionMarker)
            return nullptr;
        m_selectionMarker->setCanResize(true);
        m_selectionMarker->setCanSelect(false);
        m_selectionMarker->setCanMove(true);
        m_selectionMarker->setCanRotate(true);
        m_selectionMarker->setSelectionFrameDashed(true);
        m_selectionMarker->setStrokeColor(m_textOverflowsBounds ? overflowMarkerColor() : markerColor());
        // A free box without a size has yet to be drawn out by the user, so the marker starts in
        // selecting mode.
        if (!hasArea(m_frame) && m_textPlacement == IFTextPlacementFreeBox)
            m_selectionMarker->setTrackingMode(SelectionMarker::trackingModeSelecting);
    }
    SelectionMarkerRect& marker = *m_selectionMarker;
    if (m_textPlacement == IFTextPlacementFreeBox) {
        marker.setCanResize(true);
        marker.setCanSelect(false);
        marker.setCanMove(true);
        marker.setCanRotate(true);
        marker.setAngle(m_textRotation);
    } else {
        // A band or strip gets its rectangle from the photo and the borders, so there is nothing
        // for the user to drag. It may also reach outside the canvas limits the marker would
        // otherwise enforce.
        marker.setCanResize(false);
        marker.setCanMove(false);
        marker.setKeepSelectionInCanvas(false);
        // A band or strip turns only by the quarter turns its rotation setting offers.
        marker.setCanRotate(false);
    }
    marker.setDrawSelectionFrame(!m_strokeBorder);
    marker.setShowMetrics(true);
    marker.setSelectedRect(selectionFrame());
    marker.setOuterBoundsRect(anchorBounds().value_or(Rect{}));
    if (m_parent) {
        marker.setContentSize(m_parent->contentSize());
        // The marker snaps to the edges of the whole image and of the border rectangle.
        auto guides = std::make_shared<IFSelectionGuides>();
        guides->addGuidesForRect(m_parent->frameRect(), true);
        guides->addGuidesForRect(m_parent->borderFrame(), true);
        marker.setSelectionGuides(std::move(guides));
    }
    return m_selectionMarker.get();
}

// Brings an existing marker in line with the object and does not create one. The angle of a free
// box is not touched here; selectionMarkerWithView sets it.
void IFTextObject::updateSelectionMarker()
{
    if (!m_selectionMarker)
        return;
    SelectionMarkerRect& marker = *m_selectionMarker;
    marker.setStrokeColor(m_textOverflowsBounds ? overflowMarkerColor() : markerColor());
    if (m_textPlacement == IFTextPlacementFreeBox) {
        marker.setCanResize(true);
        marker.setCanSelect(false);
        marker.setCanMove(true);
    } else {
        marker.setCanResize(false);
        marker.setCanMove(false);
        marker.setKeepSelectionInCanvas(false);
        marker.setCanRotate(false);
        // The band's rectangle is already turned.
        marker.setAngle(0);
    }
    marker.setSelectedRect(selectionFrame());
    marker.setOuterBoundsRect(anchorBounds().value_or(Rect{}));
    if (m_parent)
        marker.setContentSize(m_parent->contentSize());
    // Only anchor setting 1 shows an anchor handle; handle 0 means that none is marked.
    const int handle = m_textBoxAnchor == 1 ? handleFromAnchor(m_textBoxAnchorPosition) : 0;
    marker.setAnchorHandle(handle);
    marker.setAnchorPosition(handle);
}

// Not a plain getter: it recomputes the box for the placement and stores it. A free box comes back
// unchanged, while a band or strip follows the current photo, borders and text.
Rect IFTextObject::selectionFrame()
{
    m_frame = frameForPlacement(m_textPlacement, dpi());
    return m_frame;
}

void IFTextObject::selectionMarkerChanged(SelectionMarker* changed)
{
    // Another kind of marker has no rectangle to read, so the call is ignored.
    const auto* marker = dynamic_cast<const SelectionMarkerRect*>(changed);
    if (!marker)
        return;
    setFrame(marker->selectedRect());
    // Only a free box turns with the marker: a band's marker shows the turned band unturned, and
    // reading its angle back would throw the band's quarter turn away.
    if (m_textPlacement == IFTextPlacementFreeBox)
        setTextRotation(marker->angle());
    // With anchor setting 1 the grid position follows the box: a middle at the unit point (0.1,
    // 0.9) picks 1 + 6 = 7, the upper left. Turned text is judged by the centre of its box,
    // unturned text by the centre of the drawn text. The unit origin follows at the next setFrame.
    if (m_textBoxAnchor == 1) {
        const Point middle = m_textRotation != 0 ? centre(m_frame) : centre(m_textFrame);
        m_textBoxAnchorPosition = IFTextGeometry::anchorPositionForUnitPoint(convertPointToUnitPoint(middle));
    }
    if (m_sizeTextToFitFrame)
        fitFontSizeToFrame();
}

void IFTextObject::fitFontSizeToFrame()
{
    const text::AttributedString shown = attributedString();
    const double W = m_frame.size.width, H = m_frame.size.height;
    // Sizes are tried on a restyled copy, so the object itself changes once, at the end, and sends
    // its signals once.
    auto measured = [&](double size) {
        return suggestedSizeForAttributedString(CGTextAdditions::attributedStringWithFontSize(shown, size), {});
    };
    Size size = suggestedSizeForAttributedString(shown, {});
    double f = m_fontSize;
    // Grows by one point while the text is smaller than the box both ways, then steps back to the
    // last size that was. If 30 still fits and 31 does not, the loop ends at 31 and 30 is set.
    if (size.width < W && size.height < H) {
        do {
            f += 1;
            size = measured(f);
        } while (size.width < W && size.height < H && f < kLargestFittedFontSize);
        setFontSize(f - 1);
    } else if (size.width > W || size.height > H) {
        // Shrinks by one point until the text fits both ways, where an exact fit is enough. The
        // loop gives up once the size is 6 or less, even if the text is still too large.
        do {
            f -= 1;
            size = measured(f);
        } while (f > 6 && (size.width > W || size.height > H));
        setFontSize(f);
    }
}

// Only a free box needs the point turned back; the rectangle of a band or strip already lies as it
// is shown.
bool IFTextObject::containsPoint(const Point& point) const
{
    Point p = point;
    if (m_textPlacement == IFTextPlacementFreeBox && m_textRotation != 0) {
        // The box is turned clockwise about its centre; turn the point back the other way.
        const Point c = centre(m_frame);
        const double radians = m_textRotation * M_PI / 180.0;
        const double dx = point.x - c.x, dy = point.y - c.y;
        // A counterclockwise turn with y pointing up. At 90 degrees a point 10 to the right of the
        // centre is tested as one 10 above it.
        p = {c.x + dx * std::cos(radians) - dy * std::sin(radians), c.y + dx * std::sin(radians) + dy * std::cos(radians)};
    }
    return m_frame.contains(p);
}

// Measured to the centre of the text as last drawn, not to the centre of the box.
double IFTextObject::distanceFromPoint(const Point& point) const
{
    const Point c = centre(m_textFrame);
    return std::hypot(point.x - c.x, point.y - c.y);
}

double IFTextObject::angleForPoint(const Point& p, const Point& q)
{
    return IFTextGeometry::angleForPoint(p, q);
}

void IFTextObject::selectionWillStartLiveUpdate()
{
    if (m_parent)
        m_parent->setInLiveUpdate(true);
}

void IFTextObject::selectionDidEndLiveUpdate()
{
    if (m_parent)
        m_parent->setInLiveUpdate(false);
}

// --- editing

void IFTextObject::deleteCharactersInRange(text::Range range)
{
    // Edits start from the real text, or an empty one; taking the shown text would mix the
    // placeholder into it.
    text::AttributedString edited = m_attributedText.value_or(text::AttributedString());
    edited.replaceCharacters(range, QString());
    setAttributedString(edited);
}

void IFTextObject::replaceCharactersInRange(text::Range range, const text::AttributedString& string)
{
    text::AttributedString edited = m_attributedText.value_or(text::AttributedString());
    edited.replaceCharacters(range, string);
    setAttributedString(edited);
}

void IFTextObject::replaceCharactersInRange(text::Range range, const QString& string,
                                            const std::optional<text::Attributes>& typingAttributes)
{
    text::AttributedString edited = m_attributedText.value_or(text::AttributedString());
    // Inside the text the new characters take the typing attributes or else the object's style. A
    // location at or past the end appends instead, where there is no character to replace.
    if (range.location < edited.length()) {
        edited.replaceCharacters(range, text::AttributedString(string, typingAttributes.value_or(attributedStringAttributes())));
    } else {
        text::Attributes attributes;
        // Typing attributes come first. Without them, appended text continues the style of the
        // last character, and text typed at location 0 of an empty object takes the object's
        // style.
        if (typingAttributes)
            attributes = *typingAttributes;
        else if (range.location != 0)
            attributes = edited.isEmpty() ? text::Attributes() : edited.attributesAt(edited.length() - 1);
        else
            attributes = attributedStringAttributes();
        edited.append(text::AttributedString(string, attributes));
    }
    setAttributedString(edited);
}

// --- drawing

Size IFTextObject::dropShadowOffset(double distance, double angle)
{
    // The angle is clockwise from up with y pointing up: a distance of 10 gives (0, 10) at 0
    // degrees and (10, 0) at 90.
    const double radians = angle * M_PI / 180.0;
    return {distance * std::sin(radians), distance * std::cos(radians)};
}

void IFTextObject::drawInContext(gfx::Context& context, double dpi, bool inPreviewMode)
{
    // The final image never shows the placeholder of an empty object, nor its box.
    if (!inPreviewMode && isEmpty())
        return;
    QString shown = attributedString().string();
    if (inPreviewMode && shown.isEmpty())
        shown = placeholderString();
    if (shown.isNull())
        return;

    // Refreshes the stored box, on which the turned-system helpers further down rely. A box
    // without area draws nothing.
    const Rect frame = selectionFrame();
    if (!hasArea(frame))
        return;
    const double horizontalInset = IFTextMeasuring::scaledInset(m_textMargin, dpi);
    const double verticalInset = IFTextMeasuring::scaledInset(m_textPadding, dpi);
    const bool freeBox = m_textPlacement == IFTextPlacementFreeBox;
    // A positive rotation of the context is counterclockwise, while the object's rotation is
    // clockwise.
    const double radians = -m_textRotation * M_PI / 180.0;

    // Two states are saved: the inner one holds the turn of the background and border and is
    // dropped after them, the outer one covers the text.
    context.saveGState();
    context.saveGState();
    // Only a free box has its fill and border turned, about its centre. A band's rectangle is
    // already that of the turned band.
    if (freeBox && m_textRotation != 0) {
        const Point c = centre(frame);
        context.translateCTM(c.x, c.y);
        context.rotateCTM(radians);
        context.translateCTM(-c.x, -c.y);
    }
    if (m_fillBackground && !m_backgroundColor.isNull()) {
        context.setFillColor(m_backgroundColor);
        if (m_borderRadius > 0)
            CGContextAddRoundedRect(context, float(m_borderRadius), frame);
        else
            context.addRect(frame);
        context.fillPath();
    }
    if (m_strokeBorder && !m_borderColor.isNull()) {
        context.setStrokeColor(m_borderColor);
        context.setLineWidth(m_borderWidth);
        if (m_borderRadius > 0)
            CGContextAddRoundedRectWithWidth(context, float(m_borderRadius), float(m_borderWidth), frame);
        else
            CGContextAddRectWithWidth(context, float(m_borderWidth), frame);
        context.strokePath();
    }
    context.restoreGState();

    Rect textRect = frame;
    const bool quarterTurn = IFTextGeometry::isQuarterTurn(m_textRotation);
    // A band or strip is turned for a quarter turn only; at any other angle its text is drawn
    // level. From here on the text rectangle is in the turned system.
    if (m_textRotation != 0 && (freeBox || quarterTurn)) {
        const Point turn = translationPointForRotatedText();
        context.translateCTM(turn.x, turn.y);
        context.rotateCTM(radians);
        textRect = {originPointForRotatedText(), textFrameSize()};
    }

    // A missing or non-positive setting means 7. The size compared with it is in output pixels, so
    // 12 points at 144 dpi count as 24.
    float threshold = IFUserDefaults::standardUserDefaults().floatForKey(key(IFDefaultsKey::AntiAliasFontSize));
    if (threshold <= 0)
        threshold = 7;
    text::Line::applyAntialiasingThreshold(context, m_fontSize * dpi / 72.0, threshold);

    if (m_textDropShadow) {
        // Shadow offsets are not affected by the context's transformation, so the offset is
        // converted by hand. This comes after the turn, so the shadow turns with its text.
        const Size offset = context.convertSizeToDeviceSpace(dropShadowOffset(m_textDropShadowOffset, m_textDropShadowAngle));
        if (m_textDropShadowColor.isNull())
            context.setShadow(offset, m_textDropShadowBlur);
        else
            context.setShadowWithColor(offset, m_textDropShadowBlur, m_textDropShadowColor);
    }
    context.setLineWidth(m_textStrokeWidth);
    context.setTextDrawingMode(gfx::TextDrawingMode(std::clamp(m_textDrawingMode, 0, 7)));
    context.setStrokeColor(m_textStrokeColor.isNull() ? deviceRGBA(0, 0, 0, 1) : m_textStrokeColor);
    context.setCharacterSpacing(m_textCharacterSpacing);

    const Rect insetRect = textRect.insetBy(horizontalInset, verticalInset);
    bool paragraph = false;
    text::AttributedString single;
    if (m_attributedText) {
        bool overflows = false;
        // The line count chooses the way of drawing: more than one line goes through the
        // framesetter, anything else is set as a single line. The overflow flag counts only if
        // lines were made, as it may not have been written otherwise.
        const int lines = lineCountForAttributedString(attributedString(), &overflows);
        if (lines > 0)
            m_textOverflowsBounds = overflows;
        paragraph = lines > 1;
        single = attributedString();
    } else {
        single = CGTextAdditions::attributedStringWithString(shown, attributedStringAttributes());
    }
    if (paragraph) {
        text::AttributedString block = attributedString();
        // A metadata text is built from the object's attributes, which hold no paragraph
        // alignment, so it is added here.
        if (m_textType == IFTextTypeMetadata)
            block = CGTextAdditions::attributedStringWithParagraphAlignment(block, paragraphAlignment(m_textAlignment));
        // drawParagraph lays out the string as it gets it, so the conversion happens here;
        // drawText converts its own.
        block = CGTextAdditions::attributedStringWithCTAttributesWithDPI(block, dpi);
        const Rect drawn = drawParagraph(block, m_textVerticalAlignment, context, insetRect);
        setTextFrame(quarterTurn && hasArea(drawn) ? IFTextGeometry::unturnedLineFrame(m_textRotation, drawn, frame) : drawn);
    } else {
        // The text matrix is not part of the saved graphics state, so a matrix left by earlier
        // drawing is cleared.
        context.setTextMatrix(foundation::AffineTransform());
        single = CGTextAdditions::attributedStringWithCharacterSpacing(single, m_textCharacterSpacing);
        const Rect drawn = drawText(single, m_textAlignment, m_textVerticalAlignment, context, insetRect);
        setTextFrame(quarterTurn && hasArea(drawn) ? IFTextGeometry::unturnedLineFrame(m_textRotation, drawn, frame) : drawn);
    }
    context.restoreGState();
}

Rect IFTextObject::drawText(const text::AttributedString& string, quint64 alignment, quint64 vAlignment,
                            gfx::Context& context, const Rect& rect)
{
    const text::Line line = text::Line::make(CGTextAdditions::attributedStringWithCTAttributesWithDPI(string, dpi()));
    if (line.isNull()) {
        foundation::logMessage("drawText: line is empty.\n");
        return {};
    }
    const text::Line::TypographicBounds bounds = line.typographicBounds();
    const double a = bounds.ascent, d = bounds.descent;
    double x = rect.minX();
    // Code 1 sets the line flush right and 0 leaves it at the left edge; every other code centres
    // it.
    if (alignment == 1)
        x += line.penOffsetForFlush(1.0, rect.size.width);
    else if (alignment != 0)
        x += line.penOffsetForFlush(0.5, rect.size.width);
    // The y of the baseline. In a box 36 high at 0, with ascent 12 and descent 4, the top gives 36
    // - 12 = 24, the bottom 4 and the middle 4 + (36 - 16) / 2 = 14.
    double y = rect.minY();
    if (vAlignment == 1)
        y += rect.size.height - a;
    else if (vAlignment == 2)
        y += d;
    else
        y += d + (rect.size.height - (a + d)) / 2;
    // The baseline start is put on whole units, and the returned rectangle uses the same rounded
    // point.
    x = IFTextGeometry::roundSingle(x);
    y = IFTextGeometry::roundSingle(y);
    context.setTextPosition(x, y);
    line.draw(context);
    // The rectangle starts below the baseline by the descent, since the text position is the
    // baseline and not the lower edge.
    return {x, y - std::fabs(d), std::ceil(bounds.width), std::ceil(a + std::fabs(d))};
}

Rect IFTextObject::frameImageBounds(const text::Frame& frame, const gfx::Context& context)
{
    const Rect path = frame.pathBoundingBox();
    const std::vector<text::Line>& lines = frame.lines();
    // With no lines the rectangle has no size, which drawParagraph recognises as nothing to draw.
    if (lines.empty())
        return {path.minX() + path.size.width, path.minY(), 0, 0};
    double left = frame.lineOrigins().front().x;
    double width = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        left = std::min(left, frame.lineOrigins()[i].x);
        const Rect ink = lines[i].imageBounds(context);
        // Ink can reach past the typographic width, for instance with slanted letters, so the
        // larger of the two counts.
        width = std::max({width, ink.isNull() ? 0.0 : ink.size.width, lines[i].typographicBounds().width});
    }
    const text::Line::TypographicBounds last = lines.back().typographicBounds();
    const double bottom = IFTextMeasuring::blockBottom(frame.lineOrigins().back().y, last.descent, last.leading);
    // Lines start at the top of the path, so the height runs from there to the lower edge of the
    // last line: a path 100 high with that edge at 40 gives 60.
    const double height = std::ceil(path.size.height) - std::floor(bottom);
    return {path.minX() + left, path.minY() + bottom, width, height};
}

Rect IFTextObject::drawParagraph(const text::AttributedString& string, quint64 vAlignment, gfx::Context& context,
                                 const Rect& rect)
{
    context.setTextMatrix(foundation::AffineTransform());
    if (!hasArea(rect))
        return rect;
    const text::Framesetter framesetter(string);
    // Laid out twice: first in the whole rectangle to learn the size of the block, then in a
    // rectangle of just that size moved to its aligned place.
    const Rect block = frameImageBounds(framesetter.createFrame(text::Range(0, 0), rect), context);
    double y = block.minY();
    // The first layout leaves the block at the top. In a rectangle 100 high at 0, a block 60 high
    // starts at 40; the bottom moves it by the free 40 to 0, the middle by half of that to 20.
    if (vAlignment == 2)
        y = block.minY() - (rect.size.height - block.size.height);
    else if (vAlignment == 0)
        y = std::round(block.minY() - (rect.size.height - block.size.height) / 2);
    const Rect placed{block.minX(), y, block.size.width, block.size.height};
    if (!hasArea(placed)) {
        foundation::logMessage("drawParagraph: text bounds is empty for: %@\n", {string.string()});
        return placed;
    }
    const text::Frame frame = framesetter.createFrame(text::Range(0, 0), placed);
    frame.draw(context);
    // Judged on the second layout, which is the one drawn. The marker is updated after the flag,
    // as its outline colour depends on it.
    m_textOverflowsBounds = frame.visibleStringRange().length < string.length();
    updateSelectionMarker();
    if (m_textOverflowsBounds)
        foundation::logMessage("Warning, full text wasn't drawn, part of the text didn't fit into the bounding box.\n");
    if (m_selectionMarker)
        m_selectionMarker->setStrokeColor(m_textOverflowsBounds ? overflowMarkerColor() : markerColor());
    return placed;
}

// The point lies on the baseline, and alignment places the text to its right, to its left or
// around it. The string is set as it is, without conversion for the resolution, so the caller has
// to convert it.
Rect IFTextObject::drawTextAtPoint(const text::AttributedString& string, quint64 alignment, gfx::Context& context,
                                   const Point& point)
{
    const text::Line line = text::Line::make(string);
    if (line.isNull())
        return {};
    const Rect ink = line.imageBounds(context);
    double x = point.x;
    // Aligned by the ink and not by the typographic width; a line without ink stays at the point.
    if (!ink.isNull()) {
        if (alignment == 1)
            x -= ink.maxX();
        else if (alignment != 0)
            x -= ink.size.width / 2;
    }
    x = std::round(x);
    const double y = std::round(point.y);
    context.setTextPosition(x, y);
    line.draw(context);
    const text::Line::TypographicBounds bounds = line.typographicBounds();
    return {x, y - std::fabs(bounds.descent), bounds.width, std::ceil(bounds.ascent + std::fabs(bounds.descent))};
}
