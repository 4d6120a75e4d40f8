// Photos in collage cells: fit, zoom limit, pan, flips, the scaled photo and its live-update rules,
// the marker set-up and read-back, the hit test, drawing, and reading a photo file upright.
#include "IFLayoutImage.h"

#include "Canvora/Layout/LayoutImageTestDoubles.h"
#include "Canvora/Layout/LayoutTestDoubles.h"
#include "LogCapture.h"
#include "PixelProbe.h"
#include "imageio/ImageDestination.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using layouttest::FakeCellMarker;
using layouttest::FakeLayoutImageCanvas;
using layouttest::MarkerView;
using testsupport::pixelAt;

namespace {

// The canvas is declared before the image, which holds a pointer to it, so it is built first and
// destroyed last.
struct Fixture {
    FakeLayoutImageCanvas canvas;
    IFLayoutImage image{&canvas};

    Fixture(Size photo, Rect frame)
    {
        image.setColorSpace(gfx::ColorSpace::sRGB());
        // A photo size of zero leaves the cell empty, which the placeholder test relies on.
        if (photo.width > 0)
            image.setCGImage(layouttest::plainPhoto(int(photo.width), int(photo.height)));
        image.setFrame(frame);
    }
};

// Alpha is compared too, so a transparent pixel does not pass for opaque black.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace

TEST(IFLayoutImage, FitZoomLimitAndPhotoRectangle)
{
    const struct {
        // The fit is the larger of (width + 2) / photo width and (height + 2) / photo height, at
        // most 1. In the first case 602 / 2000 = 0.301 beats 602 / 3000, giving 903 x 602 at (600
        // - 903) / 2 = -151.5 and (600 - 602) / 2 = -1. In the second, 600 / 1000 = 0.6 and the
        // zoom stops at 1 / 0.6, held as 1.667. In the third, 1002 / 600 is above 1, so the fit
        // stays 1.
        Size photo;
        Rect frame;
        double zoom;
        double fit;
        double limit;
        Size scaled;
        Point origin;
    } cases[] = {
        // Covers the cell with a spare pixel on every side, centred.
        {{3000, 2000}, {0, 0, 600, 600}, 1, 0.301, 3.322, {903, 602}, {-151.5, -1}},
        // Zoomed to the limit: the photo at its own size, not resampled.
        {{1000, 1000}, {0, 0, 598, 598}, 5, 0.6, 1.667, {1000, 1000}, {-201, -201}},
        // Smaller than the cell: never enlarged, so it does not cover it.
        {{800, 600}, {100, 100, 1000, 1000}, 1, 1, 1, {800, 600}, {200, 300}},
    };
    for (const auto& c : cases) {
        Fixture f(c.photo, c.frame);
        f.image.setImageScale(c.zoom);
        EXPECT_DOUBLE_EQ(f.image.imageFitScale(), c.fit);
        EXPECT_DOUBLE_EQ(f.image.imageScale(), std::min(c.zoom, c.limit));
        EXPECT_EQ(f.image.imageScaledSize(), c.scaled);
        EXPECT_EQ(f.image.imageFrame(), Rect(c.origin, c.scaled));
    }
    Fixture f({3000, 2000}, {0, 0, 600, 600});
    // The limit itself is not rounded: 1 / 0.301 = 3.3223, while the zoom stored at the limit is
    // 3.322.
    EXPECT_NEAR(f.image.maxScaleFactor(), 3.3223, 1e-4);
}

TEST(IFLayoutImage, ZoomIsHeldToThousandthsAndAnnounced)
{
    Fixture f({3000, 2000}, {0, 0, 600, 600});
    QSignalSpy combined(&f.image, &IFLayoutImage::combinedScaleFactorChanged);
    f.image.setImageScale(2.3456);
    EXPECT_DOUBLE_EQ(f.image.imageScale(), 2.346);
    EXPECT_EQ(combined.count(), 1);
    // One change in all, so giving the image its photo and frame in the fixture did not notify the
    // canvas.
    EXPECT_EQ(f.canvas.changes, 1);
}

TEST(IFLayoutImage, ScaledPhotoForThePreview)
{
    Fixture f({3000, 2000}, {0, 0, 600, 600});
    const gfx::Image preview = f.image.scaledImageAtOutputScale(0.25);
    // 903 x 0.25 = 225.75 and 602 x 0.25 = 150.5 both round up. Building the picture also clears
    // the dirty flag.
    EXPECT_EQ(QSize(preview.width(), preview.height()), QSize(226, 151));
    EXPECT_FALSE(f.image.isImageDirty());
    // Same scale: the kept picture; another scale rebuilds it.
    EXPECT_EQ(f.image.scaledImageAtOutputScale(0.25).qimage().cacheKey(), preview.qimage().cacheKey());
    EXPECT_EQ(f.image.scaledImageAtOutputScale(1).width(), 903);
}

TEST(IFLayoutImage, LiveUpdatesPostponeTheRebuild)
{
    Fixture f({3000, 2000}, {0, 0, 600, 600});
    // Building the picture once clears the dirty flag, so what is read below comes from the zoom
    // alone.
    f.image.scaledImageAtOutputScale(1);
    // The zoom slider: the rectangle follows at once, the picture at the end of the drag.
    f.image.selectionWillStartLiveUpdate();
    f.image.setImageScale(1.5);
    // The rectangle uses 0.301 x 1.5 = 0.4515 at once, which makes the height 2000 x 0.4515 = 903,
    // while the kept picture still has its old size.
    EXPECT_EQ(f.image.imageScaledSize(), Size(1354, 903));
    EXPECT_FALSE(f.image.isImageDirty());
    // The postponed rebuild is remembered here, and the end of the live update turns it into a
    // real dirty flag.
    EXPECT_TRUE(f.image.liveUpdateDirty());
    f.image.selectionDidEndLiveUpdate();
    EXPECT_TRUE(f.image.isImageDirty());
    // Rebuilt again so that the second half starts with a clean picture.
    f.image.scaledImageAtOutputScale(1);

    // A divider drag (the canvas's live update) resizes the cell: rebuilt by the first pass after it.
    f.canvas.liveUpdate = true;
    f.image.setFrame({0, 0, 500, 600});
    EXPECT_FALSE(f.image.isImageDirty());
    f.canvas.liveUpdate = false;
    // The same rectangle is set again, and the fit is still 0.301 because the height decides it.
    // The rebuild therefore comes from the flag kept during the drag, which this call also clears.
    f.image.setFrame({0, 0, 500, 600});
    EXPECT_TRUE(f.image.isImageDirty());
    EXPECT_FALSE(f.image.liveUpdateDirty());
}

TEST(IFLayoutImage, FlipsAndRendererChangeOnlyWhenChanged)
{
    Fixture f({300, 200}, {0, 0, 100, 100});
    // Each build here resets the dirty flag, so the next check sees the effect of one setter.
    f.image.scaledImageAtOutputScale(1);
    f.image.setFlipHorizontal(true);
    f.image.setFlipHorizontal(true);
    // The second, equal call is ignored. Were it to act, the canvas would be told twice.
    EXPECT_EQ(f.canvas.changes, 1);
    EXPECT_TRUE(f.image.isImageDirty());
    f.image.scaledImageAtOutputScale(1);
    // The image already has this value, so nothing is rebuilt. Switching to the other renderer
    // does need a new picture.
    f.image.setUseSoftwareRenderer(false);
    EXPECT_FALSE(f.image.isImageDirty());
    f.image.setUseSoftwareRenderer(true);
    EXPECT_TRUE(f.image.isImageDirty());
}

TEST(IFLayoutImage, FlippedPhotoAtEveryScale)
{
    FakeLayoutImageCanvas canvas;
    IFLayoutImage image(&canvas);
    image.setColorSpace(gfx::ColorSpace::sRGB());
    image.setCGImage(layouttest::quarteredPhoto(400, 200));
    image.setFrame({0, 0, 200, 100});
    image.setFlipHorizontal(true);
    // Zoom 1 resamples the 400 x 200 photo at 102 / 200 = 0.51. Zoom 10 is cut to the limit, where
    // the photo is used at its own size, so the flip is tested with and without resampling.
    for (double zoom : {1.0, 10.0}) {
        image.setImageScale(zoom);
        const QImage scaled = image.scaledImageAtOutputScale(1).qimage();
        // Upper left shows what was upper right (white), lower right what was lower left (red).
        EXPECT_TRUE(near(scaled.pixelColor(2, 2), Qt::white)) << zoom;
        EXPECT_TRUE(near(scaled.pixelColor(scaled.width() - 3, scaled.height() - 3), Qt::red)) << zoom;
    }
}

TEST(IFLayoutImage, FloatingCellMarkerSetUpAndReadBack)
{
    FakeLayoutImageCanvas canvas;
    canvas.content = {2000, 1000};
    // A border of 50 on each side leaves 1900 x 900 as the area the cell's unit values refer to.
    // That is why 0.2 x 0.2 corresponds to a frame of 380 x 180.
    canvas.border = {50, 50};
    IFLayoutImage image(&canvas);
    auto cell = layouttest::makeCell(0.5, 0.5, 0.2, 0.2, true);
    image.setDetachedImage(true);
    image.setPresetCell(cell);
    image.setFrame({800, 400, 380, 180});

    // An empty floating cell edits its frame, and keeps doing so once a photo arrives.
    MarkerView view;
    SelectionMarker* marker = image.selectionMarkerWithView(view);
    ASSERT_EQ(view.made, std::vector<SelectionMarkerKind>{SelectionMarkerKind::LayoutCell});
    EXPECT_TRUE(image.transformFrame());
    auto* cellMarker = dynamic_cast<FakeCellMarker*>(marker);
    ASSERT_TRUE(cellMarker);
    EXPECT_TRUE(cellMarker->canMove() && cellMarker->canResize());
    EXPECT_EQ(cellMarker->selectedRect(), Rect(800, 400, 380, 180));
    EXPECT_EQ(cellMarker->maximumSize(), Size(2000, 1000));
    EXPECT_EQ(cellMarker->outerBoundsRect(), Rect(0, 0, 2000, 1000));
    ASSERT_TRUE(cellMarker->selectionGuides());
    std::vector<double> positions;
    for (const auto& guide : cellMarker->selectionGuides()->verticalGuides())
        positions.push_back(guide->positionX());
    // The first three positions are the edges and the middle of the 2000-pixel content. The
    // vectors are compared whole, so the order of the guides counts as well.
    EXPECT_EQ(positions, (std::vector<double>{0, 2000, 1000, 1234}));
    image.setCGImage(layouttest::plainPhoto(400, 200));
    // The same marker object comes back after the photo arrives, so an edit in progress does not
    // switch from moving the cell to panning the photo.
    EXPECT_EQ(image.selectionMarkerWithView(view), marker);
    EXPECT_TRUE(image.transformFrame());

    // The user's rectangle and angle become the cell's unit values.
    cellMarker->setSelectedRect({550, 300, 400, 200});
    // The centre has to agree with the rectangle: 550 + 400 / 2 = 750 and 300 + 200 / 2 = 400.
    cellMarker->markerCenter = {750, 400};
    cellMarker->markerAngle = 12.37;
    image.selectionMarkerChanged(marker);
    EXPECT_DOUBLE_EQ(cell->size().width, 400.0 / 1900);
    EXPECT_DOUBLE_EQ(cell->size().height, 200.0 / 900);
    // For a floating cell the offset is that of its centre, measured from inside the border: (750
    // - 50) / 1900 across and (400 - 50) / 900 up.
    EXPECT_DOUBLE_EQ(cell->offset().x, 700.0 / 1900);
    EXPECT_DOUBLE_EQ(cell->offset().y, 350.0 / 900);
    EXPECT_EQ(image.frame(), Rect(550, 300, 400, 200));
    EXPECT_TRUE(image.liveUpdateDirty());
    EXPECT_TRUE(canvas.edited);

    // Angles snap to quarter degrees. 12.37 x 4 = 49.48 goes down to 49, or 12.25; 12.38 x 4 =
    // 49.52 goes up to 50, or 12.5; the tie 12.125 x 4 = 48.5 goes up to 49. Image and cell must
    // store the same result.
    for (auto [reported, stored] : {std::pair{12.37, 12.25}, {12.38, 12.5}, {12.125, 12.25}}) {
        cellMarker->markerAngle = reported;
        image.selectionMarkerChanged(marker);
        EXPECT_DOUBLE_EQ(image.angle(), stored) << reported;
        EXPECT_DOUBLE_EQ(cell->angle(), stored) << reported;
    }
}

TEST(IFLayoutImage, PhotoMarkerPansThePhoto)
{
    Fixture f({3000, 2000}, {0, 0, 600, 600});
    MarkerView view;
    // A photo in an attached cell gets the image marker. Its outer bounds are the cell and its
    // selected rectangle is the whole photo, including the part outside the cell.
    auto* marker = dynamic_cast<SelectionMarkerImage*>(f.image.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    EXPECT_FALSE(f.image.transformFrame());
    EXPECT_EQ(marker->outerBoundsRect(), Rect(0, 0, 600, 600));
    // The marker works in whole pixels, so the photo's origin of -151.5 is compared after
    // integral().
    EXPECT_EQ(marker->selectedRect(), Rect(-151.5, -1, 903, 602).integral());
    // Dragged so that the photo's left edge meets the cell's: position 1 on that axis.
    marker->setSelectedRect({0, -1, 903, 602});
    f.image.selectionMarkerChanged(marker);
    // Equal left edges give position 0, and the photo's frame computed back from that position
    // starts at 0 again.
    EXPECT_DOUBLE_EQ(f.image.imagePosition().x, 0.0);
    EXPECT_EQ(f.image.imageFrame().origin.x, 0);
}

TEST(IFLayoutImage, HitTestFollowsTheTurn)
{
    FakeLayoutImageCanvas canvas;
    IFLayoutImage image(&canvas);
    image.setFrame({0, 0, 200, 20});
    EXPECT_TRUE(image.containsPoint({150, 10}));
    // The 200 x 20 cell turns about its centre (100, 10) and then covers x from 90 to 110 and y
    // from -90 to 110. The point (150, 10) falls out and (100, 90) falls in.
    image.setAngle(90);
    EXPECT_FALSE(image.containsPoint({150, 10}));
    EXPECT_TRUE(image.containsPoint({100, 90}));
    EXPECT_TRUE(image.selectionPath().contains(QPointF(100, 90)));
}

TEST(IFLayoutImage, DrawsPhotoOrPlaceholder)
{
    for (bool finalRender : {false, true}) {
        // The zero photo size makes the fixture leave the cell empty, and the photo is added later
        // in the same pass.
        Fixture f({}, {10, 10, 40, 30});
        f.canvas.software = finalRender;
        auto ctx = gfx::Context::makeBitmap(100, 60, 8, gfx::ColorSpace::sRGB());
        f.image.drawInContext(*ctx, 1);
        // The empty cell is a grey box in the preview and nothing in a final render.
        EXPECT_EQ(pixelAt(*ctx, 30, 25).alpha(), finalRender ? 0 : 255);
        if (!finalRender) {
            EXPECT_TRUE(near(pixelAt(*ctx, 30, 25), QColor::fromRgbF(0.85, 0.85, 0.85)));
        }

        f.image.setCGImage(layouttest::quarteredPhoto(80, 60));
        f.image.drawInContext(*ctx, 1);
        // The context counts y from the bottom, so (14, 14) is the lower left of the cell and (46,
        // 36) the upper right. The photo is drawn over the placeholder without clearing and has to
        // cover it.
        EXPECT_TRUE(near(pixelAt(*ctx, 14, 14), Qt::red));
        EXPECT_TRUE(near(pixelAt(*ctx, 46, 36), Qt::white));
        // A parked photo (zero frame) draws nothing.
        auto blank = gfx::Context::makeBitmap(100, 60, 8, gfx::ColorSpace::sRGB());
        f.image.setFrame({});
        f.image.drawInContext(*blank, 1);
        EXPECT_TRUE(testsupport::inkBounds(*blank).isNull());
    }
}

TEST(IFLayoutImage, CellStyleAndCaption)
{
    Fixture f({400, 300}, {20, 20, 160, 100});
    f.canvas.software = true;
    f.canvas.style.setBorderWidth(4);
    f.canvas.style.setBorderColor(Qt::yellow);
    f.image.layoutText()->setString(QStringLiteral("Hi"));
    f.image.layoutText()->setFontSize(40);
    f.image.layoutText()->setTextColor(Qt::magenta);
    auto ctx = gfx::Context::makeBitmap(200, 140, 8, gfx::ColorSpace::sRGB());
    f.image.drawInContext(*ctx, 1);
    // x = 21 is one pixel inside the cell's left edge at 20, within the 4-pixel border.
    EXPECT_TRUE(near(pixelAt(*ctx, 21, 70), Qt::yellow));
    // Scans the whole cell with loose limits, because the exact place of the glyphs depends on the
    // font and their edges blend with the photo.
    const auto magenta = [&] {
        for (int y = 20; y < 120; ++y)
            for (int x = 20; x < 180; ++x)
                if (const QColor c = pixelAt(*ctx, x, y); c.red() > 150 && c.green() < 150 && c.blue() > 150)
                    return true;
        return false;
    };
    // The caption shows only once it is enabled.
    EXPECT_FALSE(magenta());
    f.image.layoutText()->setEnabled(true);
    f.image.drawInContext(*ctx, 1);
    EXPECT_TRUE(magenta());
}

TEST(IFLayoutImage, PhotoFileIsReadUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    auto destination = imageio::ImageDestination::createWithFile(path, QStringLiteral("public.jpeg"));
    ASSERT_TRUE(destination);
    // Stored 80 × 40 (left red, right blue), to be turned clockwise on display.
    QImage stored(80, 40, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(Qt::red);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            stored.setPixelColor(x, y, Qt::blue);
    // Orientation 6 asks for a quarter turn clockwise, so the stored left half, red, becomes the
    // top and 80 x 40 becomes 40 x 80.
    destination->addImage(gfx::Image(stored, gfx::ColorSpace::sRGB()), {{QStringLiteral("Orientation"), 6}});
    // The file has to be finished before it is read back below.
    ASSERT_TRUE(destination->finalize());

    FakeLayoutImageCanvas canvas;
    IFLayoutImage image(&canvas);
    ASSERT_TRUE(image.setCGImageWithContentsOfURL(path));
    EXPECT_EQ(image.inputImageSize(), Size(40, 80));
    const QImage upright = image.CGImage().qimage();
    // JPEG changes colours slightly, hence the wide tolerance of 40.
    EXPECT_TRUE(near(upright.pixelColor(20, 10), Qt::red, 40));
    EXPECT_TRUE(near(upright.pixelColor(20, 70), Qt::blue, 40));

    testsupport::LogCapture log;
    // A file that cannot be opened returns false, logs one message and leaves the previous photo
    // in place.
    EXPECT_FALSE(image.setCGImageWithContentsOfURL(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_TRUE(image.isImageValid());
    EXPECT_EQ(log.captured().size(), 1);
    // A file that opens without a readable image removes the photo.
    QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'x'));
    junk.close();
    // Opening the junk file may succeed or fail. If it succeeds, the earlier photo must be gone.
    if (image.setCGImageWithContentsOfURL(junk.fileName())) {
        EXPECT_FALSE(image.isImageValid());
    }
}
