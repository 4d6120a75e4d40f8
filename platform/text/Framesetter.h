#pragma once
// Lays attributed text out into rectangles and other shapes, paragraph by paragraph: lines fill
// the shape from its top, each as wide as the shape is across its whole height, wrapping at word
// boundaries (inside a word only when the word alone is too wide). Lines that do not fit below
// the last one are left out; the frame's visible range says how far the text got.
#include <QPainterPath>

#include "foundation/Geometry.h"
#include "text/AttributedString.h"
#include "text/Frame.h"

namespace text {

class Framesetter {
public:
    explicit Framesetter(const AttributedString& string);

    const AttributedString& attributedString() const { return m_string; }

    // A range of length 0 means "to the end of the string". `path` is in user space (y up).
    Frame createFrame(Range range, const foundation::Rect& rect) const;
    Frame createFrame(Range range, const QPainterPath& path) const;
    // The size the text needs within `constraints` (a side of 0 or less is unbounded), and in
    // `fitRange` the characters that fit.
    foundation::Size suggestFrameSize(Range range, foundation::Size constraints, Range* fitRange = nullptr) const;

private:
    AttributedString m_string;
};

}  // namespace text
