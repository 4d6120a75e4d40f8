#include "MarkerTestSupport.h"
#include "SelectionMarkerBorder.h"
#include "appkit/ValueTransformer.h"
#include "gfx/Context.h"

#include <QImage>
#include <gtest/gtest.h>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using markertest::FakeTargetView;

namespace {

TEST(SelectionMarkerBorder, WidthsBetweenOuterBoundsAndSelection)
{
    std::unique_ptr<SelectionMarkerBorder> marker = SelectionMarkerBorder::cropMarkerForView(nullptr);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(marker->uniformResize());
    EXPECT_FALSE(marker->drawBoundsFrame());
    EXPECT_TRUE(marker->zeroRect().isEmpty());

    // Rectangles are kept integral.
    marker->setOuterBoundsRect(Rect(0, 0, 1000.4, 800));
    marker->setSelectedRect(Rect(20.5, 30, 950, 720.2));
    EXPECT_EQ(marker->outerBoundsRect(), Rect(0, 0, 1001, 800));
    EXPECT_EQ(marker->selectedRect(), Rect(20, 30, 951, 721));

    struct Case {
        Rect zero;
        double left, right, top, bottom;
    };
    const Case cases[] = {
        {Rect(), 20, 30, 49, 30},                     // measured inwards from the outer bounds
        {Rect(40, 40, 920, 720), 20, 11, -9, 10},     // measured outwards from the zero rectangle
        {Rect(30, 40, 940, 680), 10, 1, 31, 10},     // the zero rectangle's own edges count
    };
    for (const Case& c : cases) {
        marker->setZeroRect(c.zero);
        EXPECT_EQ(marker->leftBorder(), c.left);
        EXPECT_EQ(marker->rightBorder(), c.right);
        EXPECT_EQ(marker->topBorder(), c.top);
        EXPECT_EQ(marker->bottomBorder(), c.bottom);
    }
}

TEST(SelectionMarkerBorder, FramesTheInnerEdgeWhileIdleAndTheOuterEdge)
{
    markertest::FakeTargetView view;
    auto marker = SelectionMarkerBorder::cropMarkerForView(&view);
    EXPECT_FALSE(marker->canMove());
    EXPECT_FALSE(marker->canSelect());
    marker->setOuterBoundsRect(Rect(0, 0, 200, 100));
    marker->setSelectedRect(Rect(20, 20, 160, 60));
    marker->setDrawBoundsFrame(true);
    marker->setTransformationScale(1, foundation::Point(100, 100));
    auto draw = [&] {
        auto context = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
        marker->drawSelectionMarker(*context);
        return context->makeImage().qimage();
    };
    // Rows counted from the top of a 300-row bitmap; view y grows upwards.
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, 299 - y); };

    QImage drawn = draw();
    EXPECT_EQ(at(drawn, 101, 150).blue(), 229);   // the outer edge, 3 points wide
    EXPECT_EQ(at(drawn, 122, 120).alpha(), 255);  // the inner edge: a dash 6 on, 4 off
    EXPECT_EQ(at(drawn, 127, 120).alpha(), 0);     // ... in a gap of the dashes
    EXPECT_EQ(at(drawn, 150, 150).alpha(), 0);     // the opening stays clear

    // A drag in progress hides both frames (the square edge handles stay); the dark overlay dims
    // the view around the opening.
    marker->setTrackingMode(SelectionMarkerRect::trackingModeResizing);
    marker->setDarkOverlay(true);
    drawn = draw();
    EXPECT_EQ(at(drawn, 140, 120).alpha(), 0);
    EXPECT_GT(at(drawn, 121, 150).alpha(), 200);   // the left edge's bar (corners have no handle)
    EXPECT_EQ(at(drawn, 122, 122).alpha(), 0);
    EXPECT_EQ(at(drawn, 101, 150).red(), 255);     // white overlay over the band
    EXPECT_EQ(at(drawn, 2, 2).alpha(), 0);         // 5 points in from the view's edge
    EXPECT_EQ(at(drawn, 150, 150).alpha(), 0);

    marker->setSelectedRect(Rect());
    EXPECT_EQ(at(draw(), 101, 150).alpha(), 0);    // an empty selection draws nothing
}

TEST(SelectionMarkerBorder, WidthCases)
{
    struct Case {
        Rect outer, selected, zero;
        double left, right, top, bottom;
    };
    const Case cases[] = {
        {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100), Rect(), 0, 0, 0, 0},
        {Rect(0, 0, 100, 100), Rect(10, 20, 80, 60), Rect(), 10, 10, 20, 20},
        {Rect(0, 0, 100, 100), Rect(5, 5, 90, 90), Rect(10, 10, 80, 80), 5, 5, 5, 5},
        {Rect(0, 0, 100, 100), Rect(-10, 0, 130, 100), Rect(), -10, -20, 0, 0},  // crossing: negative
    };
    for (const Case& c : cases) {
        auto marker = SelectionMarkerBorder::cropMarkerForView(nullptr);
        marker->setOuterBoundsRect(c.outer);
        marker->setSelectedRect(c.selected);
        marker->setZeroRect(c.zero);
        EXPECT_EQ(marker->leftBorder(), c.left);
        EXPECT_EQ(marker->rightBorder(), c.right);
        EXPECT_EQ(marker->topBorder(), c.top);
        EXPECT_EQ(marker->bottomBorder(), c.bottom);
    }
}

// A band (0, 0, 400, 300) around the inner edge (50, 50, 300, 200), at zoom 1 with the image origin
// at the view's origin.
std::unique_ptr<SelectionMarkerBorder> band(FakeTargetView& view)
{
    auto marker = SelectionMarkerBorder::cropMarkerForView(&view);
    marker->setOuterBoundsRect(Rect(0, 0, 400, 300));
    marker->setSelectedRect(Rect(50, 50, 300, 200));
    return marker;
}

TEST(SelectionMarkerBorder, AUniformBandKeepsOneWidthThatNeverGoesNegative)
{
    FakeTargetView view;
    auto marker = band(view);
    marker->setUniformResize(true);
    std::vector<QString> announced;
    marker->setWidthChangeObserver(
        [&](const QString& key, bool willChange) { announced.push_back((willChange ? "will " : "did ") + key); });

    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(200, 250)));  // the top edge's handle
    ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeResizing);
    struct Step {
        double y;
        double width;
    };
    // 30 below the outer top edge, then past the edge, then back inside the band.
    for (const Step& step : {Step{270, 30}, Step{320, 0}, Step{240, 60}}) {
        marker->mouseDragged(view.drag(Point(200, step.y)));
        EXPECT_EQ(marker->topBorder(), step.width) << step.y;
        EXPECT_EQ(marker->bottomBorder(), step.width) << step.y;
        EXPECT_EQ(marker->leftBorder(), step.width) << step.y;
        EXPECT_EQ(marker->rightBorder(), step.width) << step.y;
    }
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(200, 240)));
    ASSERT_EQ(announced.size(), 12u);
    EXPECT_EQ(std::vector<QString>(announced.begin(), announced.begin() + 4),
              (std::vector<QString>{"will topBorder", "will bottomBorder", "did bottomBorder", "did topBorder"}));
}

TEST(SelectionMarkerBorder, SideHandlesMoveBothSidesAboutTheCentreWithOrWithoutOption)
{
    for (quint64 flags : {quint64(0), quint64(appkit::kOptionKeyMask)}) {
        FakeTargetView view;
        auto marker = band(view);
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(50, 150)));
        marker->mouseDragged(view.drag(Point(60, 150), 10, 0, flags));
        EXPECT_EQ(marker->selectedRect(), Rect(60, 50, 280, 200)) << flags;
        // A top edge without the uniform setting moves alone (Option would lock the centre).
        marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(60, 150)));
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(200, 250)));
        marker->mouseDragged(view.drag(Point(200, 260)));
        EXPECT_EQ(marker->selectedRect(), Rect(60, 50, 280, 210));
    }
}

TEST(SelectionMarkerBorder, ALetterboxOffersTheTopAndBottomEdgesOnly)
{
    FakeTargetView view;
    auto marker = band(view);
    marker->setLetterboxResize(true);
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(50, 150)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeNone);
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(50, 150)));
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(200, 50)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeResizing);
    EXPECT_EQ(marker->resizeHandle(), SelectionMarker::kGrabBottom);
}

// A transformer that answers what it is given to answer.
struct FixedTransformer : appkit::ValueTransformer {
    QVariant answer;
    explicit FixedTransformer(QVariant value) : answer(std::move(value)) {}
    QVariant transformedValue(const QVariant&) const override { return answer; }
};

TEST(SelectionMarkerBorder, WidthLabelsComeFromTheTransformerOnlyWhenItAnswersText)
{
    auto marker = SelectionMarkerBorder::cropMarkerForView(nullptr);
    EXPECT_EQ(marker->widthText(12.34), "12.3px");
    const struct {
        QVariant answer;
        QString text;
    } cases[] = {
        {QVariant(QStringLiteral("0.5 in")), "0.5 in"},
        {QVariant(), "30.0px"},
        {QVariant(2.5), "30.0px"},
    };
    for (const auto& c : cases) {
        marker->setValueTransformer(std::make_shared<FixedTransformer>(c.answer));
        EXPECT_EQ(marker->widthText(30), c.text);
    }
}

TEST(SelectionMarkerBorder, LabelsAccompanyAResizeLeavingOutTheSidesOfALetterbox)
{
    // The left width's bubble sits 18 points inside the inner edge's left side, about its middle.
    const Rect leftLabel(66, 135, 40, 30);
    const Rect topLabel(170, 215, 60, 30);
    for (bool letterbox : {false, true}) {
        FakeTargetView view;
        auto marker = band(view);
        marker->setLetterboxResize(letterbox);
        EXPECT_EQ(markertest::DrawnMarker(*marker, view).opaqueIn(topLabel), 0);
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(200, 250)));
        const markertest::DrawnMarker drawn(*marker, view);
        EXPECT_GT(drawn.opaqueIn(topLabel), 50) << letterbox;
        EXPECT_EQ(drawn.opaqueIn(leftLabel) > 50, !letterbox) << letterbox;
    }
}

TEST(SelectionMarkerBorder, EdgeBarsAndCursorSquares)
{
    FakeTargetView view;
    auto marker = band(view);
    marker->setTransformationScale(0.5, Point(10, 10));
    // 14-point squares on the unturned rectangle's corners and edge midpoints, in image units.
    EXPECT_EQ(marker->grabHandleRect(SelectionMarker::kGrabTop, Rect(50, 50, 300, 200), 2.0f), Rect(186, 236, 28, 28));
    EXPECT_EQ(marker->grabHandleRect(SelectionMarker::kGrabTopRight, Rect(50, 50, 300, 200), 2.0f), Rect(336, 236, 28, 28));
    EXPECT_TRUE(marker->grabHandleRect(SelectionMarker::kGrabCenter, Rect(50, 50, 300, 200), 2.0f).isEmpty());
    marker->resetCursorRectsForView(view);
    ASSERT_EQ(view.cursorRects.size(), 8u);
    EXPECT_EQ(view.cursorRects[0].first, Rect(28, 28, 14, 14));  // the lower-left corner, in view points
    for (const auto& [rect, cursor] : view.cursorRects)
        EXPECT_EQ(cursor, appkit::Cursor::Shape::Crosshair);

    // Top and bottom bars are 16 x 6 points, the side bars 6 x 16: drawn at zoom 1 the top bar
    // covers 8 points either side of the edge's middle and 3 above and below it.
    marker->setTransformationScale(1, Point(0, 0));
    const markertest::DrawnMarker drawn(*marker, view);
    EXPECT_TRUE(markertest::isMarkerBlue(drawn.at(192, 250)));
    EXPECT_EQ(drawn.at(210, 253).alpha(), 0);
    EXPECT_GT(drawn.at(200, 252).alpha(), 200);
    EXPECT_GT(drawn.at(52, 158).alpha(), 200);      // the left bar reaches 8 points up
    EXPECT_EQ(drawn.at(52, 161).alpha(), 0);
    marker->setSelectionHasFocus(false);
    EXPECT_EQ(markertest::DrawnMarker(*marker, view).at(200, 252).alpha(), 0);
}

}  // namespace
