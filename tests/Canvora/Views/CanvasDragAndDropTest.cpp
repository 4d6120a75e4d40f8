// The canvas as a drag destination (its own drop-zone handling, the destination that takes over
// the calls it answers, the drop cascade into the delegate, a picture of its own) and as the source
// of a dragged-out JPEG. Headless: Qt's drag events are sent to the canvas, and the drag loop itself
// is replaced by one that records what would be dragged.
#include "CAImageCanvas.h"
#include "CanvasDraggingDestination.h"
#include "IFOverlayView.h"
#include "IFPromisedImageFile.h"
#include "SelectionMarkerPin.h"
#include "ScopedEnvironment.h"
#include "ViewsTestSupport.h"
#include "appkit/FileDragData.h"
#include "appkit/Layer.h"
#include "foundation/Folders.h"
#include "foundation/ManualClock.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using namespace viewstest;

namespace {

// A canvas whose drags are recorded instead of run, and which counts the pointer's entries.
class TestCanvas : public CAImageCanvas {
public:
    struct Drag {
        QStringList files;
        QSize picture;
        QPoint hotSpot;
    };
    std::vector<Drag> drags;
    int entries = 0;

protected:
    Qt::DropAction runDrag(QDrag& drag) override
    {
        drags.push_back({appkit::FileDragData::filesFromMimeData(drag.mimeData()), drag.pixmap().size(), drag.hotSpot()});
        return Qt::CopyAction;
    }
    void mouseEntered(const appkit::InputEvent& event) override
    {
        ++entries;
        CAImageCanvas::mouseEntered(event);
    }
};

// Answers only the plain one-file drop method, and writes the rendered document when the canvas's
// picture is dragged out (with `writes`).
struct FileDelegate : CanvasDelegate {
    QStringList dropped;
    QString versionName = QStringLiteral("Version");
    bool writes = true;
    // The rendered document: left half red, right half blue.
    gfx::Image rendered()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 30; ++y)
            for (int x = 20; x < 40; ++x)
                image.setPixelColor(x, y, Qt::blue);
        return gfx::Image(image, gfx::ColorSpace::sRGB());
    }
    std::optional<bool> imageViewAcceptImageFilename(CGImageView&, const QString& file) override
    {
        dropped << file;
        return true;
    }
    std::optional<QStringList> imageViewPerformDropAtDestination(CGImageView&, const QString& folder) override
    {
        if (!writes)
            return std::nullopt;
        return IFPromisedImageFile::writeJPEG(folder, versionName, rendered());
    }
};

// Takes only the calls switched on, recording every call it gets.
struct Destination : CanvasDraggingDestination {
    bool answersEntry = false, answersUpdates = false, answersExit = false, answersDrop = false;
    QStringList calls;
    std::optional<unsigned> draggingEntered(CGImageView&, const DraggingInfo&) override
    {
        calls << "entered";
        return answersEntry ? std::optional<unsigned>(CGImageView::DragOperationCopy) : std::nullopt;
    }
    std::optional<unsigned> draggingUpdated(CGImageView&, const DraggingInfo&) override
    {
        calls << "updated";
        return answersUpdates ? std::optional<unsigned>(CGImageView::DragOperationNone) : std::nullopt;
    }
    bool draggingExited(CGImageView&) override
    {
        calls << "exited";
        return answersExit;
    }
    std::optional<bool> performDragOperation(CGImageView&, const DraggingInfo& info) override
    {
        calls << "drop " + info.filenames.join(',');
        return answersDrop ? std::optional<bool>(true) : std::nullopt;
    }
};

class FakeMarker : public SelectionMarkerPin {
public:
    explicit FakeMarker(SelectionMarkerTarget* view) : SelectionMarkerPin(view) { setCanSelect(false); }
};

struct FakeObject : SelectionObject {
    std::unique_ptr<FakeMarker> marker;
    int markerRequests = 0;
    SelectionMarker* selectionMarker() const override { return marker.get(); }
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override
    {
        ++markerRequests;
        if (!marker)
            marker = std::make_unique<FakeMarker>(dynamic_cast<SelectionMarkerTarget*>(&view));
        return marker.get();
    }
    void selectionMarkerChanged(SelectionMarker*) override {}
    Rect selectionFrame() override { return Rect(10, 10, 50, 50); }
    bool containsPoint(const Point&) const override { return false; }
    void selectionWillStartLiveUpdate() override {}
    void selectionDidEndLiveUpdate() override {}
};

class CanvasDragAndDropTest : public ::testing::Test {
protected:
    foundation::ManualClock clock;
    QTemporaryDir tmp;
    // A fixture member, so that it outlives the deselection in TearDown.
    FakeObject object;
    testsupport::ScopedEnvironment environment;

    void SetUp() override
    {
        foundation::TimerService::setShared(&clock);
        foundation::Clock::setShared(&clock);
        appkit::Layer::setInstantAnimations(true);
        // The drag's files go into a private folder under this test's own temporary folder.
        environment.set("TMPDIR", tmp.path());
        window.resize(600, 400);
        canvas = new TestCanvas;
        canvas->setParent(&window);
        canvas->setGeometry(0, 0, 600, 400);
        overlay = new IFOverlayView(&window);
        overlay->addDropZone(std::make_unique<IFDropZone>("Add as Texture", Size(200, 75), gfx::Color::gray(0.5), QVariant("texture")));
        overlay->hide();
        overlay->setOverlaidView(canvas);
        canvas->setOverlayView(overlay);
        window.show();
        clock.advance(1);
        canvas->setContentSize(Size(550, 350));
    }
    void TearDown() override
    {
        canvas->setSelectionObject(nullptr);
        appkit::Layer::setInstantAnimations(false);
        foundation::TimerService::setShared(nullptr);
        foundation::Clock::setShared(nullptr);
    }

    // Qt's drag events for files at a point (Qt coordinates); each answers whether it was accepted.
    std::unique_ptr<QMimeData> files(const QStringList& paths) { return appkit::FileDragData::mimeDataForFiles(paths); }
    bool enter(const QMimeData& data, QPoint at = {300, 200})
    {
        QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &event);
        return event.isAccepted();
    }
    bool move(const QMimeData& data, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &event);
        return event.isAccepted();
    }
    bool drop(const QMimeData& data, QPoint at = {300, 200})
    {
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &event);
        return event.isAccepted();
    }
    // A whole drag: entry, then the drop at the same point.
    bool dragAndDrop(const QMimeData& data)
    {
        enter(data);
        return drop(data);
    }
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(canvas, &event);
    }

    QWidget window;
    TestCanvas* canvas = nullptr;
    IFOverlayView* overlay = nullptr;
};

TEST_F(CanvasDragAndDropTest, TheCanvasShowsItsDropZonesAndHandsTheFirstFileToTheOneMethodItsDelegateAnswers)
{
    FileDelegate delegate;
    canvas->setDelegate(&delegate);
    const auto two = files({"/photos/a.jpg", "/photos/b.jpg"});

    // The entry is refused (the canvas is no drop well), yet the zones show and every update takes
    // the drop.
    CGImageView::DraggingInfo hovering;
    hovering.hasFilenames = true;
    hovering.filenames = {"/photos/a.jpg"};
    EXPECT_EQ(canvas->draggingEntered(hovering), CGImageView::DragOperationNone);
    EXPECT_FALSE(overlay->isHidden());
    canvas->draggingExited();
    EXPECT_TRUE(overlay->isHidden());
    enter(*two);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_TRUE(move(*two, {500, 380}));
    EXPECT_TRUE(drop(*two, {500, 380}));
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(delegate.dropped, QStringList{"/photos/a.jpg"});
    EXPECT_TRUE(canvas->image().isNull());
}

TEST_F(CanvasDragAndDropTest, ADestinationTakesOnlyTheCallsItAnswers)
{
    FileDelegate delegate;
    canvas->setDelegate(&delegate);
    const auto one = files({"/photos/a.jpg"});
    const struct {
        const char* name;
        bool all;
        bool zonesShown;
        QStringList delegateGot;
    } cases[] = {
        // Only the drop: hovering shows the canvas's drop zones, the drop goes to the destination.
        {"drop only", false, true, {}},
        // Everything: the canvas shows nothing and hands nothing to its delegate.
        {"every call", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Destination destination;
        destination.answersDrop = true;
        destination.answersEntry = destination.answersUpdates = destination.answersExit = c.all;
        canvas->setDraggingDestinationDelegate(&destination);
        enter(*one);
        EXPECT_EQ(!overlay->isHidden(), c.zonesShown);
        // The destination's own answer to an update (none) decides; the canvas's is copy.
        EXPECT_EQ(move(*one, {310, 200}), !c.all);
        leave();
        EXPECT_TRUE(overlay->isHidden());
        enter(*one);
        EXPECT_TRUE(drop(*one));
        // The zones the canvas showed go with the drop, whoever took it.
        EXPECT_TRUE(overlay->isHidden());
        EXPECT_EQ(destination.calls, (QStringList{"entered", "updated", "exited", "entered", "drop /photos/a.jpg"}));
        EXPECT_EQ(delegate.dropped, c.delegateGot);
    }
    // Cleared: the canvas's own cascade again.
    canvas->setDraggingDestinationDelegate(nullptr);
    enter(*one);
    drop(*one);
    EXPECT_EQ(delegate.dropped, QStringList{"/photos/a.jpg"});
}

TEST_F(CanvasDragAndDropTest, AFileNobodyTakesBecomesTheCanvasPictureAndRebuildsTheSelectedMarker)
{
    canvas->setSelectionObject(&object);
    ASSERT_EQ(object.markerRequests, 1);
    const QString first = writePicture(tmp, QStringLiteral("first.png"), 7, 5, Qt::green);
    const QString second = writePicture(tmp, QStringLiteral("second.png"), 9, 4, Qt::blue);

    EXPECT_TRUE(dragAndDrop(*files({first})));
    EXPECT_EQ(canvas->imageSize(), Size(7, 5));
    EXPECT_EQ(object.markerRequests, 2);
    EXPECT_TRUE(dragAndDrop(*files({second})));
    EXPECT_EQ(canvas->imageSize(), Size(9, 4));
    EXPECT_EQ(object.markerRequests, 3);
    // A file that is no picture leaves the one there; the drop still succeeds.
    QFile text(tmp.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(dragAndDrop(*files({text.fileName()})));
    EXPECT_EQ(canvas->imageSize(), Size(9, 4));
    // The document's zoom is not touched by the picture.
    EXPECT_DOUBLE_EQ(canvas->zoomScale(), 1.0);

    // However many pictures were taken, the pointer's entry is heard once.
    QEnterEvent entered(QPointF(10, 10), QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(canvas, &entered);
    EXPECT_EQ(canvas->entries, 1);
}

TEST_F(CanvasDragAndDropTest, TheDraggedOutFileIsAJPEGOfTheRenderedDocumentUnderOneSafeName)
{
    FileDelegate delegate;
    canvas->setDelegate(&delegate);
    canvas->setImage(delegate.rendered());
    // The names themselves are worked out (and tested) by IFPromisedImageFile.
    const QString versionNames[] = {QStringLiteral("Harbour at dusk"), QStringLiteral("../x"), QStringLiteral("a/b"), QString()};
    const QString privateFolder = foundation::privateTemporaryFolder();
    ASSERT_FALSE(privateFolder.isEmpty());
    for (const QString& versionName : versionNames) {
        SCOPED_TRACE(versionName.toStdString());
        delegate.versionName = versionName;
        canvas->drags.clear();
        // An Option-press with nothing selected.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
        ASSERT_EQ(canvas->drags.size(), 1u);
        const TestCanvas::Drag& drag = canvas->drags.front();
        ASSERT_EQ(drag.files.size(), 1);
        const QFileInfo file(drag.files.front());
        EXPECT_EQ(file.fileName(), IFPromisedImageFile::fileNameForVersionName(versionName));
        EXPECT_TRUE(foundation::isSafeFileName(file.fileName()));
        EXPECT_FALSE(file.fileName().startsWith(u'.'));
        // In a folder of its own inside the private temporary folder.
        EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), privateFolder);

        const std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(file.filePath());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->type(), QStringLiteral("public.jpeg"));
        const gfx::Image image = source->createImageAtIndex(0);
        ASSERT_EQ(image.width(), 40);
        ASSERT_EQ(image.height(), 30);
        EXPECT_TRUE(near(image.qimage().pixelColor(5, 15), Qt::red, 12));
        EXPECT_TRUE(near(image.qimage().pixelColor(35, 15), Qt::blue, 12));

        // The picture under the pointer: 128 wide in the picture's proportions, centred on it.
        EXPECT_EQ(drag.picture, QSize(128, 96));
        EXPECT_EQ(drag.hotSpot, QPoint(64, 48));
    }
}

TEST_F(CanvasDragAndDropTest, NothingIsDraggedOutWithoutAPictureOrAWrittenFileOrWhileSomethingIsSelected)
{
    FileDelegate delegate;
    canvas->setDelegate(&delegate);
    const auto optionClick = [&] {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
    };
    // No picture of its own.
    optionClick();
    EXPECT_TRUE(canvas->drags.empty());

    canvas->setImage(delegate.rendered());
    // Without Option a press is a press.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(canvas->drags.empty());
    // A selected object.
    canvas->setSelectionObject(&object);
    optionClick();
    EXPECT_TRUE(canvas->drags.empty());
    canvas->setSelectionObject(nullptr);

    // A delegate that writes nothing: no drag, and no folder left behind.
    delegate.writes = false;
    optionClick();
    EXPECT_TRUE(canvas->drags.empty());
    EXPECT_TRUE(QDir(foundation::privateTemporaryFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    delegate.writes = true;
    optionClick();
    EXPECT_EQ(canvas->drags.size(), 1u);
}

TEST_F(CanvasDragAndDropTest, ACommandDragWithoutAMarkerDragsThePictureOutOnceItGoesMoreThanFivePoints)
{
    FileDelegate delegate;
    canvas->setDelegate(&delegate);
    canvas->setImage(delegate.rendered());
    // The press lands on the document, which records where it was.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 200));
    for (const QPoint at : {QPoint(305, 200), QPoint(300, 195), QPoint(295, 205)}) {
        QMouseEvent moved(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(canvas, &moved);
    }
    EXPECT_TRUE(canvas->drags.empty());
    {
        const QPoint at(300, 206);
        QMouseEvent moved(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &moved);
        EXPECT_TRUE(canvas->drags.empty()) << "Command let go";
    }
    const QPoint at(306, 200);
    QMouseEvent moved(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(canvas, &moved);
    EXPECT_EQ(canvas->drags.size(), 1u);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, at);
}

}  // namespace
