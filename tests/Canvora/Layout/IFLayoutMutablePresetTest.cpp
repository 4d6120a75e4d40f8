// The editable preset: its cell list, the dividers in both matching modes, their pixel lines, the
// hit test, guides, dragging with its clamp and snap, and collapsing.
#include "IFLayoutMutablePreset.h"

#include "Canvora/Layout/LayoutImageTestDoubles.h"
#include "Canvora/Layout/LayoutTestDoubles.h"
#include "IFLayoutCanvas.h"
#include "IFLayoutGridPreset.h"

#include <gtest/gtest.h>

#include <algorithm>

using foundation::Point;
using foundation::Size;
using layouttest::FakeDividerMarker;
using layouttest::makeCell;

namespace {

// Builds a preset of full-height columns from pairs of x and width. The numbers pass through text,
// and 17 significant digits bring a double such as 1/3 back unchanged. An offset y of 0 with
// height 1 means the same counted from the top or the bottom.
IFLayoutPreset columns(std::initializer_list<std::pair<double, double>> spans)
{
    QVariantList cells;
    for (auto [x, w] : spans)
        cells << QVariantMap{{"Offset", QStringLiteral("{%1, 0}").arg(QString::number(x, 'g', 17))},
                             {"Size", QStringLiteral("{%1, 1}").arg(QString::number(w, 'g', 17))}};
    return IFLayoutPreset(QVariantMap{{"ImageCells", cells}});
}

const double third = 1.0 / 3;

}  // namespace

TEST(IFLayoutMutablePreset, DividerCountsInBothModes)
{
    const struct {
        Size grid;
        // Here each stretch between neighbouring cells is a divider of its own: a 3 x 2 grid has
        // two vertical ones in each of two rows and three horizontal ones, 4 + 3 = 7.
        std::size_t minMatch;
        // Here stretches on the same line count as one: two vertical lines and one horizontal make
        // 3.
        std::size_t offsetMatch;
    } cases[] = {{{3, 2}, 7, 3}, {{2, 2}, 4, 2}, {{1, 1}, 0, 0}};
    for (const auto& c : cases) {
        auto preset = IFLayoutMutablePreset::layoutPresetWithPreset(IFLayoutGridPreset(c.grid));
        // Counted before the type is set, so this is the mode a new preset starts in.
        EXPECT_EQ(preset->cellDividers().size(), c.minMatch) << c.grid.width;
        preset->setCellDividerType(2);
        EXPECT_EQ(preset->cellDividers().size(), c.offsetMatch) << c.grid.width;
        for (const auto& divider : preset->cellDividers())
            EXPECT_EQ(divider->midLine(), 0);  // no canvas has laid it out
    }
}

TEST(IFLayoutMutablePreset, EdgesAndOffsets)
{
    IFLayoutCellDivider divider({}, IFLayoutCellDivider::kDirectionX, 0.333);
    // A distance of 0.019 still matches, 0.020 no longer does.
    EXPECT_TRUE(divider.matchesOffset(0.352));
    EXPECT_FALSE(divider.matchesOffset(0.353));
    // A cell reaching 0.99 has no right divider; one at 0.001 has a left one; a floating cell none.
    IFLayoutPreset preset(QVariantMap{{"ImageCells", QVariantList{
        QVariantMap{{"Offset", "{0.001, 0}"}, {"Size", "{0.989, 1}"}},
        QVariantMap{{"Offset", "{0.5, 0.5}"}, {"Size", "{0.2, 0.2}"}, {"DetachedCell", true}}}}});
    auto editable = IFLayoutMutablePreset::layoutPresetWithPreset(preset);
    // The first cell ends at 0.001 + 0.989 = 0.99 and spans the full height, so its left edge is
    // the only divider.
    ASSERT_EQ(editable->cellDividers().size(), 1u);
    EXPECT_DOUBLE_EQ(editable->cellDividers()[0]->offset(), 0.001);
    EXPECT_EQ(IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.33333), IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.3334));
    EXPECT_FALSE(IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.3335) == IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.3334));
}

TEST(IFLayoutMutablePreset, HitTestAndGuides)
{
    IFLayoutCanvas canvas({3000, 2000});
    canvas.setCellSpacing(10);
    canvas.setLayoutPreset(IFLayoutGridPreset({3, 2}));
    IFLayoutMutablePreset* preset = canvas.layoutPreset();
    // Both halves of the line at 1/3 sit on the middle of its gap.
    const auto upper = preset->dividerAtUnitOffset(third, 0, 0.5, 1);
    ASSERT_TRUE(upper);
    const double mid = upper->midLine();
    EXPECT_NEAR(mid, 1000, 2);
    // The reach is just under 20 pixels to the side at this spacing: 19.9 hits and 20.0 misses.
    EXPECT_EQ(preset->dividerAtPoint({mid + 19.9, 1500}), upper);
    EXPECT_FALSE(preset->dividerAtPoint({mid + 20.0, 1500}));
    EXPECT_NE(preset->dividerAtPoint({mid, 500}), upper);
    canvas.setCellSpacing(100);
    canvas.layoutImages();
    // At spacing 100 a point 39 pixels away still hits, so the reach grows with the gap. The same
    // divider object comes back, so a new layout pass does not replace the dividers.
    EXPECT_EQ(preset->dividerAtPoint({upper->midLine() + 39, 1500}), upper);

    // The guides stand for the other dividers: 7 less this one leaves three vertical and three
    // horizontal.
    const auto guides = preset->guidesForCellDivider(*upper);
    EXPECT_EQ(guides->verticalGuides().size(), 3u);
    EXPECT_EQ(guides->horizontalGuides().size(), 3u);
    // Among them the lower half of the same line, from the bottom of the canvas to its middle.
    const auto& vertical = guides->verticalGuides();
    // The guide lies at the exact 3000 / 3 = 1000, whereas the divider's middle line may be off by
    // whole-pixel rounding.
    EXPECT_TRUE(std::any_of(vertical.begin(), vertical.end(), [](const auto& guide) {
        return guide->startPoint() == Point(1000, 0) && guide->endPoint() == Point(1000, 1000);
    }));
}

TEST(IFLayoutMutablePreset, DragSnapsClampsAndRemovesShutCells)
{
    IFLayoutCanvas canvas({3000, 1000});
    canvas.setLayoutPreset(columns({{0, third}, {third, third}, {2 * third, third}}));
    layouttest::MarkerView view;
    auto divider = canvas.layoutPreset()->dividerAtUnitOffset(third, 0);
    ASSERT_TRUE(divider);
    auto* marker = dynamic_cast<FakeDividerMarker*>(divider->selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->outerBoundsRect(), foundation::Rect(0, 0, 3000, 1000));
    EXPECT_TRUE(marker->selectionGuides() && marker->selectionGuides()->snapTolerance() == 20);

    // Released at 0.508: snapped to 0.5.
    divider->selectionWillStartLiveUpdate();
    EXPECT_TRUE(canvas.isInLiveUpdate());
    marker->unit = 0.508;
    divider->selectionMarkerChanged(marker);
    // Still the raw 0.508, although it lies only 0.008 from the middle.
    EXPECT_DOUBLE_EQ(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 0.508);
    divider->selectionDidEndLiveUpdate();
    EXPECT_FALSE(canvas.isInLiveUpdate());
    EXPECT_DOUBLE_EQ(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 0.5);
    EXPECT_TRUE(canvas.layoutPreset()->isLayoutEdited());

    // Dragged across its neighbour: stopped at the neighbour's far edge, which shuts it; the shut
    // cell goes with its photo at the end of the drag.
    auto second = canvas.layoutPreset()->dividerAtUnitOffset(0.5, 0);
    ASSERT_TRUE(second);
    canvas.layoutImageAtIndex(2)->setCGImage(layouttest::plainPhoto(50, 50));
    // Kept to show by identity that the right photo survives when the list shrinks.
    IFLayoutImage* lastPhoto = canvas.layoutImageAtIndex(2);
    marker = dynamic_cast<FakeDividerMarker*>(second->selectionMarkerWithView(view));
    second->selectionWillStartLiveUpdate();
    marker->unit = 0.8;
    second->selectionMarkerChanged(marker);
    // The marker asks for 0.8, but the divider stops at 2/3, the far edge of the middle cell,
    // whose width becomes 0.
    EXPECT_NEAR(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 2 * third, 1e-9);
    EXPECT_NEAR(canvas.layoutPreset()->presetCellAtIndex(1)->size().width, 0, 1e-9);
    second->selectionDidEndLiveUpdate();
    ASSERT_EQ(canvas.layoutPreset()->cellCount(), 2u);
    EXPECT_EQ(canvas.layoutImageCount(), 2u);
    // The photo of the shut cell is gone, so the last one moved from index 2 to 1.
    EXPECT_EQ(canvas.layoutImageAtIndex(1), lastPhoto);

    // Released at 0.489 on a fresh line: not snapped.
    canvas.setLayoutPreset(columns({{0, third}, {third, third}, {2 * third, third}}));
    auto line = canvas.layoutPreset()->dividerAtUnitOffset(third, 0);
    marker = dynamic_cast<FakeDividerMarker*>(line->selectionMarkerWithView(view));
    line->selectionWillStartLiveUpdate();
    // The distance to the middle is 0.011, too far to snap, while the 0.008 above was near enough.
    marker->unit = 0.489;
    line->selectionMarkerChanged(marker);
    line->selectionDidEndLiveUpdate();
    EXPECT_DOUBLE_EQ(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 0.489);
}

TEST(IFLayoutMutablePreset, Collapse)
{
    IFLayoutCanvas canvas({3000, 1000});
    canvas.setLayoutPreset(columns({{0, third}, {third, third}, {2 * third, third}}));
    // The cell before the divider takes over the one behind it: 1/3 + 1/3 = 2/3. The canvas drops
    // a photo along with the cell.
    canvas.layoutPreset()->dividerAtUnitOffset(third, 0)->collapseCellDivider();
    ASSERT_EQ(canvas.layoutPreset()->cellCount(), 2u);
    EXPECT_NEAR(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 2 * third, 1e-9);
    EXPECT_EQ(canvas.layoutImageCount(), 2u);

    // The remaining line is found at its old place, 2/3, and collapsing it leaves one cell over
    // the full width.
    canvas.layoutPreset()->dividerAtUnitOffset(2 * third, 0)->collapseCellDivider();
    ASSERT_EQ(canvas.layoutPreset()->cellCount(), 1u);
    EXPECT_NEAR(canvas.layoutPreset()->presetCellAtIndex(0)->size().width, 1, 1e-9);
}

TEST(IFLayoutMutablePreset, CellListOperations)
{
    auto preset = IFLayoutMutablePreset::layoutPresetWithPreset(IFLayoutGridPreset({2, 1}));
    EXPECT_FALSE(preset->isLayoutEdited());
    // An index past the end appends: the cell is at index 2 when the next move picks it up.
    preset->insertPresetCell(makeCell(0.1, 0.1, 0.2, 0.2, true), 99);
    EXPECT_EQ(preset->cellCount(), 3u);
    EXPECT_TRUE(preset->isLayoutEdited());
    preset->movePresetCellAtIndex(2, 0);
    EXPECT_TRUE(preset->presetCellAtIndex(0)->isDetachedCell());
    // A source index past the end is ignored, and reading past the end below gives null instead of
    // failing.
    preset->movePresetCellAtIndex(7, 0);
    EXPECT_FALSE(preset->presetCellAtIndex(3));
    preset->removePresetCell(preset->presetCellAtIndex(0).get());
    EXPECT_EQ(preset->cellCount(), 2u);
}
