// Layout presets and cells: the dictionary form with its top-down y and edge snap, and the grid
// generator.
#include "IFLayoutGridPreset.h"
#include "IFLayoutPreset.h"
#include "IFLayoutPresetCell.h"
#include "Canvora/Layout/LayoutTestDoubles.h"

#include <QVariantList>
#include <gtest/gtest.h>

using foundation::Point;
using foundation::Size;

namespace {

// Takes the offset as the cell holds it, with y counted from the bottom; the dictionary form
// counts from the top.
std::shared_ptr<IFLayoutPresetCell> makeCell(Point offset, Size size, bool detached = false)
{
    return layouttest::makeCell(offset.x, offset.y, size.width, size.height, detached);
}

// Reads the offset straight from the dictionary text, so that a test sees the stored y without the
// cell's own conversion.
Point storedOffset(const QVariantMap& cell)
{
    return foundation::pointFromString(cell.value(QString::fromLatin1(IFLayoutPresetCell::kOffsetKey)).toString());
}

// Builds the stored form by hand, with y from the top. The floating flag is added only when set,
// just as the writer leaves out defaults.
QVariantMap cellDictionary(Point stored, Size size, bool detached = false)
{
    QVariantMap d;
    d.insert(QString::fromLatin1(IFLayoutPresetCell::kOffsetKey), foundation::toString(stored));
    d.insert(QString::fromLatin1(IFLayoutPresetCell::kSizeKey), foundation::toString(size));
    if (detached)
        d.insert(QString::fromLatin1(IFLayoutPresetCell::kDetachedCellKey), true);
    return d;
}

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

}  // namespace

TEST(IFLayoutPresetCell, WritesYFromTheTopWithTheEdgeSnap)
{
    const struct {
        Point held;
        Size size;
        bool detached;
        // A grid cell is stored at (1 − y) − height, so the bottom row of three gives 1 − 0 − 1/3
        // = 2/3. A floating cell is stored at 1 − y, since its offset is the centre and the height
        // plays no part.
        Point stored;
    } cases[] = {
        {{0, 2.0 / 3}, {1.0 / 3, 1.0 / 3}, false, {0, 0}},          // top row of three: snapped to 0
        {{0, 0}, {1.0 / 3, 1.0 / 3}, false, {0, 2.0 / 3}},          // bottom row of three
        {{0.25, 0.5}, {0.5, 0.49}, false, {0.25, (1 - 0.5) - 0.49}},  // sum 0.99 exactly: converted
        {{0.5, 0.3}, {0.2, 0.2}, true, {0.5, 0.7}},                   // floating: centre mirrored
    };
    for (const auto& c : cases) {
        auto cell = makeCell(c.held, c.size, c.detached);
        const Point stored = storedOffset(cell->attributes());
        EXPECT_DOUBLE_EQ(stored.x, c.stored.x) << c.held.y;
        EXPECT_NEAR(stored.y, c.stored.y, 1e-12) << c.held.y;
        // The tolerance above would let a tiny remainder pass. Without the snap, 1 − 2/3 − 1/3
        // leaves about 5.6e-17 in double precision, so the snapped zero is checked exactly.
        if (c.stored.y == 0) {
            EXPECT_EQ(stored.y, 0.0) << c.held.y;
        }
    }
}

TEST(IFLayoutPresetCell, ReadsYBackFromTheTop)
{
    const struct {
        Point stored;
        Size size;
        bool detached;
        // Reading uses the same mirror as writing, which undoes itself: a stored y of 0 with
        // height 0.25 gives 1 − 0 − 0.25 = 0.75.
        Point held;
    } cases[] = {
        {{0, 0.66}, {0.5, 0.34}, false, {0, 0}},                     // sum 1.0: reaches the bottom edge
        {{0, 0.5}, {0.5, 0.49}, false, {0, (1 - 0.5) - 0.49}},       // sum 0.99: converted, about 0.01
        {{0.5, 0.7}, {0.2, 0.2}, true, {0.5, 0.3}},                  // floating
        {{0.1, 0}, {0.4, 0.25}, false, {0.1, 0.75}},                 // top row
    };
    for (const auto& c : cases) {
        IFLayoutPresetCell cell(cellDictionary(c.stored, c.size, c.detached));
        EXPECT_DOUBLE_EQ(cell.offset().x, c.held.x) << c.stored.y;
        EXPECT_NEAR(cell.offset().y, c.held.y, 1e-12) << c.stored.y;
        EXPECT_EQ(cell.size(), c.size);
        EXPECT_EQ(cell.isDetachedCell(), c.detached);
    }
    // Checked exactly, because a cell that reaches the bottom edge must get a true 0 and not a
    // rounding remainder.
    IFLayoutPresetCell snapped(cellDictionary({0, 0.66}, {0.5, 0.34}));
    EXPECT_EQ(snapped.offset().y, 0.0);
    // The sum of 0.99 is not yet past the limit for the snap, so the small distance of 0.01 is
    // kept.
    IFLayoutPresetCell converted(cellDictionary({0, 0.5}, {0.5, 0.49}));
    EXPECT_NEAR(converted.offset().y, 0.01, 1e-9);
}

TEST(IFLayoutPresetCell, FloatingCellRoundTrips)
{
    auto cell = makeCell({0.5, 0.3}, {0.25, 0.25}, true);
    const QVariantMap written = cell->attributes();
    // The height is not taken off here; doing so would store 1 − 0.3 − 0.25 = 0.45 instead of 0.7.
    EXPECT_EQ(storedOffset(written), Point(0.5, 0.7));
    EXPECT_TRUE(written.value(key(IFLayoutPresetCell::kDetachedCellKey)).toBool());
    IFLayoutPresetCell back(written);
    EXPECT_TRUE(back.isDetachedCell());
    EXPECT_DOUBLE_EQ(back.offset().x, 0.5);
    EXPECT_NEAR(back.offset().y, 0.3, 1e-15);
}

TEST(IFLayoutPresetCell, AngleGoesThroughSinglePrecision)
{
    auto cell = makeCell({0, 0}, {1, 1});
    cell->setAngle(12.3);
    const QVariantMap written = cell->attributes();
    const QVariant angle = written.value(key(IFLayoutPresetCell::kAngleKey));
    EXPECT_EQ(angle.typeId(), QMetaType::Float);
    EXPECT_EQ(angle.toFloat(), 12.3f);
    IFLayoutPresetCell back(written);
    // 12.3 has no exact binary form, so the first save changes the value slightly. Later round
    // trips keep it, because a float widened to double narrows back without loss.
    EXPECT_EQ(back.angle(), double(12.3f));
    EXPECT_NE(back.angle(), 12.3);

    // A double in the dictionary is read through single precision as well.
    QVariantMap d = written;
    d.insert(key(IFLayoutPresetCell::kAngleKey), 12.3);
    EXPECT_EQ(IFLayoutPresetCell(d).angle(), double(12.3f));
}

TEST(IFLayoutPresetCell, DefaultsAreNeverWrittenAndReadAsAPlainGridCell)
{
    auto cell = makeCell({0.25, 0.5}, {0.5, 0.5});
    const QVariantMap written = cell->attributes();
    // A key appears only once its value differs from the default, as the four-fold flag shows
    // below.
    EXPECT_EQ(written.size(), 2);  // offset and size only
    EXPECT_FALSE(written.contains(key(IFLayoutPresetCell::kAngleKey)));
    EXPECT_FALSE(written.contains(key(IFLayoutPresetCell::kDetachedCellKey)));
    EXPECT_FALSE(written.contains(key(IFLayoutPresetCell::kFourFoldReflectedKey)));

    cell->setFourFoldReflectedCell(true);
    EXPECT_TRUE(cell->attributes().value(key(IFLayoutPresetCell::kFourFoldReflectedKey)).toBool());

    IFLayoutPresetCell plain(cellDictionary({0.25, 0}, {0.5, 0.5}));
    EXPECT_EQ(plain.angle(), 0.0);
    EXPECT_FALSE(plain.isDetachedCell());
    EXPECT_FALSE(plain.isFourFoldReflected());

    // Wrong-typed values count as absent; a missing offset is (0, 0) before the conversion.
    QVariantMap damaged;
    damaged.insert(key(IFLayoutPresetCell::kSizeKey), foundation::toString(Size(0.5, 0.25)));
    damaged.insert(key(IFLayoutPresetCell::kAngleKey), QStringLiteral("twelve"));
    // A list where a flag is expected, and above it a word where a number is expected; both must
    // read as the default.
    damaged.insert(key(IFLayoutPresetCell::kDetachedCellKey), QVariantList{});
    IFLayoutPresetCell read(damaged);
    EXPECT_EQ(read.angle(), 0.0);
    EXPECT_FALSE(read.isDetachedCell());
    // The missing offset counts as the top left corner, and the height of 0.25 gives y = 1 − 0 −
    // 0.25 = 0.75.
    EXPECT_EQ(read.offset(), Point(0, 0.75));
}

TEST(IFLayoutPresetCell, TextFormsAcceptAnyDecimalNotation)
{
    QVariantMap d;
    d.insert(key(IFLayoutPresetCell::kOffsetKey), QStringLiteral("{2.5e-1,0.5}"));
    d.insert(key(IFLayoutPresetCell::kSizeKey), QStringLiteral("{ .5 , 5E-1 }"));
    IFLayoutPresetCell cell(d);
    // The stored y of 0.5 and the height of 0.5 add up to 1, so the cell sits on the bottom edge
    // at exactly 0.
    EXPECT_EQ(cell.offset(), Point(0.25, 0));
    EXPECT_EQ(cell.size(), Size(0.5, 0.5));
    // The writer uses the platform's form: braces, comma and blank.
    auto written = makeCell({0.25, 0.75}, {0.5, 0.25});
    EXPECT_EQ(written->attributes().value(key(IFLayoutPresetCell::kSizeKey)).toString(), QStringLiteral("{0.5, 0.25}"));
}

TEST(IFLayoutPreset, DictionaryRoundTrip)
{
    QVariantMap dictionary;
    dictionary.insert(key(IFLayoutPreset::kPresetNameKey), QStringLiteral("Two and one"));
    dictionary.insert(key(IFLayoutPreset::kImageCellsKey),
                      QVariantList{cellDictionary({0, 0}, {0.5, 1}), cellDictionary({0.5, 0}, {0.5, 1}),
                                   cellDictionary({0.5, 0.5}, {0.3, 0.3}, true)});
    IFLayoutPreset preset(dictionary);
    EXPECT_EQ(preset.presetName(), QStringLiteral("Two and one"));
    ASSERT_EQ(preset.cellCount(), 3u);
    EXPECT_EQ(preset.indexOfFirstDetachedCell(), 2u);
    EXPECT_EQ(preset.presetArray()[1]->offset(), Point(0.5, 0));
    // The offsets and sizes are compared as text, so reading and writing must reproduce the same
    // digits and spacing, besides the order of the cells.
    EXPECT_EQ(preset.presetDictionary(), dictionary);

    // The cells in order, each found by identity.
    const IFLayoutPreset::CellList cells = preset.presetObjectEnumerator();
    // The search goes by pointer, so each cell must be found at its own place.
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(preset.indexOfLayoutPresetCell(cells[i].get()), i);
}

TEST(IFLayoutPreset, AbsentKeys)
{
    IFLayoutPreset preset{QVariantMap()};
    // A null string, which Qt tells apart from an empty one; it marks a preset without a name.
    EXPECT_TRUE(preset.presetName().isNull());
    EXPECT_EQ(preset.cellCount(), 0u);
    // With no floating cell in an empty list the answer is 0, not NotFound.
    EXPECT_EQ(preset.indexOfFirstDetachedCell(), 0u);
    // No name is not written; the cell list always is.
    const QVariantMap written = preset.presetDictionary();
    EXPECT_FALSE(written.contains(key(IFLayoutPreset::kPresetNameKey)));
    EXPECT_EQ(written.value(key(IFLayoutPreset::kImageCellsKey)).toList().size(), 0);
    // Needed besides the size check above, because a missing key would read as an empty list as
    // well.
    EXPECT_TRUE(written.contains(key(IFLayoutPreset::kImageCellsKey)));
}

TEST(IFLayoutPreset, CellsCompareByIdentity)
{
    IFLayoutGridPreset grid(Size(2, 2));
    // Going through the dictionary makes new cell objects. They hold the same values, but a
    // pointer from one preset is not found in the other.
    IFLayoutPreset copy(grid.presetDictionary());
    ASSERT_EQ(copy.cellCount(), 4u);
    EXPECT_EQ(copy.presetArray()[0]->offset(), grid.presetArray()[0]->offset());
    EXPECT_EQ(grid.indexOfLayoutPresetCell(copy.presetArray()[0].get()), IFLayoutPreset::NotFound);
    EXPECT_EQ(IFLayoutPreset::NotFound, std::size_t(std::numeric_limits<std::ptrdiff_t>::max()));
}

TEST(IFLayoutGridPreset, ThreeColumnsTwoRows)
{
    IFLayoutGridPreset grid(Size(3, 2));
    EXPECT_EQ(grid.presetName(), QStringLiteral("Grid 3 x 2"));
    // Held offsets run from the top row down, so the first three have y 0.5 and the last three 0.
    // The stored ones below start at 0 and go to 0.5, because they count from the top.
    const Point expected[] = {{0, 0.5}, {1.0 / 3, 0.5}, {2.0 / 3, 0.5}, {0, 0}, {1.0 / 3, 0}, {2.0 / 3, 0}};
    const Point stored[] = {{0, 0}, {1.0 / 3, 0}, {2.0 / 3, 0}, {0, 0.5}, {1.0 / 3, 0.5}, {2.0 / 3, 0.5}};
    ASSERT_EQ(grid.cellCount(), 6u);
    const QVariantList cells = grid.presetDictionary().value(key(IFLayoutPreset::kImageCellsKey)).toList();
    ASSERT_EQ(cells.size(), 6);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& cell = grid.presetArray()[i];
        // Thirds get a tolerance, since 2/3 may be reached by different sums or products; the
        // halves in y are exact in binary and are compared directly.
        EXPECT_NEAR(cell->offset().x, expected[i].x, 1e-12) << i;
        EXPECT_EQ(cell->offset().y, expected[i].y) << i;
        EXPECT_EQ(cell->size(), Size(1.0 / 3, 0.5)) << i;
        EXPECT_FALSE(cell->isDetachedCell());
        EXPECT_FALSE(cell->isFourFoldReflected());
        const Point s = storedOffset(cells[int(i)].toMap());
        EXPECT_NEAR(s.x, stored[i].x, 1e-12) << i;
        EXPECT_EQ(s.y, stored[i].y) << i;
    }
}

TEST(IFLayoutGridPreset, SizesOfGrids)
{
    const struct {
        Size grid;
        std::size_t cells;
        const char* name;
    } cases[] = {
        {{4, 4}, 16, "Grid 4 x 4"},
        {{3, 3}, 9, "Grid 3 x 3"},
        {{6, 1}, 6, "Grid 6 x 1"},
        {{1, 7}, 7, "Grid 1 x 7"},
        {{1, 1}, 1, "Grid 1 x 1"},
        {{0, -2}, 1, "Grid 1 x 1"},  // counts below one stand for one
    };
    for (const auto& c : cases) {
        IFLayoutGridPreset grid(c.grid);
        EXPECT_EQ(grid.presetName(), QString::fromLatin1(c.name));
        ASSERT_EQ(grid.cellCount(), c.cells) << c.name;
        // Top row first: the first cell is at the top, the last at the bottom right, exactly on y 0.
        const auto& first = grid.presetArray().front();
        const auto& last = grid.presetArray().back();
        EXPECT_NEAR(first->offset().y + first->size().height, 1.0, 1e-9) << c.name;
        // Exactly 0 even for heights such as 1/7, where adding up rounded steps could leave a
        // remainder.
        EXPECT_EQ(last->offset().y, 0.0) << c.name;
        EXPECT_NEAR(last->offset().x + last->size().width, 1.0, 1e-9) << c.name;
    }
    IFLayoutGridPreset four(Size(4, 4));
    // Quarters are exact in binary, so these checks need no tolerance.
    for (const auto& cell : four.presetArray())
        EXPECT_EQ(cell->size(), Size(0.25, 0.25));
    // Index 3 ends the top row at 3 × 0.25 = 0.75, and index 4 starts the second row, one quarter
    // lower at 0.5.
    EXPECT_EQ(four.presetArray()[3]->offset(), Point(0.75, 0.75));
    EXPECT_EQ(four.presetArray()[4]->offset(), Point(0, 0.5));
}
