// Small fills and strokes in one colour are drawn through an ARGB32 copy of their region: the bitmap
// must end up with exactly the bytes a painter on the bitmap itself writes, whatever the background,
// the colour's alpha, the painter's opacity, blend mode or clip.
#include "gfx/Argb32Scratch.h"
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

using gfx::Argb32Scratch;

namespace {

// A caption's worth of glyph outlines and a soft-edged shape, in the bitmap's pixels.
QPainterPath captionShape()
{
    // The fractional position and size of the ellipse give its edge many partly covered pixels,
    // where a difference in rounding between the two ways of drawing would show.
    QPainterPath path;
    QFont font;
    font.setPixelSize(22);
    path.addText(14, 40, font, QStringLiteral("ISO 100  f/8  1/250 s"));
    path.addEllipse(QRectF(238.3, 9.6, 30.4, 27.9));
    return path;
}

// Makes the reference picture. It works on a deep copy, so `from` stays as the common starting
// point, and sets antialiasing just as the scratch painter in the test does; a different hint
// would change the edge pixels.
QImage drawnDirectly(const QImage& from, const std::function<void(QPainter&)>& paint)
{
    QImage image = from.copy();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

}  // namespace

TEST(Argb32Scratch, WritesTheBytesAPainterOnTheBitmapWrites)
{
    const QImage start = gfxtest::pictureOfEveryAlpha(300, 60);
    const QPainterPath shape = captionShape();
    const QRect area(6, 2, 280, 52);  // around everything drawn
    const struct {
        const char* what;
        std::function<void(QPainter&)> paint;
    } cases[] = {
        {"an opaque fill", [&](QPainter& p) { p.fillPath(shape, QColor(40, 40, 40)); }},
        {"a translucent fill", [&](QPainter& p) { p.fillPath(shape, QColor(200, 30, 60, 140)); }},
        {"a fill at the painter's opacity",
         [&](QPainter& p) {
             p.setOpacity(0.55);
             p.fillPath(shape, QColor(10, 200, 60));
         }},
        {"a fill multiplied",
         [&](QPainter& p) {
             // The result depends on the pixels underneath, so the scratch has to start from the
             // bitmap's own contents rather than from an empty picture.
             p.setCompositionMode(QPainter::CompositionMode_Multiply);
             p.fillPath(shape, QColor(200, 120, 60, 230));
         }},
        {"a fill replacing what is there",
         [&](QPainter& p) {
             // Inside the shape the pixels take the colour's alpha of 100 even where the
             // background was opaque, so the way back into the bitmap must replace pixels, not
             // blend them over the old ones.
             p.setCompositionMode(QPainter::CompositionMode_Source);
             p.fillPath(shape, QColor(200, 120, 60, 100));
         }},
        {"a fill through a clip path",
         [&](QPainter& p) {
             // The clip spans x 50 to 250 and reaches past the top and bottom of the 60 pixel high
             // bitmap, cutting off the start of the text and the right end of the ellipse.
             QPainterPath clip;
             clip.addEllipse(QRectF(50, -10, 200, 80));
             p.setClipPath(clip);
             p.fillPath(shape, QColor(40, 40, 200));
         }},
        {"a stroke", [&](QPainter& p) { p.strokePath(shape, QPen(QColor(250, 220, 0, 200), 2.5)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage scratched = start.copy();
        // A refused draw would leave the bitmap unpainted, so the result is asserted before the
        // bytes are compared.
        ASSERT_TRUE(Argb32Scratch::draw(scratched, area, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            c.paint(p);
        }));
        const QImage direct = drawnDirectly(start, c.paint);
        EXPECT_NE(direct, start);  // the case draws something
        EXPECT_EQ(scratched, direct);
    }
}

TEST(Argb32Scratch, DropsWhatIsDrawnOutsideItsArea)
{
    const QImage start = gfxtest::pictureOfEveryAlpha(40, 30);
    QImage image = start.copy();
    const QRect area(10, 5, 12, 9);
    // Fills almost the whole bitmap, far past the area. Its half-covered edge lies only in the
    // outermost pixels, so inside the area the result is the same with antialiasing, as in
    // `drawnDirectly`, or without it, as here.
    const auto paint = [](QPainter& p) { p.fillRect(QRectF(0.5, 0.5, 39, 29), QColor(90, 10, 200, 180)); };
    ASSERT_TRUE(Argb32Scratch::draw(image, area, paint));
    const QImage direct = drawnDirectly(start, paint);
    // Columns 10 to 21 and rows 5 to 13 must match the direct drawing, and each pixel around them
    // must still be the starting one.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), (area.contains(x, y) ? direct : start).pixel(x, y)) << x << "," << y;
}

TEST(Argb32Scratch, LeavesAnotherHolderOfTheBitmapAsItWas)
{
    QImage image = gfxtest::pictureOfEveryAlpha(20, 20);
    const QImage held = image;  // shares the pixels until the bitmap is written
    // `held` shares its pixels with `image`, so comparing those two could not reveal a write into
    // the shared data; this deep copy can.
    const QImage before = held.copy();
    ASSERT_TRUE(Argb32Scratch::draw(image, QRect(2, 2, 10, 10), [](QPainter& p) { p.fillRect(2, 2, 10, 10, Qt::black); }));
    EXPECT_EQ(held, before);
    EXPECT_NE(image, before);
}

TEST(Argb32Scratch, DrawsNothingWhereItDoesNotSuit)
{
    // The first two cases are refused for their format. The other three use the format that is
    // accepted elsewhere, so the area alone decides: zero width, an edge at 35 in a bitmap of 30,
    // and one that is too large.
    const struct {
        const char* what;
        QImage::Format format;
        QSize size;
        QRect area;
    } cases[] = {
        {"an ARGB32 bitmap", QImage::Format_ARGB32_Premultiplied, {30, 30}, {0, 0, 10, 10}},
        {"a 16-bit bitmap", QImage::Format_RGBA64_Premultiplied, {30, 30}, {0, 0, 10, 10}},
        {"an empty area", QImage::Format_RGBA8888_Premultiplied, {30, 30}, {5, 5, 0, 4}},
        {"an area reaching out of the bitmap", QImage::Format_RGBA8888_Premultiplied, {30, 30}, {25, 25, 10, 10}},
        {"an area larger than the bound", QImage::Format_RGBA8888_Premultiplied, {600, 600}, {0, 0, 600, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(c.size, c.format);
        image.fill(Qt::white);
        const QImage before = image.copy();
        // Shows that the callback was not called at all. Comparing the images alone would miss a
        // callback that painted on a scratch which was then thrown away.
        bool painted = false;
        EXPECT_FALSE(Argb32Scratch::suits(image, c.area));
        EXPECT_FALSE(Argb32Scratch::draw(image, c.area, [&](QPainter& p) {
            painted = true;
            p.fillRect(0, 0, 30, 30, Qt::black);
        }));
        EXPECT_FALSE(painted);
        EXPECT_EQ(image, before);
    }
}
