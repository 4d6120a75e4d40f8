/*
 * Checks a drop-zone overlay that lies over a canvas: where its zones go, which zone a point hits,
 * how the pointer lights one up, and what showing and hiding do to the opacity. The fixture puts
 * canvas and overlay side by side in one window, and the tests show the overlay, lay out its
 * zones, draw it and then ask about points. That order matters, because a zone can be hit only
 * once it has been drawn with its current frame. Animations are made instant during a test, so
 * results can be read straight after a call.
 */
#include "IFOverlayView.h"
#include "ViewsTestSupport.h"
#include "appkit/Layer.h"
#include "gfx/Context.h"

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using namespace viewstest;

namespace {

struct OverlayFixture : ::testing::Test {
    void SetUp() override
    {
        appkit::Layer::setInstantAnimations(true);
        canvas = new QWidget(&window);
        canvas->setGeometry(0, 0, 600, 400);
        overlay = new IFOverlayView(&window);
        // Starts hidden, so that the first setHidden(false) of a test is a real change of state.
        overlay->hide();
        overlay->setOverlaidView(canvas);
        for (const char* label : {"Add as Edge Mask", "Add as Texture", "Add as Image"})
            overlay->addDropZone(std::make_unique<IFDropZone>(label, Size(10, 10), gfx::Color::gray(0.5), QVariant(label)));
        window.resize(600, 400);
        window.show();
    }
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    // Draws the overlay once, as the screen would.
    void draw()
    {
        std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(600, 400, 8, gfx::ColorSpace::sRGB());
        overlay->drawOverlay(*context);
    }

    // Parent of the two widgets below, which Qt deletes together with it; the raw pointers own
    // nothing.
    QWidget window;
    QWidget* canvas = nullptr;
    IFOverlayView* overlay = nullptr;
};

TEST_F(OverlayFixture, ThreeZonesStackUpFromTheBottomRightCorner)
{
    overlay->setHidden(false);
    EXPECT_EQ(overlay->geometry(), canvas->geometry());
    overlay->layoutZones();
    ASSERT_EQ(overlay->dropZones().size(), 3u);
    // Zones are 200 × 75 and start 6 points from the corner: x = 600 − 200 − 6 = 394, and y goes
    // up by 75 + 2 per zone, so 6, 83, 160.
    EXPECT_EQ(overlay->dropZones()[0]->zoneFrame(), Rect(394, 6, 200, 75));
    EXPECT_EQ(overlay->dropZones()[1]->zoneFrame(), Rect(394, 83, 200, 75));
    EXPECT_EQ(overlay->dropZones()[2]->zoneFrame(), Rect(394, 160, 200, 75));
    // Three zones and two gaps: 3 × 75 + 2 × 2 = 229. The bar adds 4 points on every side, so it
    // starts at 394 − 4 = 390 and is 229 + 8 = 237 high.
    EXPECT_DOUBLE_EQ(overlay->overlayHeight(), 229);
    EXPECT_EQ(overlay->barRect(), Rect(390, 2, 208, 237));
}

TEST_F(OverlayFixture, HitTestsMissUntilTheZonesAreDrawnAndTheFirstOfOverlappingZonesWins)
{
    overlay->setHidden(false);
    overlay->layoutZones();
    EXPECT_EQ(overlay->zoneAtPoint({450, 40}), nullptr);
    draw();
    EXPECT_EQ(overlay->zoneAtPoint({450, 40}), overlay->dropZones()[0].get());
    EXPECT_EQ(overlay->zoneAtPoint({450, 120}), overlay->dropZones()[1].get());
    EXPECT_EQ(overlay->zoneAtPoint({450, 82}), nullptr);  // the 2-point gap
    EXPECT_EQ(overlay->zoneAtPoint({100, 40}), nullptr);

    // Zones 2 and 3 moved onto the same place: the earlier one answers.
    overlay->dropZones()[2]->setZoneFrame(Rect(394, 83, 200, 75));
    draw();
    EXPECT_EQ(overlay->zoneAtPoint({450, 120}), overlay->dropZones()[1].get());

    // A new frame discards the outline: a miss until drawn again.
    overlay->setGeometry(0, 0, 500, 400);
    // At a width of 500 the first zone starts at 500 − 200 − 6 = 294, so x = 350 would be inside
    // it: the miss comes from the discarded outline, not from the position.
    overlay->layoutZones();
    EXPECT_EQ(overlay->zoneAtPoint({350, 40}), nullptr);
}

TEST_F(OverlayFixture, ThePointerLightsUpItsZoneAndTheSamePointRedrawsOnlyOnce)
{
    overlay->setHidden(false);
    draw();
    // Uses up the pending redraw, so that needsDisplay() below can only be due to the pointer.
    overlay->rootLayer().displayIfNeeded();
    overlay->mouseAtPoint({450, 40});
    EXPECT_TRUE(overlay->dropZones()[0]->highlightZone());
    EXPECT_FALSE(overlay->dropZones()[1]->highlightZone());
    EXPECT_TRUE(overlay->rootLayer().needsDisplay());
    overlay->rootLayer().displayIfNeeded();
    overlay->mouseAtPoint({450, 40});
    EXPECT_FALSE(overlay->rootLayer().needsDisplay());

    // The lit zone is blue, the others light grey, the bar around them dark.
    const QImage grabbed = overlay->grab().toImage();
    const QColor lit = pixelAt(grabbed, 450, 20);
    EXPECT_GT(lit.blue(), 180);
    EXPECT_LT(lit.red(), 90);
    const QColor plain = pixelAt(grabbed, 450, 100);
    EXPECT_TRUE(near(plain, QColor(204, 204, 204), 20)) << plain.name().toStdString();
    // x = 392 is in the bar's margin, between its edge at 390 and the zones' edge at 394.
    EXPECT_TRUE(near(pixelAt(grabbed, 392, 100), QColor(26, 26, 26), 12));
    // Outside the bar the overlay draws nothing over the canvas.
    EXPECT_EQ(overlay->rootLayer().renderedImage().pixelColor(100, 100).alpha(), 0);
}

TEST_F(OverlayFixture, ShowingAndHidingFadeOnlyWhenTheStateChanges)
{
    overlay->setHidden(false);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FLOAT_EQ(overlay->rootLayer().opacity(), 1);
    EXPECT_FALSE(overlay->isFading());  // instant: finished at once

    canvas->setGeometry(0, 0, 500, 300);
    overlay->setHidden(false);  // already visible: only the frame is taken again
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 500, 300));
    EXPECT_FLOAT_EQ(overlay->rootLayer().opacity(), 1);

    overlay->setHidden(true);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FLOAT_EQ(overlay->rootLayer().opacity(), 0);
}

}  // namespace
