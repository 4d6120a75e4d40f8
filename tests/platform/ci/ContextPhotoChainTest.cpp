// The rendering context recognises the photo resampler's chain by its recipe and makes it with the
// resampler (the same pixels as the resampler itself), straight into a bitmap where the draw lands pixel
// for pixel; every other chain goes through the general renderer.
#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/PhotoResampler.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/RowProgress.h"
#include "gfx/Context.h"

using foundation::Rect;

namespace {

QImage makePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 9 + y * 3) % 256, (y * 7) % 256, ((x ^ y) * 5) % 256));
    return image;
}

ci::Image apply(const ci::Image& input, const char* name, const std::function<void(ci::Filter&)>& setup)
{
    auto filter = ci::Filter::filterWithName(QString::fromLatin1(name));
    filter->setDefaults();
    setup(*filter);
    filter->setValue(input, QStringLiteral("inputImage"));
    return filter->outputImage();
}

struct Chain {
    foundation::AffineTransform clamp;
    double scale = 0.8;
    const char* sharpen = "CIUnsharpMask";  // or "CISharpenLuminance", or none
    bool crop = true;
};

ci::Image build(const ci::Image& photo, const Chain& c, const Rect& region)
{
    ci::Image image = apply(photo, "CIAffineClamp", [&](ci::Filter& f) { f.setValue(c.clamp, QStringLiteral("inputTransform")); });
    image = apply(image, "CILanczosScaleTransform", [&](ci::Filter& f) { f.setValue(c.scale, QStringLiteral("inputScale")); });
    if (c.sharpen)
        image = apply(image, c.sharpen, [](ci::Filter& f) {
            f.setValue(1.0, QStringLiteral("inputRadius"));
            if (f.name() == QStringLiteral("CIUnsharpMask"))
                f.setValue(0.5, QStringLiteral("inputIntensity"));
        });
    if (c.crop)
        image = apply(image, "CICrop", [&](ci::Filter& f) { f.setValue(region, QStringLiteral("inputRectangle")); });
    return image;
}

class ContextPhotoChainTest : public ::testing::Test {
protected:
    ContextPhotoChainTest()
    {
        options.workingColorSpace = sRGB;
        options.outputColorSpace = sRGB;
    }
    const gfx::ColorSpace sRGB = gfx::ColorSpace::sRGB();
    ci::Context::Options options;
    const QImage pixels = makePhoto(101, 71);
    const gfx::Image photo{pixels, sRGB};
};

}  // namespace

TEST_F(ContextPhotoChainTest, TheResamplersChainIsMadeByTheResampler)
{
    const ci::Context context(options);
    const int w = ci::PhotoResampler::reducedLength(photo.width(), 0.8);
    const int h = ci::PhotoResampler::reducedLength(photo.height(), 0.8);
    const Rect region(0, 0, w, h);
    const QImage expected = ci::PhotoResampler::render(pixels, {0.8, 1, 0.5}, ci::PixelRect{0, 0, w, h});
    ASSERT_FALSE(expected.isNull());

    const gfx::Image made = context.createCGImage(build(ci::Image(photo), {}, region), region,
                                                  ci::Context::Format::RGBA8, sRGB);
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made.qimage() == expected);
    EXPECT_EQ(made.colorSpace(), sRGB);
    // Without the sharpening and the crop it is still the resampler's chain.
    Chain plain;
    plain.sharpen = nullptr;
    plain.crop = false;
    EXPECT_TRUE(context.createCGImage(build(ci::Image(photo), plain, region), region, ci::Context::Format::RGBA8, sRGB).qimage()
                == ci::PhotoResampler::render(pixels, {0.8, 0, 0}, ci::PixelRect{0, 0, w, h}));
}

TEST_F(ContextPhotoChainTest, OtherChainsAreNotTakenForIt)
{
    const ci::Context context(options);
    const Rect region(0, 0, 60, 40);
    Chain flipped;
    flipped.clamp = foundation::AffineTransform::makeScale(-1, 1).translated(-101, 0);
    Chain luminance;
    luminance.sharpen = "CISharpenLuminance";
    Chain enlarged;
    enlarged.scale = 1.2;
    Chain halved;
    halved.scale = 0.5;
    const struct {
        const char* what;
        ci::Image image;
        Rect from;
    } cases[] = {
        {"mirrored", build(ci::Image(photo), flipped, region), region},
        {"luminance sharpening", build(ci::Image(photo), luminance, region), region},
        {"an enlargement", build(ci::Image(photo), enlarged, region), region},
        {"a reduction of one half", build(ci::Image(photo), halved, region), region},
        {"a region past the crop", build(ci::Image(photo), {}, region), Rect(0, 0, 61, 40)},
        {"a picture without a drawing-layer photo", build(ci::Image(pixels), {}, region), region},
        {"the photo itself", ci::Image(photo), region},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ci::PhotoResampler::render(c.image, c.from, context, sRGB).isNull()) << c.what;
        // The general renderer still makes it.
        EXPECT_FALSE(context.createCGImage(c.image, c.from, ci::Context::Format::RGBA8, sRGB).isNull()) << c.what;
    }
    // A 16-bit picture is always the general renderer's.
    const gfx::Image deep = context.createCGImage(build(ci::Image(photo), {}, region), region, ci::Context::Format::RGBA16, sRGB);
    EXPECT_EQ(deep.bitsPerComponent(), 16);
}

TEST_F(ContextPhotoChainTest, DrawingLandsStraightInTheBitmapOrMakesThePictureFirst)
{
    const int w = ci::PhotoResampler::reducedLength(photo.width(), 0.8);
    const int h = ci::PhotoResampler::reducedLength(photo.height(), 0.8);
    const Rect region(0, 0, w, h);
    const ci::Image chain = build(ci::Image(photo), {}, region);

    // Pixel for pixel: drawn straight in, exactly as the resampler draws it; no picture was made.
    auto straight = gfx::Context::makeBitmap(w + 10, h + 10, 8, sRGB);
    auto expected = gfx::Context::makeBitmap(w + 10, h + 10, 8, sRGB);
    ASSERT_TRUE(ci::PhotoResampler::draw(photo, {0.8, 1, 0.5}, region, ci::Context(options), *expected, Rect(5, 5, w, h)));
    gfx::Image made(QImage(1, 1, QImage::Format_RGBA8888_Premultiplied), sRGB);
    ASSERT_TRUE(ci::Context::contextWithGfxContext(*straight, options)->drawImage(chain, Rect(5, 5, w, h), region, &made));
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(straight->bitmap() == expected->bitmap());

    // Half a pixel off the grid: the picture is made, drawn, and handed back.
    auto shifted = gfx::Context::makeBitmap(w + 10, h + 10, 8, sRGB);
    ASSERT_TRUE(ci::Context::contextWithGfxContext(*shifted, options)->drawImage(chain, Rect(5.5, 5, w, h), region, &made));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.width(), w);
    EXPECT_EQ(made.height(), h);

    // No target: nothing drawn.
    EXPECT_FALSE(ci::Context(options).drawImage(chain, Rect(0, 0, w, h), region, &made));
    EXPECT_TRUE(made.isNull());
}

namespace {

// Rows copied into `arriving` on a thread of their own, a band at a time, as a decoder delivers them.
class ArrivingPhoto {
public:
    explicit ArrivingPhoto(const QImage& whole)
        : m_whole(whole), m_rows(whole.width(), whole.height(), whole.format()),
          m_progress(std::make_shared<foundation::RowProgress>(whole.height()))
    {
        m_rows.fill(0);
        m_bits = m_rows.bits();  // written through this below, the picture shared meanwhile
    }
    ~ArrivingPhoto()
    {
        if (m_producer.joinable())
            m_producer.join();
    }
    gfx::Image image(const gfx::ColorSpace& space) const { return gfx::Image(m_rows, space, m_progress); }
    void deliver()
    {
        m_producer = std::thread([this] {
            for (int y = 0; y < m_whole.height(); ++y) {
                std::memcpy(m_bits + y * m_rows.bytesPerLine(), m_whole.constScanLine(y), size_t(m_whole.bytesPerLine()));
                if (y % 8 == 7 || y + 1 == m_whole.height()) {
                    m_progress->advance(y + 1);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            m_progress->finish(true);
        });
    }

private:
    QImage m_whole;
    QImage m_rows;
    uchar* m_bits = nullptr;
    std::shared_ptr<foundation::RowProgress> m_progress;
    std::thread m_producer;
};

}  // namespace

// The photo is written into the bitmap on the pool's workers while the frame around it is drawn: the
// frame, the caption below and whatever overlaps the photo come out exactly as when the photo is
// finished first, and the photo exactly as the resampler makes it.
TEST_F(ContextPhotoChainTest, TheFrameDrawnWhileThePhotoIsWrittenComesOutAsDrawnAfterIt)
{
    const struct {
        const char* what;
        int width, height;
        double scale;
        const char* sharpen;
        bool arriving = false;
        bool grey = false;   // a grey photo: the general renderer's
        int depth = 8;       // 16: the general renderer's
    } cases[] = {
        {"the export's fit, sharpened", 301, 203, 0.901, "CIUnsharpMask"},
        {"odd width, not sharpened", 97, 61, 0.77, nullptr},
        {"portrait, odd sizes", 61, 97, 0.85, "CIUnsharpMask"},
        {"rows still arriving", 301, 203, 0.901, "CIUnsharpMask", true},
        {"a grey photo", 101, 71, 0.8, "CIUnsharpMask", false, true},
        {"a 16-bit bitmap", 101, 71, 0.8, "CIUnsharpMask", false, false, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage pixels = makePhoto(c.width, c.height);
        const gfx::ColorSpace space = c.grey ? gfx::ColorSpace::deviceGray() : sRGB;
        if (c.grey)
            pixels = pixels.convertToFormat(QImage::Format_Grayscale8);
        const int w = ci::PhotoResampler::reducedLength(c.width, c.scale);
        const int h = ci::PhotoResampler::reducedLength(c.height, c.scale);
        const Rect region(0, 0, w, h);
        const Rect into(6, 30, w, h);
        const int width = w + 12, height = h + 36;

        // White band with its opening one pixel inside the photo, a black line on the photo's edge,
        // a grey caption-like shape under it: drawn in that order after the photo.
        const auto drawFrame = [&](gfx::Context& target) {
            target.setRGBFillColor(0.3, 0.3, 0.3, 1);
            target.fillEllipseInRect(Rect(width / 2.0 - 10, 4, 20, 15.5));
            target.setRGBFillColor(1, 1, 1, 1);
            target.addRect(Rect(0, 0, width, height));
            target.addRect(into.insetBy(1, 1));
            target.eoFillPath();
            target.setRGBStrokeColor(0, 0, 0, 1);
            target.setLineWidth(1);
            target.strokeRect(into.insetBy(-0.5, -0.5));
        };
        const auto render = [&](const gfx::Image& photo, bool photoFirst) {
            auto target = gfx::Context::makeBitmap(width, height, c.depth, sRGB);
            target->setRGBFillColor(1, 1, 1, 1);
            target->fillRect(Rect(0, 0, width, height));
            ci::Context::Options own = options;
            own.outputColorSpace = sRGB;
            Chain chain;
            chain.scale = c.scale;
            chain.sharpen = c.sharpen;
            gfx::Image made;
            EXPECT_TRUE(ci::Context::contextWithGfxContext(*target, own)->drawImage(build(ci::Image(photo), chain, region),
                                                                                     into, region, &made));
            if (photoFirst)
                target->finishPendingWrites();
            drawFrame(*target);
            return target->makeImage().qimage();
        };

        const gfx::Image whole(pixels, space);
        const QImage expected = render(whole, true);
        if (c.arriving) {
            ArrivingPhoto arriving(pixels);
            const gfx::Image photo = arriving.image(space);
            arriving.deliver();
            EXPECT_TRUE(render(photo, false) == expected);
        } else {
            EXPECT_TRUE(render(whole, false) == expected);
        }

        if (c.grey || c.depth != 8)
            continue;
        // The photo's own pixels, inside the band's opening, are the resampler's.
        const QImage made = ci::PhotoResampler::render(pixels, {c.scale, c.sharpen ? 1.0 : 0.0, c.sharpen ? 0.5 : 0.0},
                                                       ci::PixelRect{0, 0, w, h});
        ASSERT_FALSE(made.isNull());
        const int top = height - int(into.maxY());
        for (int y = 1; y < h - 1; ++y)
            ASSERT_EQ(std::memcmp(expected.constScanLine(top + y) + 4 * (int(into.minX()) + 1), made.constScanLine(y) + 4,
                                  size_t(w - 2) * 4),
                      0)
                << "row " << y;
    }
}
