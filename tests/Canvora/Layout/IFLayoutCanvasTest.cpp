// The collage document: size modes, spacing and border, background, the photo list and its kinds,
// splitting a cell, drawing, previews and the final render, with a rendered collage of the sample
// photos checked at each cell's centre.
#include "IFLayoutCanvas.h"

#include "Canvora/Layout/LayoutImageTestDoubles.h"
#include "Canvora/Layout/LayoutTestDoubles.h"
#include "IFLayoutGridPreset.h"
#include "IFLayoutImageFourFoldReflected.h"
#include "LogCapture.h"
#include "PixelProbe.h"
#include "imageio/ImageSource.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;
using testsupport::pixelAt;

namespace {

// Any change notice raises the count, so a test can tell one combined notice from several. The
// delegate must outlive its use by the canvas, which is given a bare pointer to it.
struct CountingDelegate : IFLayoutCanvasDelegate {
    void layoutCanvasDidChange(IFLayoutCanvas*) override { ++changes; }
    int changes = 0;
};

// Compares red, green and blue within an inclusive tolerance and leaves alpha out. A transparent
// pixel can therefore pass as its underlying colour, so tests that care about transparency check
// alpha() themselves.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(IFLayoutCanvas, SizeModes)
{
    IFLayoutCanvas canvas({1440, 2560});
    EXPECT_EQ(canvas.contentSize(), Size(1440, 2560));
    // The constructor keeps 1440 x 2560 as given, but the setter turns the same numbers to the
    // orientation in force, so they come back as 2560 x 1440. Orientation 2 then swaps them to
    // upright again.
    canvas.setContentSize({1440, 2560});
    EXPECT_EQ(canvas.contentSize(), Size(2560, 1440));
    canvas.setOrientation(2);
    EXPECT_EQ(canvas.contentSize(), Size(1440, 2560));
    // The spy is attached after the first switch to orientation 2, so it sees just the repeated
    // call, which must not announce a width that stays the same.
    QSignalSpy width(&canvas, &IFLayoutCanvas::contentWidthChanged);
    canvas.setOrientation(2);
    EXPECT_EQ(width.count(), 0);

    // Fit within: the preferred size comes from the photos (cell of a 1 x 1 grid: the photo's size).
    const struct {
        // The ratio is long side to short side. Orientation 1 takes the largest wide area inside
        // the photo: 3000 / 1.5 = 2000 fits in 2500, while a height of 1000 limits the width to
        // 1500. Orientation 2 turns the ratio round: 2000 / 1.5 = 1333.3, held as 1333.
        int orientation;
        double ratio;
        Size photo;
        Size expected;
    } cases[] = {
        {1, 1.5, {3000, 2500}, {3000, 2000}},
        {1, 1.5, {3000, 1000}, {1500, 1000}},
        {2, 1.5, {2000, 2000}, {1333, 2000}},
    };
    for (const auto& c : cases) {
        IFLayoutCanvas fit({2560, 1440});
        fit.setLayoutPreset(IFLayoutGridPreset({1, 1}));
        fit.layoutImageAtIndex(0)->setCGImage(layouttest::plainPhoto(int(c.photo.width), int(c.photo.height)));
        fit.setOrientation(c.orientation);
        // A zero size drops the fixed 2560 x 1440 from the constructor and lets the photo and the
        // ratio decide.
        fit.setContentSize({0, 0});
        fit.setContentAspectRatio(c.ratio);
        // The layout pass comes last, when photo, orientation and ratio are all in place, so the
        // size read next reflects all three.
        fit.layoutImages();
        EXPECT_EQ(fit.contentSize(), c.expected) << c.ratio << " " << c.orientation;
    }
}

TEST(IFLayoutCanvas, SpacingBorderAndBackground)
{
    IFLayoutCanvas canvas({2560, 1440});
    CountingDelegate delegate;
    canvas.setDelegate(&delegate);
    // While the spacing is locked, setCellSpacing also writes its value to both border sides,
    // which is why the border reads 12 x 12 although no border setter is called.
    canvas.setLockSpacing(true);
    QSignalSpy borderWidth(&canvas, &IFLayoutCanvas::canvasBorderWidthChanged);
    QSignalSpy borderHeight(&canvas, &IFLayoutCanvas::canvasBorderHeightChanged);
    canvas.setCellSpacing(12);
    EXPECT_EQ(canvas.canvasBorder(), Size(12, 12));
    EXPECT_EQ(borderWidth.count(), 1);
    EXPECT_EQ(borderHeight.count(), 1);
    canvas.setCellSpacing(12);
    EXPECT_EQ(borderWidth.count(), 1);
    // One notice in total: the spacing and both border sides changed together, and the repeated
    // call with 12 added nothing. The count also covers the setLockSpacing call, since the
    // delegate was attached before it.
    EXPECT_EQ(delegate.changes, 1);

    canvas.setBackgroundColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f));
    // QColor rounds its channels to 16 bits, so the value is compared with a small tolerance.
    EXPECT_NEAR(canvas.backgroundColor().greenF(), 0.4, 1e-3);
    canvas.setLayoutPreset(IFLayoutGridPreset({2, 1}));
    canvas.setUseSoftwareRenderer(true);
    // The probed pixel at x = 5 lies inside the 12-pixel border left by the locked spacing, so no
    // cell can hide the background there.
    for (unsigned type : {0u, 1u, 2u}) {
        canvas.setBackgroundType(type);
        const gfx::Image rendered = canvas.CGImageCopy();
        ASSERT_FALSE(rendered.isNull());
        // Between the cells (at the border) the background shows: the colour, or nothing for a
        // transparent background or a texture without image.
        const QColor c = rendered.qimage().pixelColor(5, 700);
        EXPECT_EQ(c.alpha(), type == 0 ? 255 : 0) << type;
    }
}

TEST(IFLayoutCanvas, FinalRenderDepthAndCap)
{
    IFLayoutCanvas canvas({2560, 1440});
    canvas.setColorSpace(gfx::ColorSpace::adobeRGB1998());
    canvas.setLayoutPreset(IFLayoutGridPreset({2, 2}));
    canvas.setUseSoftwareRenderer(true);
    // The software renderer delivers the full content size at 16 bits per component in the
    // canvas's own colour space. The same call with the renderer switched off gives 8 bits.
    gfx::Image image = canvas.CGImageCopy();
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(2560, 1440));
    EXPECT_EQ(image.bitsPerComponent(), 16);
    EXPECT_TRUE(image.colorSpace().isEquivalentTo(gfx::ColorSpace::adobeRGB1998()));
    canvas.setUseSoftwareRenderer(false);
    EXPECT_EQ(canvas.CGImageCopy().bitsPerComponent(), 8);

    // Capturing starts just before the oversized render, so the single message counted below
    // belongs to it. A width of 20000 is refused with a null image, which callers of CGImageCopy
    // have to check for.
    testsupport::LogCapture log;
    canvas.setContentSize({20000, 1000});
    EXPECT_TRUE(canvas.CGImageCopy().isNull());
    EXPECT_EQ(log.captured().size(), 1);
}

TEST(IFLayoutCanvas, PhotosSurviveFewerCellsAndKindsFollowTheirCells)
{
    IFLayoutCanvas canvas({2000, 1000});
    canvas.setLayoutPreset(IFLayoutGridPreset({5, 1}));
    ASSERT_EQ(canvas.layoutImageCount(), 5u);
    // Widths of 100 to 104 make each photo recognisable by its size, so a photo that came back in
    // the wrong cell would show.
    for (std::size_t i = 0; i < 5; ++i)
        canvas.layoutImageAtIndex(i)->setCGImage(layouttest::plainPhoto(100 + int(i), 100));
    canvas.setLayoutPreset(IFLayoutGridPreset({3, 1}));
    EXPECT_EQ(canvas.layoutImageCount(), 5u);
    // With three cells, photos 3 and 4 have no cell but stay in the list. Such a parked photo is
    // fetched through the listed accessor and has an empty frame, which keeps it from being drawn.
    EXPECT_EQ(canvas.listedLayoutImageAtIndex(4)->frame(), Rect());
    canvas.setLayoutPreset(IFLayoutGridPreset({5, 1}));
    // Width 104 proves that the fifth cell got its earlier photo back and not a fresh one.
    EXPECT_EQ(canvas.layoutImageAtIndex(4)->inputImageSize(), Size(104, 100));
    EXPECT_NE(canvas.layoutImageAtIndex(4)->frame(), Rect());

    // A preset whose second cell is four-fold: that photo becomes four-fold with the same picture.
    IFLayoutPreset fourFold(QVariantMap{{"ImageCells",
                                         QVariantList{QVariantMap{{"Offset", "{0, 0}"}, {"Size", "{0.5, 1}"}},
                                                      QVariantMap{{"Offset", "{0.5, 0}"}, {"Size", "{0.5, 1}"},
                                                                  {"FourFoldReflected", true}}}}});
    canvas.layoutImageAtIndex(1)->setImageScale(1.5);
    canvas.setLayoutPreset(fourFold);
    // The pointer is fetched after the preset change, because a photo that changes kind may be a
    // different object from the one held at this index before.
    IFLayoutImage* second = canvas.layoutImageAtIndex(1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isFourFoldReflectedImage());
    EXPECT_EQ(second->inputImageSize(), Size(101, 100));
    EXPECT_DOUBLE_EQ(second->imageScale(), 1);
}

// A photo's kind has to match its cell's kind. Inserting a cell moves the four-fold cell from
// index 1 to 2 and the plain one from 2 to 3. Matching photos to cells by their old index would
// turn both into the other kind and lose zoom and caption, so the photos must move along with
// their cells.
TEST(IFLayoutCanvas, SplitNextToAFourFoldCellKeepsThePhotos)
{
    IFLayoutPreset preset(QVariantMap{{"ImageCells",
                                       QVariantList{QVariantMap{{"Offset", "{0, 0}"}, {"Size", "{0.3, 1}"}},
                                                    QVariantMap{{"Offset", "{0.3, 0}"}, {"Size", "{0.3, 1}"},
                                                                {"FourFoldReflected", true}},
                                                    QVariantMap{{"Offset", "{0.6, 0}"}, {"Size", "{0.4, 1}"}}}}});
    IFLayoutCanvas canvas({3000, 1000});
    canvas.setLayoutPreset(preset);
    // This pointer and the four-fold one are kept across the insertion, so the checks can ask for
    // the same objects and not just for equal contents.
    IFLayoutImage* last = canvas.layoutImageAtIndex(2);
    last->setCGImage(layouttest::plainPhoto(4000, 3000));
    last->setImageScale(1.25);
    last->layoutText()->setString(QStringLiteral("Harbour"));
    last->layoutText()->setEnabled(true);
    IFLayoutImage* fourFold = canvas.layoutImageAtIndex(1);

    // Split the first cell, the new cell before it.
    const auto first = canvas.layoutPreset()->presetCellAtIndex(0);
    // The new cell takes the half of the column from 0.5 upwards and the first cell shrinks to the
    // other half. Together they fill the 0.3 x 1 area the first cell had alone.
    auto added = layouttest::makeCell(0, 0.5, 0.3, 0.5);
    first->setSize({0.3, 0.5});
    // Inserting at 0 shifts the existing photos up by one and puts an empty photo at the front.
    canvas.insertPresetCell(added, 0);

    ASSERT_EQ(canvas.layoutImageCount(), 4u);
    EXPECT_FALSE(canvas.layoutImageAtIndex(0)->isImageValid());
    EXPECT_EQ(canvas.layoutImageAtIndex(2), fourFold);
    EXPECT_EQ(canvas.layoutImageAtIndex(3), last);
    EXPECT_DOUBLE_EQ(last->imageScale(), 1.25);
    EXPECT_EQ(last->layoutText()->string(), QStringLiteral("Harbour"));
    EXPECT_TRUE(last->layoutText()->isEnabled());
    EXPECT_TRUE(canvas.layoutPreset()->isLayoutEdited());
}

TEST(IFLayoutCanvas, RemovingAndReorderingCells)
{
    IFLayoutCanvas canvas({2000, 1000});
    CountingDelegate delegate;
    canvas.setDelegate(&delegate);
    IFLayoutPreset preset(QVariantMap{{"ImageCells", QVariantList{QVariantMap{{"Offset", "{0, 0}"}, {"Size", "{1, 1}"}},
                                                                  QVariantMap{{"Offset", "{0.3, 0.5}"}, {"Size", "{0.2, 0.2}"},
                                                                              {"DetachedCell", true}},
                                                                  QVariantMap{{"Offset", "{0.7, 0.5}"}, {"Size", "{0.2, 0.2}"},
                                                                              {"DetachedCell", true}}}}});
    canvas.setLayoutPreset(preset);
    // The extra photo shows where moving to the front ends: at index 2, the last photo with a
    // cell, and not at 3. Moving to the back ends at 1, above the attached cell that fills the
    // canvas.
    canvas.layoutImageCreateAtIndex(3);  // a fourth photo beyond the cells
    IFLayoutImage* floating = canvas.layoutImageAtIndex(1);
    canvas.moveLayoutImageToFront(floating);
    EXPECT_EQ(canvas.indexOfLayoutImage(floating), 2u);
    canvas.moveLayoutImageToBack(floating);
    EXPECT_EQ(canvas.indexOfLayoutImage(floating), 1u);

    const int before = delegate.changes;
    IFLayoutPresetCell stray;
    // A cell that does not belong to the preset removes no photo, yet the delegate is still told
    // of a change.
    canvas.removePresetCell(&stray);
    EXPECT_EQ(canvas.layoutImageCount(), 4u);
    EXPECT_GT(delegate.changes, before);
    // Removing a real cell takes its photo with it: four photos become three and three cells
    // become two, so the photo without a cell remains.
    canvas.removePresetCell(canvas.layoutPreset()->presetCellAtIndex(1).get());
    EXPECT_EQ(canvas.layoutImageCount(), 3u);
    EXPECT_EQ(canvas.layoutPreset()->cellCount(), 2u);

    // Guides of the other floating cell for the floating photo's marker.
    IFSelectionGuides guides;
    canvas.addGuidesForLayoutImage(*canvas.layoutImageAtIndex(0), guides);
    EXPECT_EQ(guides.verticalGuides().size(), 4u);
}

TEST(IFLayoutCanvas, PreviewImage)
{
    IFLayoutCanvas empty({2560, 1440});
    const gfx::Image crossed = empty.previewImage();
    // The preview is the content at 1/40: 2560 / 40 = 64 and 1440 / 40 = 36.
    EXPECT_EQ(QSize(crossed.width(), crossed.height()), QSize(64, 36));
    // The mark of an empty canvas crosses the centre but leaves column 32 clear at row 5, where
    // the strokes of a diagonal cross would lie near x = 9 and x = 55.
    EXPECT_GT(crossed.qimage().pixelColor(32, 18).alpha(), 0);
    EXPECT_EQ(crossed.qimage().pixelColor(32, 5).alpha(), 0);

    IFLayoutCanvas grid({2560, 1440});
    grid.setLayoutPreset(IFLayoutGridPreset({4, 4}));
    const QImage boxes = grid.previewImage().qimage();
    int filled = 0;
    // Each box of the 4 x 4 grid is 64 / 4 = 16 pixels wide and 36 / 4 = 9 high. Adding 8 and 4
    // samples near its middle, from (8, 4) to (56, 31), away from the darker lines at the edges.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            filled += near(boxes.pixelColor(column * 16 + 8, row * 9 + 4), QColor::fromRgbF(0.85, 0.85, 0.85), 3) ? 1 : 0;
    EXPECT_EQ(filled, 16);
    EXPECT_TRUE(near(boxes.pixelColor(0, 4), QColor::fromRgbF(0.5, 0.5, 0.5), 3));
}

TEST(IFLayoutCanvas, RendersTheSamplePhotosInTheirCells)
{
    const QDir samples(QStringLiteral(ORVELLE_SAMPLES_DIR));
    auto sample = [&](const char* name) {
        const auto source = imageio::ImageSource::createWithFile(samples.filePath(QLatin1String(name)));
        // A file that cannot be opened gives a null QImage, which the assertion in the loop below
        // catches before any pixel is read. RGB32 leaves out alpha, so the photos are compared by
        // colour alone.
        return source ? source->createImageAtIndex(0).qimage().convertToFormat(QImage::Format_RGB32) : QImage();
    };
    // Four photos whose centres differ plainly (two of the samples share the colour of their centre,
    // so two fixtures are made from them): cell i must show photo i, not a neighbour's.
    QImage inverted = sample("Lakeside.jpg");
    inverted.invertPixels();
    const QImage photos[] = {sample("Evening Hills.jpg"), sample("Lakeside.jpg"), sample("Ridge Trail.jpg").rgbSwapped(), inverted};
    std::vector<QColor> centres;
    for (const QImage& photo : photos) {
        ASSERT_FALSE(photo.isNull());
        centres.push_back(photo.pixelColor(photo.width() / 2, photo.height() / 2));
    }

    for (const bool finalRender : {true, false}) {
        IFLayoutCanvas canvas({800, 600});
        // The spacing is set before the border, because on a canvas with locked spacing it would
        // overwrite border values set earlier.
        canvas.setCellSpacing(10);
        canvas.setCanvasBorderWidth(20);
        canvas.setCanvasBorderHeight(20);
        canvas.setLayoutPreset(IFLayoutGridPreset({2, 2}));
        for (std::size_t i = 0; i < 4; ++i)
            canvas.layoutImageAtIndex(i)->setCGImage(gfx::Image(photos[i], gfx::ColorSpace::sRGB()));
        canvas.setUseSoftwareRenderer(finalRender);
        const gfx::Image collage = canvas.CGImageCopy();
        ASSERT_EQ(QSize(collage.width(), collage.height()), QSize(800, 600));
        const QImage pixels = collage.qimage();
        // Frames count y from the bottom and QImage rows count from the top, so y is turned over:
        // in the 600-pixel collage, y = 0 reads row 599.
        auto probe = [&](double x, double y) { return pixels.pixelColor(int(x), pixels.height() - 1 - int(y)); };
        for (std::size_t i = 0; i < 4; ++i) {
            const Rect frame = canvas.layoutImageAtIndex(i)->frame();
            ASSERT_FALSE(frame.isEmpty()) << i;
            // The centre of the cell shows the centre of its photo (centred pan, no flips), and
            // is nearer to it than to any other photo's centre.
            const QColor drawn = probe(frame.midX(), frame.midY());
            EXPECT_TRUE(near(drawn, centres[i], 12)) << finalRender << " cell " << i << " " << drawn.name().toStdString()
                                                    << " " << centres[i].name().toStdString();
            for (std::size_t j = 0; j < 4; ++j) {
                if (j == i)
                    continue;
                // The match above allows 12 per channel and the mismatch asks for more than 24 in
                // at least one channel, so a pixel between two photos' colours cannot pass as
                // both.
                EXPECT_FALSE(near(drawn, centres[j], 24)) << finalRender << " cell " << i << " shows photo " << j;
            }
        }
        // The cells lie in rows from the top: photo 0 upper left, photo 3 lower right.
        EXPECT_LT(canvas.layoutImageAtIndex(0)->frame().midX(), canvas.layoutImageAtIndex(1)->frame().midX());
        // Since y grows upwards, the larger midY is the upper row.
        EXPECT_GT(canvas.layoutImageAtIndex(0)->frame().midY(), canvas.layoutImageAtIndex(2)->frame().midY());
        // The border and the spacing are the white background.
        EXPECT_EQ(probe(5, 300), QColor(Qt::white)) << finalRender;
        // (400, 300) is the middle of the canvas, where the two gaps between the cells cross.
        EXPECT_EQ(probe(400, 300), QColor(Qt::white)) << finalRender;
    }
}
