/*
 * Checks an image view from its layout arithmetic up to drops and clicks, with no real pointer or
 * drag session. Drawing tests write a small PNG into a temporary folder, load it, grab the widget
 * into an image and compare single pixels at points chosen inside or outside the picture. Drop
 * tests fill in a DraggingInfo by hand, pass it to the view's dragging methods and read back what
 * a recording delegate received. The two overlay tests share a fixture that puts the view and its
 * drop-zone overlay in one window; the others build a view of their own.
 */
#include "CGImageView.h"
#include "IFOverlayView.h"
#include "ViewsTestSupport.h"
#include "appkit/Layer.h"
#include "appkit/widgets/MenuBuilder.h"
#include "imageio/ImageSource.h"

#include <QMenu>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;
using namespace viewstest;

namespace {

TEST(CGImageViewTest, ASmallPictureIsDrawnAtItsOwnSizeCentredAndALargeOneFitsTheMargins)
{
    // 300 × 200 view: the inner area is 296 × 196 from (2, 2).
    EXPECT_EQ(CGImageView::imageRectForSize(Size(50, 40), Rect(0, 0, 300, 200)), Rect(125, 80, 50, 40));
    // 1000 × 500: s = min(1, 276 / 1000, 186 / 500) = 0.276; 10 points free left and right.
    const Rect large = CGImageView::imageRectForSize(Size(1000, 500), Rect(0, 0, 300, 200));
    // Width is the tighter limit: 1000 × 0.276 = 276 and 500 × 0.276 = 138. Centring in the inner
    // area gives x = 2 + (296 - 276) / 2 = 12 and y = 2 + (196 - 138) / 2 = 31.
    EXPECT_DOUBLE_EQ(large.size.width, 276);
    EXPECT_DOUBLE_EQ(large.size.height, 138);
    EXPECT_DOUBLE_EQ(large.origin.x, 12);
    EXPECT_DOUBLE_EQ(large.origin.y, 31);
    // A tall one is held by the 5-point top and bottom margins.
    const Rect tall = CGImageView::imageRectForSize(Size(100, 1000), Rect(0, 0, 300, 200));
    // Here s = 186 / 1000 = 0.186, so the height fills the 196-point inner area less two margins
    // of 5, and the top edge lies at 2 + 5 = 7.
    EXPECT_DOUBLE_EQ(tall.size.height, 186);
    EXPECT_DOUBLE_EQ(tall.origin.y, 7);

    QTemporaryDir dir;
    CGImageView view;
    view.resize(300, 200);
    view.setCheckerBoardBackground(false);
    view.setImageWithFilename(writePicture(dir, "small.png", 50, 40, Qt::red));
    EXPECT_EQ(view.imageSize(), Size(50, 40));
    const QImage grabbed = view.grab().toImage();
    // The drawn picture should cover x 125 to 175 and y 80 to 120. The first two samples lie one
    // point inside opposite corners, the last two just beyond the left and bottom edges, so a
    // shifted or scaled picture fails at least one of them.
    EXPECT_TRUE(near(pixelAt(grabbed, 126, 81), Qt::red));
    EXPECT_TRUE(near(pixelAt(grabbed, 174, 119), Qt::red));
    EXPECT_FALSE(near(pixelAt(grabbed, 123, 81), Qt::red));
    EXPECT_FALSE(near(pixelAt(grabbed, 126, 121), Qt::red));
}

TEST(CGImageViewTest, FilesThatDoNotOpenKeepThePictureAndFilesWithoutAPictureEmptyTheView)
{
    QTemporaryDir dir;
    CGImageView view;
    view.setImageWithFilename(writePicture(dir, "a.png", 20, 10, Qt::blue));
    view.setImageWithFilename(dir.filePath("missing.png"));
    EXPECT_EQ(view.imageSize(), Size(20, 10));
    // An empty name is a request for no picture, unlike a name that cannot be opened, which leaves
    // the current picture alone.
    view.setImageWithFilename(QString());
    EXPECT_EQ(view.imageSize(), Size(0, 0));

    // A picture over the image source's pixel limit opens but gives no image: the well empties.
    view.setImageWithFilename(writePicture(dir, "b.png", 20, 10, Qt::blue));
    // The limit is static and so shared by the whole process; it is saved here and put back before
    // the expectation so that later tests load under the usual one.
    const qint64 limit = imageio::ImageSource::maximumPixelCount();
    // The picture has 20 × 10 = 200 pixels, twice this limit. The blue picture loaded just before
    // makes the final empty size the result of this load and not of the earlier emptying.
    imageio::ImageSource::setMaximumPixelCount(100);
    view.setImageWithFilename(writePicture(dir, "big.png", 20, 10, Qt::red));
    imageio::ImageSource::setMaximumPixelCount(limit);
    EXPECT_EQ(view.imageSize(), Size(0, 0));
}

TEST(CGImageViewTest, ShadeTagsOneThreeAndFourAreTheSameGreyAndOnlyTenIsBlue)
{
    CGImageView view;
    view.resize(120, 90);
    view.setCheckerBoardBackground(false);
    QTemporaryDir dir;
    // A picture has to be loaded, because an empty view draws its placeholder. At 10 × 10 it is
    // centred at (55, 40), well away from the sample point (20, 20), which therefore shows only
    // the background.
    view.setImageWithFilename(writePicture(dir, "p.png", 10, 10, Qt::red));
    QColor greys[3];
    const int tags[3] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        view.setBackgroundShade(tags[i]);
        greys[i] = pixelAt(view.grab().toImage(), 20, 20);
        // Each grey may be up to 12 away from middle grey, but the three must then match one
        // another exactly.
        EXPECT_TRUE(near(greys[i], QColor::fromRgbF(0.5, 0.5, 0.5), 12)) << greys[i].name().toStdString();
    }
    EXPECT_EQ(greys[0], greys[1]);
    EXPECT_EQ(greys[0], greys[2]);

    view.setBackgroundShade(CGImageView::kBlueBackgroundShade);
    EXPECT_TRUE(near(pixelAt(view.grab().toImage(), 20, 20), QColor(118, 172, 253), 4));
    view.setBackgroundShade(2);
    const QColor dark = pixelAt(view.grab().toImage(), 20, 20);
    view.setBackgroundShade(0);
    const QColor light = pixelAt(view.grab().toImage(), 20, 20);
    // The first grey from the loop is the reference: shade 2 must be darker and shade 0 lighter.
    // One channel is enough to compare the brightness.
    EXPECT_LT(dark.red(), greys[0].red());
    EXPECT_GT(light.red(), greys[0].red());
}

TEST(CGImageViewTest, TheCheckerboardHidesTheShade)
{
    CGImageView view;
    view.resize(120, 90);
    QTemporaryDir dir;
    view.setImageWithFilename(writePicture(dir, "p.png", 10, 10, Qt::red));
    view.setBackgroundShade(CGImageView::kBlueBackgroundShade);
    ASSERT_TRUE(view.checkerBoardBackground());
    const QImage grabbed = view.grab().toImage();
    QSet<int> levels;
    // The samples stop before x = 40, short of the picture, which starts at x = 55. A step of 3 is
    // smaller than a square, so both kinds of square are hit. Equal red, green and blue in each
    // sample show that the blue shade does not come through.
    for (int y = 6; y < 80; y += 3)
        for (int x = 6; x < 40; x += 3) {
            const QColor c = pixelAt(grabbed, x, y);
            EXPECT_EQ(c.red(), c.green());
            EXPECT_EQ(c.green(), c.blue());
            levels.insert(c.red());
        }
    // Two squares of 8 points: grey 0.6 and 0.4.
    EXPECT_EQ(levels.size(), 2);
}

TEST(CGImageViewTest, WithoutAPictureThePlaceholderShowsTheWellAndTheArrow)
{
    CGImageView view;
    view.resize(100, 100);
    const QImage grabbed = view.grab().toImage();
    // Light well grey, the dashed outline's grey on the arrow's shaft in the middle.
    EXPECT_TRUE(near(pixelAt(grabbed, 20, 80), QColor(183, 183, 183), 6));
    EXPECT_TRUE(near(pixelAt(grabbed, 50, 55), QColor(144, 144, 144), 6));
}

TEST(CGImageViewTest, TheCanvasMenuPicksTheShadeAndShowsItChecked)
{
    const foundation::Menu menu = CGImageView::newCanvasMenu();
    // Fatal checks guard the sizes, since the lines after them index into the vectors.
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0].title, "Background");
    EXPECT_TRUE(menu.items[0].action.isEmpty());
    const QStringList titles = {"Light Background", "Medium Background", "Dark Background", "Darker Background",
                                "Black Background"};
    ASSERT_EQ(menu.items[0].submenu.size(), 5u);
    for (int tag = 0; tag < 5; ++tag) {
        EXPECT_EQ(menu.items[0].submenu[size_t(tag)].title, titles[tag]);
        EXPECT_EQ(menu.items[0].submenu[size_t(tag)].tag, tag);
        EXPECT_EQ(menu.items[0].submenu[size_t(tag)].action, CGImageView::kCanvasBackgroundAction);
    }

    CGImageView view;
    // Declared after the view, so the menu is destroyed before the view its actions work on.
    std::unique_ptr<QMenu> qmenu(appkit::MenuBuilder::makeMenu(view.canvasMenu(), nullptr, view));
    ASSERT_EQ(qmenu->actions().size(), 1);
    QMenu* background = qmenu->actions()[0]->menu();
    ASSERT_NE(background, nullptr);
    // The menu is never popped up, so the signal Qt sends before showing one is emitted by hand.
    // The check marks are read only after it, both here and after the new choice.
    Q_EMIT background->aboutToShow();
    EXPECT_TRUE(background->actions()[1]->isChecked());  // medium, the shade at creation
    background->actions()[2]->trigger();
    EXPECT_EQ(view.backgroundShade(), 2);
    Q_EMIT background->aboutToShow();
    EXPECT_TRUE(background->actions()[2]->isChecked());
    EXPECT_FALSE(background->actions()[1]->isChecked());

    view.canvasMenuAction();
    EXPECT_FALSE(view.checkerBoardBackground());
}

// Plays a delegate that implements more or fewer of the three drop methods. An empty optional
// means "not answered" and sends the view on to the next method, while a value, even false, ends
// the search. The plain filename method has no switch and so is the last resort.
struct RecordingDelegate : CanvasDelegate {
    bool answersFiles = false;
    bool answersFilenameUserInfo = false;
    QStringList received;
    QVariant userInfo;
    QString method;

    std::optional<bool> imageViewAcceptImageFiles(CGImageView&, const QStringList& files, const QVariant& info) override
    {
        if (!answersFiles)
            return {};
        method = "files";
        received = files;
        userInfo = info;
        return true;
    }
    std::optional<bool> imageViewAcceptImageFilenameUserInfo(CGImageView&, const QString& file, const QVariant& info) override
    {
        if (!answersFilenameUserInfo)
            return {};
        method = "filename+userInfo";
        received = {file};
        userInfo = info;
        // False, where the other two methods return true, so a test can tell that the view passes
        // on the delegate's answer and not merely that the drop was handled.
        return false;
    }
    std::optional<bool> imageViewAcceptImageFilename(CGImageView&, const QString& file) override
    {
        method = "filename";
        received = {file};
        return true;
    }
};

// Leaves the source operation mask at its default, which permits a copy; a test that wants a
// refusal must change it afterwards.
CGImageView::DraggingInfo filesDrag(const QStringList& files, foundation::Point at = {})
{
    CGImageView::DraggingInfo info;
    info.hasFilenames = true;
    info.filenames = files;
    info.locationInView = at;
    return info;
}

TEST(CGImageViewTest, DropsGoDownTheDelegateCascade)
{
    CGImageView view;
    view.setEditable(true);
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    const QStringList three = {"/a.png", "/b.png", "/c.png"};

    // Only the plain method: the first file alone.
    EXPECT_EQ(view.draggingEntered(filesDrag(three)), CGImageView::DragOperationCopy);
    EXPECT_TRUE(view.draggingActive());
    EXPECT_TRUE(view.performDragOperation(filesDrag(three)));
    EXPECT_FALSE(view.draggingActive());
    EXPECT_EQ(delegate.method, "filename");
    EXPECT_EQ(delegate.received, QStringList{"/a.png"});

    delegate.answersFilenameUserInfo = true;
    // This drop has no draggingEntered before it: the cascade runs from the drag information
    // alone.
    EXPECT_FALSE(view.performDragOperation(filesDrag(three)));  // the delegate's answer
    EXPECT_EQ(delegate.method, "filename+userInfo");

    delegate.answersFiles = true;
    EXPECT_TRUE(view.performDragOperation(filesDrag(three)));
    EXPECT_EQ(delegate.method, "files");
    EXPECT_EQ(delegate.received, three);
    // One file never goes to the many-files method.
    view.performDragOperation(filesDrag({"/only.png"}));
    EXPECT_EQ(delegate.method, "filename+userInfo");

    // No file names: accepted, nothing handed over.
    delegate.method.clear();
    EXPECT_TRUE(view.performDragOperation(CGImageView::DraggingInfo()));
    EXPECT_TRUE(delegate.method.isEmpty());
}

TEST(CGImageViewTest, WithoutADelegateTheDroppedFileIsLoaded)
{
    QTemporaryDir dir;
    CGImageView view;
    view.setEditable(true);
    EXPECT_TRUE(view.performDragOperation(filesDrag({writePicture(dir, "d.png", 7, 5, Qt::green)})));
    EXPECT_EQ(view.imageSize(), Size(7, 5));
}

// A canvas-sized image view with the drop-zone overlay wired up as its owner does it.
struct OverlaidViewFixture : ::testing::Test {
    void SetUp() override
    {
        // Makes showing and hiding the overlay take effect at once, so its state can be checked
        // straight after a call. The switch is static, hence the reset in TearDown.
        appkit::Layer::setInstantAnimations(true);
        view.setGeometry(0, 0, 600, 400);
        overlay.hide();
        overlay.setOverlaidView(&view);
        view.setOverlayView(&overlay);
    }
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    // Must stay the first member. Members are destroyed in reverse order, so the view and overlay
    // detach from the window before it goes; a window destroyed first would delete them as its
    // children although they are members here.
    QWidget window;
    CGImageView view{&window};
    IFOverlayView overlay{&window};
};

TEST_F(OverlaidViewFixture, ADragIsRefusedWhenNotEditableAndTheOverlayStaysHidden)
{
    window.show();
    // Being refused for not being editable stops everything: no overlay and no active drag. Below,
    // an editable view refuses the operation mask but still shows the overlay, so the returned
    // operation alone does not tell whether it is visible.
    EXPECT_EQ(view.draggingEntered(filesDrag({"/a.png"})), CGImageView::DragOperationNone);
    EXPECT_TRUE(overlay.isHidden());
    EXPECT_FALSE(view.draggingActive());

    view.setEditable(true);
    CGImageView::DraggingInfo noCopy = filesDrag({"/a.png"});
    noCopy.sourceOperationMask = 4;  // neither copy nor link
    EXPECT_EQ(view.draggingEntered(noCopy), CGImageView::DragOperationNone);
    EXPECT_FALSE(overlay.isHidden());  // shown until the drag leaves
    view.draggingExited();
    EXPECT_TRUE(overlay.isHidden());
}

TEST_F(OverlaidViewFixture, TheDropCarriesTheUserInfoOfTheZoneUnderThePointer)
{
    // The QVariant is the zone's tag, which comes back as the user info of a drop on it. The
    // overlay takes ownership of the zone.
    overlay.addDropZone(std::make_unique<IFDropZone>("Add as Texture", Size(200, 75), gfx::Color::gray(0.5), QVariant("texture")));
    window.show();
    view.setEditable(true);
    RecordingDelegate delegate;
    delegate.answersFilenameUserInfo = true;
    view.setDelegate(&delegate);

    view.draggingEntered(filesDrag({"/a.png"}));
    ASSERT_FALSE(overlay.isHidden());
    EXPECT_EQ(overlay.geometry(), view.geometry());
    // Not drawn since its frame was set: every hit test misses, the drop carries nothing.
    view.performDragOperation(filesDrag({"/a.png"}, {450, 40}));
    EXPECT_FALSE(delegate.userInfo.isValid());
    EXPECT_TRUE(overlay.isHidden());

    view.draggingEntered(filesDrag({"/a.png"}));
    // Drawing gives the zone the place that hit tests use, so the same point (450, 40) that missed
    // before now finds it. The entry has to be repeated first because the previous drop hid the
    // overlay.
    overlay.grab();  // drawn once
    view.performDragOperation(filesDrag({"/a.png"}, {450, 40}));
    EXPECT_EQ(delegate.userInfo, QVariant("texture"));
}

TEST(CGImageViewTest, AClickSendsTheActionToTheTargetWhereverItIsReleased)
{
    CGImageView view;
    view.resize(80, 60);
    QObject target;
    int clicks = 0;
    CGImageView* sender = nullptr;
    // Sending needs both an action and a target: it reports false with neither, and again with an
    // action alone.
    EXPECT_FALSE(view.sendAction(view.targetAction()));
    view.setAction([&](QObject&, CGImageView& from) {
        ++clicks;
        sender = &from;
    });
    EXPECT_FALSE(view.sendAction(view.targetAction()));  // no target yet
    view.setTarget(&target);
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    // Exactly one also shows that the failed send without a target did not run the action.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &view);
}

}  // namespace
