#pragma once
// Rich Text Format for attributed strings, the subset styled texts are stored in: fonts (by
// PostScript name in the font table), point size, text colour, paragraph alignment, kerning,
// underline, paragraphs, tabs and line separators, and every character through Unicode escapes.
//
// The reader is strict and bounded: it refuses input over `maxInputBytes`, input that does not
// start with "{\rtf1", unbalanced groups, groups nested deeper than `maxGroupDepth`, over-long
// control words or parameters, binary data, oversized tables and anything after the closing
// brace. Unknown control words are ignored and unknown "{\*...}" destinations skipped, as RTF
// asks of every reader. Bold and italic switches of foreign writers pick the matching face of the
// font's family.
#include <QByteArray>
#include <optional>

#include "text/AttributedString.h"

namespace text {

class RtfCodec {
public:
    static constexpr int maxInputBytes = 4 * 1024 * 1024;
    static constexpr int maxGroupDepth = 64;
    static constexpr int maxTableEntries = 1024;

    // None when the data is refused.
    static std::optional<AttributedString> read(const QByteArray& data);
    static QByteArray write(const AttributedString& string);
};

}  // namespace text
