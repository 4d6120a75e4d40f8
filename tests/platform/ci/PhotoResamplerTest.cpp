// The direct scaled photo against the general renderer's filter chain (clamp, Lanczos, unsharp
// mask, crop in float): every pixel within one level, for odd sizes, reductions across the covered
// range, regions larger or offset from the reduced photo, and see-through pixels.
#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/PhotoResampler.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <memory>
#include <thread>

#include "foundation/RowProgress.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cstdlib>

using foundation::Rect;

namespace {

// Colour ramps with grain and hard edges, some pixels see-through (premultiplied).
QImage makePhoto(int width, int height, bool seeThrough)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    quint32 seed = 11;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int alpha = seeThrough && (x + y) % 7 == 0 ? int(seed >> 24) : 255;
            const int values[] = {(x * 255) / std::max(1, width - 1), (x / 3 + y / 2) % 2 ? 250 : 5, int(seed >> 24)};
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = uchar(values[c] * alpha / 255);
            row[4 * x + 3] = uchar(alpha);
        }
    }
    return image;
}

ci::Image generalChain(const QImage& photo, double scale, double radius, double intensity, const Rect& region)
{
    ci::Image current(photo);
    auto apply = [&current](const char* name, const std::function<void(ci::Filter&)>& setup) {
        auto filter = ci::Filter::filterWithName(QString::fromLatin1(name));
        filter->setDefaults();
        setup(*filter);
        filter->setValue(current, QStringLiteral("inputImage"));
        current = filter->outputImage();
    };
    apply("CIAffineClamp", [](ci::Filter& f) { f.setValue(foundation::AffineTransform(), QStringLiteral("inputTransform")); });
    apply("CILanczosScaleTransform", [scale](ci::Filter& f) {
        f.setValue(scale, QStringLiteral("inputScale"));
        f.setValue(1.0, QStringLiteral("inputAspectRatio"));
    });
    if (radius > 0 && intensity != 0)
        apply("CIUnsharpMask", [radius, intensity](ci::Filter& f) {
            f.setValue(radius, QStringLiteral("inputRadius"));
            f.setValue(intensity, QStringLiteral("inputIntensity"));
        });
    apply("CICrop", [region](ci::Filter& f) { f.setValue(region, QStringLiteral("inputRectangle")); });
    return current;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

}  // namespace

TEST(PhotoResampler, MatchesTheGeneralRendererWithinOneLevel)
{
    const struct {
        const char* what;
        int width, height;
        double scale, radius, intensity;
        bool seeThrough;
        int regionX, regionY, regionWidth, regionHeight;  // -1: the reduced photo's own size
    } cases[] = {
        {"the export's fit, sharpened", 301, 203, 0.901, 1, 0.5, false, 0, 0, -1, -1},
        {"odd sizes, no sharpening", 97, 61, 0.77, 0, 0, false, 0, 0, -1, -1},
        {"close to one half", 120, 90, 0.51, 1, 0.5, true, 0, 0, -1, -1},
        {"close to 1, wide blur", 64, 40, 0.99, 2.5, 1.2, true, 0, 0, -1, -1},
        {"region past every edge", 80, 50, 0.9, 1, 0.5, false, -3, -2, 80, 52},
        {"region inside, odd offset", 150, 100, 0.66, 1, 0.5, true, 7, 11, 41, 29},
        {"a single row", 40, 1, 0.8, 1, 0.5, false, 0, 0, -1, -1},
        {"a narrow blur, strong", 70, 45, 0.85, 0.6, 2, true, 0, 0, -1, -1},
        {"a wide blur", 90, 60, 0.7, 6, 0.8, false, 0, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage photo = makePhoto(c.width, c.height, c.seeThrough);
        const int w = ci::PhotoResampler::reducedLength(c.width, c.scale);
        const int h = ci::PhotoResampler::reducedLength(c.height, c.scale);
        const ci::PixelRect region{c.regionX, c.regionY, c.regionWidth < 0 ? w : c.regionWidth,
                                   c.regionHeight < 0 ? h : c.regionHeight};
        const QImage direct = ci::PhotoResampler::render(photo, {c.scale, c.radius, c.intensity}, region);
        ASSERT_FALSE(direct.isNull());
        ci::Context::Options options;
        options.useSoftwareRenderer = true;
        const QImage general =
            ci::Context(options).render(generalChain(photo, c.scale, c.radius, c.intensity, region.toRect()), region.toRect());
        ASSERT_EQ(direct.size(), general.size());
        EXPECT_LE(largestDifference(direct, general), 1);
    }
}

TEST(PhotoResampler, RefusesWhatItDoesNotCover)
{
    const QImage photo = makePhoto(20, 10, false);
    const ci::PixelRect region{0, 0, 10, 5};
    EXPECT_TRUE(ci::PhotoResampler::render(photo, {1.0, 1, 0.5}, region).isNull()) << "no reduction";
    EXPECT_TRUE(ci::PhotoResampler::render(photo, {0.5, 1, 0.5}, region).isNull()) << "a reduction in two steps";
    EXPECT_TRUE(ci::PhotoResampler::render(photo.convertToFormat(QImage::Format_RGBA64_Premultiplied), {0.9, 1, 0.5}, region)
                    .isNull())
        << "16 bits";
    EXPECT_TRUE(ci::PhotoResampler::render(photo, {0.9, 1, 0.5}, ci::PixelRect{0, 0, 0, 5}).isNull()) << "empty region";
}

namespace {

// A photo reduced by 0.8 in sRGB throughout, for the draws of a photo whose rows are still arriving.
class PhotoResamplerArriving : public testing::Test {
protected:
    const QImage photo = makePhoto(301, 203, false);
    const double scale = 0.8;
    const int w = ci::PhotoResampler::reducedLength(photo.width(), scale);
    const int h = ci::PhotoResampler::reducedLength(photo.height(), scale);
    const gfx::ColorSpace sRGB = gfx::ColorSpace::sRGB();
    const ci::Context context{[this] {
        ci::Context::Options options;
        options.workingColorSpace = sRGB;
        options.outputColorSpace = sRGB;
        return options;
    }()};
};

// A photo still being decoded is drawn row band by row band as its rows arrive, and comes out exactly
// as the whole photo does.
TEST_F(PhotoResamplerArriving, DrawsAPhotoWhoseRowsAreStillArriving)
{
    auto draw = [&](const gfx::Image& image) {
        auto target = gfx::Context::makeBitmap(w + 10, h + 10, 8, sRGB);
        EXPECT_TRUE(ci::PhotoResampler::draw(image, {scale, 0, 0}, Rect(0, 0, w, h), context, *target, Rect(5, 5, w, h)));
        return target->bitmap().copy();
    };
    const QImage whole = draw(gfx::Image(photo, sRGB));

    QImage arriving(photo.width(), photo.height(), photo.format());
    arriving.fill(0);
    uchar* rows = arriving.bits();  // written below through this, the image shared meanwhile
    auto progress = std::make_shared<foundation::RowProgress>(photo.height());
    const gfx::Image image(arriving, sRGB, progress);
    std::thread producer([&] {
        for (int y = 0; y < photo.height(); ++y) {
            std::memcpy(rows + y * arriving.bytesPerLine(), photo.constScanLine(y), size_t(photo.bytesPerLine()));
            if (y % 16 == 15 || y + 1 == photo.height()) {
                progress->advance(y + 1);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
        progress->finish(true);
    });
    const QImage streamed = draw(image);
    producer.join();
    EXPECT_TRUE(streamed == whole);
    EXPECT_FALSE(image.isDamaged());
}

// The bitmap a photo still arriving is drawn into can be handed out at once: a reader going down its
// rows gets them as the photo's bands finish, the same pixels as the whole photo makes, and learns of
// a photo that stops early.
TEST_F(PhotoResamplerArriving, TheBitmapOfAPhotoStillArrivingIsHandedOutRowByRow)
{
    constexpr int kTop = 7;
    auto target = [&] {
        auto bitmap = gfx::Context::makeBitmap(w + 10, h + kTop + 4, 8, sRGB);
        bitmap->setRGBFillColor(1, 1, 1, 1);
        bitmap->fillRect(Rect(0, 0, w + 10, h + kTop + 4));
        return bitmap;
    };
    // A band drawn across the photo afterwards (a frame's line): it lands over the photo's rows.
    const auto drawLine = [&](gfx::Context& bitmap) {
        bitmap.setRGBFillColor(0, 0, 1, 1);
        bitmap.fillRect(Rect(0, 40, w + 10, 3));
    };
    const QImage whole = [&] {
        auto bitmap = target();
        EXPECT_TRUE(ci::PhotoResampler::draw(gfx::Image(photo, sRGB), {scale, 0, 0}, Rect(0, 0, w, h), context, *bitmap,
                                             Rect(5, 4, w, h)));
        drawLine(*bitmap);
        return bitmap->makeImage().qimage().copy();
    }();

    for (const bool stopsEarly : {false, true}) {
        SCOPED_TRACE(stopsEarly ? "the photo stops halfway" : "the photo comes whole");
        QImage arriving(photo.width(), photo.height(), photo.format());
        arriving.fill(0);
        uchar* rows = arriving.bits();
        auto progress = std::make_shared<foundation::RowProgress>(photo.height());
        std::mutex mutex;
        std::condition_variable changed;
        bool go = false;
        std::thread producer([&] {
            {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return go; });
            }
            const int last = stopsEarly ? photo.height() / 2 : photo.height();
            for (int y = 0; y < last; ++y) {
                std::memcpy(rows + y * arriving.bytesPerLine(), photo.constScanLine(y), size_t(photo.bytesPerLine()));
                if (y % 16 == 15 || y + 1 == last)
                    progress->advance(y + 1);
            }
            progress->finish(!stopsEarly);
        });
        auto bitmap = target();
        ASSERT_TRUE(ci::PhotoResampler::draw(gfx::Image(arriving, sRGB, progress), {scale, 0, 0}, Rect(0, 0, w, h),
                                             context, *bitmap, Rect(5, 4, w, h)));
        drawLine(*bitmap);
        const gfx::Image image = bitmap->makeArrivingImage();
        ASSERT_NE(image.progress(), nullptr);
        // Before any photo row has come, the rows above the photo are final already.
        const int photoTop = image.height() - 4 - h;  // 4 above the bottom in user space
        EXPECT_GE(image.progress()->waitForRows(photoTop), photoTop);
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        changed.notify_all();
        // Read as the encoder reads: each row once it is final.
        QImage read(image.width(), image.height(), whole.format());
        const QImage& pixels = image.rowsInProgress();
        int y = 0;
        for (; y < image.height() && image.progress()->waitForRows(y + 1) >= y + 1; ++y)
            std::memcpy(read.scanLine(y), pixels.constScanLine(y), size_t(read.bytesPerLine()));
        producer.join();
        EXPECT_EQ(image.isDamaged(), stopsEarly);
        if (!stopsEarly) {
            EXPECT_EQ(y, image.height());
            EXPECT_TRUE(read == whole);
        }
    }
}

TEST(RowProgress, ReadersWaitForRowsAndLearnOfAProducerThatStopsEarly)
{
    foundation::RowProgress progress(100);
    progress.advance(40);
    EXPECT_EQ(progress.waitForRows(30), 40);  // already there: no wait
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress.advance(70);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress.finish(false);  // damaged after 70 rows
    });
    EXPECT_GE(progress.waitForRows(60), 60);
    EXPECT_EQ(progress.waitForRows(100), 70);  // returns once the producer has stopped
    progress.waitUntilFinished();
    producer.join();
    EXPECT_TRUE(progress.damaged());

    // A picture over such rows says it is damaged; qimage() returns only once the producer has stopped.
    auto stopped = std::make_shared<foundation::RowProgress>(2);
    stopped->finish(false);
    const gfx::Image image(QImage(2, 2, QImage::Format_RGBA8888_Premultiplied), gfx::ColorSpace::sRGB(), stopped);
    EXPECT_TRUE(image.isDamaged());
    EXPECT_EQ(image.qimage().height(), 2);

    // A picture drawn from such rows is damaged with them; one drawn from a whole source is not.
    const gfx::Image drawn(QImage(2, 2, QImage::Format_RGBA8888_Premultiplied), gfx::ColorSpace::sRGB());
    EXPECT_TRUE(drawn.withDamageFrom(image).isDamaged());
    auto whole = std::make_shared<foundation::RowProgress>(2);
    whole->finish(true);
    EXPECT_FALSE(drawn.withDamageFrom(gfx::Image(QImage(2, 2, QImage::Format_RGBA8888_Premultiplied), gfx::ColorSpace::sRGB(), whole))
                     .isDamaged());
    EXPECT_FALSE(drawn.withDamageFrom(drawn).isDamaged());
}

}  // namespace
