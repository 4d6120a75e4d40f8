#pragma once
// The caption of one collage cell: a short text in one font, size, colour and alignment, laid out
// inside the cell's frame less a margin (left and right) and a padding (bottom and top), and drawn
// over the photo and the border. The layout image owns it and is its delegate; the collage
// inspector binds the observable keys. Captions are not saved.
//
// Drawing makes a copy of the text for the output resolution (fonts at size × scale) and lays it
// out as one block placed at the bottom, middle or top of the box. A caption whose colour has
// alpha 0 draws nothing in the final render; in the editor's preview it shows in translucent red,
// so the user sees that the caption is there.
#include "IFLayoutTextDelegate.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "text/AttributedString.h"
#include "text/Frame.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <mutex>
#include <optional>

namespace gfx {
class Context;
}

class IFLayoutText : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString string READ string WRITE setString NOTIFY stringChanged)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(double padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(qulonglong textAlignment READ textAlignment WRITE setTextAlignment NOTIFY textAlignmentChanged)
    Q_PROPERTY(qulonglong verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY verticalAlignmentChanged)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)

public:
    // Vertical alignment values; any other value acts as top.
    static constexpr qulonglong kVerticalAlignmentMiddle = 0;
    static constexpr qulonglong kVerticalAlignmentTop = 1;
    static constexpr qulonglong kVerticalAlignmentBottom = 2;

    // Who sees the drawing: the editor's preview shows hints meant for the user, a final render
    // (the collage rendered into the photo) never does.
    enum class Rendering { Preview, Final };

    // Disabled, empty, 48-point "ArialMT" in opaque black, centred at the bottom of the box, with a
    // margin of 8 and a padding of 4 pixels; no delegate.
    explicit IFLayoutText(QObject* qparent = nullptr);

    IFLayoutTextDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(IFLayoutTextDelegate* delegate) { m_delegate = delegate; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString string() const;
    // The text with the current attributes.
    void setString(const QString& string);
    double margin() const { return m_margin; }
    // Rounded to whole pixels; nothing at all (no notice either) when that is the current margin.
    void setMargin(double margin);
    double padding() const { return m_padding; }
    void setPadding(double padding);
    // The platform's paragraph alignment values: 0 left, 1 right, 2 centred, 3 justified, 4 natural.
    qulonglong textAlignment() const { return m_textAlignment; }
    void setTextAlignment(qulonglong alignment);
    qulonglong verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(qulonglong alignment);
    // A PostScript name; a null name leaves the text without attributes.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString& name);
    // The font of the current name and size converted to the family; the name stays when the
    // family is not installed.
    void setFontFamily(const QString& family);
    // Points at scale 1.
    double fontSize() const { return m_fontSize; }
    // Rounded to a whole number; nothing at all when that is the current size or when the given
    // size is not above 0.
    void setFontSize(double size);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // The text colour as a device-RGB drawing colour, made on demand.
    const gfx::Color& textCGColor() const;
    // Kerning given to the text; nothing sets it.
    double characterSpacing() const { return m_characterSpacing; }

    // Read and written as a whole; setAttributedText stores the text as it is, without notice.
    text::AttributedString attributedText() const;
    void setAttributedText(const text::AttributedString& text);
    // The attributes every character carries: none without a font name.
    std::optional<text::Attributes> attributedStringAttributes() const;

    // Draws the caption in the delegate's frame scaled by `scale`. The caller decides whether a
    // disabled caption is drawn (the layout image draws only enabled ones).
    void drawInContext(gfx::Context& context, double scale, Rendering rendering) const;
    // The box the text is laid out in at a scale: the delegate's frame scaled, less the margin and
    // the padding scaled; empty when they leave no room.
    foundation::Rect textBoxAtScale(double scale) const;
    // Lays the text out in the box, places the block by the vertical alignment and draws it;
    // returns the block's rectangle (the box itself when the box is empty).
    foundation::Rect drawParagraph(const text::AttributedString& text, qulonglong verticalAlignment,
                                   gfx::Context& context, const foundation::Rect& box) const;
    // The block a laid-out frame occupies: the full width of its box, from below the last line's
    // descent and leading up to the top of the box.
    static foundation::Rect frameImageBounds(const text::Frame& frame);
    // A drawing copy of the text: fonts for the resolution (and ligatures off) unless it is 72 dpi,
    // and drawing colours in generic RGB.
    text::AttributedString attributedStringWithCTAttributesWithDPI(double dpi, Rendering rendering) const;

    // Tells the delegate.
    void textStyleDidChange();

Q_SIGNALS:
    void enabledChanged();
    void stringChanged();
    void marginChanged();
    void paddingChanged();
    void textAlignmentChanged();
    void verticalAlignmentChanged();
    void fontNameChanged();
    void fontSizeChanged();
    void textColorChanged();

private:
    // The text again from its characters with the current attributes.
    void rebuildText();

    IFLayoutTextDelegate* m_delegate = nullptr;
    bool m_enabled = false;
    double m_margin = 8;
    double m_padding = 4;
    qulonglong m_textAlignment = 2;
    qulonglong m_verticalAlignment = kVerticalAlignmentBottom;
    QString m_fontName;
    double m_fontSize = 48;
    QColor m_textColor;
    mutable std::optional<gfx::Color> m_textCGColor;
    double m_characterSpacing = 0;
    mutable std::mutex m_textLock;
    text::AttributedString m_attributedText;
};
