#pragma once
// The view a selection marker works in, as the marker sees it: its bounds, where a window point
// lies in it, redraw and cursor requests. The canvas implements it; markers hold no widget, so
// model objects make and keep their markers with Qt Core and Gui alone. A marker keeps only a
// weak reference (see lifetime), so a marker that outlives its view sees no view.
#include "appkit/Cursor.h"
#include "appkit/CursorStack.h"
#include "foundation/Geometry.h"

#include <memory>

class SelectionMarkerTarget {
public:
    SelectionMarkerTarget() = default;
    SelectionMarkerTarget(const SelectionMarkerTarget&) = delete;
    SelectionMarkerTarget& operator=(const SelectionMarkerTarget&) = delete;
    virtual ~SelectionMarkerTarget() = default;

    // The view's bounds in its own coordinates (points, y up).
    virtual foundation::Rect bounds() const = 0;
    // The part of the view that shows (cursor rectangles are clipped to it); all of it by default.
    virtual foundation::Rect visibleRect() const { return bounds(); }
    // A point of the view's window (an event's location) in the view's coordinates.
    virtual foundation::Point convertPointFromWindow(const foundation::Point& point) const = 0;
    // Where the pointer is in the window now, outside the event stream.
    virtual foundation::Point mouseLocationInWindow() const = 0;
    // Asks for a rectangle of the view (view coordinates) to be drawn again.
    virtual void setNeedsDisplayInRect(const foundation::Rect& rect) = 0;

    // Cursor requests. The view drops its cursor rectangles and asks the marker for new ones
    // (SelectionMarker::resetCursorRectsForView) when it next can.
    virtual void invalidateCursorRects() = 0;
    // A rectangle of the view (view coordinates) over which the pointer shows the cursor.
    virtual void addCursorRect(const foundation::Rect& rect, const appkit::Cursor& cursor) = 0;
    // The cursor stack: a drag sets its cursor and puts back the one before when it ends. The
    // application's stack unless the view keeps its own.
    virtual void pushCursor(const appkit::Cursor& cursor) { appkit::CursorStack::shared().push(cursor); }
    virtual void popCursor() { appkit::CursorStack::shared().pop(); }

    // Expires when the view goes; markers hold it next to their plain pointer to the view.
    std::weak_ptr<void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
