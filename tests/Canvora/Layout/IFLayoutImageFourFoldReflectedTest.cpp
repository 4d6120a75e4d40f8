// Four-fold cells: the quarter fit and its photo rectangle, the four mirrored copies, the
// placeholder, the marker that pans inside the quarter, and what such a cell leaves out.
#include "IFLayoutImageFourFoldReflected.h"

#include "Canvora/Layout/LayoutImageTestDoubles.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;
using layouttest::FakeLayoutImageCanvas;
using testsupport::pixelAt;

namespace {

bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace

TEST(IFLayoutImageFourFoldReflected, QuarterFit)
{
    FakeLayoutImageCanvas canvas;
    IFLayoutImageFourFoldReflected image(&canvas);
    EXPECT_TRUE(image.isFourFoldReflectedImage());
    image.setCGImage(layouttest::plainPhoto(3000, 2000));
    image.setFrame({400, 300, 600, 400});
    EXPECT_DOUBLE_EQ(image.imageFitScale(), 0.1005);
    EXPECT_EQ(image.imageScaledSize(), Size(301, 201));
    EXPECT_EQ(image.imageFrame(), Rect(399.5, 299.5, 301, 201));
    // No zoom limit of its own.
    image.setImageScale(50);
    EXPECT_DOUBLE_EQ(image.imageScale(), 50);
}

TEST(IFLayoutImageFourFoldReflected, QuartersMirrorEachOther)
{
    FakeLayoutImageCanvas canvas;
    canvas.software = true;
    canvas.style.setBorderWidth(6);
    canvas.style.setDropShadowEnabled(true);
    IFLayoutImageFourFoldReflected image(&canvas);
    image.setColorSpace(gfx::ColorSpace::sRGB());
    image.setCGImage(layouttest::quarteredPhoto(300, 200));
    image.setFrame({400, 300, 600, 400});
    image.setAngle(30);
    image.layoutText()->setEnabled(true);
    image.layoutText()->setString(QStringLiteral("caption"));
    auto ctx = gfx::Context::makeBitmap(1200, 900, 8, gfx::ColorSpace::sRGB());
    image.drawInContext(*ctx, 1);

    // Every pixel of the upper-left quarter (400..700, 500..700) returns mirrored in the others.
    int compared = 0;
    for (int y = 505; y < 700; y += 17) {
        for (int x = 405; x < 700; x += 23) {
            const QColor c = pixelAt(*ctx, x, y);
            const int mx = 1399 - x, my = 999 - y;
            EXPECT_EQ(c, pixelAt(*ctx, mx, y)) << x << "," << y;
            EXPECT_EQ(c, pixelAt(*ctx, x, my)) << x << "," << y;
            EXPECT_EQ(c, pixelAt(*ctx, mx, my)) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    // The upper-left quarter shows the photo as it is (green lower right at the cell's centre, blue
    // upper left in the cell's corner); nothing (no shadow, border, caption) outside the cell.
    EXPECT_TRUE(near(pixelAt(*ctx, 695, 505), Qt::green));
    EXPECT_TRUE(near(pixelAt(*ctx, 405, 695), Qt::blue));
    EXPECT_EQ(testsupport::inkBounds(*ctx), Rect(400, 300, 600, 400));
}

TEST(IFLayoutImageFourFoldReflected, EmptyCell)
{
    for (bool finalRender : {false, true}) {
        FakeLayoutImageCanvas canvas;
        canvas.software = finalRender;
        IFLayoutImageFourFoldReflected image(&canvas);
        image.setFrame({10, 10, 80, 40});
        auto ctx = gfx::Context::makeBitmap(100, 60, 8, gfx::ColorSpace::sRGB());
        image.drawInContext(*ctx, 1);
        if (finalRender) {
            EXPECT_TRUE(testsupport::inkBounds(*ctx).isNull());
            continue;
        }
        // A grey box with a dashed cross: the centre lines are darker than the box in places.
        EXPECT_TRUE(near(pixelAt(*ctx, 20, 20), QColor::fromRgbF(0.85, 0.85, 0.85)));
        int dark = 0;
        for (int y = 11; y < 49; ++y)
            dark += pixelAt(*ctx, 50, y).red() < 180 ? 1 : 0;
        EXPECT_GT(dark, 5);
        EXPECT_LT(dark, 38);
    }
}

TEST(IFLayoutImageFourFoldReflected, MarkerPansInsideTheQuarter)
{
    FakeLayoutImageCanvas canvas;
    IFLayoutImageFourFoldReflected image(&canvas);
    image.setCGImage(layouttest::plainPhoto(3000, 2000));
    image.setFrame({400, 300, 600, 400});
    layouttest::MarkerView view;
    auto* marker = dynamic_cast<SelectionMarkerImage*>(image.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->outerBoundsRect(), Rect(400, 300, 600, 400));
    EXPECT_EQ(marker->selectedRect(), Rect(399, 299, 602, 402));
    EXPECT_FLOAT_EQ(marker->horizontalOffset(), 0.5f);
    // The photo pushed to the quarter's left edge.
    marker->setSelectedRect({400, 299, 602, 402});
    image.selectionMarkerChanged(marker);
    EXPECT_DOUBLE_EQ(image.imagePosition().x, 0);
    EXPECT_EQ(image.imageFrame().origin.x, 400);
}
