/*
 * Checks the panel that lists frames and textures in a table, switches between them by a segmented
 * control and lets rows be dragged out as files. Each test writes the images and property lists
 * into a temporary content folder and then calls start(), which has the panel read them. From
 * there the tests work through the table's model, its selection and the segments, and compare
 * titles, file paths or painted pixels. The selection held by the array controller decides which
 * file a drag carries.
 */
#include "IFImagePanel.h"

#include "ScopedEnvironment.h"
#include "appkit/FileDragData.h"
#include "appkit/widgets/SegmentedControl.h"
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ImagePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before contentFolder() is asked, so that the content folder lies inside the
        // temporary one.
        environment.set("XDG_DATA_HOME", root.path());
        content = IFImageObject::contentFolder();
    }
    QString writeImage(const QString& path, const QColor& colour, int w = 40, int h = 20)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }
    void writeList(const char* list, const QVariantList& items)
    {
        // The list's name may contain a subfolder, so the folder is taken from the full path and
        // created first.
        const QString path = content + QLatin1Char('/') + QLatin1String(list);
        QDir().mkpath(QFileInfo(path).path());
        // In a helper, a failing ASSERT leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(foundation::writePropertyListFile(items, path));
    }
    static QVariantMap item(const QString& name, const QString& filename)
    {
        return {{QStringLiteral("ImageType"), 10}, {QStringLiteral("Name"), name}, {QStringLiteral("Filename"), filename}};
    }
    void start()
    {
        panel = std::make_unique<IFImagePanel>();
        panel->awakeFromNib();
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        QAbstractItemModel* model = panel->tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->index(row, 0).data().toString();
        return titles;
    }
    // Replaces the selection with these rows, added one by one in the order given, so a test can
    // select a lower row after a higher one.
    void selectRows(const QList<int>& rows)
    {
        QTableView* table = panel->tableView();
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members are destroyed in reverse order, which this order relies on: the panel goes first,
    // then the environment, and the temporary folder last. No TearDown is needed.
    QTemporaryDir root;
    testsupport::ScopedEnvironment environment;
    QString content;
    std::unique_ptr<IFImagePanel> panel;
};

TEST_F(ImagePanelTest, ShowsTheFramesFirstAndTheTexturesByTheSecondSegment)
{
    // A frame named by a path relative to the content folder, one by an absolute path, one whose
    // file has gone and one without a name, type or category.
    writeImage(content + QStringLiteral("/Frames/wood.png"), Qt::red);
    const QString absolute = writeImage(root.filePath(QStringLiteral("elsewhere/metal.png")), Qt::blue);
    QVariantMap unnamed{{QStringLiteral("Filename"), absolute}};
    writeList(IFImagePanel::kFramesList, {item(QStringLiteral("Wood"), QStringLiteral("Frames/wood.png")),
                                          item(QStringLiteral("Metal"), absolute),
                                          item(QStringLiteral("Gone"), root.filePath(QStringLiteral("gone.png"))), unnamed});
    const QString paper = writeImage(content + QStringLiteral("/Textures/paper.png"), Qt::yellow);
    writeList(IFImagePanel::kTexturesList, {item(QStringLiteral("Paper"), paper)});
    start();

    EXPECT_EQ(panel->shownSegment(), IFImagePanel::FramesSegment);
    EXPECT_EQ(panel->segmentControl()->selectedSegment(), 0);
    // An item whose file has gone is still listed, and one without a name shows as a dash; neither
    // is dropped when the list is read.
    EXPECT_EQ(shownTitles(), (QStringList{"Wood", "Metal", "Gone", "-"}));
    EXPECT_EQ(panel->frames()[0]->imageFilename(), content + QStringLiteral("/Frames/wood.png"));
    // A missing type reads as 0 and a missing category as "Image", which the table shows in its
    // third column.
    EXPECT_EQ(panel->frames()[3]->imageType(), 0);
    EXPECT_EQ(panel->frames()[3]->layerCategory(), QStringLiteral("Image"));
    EXPECT_EQ(panel->tableView()->model()->index(3, 2).data().toString(), QStringLiteral("Image"));

    // The second segment, clicked as the user does, shows the textures; the first brings the frames back.
    auto* segments = panel->segmentControl();
    panel->view()->resize(400, 300);
    panel->view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->view()));
    // The click point comes from the control's own layout, which is why the view is sized and
    // exposed first.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->rectForSegment(1).center());
    EXPECT_EQ(panel->shownSegment(), IFImagePanel::TexturesSegment);
    EXPECT_EQ(shownTitles(), QStringList{"Paper"});
    EXPECT_EQ(panel->imageArrayController().count(), 1);
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->rectForSegment(0).center());
    EXPECT_EQ(shownTitles().size(), 4);
}

TEST_F(ImagePanelTest, DragsTheFirstSelectedRowsFile)
{
    const QString wood = writeImage(content + QStringLiteral("/Frames/wood.png"), Qt::red);
    const QString metal = writeImage(content + QStringLiteral("/Frames/metal.png"), Qt::blue);
    writeList(IFImagePanel::kFramesList, {item(QStringLiteral("Wood"), wood), item(QStringLiteral("Metal"), metal),
                                          item(QStringLiteral("Gone"), root.filePath(QStringLiteral("gone.png")))});
    start();
    QAbstractItemModel* model = panel->tableView()->model();

    // Rows chosen last to first: the lowest row counts.
    selectRows({1, 0});
    // The controller reports the rows in ascending order, whatever the order in which they were
    // selected.
    EXPECT_EQ(panel->imageArrayController().selectionIndexes(), (QList<int>{0, 1}));
    // The index handed to the model is row 1, yet the file is that of row 0: the drag goes by the
    // selection, not by the index passed in. mimeData returns an object the caller owns, hence the
    // unique_ptr.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(1, 0)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(appkit::FileDragData::filesFromMimeData(data.get()), QStringList{wood});

    selectRows({1});
    data.reset(model->mimeData({model->index(1, 0)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(appkit::FileDragData::filesFromMimeData(data.get()), QStringList{metal});

    // A row whose file has gone drags nothing, and so does a file deleted since the list was read.
    selectRows({2});
    EXPECT_EQ(model->mimeData({model->index(2, 0)}), nullptr);
    // The item stays in the list after its file is deleted, so the refusal below shows that the
    // file is looked up at the time of the drag.
    ASSERT_TRUE(QFile::remove(metal));
    selectRows({1});
    QMimeData empty;
    EXPECT_FALSE(panel->writeSelectionToPasteboard(empty));
    // A refused drag leaves the pasteboard object untouched, without an empty file list in it.
    EXPECT_TRUE(empty.formats().isEmpty());
}

TEST_F(ImagePanelTest, WithoutListsThePanelIsEmpty)
{
    start();
    EXPECT_TRUE(panel->frames().empty());
    EXPECT_TRUE(panel->textures().empty());
    EXPECT_EQ(panel->tableView()->model()->rowCount(), 0);
    EXPECT_TRUE(panel->selectedImageFilename().isEmpty());
    // Switching to the other empty list must work as well and leave the table without rows.
    panel->imageTypeChanged(IFImagePanel::TexturesSegment);
    EXPECT_EQ(panel->tableView()->model()->rowCount(), 0);
}

TEST_F(ImagePanelTest, RowsShowEachItemsPreview)
{
    writeImage(content + QStringLiteral("/Frames/wood.png"), Qt::red, 80, 40);
    writeList(IFImagePanel::kFramesList, {item(QStringLiteral("Wood"), QStringLiteral("Frames/wood.png"))});
    start();
    panel->view()->resize(400, 200);
    panel->view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->view()));
    panel->tableView()->clearSelection();  // a selected row tints its picture
    const QImage shot = panel->view()->grab().toImage();
    // The first row's preview is the red picture, inside the table's area.
    const QRect table = panel->tableView()->geometry();
    int red = 0;
    for (int y = table.top(); y < table.bottom(); ++y)
        for (int x = table.left(); x < table.left() + 60; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Adds one for each pixel that is clearly red. The loose limits allow for smoothing
            // where the picture is scaled, and only the leftmost 60 columns of the table are
            // searched.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    // A preview of just 15 by 10 pixels would already give 150, so the check asks for a visible
    // picture without fixing its size.
    EXPECT_GT(red, 100);
}

}  // namespace
