#pragma once
// One text item of a framed photo: a caption in a band below or above the photo, a line inside the
// photo at its bottom or top, or a free box anywhere on the image; with its style (font, colours,
// alignment, stroke, shadow), an optional filled and outlined box, a rotation, and the source of
// its text (typed into the object, typed per photo, or a metadata field of the photo).
//
// Every observable key is a property whose change signal is named after it. Setters announce
// their own key and the keys derived from it; the attribute-dictionary readers store some fields
// directly and announce nothing. Colours are kept in device RGB with four components.
//
// The text is "empty" when the object holds no text or an empty one; an empty object shows its
// placeholder in previews. Restyling the shown placeholder never turns it into text, but a text
// typed equal to the placeholder is a real text and is kept and drawn.
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "IFAttributeTable.h"
#include "IFEngineTextObject.h"
#include "IFTextGeometry.h"
#include "IFTextMeasuring.h"
#include "IFTextObjectEngine.h"
#include "IFTextObjectImageTextDelegate.h"
#include "SelectionMarkerRect.h"
#include "SelectionObject.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "text/AttributedString.h"

class QFont;
namespace gfx {
class Context;
}
namespace text {
class Frame;
}

// Posted (no object) when the metadata formats change; text objects with a delegate read again.
inline constexpr char IPTCDictionaryChanged[] = "IPTCDictionaryChanged";

class IFTextObject : public QObject, public IFEngineTextObject, public SelectionObject {
    Q_OBJECT
    // style
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QColor textNSColor READ textNSColor WRITE setTextNSColor NOTIFY textNSColorChanged)
    Q_PROPERTY(double textTransparency READ textTransparency WRITE setTextTransparency NOTIFY textTransparencyChanged)
    Q_PROPERTY(quint64 textAlignment READ textAlignment WRITE setTextAlignment NOTIFY textAlignmentChanged)
    Q_PROPERTY(double textCharacterSpacing READ textCharacterSpacing WRITE setTextCharacterSpacing NOTIFY textCharacterSpacingChanged)
    Q_PROPERTY(double textMargin READ textMargin WRITE setTextMargin NOTIFY textMarginChanged)
    Q_PROPERTY(double textPadding READ textPadding WRITE setTextPadding NOTIFY textPaddingChanged)
    Q_PROPERTY(quint64 textVerticalAlignment READ textVerticalAlignment WRITE setTextVerticalAlignment NOTIFY textVerticalAlignmentChanged)
    Q_PROPERTY(int textDrawingMode READ textDrawingMode WRITE setTextDrawingMode NOTIFY textDrawingModeChanged)
    Q_PROPERTY(double textStrokeWidth READ textStrokeWidth WRITE setTextStrokeWidth NOTIFY textStrokeWidthChanged)
    Q_PROPERTY(QColor textStrokeNSColor READ textStrokeNSColor WRITE setTextStrokeNSColor NOTIFY textStrokeNSColorChanged)
    Q_PROPERTY(bool textDropShadow READ textDropShadow WRITE setTextDropShadow NOTIFY textDropShadowChanged)
    Q_PROPERTY(double textDropShadowOffset READ textDropShadowOffset WRITE setTextDropShadowOffset NOTIFY textDropShadowOffsetChanged)
    Q_PROPERTY(double textDropShadowAngle READ textDropShadowAngle WRITE setTextDropShadowAngle NOTIFY textDropShadowAngleChanged)
    Q_PROPERTY(qint64 textDropShadowIntegerAngle READ textDropShadowIntegerAngle WRITE setTextDropShadowIntegerAngle NOTIFY textDropShadowIntegerAngleChanged)
    Q_PROPERTY(double textDropShadowBlur READ textDropShadowBlur WRITE setTextDropShadowBlur NOTIFY textDropShadowBlurChanged)
    Q_PROPERTY(QColor textDropShadowNSColor READ textDropShadowNSColor WRITE setTextDropShadowNSColor NOTIFY textDropShadowNSColorChanged)
    Q_PROPERTY(double textDropShadowOpacity READ textDropShadowOpacity WRITE setTextDropShadowOpacity NOTIFY textDropShadowOpacityChanged)
    Q_PROPERTY(bool fillBackground READ fillBackground WRITE setFillBackground NOTIFY fillBackgroundChanged)
    Q_PROPERTY(QColor backgroundNSColor READ backgroundNSColor WRITE setBackgroundNSColor NOTIFY backgroundNSColorChanged)
    Q_PROPERTY(bool strokeBorder READ stokeBorder WRITE setStrokeBorder NOTIFY strokeBorderChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(double borderRadius READ borderRadius WRITE setBorderRadius NOTIFY borderRadiusChanged)
    Q_PROPERTY(double maxBorderRadius READ maxBorderRadius NOTIFY maxBorderRadiusChanged)
    Q_PROPERTY(QColor borderNSColor READ borderNSColor WRITE setBorderNSColor NOTIFY borderNSColorChanged)
    Q_PROPERTY(bool drawText READ drawText WRITE setDrawText NOTIFY drawTextChanged)
    // layout
    Q_PROPERTY(quint64 textType READ textType WRITE setTextType NOTIFY textTypeChanged)
    Q_PROPERTY(quint64 textPlacement READ textPlacement WRITE setTextPlacement NOTIFY textPlacementChanged)
    Q_PROPERTY(bool textRotatable READ isTextRotatable NOTIFY textRotatableChanged)
    Q_PROPERTY(quint64 textBoxAnchor READ textBoxAnchor WRITE setTextBoxAnchor NOTIFY textBoxAnchorChanged)
    Q_PROPERTY(quint64 textBoxAnchorPosition READ textBoxAnchorPosition WRITE setTextBoxAnchorPosition NOTIFY textBoxAnchorPositionChanged)
    Q_PROPERTY(quint64 textBoxAnchorBoundsIndex READ textBoxAnchorBoundsIndex WRITE setTextBoxAnchorBoundsIndex NOTIFY textBoxAnchorBoundsIndexChanged)
    Q_PROPERTY(double textRotation READ textRotation WRITE setTextRotation NOTIFY textRotationChanged)
    Q_PROPERTY(double textRotationDiscrete READ textRotationDiscrete WRITE setTextRotationDiscrete NOTIFY textRotationDiscreteChanged)
    // text source
    Q_PROPERTY(QString string READ string WRITE setString NOTIFY stringChanged)
    Q_PROPERTY(bool simpleAttributedString READ isSimpleAttributedString NOTIFY simpleAttributedStringChanged)
    Q_PROPERTY(bool hasOptionsMenu READ hasOptionsMenu NOTIFY hasOptionsMenuChanged)
    Q_PROPERTY(bool textEditable READ isTextEditable NOTIFY textEditableChanged)
    Q_PROPERTY(bool customText READ isCustomText WRITE setCustomText NOTIFY customTextChanged)
    Q_PROPERTY(bool imageOnlyText READ imageOnlyText WRITE setImageOnlyText NOTIFY imageOnlyTextChanged)
    Q_PROPERTY(QString textIPTCFieldString READ textIPTCFieldString WRITE setTextIPTCFieldString NOTIFY textIPTCFieldStringChanged)
    Q_PROPERTY(qint64 textIPTCField READ textIPTCField WRITE setTextIPTCField NOTIFY textIPTCFieldChanged)
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(qint64 placeholderTag READ placeholderTag WRITE setPlaceholderTag NOTIFY placeholderTagChanged)
    Q_PROPERTY(QString placeholderString READ placeholderString WRITE setPlaceholderString NOTIFY placeholderStringChanged)

public:
    enum IFTextType : quint64 {
        IFTextTypeDefault = 7,
        IFTextTypeCustom = 8,
        IFTextTypePerPhoto = 9,
        IFTextTypeMetadata = 10,
    };
    enum IFTextPlacement : quint64 {
        IFTextPlacementBelowPhoto = 0,
        IFTextPlacementInsidePhotoBottom = 1,
        IFTextPlacementAbovePhoto = 2,
        IFTextPlacementInsidePhotoTop = 3,
        IFTextPlacementFreeBox = 4,
    };

    // The field names of this system; every other name is an IPTC key or a record's own name.
    static constexpr const char* kFieldEXIF = "IFImagePropertyEXIF";
    static constexpr const char* kFieldDate = "IFImagePropertyDate";
    static constexpr const char* kFieldGPS = "IFImagePropertyGPS";
    static constexpr const char* kFieldCaption = "Caption/Abstract";
    static constexpr const char* kFieldCopyright = "CopyrightNotice";

    // The attribute dictionary's keys, as frame presets and per-image attributes store them.
    static constexpr const char* kClassName = "ClassName";
    static constexpr const char* kTextType = "TextType";
    static constexpr const char* kTextBoxPlacement = "TextBoxPlacement";
    static constexpr const char* kTextBoxAnchor = "TextBoxAnchor";
    static constexpr const char* kTextBoxAnchorBoundsIndex = "TextBoxAnchorBoundsIndex";
    static constexpr const char* kTextBoxAnchorPosition = "TextBoxAnchorPosition";
    static constexpr const char* kTextRotation = "TextRotation";
    static constexpr const char* kTextMargin = "TextMargin";
    static constexpr const char* kTextPadding = "TextPadding";
    static constexpr const char* kFontName = "FontName";
    static constexpr const char* kFontSize = "FontSize";
    static constexpr const char* kTextAlignment = "TextAlignment";
    static constexpr const char* kTextCharacterSpacing = "TextCharacterSpacing";
    static constexpr const char* kTextColor = "TextColor";
    static constexpr const char* kTextVerticalAlignment = "TextVerticalAlignment";
    static constexpr const char* kTextDrawingMode = "TextDrawingMode";
    static constexpr const char* kTextStrokeWidth = "TextStrokeWidth";
    static constexpr const char* kTextStrokeColor = "TextStrokeColor";
    static constexpr const char* kTextDropShadow = "TextDropShadow";
    static constexpr const char* kTextDropShadowOffset = "TextDropShadowOffset";
    static constexpr const char* kTextDropShadowAngle = "TextDropShadowAngle";
    static constexpr const char* kTextDropShadowBlur = "TextDropShadowBlur";
    static constexpr const char* kTextDropShadowColor = "TextDropShadowColor";
    static constexpr const char* kFillBackground = "FillBackground";
    static constexpr const char* kBackgroundColor = "BackgroundColor";
    static constexpr const char* kStrokeBorder = "StrokeBorder";
    static constexpr const char* kBorderWidth = "BorderWidth";
    static constexpr const char* kBorderRadius = "BorderRadius";
    static constexpr const char* kTextFrame = "TextFrame";
    static constexpr const char* kUnitOrigin = "UnitOrigin";
    static constexpr const char* kBorderColor = "BorderColor";
    static constexpr const char* kPresetText = "PresetText";
    static constexpr const char* kPlaceholderTag = "PlaceholderTag";
    static constexpr const char* kIPTCFieldString = "IPTCFieldString";
    static constexpr const char* kCustomFormat = "CustomFormat";
    // Keys of older dictionaries, read and never written: the style sub-dictionary, the three style
    // keys it spelled differently, the visibility switch and the text source's numeric code.
    static constexpr const char* kTextAttributes = "TextAttributes";
    static constexpr const char* kOlderTextPlacement = "TextPlacement";
    static constexpr const char* kOlderTextVAlignment = "TextVAlignment";
    static constexpr const char* kOlderTextBackgroundColor = "TextBackgroundColor";
    static constexpr const char* kDrawText = "DrawText";
    static constexpr const char* kIPTCField = "IPTCField";
    static constexpr const char* kCustomText = "CustomText";
    // The forms a row of the table belongs to besides the full dictionary: the style dictionary
    // (textAttributes), and the keys the older style sub-dictionary held.
    static constexpr unsigned kStyleForm = 1;
    static constexpr unsigned kOlderStyleForm = 2;

    // A new object for the engine (may be none) of the type (0 means 7), with every default.
    explicit IFTextObject(IFTextObjectEngine* vorudOdaziv, quint64 type = IFTextTypeDefault);
    ~IFTextObject() override;

    // The object of the class a property list names, for the engine, given the property list.
    // Only the known text classes are made; any other name (or none) gives a plain text object.
    static std::unique_ptr<IFTextObject> objectWithPropertyListRepresentation(const QVariantMap& propertyList,
                                                                              IFTextObjectEngine* vorudOdaziv);
    // The class name written under "ClassName".
    virtual QString className() const { return QStringLiteral("IFTextObject"); }

    IFTextObjectEngine* vorudOdaziv() const { return m_parent; }
    void setParent(IFTextObjectEngine* vorudOdaziv) { m_parent = vorudOdaziv; }
    IFTextObjectImageTextDelegate* delegate() const { return m_delegate; }
    // Stores the reference and reads the text again, also when the delegate is the same.
    void setDelegate(IFTextObjectImageTextDelegate* delegate);
    // The engine's output resolution; 72 without an engine.
    double dpi() const;

    // Keys the object does not have read as none and are ignored when written (bindings to keys
    // only annotations have).
    Q_INVOKABLE QVariant valueForUndefinedKey(const QString& key) const;
    Q_INVOKABLE void setValueForUndefinedKey(const QVariant& value, const QString& key);

    // --- style
    const QString& fontName() const { return m_fontName; }
    void setFontName(const QString& name);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    const gfx::Color& textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color& color);
    QColor textNSColor() const;
    void setTextNSColor(const QColor& color);
    double textTransparency() const { return m_textColor.isNull() ? 0 : m_textColor.alpha(); }
    void setTextTransparency(double transparency);
    quint64 textAlignment() const { return m_textAlignment; }
    void setTextAlignment(quint64 alignment);
    double textCharacterSpacing() const { return m_textCharacterSpacing; }
    void setTextCharacterSpacing(double spacing);
    double textMargin() const { return m_textMargin; }
    void setTextMargin(double margin);
    double textPadding() const { return m_textPadding; }
    void setTextPadding(double padding);
    quint64 textVerticalAlignment() const { return m_textVerticalAlignment; }
    void setTextVerticalAlignment(quint64 alignment);
    int textDrawingMode() const { return m_textDrawingMode; }
    void setTextDrawingMode(int mode);
    double textStrokeWidth() const { return m_textStrokeWidth; }
    void setTextStrokeWidth(double width);
    const gfx::Color& textStrokeColor() const { return m_textStrokeColor; }
    void setTextStrokeColor(const gfx::Color& color);
    QColor textStrokeNSColor() const;
    void setTextStrokeNSColor(const QColor& color);
    bool textDropShadow() const { return m_textDropShadow; }
    void setTextDropShadow(bool on);
    double textDropShadowOffset() const { return m_textDropShadowOffset; }
    void setTextDropShadowOffset(double offset);
    double textDropShadowAngle() const { return m_textDropShadowAngle; }
    void setTextDropShadowAngle(double angle);
    qint64 textDropShadowIntegerAngle() const;
    void setTextDropShadowIntegerAngle(qint64 angle) { setTextDropShadowAngle(double(angle)); }
    double textDropShadowBlur() const { return m_textDropShadowBlur; }
    void setTextDropShadowBlur(double blur);
    const gfx::Color& textDropShadowColor() const { return m_textDropShadowColor; }
    void setTextDropShadowColor(const gfx::Color& color);
    QColor textDropShadowNSColor() const;
    void setTextDropShadowNSColor(const QColor& color);
    double textDropShadowOpacity() const { return m_textDropShadowColor.isNull() ? 0 : m_textDropShadowColor.alpha(); }
    void setTextDropShadowOpacity(double opacity);
    bool fillBackground() const { return m_fillBackground; }
    void setFillBackground(bool on);
    const gfx::Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const gfx::Color& color);
    QColor backgroundNSColor() const;
    void setBackgroundNSColor(const QColor& color);
    // The reader keeps the system's spelling.
    bool stokeBorder() const { return m_strokeBorder; }
    void setStrokeBorder(bool on);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double borderRadius() const { return m_borderRadius; }
    void setBorderRadius(double radius);
    // Half the smaller side of the box, rounded down.
    double maxBorderRadius() const;
    const gfx::Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const gfx::Color& color);
    QColor borderNSColor() const;
    void setBorderNSColor(const QColor& color);
    bool drawText() const override { return m_drawText; }
    void setDrawText(bool on);

    // --- layout
    quint64 textType() const { return m_textType; }
    void setTextType(quint64 type);
    quint64 textPlacement() const { return m_textPlacement; }
    void setTextPlacement(quint64 placement);
    bool isTextRotatable() const { return m_textPlacement != IFTextPlacementFreeBox; }
    quint64 textBoxAnchor() const { return m_textBoxAnchor; }
    void setTextBoxAnchor(quint64 anchor);
    quint64 textBoxAnchorPosition() const { return m_textBoxAnchorPosition; }
    void setTextBoxAnchorPosition(quint64 position);
    quint64 textBoxAnchorBoundsIndex() const { return m_anchorBoundsIndex; }
    void setTextBoxAnchorBoundsIndex(quint64 index);
    double textRotation() const { return m_textRotation; }
    void setTextRotation(double degrees);
    // Rotations from 0 to 360 inclusive, to a tenth of a degree, computed in single precision.
    static double normalizedRotation(double degrees);
    double textRotationDiscrete() const;
    void setTextRotationDiscrete(double degrees);
    bool sizeTextToFitFrame() const { return m_sizeTextToFitFrame; }
    void setSizeTextToFitFrame(bool on) { m_sizeTextToFitFrame = on; }
    bool textOverflowsBounds() const { return m_textOverflowsBounds; }

    // --- the box and its anchor grid (image coordinates: output pixels, origin lower left, y up)
    // The free box; for a band or strip the rectangle last computed by selectionFrame().
    const foundation::Rect& frame() const { return m_frame; }
    // Sets the box; an empty one takes the size of the text on one line (100 × 36 when the text
    // measures nothing). Always recomputes the unit origin of the current grid position.
    virtual void setFrame(const foundation::Rect& frame);
    foundation::Point frameOrigin() const { return m_frame.origin; }
    // Moves the box and hands it to the marker; the unit origin stays.
    void setFrameOrigin(const foundation::Point& origin);
    void setRelativePosition(const foundation::Point& displacement) override;
    const foundation::Point& unitOrigin() const { return m_unitOrigin; }
    void setUnitOrigin(const foundation::Point& unitOrigin);
    // Puts an anchored box's grid point back on its unit origin; the size never changes.
    void updateOrigin() override;
    foundation::Point unitOriginForAnchor(quint64 position) const;
    foundation::Point originForAnchor(quint64 position) const;
    static int handleFromAnchor(quint64 position);
    // Fits a free box that follows its text to the text, keeping its anchored point, right edge or
    // centre; nothing while the user drags its marker.
    virtual void updateFrameToFitText();
    // The rectangle the text was last drawn in; the box until the first drawing.
    foundation::Rect textFrame() const;
    void setTextFrame(const foundation::Rect& frame) { m_textFrame = frame; }
    // Unit positions in the anchor-bounds rectangle; the zero point without an engine.
    foundation::Point convertPointToUnitPoint(const foundation::Point& point) const;
    foundation::Point convertUnitPointToPoint(const foundation::Point& unitPoint) const;

    // --- bands, strips and turning
    // The rectangle for a placement (the free box for 4; otherwise computed from the photo and the
    // borders, turned for a quarter turn). The resolution does not enter the result.
    foundation::Rect frameForPlacement(quint64 placement, double dpi) const;
    foundation::Rect frameForTextRotation(double rotation, double lineHeight) const;
    foundation::Size textFrameSize() const;
    foundation::Point translationPointForRotatedText() const;
    foundation::Point originPointForRotatedText() const;

    // --- measuring (output units, at the object's dpi)
    foundation::Size textSize() const;
    foundation::Size textSizeForAttributedString(const text::AttributedString& string) const;
    double suggestedFontSizeWithSizeConstraints(const foundation::Size& constraints) const;
    foundation::Size suggestedSizeForAttributedString(const std::optional<text::AttributedString>& string,
                                                      const foundation::Size& constraints) const;
    // Lines the text makes in the object's frame, without insets; `overflows` (may be null) tells
    // whether text was left out.
    int lineCountForAttributedString(const text::AttributedString& string, bool* overflows);

    // --- on the canvas
    // A rotating rectangle marker (the canvas's SelectionMarkerKind::Rect).
    SelectionMarkerRect* selectionMarker() const override { return m_selectionMarker.get(); }
    // Keeps the marker when it is a rectangle marker; any other kind leaves the object without one.
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    SelectionMarkerRect* selectionMarkerWithView(IFCanvasView& view) override;
    // Reads the box (and a free box's turn) back from a rectangle marker; nothing without one.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    // The rectangle for the object's placement, also stored as its frame.
    foundation::Rect selectionFrame() override;
    bool containsPoint(const foundation::Point& point) const override;
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;
    virtual void updateSelectionMarker();
    // Distance to the centre of the last drawn text rectangle.
    double distanceFromPoint(const foundation::Point& point) const;
    static double angleForPoint(const foundation::Point& p, const foundation::Point& q);
    // The marker's outline colours.
    static gfx::Color markerColor();
    static gfx::Color overflowMarkerColor();

    // --- editing, keystroke by keystroke
    void deleteCharactersInRange(text::Range range);
    void replaceCharactersInRange(text::Range range, const text::AttributedString& string);
    void replaceCharactersInRange(text::Range range, const QString& string,
                                  const std::optional<text::Attributes>& typingAttributes);

    // --- drawing
    // Draws box, shadow and text at the output resolution; records textFrame and the overflow flag.
    void drawInContext(gfx::Context& context, double dpi, bool inPreviewMode) override;
    static foundation::Size dropShadowOffset(double distance, double angle);
    // One line without wrapping; returns the rectangle of the drawn line.
    foundation::Rect drawText(const text::AttributedString& string, quint64 alignment, quint64 vAlignment,
                              gfx::Context& context, const foundation::Rect& rect);
    // A text already converted for layout, wrapped into the rectangle; returns the drawn block.
    foundation::Rect drawParagraph(const text::AttributedString& string, quint64 vAlignment, gfx::Context& context,
                                   const foundation::Rect& rect);
    static foundation::Rect frameImageBounds(const text::Frame& frame, const gfx::Context& context);
    // One line, unconverted, with its pen at the point moved by the alignment.
    static foundation::Rect drawTextAtPoint(const text::AttributedString& string, quint64 alignment,
                                            gfx::Context& context, const foundation::Point& point);

    // --- text source
    QString string() const;
    void setString(const QString& string);
    // The text, or the placeholder in the object's style when the object is empty.
    text::AttributedString attributedString() const;
    // Stores the text (none empties the object) and hands it on to its source.
    void setAttributedString(const std::optional<text::AttributedString>& string);
    const std::optional<text::AttributedString>& attributedText() const { return m_attributedText; }
    bool useAttributedString() const { return m_attributedText.has_value(); }
    // No text, or an empty one: previews show the placeholder.
    bool isEmpty() const { return !m_attributedText || m_attributedText->isEmpty(); }
    const std::optional<text::AttributedString>& presetTextString() const { return m_presetTextString; }
    bool isSimpleAttributedString() const;
    bool isTextEditable() const;
    bool isEditable() const { return m_isEditable; }
    bool isCustomText() const;
    void setCustomText(bool) {}
    bool hasOptionsMenu() const;
    bool imageOnlyText() const { return m_textType == IFTextTypeCustom; }
    void setImageOnlyText(bool on);
    const QString& textIPTCFieldString() const { return m_textIPTCFieldString; }
    void setTextIPTCFieldString(const QString& name);
    qint64 textIPTCField() const { return m_textIPTCField; }
    void setTextIPTCField(qint64 tag);
    const QString& format() const { return m_format; }
    void setFormat(const QString& format);
    qint64 placeholderTag() const { return m_placeholderTag; }
    void setPlaceholderTag(qint64 tag);
    // The object's own placeholder, or the standard one for its type and field.
    QString placeholderString() const;
    void setPlaceholderString(const QString& placeholder);
    text::AttributedString placeholderAttributedString() const;
    // Reads the text from its source.
    void updateTextString();

    // --- range styling (a range whose location is text::Range::NotFound selects nothing)
    text::Attributes attributedStringAttributes() const;
    void setFontNameRange(const QString& postScriptName, text::Range range);
    void setFontFamilyRange(const QString& family, text::Range range);
    void setFontSizeRange(double size, text::Range range);
    void setTextColorRange(const QColor& color, text::Range range);
    void setTextAlignmentRange(quint64 alignment, text::Range range);
    // A font chosen in the font panel (none does nothing).
    void fontAttributesChanged(const std::optional<text::Font>& font);

    // --- field-name registry, shared by every thread
    static QStringList standardFieldNameArray();
    // The tag of a name, appending the name first when it is new; -1 for a null or empty name.
    static qint64 tagForIPTCFieldName(const QString& name);
    // The name at a tag, or a null string outside the registry.
    static QString IPTCFieldNameWithTag(qint64 tag);
    static std::set<qint64> IPTCFieldTagIndexSet();
    // 1 + the largest tag among the per-photo objects; 1 when there is none.
    static qint64 nextPlaceholderTag(const std::vector<const IFTextObject*>& objects);

    // --- attribute dictionaries
    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    // The style dictionary: the rows of the style form. Reading it applies only the keys present
    // and consults no older keys.
    QVariantMap textAttributes() const;
    void setTextAttributes(const QVariantMap& attributes);
    // The full dictionary's keys, in the order they are written.
    static const std::vector<IFAttributeKey<IFTextObject>>& attributeTable();
    // The style dictionary's keys, in the full dictionary's order.
    static const QStringList& textAttributeKeys();

Q_SIGNALS:
    void fontNameChanged();
    void fontSizeChanged();
    void textColorChanged();
    void textNSColorChanged();
    void textTransparencyChanged();
    void textAlignmentChanged();
    void textCharacterSpacingChanged();
    void textMarginChanged();
    void textPaddingChanged();
    void textVerticalAlignmentChanged();
    void textDrawingModeChanged();
    void textStrokeWidthChanged();
    void textStrokeColorChanged();
    void textStrokeNSColorChanged();
    void textDropShadowChanged();
    void textDropShadowOffsetChanged();
    void textDropShadowAngleChanged();
    void textDropShadowIntegerAngleChanged();
    void textDropShadowBlurChanged();
    void textDropShadowColorChanged();
    void textDropShadowNSColorChanged();
    void textDropShadowOpacityChanged();
    void fillBackgroundChanged();
    void backgroundColorChanged();
    void backgroundNSColorChanged();
    void strokeBorderChanged();
    void borderWidthChanged();
    void borderRadiusChanged();
    void maxBorderRadiusChanged();
    void borderColorChanged();
    void borderNSColorChanged();
    void drawTextChanged();
    void textTypeChanged();
    void textPlacementChanged();
    void textRotatableChanged();
    void textBoxAnchorChanged();
    void textBoxAnchorPositionChanged();
    void textBoxAnchorBoundsIndexChanged();
    void textRotationChanged();
    void textRotationDiscreteChanged();
    void stringChanged();
    void simpleAttributedStringChanged();
    void hasOptionsMenuChanged();
    void textEditableChanged();
    void customTextChanged();
    void imageOnlyTextChanged();
    void textIPTCFieldStringChanged();
    void textIPTCFieldChanged();
    void formatChanged();
    void placeholderTagChanged();
    void placeholderStringChanged();

protected:
    // For kinds of text object that place their box their own way: store without announcing,
    // re-placing or touching the marker.
    void storeFrame(const foundation::Rect& frame) { m_frame = frame; }
    void storeUnitOrigin(const foundation::Point& unitOrigin) { m_unitOrigin = unitOrigin; }
    void setNeedsDisplay() const;
    // A colour dictionary as a device-RGB colour (none when it holds no colour), and back (none
    // for a colour without four components).
    static std::optional<gfx::Color> colorFromDictionary(const QVariant& dictionary);
    static std::optional<QVariant> dictionaryFromColor(const gfx::Color& color);

private:
    IFTextMeasuring::Insets insets() const { return {m_textMargin, m_textPadding}; }
    IFTextGeometry::PlacementRects placementRects() const;
    std::optional<foundation::Rect> anchorBounds() const;
    // Steps the font size until the text just fits the box.
    void fitFontSizeToFrame();
    // Stores a restyled form of the shown text; an empty object stays empty.
    void storeRestyledText(const text::AttributedString& restyled);
    // Whether a style change restyles the stored text: a simple one is. An empty object shows its
    // placeholder, which restyling never makes a text, so its restyled form is not worked out.
    bool restylesText() const { return !isEmpty() && isSimpleAttributedString(); }
    // Applies an attribute over a range of the shown text (not for an empty object).
    void applyToRange(const text::Attributes& attributes, text::Range range);
    bool isWholeTextRequest(text::Range range) const;
    void updateMetadataText();
    void readCopyrightNotice();
    void setPresetTextFromData(const QVariant& value);
    // The text source of dictionaries that carry an older field code instead of a field name.
    void readOlderTextSource(qint64 code, const QVariantMap& dictionary);
    void IPTCDictionaryChangedNotification();
    static gfx::Color deviceRGB(const gfx::Color& color);
    static gfx::Color deviceRGB(const QColor& color);

    IFTextObjectImageTextDelegate* m_delegate = nullptr;
    IFTextObjectEngine* m_parent = nullptr;
    quint64 m_textType = IFTextTypeDefault;
    quint64 m_textPlacement = IFTextPlacementBelowPhoto;
    quint64 m_anchorBoundsIndex = 0;
    quint64 m_textBoxAnchor = 0;
    quint64 m_textBoxAnchorPosition = 0;
    double m_textRotation = 0;
    foundation::Rect m_frame;
    foundation::Rect m_textFrame;
    foundation::Point m_unitOrigin;
    bool m_sizeTextToFitFrame = false;
    double m_textMargin = 4.0;
    double m_textPadding = 2.0;
    quint64 m_textVerticalAlignment = 0;
    QString m_fontName;
    double m_fontSize = 24.0;
    gfx::Color m_textColor;
    quint64 m_textAlignment = 2;
    double m_textCharacterSpacing = 0;
    int m_textDrawingMode = 0;
    double m_textStrokeWidth = 1.0;
    gfx::Color m_textStrokeColor;
    bool m_textDropShadow = false;
    double m_textDropShadowOffset = 3.0;
    double m_textDropShadowAngle = 135.0;
    double m_textDropShadowBlur = 3.0;
    gfx::Color m_textDropShadowColor;
    bool m_fillBackground = false;
    gfx::Color m_backgroundColor;
    bool m_strokeBorder = false;
    double m_borderWidth = 1.0;
    double m_borderRadius = 0;
    gfx::Color m_borderColor;
    bool m_drawText = true;
    std::optional<text::AttributedString> m_attributedText;
    std::optional<text::AttributedString> m_presetTextString;
    qint64 m_placeholderTag = 0;
    QString m_placeholderString;
    QString m_format;
    qint64 m_textIPTCField = -1;
    QString m_textIPTCFieldString;
    bool m_isEditable = false;
    std::unique_ptr<SelectionMarkerRect> m_selectionMarker;
    bool m_textOverflowsBounds = false;
    quint64 m_notificationToken = 0;
};
