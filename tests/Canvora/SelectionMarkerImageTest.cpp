// The picture-panning marker: where the picture sits within the opening, the drag and keys that
// keep the opening covered, its cursor and its drawing.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarkerImage.h"
#include "gfx/Context.h"

#include <QImage>

using foundation::Rect;

TEST(SelectionMarkerImage, PositionsOfThePictureWithinTheBounds)
{
    const struct {
        Rect selected, outer;
        float horizontal, vertical;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, 0.0f, 0.5f},       // left edge on the bounds' left edge
        {{-100, 0, 200, 100}, {0, 0, 100, 100}, 1.0f, 0.5f},    // right edges meet
        {{-50, -25, 200, 150}, {0, 0, 100, 100}, 0.5f, 0.5f},   // centred both ways
        {{-150, 0, 200, 100}, {0, 0, 100, 100}, 1.0f, 0.5f},    // beyond the right edge: held at 1
        {{10, 0, 200, 100}, {0, 0, 100, 100}, -0.1f, 0.5f},     // not covering the left edge
    };
    for (const auto& c : cases) {
        auto marker = SelectionMarkerImage::cropMarkerForView(nullptr);
        marker->setSelectedRect(c.selected);
        marker->setOuterBoundsRect(c.outer);
        EXPECT_FLOAT_EQ(marker->horizontalOffset(), c.horizontal) << c.selected.origin.x;
        EXPECT_FLOAT_EQ(marker->verticalOffset(), c.vertical) << c.selected.origin.y;
    }
}

namespace {

using appkit::InputEvent;
using foundation::Point;
using markertest::FakeTargetView;

InputEvent keyEvent(char16_t character, quint64 flags = 0)
{
    return InputEvent::key(InputEvent::Type::KeyDown, QString(QChar(character)), appkit::KeyCode::Unknown, flags);
}

// A picture (0, 0, 400, 300) behind the opening (50, 50, 200, 100), at zoom 1.
std::unique_ptr<SelectionMarkerImage> pannedPicture(FakeTargetView* view)
{
    auto marker = SelectionMarkerImage::cropMarkerForView(view);
    marker->setSelectedRect(Rect(0, 0, 400, 300));
    marker->setOuterBoundsRect(Rect(50, 50, 200, 100));
    return marker;
}

TEST(SelectionMarkerImage, TheDraggedPictureKeepsCoveringTheOpening)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    EXPECT_FLOAT_EQ(marker->horizontalOffset(), 0.25f);
    EXPECT_FLOAT_EQ(marker->verticalOffset(), 0.25f);
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(100, 100)));
    marker->mouseDragged(view.mouse(InputEvent::Type::LeftMouseDragged, Point(180, 100)));
    EXPECT_EQ(marker->selectedRect(), Rect(50, 0, 400, 300));  // stopped at the opening's left edge
    marker->mouseDragged(view.mouse(InputEvent::Type::LeftMouseDragged, Point(260, 400)));
    EXPECT_EQ(marker->selectedRect(), Rect(50, 50, 400, 300));
    EXPECT_FLOAT_EQ(marker->horizontalOffset(), 0.0f);
    marker->mouseDragged(view.mouse(InputEvent::Type::LeftMouseDragged, Point(-500, -500)));
    EXPECT_EQ(marker->selectedRect(), Rect(-150, -150, 400, 300));  // right and top edges meet
    EXPECT_FLOAT_EQ(marker->horizontalOffset(), 1.0f);
    EXPECT_FLOAT_EQ(marker->verticalOffset(), 1.0f);
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(0, 0)));
}

TEST(SelectionMarkerImage, KeysCentreStepTheOpacityAndNudge)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    std::vector<float> opacities;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(marker->keyDown(keyEvent(u'T')));
        opacities.push_back(marker->moveImageOpacity());
    }
    EXPECT_EQ(opacities, (std::vector<float>{0.6f, 0.85f, 0.25f, 0.5f}));

    EXPECT_TRUE(marker->keyDown(keyEvent(u'c')));
    EXPECT_EQ(marker->selectedRect(), Rect(-50, -50, 400, 300));
    EXPECT_TRUE(marker->keyDown(keyEvent(appkit::FunctionKey::LeftArrow, appkit::kShiftKeyMask)));
    EXPECT_EQ(marker->selectedRect(), Rect(-60, -50, 400, 300));
    EXPECT_TRUE(marker->keyDown(keyEvent(appkit::FunctionKey::UpArrow)));
    EXPECT_EQ(marker->selectedRect(), Rect(-60, -49, 400, 300));
    // Ten more to the left would uncover the opening's right edge: the right edges meet.
    marker->setSelectedRect(Rect(-145, -49, 400, 300));
    EXPECT_TRUE(marker->keyDown(keyEvent(appkit::FunctionKey::LeftArrow, appkit::kShiftKeyMask)));
    EXPECT_EQ(marker->selectedRect(), Rect(-150, -49, 400, 300));
    EXPECT_EQ(marker->trackingMode(), SelectionMarkerRect::trackingModeNone);
    EXPECT_FALSE(marker->keyDown(keyEvent(u'x')));
}

TEST(SelectionMarkerImage, CommandShowsTheThirdsAndAsksForARedraw)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    marker->flagsChanged(InputEvent::flagsChanged(appkit::kCommandKeyMask));
    EXPECT_TRUE(marker->showOneThirdGuides());
    ASSERT_EQ(view.redraws.size(), 1u);
    EXPECT_EQ(view.redraws[0], Rect(50, 50, 200, 100));
    marker->flagsChanged(InputEvent::flagsChanged(appkit::kShiftKeyMask));
    EXPECT_FALSE(marker->showOneThirdGuides());
}

TEST(SelectionMarkerImage, OneOpenHandOverThePictureInsideTheView)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    marker->setTransformationScale(0.5, Point(20, 10));
    marker->resetCursorRectsForView(view);
    ASSERT_EQ(view.cursorRects.size(), 1u);
    EXPECT_EQ(view.cursorRects[0].first, Rect(20, 10, 200, 150));
    EXPECT_EQ(view.cursorRects[0].second, appkit::Cursor::Shape::OpenHand);
}

TEST(SelectionMarkerImage, DrawsTheOpeningFrameOnlyWithFocusAndAPicture)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    marker->setTransformationScale(1, Point(10, 20));
    auto draw = [&] {
        auto context = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
        marker->drawSelectionMarker(*context);
        return context->makeImage().qimage();
    };
    // The opening (50, 50, 200, 100) lands at view (60, 70); its frame is 3 points wide, y up.
    const QImage drawn = draw();
    const QColor edge = drawn.pixelColor(61, 300 - 1 - 100);
    EXPECT_EQ(edge.blue(), 229);
    EXPECT_EQ(edge.alpha(), 255);
    EXPECT_EQ(drawn.pixelColor(150, 300 - 1 - 120).alpha(), 0);  // inside the opening: nothing

    marker->setSelectionHasFocus(false);
    EXPECT_EQ(draw().pixelColor(61, 300 - 1 - 100).alpha(), 0);
    marker->setSelectionHasFocus(true);
    marker->setSelectedRect(Rect());
    EXPECT_EQ(draw().pixelColor(61, 300 - 1 - 100).alpha(), 0);
}

}  // namespace

namespace {

TEST(SelectionMarkerImage, TheMoveImageShowsTheHiddenPartsOfThePictureTranslucently)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    marker->setTransformationScale(1, Point(0, 0));
    marker->setDarkOverlay(true);

    // An opaque red picture, drawn over the whole picture rectangle.
    QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    marker->setMoveImageWithCGImage(gfx::Image(red, gfx::ColorSpace::deviceRGB()));
    ASSERT_FALSE(marker->moveImage().isNull());
    EXPECT_EQ(marker->moveImage().width(), 40);
    EXPECT_EQ(marker->moveImage().height(), 30);

    markertest::DrawnMarker drawn(*marker, view);
    const QColor outside = drawn.at(20, 20);  // the picture beyond the opening
    EXPECT_GT(outside.red(), 200);
    EXPECT_NEAR(outside.alpha(), 0.35 * 255, 3);
    EXPECT_EQ(drawn.at(150, 100).alpha(), 0);   // the opening stays clear
    EXPECT_GT(drawn.at(390, 290).red(), 200);

    // Without the move image the surround follows the dark overlay again.
    marker->setMoveImageWithCGImage(gfx::Image());
    EXPECT_TRUE(marker->moveImage().isNull());
    drawn = markertest::DrawnMarker(*marker, view);
    EXPECT_EQ(drawn.at(20, 20).red(), 0);
    EXPECT_NEAR(drawn.at(20, 20).alpha(), 0.75 * 255, 3);
    EXPECT_NEAR(drawn.at(390, 290).alpha(), 0.75 * 255, 3);
}

TEST(SelectionMarkerImage, OverhangLinesReachFromTheOpeningToThePicture)
{
    FakeTargetView view;
    auto marker = pannedPicture(&view);
    marker->setTransformationScale(1, Point(0, 0));
    auto blueAt = [&](int x, int y) { return markertest::isBluish(markertest::DrawnMarker(*marker, view).at(x, y)); };
    // The opening's middle row is y = 100; the picture's left edge lies 50 left of the opening's.
    EXPECT_FALSE(blueAt(25, 100));
    marker->setShowMetrics(true);
    EXPECT_TRUE(blueAt(25, 100));
}

}  // namespace
