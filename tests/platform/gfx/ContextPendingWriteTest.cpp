// Pixels written on the pool's workers while drawing goes on: whatever touches them afterwards, and
// whatever hands the pixels out, sees them written first; drawing elsewhere does not wait for them,
// nor does a solid fill over them (it is written after them). A picture can be handed out while the
// drawing goes on below a row, its lower rows held until the drawing ends.
#include <gtest/gtest.h>

#include "foundation/ThreadPool.h"
#include "gfx/Context.h"
#include "gfx/WrittenRows.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using foundation::Rect;

namespace {

constexpr int kWidth = 40, kHeight = 30;
const QRect kArea(10, 5, 20, 10);  // pixel grid, row 0 at the top
const Rect kAreaInUserSpace(10, kHeight - 15, 20, 10);

// Writes opaque red into the area, row by row.
void writeRed(uchar* bits, qsizetype stride)
{
    for (int y = kArea.top(); y <= kArea.bottom(); ++y)
        for (int x = kArea.left(); x <= kArea.right(); ++x) {
            uchar* p = bits + y * stride + 4 * x;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
}

std::unique_ptr<gfx::Context> makeTarget()
{
    auto context = gfx::Context::makeBitmap(kWidth, kHeight, 8, gfx::ColorSpace::sRGB());
    context->setRGBFillColor(0, 0.5, 0, 1);
    context->fillRect(Rect(0, 0, kWidth, kHeight));
    return context;
}

// The red written late on a worker, after `delay`, and registered as a write still running.
void writeRedLater(gfx::Context& context, std::chrono::milliseconds delay)
{
    QImage& bitmap = context.bitmap();
    uchar* bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    context.addPendingWrite(kArea, foundation::ThreadPool::shared().start(1, [bits, stride, delay](int) {
        std::this_thread::sleep_for(delay);
        writeRed(bits, stride);
    }));
}

}  // namespace

TEST(ContextPendingWrite, DrawingThatTouchesTheWrittenPixelsComesAfterThem)
{
    const QImage blue = [] {
        QImage image(6, 6, QImage::Format_RGBA8888_Premultiplied);
        image.fill(QColor(0, 0, 255));
        return image;
    }();
    const struct {
        const char* what;
        std::function<void(gfx::Context&)> draw;
    } cases[] = {
        {"a solid fill written straight", [](gfx::Context& c) {
             c.setRGBFillColor(0, 0, 1, 1);
             c.fillRect(Rect(5, 10, 10, 10));
         }},
        {"a see-through fill", [](gfx::Context& c) {
             c.setRGBFillColor(0, 0, 1, 0.5);
             c.fillRect(Rect(5, 10, 10, 10));
         }},
        {"a band: a frame minus its opening", [](gfx::Context& c) {
             c.setRGBFillColor(1, 1, 1, 1);
             c.addRect(Rect(0, 0, kWidth, kHeight));
             c.addRect(Rect(12, 16, 16, 8));
             c.eoFillPath();
         }},
        {"a thin stroke on its edge", [](gfx::Context& c) {
             c.setRGBStrokeColor(0, 0, 0, 1);
             c.setLineWidth(2);
             c.strokeRect(kAreaInUserSpace);
         }},
        {"a curved shape", [](gfx::Context& c) {
             c.setRGBFillColor(1, 1, 0, 0.8);
             c.fillEllipseInRect(Rect(20, 8, 15, 14));
         }},
        {"a picture pixel for pixel", [&blue](gfx::Context& c) { c.drawImage(Rect(8, 12, 6, 6), gfx::Image(blue, gfx::ColorSpace::sRGB())); }},
        {"a cleared rectangle", [](gfx::Context& c) { c.clearRect(Rect(25, 12, 10, 10)); }},
        {"nothing: the pixels handed out", [](gfx::Context&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = makeTarget();
        writeRed(expected->bitmap().bits(), expected->bitmap().bytesPerLine());
        c.draw(*expected);

        auto target = makeTarget();
        writeRedLater(*target, std::chrono::milliseconds(20));
        c.draw(*target);
        EXPECT_TRUE(target->makeImage().qimage() == expected->bitmap());
    }
}

TEST(ContextPendingWrite, DrawingElsewhereAndSolidFillsDoNotWaitForThem)
{
    auto target = makeTarget();
    std::mutex mutex;
    std::condition_variable changed;
    bool drawnElsewhere = false;
    bool timedOut = false;
    QImage& bitmap = target->bitmap();
    uchar* bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    target->addPendingWrite(kArea, foundation::ThreadPool::shared().start(1, [&](int) {
        std::unique_lock lock(mutex);
        // Released only once the drawing outside has been done: drawing that waited would never be.
        timedOut = !changed.wait_for(lock, std::chrono::seconds(10), [&] { return drawnElsewhere; });
        writeRed(bits, stride);
    }));

    // Around the area, never inside it: straight fills, a painted shape, a line; and one solid fill
    // reaching into it, whose pixels there are written after the area's.
    target->setRGBFillColor(1, 1, 1, 1);
    target->fillRect(Rect(0, 0, kWidth, 5));
    target->setRGBFillColor(0, 0, 1, 1);
    target->fillRect(Rect(0, 12, 15, 6));
    target->setRGBFillColor(0, 0, 1, 0.5);
    target->fillEllipseInRect(Rect(31, 2, 8, 8));
    target->setRGBStrokeColor(0, 0, 0, 1);
    target->strokeRect(Rect(1.5, 1.5, 6, 6));
    {
        std::lock_guard lock(mutex);
        drawnElsewhere = true;
    }
    changed.notify_all();

    const QImage pixels = target->makeImage().qimage();
    EXPECT_FALSE(timedOut);
    const uchar* inside = pixels.constScanLine(kArea.top() + 2) + 4 * (kArea.left() + 8);
    EXPECT_EQ(inside[0], 255) << "the area's own red";
    EXPECT_EQ(inside[2], 0);
    const uchar* filledOver = pixels.constScanLine(kArea.top() + 8) + 4 * (kArea.left() + 2);
    EXPECT_EQ(filledOver[0], 0) << "the solid fill over the area's red";
    EXPECT_EQ(filledOver[2], 255);
    const uchar* below = pixels.constScanLine(kHeight - 2) + 4 * 20;
    EXPECT_EQ(below[0], 255) << "the white fill at the bottom";
}

// The pixels handed out while a write is still running: only when that write reports which rows it
// has written; otherwise the snapshot waits as makeImage does. Solid fills drawn over the write's area
// meanwhile go over its rows as they are written.
TEST(ContextPendingWrite, AnImageHandedOutWhileAWriteRunsFollowsItsRows)
{
    const auto fillOver = [](gfx::Context& target) {
        target.setRGBFillColor(0, 0, 1, 1);
        target.fillRect(Rect(0, kHeight - 9, kWidth, 2));  // rows 7 and 8: across the area's top rows
    };
    const QImage expected = [&] {
        auto done = makeTarget();
        writeRed(done->bitmap().bits(), done->bitmap().bytesPerLine());
        fillOver(*done);
        return done->makeImage().qimage();
    }();
    // The context kept and drawn on again afterwards, or gone at once while the write still runs.
    for (const bool keepContext : {true, false}) {
        SCOPED_TRACE(keepContext ? "context kept" : "context gone");
        auto target = makeTarget();
        QImage& bitmap = target->bitmap();
        uchar* bits = bitmap.bits();
        const qsizetype stride = bitmap.bytesPerLine();
        auto rows = std::make_shared<gfx::WrittenRows>(bitmap, kArea, kArea.top(), kArea.height());
        std::mutex mutex;
        std::condition_variable changed;
        bool go = false;
        bool wentOn = false;  // the write was let go, not timed out
        target->addPendingWrite(kArea, foundation::ThreadPool::shared().start(1, [&, bits, stride, rows](int) {
            std::unique_lock lock(mutex);
            wentOn = changed.wait_for(lock, std::chrono::seconds(5), [&] { return go; });
            writeRed(bits, stride);
            rows->written(kArea.height() / 2, kArea.height());  // the lower band first
            rows->written(0, kArea.height() / 2);
        }), rows);
        fillOver(*target);

        const gfx::Image image = target->makeArrivingImage();
        ASSERT_EQ(image.progress(), rows->progress().get()) << "handed out at once, the write still held back";
        EXPECT_EQ(image.progress()->waitForRows(kArea.top()), kArea.top()) << "the rows above the area are final";
        if (!keepContext)
            target.reset();  // does not wait for the write: the image holds it
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        changed.notify_all();
        EXPECT_TRUE(image.qimage() == expected);
        EXPECT_FALSE(image.isDamaged());
        if (keepContext) {
            // Drawing again waits for the write's rows; the image keeps what it had.
            target->setRGBFillColor(1, 1, 1, 1);
            target->fillRect(Rect(0, 0, kWidth, kHeight));
            EXPECT_TRUE(image.qimage() == expected);
        }
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(wentOn);
        }
    }
}

TEST(ContextPendingWrite, AnImageIsHandedOutWholeWhenRowsCannotBeFollowed)
{
    const auto write = [](gfx::Context& target, QImage& bitmap, bool reportsRows) {
        auto rows = reportsRows ? std::make_shared<gfx::WrittenRows>(bitmap, kArea, kArea.top(), kArea.height()) : nullptr;
        target.addPendingWrite(kArea, foundation::ThreadPool::shared().start(1, [bits = bitmap.bits(), stride = bitmap.bytesPerLine(), rows](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            writeRed(bits, stride);
            if (rows)
                rows->written(0, kArea.height());
        }), rows);
    };
    const struct {
        const char* what;
        std::function<void(gfx::Context&, QImage&)> setUp;
        bool arriving;          // makeArrivingImage hands it out with rows still arriving
    } cases[] = {
        {"a write that reports its rows", [&](gfx::Context& t, QImage& b) { write(t, b, true); }, true},
        {"a write that does not report its rows", [&](gfx::Context& t, QImage& b) { write(t, b, false); }, false},
        {"two writes", [&](gfx::Context& t, QImage& b) {
             write(t, b, true);
             write(t, b, true);
         }, false},
        {"no write at all", [](gfx::Context&, QImage&) {}, false},
        {"a layer open", [](gfx::Context& t, QImage&) { t.beginTransparencyLayer(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // (An image handed out whole waits for the writes, so they do not wait for anything.)
        auto target = makeTarget();
        QImage& bitmap = target->bitmap();  // waits for any write: taken once, before all of them
        c.setUp(*target, bitmap);
        EXPECT_EQ(target->makeArrivingImage().progress() != nullptr, c.arriving);
    }
}
