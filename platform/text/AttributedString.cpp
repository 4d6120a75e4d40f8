/*
 * Keeps text and its formatting in step by editing a list of runs alongside the string. Range
 * arguments are first clamped to the string, so a range reaching past the end is shortened,
 * perhaps to nothing, instead of failing. Attribute edits then cut the runs at both ends of the
 * range, change the runs between the cuts and merge equal neighbours again. Character replacement
 * instead rebuilds the value from a head, the replacement and a tail. The paragraph and line scans
 * read only the characters.
 */
#include "AttributedString.h"

#include <algorithm>

namespace text {

namespace {

bool isParagraphSeparator(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029) || c == QChar(0x0085);
}

// Adds U+2028, which begins a new line but stays inside its paragraph, so paragraphRange runs
// straight past it.
bool isLineSeparator(QChar c)
{
    return isParagraphSeparator(c) || c == QChar(0x2028);
}

// The index just after the break that starts at `i` ("\r\n" is one break).
int afterBreak(const QString& s, int i)
{
    if (s.at(i) == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}

}  // namespace

AttributedString::AttributedString(const QString& string, const Attributes& attributes) : m_string(string)
{
    // Empty text gets no run, since a run holds at least one character; the attributes passed with
    // it are dropped.
    if (!m_string.isEmpty())
        m_runs.push_back({{0, length()}, attributes});
}

// With a length of 10, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}. A not-found range turns
// into the empty range at the end, so replacing it appends.
Range AttributedString::clamp(Range range) const
{
    if (range.isNotFound())
        return {length(), 0};
    const int start = std::clamp(range.location, 0, length());
    // Added in 64 bits, because location plus length can overflow an int.
    const long long wantedEnd = (long long)range.location + std::max(range.length, 0);
    const int end = int(std::clamp<long long>(wantedEnd, start, length()));
    return {start, end - start};
}

Attributes AttributedString::attributesAt(int index, Range* effectiveRange) const
{
    for (const Run& run : m_runs) {
        if (run.range.contains(index)) {
            if (effectiveRange)
                *effectiveRange = run.range;
            return run.attributes;
        }
    }
    if (effectiveRange)
        *effectiveRange = {index, 0};
    return {};
}

// Splitting a run {0, 10} at 4 leaves {0, 4} and {4, 6} and returns the index of the second. At
// the string's end no run starts, so the run count comes back, which serves editRuns as its loop
// bound.
size_t AttributedString::splitAt(int index)
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        if (run.range.location == index)
            return i;
        if (run.range.contains(index)) {
            // The tail is built and the run shortened before the insert, which may move the
            // vector's storage and leave `run` dangling.
            Run tail{{index, run.range.end() - index}, run.attributes};
            run.range.length = index - run.range.location;
            m_runs.insert(m_runs.begin() + long(i) + 1, tail);
            return i + 1;
        }
    }
    return m_runs.size();
}

// Adds up lengths without looking at locations, so the runs must already be in order and without
// gaps.
void AttributedString::coalesce()
{
    std::vector<Run> merged;
    merged.reserve(m_runs.size());
    for (Run& run : m_runs) {
        if (run.range.length <= 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().range.length += run.range.length;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

template <typename Edit>
void AttributedString::editRuns(Range range, Edit edit)
{
    const Range r = clamp(range);
    if (r.length == 0)
        return;
    // The start is split first: the second split then inserts behind `first`, which stays a valid
    // index.
    const size_t first = splitAt(r.location);
    const size_t last = splitAt(r.end());
    for (size_t i = first; i < last; ++i)
        edit(m_runs[i].attributes);
    coalesce();
}

void AttributedString::setAttributes(const Attributes& attributes, Range range)
{
    editRuns(range, [&](Attributes& a) { a = attributes; });
}

void AttributedString::addAttributes(const Attributes& attributes, Range range)
{
    editRuns(range, [&](Attributes& a) { a = a.mergedWith(attributes); });
}

void AttributedString::removeAttributes(AttributeSet names, Range range)
{
    editRuns(range, [&](Attributes& a) { a = a.without(names); });
}

AttributedString AttributedString::attributedSubstring(Range range) const
{
    const Range r = clamp(range);
    AttributedString sub;
    sub.m_string = m_string.mid(r.location, r.length);
    // Each run is cut to its overlap with the range and shifted to start from 0. Neighbours stay
    // unequal, so no merging is needed.
    for (const Run& run : m_runs) {
        const int start = std::max(run.range.location, r.location);
        const int end = std::min(run.range.end(), r.end());
        if (end > start)
            sub.m_runs.push_back({{start - r.location, end - start}, run.attributes});
    }
    return sub;
}

void AttributedString::append(const AttributedString& other)
{
    const int offset = length();
    m_string += other.m_string;
    for (const Run& run : other.m_runs)
        m_runs.push_back({{run.range.location + offset, run.range.length}, run.attributes});
    coalesce();
}

void AttributedString::replaceCharacters(Range range, const AttributedString& replacement)
{
    const Range r = clamp(range);
    AttributedString result = attributedSubstring({0, r.location});
    result.append(replacement);
    result.append(attributedSubstring({r.end(), length() - r.end()}));
    *this = std::move(result);
}

void AttributedString::replaceCharacters(Range range, const QString& replacement)
{
    const Range r = clamp(range);
    // An empty range at 5 copies from character 4. In an empty string index 0 lies outside, so the
    // new text gets no attributes.
    const int source = r.length > 0 ? r.location : std::max(0, std::min(r.location - 1, length() - 1));
    replaceCharacters(r, AttributedString(replacement, attributesAt(source)));
}

Range AttributedString::paragraphRange(Range range) const
{
    const Range r = clamp(range);
    int start = r.location;
    while (start > 0 && !isParagraphSeparator(m_string.at(start - 1)))
        --start;
    // Scanning starts at the last covered character, not after it: in "ab\ncd" the range {0, 3}
    // stays {0, 3} and leaves the second paragraph alone.
    int i = r.length > 0 ? r.end() - 1 : r.location;
    // The last character of the range may be the first half of "\r\n".
    if (r.length > 0 && i > start && m_string.at(i) == QLatin1Char('\n') && m_string.at(i - 1) == QLatin1Char('\r'))
        --i;
    while (i < length() && !isParagraphSeparator(m_string.at(i)))
        ++i;
    const int end = i < length() ? afterBreak(m_string, i) : length();
    return {start, end - start};
}

void AttributedString::setAlignment(TextAlignment alignment, Range range)
{
    editRuns(paragraphRange(range), [&](Attributes& a) {
        ParagraphStyle style = a.paragraphStyle.value_or(ParagraphStyle{});
        style.alignment = alignment;
        a.paragraphStyle = style;
    });
}

int AttributedString::numberOfHardLinebreaks() const
{
    int lines = 0;
    int pos = 0;
    while (pos < length()) {
        ++lines;
        int i = pos;
        while (i < length() && !isLineSeparator(m_string.at(i)))
            ++i;
        if (i >= length())
            break;
        // A break that ends the string puts `pos` at the length, so no further line is counted.
        pos = afterBreak(m_string, i);
    }
    return lines;
}

std::optional<Font> AttributedString::fontAt(int index) const
{
    return attributesAt(index).font;
}

std::optional<gfx::Color> AttributedString::foregroundColorAt(int index) const
{
    return attributesAt(index).foregroundColor;
}

}  // namespace text
