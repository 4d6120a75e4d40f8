// The collage's own markers driven by the pointer against the real collage objects: a divider's
// line dragged across its canvas, and a floating cell's frame moved, each read back by its object.
#include "Canvora/MarkerTestSupport.h"
#include "Canvora/Layout/LayoutImageTestDoubles.h"
#include "Canvora/Layout/LayoutTestDoubles.h"
#include "IFLayoutCanvas.h"
#include "IFLayoutCellDivider.h"
#include "IFLayoutMutablePreset.h"
#include "SelectionDivider.h"
#include "SelectionLayoutCell.h"

#include <gtest/gtest.h>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using markertest::FakeTargetView;

namespace {

// Makes the collage markers with a target view, as the canvas does.
struct CollageMarkerView : IFCanvasView {
    // The markers keep working with this target and the tests build their pointer events from it,
    // so it has to outlive them.
    FakeTargetView target;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        if (kind == SelectionMarkerKind::Divider)
            return SelectionDivider::cropMarkerForView(&target);
        if (kind == SelectionMarkerKind::LayoutCell)
            return SelectionLayoutCell::cropMarkerForView(&target);
        // Other kinds get no marker.
        return nullptr;
    }
    double contentScale() const override { return 1.0; }
};

TEST(CollageMarkers, ADraggedDividerMovesItsCellsAndItsBand)
{
    const double third = 1.0 / 3;
    QVariantList cells;
    // Seventeen significant digits bring a double back exactly from text, so the cells meet
    // without gaps and the lookup by a third below finds its divider.
    for (double x : {0.0, third, 2 * third})
        cells << QVariantMap{{"Offset", QStringLiteral("{%1, 0}").arg(QString::number(x, 'g', 17))},
                             {"Size", QStringLiteral("{%1, 1}").arg(QString::number(third, 'g', 17))}};
    IFLayoutCanvas canvas({3000, 1000});
    canvas.setLayoutPreset(IFLayoutPreset(QVariantMap{{"ImageCells", cells}}));
    CollageMarkerView view;
    auto divider = canvas.layoutPreset()->dividerAtUnitOffset(third, 0);
    ASSERT_TRUE(divider);
    auto* marker = dynamic_cast<SelectionDivider*>(divider->selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    // Read back rather than assumed to be 1000, so that the press lands on the line itself.
    const double line = marker->midLine();
    EXPECT_NEAR(line, 1000, 20);

    marker->mouseDown(view.target.mouse(InputEvent::Type::LeftMouseDown, Point(line, 500)));
    ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
    // The live update opens after the press and closes after the release, and the divider is told
    // of the marker's change after each pointer step in between.
    divider->selectionWillStartLiveUpdate();
    marker->mouseDragged(view.target.drag(Point(1230, 500)));
    divider->selectionMarkerChanged(marker);
    // While dragging, the line follows the pointer exactly: 1230 of 3000 is 0.41. Only the release
    // below moves it to 0.4.
    EXPECT_DOUBLE_EQ(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 1230.0 / 3000);
    EXPECT_NEAR(marker->midLine(), line + 230, 1);  // the band follows the gap after the layout
    marker->mouseUp(view.target.mouse(InputEvent::Type::LeftMouseUp, Point(1230, 500)));
    divider->selectionMarkerChanged(marker);
    divider->selectionDidEndLiveUpdate();
    // Released near a preset offset: the divider puts the line on it.
    EXPECT_DOUBLE_EQ(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 0.4);
}

TEST(CollageMarkers, AMovedFloatingFrameBecomesTheCellsOffset)
{
    layouttest::FakeLayoutImageCanvas canvas;
    canvas.content = {2000, 1000};
    canvas.border = {0, 0};
    IFLayoutImage image(&canvas);
    // A fifth of the 2000 × 1000 content is 400 × 200; the frame set below is 20 smaller each way.
    auto cell = layouttest::makeCell(0.5, 0.5, 0.2, 0.2, true);
    image.setDetachedImage(true);
    image.setPresetCell(cell);
    image.setFrame({800, 400, 380, 180});
    CollageMarkerView view;
    auto* marker = dynamic_cast<SelectionLayoutCell*>(image.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    // Well inside the frame, away from its edges, so the press starts a move.
    marker->mouseDown(view.target.mouse(InputEvent::Type::LeftMouseDown, Point(950, 500)));
    ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
    // The pointer travels by (100, 50), and the frame's origin goes from (800, 400) to (900, 450)
    // with its size unchanged.
    marker->mouseDragged(view.target.drag(Point(1050, 550)));
    image.selectionMarkerChanged(marker);
    EXPECT_EQ(image.frame(), Rect(900, 450, 380, 180));
    // The cell's offset is the frame's centre as a share of the content: 900 + 380 / 2 = 1090 of
    // 2000, and 450 + 180 / 2 = 540 of 1000. The marker's text shows the same pair as percentages.
    EXPECT_DOUBLE_EQ(cell->offset().x, 1090.0 / 2000);
    EXPECT_DOUBLE_EQ(cell->offset().y, 540.0 / 1000);
    EXPECT_EQ(marker->metricsText(), "Origin: 54.5, 54.0 %");
}

}  // namespace
