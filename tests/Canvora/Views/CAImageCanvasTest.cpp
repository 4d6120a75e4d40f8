// The preview canvas: its layer tree, drawing through the delegate, background shades, the fit,
// the zoom and its content steps with the delayed redraw, the pan clamp, selection and pins,
// tooltip, status line and button strip. Headless, with a manual clock for every timer and
// instant layer animations unless a test looks at an animation itself.
#include "CAButtonGroup.h"
#include "CACanvasButtonLayer.h"
#include "CACanvasInfoLayer.h"
#include "CAImageCanvas.h"
#include "CanvasTestSupport.h"
#include "SelectionLayer.h"
#include "SelectionMarkerPin.h"
#include "ViewsTestSupport.h"
#include "appkit/LayerTransaction.h"
#include "foundation/ManualClock.h"
#include "foundation/NotificationCenter.h"
#include "gfx/Context.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using appkit::InputEvent;
using appkit::Layer;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using namespace viewstest;

namespace {

// A delegate that only draws: the whole rectangle in one colour, counting its calls.
struct DrawingDelegate : CanvasDelegate {
    int draws = 0;
    Rect lastRect;
    QColor color = Qt::red;
    bool imageViewDrawRect(CGImageView&, const Rect& rect, gfx::Context& context) override
    {
        ++draws;
        lastRect = rect;
        context.setRGBFillColor(color.redF(), color.greenF(), color.blueF(), 1);
        context.fillRect(rect);
        return true;
    }
};

class FakeMarker : public SelectionMarkerPin {
public:
    explicit FakeMarker(SelectionMarkerTarget* view) : SelectionMarkerPin(view) { setCanSelect(false); }
    Point pinPoint{100, 100};
    Point selectionPinPoint() const override { return pinPoint; }
};

// An object with its own marker, recording what the canvas tells it.
struct FakeObject : SelectionObject {
    std::unique_ptr<FakeMarker> marker;
    bool canSelect = false;
    int markerRequests = 0;
    int unselects = 0;
    int changes = 0;
    QStringList liveUpdates;

    SelectionMarker* selectionMarker() const override { return marker.get(); }
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override
    {
        ++markerRequests;
        if (!marker)
            marker = std::make_unique<FakeMarker>(dynamic_cast<SelectionMarkerTarget*>(&view));
        marker->setCanSelect(canSelect);
        marker->setSelectionObject(this);
        return marker.get();
    }
    void selectionMarkerChanged(SelectionMarker*) override { ++changes; }
    Rect selectionFrame() override { return Rect(10, 10, 50, 50); }
    bool containsPoint(const Point&) const override { return false; }
    void selectionWillStartLiveUpdate() override { liveUpdates << QStringLiteral("start"); }
    void selectionDidEndLiveUpdate() override { liveUpdates << QStringLiteral("end"); }
    void selectionWillUnselect() override { ++unselects; }
};

class CAImageCanvasTest : public CanvasTest {
protected:
    // Draws whatever layers wait for it, as the next paint would.
    void display()
    {
        canvas->imageLayer().displayIfNeeded();
        canvas->toolTipLayer().displayIfNeeded();
    }
    // The usual case: a 4000 × 3000 document on a 1050 × 850 canvas (fit and zoom 0.25, image
    // origin (25, 50)), drawn by `drawing`.
    TestCanvas& makeDocumentCanvas()
    {
        TestCanvas& c = makeCanvas(1050, 850);
        c.setDelegate(&drawing);
        c.setContentSize(Size(4000, 3000));
        return c;
    }

    DrawingDelegate drawing;
};

TEST_F(CAImageCanvasTest, TheTreeAsBuilt)
{
    TestCanvas& c = makeCanvas(1050, 850);
    Layer& root = c.rootLayerOfTree();
    EXPECT_EQ(root.bounds(), Rect(0, 0, 1050, 850));
    EXPECT_TRUE(root.masksToBounds());
    EXPECT_DOUBLE_EQ(root.cornerRadius(), 8.0);
    // Grey 0.33 first, then the dark shade, which is the same grey.
    EXPECT_EQ(c.backgroundShade(), 2);
    EXPECT_TRUE(near(root.backgroundColor(), QColor::fromRgbF(0.33f, 0.33f, 0.33f), 1));

    ASSERT_EQ(root.sublayers().size(), 5u);
    EXPECT_EQ(root.sublayers()[0].get(), &c.imageLayer());
    EXPECT_EQ(root.sublayers()[1].get(), &c.selectionLayer());
    EXPECT_EQ(root.sublayers()[2].get(), &c.toolTipLayer());
    EXPECT_EQ(root.sublayers()[3].get(), &c.canvasInfoLayer());
    EXPECT_EQ(root.sublayers()[4].get(), &c.canvasButtonLayer());

    EXPECT_EQ(c.selectionLayer().frame(), Rect(0, 0, 1050, 850));
    EXPECT_FLOAT_EQ(c.toolTipLayer().opacity(), 0);
    EXPECT_EQ(c.toolTipLayer().frame(), Rect(0, 0, 1050, 850));
    // A band 22 points high along the top edge, hidden until it has a text.
    EXPECT_EQ(c.canvasInfoLayer().frame(), Rect(0, 828, 1050, 22));
    EXPECT_FLOAT_EQ(c.canvasInfoLayer().opacity(), 0);
    // A column 25 points wide just outside the left edge.
    EXPECT_EQ(c.canvasButtonLayer().bounds(), Rect(0, 0, 25, 850));
    EXPECT_EQ(c.canvasButtonLayer().position(), Point(-25, 0));
    EXPECT_EQ(c.canvasToolbarLocation(), 1u);
    EXPECT_DOUBLE_EQ(c.edgeOffset(), 50.0);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    EXPECT_DOUBLE_EQ(c.contentScale(), 1.0);
    EXPECT_TRUE(c.zoomEnabled());
    EXPECT_TRUE(c.allowContentScaling());

    // Neither the selection layer nor the tooltip takes a press: the document is found under it.
    c.setContentSize(Size(4000, 3000));
    EXPECT_EQ(c.layerAt(Point(525, 425)), &c.imageLayer());
    // A canvas resized outside a live resize keeps its bands in place and refits.
    c.hide();
    c.resize(650, 450);
    c.show();
    EXPECT_EQ(c.canvasInfoLayer().frame(), Rect(0, 428, 650, 22));
    EXPECT_EQ(c.canvasButtonLayer().bounds(), Rect(0, 0, 25, 450));
    EXPECT_DOUBLE_EQ(c.fitScale(), double(std::min(600.0f / 4000, 400.0f / 3000)));
}

TEST_F(CAImageCanvasTest, BackgroundShadesColourTheRootAndKeepTheirTag)
{
    TestCanvas& c = makeCanvas(200, 100);
    struct Case {
        int tag;
        QColor root;
    } cases[] = {
        {0, QColor::fromRgbF(0.73f, 0.73f, 0.73f)}, {1, QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {2, QColor::fromRgbF(0.33f, 0.33f, 0.33f)}, {3, QColor::fromRgbF(0.15f, 0.15f, 0.15f)},
        {4, QColor::fromRgbF(0.02f, 0.02f, 0.02f)}, {10, QColor(118, 172, 253)},
        {7, QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& k : cases) {
        c.setBackgroundShade(k.tag);
        EXPECT_EQ(c.backgroundShade(), k.tag);
        EXPECT_TRUE(near(c.rootLayerOfTree().backgroundColor(), k.root, 1)) << k.tag;
        // Shown at once, where the document leaves the canvas empty.
        EXPECT_TRUE(near(pixelAt(c.grab().toImage(), 100, 50), k.root, 2)) << k.tag;
    }
}

TEST_F(CAImageCanvasTest, TheDelegateDrawsTheDocumentAtTheContentStepAndTheCanvasShowsItZoomed)
{
    TestCanvas& c = makeDocumentCanvas();
    c.setNeedsDisplay();
    display();
    ASSERT_EQ(drawing.draws, 1);
    // The whole document at step 0.25.
    EXPECT_EQ(drawing.lastRect, Rect(0, 0, 1000, 750));

    // Shown fitted and centred: 1000 × 750 from (25, 50).
    const QImage grabbed = c.grab().toImage();
    EXPECT_TRUE(near(pixelAt(grabbed, 30, 55), Qt::red));
    EXPECT_TRUE(near(pixelAt(grabbed, 1019, 794), Qt::red));
    EXPECT_TRUE(near(pixelAt(grabbed, 20, 425), QColor::fromRgbF(0.33f, 0.33f, 0.33f)));
    EXPECT_TRUE(near(pixelAt(grabbed, 525, 45), QColor::fromRgbF(0.33f, 0.33f, 0.33f)));

    // Any rectangle redraws the whole document.
    c.setNeedsDisplayInRect(Rect(1, 1, 2, 2));
    display();
    EXPECT_EQ(drawing.draws, 2);
    // Without a drawing delegate the image layer stays empty: the root's colour shows.
    c.setDelegate(nullptr);
    c.setNeedsDisplay();
    display();
    EXPECT_TRUE(near(pixelAt(c.grab().toImage(), 525, 425), QColor::fromRgbF(0.33f, 0.33f, 0.33f)));
}

TEST_F(CAImageCanvasTest, FitZoomAndContentSteps)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(4000, 3000));
    // fx = 0.25, fy = 800 / 3000 in single precision.
    EXPECT_DOUBLE_EQ(c.fitScale(), 0.25);
    EXPECT_DOUBLE_EQ(c.minimumScale(), 0.125);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.25);
    EXPECT_DOUBLE_EQ(c.contentScale(), 0.25);
    EXPECT_FALSE(c.zoomImage());
    EXPECT_EQ(c.imageLayer().bounds(), Rect(0, 0, 1000, 750));
    EXPECT_EQ(c.imageLayer().transform(), QTransform());
    EXPECT_EQ(c.imageOrigin(), Point(25, 50));

    struct Step {
        double request;
        double zoom;
        double step;
        bool zoomImage;
    } steps[] = {
        {0.3, 0.3, 0.3, true},     // above the fit: pannable
        {0.28, 0.28, 0.3, true},   // the same step
        {0.1, 0.28, 0.3, true},    // below the minimum: refused, still pannable
        {0.76, 0.76, 1.0, true},   // above the last step but one
        {1.7, 1.0, 1.0, true},     // clamped to 100 %
        {0.2, 0.2, 0.25, false},   // between the minimum and the fit
        {0.125, 0.125, 0.25, false},
    };
    for (const Step& s : steps) {
        c.setZoomScale(s.request);
        EXPECT_DOUBLE_EQ(c.zoomScale(), s.zoom) << s.request;
        EXPECT_DOUBLE_EQ(c.contentScale(), s.step) << s.request;
        EXPECT_EQ(c.zoomImage(), s.zoomImage) << s.request;
        EXPECT_EQ(c.imageLayer().bounds(), Rect(0, 0, std::floor(4000 * s.step), std::floor(3000 * s.step))) << s.request;
        EXPECT_NEAR(c.imageLayer().transform().m11(), s.zoom / s.step, 1e-12) << s.request;
    }
    // Refused on a fitted canvas: nothing changes, and it is not pannable.
    c.zoomToFitCanvas();
    c.setZoomScale(0.1);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.25);
    EXPECT_FALSE(c.zoomImage());

    // At 100 % a larger request changes nothing; below it, it reaches 100 %.
    c.setZoomScale(1.0);
    int announced = 0;
    QObject::connect(&c, &Canvora::zoomScaleChanged, [&announced] { ++announced; });
    c.setZoomScale(1.7);
    EXPECT_EQ(announced, 0);
    c.setZoomScale(0.5);
    c.setZoomScale(1.7);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    EXPECT_EQ(announced, 2);

    // A binding writes the key; zooming switched off ignores it.
    c.setZoomEnabled(false);
    EXPECT_TRUE(c.setProperty("zoomScale", 0.5));
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    c.setZoomEnabled(true);
    EXPECT_TRUE(c.setProperty("zoomScale", 0.5));
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.5);

    // The rectangle's fit, never above 100 %: min(1.0, 1000 / 800, 800 / 100).
    c.zoomToFitRect(Rect(0, 0, 800, 100));
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    c.zoomToFitRect(Rect(0, 0, 2000, 100));
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.5);
}

TEST_F(CAImageCanvasTest, SmallAndEmptyDocumentsFitAtFullSize)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(400, 300));
    EXPECT_DOUBLE_EQ(c.fitScale(), 1.0);
    EXPECT_DOUBLE_EQ(c.minimumScale(), 0.5);
    EXPECT_FALSE(c.zoomImage());
    // Zooming never makes it pannable; z (100 % at the pointer) does.
    c.setZoomScale(0.7);
    c.setZoomScale(1.0);
    EXPECT_FALSE(c.zoomImage());
    c.pointer = Point(100, 100);
    QTest::keyClick(&c, Qt::Key_Z);
    EXPECT_TRUE(c.zoomImage());
    // The pan clamp keeps it where it is along both axes, in which it fits.
    const Point before = c.imageLayer().position();
    QTest::keyPress(&c, Qt::Key_Space);
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(500, 400));
    QTest::mouseMove(&c, QPoint(560, 330));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(560, 330));
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_EQ(c.imageLayer().position(), before);

    c.setContentSize(Size(0, 300));
    EXPECT_DOUBLE_EQ(c.fitScale(), 1.0);
    c.setContentSize(Size(0, 0));
    EXPECT_DOUBLE_EQ(c.fitScale(), 1.0);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
}

TEST_F(CAImageCanvasTest, StepChangesRedrawOnceTwoSecondsAfterTheLast)
{
    TestCanvas& c = makeDocumentCanvas();
    c.setNeedsDisplay();
    display();
    clock.advance(2.0);
    display();
    const int afterFit = drawing.draws;

    // 0.3 changes the step, 0.28 stays in it: one redraw, 2 seconds after the first.
    c.setZoomScale(0.3);
    clock.advance(1.0);
    c.setZoomScale(0.28);
    clock.advance(0.99);
    display();
    EXPECT_EQ(drawing.draws, afterFit);
    clock.advance(0.02);
    display();
    EXPECT_EQ(drawing.draws, afterFit + 1);
    EXPECT_EQ(drawing.lastRect, Rect(0, 0, 1200, 900));

    // Three changes 0.5 seconds apart: one redraw, 2 seconds after the third.
    c.setZoomScale(0.4);
    clock.advance(0.5);
    c.setZoomScale(0.5);
    clock.advance(0.5);
    c.setZoomScale(0.6);
    clock.advance(1.99);
    display();
    EXPECT_EQ(drawing.draws, afterFit + 1);
    EXPECT_TRUE(c.hasPendingDelayedDisplay());
    clock.advance(0.02);
    display();
    EXPECT_EQ(drawing.draws, afterFit + 2);
    EXPECT_EQ(drawing.lastRect, Rect(0, 0, 2400, 1800));
    EXPECT_FALSE(c.hasPendingDelayedDisplay());

    // The owner's invalidation drops a pending redraw.
    c.setZoomScale(0.75);
    c.invalidateTimers();
    clock.advance(5);
    display();
    EXPECT_EQ(drawing.draws, afterFit + 2);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
}

TEST_F(CAImageCanvasTest, ZoomToFullSizeAroundThePointer)
{
    TestCanvas& c = makeDocumentCanvas();
    display();
    const int before = drawing.draws;
    // The pointer a quarter across and a fifth up the canvas.
    c.pointer = Point(262.5, 170);
    c.zoomInToPoint(Point(0, 0));
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    EXPECT_DOUBLE_EQ(c.contentScale(), 1.0);
    EXPECT_TRUE(c.zoomImage());
    EXPECT_EQ(c.imageLayer().bounds(), Rect(0, 0, 4000, 3000));
    // The document point a quarter across and a fifth up lies under the pointer.
    EXPECT_EQ(c.convertPointToImageLayer(c.pointer), Point(1000, 600));
    // A new step is drawn at once, not after the delay.
    display();
    EXPECT_EQ(drawing.draws, before + 1);
    EXPECT_EQ(drawing.lastRect, Rect(0, 0, 4000, 3000));

    // It works while zooming is switched off; z at 100 % goes back to the fit.
    c.setZoomScale(0.25);
    c.setZoomEnabled(false);
    c.zoomInToPoint(Point());
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    c.setZoomEnabled(true);
    QTest::keyClick(&c, Qt::Key_Z);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.25);
    EXPECT_FALSE(c.zoomImage());
    EXPECT_EQ(c.imageOrigin(), Point(25, 50));
}

TEST_F(CAImageCanvasTest, ThePanClamp)
{
    // A layer 2000 × 500 about its centre in a superlayer 1000 × 800.
    auto super = Layer::make();
    super->setBounds(Rect(0, 0, 1000, 800));
    auto layer = Layer::make();
    super->addSublayer(layer);
    layer->setBounds(Rect(0, 0, 2000, 500));
    struct Case {
        const char* what;
        Point position;   // current
        Point proposed;
        Size overrun;
        Point expected;
        bool outOfBounds;
    } cases[] = {
        {"fits vertically: y stays, x as proposed", Point(1000, 400), Point(900, 300), Size(0, 0), Point(900, 400), false},
        {"a gap on the left pulled back", Point(1100, 400), Point(1200, 400), Size(0, 0), Point(1000, 400), true},
        {"a gap on the right pulled back", Point(-100, 400), Point(-300, 400), Size(0, 0), Point(0, 400), true},
        {"a gap within the overrun stays", Point(1005, 400), Point(1007, 400), Size(10, 10), Point(1007, 400), false},
        {"a gap past the overrun closes to it", Point(1030, 400), Point(1030, 400), Size(10, 10), Point(1010, 400), true},
    };
    for (const Case& k : cases) {
        layer->setPosition(k.position);
        bool flag = !k.outOfBounds;
        EXPECT_EQ(CAImageCanvas::checkLayerPosition(k.proposed, *layer, k.overrun, &flag), k.expected) << k.what;
        EXPECT_EQ(flag, k.outOfBounds) << k.what;
    }
    // Taller than the superlayer: the vertical axis is clamped alike.
    layer->setBounds(Rect(0, 0, 500, 1000));
    layer->setPosition(Point(500, 350));  // frame y from -150 to 850: fits neither way, no gap
    EXPECT_EQ(CAImageCanvas::checkLayerPosition(Point(520, 300), *layer, Size(0, 0)), Point(500, 300));
    layer->setPosition(Point(500, 550));  // frame y from 50: a gap at the bottom
    EXPECT_EQ(CAImageCanvas::checkLayerPosition(Point(500, 600), *layer, Size(0, 0)), Point(500, 500));
}

TEST_F(CAImageCanvasTest, PanningWithTheSpaceBarAndTheWheel)
{
    TestCanvas& c = makeCanvas(1050, 850);
    // Narrower than the canvas, much taller.
    c.setContentSize(Size(500, 3000));
    // Not zoomed in: the wheel and the space bar do nothing.
    const Point fitted = c.imageLayer().position();
    QWheelEvent wheel(QPointF(500, 400), c.mapToGlobal(QPointF(500, 400)), QPoint(), QPoint(120, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&c, &wheel);
    EXPECT_EQ(c.imageLayer().position(), fitted);

    c.setZoomScale(1.0);
    ASSERT_TRUE(c.zoomImage());
    const Point start = c.imageLayer().position();
    QApplication::sendEvent(&c, &wheel);
    // No horizontal movement (it fits); 3 × the wheel's y delta the other way.
    EXPECT_DOUBLE_EQ(c.imageLayer().position().x, start.x);
    EXPECT_DOUBLE_EQ(c.imageLayer().position().y, start.y + 6);
    // Marker geometry follows.
    EXPECT_EQ(c.selectionLayer().translationOffset(), c.imageOrigin());

    // Space bar drag: moves with the pointer, y up.
    QTest::keyPress(&c, Qt::Key_Space);
    EXPECT_TRUE(c.isMoving());
    const Point beforeDrag = c.imageLayer().position();
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(500, 400));
    QTest::mouseMove(&c, QPoint(520, 380));
    EXPECT_DOUBLE_EQ(c.imageLayer().position().y, beforeDrag.y + 20);
    EXPECT_DOUBLE_EQ(c.imageLayer().position().x, beforeDrag.x);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(520, 380));
    // Dragged down three times: the step that finds a gap under the top edge pulls it back.
    for (int drag = 0; drag < 3; ++drag) {
        EXPECT_FALSE(c.isMoveOutOfBounds()) << drag;
        QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(520, 20));
        QTest::mouseMove(&c, QPoint(520, 820));
        QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(520, 820));
    }
    EXPECT_TRUE(c.isMoveOutOfBounds());
    EXPECT_DOUBLE_EQ(c.imageOrigin().y + 3000, 850);
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_FALSE(c.isMoving());
}

TEST_F(CAImageCanvasTest, LiveResizeShowsTheDocumentFittedThenZoomsToFit)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(4000, 3000));
    c.setZoomScale(0.5);
    c.resize(850, 650);  // visible: a live resize
    ASSERT_TRUE(c.inLiveResize());
    // k = min(1, 800 / 4000, 600 / 3000) = 0.2, over the step 0.5.
    EXPECT_NEAR(c.imageLayer().transform().m11(), 0.4, 1e-12);
    EXPECT_EQ(c.imageLayer().position(), Point(425, 325));
    EXPECT_FLOAT_EQ(c.selectionLayer().opacity(), 0);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.5);
    EXPECT_EQ(c.canvasInfoLayer().frame(), Rect(0, 628, 850, 22));
    clock.advance(1);
    EXPECT_FALSE(c.inLiveResize());
    EXPECT_DOUBLE_EQ(c.fitScale(), double(0.2f));
    EXPECT_DOUBLE_EQ(c.zoomScale(), double(0.2f));
    EXPECT_FLOAT_EQ(c.selectionLayer().opacity(), 1);
}

TEST_F(CAImageCanvasTest, SelectingAskedForTheMarkerEachTimeAndUnselectingOnlyOnAChange)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(4000, 3000));
    FakeObject a, b;
    c.setSelectionObject(&a);
    EXPECT_EQ(c.selectionObject(), &a);
    EXPECT_EQ(c.selectionMarker(), a.marker.get());
    EXPECT_EQ(c.selectionLayer().marker(), a.marker.get());
    // The marker maps image points with the canvas's zoom and image origin.
    EXPECT_EQ(a.marker->adjustRectToView(Rect(0, 0, 100, 100)), Rect(25, 50, 25, 25));
    EXPECT_FALSE(c.isShowingTooltip());

    c.setSelectionObject(&a);
    EXPECT_EQ(a.unselects, 0);
    EXPECT_EQ(a.markerRequests, 2);
    c.setSelectionObject(&b);
    EXPECT_EQ(a.unselects, 1);
    c.setSelectionObject(nullptr);
    EXPECT_EQ(b.unselects, 1);
    EXPECT_EQ(c.selectionMarker(), nullptr);
    EXPECT_EQ(c.selectionLayer().marker(), nullptr);
    EXPECT_FALSE(c.isShowingTooltip());

    // A marker that can draw out a new selection asks for a position, at every installation.
    b.canSelect = true;
    c.setSelectionObject(&b);
    EXPECT_TRUE(c.isShowingTooltip());
    EXPECT_EQ(c.tooltipString(), QStringLiteral("Click to position..."));
    clock.advance(3.1);
    EXPECT_FALSE(c.isShowingTooltip());
    c.setSelectionMarker(b.marker.get());
    EXPECT_TRUE(c.isShowingTooltip());

    // After a zoom, the marker and every pin have the new geometry before the layer shows again.
    FakeObject pinned;
    pinned.selectionMarkerWithView(c);
    c.addSelectionPin(pinned.marker.get());
    c.addSelectionPin(nullptr);
    EXPECT_EQ(c.selectionPins().size(), 1u);
    EXPECT_EQ(c.selectionLayer().selectionPins().size(), 1u);
    c.setZoomScale(0.5);
    for (SelectionMarker* m : {static_cast<SelectionMarker*>(b.marker.get()), static_cast<SelectionMarker*>(pinned.marker.get())})
        EXPECT_EQ(m->adjustRectToView(Rect(0, 0, 100, 100)), Rect(std::floor(c.imageOrigin().x), std::floor(c.imageOrigin().y), 50, 50));
    EXPECT_DOUBLE_EQ(c.selectionLayer().zoomScale(), 0.5);
    EXPECT_FLOAT_EQ(c.selectionLayer().opacity(), 1);
    // The new step reaches the marker.
    EXPECT_DOUBLE_EQ(b.marker->contentScale(), 0.5);
    c.removeSelectionPins();
    EXPECT_TRUE(c.selectionPins().empty());
    EXPECT_TRUE(c.selectionLayer().selectionPins().empty());

    // The marker changed: the object reads it back and the document is drawn again.
    DrawingDelegate drawing;
    c.setDelegate(&drawing);
    display();
    const int draws = drawing.draws;
    c.selectionChanged();
    EXPECT_EQ(b.changes, 1);
    display();
    EXPECT_EQ(drawing.draws, draws + 1);
    c.setDelegate(nullptr);
}

TEST_F(CAImageCanvasTest, AClickOnAPinSelectsItsObjectAndTellsSo)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(4000, 3000));  // zoom 0.25, image origin (25, 50)
    FakeObject object;
    object.selectionMarkerWithView(c);
    object.marker->pinPoint = Point(400, 400);  // view (125, 150)
    FakeObject orphanHolder;
    orphanHolder.selectionMarkerWithView(c);
    orphanHolder.marker->setSelectionObject(nullptr);
    orphanHolder.marker->pinPoint = Point(2000, 2000);  // view (525, 550)
    c.addSelectionPin(object.marker.get());
    c.addSelectionPin(orphanHolder.marker.get());

    QVariantMap told;
    int notices = 0;
    const quint64 token = foundation::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(Canvora::kPinSelectionDidChangeNotification), static_cast<Canvora*>(&c),
        [&](const foundation::Notification& n) {
            ++notices;
            told = n.userInfo;
        });
    // A pin without an object: no selection, no notice.
    QTest::mouseClick(&c, Qt::LeftButton, {}, qtPoint(Point(527, 552)));
    EXPECT_EQ(c.selectionObject(), nullptr);
    EXPECT_EQ(notices, 0);
    // Within 15 points of the pin.
    QTest::mouseClick(&c, Qt::LeftButton, {}, qtPoint(Point(135, 158)));
    EXPECT_EQ(c.selectionObject(), &object);
    EXPECT_TRUE(object.marker->selectionHasFocus());
    ASSERT_EQ(notices, 1);
    EXPECT_EQ(told.value(QString::fromLatin1(Canvora::kCanvoraSelectedPinObject)).value<SelectionObject*>(),
              static_cast<SelectionObject*>(&object));
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    c.setSelectionObject(nullptr);
    c.removeSelectionPins();
}

TEST_F(CAImageCanvasTest, PinsShowOnlyWhileThePointerIsOverTheCanvasAndNeverForTheSelection)
{
    TestCanvas& c = makeCanvas(400, 300);
    c.setContentSize(Size(350, 250));  // full size, image origin (25, 25)
    FakeObject a, b;
    a.selectionMarkerWithView(c);
    b.selectionMarkerWithView(c);
    a.marker->pinPoint = Point(75, 75);    // view (100, 100)
    b.marker->pinPoint = Point(275, 175);  // view (300, 200)
    c.addSelectionPin(a.marker.get());
    c.addSelectionPin(b.marker.get());
    c.setSelectionObject(&b);
    b.marker->setSelectedRect(Rect());
    const QColor shade = QColor::fromRgbF(0.33f, 0.33f, 0.33f);

    EXPECT_TRUE(near(pixelAt(c.grab().toImage(), 100, 100), shade));
    QEnterEvent entered(QPointF(10, 10), QPointF(10, 10), c.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&c, &entered);
    ASSERT_TRUE(c.selectionLayer().drawPins());
    const QImage shown = c.grab().toImage();
    // The knob is white at its centre.
    EXPECT_FALSE(near(pixelAt(shown, 100, 100), shade));
    EXPECT_TRUE(near(pixelAt(shown, 300, 200), shade));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&c, &leave);
    EXPECT_FALSE(c.selectionLayer().drawPins());
    EXPECT_TRUE(near(pixelAt(c.grab().toImage(), 100, 100), shade));
    c.setSelectionObject(nullptr);
    c.removeSelectionPins();
}

TEST_F(CAImageCanvasTest, TheDropHighlightIsThreePointsWideAtEveryZoom)
{
    TestCanvas& c = makeCanvas(1050, 850);
    c.setContentSize(Size(4000, 3000));  // zoom 0.25, image origin (25, 50)
    QPainterPath path;
    path.addRect(QRectF(402, 400, 2000, 2000));  // view x from 125.5, a line over whole pixels
    c.setDropZoneHighlightPath(path);
    const QImage grabbed = c.grab().toImage();
    const QColor yellow(255, 255, 0);
    int wide = 0;
    for (int x = 115; x < 136; ++x)
        if (near(pixelAt(grabbed, x, 300), yellow, 10))
            ++wide;
    EXPECT_EQ(wide, 3);
    c.setDropZoneHighlightPath(std::nullopt);
    EXPECT_TRUE(near(pixelAt(grabbed, 125, 300), yellow, 10));
    EXPECT_FALSE(near(pixelAt(c.grab().toImage(), 125, 300), yellow, 10));
}

TEST_F(CAImageCanvasTest, ADelegateThatOnlyDrawsStillLetsTheCanvasZoomPanAndShowItsMenu)
{
    TestCanvas& c = makeDocumentCanvas();
    FakeObject a;
    // Clicks select nothing and deselect nothing: nobody answers what lies under the pointer.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(525, 425));
    EXPECT_EQ(c.selectionObject(), nullptr);
    c.setSelectionObject(&a);
    a.marker->setSelectedRect(Rect(10, 10, 5, 5));
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_EQ(c.selectionObject(), &a);
    c.setSelectionObject(nullptr);

    QTest::keyClick(&c, Qt::Key_Z);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 1.0);
    const Point before = c.imageLayer().position();
    QTest::keyPress(&c, Qt::Key_Space);
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(500, 400));
    QTest::mouseMove(&c, QPoint(450, 380));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(450, 380));
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_NE(c.imageLayer().position(), before);

    InputEvent right = InputEvent::mouse(InputEvent::Type::RightMouseDown, Point(500, 400));
    right.buttonNumber = 1;
    const CanvasContextMenu menu = c.menuForEvent(right);
    ASSERT_TRUE(menu.menu.has_value());
    ASSERT_FALSE(menu.menu->items.empty());
    EXPECT_EQ(menu.menu->items.front().title, QStringLiteral("Background"));
    EXPECT_EQ(menu.target, static_cast<foundation::MenuTarget*>(&c));
}

TEST_F(CAImageCanvasTest, TheContextMenuIsTheDelegatesAnswerAsItComesBack)
{
    TestCanvas& c = makeCanvas(400, 300);
    struct MenuDelegate : CanvasDelegate {
        bool answersSelected = true;
        std::optional<CanvasContextMenu> imageViewMenuForSelectedObject(CGImageView&, SelectionObject*) override
        {
            if (!answersSelected)
                return {};
            return CanvasContextMenu{};  // no menu at all
        }
        std::optional<CanvasContextMenu> imageViewMenuForEvent(CGImageView&, const InputEvent&) override
        {
            foundation::Menu menu;
            menu.title = QStringLiteral("event");
            return CanvasContextMenu{menu, nullptr};
        }
    } delegate;
    c.setDelegate(&delegate);
    InputEvent right = InputEvent::mouse(InputEvent::Type::RightMouseDown, Point(100, 100));
    right.buttonNumber = 1;
    EXPECT_FALSE(c.menuForEvent(right).menu.has_value());
    delegate.answersSelected = false;
    EXPECT_EQ(c.menuForEvent(right).menu->title, QStringLiteral("event"));
    // The primary button (a Control-click) always gets the canvas menu.
    InputEvent left = InputEvent::mouse(InputEvent::Type::LeftMouseDown, Point(100, 100), appkit::kCommandKeyMask);
    EXPECT_EQ(c.menuForEvent(left).menu->items.front().title, QStringLiteral("Background"));
}

TEST_F(CAImageCanvasTest, TooltipsLastThreeSecondsFromTheirOwnStart)
{
    TestCanvas& c = makeCanvas(400, 300);
    c.showTooltip(QStringLiteral("First"));
    EXPECT_TRUE(c.isShowingTooltip());
    EXPECT_FLOAT_EQ(c.toolTipLayer().opacity(), 1);
    clock.advance(2);
    c.showTooltip(QStringLiteral("Second"));
    clock.advance(2.9);
    EXPECT_TRUE(c.isShowingTooltip());
    EXPECT_EQ(c.tooltipString(), QStringLiteral("Second"));
    clock.advance(0.2);
    EXPECT_FALSE(c.isShowingTooltip());
    EXPECT_FLOAT_EQ(c.toolTipLayer().opacity(), 0);
    EXPECT_EQ(c.toolTipLayer().transform(), QTransform::fromScale(0.4, 0.4));
    // Shown again, it grows back.
    c.showTooltip(QStringLiteral("Third"));
    EXPECT_EQ(c.toolTipLayer().transform(), QTransform());
}

TEST_F(CAImageCanvasTest, TheTooltipBoxIsCentredOnItsTextRightOfTheMiddle)
{
    TestCanvas& c = makeCanvas(400, 300);
    const QColor shade = QColor::fromRgbF(0.33f, 0.33f, 0.33f);
    c.showTooltip(QStringLiteral("Drag image to reposition it."));
    const QImage grabbed = c.grab().toImage();
    // Black at 0.75 over the shade, from the middle up; white text within it.
    const QColor box = QColor::fromRgbF(0.33f * 0.25f, 0.33f * 0.25f, 0.33f * 0.25f);
    int boxLeft = -1, boxRight = -1, whites = 0;
    for (int x = 0; x < 400; ++x) {
        const QColor p = pixelAt(grabbed, x, 151);
        if (near(p, box, 4)) {
            if (boxLeft < 0)
                boxLeft = x;
            boxRight = x;
        }
    }
    for (int y = 150; y < 180; ++y)
        for (int x = 0; x < 400; ++x)
            if (pixelAt(grabbed, x, y).lightness() > 200)
                ++whites;
    EXPECT_GT(whites, 50);
    ASSERT_GE(boxLeft, 0);
    // Margins H / 2 + 3 on both sides: the box is centred where the text is, right of 200.
    const double middle = (boxLeft + boxRight) / 2.0;
    EXPECT_GT(middle, 203);
    EXPECT_LT(middle, 215);
    EXPECT_TRUE(near(pixelAt(grabbed, 200, 145), shade));
    EXPECT_TRUE(near(pixelAt(grabbed, 200, 20), shade));
    // Gone once hidden.
    clock.advance(3.1);
    EXPECT_TRUE(near(pixelAt(c.grab().toImage(), middle, 151), shade));
}

TEST_F(CAImageCanvasTest, TheStatusLineFadesInWithATextAndOutWithout)
{
    TestCanvas& c = makeCanvas(400, 300);
    Layer::setInstantAnimations(false);
    CACanvasInfoLayer& line = c.canvasInfoLayer();
    c.setStatusText(QStringLiteral("Drag the band"));
    EXPECT_FLOAT_EQ(line.opacity(), 1);
    const appkit::LayerAnimation* fade = line.animationForKey(QStringLiteral("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration, 0.8);
    clock.advance(1);
    Layer::advanceAnimations();
    EXPECT_EQ(line.animationForKey(QStringLiteral("opacity")), nullptr);
    // A new text while shown: no animation.
    c.setStatusText(QStringLiteral("Drag the knob"));
    EXPECT_EQ(line.animationForKey(QStringLiteral("opacity")), nullptr);
    EXPECT_EQ(line.statusTextLayer().string(), QStringLiteral("Drag the knob"));
    c.setStatusText(std::nullopt);
    EXPECT_FLOAT_EQ(line.opacity(), 0);
    EXPECT_NE(line.animationForKey(QStringLiteral("opacity")), nullptr);
    clock.advance(1);
    Layer::advanceAnimations();
    // Cleared while hidden: nothing but the text changes.
    c.setStatusText(std::nullopt);
    EXPECT_EQ(line.animationForKey(QStringLiteral("opacity")), nullptr);
    EXPECT_FLOAT_EQ(line.opacity(), 0);
    Layer::setInstantAnimations(true);
}

TEST_F(CAImageCanvasTest, TheButtonStripSlidesInWithAGroupAndOutWithout)
{
    TestCanvas& c = makeCanvas(400, 300);
    auto group = std::make_shared<CAButtonGroup>();
    c.setButtonGroup(group);
    EXPECT_EQ(c.canvasButtonLayer().currentButtonGroup(), group.get());
    EXPECT_EQ(c.canvasButtonLayer().position(), Point(0, 0));
    c.setButtonGroup(nullptr);
    EXPECT_EQ(c.canvasButtonLayer().currentButtonGroup(), nullptr);
    EXPECT_NE(c.canvasButtonLayer().position(), Point(0, 0));
}

}  // namespace
