#pragma once
// A canvas stand-in for markers: its window point (0, 0) lies at view point `windowOffset`, and it
// records redraw and cursor requests.
#include "SelectionMarkerTarget.h"
#include "appkit/InputEvent.h"

#include <utility>
#include <vector>

namespace markertest {

struct FakeTargetView : SelectionMarkerTarget {
    foundation::Rect viewBounds{0, 0, 400, 300};
    foundation::Point windowOffset{-5, -10};
    foundation::Point pointer;
    std::vector<foundation::Rect> redraws;
    std::vector<std::pair<foundation::Rect, appkit::Cursor>> cursorRects;
    std::vector<appkit::Cursor> cursorStack;
    int cursorInvalidations = 0;

    foundation::Rect bounds() const override { return viewBounds; }
    foundation::Point convertPointFromWindow(const foundation::Point& p) const override
    {
        return foundation::Point(p.x + windowOffset.x, p.y + windowOffset.y);
    }
    foundation::Point mouseLocationInWindow() const override { return pointer; }
    void setNeedsDisplayInRect(const foundation::Rect& rect) override { redraws.push_back(rect); }
    void invalidateCursorRects() override { ++cursorInvalidations; }
    void addCursorRect(const foundation::Rect& rect, const appkit::Cursor& cursor) override { cursorRects.emplace_back(rect, cursor); }
    void pushCursor(const appkit::Cursor& cursor) override { cursorStack.push_back(cursor); }
    void popCursor() override
    {
        if (!cursorStack.empty())
            cursorStack.pop_back();
    }

    // A mouse event at a view point.
    appkit::InputEvent mouse(appkit::InputEvent::Type type, foundation::Point viewPoint, quint64 flags = 0) const
    {
        return appkit::InputEvent::mouse(type, foundation::Point(viewPoint.x - windowOffset.x, viewPoint.y - windowOffset.y), flags);
    }
};

}  // namespace markertest
