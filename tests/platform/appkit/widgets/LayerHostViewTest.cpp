/*
 * Draws a LayerHostView with two coloured sublayers and checks by pixel and by hit test that layer
 * y grows upwards while image y grows downwards.
 */
#include <gtest/gtest.h>

#include "appkit/widgets/LayerHostView.h"

using namespace appkit;

TEST(LayerHostView, TheRootFillsTheViewAndTheTreeIsPaintedYUp)
{
    // This switch is static and outlives the test, so the last line turns it off again.
    Layer::setInstantAnimations(true);
    LayerHostView view;
    view.resize(60, 40);
    view.rootLayer().setBackgroundColor(Qt::darkGray);
    auto strip = Layer::make();
    strip->setAnchorPoint({0, 0});
    strip->setBounds(foundation::Rect(0, 0, 10, 40));
    strip->setPosition({0, 0});
    strip->setBackgroundColor(Qt::green);
    auto status = Layer::make();
    // In a view 40 high, layer y 30 to 40 is image rows 0 to 9: row 3 is blue, while row 25 shows
    // the root.
    status->setFrame(foundation::Rect(10, 30, 50, 10));   // a band along the top
    status->setBackgroundColor(Qt::blue);
    view.rootLayer().addSublayer(strip);
    view.rootLayer().addSublayer(status);

    const QImage grabbed = view.grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(5, 20), QColor(Qt::green));
    EXPECT_EQ(grabbed.pixelColor(30, 3), QColor(Qt::blue));
    EXPECT_EQ(grabbed.pixelColor(30, 25), QColor(Qt::darkGray));
    EXPECT_EQ(view.layerAt({30, 35}), status.get());
    EXPECT_EQ(view.layerAt({30, 5}), &view.rootLayer());
    Layer::setInstantAnimations(false);
}
