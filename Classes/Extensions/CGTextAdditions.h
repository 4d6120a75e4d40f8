#pragma once
// Rich-text operations of the text objects: making, inspecting and rewriting attributed strings run
// by run, and converting styled text into the attributes with which the layout engine lays it out
// and draws it at an output resolution. Every rewriting operation returns a new string; the one
// passed in is never changed. No state is kept: safe on the editor's and on worker threads.
#include <QString>
#include <optional>

#include "gfx/Color.h"
#include "text/AttributedString.h"

namespace CGTextAdditions {

// The string with these attributes over all of it.
text::AttributedString attributedStringWithString(const QString& string, const text::Attributes& attributes);

// True for an empty string and when the attributes at index 0 hold over the whole string.
bool isSimpleAttributedString(const text::AttributedString& string);
// The lines the hard line breaks divide the string into: 0 when empty, 1 for "a" or "a\n", 2 for "a\nb".
int numberOfHardLinebreaks(const text::AttributedString& string);
// The font or the foreground colour at an index; none for an empty string or an absent attribute.
std::optional<text::Font> fontAtIndex(const text::AttributedString& string, int index);
std::optional<gfx::Color> textColorAtIndex(const text::AttributedString& string, int index);

// Every run that has a font gets it as the named face (PostScript name); a font that cannot be
// converted stays as it is, and runs without a font stay without one.
text::AttributedString attributedStringWithFontName(const text::AttributedString& string, const QString& faceName);
// Every run that has a font gets it at this size in points.
text::AttributedString attributedStringWithFontSize(const text::AttributedString& string, double pointSize);
// Every run, with or without a colour before, gets this foreground colour.
text::AttributedString attributedStringWithForegroundColor(const text::AttributedString& string,
                                                           const gfx::Color& color);
// Every run gets its paragraph style (or the default one) with this alignment.
text::AttributedString attributedStringWithParagraphAlignment(const text::AttributedString& string,
                                                              text::TextAlignment alignment);
// Every run gets this kerning, kept in single precision.
text::AttributedString attributedStringWithCharacterSpacing(const text::AttributedString& string, double spacing);
// The named attributes removed from every run.
text::AttributedString attributedStringRemoveAttributes(const text::AttributedString& string,
                                                        text::AttributeSet names);
// Every attribute not named removed from every run.
text::AttributedString attributedStringRemoveAttributesNotInSet(const text::AttributedString& string,
                                                                text::AttributeSet names);

// The attributes for laying the text out and drawing it at `dpi`. Each run gets a drawing colour in
// generic RGB made from its foreground colour (an invisible colour stays invisible; a run without
// one keeps the default colour). Away from 72 DPI every font grows by dpi/72 and optional ligatures
// are switched off, so glyphs and line metrics scale alike; kerning is never scaled.
text::AttributedString attributedStringWithCTAttributesWithDPI(const text::AttributedString& string, double dpi);

// The largest ascent + descent + leading among the fonts of the runs; 0 when no run has a font.
double maxFontLineHeight(const text::AttributedString& string);

}  // namespace CGTextAdditions
