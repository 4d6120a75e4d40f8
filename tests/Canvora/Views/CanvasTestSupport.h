#pragma once
// The preview canvas under test: a canvas whose pointer stands where the test puts it, made after a
// manual clock has taken over every timer and with layer animations ending at once.
#include "CAImageCanvas.h"
#include "appkit/Layer.h"
#include "foundation/ManualClock.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>

namespace viewstest {

// A canvas whose pointer stands where the test puts it (window coordinates, y up).
class TestCanvas : public CAImageCanvas {
public:
    foundation::Point pointer{0, 0};
    foundation::Point mouseLocationInWindow() const override { return pointer; }
};

class CanvasTest : public ::testing::Test {
protected:
    foundation::ManualClock clock;
    std::unique_ptr<TestCanvas> canvas;

    void SetUp() override
    {
        foundation::TimerService::setShared(&clock);
        foundation::Clock::setShared(&clock);
        appkit::Layer::setInstantAnimations(true);
    }
    void TearDown() override
    {
        canvas.reset();
        appkit::Layer::setInstantAnimations(false);
        foundation::TimerService::setShared(nullptr);
        foundation::Clock::setShared(nullptr);
    }
    // A canvas of that size, shown (offscreen), made after the manual clock is in place.
    TestCanvas& makeCanvas(int width = 1050, int height = 850)
    {
        canvas = std::make_unique<TestCanvas>();
        canvas->resize(width, height);
        canvas->show();
        // Whatever showing the window started has settled.
        clock.advance(1);
        return *canvas;
    }
    QPoint qtPoint(foundation::Point viewPoint) const { return canvas->convertPointToQt(viewPoint).toPoint(); }
};

}  // namespace viewstest
