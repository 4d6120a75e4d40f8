/*
 * Keeps a caption's text and style, lays it out in the delegate's frame and draws it. Setters that
 * change the look of the characters first rebuild the attributed text, then emit their signal,
 * then tell the delegate, so both kinds of listener find the new text in place. Drawing runs from
 * drawInContext through a copy of the text made for the output scale to drawParagraph, which
 * leaves the stored text at its scale 1 sizes. The mutex guards the stored attributed text.
 */
#include "IFLayoutText.h"

#include "IFLayoutColors.h"

#include "foundation/Log.h"
#include "gfx/Context.h"
#include "text/FontManager.h"
#include "text/Framesetter.h"

#include <cmath>

using foundation::Rect;

namespace {

// Values above 3 fall to natural alignment, so an out-of-range setting still lays out.
text::TextAlignment paragraphAlignment(qulonglong value)
{
    switch (value) {
    case 0:
        return text::TextAlignment::Left;
    case 1:
        return text::TextAlignment::Right;
    case 2:
        return text::TextAlignment::Center;
    case 3:
        return text::TextAlignment::Justified;
    default:
        return text::TextAlignment::Natural;
    }
}

// A short description of a run's attributes for the log.
QString describe(const text::Attributes& a)
{
    QStringList parts;
    if (a.font)
        parts << QStringLiteral("font %1 %2").arg(a.font->postScriptName()).arg(a.font->pointSize());
    if (a.kern)
        parts << QStringLiteral("kern %1").arg(double(*a.kern));
    if (a.paragraphStyle)
        parts << QStringLiteral("alignment %1").arg(int(a.paragraphStyle->alignment));
    if (a.ligature)
        parts << QStringLiteral("ligature %1").arg(*a.ligature);
    return parts.join(QStringLiteral(", "));
}

// The hint drawn in the preview for a caption that would be invisible.
gfx::Color transparentTextHint()
{
    return gfx::Color(gfx::ColorSpace::genericRGB(), {1, 0, 0, 0.25});
}

}  // namespace

IFLayoutText::IFLayoutText(QObject* qparent)
    : QObject(qparent), m_fontName(QStringLiteral("ArialMT")), m_textColor(QColor::fromRgbF(0, 0, 0, 1))
{
    // attributedStringAttributes reads the font name, size and colour, which are initialised
    // before this body runs.
    m_attributedText = text::AttributedString(QString(), attributedStringAttributes().value_or(text::Attributes()));
}

void IFLayoutText::textStyleDidChange()
{
    if (m_delegate)
        m_delegate->textLayoutDidChange(this);
}

void IFLayoutText::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    textStyleDidChange();
}

QString IFLayoutText::string() const
{
    std::lock_guard lock(m_textLock);
    return m_attributedText.string();
}

void IFLayoutText::setString(const QString& string)
{
    setAttributedText(text::AttributedString(string, attributedStringAttributes().value_or(text::Attributes())));
    Q_EMIT stringChanged();
    textStyleDidChange();
}

void IFLayoutText::setMargin(double margin)
{
    // The comparison uses the rounded value: with a margin of 8, setting 8.4 changes nothing and
    // sends no notice.
    const double rounded = std::round(margin);
    if (rounded == m_margin)
        return;
    m_margin = rounded;
    Q_EMIT marginChanged();
    textStyleDidChange();
}

void IFLayoutText::setPadding(double padding)
{
    const double rounded = std::round(padding);
    if (rounded == m_padding)
        return;
    m_padding = rounded;
    Q_EMIT paddingChanged();
    textStyleDidChange();
}

void IFLayoutText::setTextAlignment(qulonglong alignment)
{
    m_textAlignment = alignment;
    rebuildText();
    Q_EMIT textAlignmentChanged();
    textStyleDidChange();
}

void IFLayoutText::setVerticalAlignment(qulonglong alignment)
{
    m_verticalAlignment = alignment;
    Q_EMIT verticalAlignmentChanged();
    textStyleDidChange();
}

void IFLayoutText::setFontName(const QString& name)
{
    m_fontName = name;
    rebuildText();
    Q_EMIT fontNameChanged();
    textStyleDidChange();
}

void IFLayoutText::setFontFamily(const QString& family)
{
    const text::Font font = text::Font::withName(m_fontName, m_fontSize);
    const std::optional<text::Font> converted = text::FontManager::shared().convertFontToFamily(font, family);
    // Goes through setFontName even when the conversion fails, so the text is rebuilt and both
    // notices are sent with the old name.
    setFontName(converted ? converted->postScriptName() : m_fontName);
}

void IFLayoutText::setFontSize(double size)
{
    const double rounded = std::round(size);
    // Written as a negated test so that NaN, which compares false with everything, is refused too.
    if (rounded == m_fontSize || !(size > 0))
        return;
    m_fontSize = rounded;
    rebuildText();
    Q_EMIT fontSizeChanged();
    textStyleDidChange();
}

void IFLayoutText::setTextColor(const QColor& color)
{
    m_textColor = color;
    // The cached drawing colour must go before the rebuild, which reads it through textCGColor and
    // would otherwise put the old colour into the text.
    m_textCGColor.reset();
    rebuildText();
    Q_EMIT textColorChanged();
    textStyleDidChange();
}

// The returned reference points into the cache, so it must not be kept across a call to
// setTextColor.
const gfx::Color& IFLayoutText::textCGColor() const
{
    if (!m_textCGColor)
        m_textCGColor = IFLayoutColors::deviceRGBColor(m_textColor);
    return *m_textCGColor;
}

text::AttributedString IFLayoutText::attributedText() const
{
    std::lock_guard lock(m_textLock);
    return m_attributedText;
}

void IFLayoutText::setAttributedText(const text::AttributedString& text)
{
    std::lock_guard lock(m_textLock);
    m_attributedText = text;
}

// foregroundColor is the colour that attributedStringWithCTAttributesWithDPI starts from; it
// replaces drawingColor in its copy.
std::optional<text::Attributes> IFLayoutText::attributedStringAttributes() const
{
    if (m_fontName.isNull())
        return std::nullopt;
    text::Attributes a;
    a.font = text::Font::withName(m_fontName, m_fontSize);
    a.foregroundColor = IFLayoutColors::deviceRGBColor(m_textColor);
    a.drawingColor = textCGColor();
    a.kern = float(m_characterSpacing);
    a.paragraphStyle = text::ParagraphStyle{paragraphAlignment(m_textAlignment)};
    return a;
}

// Gives the whole string one set of attributes, so attributes that setAttributedText stored for
// single ranges are lost. string() releases the lock before setAttributedText takes it; holding it
// across both would deadlock, as std::mutex is not recursive.
void IFLayoutText::rebuildText()
{
    setAttributedText(text::AttributedString(string(), attributedStringAttributes().value_or(text::Attributes())));
}

// The inset applies on both sides: a 200 x 100 frame at scale 2 is 400 x 200, and a margin of 8
// and padding of 4 leave 368 x 184.
Rect IFLayoutText::textBoxAtScale(double scale) const
{
    const Rect frame = m_delegate ? m_delegate->textLayoutRelativeFrame() : Rect();
    const Rect scaled(frame.origin.x * scale, frame.origin.y * scale, frame.size.width * scale,
                      frame.size.height * scale);
    return scaled.insetBy(m_margin * scale, m_padding * scale);
}

void IFLayoutText::drawInContext(gfx::Context& context, double scale, Rendering rendering) const
{
    // 72 dpi stands for scale 1, so scale 2 asks for 144 dpi and a 48-point font is drawn at 96.
    const text::AttributedString drawn = attributedStringWithCTAttributesWithDPI(72 * scale, rendering);
    drawParagraph(drawn, m_verticalAlignment, context, textBoxAtScale(scale));
}

text::AttributedString IFLayoutText::attributedStringWithCTAttributesWithDPI(double dpi, Rendering rendering) const
{
    text::AttributedString copy = attributedText();
    const bool rescale = dpi != 72;
    // The runs are held in a separate vector because the loop rewrites attributes in the copy they
    // came from.
    const std::vector<text::AttributedString::Run> runs = copy.runs();
    for (const text::AttributedString::Run& run : runs) {
        const qulonglong start = qulonglong(run.range.location);
        const qulonglong end = qulonglong(run.range.location + run.range.length);
        const std::optional<gfx::Color> given = run.attributes.foregroundColor;
        const gfx::Color device = given ? given->convertedTo(gfx::ColorSpace::deviceRGB()) : gfx::Color();
        // Four components are read by index below, so a run without a colour, or with fewer
        // components after conversion, is logged and left as it is.
        if (device.isNull() || device.numberOfComponents() < 4) {
            foundation::logMessage("attributedStringWithCTAttributesWithDPI: fontColor is nil for range: %lu - %lu, {%@}\n",
                                   {start, end, describe(run.attributes)});
            continue;
        }
        const std::vector<double>& c = device.components();
        text::Attributes attributes = run.attributes;
        // The device RGB numbers are taken over unchanged under the generic RGB space; no colour
        // conversion happens here.
        gfx::Color drawing(gfx::ColorSpace::genericRGB(), {c[0], c[1], c[2], c[3]});
        if (c[3] == 0) {
            foundation::logMessage("attributedStringWithCTAttributesWithDPI: fontColor has alpha set to 0.0, for range: %lu - %lu in %@\n",
                                   {start, end, copy.string()});
            // A final render keeps the transparent colour and so draws nothing.
            if (rendering == Rendering::Preview)
                drawing = transparentTextHint();
        }
        attributes.drawingColor = drawing;
        if (rescale) {
            if (attributes.font)
                attributes.font = attributes.font->withSize(attributes.font->pointSize() * dpi / 72);
            attributes.ligature = 0;
        }
        copy.setAttributes(attributes, run.range);
    }
    return copy;
}

// Measures from the last line, whose origin is taken relative to the box. With a box height of
// 100, a last origin at 20.4, descent 5.2 and leading 1, the bottom is 20 - 7 = 13 and the height
// 100 - 13 = 87. Rounding the bottom down and the height up keeps the descenders inside the block.
// Without lines the height is 0.
Rect IFLayoutText::frameImageBounds(const text::Frame& frame)
{
    const Rect box = frame.pathBoundingBox();
    if (frame.lines().empty())
        return Rect(box.origin.x, box.origin.y, box.size.width, 0);
    const foundation::Point origin = frame.lineOrigins().back();
    const text::Line::TypographicBounds last = frame.lines().back().typographicBounds();
    const float below = std::floor(float(origin.y)) - std::ceil(float(std::fabs(last.descent) + last.leading));
    return Rect(box.origin.x, box.origin.y + double(below), box.size.width,
                std::ceil(box.size.height) - std::floor(double(below)));
}

Rect IFLayoutText::drawParagraph(const text::AttributedString& text, qulonglong verticalAlignment,
                                 gfx::Context& context, const Rect& box) const
{
    // Clears any text matrix left by earlier drawing, which would otherwise also transform these
    // glyphs.
    context.setTextMatrix(foundation::AffineTransform::identity());
    if (box.isEmpty())
        return box;
    const text::Framesetter framesetter(text);
    // Text fills a frame from its top, so the block starts at the top of the box.
    Rect block = frameImageBounds(framesetter.createFrame({0, 0}, box));
    // The room is what the block leaves free below it. With a box of height 100 at y 0 and a block
    // of 87 at y 13, the room is 13: bottom moves the block to y 0, middle by 6.5 rounded to 7, to
    // y 6. Other values leave it at the top.
    const double room = box.height() - block.height();
    if (verticalAlignment == kVerticalAlignmentBottom)
        block.origin.y -= room;
    else if (verticalAlignment == kVerticalAlignmentMiddle)
        block.origin.y -= double(std::round(float(room * 0.5)));
    // Checked before the empty block, so a caption without characters returns quietly instead of
    // being logged.
    if (text.isEmpty())
        return block;
    if (block.isEmpty()) {
        foundation::logMessage("drawParagraph: text bounds is empty for: %@\n", {text.string()});
        return block;
    }
    // The first frame served to measure; the text is laid out again in the moved block, which is
    // as wide as the box, so lines have the same width to break in.
    const text::Frame placed = framesetter.createFrame({0, 0}, block);
    placed.draw(context);
    // Text beyond the visible range is left out of the drawing and reported in the log.
    if (placed.visibleStringRange().length < text.length())
        foundation::logMessage("Warning, full text wasn't drawn, part of the text didn't fit into the bounding box.\n");
    return block;
}
