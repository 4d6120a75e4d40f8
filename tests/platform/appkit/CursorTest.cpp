/*
 * Checks which cursor is found under a point, how image cursors are built, and how a stack of
 * cursors drives the application's override cursor. CursorRects asks a callback for its rectangles
 * when they are needed and keeps them until invalidated. CursorStack is one shared object whose
 * top entry is mirrored into QGuiApplication, so these tests need a running application and must
 * leave the stack empty.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "appkit/CursorRects.h"
#include "appkit/CursorStack.h"

using namespace appkit;
using foundation::Point;
using foundation::Rect;

// Rectangles are searched from the last added to the first, with near edges inside and far edges
// outside.
TEST(CursorRects, TheLastAddedRectangleWinsAndFarEdgesAreOutside)
{
    CursorRects rects;
    int rebuilds = 0;
    rects.setRebuilder([&](CursorRects& r) {
        ++rebuilds;
        r.addCursorRect(Rect(0, 0, 100, 100), Cursor::openHand());    // the selection
        r.addCursorRect(Rect(90, 90, 20, 20), Cursor::crosshair());   // a handle over its corner
        r.addCursorRect(Rect(5, 5, 0, 10), Cursor::closedHand());     // empty: never found
        r.addCursorRect(Rect::null(), Cursor::closedHand());
    });
    EXPECT_FALSE(rects.isValid());
    struct Case {
        Point point;
        std::optional<Cursor::Shape> shape;
    };
    // The corner handle spans 90 to 110, so x = 109.9 is inside and 110 is not. At (95, 95) both
    // rectangles match and the handle wins; at (5, 10) the zero-width rectangle is passed over for
    // the selection.
    const Case cases[] = {
        {{50, 50}, Cursor::Shape::OpenHand},  {{95, 95}, Cursor::Shape::Crosshair}, {{109.9, 95}, Cursor::Shape::Crosshair},
        {{110, 95}, std::nullopt},            {{0, 0}, Cursor::Shape::OpenHand},    {{100, 50}, std::nullopt},
        {{5, 10}, Cursor::Shape::OpenHand},   {{-1, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Cursor> found = rects.cursorAt(c.point);
        ASSERT_EQ(found.has_value(), c.shape.has_value()) << c.point.x << "," << c.point.y;
        if (found) {
            EXPECT_EQ(found->shape(), *c.shape);
        }
    }
    // The eight lookups share the first build, and the count of 2 shows that the empty and null
    // rectangles were not kept.
    EXPECT_EQ(rebuilds, 1);   // built once for all the moves
    EXPECT_EQ(rects.count(), 2u);
    rects.invalidate();
    rects.cursorAt({1, 1});
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(rects.count(), 2u);   // rebuilt, not added to
}

TEST(Cursor, ImageCursorsKeepTheirHotSpotAndFallBackWhenTooLarge)
{
    QImage small(16, 16, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::black);
    const Cursor brush = Cursor::image(small, QPoint(8, 8));
    EXPECT_EQ(brush.effectiveShape(), Cursor::Shape::Custom);
    EXPECT_EQ(brush.qcursor().hotSpot(), QPoint(8, 8));
    // The hot spot is clamped into the 16 × 16 image: 40 becomes 15, the last column, and -3
    // becomes 0.
    EXPECT_EQ(Cursor::image(small, QPoint(40, -3)).hotSpot(), QPoint(15, 0));

    // One pixel over the limit on one side is enough to make the fallback shape apply.
    QImage huge(Cursor::kMaximumImageSide + 1, 8, QImage::Format_ARGB32_Premultiplied);
    huge.fill(Qt::black);
    EXPECT_EQ(Cursor::image(huge, QPoint(0, 0), Cursor::Shape::Crosshair).effectiveShape(), Cursor::Shape::Crosshair);
    EXPECT_EQ(Cursor::image(huge, QPoint(0, 0), Cursor::Shape::Crosshair).qcursor().shape(), Qt::CrossCursor);
    // A null image falls back as well, to the arrow when no other shape is named.
    EXPECT_EQ(Cursor::image(QImage(), QPoint()).effectiveShape(), Cursor::Shape::Arrow);
}

TEST(CursorStack, PushKeepsTheCurrentCursorAndPopBringsItBack)
{
    CursorStack& stack = CursorStack::shared();
    // The stack is shared by the process, so anything left by an earlier test is cleared first.
    stack.reset();
    stack.push(Cursor::openHand());             // the space bar starts panning
    EXPECT_EQ(stack.current().shape(), Cursor::Shape::OpenHand);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    stack.push();                               // a drag keeps it and sets the closed hand
    // Replaces only the top entry; the open hand below it is what the next pop restores.
    stack.set(Cursor::closedHand());
    EXPECT_EQ(stack.depth(), 2u);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    stack.pop();
    EXPECT_EQ(stack.current().shape(), Cursor::Shape::OpenHand);
    stack.pop();
    EXPECT_EQ(stack.current().shape(), Cursor::Shape::Arrow);
    // Emptying the stack removes the override altogether instead of leaving an arrow in force.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    stack.pop();                                // nothing kept: nothing happens
    EXPECT_EQ(stack.depth(), 0u);
}
