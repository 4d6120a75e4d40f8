// Fresh bitmaps start as zero bytes whether they are small (ordinary memory) or large (memory
// that may be backed by huge pages, or that an earlier bitmap gave back), and behave as any QImage:
// writable, shared copy-on-write.
#include "gfx/PixelMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PixelMemory, FreshImagesAreZeroAndBehaveAsImages)
{
    const struct {
        const char* what;
        int width, height;
        QImage::Format format;
    } cases[] = {
        {"small, odd width, grey", 7, 3, QImage::Format_Grayscale8},
        {"small, 16 bits", 5, 4, QImage::Format_RGBA64_Premultiplied},
        {"large, 8 bits", 3001, 1003, QImage::Format_RGBA8888_Premultiplied},
        {"large, 16 bits", 1500, 1001, QImage::Format_RGBA64_Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = gfx::PixelMemory::makeZeroedImage(c.width, c.height, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.bytesPerLine() % 4, 0);
        const uchar* bits = image.constBits();
        EXPECT_TRUE(std::all_of(bits, bits + image.sizeInBytes(), [](uchar b) { return b == 0; }));
        const QImage before = image;
        image.scanLine(c.height - 1)[0] = 200;  // detaches from `before`
        EXPECT_EQ(before.constScanLine(c.height - 1)[0], 0);
        EXPECT_EQ(image.constScanLine(c.height - 1)[0], 200);
    }
    EXPECT_TRUE(gfx::PixelMemory::makeZeroedImage(0, 10, QImage::Format_RGBA8888_Premultiplied).isNull());
}

TEST(PixelMemory, AReusedBufferStartsZeroToo)
{
    const uchar* first = nullptr;
    {
        QImage image = gfx::PixelMemory::makeZeroedImage(3000, 2000, QImage::Format_RGBA8888_Premultiplied);
        ASSERT_FALSE(image.isNull());
        image.fill(Qt::red);
        first = image.constBits();
    }
    // The memory the first picture gave back is the likeliest to be handed out again: it is cleared.
    const QImage image = gfx::PixelMemory::makeZeroedImage(3000, 2000, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.constBits(), first);
    const uchar* bits = image.constBits();
    EXPECT_TRUE(std::all_of(bits, bits + image.sizeInBytes(), [](uchar b) { return b == 0; }));
}
