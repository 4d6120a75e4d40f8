/*
 * Checks the mirrored tile filter at three levels: the region arithmetic on plain numbers, the
 * pixels rendered through the registered filter, and a layer that fills itself with tiles. A tile
 * is two units smaller than its source in each direction, and odd-numbered tiles are flipped. The
 * filter must be registered before it is looked up by name, and its output is infinite, so a
 * render has to name a rect. The pixel colour helper is tested first, on its row size and its
 * premultiplied result.
 */
#include "InfiniteMirroredTileFilter.h"

#include "IFImagePixelColor.h"
#include "IFLayerImage.h"
#include "ci/Context.h"

#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;

TEST(IFImagePixelColor, RowBytesAreMultiplesOf16ThatAreNoPowerOfTwo)
{
    // A row of 4 × 16 = 64 bytes is a power of two and goes up to 80. One of 5 × 4 = 20 rounds to
    // 32, again a power of two, and so becomes 48. A width of 0 still gets 48, while 400 is
    // already 25 × 16 and stays.
    const struct {
        std::size_t width, bytesPerPixel, rowBytes;
    } cases[] = {{1, 16, 48}, {3, 16, 48}, {4, 16, 80}, {5, 4, 48}, {16, 4, 80}, {100, 4, 400}, {0, 16, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(IFImagePixelColor::rowBytesForWidth(c.width, c.bytesPerPixel), c.rowBytes) << c.width << "×" << c.bytesPerPixel;
}

TEST(IFImagePixelColor, APixelsColourComesPremultiplied)
{
    const ci::Image half = ci::Image::imageWithColor(ci::Color(1, 0.5, 0, 0.5)).imageByCroppingToRect(Rect(0, 0, 4, 4));
    const std::optional<gfx::Color> colour = IFImagePixelColor::colorAtPoint(half, {1, 1});
    ASSERT_TRUE(colour);
    // The components are multiplied by the alpha: 1, 0.5 and 0 at half alpha become 0.5, 0.25 and
    // 0.
    const std::vector<double>& c = colour->components();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0], 0.5, 0.01);
    EXPECT_NEAR(c[1], 0.25, 0.02);
    EXPECT_NEAR(c[2], 0, 0.01);
    EXPECT_NEAR(c[3], 0.5, 0.01);
    EXPECT_FALSE(IFImagePixelColor::colorAtPoint(ci::Image(), {0, 0}));
}

TEST(InfiniteMirroredTileFilter, RegionOfInterestMapsIntoTheTileAtTheOrigin)
{
    const Rect source(0, 0, 102, 102);  // tiles of 100 × 100
    // x 150 to 170 lies in tile 1, which is mirrored, so it reads 200 - 170 = 30 to 50. A span
    // over a joint gives the union of its parts: 90 to 130 reads 90 to 100 and, mirrored, 70 to
    // 100, hence 70 to 100.
    const struct {
        Rect destination, region;
    } cases[] = {
        {Rect(150, 10, 0, 20), Rect(0, 0, 0, 0)},
        {Rect(150, 10, 20, 20), Rect(30, 10, 20, 20)},
        {Rect(90, 0, 20, 10), Rect(90, 0, 10, 10)},
        {Rect(90, 0, 40, 10), Rect(70, 0, 30, 10)},
        {Rect(-30, 0, 10, 10), Rect(20, 0, 10, 10)},
        {Rect(250, 0, 10, 10), Rect(50, 0, 10, 10)},
        {Rect(60, 0, 300, 10), Rect(0, 0, 100, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InfiniteMirroredTileFilter::regionOf(c.destination, source), c.region)
            << foundation::toString(c.destination).toStdString();
    // A source away from the origin tiles from its own origin: the modulus is the tile's width.
    EXPECT_EQ(InfiniteMirroredTileFilter::regionOf(Rect(160, 10, 20, 20), Rect(10, 0, 102, 102)), Rect(40, 10, 20, 20));
}

TEST(InfiniteMirroredTileFilter, TilesMirrorEveryOtherCopy)
{
    // A 6 × 6 picture (tiles of 4 × 4) with a red left column.
    QImage picture(6, 6, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 6; ++y)
        picture.setPixelColor(0, y, Qt::red);
    InfiniteMirroredTileFilter::registerFilter();
    std::unique_ptr<ci::Filter> tile = ci::Filter::filterWithName(QString::fromLatin1(InfiniteMirroredTileFilter::kFilterName));
    ASSERT_TRUE(tile);
    tile->setValue(ci::Image(picture), QStringLiteral("inputImage"));
    const ci::Image tiled = tile->outputImage();
    ASSERT_TRUE(tiled.isInfinite());
    // The strip starts at x -8, so column i of the result is x = i - 8.
    const QImage row = ci::Context().render(tiled, Rect(-8, 2, 24, 1));
    ASSERT_EQ(row.width(), 24);
    // Tile 0 starts red at x 0; tile 1 is mirrored and ends red at x 8; tile −1 ends red at x 0
    // too, tile −2 starts red at x −8.
    EXPECT_EQ(row.pixelColor(8 + 0, 0), QColor(Qt::red));
    EXPECT_EQ(row.pixelColor(8 + 1, 0), QColor(Qt::blue));
    EXPECT_EQ(row.pixelColor(8 + 7, 0), QColor(Qt::red));
    EXPECT_EQ(row.pixelColor(8 + 8, 0), QColor(Qt::red));
    EXPECT_EQ(row.pixelColor(8 - 1, 0), QColor(Qt::red));
    EXPECT_EQ(row.pixelColor(0, 0), QColor(Qt::red));
    // x -4 is the left end of the mirrored tile -1, which shows the picture's blue column 3.
    EXPECT_EQ(row.pixelColor(4, 0), QColor(Qt::blue));
}

TEST(InfiniteMirroredTileFilter, ATileLayerCoversItsWholeContent)
{
    IFLayerImage layer(Size(40, 30));
    layer.setImageScaleType(IFLayerImage::kScaleMirroredTile);
    // 12 × 12 gives tiles of 10 × 10, so the 40 × 30 layer needs four across and three down.
    QImage picture(12, 12, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::green);
    layer.setCGImage(gfx::Image(picture, gfx::ColorSpace::sRGB()));
    EXPECT_EQ(layer.layerFrame(), Rect(0, 0, 40, 30));
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    ASSERT_EQ(bitmap.width(), 40);
    ASSERT_EQ(bitmap.height(), 30);
    // The last column belongs to the fourth tile; a layer that drew a single copy would leave it
    // unfilled.
    EXPECT_EQ(bitmap.qimage().pixelColor(39, 0), QColor(Qt::green));
    EXPECT_EQ(bitmap.qimage().pixelColor(25, 20), QColor(Qt::green));
}
