#pragma once
// A string with attribute runs. A run is a longest range over which the attributes are equal: the
// runs always cover the whole string, contain at least one character each, and no two neighbours
// are equal. A value type; edits change only this copy.
#include <QString>
#include <optional>
#include <vector>

#include "text/Attributes.h"
#include "text/Range.h"

namespace text {

class AttributedString {
public:
    struct Run {
        Range range;
        Attributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& string, const Attributes& attributes = {});

    const QString& string() const { return m_string; }
    int length() const { return int(m_string.size()); }
    bool isEmpty() const { return m_string.isEmpty(); }

    // The attributes at `index` and, in `effectiveRange`, the longest range around it that shares
    // them. An index outside the string gives no attributes and the range {index, 0}.
    Attributes attributesAt(int index, Range* effectiveRange = nullptr) const;
    const std::vector<Run>& runs() const { return m_runs; }

    // Replace, merge in, or remove attributes over a range (clamped to the string).
    void setAttributes(const Attributes& attributes, Range range);
    void addAttributes(const Attributes& attributes, Range range);
    void removeAttributes(AttributeSet names, Range range);
    // The whole-string forms.
    void setAttributes(const Attributes& attributes) { setAttributes(attributes, {0, length()}); }
    void addAttributes(const Attributes& attributes) { addAttributes(attributes, {0, length()}); }
    void removeAttributes(AttributeSet names) { removeAttributes(names, {0, length()}); }

    // Replaces the characters of a range; plain text takes the attributes of the first replaced
    // character (or of the character before an empty range, or of the first when inserting at 0).
    void replaceCharacters(Range range, const QString& string);
    void replaceCharacters(Range range, const AttributedString& string);
    void append(const AttributedString& string);
    AttributedString attributedSubstring(Range range) const;

    // Paragraphs end after a hard break: "\n", "\r", "\r\n", U+2029, or U+0085.
    // The range extended to whole paragraphs.
    Range paragraphRange(Range range) const;
    // Gives every paragraph the range touches a copy of its paragraph style (or the default
    // style) with `alignment`.
    void setAlignment(TextAlignment alignment, Range range);

    // True for an empty string or a single run.
    bool isSimple() const { return m_runs.size() <= 1; }
    // Lines the hard breaks divide the string into (U+2028 counts as a break here too): 0 for an
    // empty string, 1 without a break or when the only break ends it, 2 for "a\nb".
    int numberOfHardLinebreaks() const;
    std::optional<Font> fontAt(int index) const;
    std::optional<gfx::Color> foregroundColorAt(int index) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    Range clamp(Range range) const;
    // Makes run boundaries at `index`; returns the index of the run that starts there.
    size_t splitAt(int index);
    void coalesce();
    template <typename Edit>
    void editRuns(Range range, Edit edit);

    QString m_string;
    std::vector<Run> m_runs;
};

}  // namespace text
