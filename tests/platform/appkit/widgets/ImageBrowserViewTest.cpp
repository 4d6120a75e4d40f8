/*
 * Runs an ImageBrowserView over three real picture files and checks its thumbnails, zoom,
 * selection, double clicks and file drops. One Library object is both data source and delegate, so
 * it supplies the items and also records what the view reports back. The fixture writes the
 * pictures to a temporary directory before the view receives its data source. Each test then acts
 * on the view and reads either the view's own state or the Library's records.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "appkit/FileDragData.h"
#include "appkit/widgets/ImageBrowserView.h"

using namespace appkit;

namespace {

// The path serves as both identity and picture location, so the UID is unique only as long as no
// two items share a file.
class FileItem : public ImageBrowserItem {
public:
    FileItem(QString path, QString title) : m_path(std::move(path)), m_title(std::move(title)) {}
    QString imageUID() const override { return m_path; }
    QString imageRepresentationPath() const override { return m_path; }
    QString imageTitle() const override { return m_title; }

private:
    QString m_path;
    QString m_title;
};

class Library : public ImageBrowserDataSource, public ImageBrowserDelegate {
public:
    // The vector owns the items and the view gets bare pointers. Because each item has its own
    // allocation, growing the vector leaves those pointers valid; removing an item does not.
    std::vector<std::unique_ptr<FileItem>> items;
    std::vector<int> doubleClicked;
    int selectionChanges = 0;
    QStringList dropped;

    int numberOfItemsInImageBrowser(ImageBrowserView&) override { return int(items.size()); }
    ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView&, int index) override { return items[size_t(index)].get(); }
    void imageBrowserSelectionDidChange(ImageBrowserView&) override { ++selectionChanges; }
    void imageBrowserCellWasDoubleClicked(ImageBrowserView&, int index) override { doubleClicked.push_back(index); }
    std::optional<bool> imageBrowserAcceptFiles(ImageBrowserView&, const QStringList& files) override
    {
        // Each drop overwrites the list, so only the latest one can be checked.
        dropped = files;
        return true;
    }
};

class ImageBrowserViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Solid, distinct colours let a single pixel tell which file a cell shows.
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(colors[i]);
            const QString path = QDir(m_dir.path()).filePath(QStringLiteral("photo%1.png").arg(i));
            // A fatal failure in SetUp keeps the test body from running, so no test works with a
            // missing picture.
            ASSERT_TRUE(image.save(path));
            m_library.items.push_back(std::make_unique<FileItem>(path, QStringLiteral("Photo %1").arg(i)));
        }
        m_browser.resize(600, 200);
        m_browser.setZoomValue(0.2);
        m_browser.setDataSource(&m_library);
        m_browser.setDelegate(&m_library);
        m_browser.show();
    }
    // Members are destroyed in reverse order: the view goes first, then the library it points to,
    // and the directory with the pictures last.
    QTemporaryDir m_dir;
    Library m_library;
    ImageBrowserView m_browser;
};

TEST_F(ImageBrowserViewTest, ThreeItemsShowTheirThumbnailsInIconMode)
{
    // Finishes the thumbnails now, so the grab below cannot catch a cell still waiting for its
    // picture.
    m_browser.makePendingThumbnails();
    EXPECT_EQ(m_browser.pendingThumbnailCount(), 0);
    const QImage grabbed = m_browser.grab().toImage();
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (int row = 0; row < 3; ++row) {
        const QRect cell = m_browser.visualRect(m_browser.model()->index(row, 0));
        ASSERT_TRUE(cell.isValid());
        // The picture's centre sits in the icon area, above the title.
        const QPoint centre(cell.center().x(), cell.top() + 8 + m_browser.cellSide() / 2);
        // visualRect answers in viewport coordinates, while grab() draws the whole view with its
        // frame, so the point has to be mapped before it is used as a pixel position.
        const QPoint inGrab = m_browser.viewport()->mapTo(&m_browser, centre);
        EXPECT_EQ(grabbed.pixelColor(inGrab), expected[row]) << "item " << row;
    }
    // Left to right in one row.
    EXPECT_LT(m_browser.visualRect(m_browser.model()->index(0, 0)).x(), m_browser.visualRect(m_browser.model()->index(1, 0)).x());
    EXPECT_EQ(m_browser.model()->index(2, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Photo 2"));
}

TEST_F(ImageBrowserViewTest, ThumbnailsArriveOnTheirOwnBetweenEvents)
{
    m_browser.grab();   // painting asks for thumbnails
    // Runs the event loop until the count reaches zero, for at most five seconds;
    // makePendingThumbnails is deliberately not called here.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser.pendingThumbnailCount(), 0, 5000);
}

TEST_F(ImageBrowserViewTest, ZoomSelectionAndDoubleClick)
{
    const int small = m_browser.cellSide();
    m_browser.setZoomValue(1.0);
    EXPECT_GT(m_browser.cellSide(), small);
    EXPECT_EQ(m_browser.iconSize(), QSize(m_browser.cellSide(), m_browser.cellSide()));
    m_browser.setZoomValue(0.2);

    // Index 9 does not exist among three items and is dropped, and the rest comes back in
    // ascending order: {2, 0, 9} reads as {0, 2}.
    m_browser.setSelectionIndexes({2, 0, 9});
    EXPECT_EQ(m_browser.selectionIndexes(), (QList<int>{0, 2}));
    EXPECT_GE(m_library.selectionChanges, 1);

    const QRect cell = m_browser.visualRect(m_browser.model()->index(1, 0));
    // Item views take mouse events on their viewport, and the cell rectangle is already in its
    // coordinates.
    QTest::mouseDClick(m_browser.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(m_library.doubleClicked, std::vector<int>{1});
}

TEST_F(ImageBrowserViewTest, DroppedFilesGoToTheDelegate)
{
    // Both events below keep only a raw pointer to this data, so it has to outlive them. The path
    // is merely carried along; the test creates no such file.
    const auto data = FileDragData::mimeDataForFiles({QStringLiteral("/tmp/new.jpg")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the accepted flag can be read on the next line. The
    // enter event comes first, as in a real drag.
    QCoreApplication::sendEvent(m_browser.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_browser.viewport(), &drop);
    EXPECT_EQ(m_library.dropped, QStringList{QStringLiteral("/tmp/new.jpg")});
    EXPECT_TRUE(drop.isAccepted());
}

}  // namespace
