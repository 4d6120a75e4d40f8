// How every marker draws: the handle places on the scaled selection, the measurement text, the
// label bubble kept inside the view and the anchor lines, checked in bitmaps (y up: row 0 of the
// image is the top).
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarker.h"
#include "SelectionMarkerLabel.h"
#include "gfx/Context.h"

#include <utility>
#include <vector>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;

namespace {

// The base marker, recording the handles it paints before painting them.
class RecordingMarker : public SelectionMarker {
public:
    explicit RecordingMarker(SelectionMarkerTarget* view) : SelectionMarker(view) {}
    std::vector<std::pair<int, Point>> painted;
    std::vector<unsigned> options;
    QPainterPath pathAt(const Point& p) const { return grabHandlePath(kGrabBottomLeft, p); }
    void drawHandle(gfx::Context& context, int handle, const Point& point, unsigned option) override
    {
        painted.emplace_back(handle, point);
        options.push_back(option);
        SelectionMarker::drawHandle(context, handle, point, option);
    }
};

struct Canvas {
    std::unique_ptr<gfx::Context> context;
    explicit Canvas(int w = 400, int h = 300) : context(gfx::Context::makeBitmap(w, h, 8, gfx::ColorSpace::deviceRGB())) {}
    QColor at(int x, int y) const { return context->bitmap().pixelColor(x, context->height() - 1 - y); }
};

bool isYellow(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60 && c.alpha() > 80; }
bool isDark(const QColor& c) { return c.alpha() > 100 && c.red() < 80 && c.green() < 80 && c.blue() < 80; }

}  // namespace

TEST(SelectionMarkerDrawing, SquareHandlesOnTheScaledSelection)
{
    FakeTargetView view;
    RecordingMarker marker(&view);
    marker.setSelectedRect(Rect(10, 20, 100, 50));
    Canvas canvas;
    marker.drawSelectionMarker(*canvas.context);
    const std::vector<std::pair<int, Point>> expected{
        {1, {10, 20}}, {2, {60, 20}}, {3, {109, 20}}, {4, {10, 45}},
        {5, {109, 45}}, {6, {10, 69}}, {7, {60, 69}}, {8, {109, 69}},
    };
    EXPECT_EQ(marker.painted, expected);
    // Each square's origin lies half a point past a whole point.
    EXPECT_EQ(marker.pathAt(Point(109, 69)).boundingRect(), QRectF(105.5, 65.5, 8, 8));
    EXPECT_EQ(marker.pathAt(Point(60.5, 20.2)).boundingRect(), QRectF(56.5, 16.5, 8, 8));
}

TEST(SelectionMarkerDrawing, NarrowSelectionsSkipTheirEdgeHandles)
{
    struct Case {
        Rect selected;
        std::vector<int> handles;
    };
    const Case cases[] = {
        {Rect(10, 10, 15, 40), {1, 3, 4, 5, 6, 8}},
        {Rect(10, 10, 40, 15), {1, 2, 3, 6, 7, 8}},
        {Rect(10, 10, 10, 40), {}},
        {Rect(10, 10, 40, 10), {}},
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        RecordingMarker marker(&view);
        marker.setSelectedRect(c.selected);
        Canvas canvas;
        marker.drawSelectionMarker(*canvas.context);
        std::vector<int> handles;
        for (const auto& [id, point] : marker.painted)
            handles.push_back(id);
        EXPECT_EQ(handles, c.handles) << foundation::toString(c.selected).toStdString();
    }
}

TEST(SelectionMarkerDrawing, SizeAndOriginTextFollowTheDrag)
{
    FakeTargetView view;
    view.viewBounds = Rect(0, 0, 1000, 1000);
    RecordingMarker marker(&view);
    marker.setSelectedRect(Rect(100, 100, 200, 100));
    auto at = [&view](InputEvent::Type type, Point p) { return view.mouse(type, p); };
    // A press on the right handle resizes: the size shows, with the numbers of the selection.
    marker.mouseDown(at(InputEvent::Type::LeftMouseDown, Point(300, 150)));
    EXPECT_EQ(marker.metricsText(), QStringLiteral("Size: 200 x 100 px"));
    marker.mouseUp(at(InputEvent::Type::LeftMouseUp, Point(300, 150)));
    EXPECT_FALSE(marker.drawsMetrics());
    // Moving shows the origin, unless an anchor handle is set.
    marker.mouseDown(at(InputEvent::Type::LeftMouseDown, Point(200, 150)));
    EXPECT_EQ(marker.metricsText(), QStringLiteral("Origin: 100.0, 100.0 px"));
    marker.setAnchorHandle(SelectionMarker::kGrabTopLeft);
    EXPECT_TRUE(marker.metricsText().isEmpty());
    marker.mouseUp(at(InputEvent::Type::LeftMouseUp, Point(200, 150)));
    EXPECT_TRUE(marker.metricsText().isEmpty());
}

TEST(SelectionMarkerDrawing, TheSizeLabelIsDrawnBesideThePointer)
{
    FakeTargetView view;
    view.viewBounds = Rect(0, 0, 400, 300);
    view.windowOffset = Point(0, 0);
    RecordingMarker marker(&view);
    marker.setSelectedRect(Rect(20, 20, 200, 100));
    marker.setDrawSelectionFrame(false);
    marker.setCanResize(false);
    marker.keyDown(InputEvent::key(InputEvent::Type::KeyDown, QStringLiteral("s"), appkit::KeyCode::Unknown, 0));
    ASSERT_TRUE(marker.drawsMetrics());
    // Nothing is tracked: the metrics flag alone draws no text.
    view.pointer = Point(100, 200);
    Canvas idle;
    marker.drawSelectionMarker(*idle.context);
    EXPECT_EQ(idle.at(115, 175).alpha(), 0);
    // While resizing the label's lower-left corner is 10 right of and 30 below the pointer.
    marker.setCanResize(true);
    marker.mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(220, 70)));
    ASSERT_EQ(marker.trackingMode(), SelectionMarker::trackingModeResizing);
    marker.setCanResize(false);
    Canvas drawn;
    marker.drawSelectionMarker(*drawn.context);
    const Rect label = Rect(Point(110, 170), SelectionMarkerLabel::textSize(marker.metricsText())).integral();
    // The bubble reaches 3 points beside the text and 2 below it.
    EXPECT_TRUE(isDark(drawn.at(112, 169)));
    EXPECT_EQ(drawn.at(105, 175).alpha(), 0);
    EXPECT_TRUE(isDark(drawn.at(int(label.maxX()) + 1, 175)));
    EXPECT_EQ(drawn.at(int(label.maxX()) + 5, 175).alpha(), 0);
}

TEST(SelectionMarkerDrawing, LabelsStayInsideTheViewAndPointAtTheirEdge)
{
    const Rect view(0, 0, 400, 300);
    const QString text = QStringLiteral("Size: 10 x 10 px");
    const Size sz = SelectionMarkerLabel::textSize(text);
    // A label whose point lies 5 points from the right edge ends 25 points inside it.
    {
        Canvas canvas;
        const Rect r = SelectionMarkerLabel::drawText(*canvas.context, text, Point(395, 100), 0, view);
        EXPECT_DOUBLE_EQ(r.maxX(), 375);
        EXPECT_TRUE(isDark(canvas.at(376, int(r.midY()))));
        EXPECT_EQ(canvas.at(382, int(r.midY())).alpha(), 0);
    }
    // Bottom and left edges: moved up and right to 25 points inside.
    {
        Canvas canvas;
        const Rect r = SelectionMarkerLabel::drawText(*canvas.context, text, Point(-50, 3), 0, view);
        EXPECT_EQ(r.origin, Point(25, 25));
    }
    // Location 3 (bottom): 18 points above the bottom edge, centred, its arrow pointing down.
    {
        Canvas canvas;
        const Rect box(100, 100, 200, 100);
        const Rect r = SelectionMarkerLabel::drawTextInRect(*canvas.context, text, box, SelectionMarkerLabel::kLocationBottom, view);
        EXPECT_DOUBLE_EQ(r.origin.y, 118);
        EXPECT_NEAR(r.midX(), 200, 1);
        // The bubble reaches 2 below the text; the arrow's tip 8 further, under the middle.
        EXPECT_TRUE(isDark(canvas.at(int(r.midX()), 112)));
        EXPECT_EQ(canvas.at(int(r.minX()) + 2, 112).alpha(), 0);
        EXPECT_EQ(canvas.at(int(r.midX()), 105).alpha(), 0);
    }
    // The other locations.
    struct Case {
        int location;
        Point origin;
    };
    const Rect box(100, 100, 200, 100);
    const double centredY = 150 - sz.height / 2, centredX = 200 - sz.width / 2;
    const Case cases[] = {
        {SelectionMarkerLabel::kLocationLeft, Point(118, centredY)},
        {SelectionMarkerLabel::kLocationRight, Point(300 - 18 - sz.width, centredY)},
        {SelectionMarkerLabel::kLocationTop, Point(centredX, 200 - 18 - sz.height)},
        {SelectionMarkerLabel::kLocationCenter, Point(centredX, centredY)},
        {17, Point(118, centredY)},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        const Rect r = SelectionMarkerLabel::drawTextInRect(*canvas.context, text, box, c.location, view);
        EXPECT_EQ(r, Rect(c.origin, sz).integral()) << c.location;
    }
}

TEST(SelectionMarkerDrawing, AnchorHandleOutlinedWhileIdleFilledWithItsLineWhileDragged)
{
    FakeTargetView view;
    view.viewBounds = Rect(0, 0, 400, 300);
    RecordingMarker marker(&view);
    marker.setSelectedRect(Rect(100, 100, 100, 60));
    marker.setOuterBoundsRect(Rect(0, 0, 400, 300));
    marker.setDrawSelectionFrame(false);
    marker.setFillColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 1, 1}));
    marker.setAnchorHandle(SelectionMarker::kGrabBottomLeft);
    marker.setAnchorPosition(SelectionMarker::kGrabBottomLeft);
    // Idle: the handle keeps its fill, outlined yellow; no line towards the bounds' corner.
    Canvas idle;
    marker.drawSelectionMarker(*idle.context);
    EXPECT_EQ(idle.at(100, 100), QColor(0, 0, 255));
    EXPECT_TRUE(isYellow(idle.at(96, 100)));
    EXPECT_EQ(idle.at(50, 50).alpha(), 0);
    EXPECT_EQ(idle.at(0, 0).alpha(), 0);
    // With the metrics on: a yellow line to the corner (0, 0) ending in a disc, and a yellow fill.
    marker.setDrawMetrics(true);
    Canvas shown;
    marker.drawSelectionMarker(*shown.context);
    EXPECT_TRUE(isYellow(shown.at(100, 100)));
    EXPECT_TRUE(isYellow(shown.at(50, 50)));
    EXPECT_TRUE(isYellow(shown.at(1, 1)));
}

TEST(SelectionMarkerDrawing, CentreAnchorLineToTheContentMiddle)
{
    FakeTargetView view;
    view.viewBounds = Rect(0, 0, 400, 300);
    RecordingMarker marker(&view);
    marker.setSelectedRect(Rect(20, 20, 60, 60));
    marker.setContentSize(Size(400, 300));
    marker.setDrawSelectionFrame(false);
    marker.setCanResize(false);
    marker.setAnchorHandle(SelectionMarker::kGrabCenter);
    marker.setAnchorPosition(SelectionMarker::kGrabCenter);
    marker.setDrawMetrics(true);
    Canvas canvas;
    marker.drawSelectionMarker(*canvas.context);
    // The disc at the selection's centre, the line on to the content's middle (200, 150) and its
    // disc there; nothing off the line.
    EXPECT_TRUE(isYellow(canvas.at(50, 50)));
    EXPECT_TRUE(isYellow(canvas.at(125, 100)));
    EXPECT_TRUE(isYellow(canvas.at(200, 150)));
    EXPECT_EQ(canvas.at(125, 60).alpha(), 0);
}
