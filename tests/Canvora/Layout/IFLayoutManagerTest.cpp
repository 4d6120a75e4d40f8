// The layout pass: whole-pixel frames for grid and floating cells, shared divider lines, parked
// photos, and the preferred size of the fit-within mode.
#include "IFLayoutGridPreset.h"
#include "IFLayoutManager.h"
#include "IFLayoutPresetOffset.h"
#include "Canvora/Layout/LayoutTestDoubles.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;
using layouttest::FakeCanvas;
using layouttest::FakePreset;
using layouttest::makeCell;

namespace {

// An expected divider. The direction and the offset, rounded to three decimals, select the entry;
// the origin is its pixel position. In the first grid case 1/3 is looked up as 0.333 and lies at
// 852, the middle of the gap from 847 to 857.
struct Line {
    std::uint64_t direction;
    double offset;
    double origin;
};

// Compares the count first, so that an unexpected extra line fails too. A fatal assertion in here
// ends only this helper; the calling test runs on.
void expectLines(const FakeCanvas& canvas, std::initializer_list<Line> expected)
{
    ASSERT_TRUE(canvas.preset);
    const IFLayoutPresetOffset::Set& lines = canvas.preset->dividerOffsets;
    EXPECT_EQ(lines.size(), expected.size());
    for (const Line& e : expected) {
        // The probe needs no pixel origin, because lookups go by rounded offset and direction
        // alone.
        IFLayoutPresetOffset probe = IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(e.offset);
        probe.setDirection(e.direction);
        const auto found = lines.find(probe);
        ASSERT_NE(found, lines.end()) << e.direction << " " << e.offset;
        EXPECT_EQ(found->origin(), e.origin) << e.direction << " " << e.offset;
    }
}

// Runs one pass on a FakePreset made from the given preset. Tests must therefore look for cells
// and recorded lines in canvas.preset, not in the preset they passed. No photos are added here;
// the pass creates those the cells need.
void layOut(FakeCanvas& canvas, const IFLayoutPreset& preset)
{
    canvas.preset = std::make_unique<FakePreset>(preset);
    IFLayoutManager().layoutImagesOfLayoutCanvas(canvas);
}

constexpr std::uint64_t X = IFLayoutPresetOffset::kDirectionX;
constexpr std::uint64_t Y = IFLayoutPresetOffset::kDirectionY;

}  // namespace

TEST(IFLayoutManager, GridFramesAndSharedLines)
{
    const struct {
        const char* name;
        Size content;
        // The gaps come off before the width is shared out: (2560 − 2 × 10) / 3 = 846.67, rounded
        // up to 847.
        double spacing;
        Size border;
        Size grid;
        // Frames in cell order, top row first, with y counted from the bottom. The last column
        // takes what is left up to the border: 1714 + 846 = 2560 in the first case.
        std::vector<Rect> frames;
        // With spacing 9, half a gap is 4.5. The first cell ends at 20 + 834 = 854 and records
        // 858; the cell below aligns to that line and ends at 853, while the next column starts at
        // 862.
        std::initializer_list<Line> lines;
    } cases[] = {
        {"2560 x 1440, spacing 10",
         {2560, 1440},
         10,
         {},
         {3, 2},
         {{0, 725, 847, 715}, {857, 725, 847, 715}, {1714, 725, 846, 715}, {0, 0, 847, 715}, {857, 0, 847, 715},
          {1714, 0, 846, 715}},
         {{Y, 0.5, 720}, {X, 0.333, 852}, {X, 0.667, 1709}}},
        // Odd spacing: the cell that records a line and those aligning to it later lie a pixel apart.
        {"border 20, spacing 9",
         {2560, 1440},
         9,
         {20, 20},
         {3, 2},
         {{20, 725, 834, 695}, {862, 724, 834, 696}, {1704, 724, 836, 696}, {20, 20, 833, 695}, {862, 20, 833, 695},
          {1704, 20, 836, 695}},
         {{Y, 0.5, 720}, {X, 0.333, 858}, {X, 0.667, 1700}}},
        {"1000 x 800, 2 x 2",
         {1000, 800},
         10,
         {},
         {2, 2},
         {{0, 405, 495, 395}, {505, 405, 495, 395}, {0, 0, 495, 395}, {505, 0, 495, 395}},
         {{Y, 0.5, 400}, {X, 0.5, 500}}},
        // No spacing, no border: the cells tile the canvas and the far ones reach its edges.
        {"tiled 3 x 3",
         {1000, 700},
         0,
         {},
         {3, 3},
         {{0, 467, 334, 233}, {334, 467, 334, 233}, {668, 467, 332, 233}, {0, 234, 334, 233}, {334, 234, 334, 233},
          {668, 234, 332, 233}, {0, 0, 334, 234}, {334, 0, 334, 234}, {668, 0, 332, 234}},
         {{Y, 0.667, 467}, {Y, 0.333, 234}, {X, 0.333, 334}, {X, 0.667, 668}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCanvas canvas(c.content, c.spacing, c.border);
        layOut(canvas, IFLayoutGridPreset(c.grid));
        ASSERT_EQ(canvas.images.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Stops before the dereference below if the pass gave this photo no frame.
            ASSERT_TRUE(canvas.image(i).frame) << i;
            EXPECT_EQ(*canvas.image(i).frame, c.frames[i]) << i;
            EXPECT_EQ(canvas.image(i).cell, canvas.preset->presetArray()[i]) << i;
        }
        expectLines(canvas, c.lines);
        // The lines reach the preset as one finished set, not cell by cell.
        EXPECT_EQ(canvas.preset->dividerHandOvers, 1);
    }
}

TEST(IFLayoutManager, CellsNearTheFarEdge)
{
    // x + w = 0.999 reaches the right border; exactly 0.99 keeps its width and records no line.
    FakeCanvas canvas({1000, 800}, 10);
    layOut(canvas, FakePreset({makeCell(0, 0, 0.5, 1), makeCell(0.5, 0, 0.499, 1)}));
    // The line lies at 500, so this cell starts at 505, and its 495 pixels end exactly at 1000.
    EXPECT_EQ(*canvas.image(1).frame, Rect(505, 0, 495, 800));

    FakeCanvas exact({1000, 800}, 10);
    layOut(exact, FakePreset({makeCell(0, 0, 0.5, 1), makeCell(0.5, 0, 0.49, 1)}));
    // Makes sure the sum is the very double 0.99, so that the case tests the boundary itself and
    // not a neighbouring value.
    ASSERT_EQ(0.5 + 0.49, 0.99);
    EXPECT_EQ(*exact.image(1).frame, Rect(505, 0, 486, 800));  // 0.49 × (1000 − 10), rounded up
    expectLines(exact, {{X, 0.5, 500}});
}

TEST(IFLayoutManager, FloatingCellsIgnoreSpacingAndLines)
{
    FakeCanvas canvas({1000, 800}, 10);
    // The offset of a floating cell is its centre: 0.375 × 1000 = 375 and 0.375 × 800 = 300.
    // Taking off half of the 250 x 200 size gives the corner (250, 200).
    auto cell = makeCell(0.375, 0.375, 0.25, 0.25, true);
    cell->setAngle(12.5);
    layOut(canvas, FakePreset({makeCell(0, 0, 0.5, 1), makeCell(0.5, 0, 0.5, 1), cell}));
    const layouttest::FakeImage& floating = canvas.image(2);
    EXPECT_EQ(*floating.frame, Rect(250, 200, 250, 200));
    EXPECT_TRUE(floating.detached);
    EXPECT_EQ(floating.angle, 12.5);
    EXPECT_FALSE(canvas.image(0).detached);
    expectLines(canvas, {{X, 0.5, 500}});

    // Rounding up happens in single precision, which absorbs the error of sums such as 0.1 × 3.
    FakeCanvas rounding({1000, 1000}, 0);
    layOut(rounding, FakePreset({makeCell(0.1 + 0.1 + 0.1, 0.5, 0.2, 0.2, true)}));
    // Guards the premise: the product lies just above 300, so rounding up in double precision
    // would give 301 and move the frame to x 201.
    ASSERT_GT((0.1 + 0.1 + 0.1) * 1000, 300.0);
    EXPECT_EQ(*rounding.image(0).frame, Rect(200, 400, 200, 200));

    // Over a border the centre is placed within the usable area.
    FakeCanvas bordered({2000, 1000}, 0, {50, 50});
    // The fractions refer to the usable 1900 x 900. The centre is at 50 + 700 = 750 and 50 + 350 =
    // 400, which puts the corner of the 400 x 200 frame at (550, 300).
    layOut(bordered, FakePreset({makeCell(700.0 / 1900, 350.0 / 900, 400.0 / 1900, 200.0 / 900, true)}));
    EXPECT_EQ(*bordered.image(0).frame, Rect(550, 300, 400, 200));
}

TEST(IFLayoutManager, HandsOverDetachedFlagThenCellThenAngleThenFrame)
{
    FakeCanvas canvas({1000, 800}, 10);
    layOut(canvas, IFLayoutGridPreset(Size(1, 1)));
    // Comparing the whole record fixes the order and also that each setter is called just once.
    EXPECT_EQ(canvas.image(0).calls, QStringList({"detached", "cell", "angle", "frame"}));
}

TEST(IFLayoutManager, ParksPhotosPastTheLastCell)
{
    FakeCanvas canvas({1000, 800}, 10);
    canvas.preset = std::make_unique<FakePreset>(IFLayoutGridPreset(Size(3, 1)));
    canvas.addImages(5);
    canvas.images[4]->fourFold = true;  // parked whatever its kind
    // A stale cell, so that the null check below shows the pass clearing it.
    canvas.images[3]->cell = canvas.preset->presetArray()[0];
    IFLayoutManager().layoutImagesOfLayoutCanvas(canvas);
    ASSERT_EQ(canvas.images.size(), 5u);
    EXPECT_EQ(canvas.created, 0);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(canvas.image(i).frame->isEmpty()) << i;
    for (std::size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(*canvas.image(i).frame, Rect()) << i;
        EXPECT_EQ(canvas.image(i).cell, nullptr) << i;
    }
    EXPECT_TRUE(canvas.images[4]->fourFold);
}

TEST(IFLayoutManager, CreatesMissingPhotosAndReplacesPhotosOfTheWrongKind)
{
    FakeCanvas canvas({1000, 800}, 0);
    IFLayoutGridPreset grid(Size(2, 1));
    grid.presetArray()[0]->setFourFoldReflectedCell(true);
    canvas.preset = std::make_unique<FakePreset>(grid);
    canvas.addImages(1);  // plain, where a four-fold photo is wanted
    canvas.images[0]->fourFold = false;
    // A distinctive size that shows the picture moving over to the replacement.
    canvas.images[0]->photo = Size(300, 200);
    IFLayoutManager().layoutImagesOfLayoutCanvas(canvas);
    ASSERT_EQ(canvas.images.size(), 2u);
    // One replacement for the first cell and one new photo for the second.
    EXPECT_EQ(canvas.created, 2);
    EXPECT_TRUE(canvas.image(0).fourFold);
    EXPECT_EQ(canvas.image(0).photo, Size(300, 200));
    EXPECT_EQ(*canvas.image(1).frame, Rect(500, 0, 500, 800));
}

TEST(IFLayoutManager, WithoutPresetEveryPhotoIsParked)
{
    FakeCanvas canvas({1000, 800}, 10);
    canvas.addImages(2);
    IFLayoutManager().layoutImagesOfLayoutCanvas(canvas);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(*canvas.image(i).frame, Rect());
        EXPECT_EQ(canvas.image(i).cell, nullptr);
    }

    // A preset without cells parks them too and gets an empty set of lines.
    FakeCanvas empty({1000, 800}, 10);
    empty.preset = std::make_unique<FakePreset>(IFLayoutPreset::CellList());
    empty.addImages(1);
    IFLayoutManager().layoutImagesOfLayoutCanvas(empty);
    EXPECT_EQ(*empty.image(0).frame, Rect());
    EXPECT_EQ(empty.preset->dividerHandOvers, 1);
    EXPECT_TRUE(empty.preset->dividerOffsets.empty());
}

TEST(IFLayoutManager, EmptyCellsAreLoggedAndLaidOutAsComputed)
{
    // Must exist before the pass, or its messages are missed.
    testsupport::LogCapture log;
    // Two gaps of 80 take 160 of the 100 pixels, which leaves −60 for three cells.
    FakeCanvas canvas({100, 100}, 80);
    layOut(canvas, IFLayoutGridPreset(Size(3, 1)));
    ASSERT_EQ(canvas.images.size(), 3u);
    EXPECT_LE(canvas.image(1).frame->size.width, 0);
    const QStringList lines = log.captured();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("IFLayoutManager: Cell  idx: 0 (0.00, 0.00 0.33 x 1.00) cellspacing: 160.00, 0.00"));
}

TEST(IFLayoutManager, PreferredSize)
{
    const struct {
        const char* name;
        IFLayoutPreset::CellList cells;
        std::vector<Size> photos;
        Size border;
        // The half-width cells ask for 1200 / 0.5 = 2400 by 900 and 1500 / 0.5 = 3000 by 1000; the
        // smaller values win. A border counts on both sides: 8000 − 2 × 100 = 7800 and 8000 − 2 ×
        // 50 = 7900.
        Size expected;
    } cases[] = {
        {"one full cell", {makeCell(0, 0, 1, 1)}, {{3000, 2000}}, {}, {3000, 2000}},
        {"no photos", {makeCell(0, 0, 1, 1)}, {}, {}, {8000, 8000}},
        {"empty photo", {makeCell(0, 0, 1, 1)}, {{0, 0}}, {}, {8000, 8000}},
        {"two half-width cells", {makeCell(0, 0, 0.5, 1), makeCell(0.5, 0, 0.5, 1)}, {{1200, 900}, {1500, 1000}}, {},
         {2400, 900}},
        {"border taken off, not added back", {makeCell(0, 0, 1, 1)}, {{9000, 9000}}, {100, 50}, {7800, 7900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCanvas canvas({2560, 1440}, 10, c.border);
        canvas.preset = std::make_unique<FakePreset>(c.cells);
        for (const Size& photo : c.photos)
            canvas.addImages(1, photo);
        EXPECT_EQ(IFLayoutManager().preferredSizeOfLayoutCanvas(canvas, {8000, 8000}), c.expected);
    }
}

TEST(IFLayoutPresetOffset, SetMembershipByRoundedOffsetAndDirection)
{
    IFLayoutPresetOffset::Set set;
    set.insert(IFLayoutPresetOffset::layoutPresetOffsetWithOriginForXOffset(852, 0.33333));
    EXPECT_EQ(set.count(IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.3334)), 1u);   // both 0.333
    EXPECT_EQ(set.count(IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(0.3335)), 0u);   // 0.334
    EXPECT_EQ(set.count(IFLayoutPresetOffset::layoutPresetOffsetWithYOffset(0.33333)), 0u);  // other direction
    // The entry found carries the stored origin, so the set also works as a map from a line to its
    // pixel position.
    EXPECT_EQ(set.find(IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(1.0 / 3))->origin(), 852);

    const IFLayoutPresetOffset a = IFLayoutPresetOffset::layoutPresetOffsetWithOriginForYOffset(10, 2.0 / 3);
    const IFLayoutPresetOffset b = IFLayoutPresetOffset::layoutPresetOffsetWithOriginForYOffset(99, 0.667);
    // The origins 10 and 99 take no part in equality. The hash has to agree with it, or a lookup
    // could miss an equal entry.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.offset(), 0.667);
    EXPECT_EQ(a.direction(), IFLayoutPresetOffset::kDirectionY);

    const IFLayoutPresetOffset fresh;
    EXPECT_EQ(fresh.offset(), 0.0);
    EXPECT_EQ(fresh.direction(), IFLayoutPresetOffset::kDirectionX);
    EXPECT_EQ(fresh.origin(), 0.0);

    IFLayoutPresetOffset set3;
    set3.setOffset(0.0005);  // halves away from zero
    EXPECT_EQ(set3.offset(), 0.001);
}
