// The marker base: integral geometry, the view/image mappings, handle hit squares, the press,
// drag and release machine with its constraints and guides, keys, cursors and the square handles
// drawn into a bitmap. Driven by input-event values through a stand-in view, without a window.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarker.h"
#include "gfx/Context.h"

#include <optional>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;

namespace {

// The base class on its own, as a kind that changes nothing.
class PlainMarker : public SelectionMarker {
public:
    explicit PlainMarker(SelectionMarkerTarget* view) : SelectionMarker(view) {}
};

// A marker on the stand-in view at zoom s with the image origin at view point t.
struct Fixture {
    FakeTargetView view;
    PlainMarker marker{&view};

    Fixture(double s = 1, Point t = Point(0, 0), Rect selected = Rect(100, 100, 200, 100))
    {
        view.viewBounds = Rect(0, 0, 1000, 1000);
        marker.setTransformationScale(s, t);
        marker.setSelectedRect(selected);
    }
    // Events at image points (converted to view points with the marker's mapping).
    InputEvent at(InputEvent::Type type, Point image, quint64 flags = 0) const
    {
        const Rect v = marker.adjustRectToView(Rect(image, Size(0, 0)));
        return view.mouse(type, v.origin, flags);
    }
    void press(Point image, quint64 flags = 0) { marker.mouseDown(at(InputEvent::Type::LeftMouseDown, image, flags)); }
    // A drag to an image point that reports the given raw view-point deltas (y down).
    void drag(Point image, double deltaX, double deltaY, quint64 flags = 0)
    {
        InputEvent e = at(InputEvent::Type::LeftMouseDragged, image, flags);
        e.deltaX = deltaX;
        e.deltaY = deltaY;
        marker.mouseDragged(e);
    }
    void release(Point image) { marker.mouseUp(at(InputEvent::Type::LeftMouseUp, image)); }
    bool key(char16_t character, quint64 flags = 0)
    {
        return marker.keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString(QChar(character)), appkit::KeyCode::Unknown, flags));
    }
};

TEST(SelectionMarker, DefaultsOfANewMarker)
{
    FakeTargetView view;
    PlainMarker marker(&view);
    EXPECT_EQ(marker.target(), &view);
    EXPECT_EQ(marker.selectedRect(), Rect());
    EXPECT_TRUE(marker.canSelect() && marker.canResize() && marker.canMove() && marker.isContinuous());
    EXPECT_TRUE(marker.drawSelectionFrame() && marker.showHUDWhenSelected() && marker.selectionHasFocus());
    EXPECT_FALSE(marker.keepAspectRatio() || marker.lockCenter() || marker.selectionFrameDashed() || marker.drawsMetrics());
    EXPECT_FALSE(marker.darkOverlay() || marker.keepSelectionInCanvas() || marker.hideHUDOnMouseUp() || marker.showDebug());
    EXPECT_EQ(marker.aspectRatio(), 16.0 / 9.0);
    EXPECT_EQ(marker.contentScale(), 1.0);
    EXPECT_EQ(marker.resizeHandle(), 0);
    EXPECT_EQ(marker.anchorHandle(), 0);
    EXPECT_TRUE(marker.ctmIn().isIdentity() && marker.ctmOutScale().isIdentity() && marker.translateOriginIn().isIdentity());
    EXPECT_EQ(marker.strokeColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {0.9, 0.9, 0.9, 0.85}));
    EXPECT_EQ(marker.fillColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 0, 0.5}));
    EXPECT_TRUE(marker.guideArray().empty());
}

TEST(SelectionMarker, RectanglesAreStoredIntegral)
{
    struct Case {
        Rect given;
        Rect stored;
    };
    const Case cases[] = {
        {Rect(10.4, 20.6, 5.2, 5.2), Rect(10, 20, 6, 6)},
        {Rect(7, 8, 0, 5), Rect()},
        {Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)},
        {Rect(-0.5, -0.5, 1, 1), Rect(-1, -1, 2, 2)},
    };
    PlainMarker marker(nullptr);
    for (const Case& c : cases) {
        marker.setSelectedRect(c.given);
        EXPECT_EQ(marker.selectedRect(), c.stored) << foundation::toString(c.given).toStdString();
    }
    marker.setOuterBoundsRect(Rect(0.5, 0, 99, 50));
    EXPECT_TRUE(marker.hasOuterBounds());
    EXPECT_EQ(marker.outerBoundsRect(), Rect(0, 0, 100, 50));
    marker.setOuterBoundsRect(Rect());
    EXPECT_FALSE(marker.hasOuterBounds());
    marker.setMaximumSize(Size(120, 80));
    EXPECT_TRUE(marker.hasMaximumSize());
    marker.setMaximumSize(Size(0, 0));
    EXPECT_FALSE(marker.hasMaximumSize());
}

TEST(SelectionMarker, ViewAndImageMappingsFloorTheTranslation)
{
    PlainMarker marker(nullptr);
    marker.setTransformationScale(2, Point(10.7, 20.2));
    EXPECT_EQ(marker.convertPoint(Point(30, 40)), Point(10, 10));
    EXPECT_EQ(marker.adjustRectToView(Rect(0, 0, 5, 5)), Rect(10, 20, 10, 10));
    // View to image is ctmIn then ctmInScale; image to view ctmOutScale then ctmOut.
    EXPECT_EQ(marker.ctmInScale().apply(marker.ctmIn().apply(Point(30, 40))), Point(10, 10));
    EXPECT_EQ(marker.ctmOut().apply(marker.ctmOutScale().apply(Point(10, 10))), Point(30, 40));
    marker.setOriginTranslation(Point(3, -4));
    EXPECT_EQ(marker.translateOriginIn().apply(Point(1, 1)), Point(4, -3));
    EXPECT_EQ(marker.translateOriginOut().apply(Point(4, -3)), Point(1, 1));
}

TEST(SelectionMarker, HandleHitSquares)
{
    struct Case {
        const char* what;
        double zoom;
        Point press;
        std::optional<int> handle;
    };
    const Case cases[] = {
        {"the lower-left square starts at 94", 1, Point(94, 100), SelectionMarker::kGrabBottomLeft},
        {"just left of it", 1, Point(93.9, 100), std::nullopt},
        {"its right edge is outside", 1, Point(106, 100), std::nullopt},
        {"its top edge is outside", 1, Point(100, 106), std::nullopt},
        {"the right edge's middle", 1, Point(300, 150), SelectionMarker::kGrabRight},
        {"the top-right corner", 1, Point(305.9, 205.9), SelectionMarker::kGrabTopRight},
        {"zoom 2: 6 pixels wide, from 97", 2, Point(97, 100), SelectionMarker::kGrabBottomLeft},
        {"zoom 2: 96.9 misses", 2, Point(96.9, 100), std::nullopt},
        {"zoom 2: 103 misses", 2, Point(103, 100), std::nullopt},
        // Ids without a place on the rectangle have no square: near the lower-left corner inside
        // the selection, past handle 1, nothing is hit.
        {"no square for ids without a position", 1, Point(107, 101), std::nullopt},
    };
    for (const Case& c : cases) {
        Fixture f(c.zoom);
        EXPECT_EQ(f.marker.pointInGrabHandle(c.press), c.handle.has_value()) << c.what;
        EXPECT_EQ(f.marker.resizeHandle(), c.handle.value_or(0)) << c.what;
    }
    Fixture f;
    EXPECT_EQ(f.marker.grabHandleRect(SelectionMarker::kGrabBottomLeft, Rect(100, 100, 200, 100), 1), Rect(94, 94, 12, 12));
    EXPECT_EQ(f.marker.grabHandleRect(SelectionMarker::kGrabBottomLeft, Rect(100, 100, 200, 100), 0.5f), Rect(97, 97, 6, 6));
    for (int h = 9; h <= SelectionMarker::kGrabLastHandle; ++h)
        EXPECT_TRUE(f.marker.grabHandleRect(h, Rect(100, 100, 200, 100), 1).isEmpty()) << h;
    // An empty selection is never hit; a miss keeps the handle found before.
    EXPECT_TRUE(f.marker.pointInGrabHandle(Point(100, 100)));
    EXPECT_FALSE(f.marker.pointInGrabHandle(Point(500, 500)));
    EXPECT_EQ(f.marker.resizeHandle(), SelectionMarker::kGrabBottomLeft);
    f.marker.setSelectedRect(Rect());
    EXPECT_FALSE(f.marker.pointInGrabHandle(Point(0, 0)));
    // mouseDownInHandle answers only for a marker that can resize.
    f.marker.setSelectedRect(Rect(100, 100, 200, 100));
    EXPECT_TRUE(f.marker.mouseDownInHandle(f.at(InputEvent::Type::LeftMouseDown, Point(300, 150))));
    f.marker.setCanResize(false);
    EXPECT_FALSE(f.marker.mouseDownInHandle(f.at(InputEvent::Type::LeftMouseDown, Point(300, 150))));
}

// One resize from a press on a handle, one drag with the given raw deltas, and the release.
TEST(SelectionMarker, ResizingTable)
{
    struct Case {
        const char* what;
        double zoom;
        Rect start;
        Point handlePoint;
        double deltaX, deltaY;
        quint64 flags;
        std::function<void(SelectionMarker&)> setUp;
        Rect during;
        Rect after;
    };
    const auto none = [](SelectionMarker&) {};
    const Case cases[] = {
        {"right handle 30 view points at zoom 2 widens by 15", 2, Rect(100, 100, 200, 100), Point(300, 150), 30, 0, 0,
         none, Rect(100, 100, 215, 100), Rect(100, 100, 215, 100)},
        {"with Shift the raw 30", 2, Rect(100, 100, 200, 100), Point(300, 150), 30, 0, appkit::kShiftKeyMask, none,
         Rect(100, 100, 230, 100), Rect(100, 100, 230, 100)},
        {"top handle: the y delta grows downwards", 1, Rect(100, 100, 200, 100), Point(200, 200), 0, -7, 0, none,
         Rect(100, 100, 200, 107), Rect(100, 100, 200, 107)},
        {"maximum width 120: the left edge stops 20 to the left", 1, Rect(100, 100, 100, 100), Point(100, 150), -30, 0, 0,
         [](SelectionMarker& m) { m.setMaximumSize(Size(120, 500)); }, Rect(80, 100, 120, 100), Rect(80, 100, 120, 100)},
        {"aspect 2: the larger horizontal delta keeps the width", 1, Rect(0, 0, 100, 80), Point(100, 0), 10, -2, 0,
         [](SelectionMarker& m) {
             m.setKeepAspectRatio(true);
             m.setAspectRatio(2);
         },
         Rect(0, 25, 110, 55), Rect(0, 25, 110, 55)},
        {"outer bounds: the right edge is cut at 500", 1, Rect(300, 100, 200, 100), Point(500, 150), 20, 0, 0,
         [](SelectionMarker& m) { m.setOuterBoundsRect(Rect(0, 0, 500, 500)); }, Rect(300, 100, 200, 100),
         Rect(300, 100, 200, 100)},
        {"Option resizes about the centre", 1, Rect(100, 100, 200, 100), Point(300, 150), 10, 0, appkit::kOptionKeyMask,
         none, Rect(90, 100, 220, 100), Rect(90, 100, 220, 100)},
        {"through the left edge: normalised at the release", 1, Rect(100, 100, 20, 20), Point(120, 110), -50, 0, 0, none,
         Rect(100, 100, -30, 20), Rect(70, 100, 30, 20)},
    };
    for (const Case& c : cases) {
        Fixture f(c.zoom, Point(0, 0), c.start);
        c.setUp(f.marker);
        // The aspect example starts from its own rectangle whatever setAspectRatio made of it.
        f.marker.setSelectedRect(c.start);
        f.press(c.handlePoint);
        ASSERT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeResizing) << c.what;
        EXPECT_TRUE(f.marker.drawsMetrics()) << c.what;
        EXPECT_TRUE(f.view.cursorStack.empty()) << c.what;  // a resize keeps the cursor
        f.drag(c.handlePoint, c.deltaX, c.deltaY, c.flags);
        // During the drag the rectangle may turn over; the handle is still the one pressed.
        EXPECT_EQ(f.marker.selectedRect().standardized(), c.during.standardized()) << c.what;
        EXPECT_NE(f.marker.resizeHandle(), 0) << c.what;
        f.release(c.handlePoint);
        EXPECT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeNone) << c.what;
        EXPECT_EQ(f.marker.resizeHandle(), 0) << c.what;
        EXPECT_EQ(f.marker.selectedRect(), c.after) << c.what;
        EXPECT_FALSE(f.marker.drawsMetrics() || f.marker.showGuides()) << c.what;
    }
}

TEST(SelectionMarker, AspectCorrectionPicksTheEdgeByPriorityAndHandle)
{
    PlainMarker marker(nullptr);
    const Rect r(0, 2, 110, 78);
    // The step before the ratio in the aspect example: width wins and the top is kept.
    marker.setSelectedRect(Rect(0, 0, 100, 80));
    EXPECT_TRUE(marker.pointInGrabHandle(Point(100, 0)));  // kGrabBottomRight
    EXPECT_EQ(marker.constrainRect(r, 2, Size(10, 2)), Rect(0, 25, 110, 55));
    // The zero priority corrects the width: the right edge moves for a right-hand handle.
    EXPECT_EQ(marker.constrainRect(r, 2, Size(0, 0)), Rect(0, 2, 156, 78));
    // A rectangle already at the ratio is left alone.
    EXPECT_EQ(marker.constrainRect(Rect(0, 0, 100, 50), 2, Size(5, 0)), Rect(0, 0, 100, 50));
    // No handle: both sides move by half.
    EXPECT_FALSE(marker.pointInGrabHandle(Point(150, 40)));
    EXPECT_TRUE(marker.pointInGrabHandle(Point(50, 80)));  // kGrabTop: not a corner, symmetric
    EXPECT_EQ(marker.constrainRect(Rect(0, 0, 100, 80), 2, Size(0, 0)), Rect(-30, 0, 160, 80));
}

TEST(SelectionMarker, SettingTheRatioReshapesAtOnceOnlyWhenKeepingIt)
{
    PlainMarker marker(nullptr);
    marker.setOuterBoundsRect(Rect(0, 0, 300, 300));
    marker.setSelectedRect(Rect(10, 10, 400, 100));
    marker.setAspectRatio(2);  // not kept: the bounds clamp alone
    EXPECT_EQ(marker.selectedRect(), Rect(10, 10, 290, 100));
    marker.setKeepAspectRatio(true);
    marker.setAspectRatio(1);
    EXPECT_EQ(marker.selectedRect().size.width / marker.selectedRect().size.height, 1.0);
}

TEST(SelectionMarker, MovingByWholePixelsAndEscapeRestores)
{
    Fixture f(2, Point(0, 0), Rect(0, 0, 100, 100));
    f.press(Point(10, 10));
    EXPECT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeMoving);
    EXPECT_EQ(f.view.cursorStack, std::vector<appkit::Cursor>{appkit::Cursor::Shape::ClosedHand});
    f.drag(Point(20.5, 14.5), 0, 0);
    EXPECT_EQ(f.marker.selectedRect(), Rect(11, 5, 100, 100));
    // Escape ends the move with the rectangle of the press and the closed hand gone.
    EXPECT_TRUE(f.key(appkit::KeyCharacter::Escape));
    EXPECT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeNone);
    EXPECT_EQ(f.marker.selectedRect(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(f.view.cursorStack.empty());
    EXPECT_FALSE(f.marker.showGuides() || f.marker.drawsMetrics());
    // A second Escape pops nothing more.
    f.view.cursorStack.push_back(appkit::Cursor::Shape::Arrow);
    EXPECT_TRUE(f.key(appkit::KeyCharacter::Escape));
    EXPECT_EQ(f.view.cursorStack, std::vector<appkit::Cursor>{appkit::Cursor::Shape::Arrow});
}

TEST(SelectionMarker, ArrowKeysNudgeWithoutClampingAndLettersToggle)
{
    struct Case {
        char16_t key;
        quint64 flags;
        Point origin;
    };
    const Case cases[] = {
        {appkit::FunctionKey::UpArrow, 0, Point(0, 1)},
        {appkit::FunctionKey::DownArrow, 0, Point(0, -1)},
        {appkit::FunctionKey::LeftArrow, 0, Point(-1, 0)},
        {appkit::FunctionKey::RightArrow, 0, Point(1, 0)},
        {appkit::FunctionKey::UpArrow, appkit::kShiftKeyMask, Point(0, 10)},
        {appkit::FunctionKey::LeftArrow, appkit::kShiftKeyMask, Point(-10, 0)},
    };
    for (const Case& c : cases) {
        Fixture f(1, Point(0, 0), Rect(0, 0, 50, 50));
        f.marker.setOuterBoundsRect(Rect(0, 0, 50, 50));
        EXPECT_TRUE(f.key(c.key, c.flags));
        EXPECT_EQ(f.marker.selectedRect(), Rect(c.origin, Size(50, 50)));
    }
    Fixture f(1, Point(0, 0), Rect(0, 0, 50, 50));
    EXPECT_TRUE(f.key(u'a'));
    EXPECT_TRUE(f.marker.keepAspectRatio());
    EXPECT_TRUE(f.key(u'M'));
    EXPECT_FALSE(f.marker.canMove());
    EXPECT_TRUE(f.key(u'o'));
    EXPECT_TRUE(f.marker.darkOverlay());
    EXPECT_TRUE(f.key(u's'));
    EXPECT_TRUE(f.marker.drawsMetrics());
    EXPECT_TRUE(f.key(u'd'));
    EXPECT_TRUE(f.marker.showDebug());
    EXPECT_FALSE(f.key(u'x'));
    EXPECT_FALSE(f.marker.keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString())));
    // c centres on the content without bounds, on the bounds with them.
    f.marker.setContentSize(Size(301, 100));
    EXPECT_TRUE(f.key(u'c'));
    EXPECT_EQ(f.marker.selectedRect(), Rect(126, 25, 50, 50));
    f.marker.setOuterBoundsRect(Rect(100, 100, 100, 60));
    EXPECT_TRUE(f.key(u'C'));
    EXPECT_EQ(f.marker.selectedRect(), Rect(125, 105, 50, 50));
}

TEST(SelectionMarker, RubberBandRecordsTheCornerUnderThePointerAndAClickLeavesAnEmptyRect)
{
    Fixture f(1, Point(0, 0), Rect(0, 0, 20, 20));
    f.press(Point(100.25, 200.5));
    EXPECT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_EQ(f.view.cursorStack, std::vector<appkit::Cursor>{appkit::Cursor::Shape::Crosshair});
    struct Step {
        Point pointer;
        int corner;
    };
    const Step steps[] = {
        {Point(150, 250), SelectionMarker::kGrabTopRight},
        {Point(150, 150), SelectionMarker::kGrabBottomRight},
        {Point(50, 150), SelectionMarker::kGrabBottomLeft},
        {Point(50, 250), SelectionMarker::kGrabTopLeft},
    };
    for (const Step& s : steps) {
        f.drag(s.pointer, 0, 0);
        EXPECT_EQ(f.marker.resizeHandle(), s.corner);
    }
    EXPECT_EQ(f.marker.selectedRect(), Rect(50, 200, 51, 50));
    f.release(Point(50, 250));
    EXPECT_EQ(f.marker.resizeHandle(), 0);
    EXPECT_EQ(f.marker.selectedRect(), Rect(50, 200, 51, 50));
    EXPECT_TRUE(f.view.cursorStack.empty());

    // A click outside the selection: an empty rectangle at the point.
    f.press(Point(400.5, 300.5));
    f.release(Point(400.5, 300.5));
    EXPECT_EQ(f.marker.trackingMode(), SelectionMarker::trackingModeNone);
    EXPECT_EQ(f.marker.selectedRect(), Rect(400.5, 300.5, 0, 0));
}

TEST(SelectionMarker, RubberBandKeepsTheRatioFromThePressPoint)
{
    Fixture f(1, Point(0, 0), Rect(0, 0, 10, 10));
    f.marker.setKeepAspectRatio(true);
    f.marker.setAspectRatio(2);
    f.press(Point(100, 100));
    f.drag(Point(40, 70), 0, 0);  // down and to the left: the press point is the top-right corner
    EXPECT_EQ(f.marker.selectedRect(), Rect(40, 70, 60, 30));
    f.drag(Point(150, 60), 0, 0);  // down and to the right
    EXPECT_EQ(f.marker.selectedRect(), Rect(100, 60, 80, 40));
}

TEST(SelectionMarker, GuidesSnapMovesAndOnlyShowResizes)
{
    // No guides: nothing snaps, nothing is collected.
    Fixture plain(1, Point(0, 0), Rect(0, 0, 100, 100));
    plain.press(Point(50, 50));
    plain.drag(Point(52, 53), 0, 0);
    EXPECT_TRUE(plain.marker.guideArray().empty());
    plain.release(Point(52, 53));
    EXPECT_EQ(plain.marker.selectedRect(), Rect(2, 3, 100, 100));

    Fixture f(1, Point(0, 0), Rect(0, 0, 100, 100));
    auto guides = std::make_shared<IFSelectionGuides>();
    guides->addGuide(IFGuide::verticalGuide(5, 0, 500));
    guides->addGuide(IFGuide::verticalGuide(106, 0, 500));
    guides->addGuide(IFGuide::horizontalGuide(54, 0, 500));
    f.marker.setSelectionGuides(guides);
    f.press(Point(50, 50));
    EXPECT_TRUE(f.marker.showGuides());
    f.drag(Point(52, 51), 0, 0);  // (2, 1, 100, 100): left and right near their guides, centre y near 54
    EXPECT_EQ(f.marker.guideArray().size(), 3u);
    EXPECT_EQ(f.marker.selectedRect(), Rect(2, 1, 100, 100));  // not while dragging
    f.release(Point(52, 51));
    EXPECT_FALSE(f.marker.showGuides());
    EXPECT_EQ(f.marker.selectedRect(), Rect(5, 4, 100, 100));  // the left edge wins, the centre y lands

    // A resize shows the guide its edge touches and keeps its own edge.
    f.marker.setSelectedRect(Rect(0, 0, 100, 100));
    f.press(Point(100, 50));  // kGrabRight
    f.drag(Point(104, 50), 4, 0);
    ASSERT_EQ(f.marker.guideArray().size(), 1u);
    EXPECT_EQ(f.marker.guideArray()[0]->positionX(), 106);
    EXPECT_EQ(f.marker.snapResizeToGuides(), Rect(0, 0, 106, 100));
    f.release(Point(104, 50));
    EXPECT_EQ(f.marker.selectedRect(), Rect(0, 0, 104, 100));
    // New guides drop the ones shown.
    f.marker.setSelectionGuides(guides);
    EXPECT_TRUE(f.marker.guideArray().empty());
}

TEST(SelectionMarker, CursorRectanglesAreClippedToTheVisibleView)
{
    Fixture f(1, Point(0, 0), Rect(100, 100, 200, 100));
    f.marker.resetCursorRectsForView(f.view);
    ASSERT_EQ(f.view.cursorRects.size(), 9u);
    EXPECT_EQ(f.view.cursorRects[0], std::make_pair(Rect(100, 100, 200, 100), appkit::Cursor(appkit::Cursor::Shape::OpenHand)));
    EXPECT_EQ(f.view.cursorRects[1], std::make_pair(Rect(94, 94, 12, 12), appkit::Cursor(appkit::Cursor::Shape::Crosshair)));

    // While drawing out a rectangle the whole visible view shows the crosshair.
    f.view.cursorRects.clear();
    f.view.viewBounds = Rect(0, 0, 250, 250);
    f.marker.setCanMove(false);
    f.marker.setTrackingMode(SelectionMarker::trackingModeSelecting);
    EXPECT_EQ(f.view.cursorInvalidations, 1);
    f.marker.resetCursorRectsForView(f.view);
    EXPECT_EQ(f.view.cursorRects[0], std::make_pair(Rect(0, 0, 250, 250), appkit::Cursor(appkit::Cursor::Shape::Crosshair)));
    // Squares past the view's edge are cut or left out.
    for (const auto& [rect, cursor] : f.view.cursorRects)
        EXPECT_TRUE(Rect(0, 0, 250, 250).contains(rect)) << foundation::toString(rect).toStdString();
    EXPECT_EQ(f.view.cursorRects.size(), 1u + 5u);  // the three right-hand squares at x 294 are gone
}

TEST(SelectionMarker, HandleSquaresDrawnIntoABitmap)
{
    FakeTargetView view;
    PlainMarker marker(&view);
    marker.setSelectedRect(Rect(10, 20, 100, 50));
    const gfx::Color red(gfx::ColorSpace::deviceRGB(), {1, 0, 0, 1});
    const gfx::Color blue(gfx::ColorSpace::deviceRGB(), {0, 0, 1, 1});
    marker.setFillColor(red);
    marker.setStrokeColor(blue);
    auto context = gfx::Context::makeBitmap(200, 100, 8, gfx::ColorSpace::deviceRGB());
    ASSERT_NE(context, nullptr);
    marker.drawSelectionMarker(*context);
    const QImage& image = context->bitmap();
    auto at = [&image](int x, int y) { return image.pixelColor(x, 99 - y); };
    // The lower-left square: 8 × 8 from (6.5, 16.5), red inside, its outline blue.
    EXPECT_EQ(at(10, 20), QColor(255, 0, 0));
    EXPECT_EQ(at(6, 20), QColor(0, 0, 255));
    EXPECT_EQ(at(14, 18), QColor(0, 0, 255));
    // The top-right square sits one point inside the selection: centred on (109, 69).
    EXPECT_EQ(at(109, 69), QColor(255, 0, 0));
    // The frame between the handles, and nothing inside the selection.
    EXPECT_EQ(at(40, 20), QColor(0, 0, 255));
    EXPECT_EQ(at(40, 40).alpha(), 0);

    // A selection 10 points high gets its frame and no handles.
    auto flat = gfx::Context::makeBitmap(200, 100, 8, gfx::ColorSpace::deviceRGB());
    marker.setSelectedRect(Rect(10, 20, 100, 10));
    marker.drawSelectionMarker(*flat);
    EXPECT_EQ(flat->bitmap().pixelColor(14, 99 - 24).alpha(), 0);
}

}  // namespace
