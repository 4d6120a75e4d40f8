#include "appkit/CursorRects.h"

namespace appkit {

void CursorRects::addCursorRect(const foundation::Rect& rect, const Cursor& cursor)
{
    // Empty and null rectangles (a rectangle clipped away by the visible area) hold no point.
    if (rect.isEmpty())
        return;
    m_rects.push_back({rect.standardized(), cursor});
}

std::optional<Cursor> CursorRects::cursorAt(foundation::Point point)
{
    if (!m_valid) {
        m_rects.clear();
        m_valid = true;
        if (m_rebuilder)
            m_rebuilder(*this);
    }
    for (auto it = m_rects.rbegin(); it != m_rects.rend(); ++it) {
        // Half-open: a point on the far edges lies outside, as with the platform's mouse-in-rect test.
        const foundation::Rect& r = it->rect;
        if (point.x >= r.minX() && point.x < r.maxX() && point.y >= r.minY() && point.y < r.maxY())
            return it->cursor;
    }
    return std::nullopt;
}

}  // namespace appkit
