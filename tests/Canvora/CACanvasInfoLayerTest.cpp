/*
 * Checks a dark status band laid over the top of a canvas, mostly by rendering it and looking for
 * light text pixels. InfoFixture puts a 200-point band on a white root 400 points wide, so the
 * right half shows whether text spills out. The tests set text or opacity on the band, render the
 * root and compare columns of pixels.
 */
#include "CACanvasInfoLayer.h"

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;

namespace {

struct InfoFixture : ::testing::Test {
    void SetUp() override
    {
        appkit::Layer::setInstantAnimations(true);
        root->setBounds(Rect(0, 0, 400, 100));
        root->setBackgroundColor(QColor(Qt::white));
        // From y 78 to 100, which is rows 0 to 21 of the rendered image, the rows textColumns
        // scans.
        info->setFrame(Rect(0, 78, 200, 22));  // a band along the top of a 200-point canvas
        root->addSublayer(info);
    }
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    // Columns of a row band of the rendered root (rows counted from the top) holding text: pixels
    // lighter than the band's dark fill.
    std::vector<int> textColumns(const QImage& image) const
    {
        std::vector<int> columns;
        // The x < 200 test keeps out the white root beside the band, which would otherwise pass
        // for text. A column is added once, at its first light pixel, so the list ascends and its
        // front and back are the ends of the text.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < 22; ++y)
                if (image.pixelColor(x, y).lightness() > 150 && x < 200) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }

    std::shared_ptr<appkit::Layer> root = appkit::Layer::make();
    std::shared_ptr<CACanvasInfoLayer> info = CACanvasInfoLayer::make();
};

TEST_F(InfoFixture, TheBandIsDarkAndTheTextStartsFivePointsIn)
{
    EXPECT_EQ(info->statusTextLayer().string(), "Canvas Info...");
    // The text layer is wider than the band, so it is the band's masking that cuts long text off.
    EXPECT_EQ(info->statusTextLayer().bounds(), Rect(0, 0, 400, 20));
    EXPECT_EQ(info->statusTextLayer().frame().origin.x, 5);
    EXPECT_TRUE(info->masksToBounds());
    EXPECT_FALSE(info->actionForKey("position").has_value());
    EXPECT_FALSE(info->actionForKey("bounds").has_value());

    info->setStatusText("Drag to move the photo");
    // Black at 0.75 over white leaves 255 × 0.25, about 64, well below the 150 that textColumns
    // takes for text.
    const QImage image = root->renderedImage();
    // The band: black at 0.75 over white.
    EXPECT_NEAR(image.pixelColor(2, 1).red(), 64, 3);
    const std::vector<int> columns = textColumns(image);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), 5);
    EXPECT_LE(columns.front(), 8);
}

TEST_F(InfoFixture, TextWiderThanTheBandIsCutOffAtItsRightEdge)
{
    info->setStatusText(QString(80, QChar('W')));
    const QImage image = root->renderedImage();
    const std::vector<int> columns = textColumns(image);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.back(), 190);
    // Right of the band the canvas is untouched.
    for (int x = 201; x < 400; x += 7)
        EXPECT_EQ(image.pixelColor(x, 10), QColor(Qt::white)) << x;
}

TEST_F(InfoFixture, TextSetWhileTransparentIsInPlaceWhenTheBandFadesIn)
{
    info->setOpacity(0);
    info->setStatusText("Click a corner");
    // Reads one pixel directly, because with the band transparent textColumns would count the
    // white root as text.
    EXPECT_EQ(root->renderedImage().pixelColor(2, 1), QColor(Qt::white));
    info->setOpacity(1);
    EXPECT_FALSE(textColumns(root->renderedImage()).empty());
    info->setStatusText(QString());
    EXPECT_TRUE(textColumns(root->renderedImage()).empty());
}

}  // namespace
