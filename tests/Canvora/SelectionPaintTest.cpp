// The paint brush: strokes laid into the 16-bit mask at full size and at the display scale, probed
// pixel by pixel (a stroke's density is its opacity however many events made it), line mode,
// erasing, strokes over earlier strokes, the mask kept across size and scale changes, the keys with
// the width's bounds, and the brush cursor.
#include <gtest/gtest.h>

#include "IFPaintMarker.h"
#include "MarkerTestSupport.h"
#include "SelectionPaint.h"
#include "platform/ci/CiTestSupport.h"

#include <cmath>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;
using markertest::Pointer;

namespace {

// A 200 × 100 mask shown at half size, a 20-pixel brush with a hard edge.
struct Brush {
    FakeTargetView view;
    std::unique_ptr<SelectionPaint> tool = SelectionPaint::cropMarkerForView(&view);
    Pointer pointer{view};
    explicit Brush(double displayScale = 0.5)
    {
        tool->setTransformationScale(1, Point(0, 0));
        tool->setContentSize(Size(200, 100));
        tool->setContentScale(displayScale);
        tool->setBrushRadius(20);
        tool->setBrushFeather(0);
    }
    citest::Rgba full(double x, double y) const { return citest::samplePixel(tool->maskImage(), int(x), int(y)); }
    citest::Rgba scaled(double x, double y) const
    {
        return citest::samplePixel(tool->maskImageAtScale(tool->maskScale()), int(x * tool->maskScale()), int(y * tool->maskScale()));
    }
    void stroke(Point from, Point to, int events, quint64 flags = 0)
    {
        pointer.press(*tool, from, flags);
        pointer.dragInSteps(*tool, to, events, flags);
        pointer.release(*tool, flags);
    }
};

constexpr double kOpacity = SelectionPaint::kDefaultBrushOpacity;

}  // namespace

TEST(SelectionPaint, ANewToolHasATransparentMaskAtBothScales)
{
    Brush f;
    EXPECT_TRUE(f.tool->canSelect());
    EXPECT_FALSE(f.tool->canMove());
    EXPECT_EQ(f.tool->trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_TRUE(f.tool->mouseDownInHandle(f.view.mouse(InputEvent::Type::LeftMouseDown, Point(3, 3))));
    EXPECT_EQ(f.tool->maskImage().extent(), Rect(0, 0, 200, 100));
    EXPECT_EQ(f.tool->maskImageAtScale(0.5).extent(), Rect(0, 0, 100, 50));
    EXPECT_TRUE(f.tool->maskImageAtScale(0.51).isNull());
    EXPECT_EQ(f.full(50, 50).a, 0);
    EXPECT_FALSE(f.tool->previousPoint());
    // Before a content size there is no mask and painting changes nothing.
    auto bare = SelectionPaint::cropMarkerForView(nullptr);
    Pointer pointer{f.view};
    pointer.press(*bare, Point(5, 5));
    pointer.release(*bare);
    EXPECT_TRUE(bare->maskImage().isNull());
    EXPECT_TRUE(bare->maskImageAtScale(1).isNull());
}

TEST(SelectionPaint, APressAloneLaysOneDabAtBothScales)
{
    Brush f;
    f.pointer.press(*f.tool, Point(50, 50));
    f.pointer.release(*f.tool);
    EXPECT_EQ(f.tool->previousPoint(), Point(50, 50));
    for (const auto& [x, y, inside] : std::vector<std::tuple<double, double, bool>>{
             {50, 50, true}, {58, 50, true}, {50, 42, true}, {62, 50, false}, {50, 64, false}, {120, 50, false}}) {
        const citest::Rgba full = f.full(x, y);
        const citest::Rgba scaled = f.scaled(x, y);
        EXPECT_NEAR(full.a, inside ? kOpacity : 0, 0.01) << x << "," << y;
        EXPECT_NEAR(scaled.a, inside ? kOpacity : 0, 0.01) << x << "," << y;
        EXPECT_NEAR(full.r, 0, 1e-4);  // black paints
    }
}

TEST(SelectionPaint, AStrokesDensityIsItsOpacityHoweverManyEventsMadeIt)
{
    // One path painted with 10 and with 100 drag events.
    Brush coarse, fine;
    coarse.stroke(Point(20, 50), Point(180, 50), 10);
    fine.stroke(Point(20, 50), Point(180, 50), 100);
    for (double x : {20.0, 25.0, 60.0, 100.0, 141.0, 179.0}) {
        for (double y : {50.0, 44.0}) {
            const citest::Rgba a = coarse.full(x, y), b = fine.full(x, y);
            EXPECT_NEAR(a.a, kOpacity, 0.005) << x << "," << y;
            EXPECT_NEAR(a.a, b.a, 0.002) << x << "," << y;
            const citest::Rgba as = coarse.scaled(x, y), bs = fine.scaled(x, y);
            EXPECT_NEAR(as.a, kOpacity, 0.01) << x << "," << y;
            EXPECT_NEAR(as.a, bs.a, 0.002) << x << "," << y;
        }
    }
    // Beside the stroke nothing.
    EXPECT_EQ(fine.full(100, 70).a, 0);
}

TEST(SelectionPaint, StrokesLieOverEarlierStrokesAndEraseInWhite)
{
    Brush f;
    f.stroke(Point(20, 50), Point(180, 50), 8);
    // A second stroke across the first: source-over of two strokes where they cross.
    f.stroke(Point(100, 10), Point(100, 90), 8);
    const double twice = 1 - (1 - kOpacity) * (1 - kOpacity);
    EXPECT_NEAR(f.full(100, 50).a, twice, 0.005);
    EXPECT_NEAR(f.scaled(100, 50).a, twice, 0.01);
    EXPECT_NEAR(f.full(100, 20).a, kOpacity, 0.005);

    // With Option held the brush paints white.
    f.tool->flagsChanged(InputEvent::flagsChanged(appkit::kOptionKeyMask));
    EXPECT_TRUE(f.tool->eraseBrush());
    f.stroke(Point(30, 80), Point(60, 80), 3, appkit::kOptionKeyMask);
    const citest::Rgba erased = f.full(45, 80);
    EXPECT_NEAR(erased.a, kOpacity, 0.005);
    EXPECT_NEAR(erased.r, erased.a, 1e-3);  // premultiplied white
    // Command shows the current stroke alone while it is painted; the release keeps both.
    f.tool->flagsChanged(InputEvent::flagsChanged(0));
    f.pointer.press(*f.tool, Point(20, 20), appkit::kCommandKeyMask);
    f.pointer.drag(*f.tool, Point(40, 20), appkit::kCommandKeyMask);
    EXPECT_EQ(f.full(100, 50).a, 0);
    EXPECT_NEAR(f.full(30, 20).a, kOpacity, 0.005);
    f.pointer.release(*f.tool, appkit::kCommandKeyMask);
    EXPECT_NEAR(f.full(100, 50).a, twice, 0.005);
}

TEST(SelectionPaint, ShiftDrawsAStraightLineFromTheLastPoint)
{
    Brush f;
    f.tool->flagsChanged(InputEvent::flagsChanged(appkit::kShiftKeyMask));
    EXPECT_TRUE(f.tool->lineModeEnabled());
    // The first press ever only records where the line starts.
    f.pointer.press(*f.tool, Point(20, 20), appkit::kShiftKeyMask);
    f.pointer.release(*f.tool, appkit::kShiftKeyMask);
    EXPECT_EQ(f.full(20, 20).a, 0);
    f.pointer.press(*f.tool, Point(180, 80), appkit::kShiftKeyMask);
    f.pointer.release(*f.tool, appkit::kShiftKeyMask);
    for (double t : {0.0, 0.5, 1.0}) {
        const Point p(20 + 160 * t, 20 + 60 * t);
        EXPECT_NEAR(f.full(p.x, p.y).a, kOpacity, 0.005) << t;
        EXPECT_NEAR(f.scaled(p.x, p.y).a, kOpacity, 0.01) << t;
    }
    EXPECT_EQ(f.full(20, 80).a, 0);
}

TEST(SelectionPaint, TheMaskSurvivesSizeAndScaleChanges)
{
    Brush f;
    f.tool->setBrushRadius(40);
    f.stroke(Point(20, 50), Point(100, 50), 4);
    const ci::Image before = f.tool->maskImage();
    f.tool->setContentSize(Size(200, 100));
    EXPECT_TRUE(f.tool->maskImage().isSameImage(before));  // the same size rebuilds nothing
    // A larger picture keeps the painted pixels where they were.
    f.tool->setContentSize(Size(300, 120));
    EXPECT_EQ(f.tool->maskImage().extent(), Rect(0, 0, 300, 120));
    EXPECT_NEAR(f.full(60, 50).a, kOpacity, 0.005);
    EXPECT_EQ(f.full(250, 50).a, 0);
    // A new display scale makes its copy from the full-size mask.
    f.tool->setContentScale(0.25);
    EXPECT_TRUE(f.tool->maskImageAtScale(0.5).isNull());
    EXPECT_EQ(f.tool->maskImageAtScale(0.25).extent(), Rect(0, 0, 75, 30));
    EXPECT_NEAR(f.scaled(60, 50).a, kOpacity, 0.02);
    EXPECT_EQ(f.scaled(200, 50).a, 0);
    // The model sees the same through its interface.
    const IFPaintMarker& model = *f.tool;
    EXPECT_TRUE(model.maskImageAtScale(0.25).isSameImage(f.tool->maskImageAtScale(0.25)));
}

TEST(SelectionPaint, Keys)
{
    struct Case {
        const char* key;
        double opacity, width, feather;  // before
        double expected;                 // the value the key changes
        bool cursorChanges;
    };
    const Case cases[] = {
        {"-", 0.03, 100, 0.5, 0.0, false}, {"=", 0.98, 100, 0.5, 1.0, false}, {"-", 0.33, 100, 0.5, 0.28, false},
        {"[", 0.33, 100, 0.5, 90, true},   {"]", 0.33, 100, 0.5, 110, true},  {"[", 0.33, 1.05, 0.5, 1, true},
        {"]", 0.33, 190, 0.5, 200, true},  {"{", 0.33, 100, 0.02, 0, true},  {"}", 0.33, 100, 0.98, 1.0, true},
    };
    for (const Case& c : cases) {
        Brush f(1);
        f.tool->setBrushOpacity(c.opacity);
        f.tool->setBrushRadius(c.width);
        f.tool->setBrushFeather(c.feather);
        const int invalidations = f.view.cursorInvalidations;
        EXPECT_TRUE(f.tool->keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString::fromLatin1(c.key))));
        const char k = c.key[0];
        const double value = k == '-' || k == '=' ? f.tool->brushOpacity() : k == '[' || k == ']' ? f.tool->brushRadius() : f.tool->brushFeather();
        EXPECT_NEAR(value, c.expected, 1e-9) << c.key << " " << c.opacity << " " << c.width << " " << c.feather;
        EXPECT_EQ(f.view.cursorInvalidations > invalidations, c.cursorChanges) << c.key;
    }
    Brush f;
    for (const QString& other : {QString(QChar(appkit::FunctionKey::UpArrow)), QStringLiteral("m"), QString()})
        EXPECT_FALSE(f.tool->keyDown(InputEvent::key(InputEvent::Type::KeyDown, other)));
}

TEST(SelectionPaint, TheCursorIsACircleOfTheBrushsWidth)
{
    Brush f;
    f.tool->setBrushRadius(100);
    f.tool->setTransformationScale(0.5, Point(0, 0));
    const appkit::Cursor cursor = f.tool->cursorForBrush();
    ASSERT_EQ(cursor.effectiveShape(), appkit::Cursor::Shape::Custom);
    const QImage& image = cursor.cursorImage();
    EXPECT_EQ(image.size(), QSize(54, 54));
    EXPECT_EQ(cursor.hotSpot(), QPoint(27, 27));
    // The circles of radius 24.5 and 25 about (27.5, 27.5); nothing inside or in the corners.
    EXPECT_GT(image.pixelColor(52, 27).alpha(), 0);
    EXPECT_GT(image.pixelColor(27, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(27, 27).alpha(), 0);
    EXPECT_EQ(image.pixelColor(40, 27).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // The view shows it over its whole visible area.
    f.tool->resetCursorRectsForView(f.view);
    ASSERT_EQ(f.view.cursorRects.size(), 1u);
    EXPECT_EQ(f.view.cursorRects[0].first, f.view.visibleRect());
    EXPECT_EQ(f.view.cursorRects[0].second, cursor);
    // A brush wider than a cursor can show gets the crosshair.
    f.tool->setTransformationScale(4, Point(0, 0));
    EXPECT_EQ(f.tool->cursorForBrush().effectiveShape(), appkit::Cursor::Shape::Crosshair);
    EXPECT_TRUE(f.tool->cursorForBrush().cursorImage().isNull());
}
