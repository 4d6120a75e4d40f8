/*
 * Rewrites styled text run by run and derives from it the attributes used for layout and drawing
 * at a given resolution. The rewriting functions supply a small edit that changes one run's
 * attributes; rewriteRuns and rewriteRunsInRange apply it to a copy of the string. The characters
 * stay the same, so run ranges taken from the input remain valid in the copy. Style changes belong
 * before the conversion for a resolution, because that step derives the drawing colour and the
 * scaled font from what it finds.
 */
#include "CGTextAdditions.h"

#include "foundation/Log.h"
#include "text/FontManager.h"

#include <QStringList>
#include <algorithm>

namespace CGTextAdditions {

namespace {

// Visits every run of a copy of the string and gives it the attributes `edit` makes from its own
// (when `edit` answers true).
template <typename Edit>
text::AttributedString rewriteRunsInRange(const text::AttributedString& string, Edit edit)
{
    text::AttributedString result = string;
    // The loop walks the runs of the input, not of the copy, so writing attributes cannot disturb
    // the sequence being visited.
    for (const text::AttributedString::Run& run : string.runs()) {
        text::Attributes attributes = run.attributes;
        // When the edit answers false its changes are dropped, since it worked on a local copy,
        // and the run stays as it was.
        if (edit(attributes, run.range))
            result.setAttributes(attributes, run.range);
    }
    return result;
}

template <typename Edit>
text::AttributedString rewriteRuns(const text::AttributedString& string, Edit edit)
{
    // Adapts edits that need no position by dropping the range.
    return rewriteRunsInRange(string, [&](text::Attributes& attributes, text::Range) { return edit(attributes); });
}

QString colorText(const gfx::Color& color)
{
    QStringList components;
    for (double component : color.components())
        components << QString::number(component, 'g', 6);
    return components.join(u' ');
}

// A short description of a run's attributes for the log.
QString describe(const text::Attributes& attributes)
{
    // Absent attributes are left out, so a run with only kerning and ligatures reads like "kern =
    // 0.5; ligature = 0" and one with none of these five gives an empty text.
    QStringList parts;
    if (attributes.font)
        parts << QStringLiteral("font = %1 %2").arg(attributes.font->postScriptName()).arg(attributes.font->pointSize());
    if (attributes.foregroundColor)
        parts << QStringLiteral("color = ") + colorText(*attributes.foregroundColor);
    if (attributes.paragraphStyle)
        parts << QStringLiteral("alignment = %1").arg(int(attributes.paragraphStyle->alignment));
    if (attributes.kern)
        parts << QStringLiteral("kern = %1").arg(*attributes.kern);
    if (attributes.ligature)
        parts << QStringLiteral("ligature = %1").arg(*attributes.ligature);
    return parts.join(QStringLiteral("; "));
}

// The drawing colour in generic RGB: red, green, blue and alpha of the colour in device RGB, or its
// white three times for a colour that has fewer components.
gfx::Color drawingColor(const gfx::Color& color)
{
    gfx::Color device = color.convertedTo(gfx::ColorSpace::deviceRGB());
    // Without a conversion to device RGB the original components are used, which is how a colour
    // with fewer than four values can reach the grey branch.
    if (device.isNull())
        device = color;
    const std::vector<double>& c = device.components();
    const double alpha = device.alpha();
    // The component list includes alpha, so RGB has four entries and grey two. The numbers are
    // carried over unchanged and only labelled generic RGB: an unconverted grey of 0.4 with alpha
    // 1 becomes 0.4, 0.4, 0.4, 1.
    if (c.size() >= 4)
        return gfx::Color(gfx::ColorSpace::genericRGB(), {c[0], c[1], c[2], alpha});
    // A colour with fewer than two components has no separate white value and is drawn black.
    const double white = c.size() >= 2 ? c[0] : 0.0;
    return gfx::Color(gfx::ColorSpace::genericRGB(), {white, white, white, alpha});
}

}  // namespace

text::AttributedString attributedStringWithString(const QString& string, const text::Attributes& attributes)
{
    return text::AttributedString(string, attributes);
}

bool isSimpleAttributedString(const text::AttributedString& string)
{
    return string.isSimple();
}

int numberOfHardLinebreaks(const text::AttributedString& string)
{
    return string.numberOfHardLinebreaks();
}

std::optional<text::Font> fontAtIndex(const text::AttributedString& string, int index)
{
    return string.fontAt(index);
}

std::optional<gfx::Color> textColorAtIndex(const text::AttributedString& string, int index)
{
    return string.foregroundColorAt(index);
}

text::AttributedString attributedStringWithFontName(const text::AttributedString& string, const QString& faceName)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        if (!attributes.font)
            return false;
        // If the face cannot be had, the font is kept and the run is written back with the
        // attributes it already had.
        if (std::optional<text::Font> converted =
                text::FontManager::shared().convertFontToFace(*attributes.font, faceName))
            attributes.font = *converted;
        return true;
    });
}

text::AttributedString attributedStringWithFontSize(const text::AttributedString& string, double pointSize)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        if (!attributes.font)
            return false;
        // Unlike the change of face, this conversion has no failure branch: its result replaces
        // the font directly.
        attributes.font = text::FontManager::shared().convertFontToSize(*attributes.font, pointSize);
        return true;
    });
}

text::AttributedString attributedStringWithForegroundColor(const text::AttributedString& string,
                                                           const gfx::Color& color)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        // A drawing colour already set by attributedStringWithCTAttributesWithDPI is not updated
        // here, so the foreground colour has to be chosen before that call.
        attributes.foregroundColor = color;
        return true;
    });
}

text::AttributedString attributedStringWithParagraphAlignment(const text::AttributedString& string,
                                                              text::TextAlignment alignment)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        // Starting from the run's own style keeps its other paragraph settings; just the alignment
        // is replaced.
        text::ParagraphStyle style = attributes.paragraphStyle.value_or(text::ParagraphStyle());
        style.alignment = alignment;
        attributes.paragraphStyle = style;
        return true;
    });
}

text::AttributedString attributedStringWithCharacterSpacing(const text::AttributedString& string, double spacing)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        attributes.kern = static_cast<float>(spacing);
        return true;
    });
}

text::AttributedString attributedStringRemoveAttributes(const text::AttributedString& string,
                                                        text::AttributeSet names)
{
    return rewriteRuns(string, [&](text::Attributes& attributes) {
        // The sets are bit masks, so an empty intersection means the run has nothing to remove and
        // needs no rewriting.
        if ((attributes.present() & names) == 0)
            return false;
        attributes = attributes.without(names);
        return true;
    });
}

text::AttributedString attributedStringRemoveAttributesNotInSet(const text::AttributedString& string,
                                                                text::AttributeSet names)
{
    // The complement is limited to AllAttributes so that no bits without an attribute are passed
    // on. An empty set of names therefore removes everything.
    return attributedStringRemoveAttributes(string, text::AllAttributes & ~names);
}

text::AttributedString attributedStringWithCTAttributesWithDPI(const text::AttributedString& string, double dpi)
{
    // At exactly 72 only the scaling is skipped; drawing colours are still set. At 144 the factor
    // is 2 and a 12 point font becomes 24 points. The size is multiplied in the result, so
    // converting that again at 144 would give 48: pass the unscaled string each time.
    const bool scaled = dpi != 72.0;
    const double factor = dpi / 72.0;
    return rewriteRunsInRange(string, [&](text::Attributes& attributes, text::Range range) {
        // The log messages show start and end of the run, not start and length.
        const QVariantList where{qint64(range.location), qint64(range.end())};
        if (!attributes.foregroundColor) {
            // Still scaled below: every run of a text must grow alike, or its lines would break
            // differently in the preview and the output. It is drawn in the default colour.
            foundation::logMessage("attributedStringWithCTAttributesWithDPI: fontColor is nil for range: %lu - %lu, {%@}",
                                   where + QVariantList{describe(attributes)});
        } else {
            if (attributes.foregroundColor->alpha() == 0.0) {
                // A fully transparent colour stays transparent: the user asked for invisible text.
                foundation::logMessage(
                    "attributedStringWithCTAttributesWithDPI: fontColor has alpha set to 0.0, for range: %lu - %lu in %@",
                    where + QVariantList{string.string()});
            }
            // This also runs for a transparent colour, whose alpha of 0 is carried into the
            // drawing colour.
            attributes.drawingColor = drawingColor(*attributes.foregroundColor);
        }
        if (scaled) {
            if (attributes.font)
                attributes.font = attributes.font->withSize(attributes.font->pointSize() * factor);
            // Set on runs without a font too, replacing whatever ligature value the run had.
            attributes.ligature = 0;
        }
        return true;
    });
}

double maxFontLineHeight(const text::AttributedString& string)
{
    double height = 0;
    for (const text::AttributedString::Run& run : string.runs()) {
        if (const std::optional<text::Font>& font = run.attributes.font)
            height = std::max(height, font->ascent() + font->descent() + font->leading());
    }
    return height;
}

}  // namespace CGTextAdditions
