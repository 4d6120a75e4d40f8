#pragma once
// A view's cursor rectangles: rebuilt by the view's own code when they have been invalidated and
// the pointer next moves, then resolved for the pointer's position; where rectangles overlap, the
// one added last wins. Rectangles are in the view's y-up coordinates. Widget-free.
#include "appkit/Cursor.h"
#include "foundation/Geometry.h"

#include <functional>
#include <optional>
#include <vector>

namespace appkit {

class CursorRects {
public:
    // Called to add the rectangles again after an invalidation (the view's resetCursorRects).
    void setRebuilder(std::function<void(CursorRects&)> rebuilder) { m_rebuilder = std::move(rebuilder); }

    void addCursorRect(const foundation::Rect& rect, const Cursor& cursor);
    void removeAll() { m_rects.clear(); }
    // The rectangles are rebuilt before the next resolution.
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

    // The cursor for a point, rebuilding first when invalid; none when no rectangle holds it.
    std::optional<Cursor> cursorAt(foundation::Point point);
    size_t count() const { return m_rects.size(); }

private:
    struct Entry {
        foundation::Rect rect;
        Cursor cursor;
    };
    std::vector<Entry> m_rects;
    std::function<void(CursorRects&)> m_rebuilder;
    bool m_valid = false;
};

}  // namespace appkit
