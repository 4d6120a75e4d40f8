#pragma once
// A canvas stand-in for markers: its window point (0, 0) lies at view point `windowOffset`, and it
// records redraw and cursor requests.
#include "SelectionMarker.h"
#include "SelectionMarkerTarget.h"
#include "appkit/InputEvent.h"
#include "gfx/Context.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>

#include <utility>
#include <vector>

namespace markertest {

// Two points agree within a tolerance on each axis.
inline void expectNear(const foundation::Point& actual, const foundation::Point& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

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
    // A drag event at a view point that moved by (dx, dy) view points, y up (the event itself
    // carries its deltas y down, as the platform reports them).
    appkit::InputEvent drag(foundation::Point viewPoint, double dx = 0, double dy = 0, quint64 flags = 0) const
    {
        appkit::InputEvent event = mouse(appkit::InputEvent::Type::LeftMouseDragged, viewPoint, flags);
        event.deltaX = dx;
        event.deltaY = -dy;
        return event;
    }
};

// A marker drawn into a bitmap the size of the view; pixels are read y up.
struct DrawnMarker {
    QImage image;
    DrawnMarker(SelectionMarker& marker, const SelectionMarkerTarget& view)
    {
        const foundation::Rect b = view.bounds();
        auto context = gfx::Context::makeBitmap(int(b.size.width), int(b.size.height), 8, gfx::ColorSpace::deviceRGB());
        marker.drawSelectionMarker(*context);
        image = context->makeImage().qimage();
    }
    QColor at(int x, int y) const { return image.pixelColor(x, image.height() - 1 - y); }
    // Pixels of a view rectangle that are mostly opaque.
    int opaqueIn(const foundation::Rect& r) const
    {
        int count = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                count += at(x, y).alpha() > 128;
        return count;
    }
};

// The marker blue, opaque; and any visible stroke of it, antialiased lines included.
inline bool isMarkerBlue(const QColor& c) { return c.alpha() > 200 && c.blue() > 200 && c.red() < 100; }
inline bool isBluish(const QColor& c) { return c.alpha() > 60 && c.blue() > c.red() + 50; }

// Presses, drags and releases at image points on a marker whose zoom is `zoom` with the image at
// the view's origin; drags carry the view-point deltas since the previous event (y down, as the
// platform reports them).
struct Pointer {
    explicit Pointer(FakeTargetView& target, double scale = 1) : view(target), zoom(scale) {}

    FakeTargetView& view;
    double zoom = 1;
    foundation::Point last;

    appkit::InputEvent at(appkit::InputEvent::Type type, foundation::Point image, quint64 flags) const
    {
        const foundation::Point v(image.x * zoom, image.y * zoom);
        appkit::InputEvent event = view.mouse(type, v, flags);
        event.deltaX = v.x - last.x * zoom;
        event.deltaY = -(v.y - last.y * zoom);
        return event;
    }
    void press(SelectionMarker& marker, foundation::Point image, quint64 flags = 0)
    {
        last = image;
        marker.mouseDown(at(appkit::InputEvent::Type::LeftMouseDown, image, flags));
    }
    void drag(SelectionMarker& marker, foundation::Point image, quint64 flags = 0)
    {
        const appkit::InputEvent event = at(appkit::InputEvent::Type::LeftMouseDragged, image, flags);
        last = image;
        marker.mouseDragged(event);
    }
    // Drags in `steps` equal steps from the last point to `image`.
    void dragInSteps(SelectionMarker& marker, foundation::Point image, int steps, quint64 flags = 0)
    {
        const foundation::Point from = last;
        for (int i = 1; i <= steps; ++i)
            drag(marker, foundation::Point(from.x + (image.x - from.x) * i / steps, from.y + (image.y - from.y) * i / steps), flags);
    }
    void release(SelectionMarker& marker, quint64 flags = 0)
    {
        marker.mouseUp(at(appkit::InputEvent::Type::LeftMouseUp, last, flags));
    }
};

}  // namespace markertest
