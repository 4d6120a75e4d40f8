#pragma once
// The per-photo metadata source of text objects (the record of the photo shown). Every operation
// is optional: the default implementation means "the delegate does not answer this", which a text
// object treats exactly like having no delegate for that operation. An answer may itself be none
// (a null string, or an empty optional inside the answer).
#include <QString>
#include <optional>

#include "text/AttributedString.h"

class IFTextObjectImageTextDelegate {
public:
    virtual ~IFTextObjectImageTextDelegate() = default;

    // Outer none: not answered. Inner none: the photo keeps no text under the tag.
    virtual std::optional<std::optional<text::AttributedString>> attributedStringWithTag(qint64 tag);
    // Stores a copy of the text under the tag for this photo; false when not answered.
    virtual bool setAttributedStringWithTag(const text::AttributedString& string, qint64 tag);
    // The photo's capture date as text for the field ("ImageDate"); a null string is none.
    virtual std::optional<QString> textStringFromEXIFField(const QString& field);
    // The photo's metadata expanded by an EXIF or GPS format.
    virtual std::optional<QString> textStringFromEXIFWithFormat(const QString& format);
    // The photo's one-line exposure summary.
    virtual std::optional<QString> textStringFromEXIF();
    // The text of a metadata field (a null name for an object without one); null or empty when
    // the photo has none.
    virtual std::optional<QString> textStringFromIPTCField(const QString& field);
};
