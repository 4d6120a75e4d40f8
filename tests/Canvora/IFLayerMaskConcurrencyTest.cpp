// A worker renders a masked layer from render states while the layer's own thread goes on
// editing the picture, the masks and the frame: no render meets a half-made edit, and each
// bitmap shows exactly the layer as it was when its state was taken.
#include <gtest/gtest.h>

#include "CanvoraTestSupport.h"
#include "IFLayerRenderState.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using canvoratest::HalfMask;
using canvoratest::SolidLayer;

namespace {

struct Expected {
    QColor colour;
    bool masked = false;
    int width = 0;
};

// True when the bitmap is what the expectation describes: the frame's width, the left half cut
// away by the mask or in the colour, the right half in the colour.
bool matches(const gfx::Image& bitmap, const Expected& expected)
{
    if (bitmap.isNull() || bitmap.width() != expected.width || bitmap.height() != 32)
        return false;
    const QImage& pixels = bitmap.qimage();
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
    };
    for (int y : {1, 16, 30}) {
        for (int x : {1, expected.width / 4}) {
            const QColor left = pixels.pixelColor(x, y);
            if (expected.masked ? left.alpha() != 0 : !near(left, expected.colour))
                return false;
        }
        for (int x : {expected.width / 2 + 2, expected.width - 2})
            if (!near(pixels.pixelColor(x, y), expected.colour))
                return false;
    }
    return true;
}

}  // namespace

TEST(IFLayerMaskConcurrency, WorkerRendersStatesWhileTheLayerIsEdited)
{
    constexpr int kEdits = 120;
    SolidLayer layer({64, 32});
    auto owned = std::make_unique<HalfMask>();
    HalfMask* mask = owned.get();
    layer.addMask(std::move(owned));

    struct Job {
        std::shared_ptr<const IFLayerRenderState> state;
        Expected expected;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job> jobs;
    bool finished = false;
    std::atomic<int> torn{0};
    std::atomic<int> rendered{0};

    std::thread worker([&] {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return finished || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            if (!matches(job.state->CGImageCopy(), job.expected))
                ++torn;
            ++rendered;
        }
    });

    int tornOnMain = 0;
    for (int i = 0; i < kEdits; ++i) {
        Expected expected;
        expected.colour = QColor((i * 67) % 256, (i * 131 + 40) % 256, (i * 29 + 90) % 256);
        expected.masked = i % 3 != 0;
        expected.width = 64 + (i % 4) * 8;
        layer.setColor(ci::Color(expected.colour.redF(), expected.colour.greenF(), expected.colour.blueF(), 1));
        mask->setEnabled(expected.masked);
        layer.setFrame({0, 0, double(expected.width), 32});
        layer.setLayerSize({double(expected.width), 32});
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back({layer.renderStateWithScale(1.0f), expected});
        }
        ready.notify_one();
        // The layer's own renders share the kept bitmap with the worker's.
        if (i % 4 == 0 && !matches(layer.CGImageCopyWithScale(1.0f), expected))
            ++tornOnMain;
        // Edits right after the state was taken must not reach its render.
        layer.setColor(ci::Color(0, 0, 0, 1));
        mask->setInvertMask(!mask->invertMask());
        mask->setInvertMask(!mask->invertMask());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    ready.notify_one();
    worker.join();

    EXPECT_EQ(rendered.load(), kEdits);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(tornOnMain, 0);
}
