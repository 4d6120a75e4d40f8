// The masks with the real tools a canvas makes for them: what the user does with the gradient
// line, the threshold dial and the brush reaches the mask that reads the tool back.
#include <gtest/gtest.h>

#include "IFMaskGradient.h"
#include "IFMaskLuminance.h"
#include "IFMaskPaint.h"
#include "MarkerTestSupport.h"
#include "MaskMarkerFakes.h"
#include "SelectionGradient.h"
#include "SelectionPaint.h"
#include "SelectionThreshold.h"
#include "platform/ci/CiTestSupport.h"

using canvoratest::LayerStandIn;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;
using markertest::Pointer;

namespace {

// A canvas at zoom 1 that makes the tools themselves, shown at `scale`.
struct ToolCanvas : IFCanvasView {
    // Given to each tool as its view and also to Pointer, so both work on the same one.
    FakeTargetView target;
    double scale = 1;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        std::unique_ptr<SelectionMarker> made;
        switch (kind) {
        case SelectionMarkerKind::Gradient: made = SelectionGradient::cropMarkerForView(&target); break;
        case SelectionMarkerKind::Threshold: made = SelectionThreshold::cropMarkerForView(&target); break;
        case SelectionMarkerKind::Paint: made = SelectionPaint::cropMarkerForView(&target); break;
        default: break;
        }
        // Kinds not listed above leave this null, and the caller gets null. A made tool starts at
        // zoom 1 with no offset, so pointer positions can be given as plain canvas points.
        if (made)
            made->setTransformationScale(1, Point(0, 0));
        return made;
    }
    double contentScale() const override { return scale; }
};

}  // namespace

TEST(EffectToolMasks, TheGradientLineDrawnOnAFreshMaskIsTheMasksLine)
{
    LayerStandIn layer;
    // The layer lies at (10, 20) on the canvas, and the mask's points are relative to it: a press
    // at (110, 120) becomes (100, 100), and a release at (310, 120) becomes (300, 100).
    layer.translation = Point(10, 20);
    layer.visibleFrame = Rect(10, 20, 400, 200);
    IFMaskGradient mask;
    mask.setDelegate(&layer);
    mask.setContentSize(Size(400, 200));
    ToolCanvas canvas;
    SelectionMarker* tool = mask.selectionMarkerWithView(canvas);
    ASSERT_TRUE(dynamic_cast<SelectionGradient*>(tool));
    // A fresh mask has no line yet, so the tool is open for one to be drawn.
    EXPECT_TRUE(tool->canSelect());
    Pointer pointer(canvas.target);
    pointer.press(*tool, Point(110, 120));
    pointer.dragInSteps(*tool, Point(310, 120), 3);
    pointer.release(*tool);
    // On this call the mask reads the line back from the tool.
    mask.selectionMarkerChanged(tool);
    EXPECT_EQ(mask.startPoint(), Point(100, 100));
    EXPECT_EQ(mask.endPoint(), Point(300, 100));
    // Selected again, the tool edits the mask's line.
    EXPECT_EQ(mask.selectionMarkerWithView(canvas), tool);
    // With a line in place a drag edits it and does not start a new one.
    EXPECT_FALSE(tool->canSelect());
}

TEST(EffectToolMasks, TheDialsThresholdSurvivesZoomingOnTheWayToTheMask)
{
    LayerStandIn layer;
    layer.visibleFrame = Rect(0, 0, 101, 60);
    IFMaskLuminance mask;
    mask.setDelegate(&layer);
    mask.setContentSize(Size(101, 60));
    ToolCanvas canvas;
    auto* dial = dynamic_cast<SelectionThreshold*>(mask.selectionMarkerWithView(canvas));
    ASSERT_TRUE(dial);
    // The dial starts from the mask's own value, so what is read back later can be compared with
    // it.
    EXPECT_DOUBLE_EQ(dial->threshold(), mask.threshold());
    // At 2.5 the width of 101 becomes 252.5, not a whole number, so a threshold worked back from
    // rounded view positions could drift. The value has to come through unchanged.
    dial->setTransformationScale(2.5, Point(0, 0));
    mask.selectionMarkerChanged(dial);
    EXPECT_DOUBLE_EQ(mask.threshold(), 0.85);
}

TEST(EffectToolMasks, BrushStrokesReachThePaintMaskAtFullSizeAndOnScreen)
{
    LayerStandIn layer;
    layer.visibleFrame = Rect(0, 0, 200, 100);
    IFMaskPaint mask;
    mask.setDelegate(&layer);
    mask.setContentSize(Size(200, 100));
    ToolCanvas canvas;
    // The canvas shows the content at half size, yet the stroke below is given in full-size
    // content points: its row 50 is found at 50 for output scale 1 and at 25 for scale 0.5.
    canvas.scale = 0.5;
    auto* brush = dynamic_cast<SelectionPaint*>(mask.selectionMarkerWithView(canvas));
    ASSERT_TRUE(brush);
    // With radius 20 the stroke covers rows 30 to 70 at full size and 15 to 35 at half size, so
    // the samples at rows 80 and 40 lie outside it.
    brush->setBrushRadius(20);
    // No feather gives a hard edge, which is why the samples outside can be compared with exactly
    // 0.
    brush->setBrushFeather(0);
    Pointer pointer(canvas.target);
    pointer.press(*brush, Point(20, 50));
    pointer.dragInSteps(*brush, Point(180, 50), 12);
    pointer.release(*brush);
    mask.selectionMarkerChanged(brush);
    // The test sets no opacity, so the default applies. The 12 steps of the drag overlap but must
    // not add up to more than this.
    const double opacity = SelectionPaint::kDefaultBrushOpacity;
    EXPECT_NEAR(citest::samplePixel(mask.outputImageWithScale(1), 100, 50).a, opacity, 0.005);
    EXPECT_EQ(citest::samplePixel(mask.outputImageWithScale(1), 100, 80).a, 0);
    EXPECT_NEAR(citest::samplePixel(mask.outputImageWithScale(0.5), 50, 25).a, opacity, 0.01);
    EXPECT_EQ(citest::samplePixel(mask.outputImageWithScale(0.5), 50, 40).a, 0);
}
