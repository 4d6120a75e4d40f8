/*
 * Runs the image browser against a temporary data folder and checks how its list is filled,
 * filtered, changed, saved and dragged from. Files written under the content folder or a saved
 * CustomImages.plist are picked up when a browser starts, so tests prepare the disk first and call
 * start() afterwards; a second start() plays a restart. The tests keep apart the full list, the
 * list shown under the current filter and the names saved on disk, since an action may touch one
 * and not the others. Small delegates stand in for the host that supplies files for host images
 * and for the listener told of selection changes.
 */
#include "IFImageBrowser.h"

#include "appkit/widgets/FilePanelPresenter.h"
#include "appkit/widgets/SheetPresenter.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "imageio/ImageSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The host's answer for a host image: a file it made, counted.
class HostFiles : public IFImageObjectDelegate {
public:
    // Empty until a test sets it, which plays a host that has no file to give yet. The path is
    // only returned here, not stored in the item, unlike in the edit session below.
    QString file;
    int asked = 0;
    QString getFilenameForImageObject(IFImageObject&) override
    {
        ++asked;
        return file;
    }
};

// The edit session's answer for host images: the item's tag indexes the session's images; one with
// a file of its own gives that file, any other a new editable version of the host's (deleted when the
// session ends, unlike the user's own files); the answer is stored in the item before it is
// returned; a tag outside the session gives nothing.
class EditSessionImages : public IFImageObjectDelegate {
public:
    // An empty ownFile is what marks a record as needing a copy of hostVersion; when ownFile is
    // set, hostVersion is not looked at.
    struct Record {
        QString ownFile;
        QString hostVersion;
    };
    std::vector<Record> records;
    QString versionFolder;
    QStringList versionsToDelete;

    QString getFilenameForImageObject(IFImageObject& object) override
    {
        // The size is cast to the tag's signed type so that both comparisons are signed. With two
        // records, tags 0 and 1 pass, while -1 and 2 get an empty name.
        if (object.tag() < 0 || object.tag() >= qint64(records.size()))
            return {};
        const Record& record = records[size_t(object.tag())];
        QString file = record.ownFile;
        if (file.isEmpty()) {
            file = versionFolder + QStringLiteral("/Version %1.png").arg(object.tag());
            // QFile::copy neither overwrites an existing file nor creates folders, so
            // versionFolder has to exist beforehand, and a version name already taken ends in an
            // empty answer with the item left unchanged.
            if (!QFile::copy(record.hostVersion, file))
                return {};
            // Noted only after the copy succeeded, so the list holds just files made here and not
            // a user's own file.
            versionsToDelete << file;
        }
        object.setImageFilename(file);
        return file;
    }
};

class SelectionListener : public IFImageBrowserControllerDelegate {
public:
    int changes = 0;
    void imageBrowserSelectionChanged(IFImageBrowser&) override { ++changes; }
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        // qgetenv returns an empty array both for an unset variable and for an empty one; this
        // flag lets TearDown tell the two apart and restore the right one.
        m_hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        // Asked for only after the variable points into the temporary folder, so that the content
        // folder and all that is written below it land there.
        content = IFImageObject::contentFolder();
        QDir().mkpath(content + QStringLiteral("/Watermarks"));
    }
    void TearDown() override
    {
        // The browser goes while the variable still points at the test's folder; only then is the
        // old environment put back.
        browser.reset();
        if (m_hadValue)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString writeImage(const QString& path, int w = 8, int h = 6)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB32);
        // The image needs a fill because a QImage made by size starts with uninitialised pixels.
        image.fill(Qt::darkYellow);
        // The scan goes by name only; other names hold PNG bytes (Qt writes no TIFF here).
        const char* format = QFileInfo(path).suffix().toLower().startsWith(QStringLiteral("jp")) ? "JPEG" : "PNG";
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }
    void start()
    {
        // The old browser is destroyed by this assignment, before awakeFromNib runs on the new
        // one. A repeated call therefore carries nothing over in memory, and what the new browser
        // lists comes from disk.
        browser = std::make_unique<IFImageBrowser>();
        browser->awakeFromNib();
    }
    QStringList shownNames() const
    {
        // Names in the filtered list, in the order shown; allNames() below ignores the filter.
        QStringList names;
        for (IFImageObject* item : browser->currentImageArray())
            names << item->name();
        return names;
    }
    QStringList allNames() const
    {
        QStringList names;
        for (const auto& item : browser->imagesArray())
            names << item->name();
        return names;
    }
    QStringList savedNames() const
    {
        QStringList names;
        // Reads the plist itself instead of asking the browser, so it proves what was written and
        // in which order.
        for (const QVariant& entry : foundation::readPropertyListFile(content + QStringLiteral("/CustomImages.plist")).toList())
            names << entry.toMap().value(QString::fromLatin1(kIFImageObjectName)).toString();
        return names;
    }

    QTemporaryDir root;
    QString content;
    std::unique_ptr<IFImageBrowser> browser;

private:
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(BrowserTest, StartListsWatermarksByExactExtensionAtAnyDepth)
{
    const QString w = content + QStringLiteral("/Watermarks/");
    for (const char* name : {"A.JPG", "b.jpeg", "c.tif", "d.png", "sub/deeper/e.tiff", "f.jpg", "notes.txt"})
        writeImage(w + QString::fromLatin1(name));
    start();
    QStringList names = allNames();
    names.sort();
    // The upper-case JPG, jpeg and tif are passed over along with txt, although the image files
    // hold valid data: only png, tiff and jpg in lower case count. The names are sorted first
    // because the test does not rely on the order of the folder listing.
    EXPECT_EQ(names, (QStringList{"d.png", "e.tiff", "f.jpg"}));
    EXPECT_EQ(browser->currentImageArray().size(), 3);
    EXPECT_TRUE(browser->categories().contains(QStringLiteral("Texture")));
}

TEST_F(BrowserTest, SearchIgnoresCaseAndFiltersComeBackToAll)
{
    for (const char* name : {"sunset.png", "Sunrise.png", "moon.png"})
        writeImage(content + QStringLiteral("/Watermarks/") + QString::fromLatin1(name));
    start();
    browser->searchTextChanged(QStringLiteral("SUN"));
    QStringList shown = shownNames();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Sunrise.png", "sunset.png"}));
    browser->searchTextChanged(QString());
    EXPECT_EQ(shownNames().size(), 3);

    browser->imagesArray()[0]->setGroup(QStringLiteral("Sky"));
    // The item was given the group "Sky", so a match on "sky" shows that groups are compared
    // without regard to case.
    browser->groupChanged(QStringLiteral("sky"));
    EXPECT_EQ(shownNames().size(), 1);
    browser->groupChanged(QStringLiteral("All"));
    EXPECT_EQ(shownNames().size(), 3);
    browser->categoryChanged(QStringLiteral("Frame"));
    EXPECT_TRUE(shownNames().isEmpty());
    // No item is in "Frame", yet choosing a type brings all three back: the new filter replaces
    // the category filter instead of narrowing its empty result.
    browser->imageTypeChanged(1);
    EXPECT_EQ(shownNames().size(), 3);
}

TEST_F(BrowserTest, ImportsAreSavedAndStillListedAfterARestart)
{
    writeImage(content + QStringLiteral("/Watermarks/mark.png"));
    start();
    const QString a = writeImage(root.filePath(QStringLiteral("pics/a.png")));
    const QString b = writeImage(root.filePath(QStringLiteral("pics/b.png")));
    browser->importImageFiles({a, b});
    EXPECT_EQ(allNames(), (QStringList{"mark.png", "a.png", "b.png"}));
    // The import saves the whole list, so the watermark found by the folder scan is in the plist
    // as well. That is why a restart meets it twice, once in the scan and once in the saved list.
    EXPECT_EQ(savedNames(), (QStringList{"mark.png", "a.png", "b.png"}));

    // A restart reads the saved list too, without listing the watermark twice.
    start();
    EXPECT_EQ(allNames(), (QStringList{"mark.png", "a.png", "b.png"}));
}

TEST_F(BrowserTest, HostileListEntriesAreRefused)
{
    writeImage(root.filePath(QStringLiteral("secret.png")));
    QDir().mkpath(root.filePath(QStringLiteral("outside")));
    writeImage(root.filePath(QStringLiteral("outside/x.png")));
    // A link inside the content folder that leads out of it. The entry "Out/x.png" has no dots in
    // its path, so it can be refused only by following the link.
    QFile::link(root.filePath(QStringLiteral("outside")), content + QStringLiteral("/Out"));
    writeImage(content + QStringLiteral("/Frames/ok.png"));
    const QVariantList list = {
        QVariantMap{{kIFImageObjectFilename, QStringLiteral("../../secret.png")}, {kIFImageObjectName, QStringLiteral("up")}},
        QVariantMap{{kIFImageObjectFilename, QStringLiteral("Out/x.png")}, {kIFImageObjectName, QStringLiteral("link")}},
        QVariantMap{{kIFImageObjectFilename, QStringLiteral("Frames/ok.png")}, {kIFImageObjectName, QStringLiteral("ok")},
                    {kIFImageObjectImageType, qint64(10)}},
    };
    // The list has to be in place before start(), which reads it. The third entry is an ordinary
    // one and shows that refusing its neighbours does not discard the whole list.
    ASSERT_TRUE(foundation::writePropertyListFile(list, content + QStringLiteral("/CustomImages.plist")));
    // Swallows log lines while the list is read; passing nullptr afterwards takes this sink away
    // again.
    foundation::setLogSink([](const QString&) {});
    start();
    foundation::setLogSink(nullptr);
    EXPECT_EQ(allNames(), QStringList{QStringLiteral("ok")});
}

TEST_F(BrowserTest, ThreeDroppedFilesGoInAtThePlaceInReverseOrderWithoutSaving)
{
    for (const char* name : {"1.png", "2.png"})
        writeImage(content + QStringLiteral("/Watermarks/") + QString::fromLatin1(name));
    start();
    QStringList before = allNames();
    const QStringList dropped = {writeImage(root.filePath(QStringLiteral("d/x.png"))), writeImage(root.filePath(QStringLiteral("d/y.png"))),
                                 writeImage(root.filePath(QStringLiteral("d/z.png")))};
    EXPECT_TRUE(browser->acceptDroppedFiles(dropped, 1));
    // Each file goes in at the same index 1 and pushes the earlier ones back: first x, then y x,
    // then z y x. The watermarks' own order is taken from the list read before the drop.
    EXPECT_EQ(allNames(), (QStringList{before[0], "z.png", "y.png", "x.png", before[1]}));
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral("/CustomImages.plist")));
}

TEST_F(BrowserTest, DropsOnAFilteredListLandBesideTheShownItemAndStayFiltered)
{
    for (const char* name : {"apple.png", "berry.png", "avocado.png"})
        writeImage(content + QStringLiteral("/Watermarks/") + QString::fromLatin1(name));
    start();
    const QStringList all = allNames();
    browser->searchTextChanged(QStringLiteral("a"));   // apple, avocado (and berry? no)
    const QStringList shown = shownNames();
    ASSERT_EQ(shown.size(), 2);
    const QString folder = root.filePath(QStringLiteral("drop"));
    writeImage(folder + QStringLiteral("/banana.png"));
    writeImage(folder + QStringLiteral("/cherry.png"));
    QFile readme(folder + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    // Dropped on the second shown item: in the full list just before it; only the folder's images.
    browser->acceptDroppedFiles({folder}, 1);
    const QStringList after = allNames();
    // Three watermarks plus two images from the dropped folder; readme.txt is left out.
    EXPECT_EQ(after.size(), 5);
    // The drop index counts shown items, so it has to be translated into a place in the full list.
    // If that list were apple, berry, avocado, a drop at 1 would go before avocado at index 2,
    // giving apple, berry, two new files, avocado. Only the pair's place is checked, not the order
    // within it.
    const int secondShown = int(after.indexOf(shown[1]));
    EXPECT_TRUE(after.mid(secondShown - 2, 2).contains(QStringLiteral("banana.png")));
    EXPECT_TRUE(after.mid(secondShown - 2, 2).contains(QStringLiteral("cherry.png")));
    // The filter still holds: "banana" has an a, "cherry" does not.
    EXPECT_TRUE(shownNames().contains(QStringLiteral("banana.png")));
    EXPECT_FALSE(shownNames().contains(QStringLiteral("cherry.png")));
    Q_UNUSED(all);
}

TEST_F(BrowserTest, RemovalSavesAndKeepsTheFilter)
{
    for (const char* name : {"one.png", "two.png", "three.png"})
        writeImage(content + QStringLiteral("/Watermarks/") + QString::fromLatin1(name));
    start();
    browser->searchTextChanged(QStringLiteral("t"));
    ASSERT_EQ(shownNames().size(), 2);
    // The index refers to the shown list, which holds two.png and three.png. Had it been taken
    // from the full list, it could have hit one.png and left two items shown.
    browser->removeItemsAtIndexes({0});
    EXPECT_EQ(allNames().size(), 2);
    EXPECT_EQ(shownNames().size(), 1);
    EXPECT_EQ(savedNames().size(), 2);
}

TEST_F(BrowserTest, HostCopiesTakeTheNextFreeName)
{
    start();
    HostFiles host;
    host.file = writeImage(root.filePath(QStringLiteral("host1/name.png")), 20, 10);
    auto first = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
    first->setDelegate(&host);
    first->setName(QStringLiteral("first"));
    auto second = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
    second->setDelegate(&host);
    second->setName(QStringLiteral("second"));
    browser->addImageObject(std::move(first));
    browser->addImageObject(std::move(second));
    EXPECT_TRUE(browser->importReferencedFileAtIndex(0));
    // A different folder but the same base name as the first file, so the second copy collides
    // with the first in the Aperture folder.
    host.file = writeImage(root.filePath(QStringLiteral("host2/name.png")), 20, 10);
    EXPECT_TRUE(browser->importReferencedFileAtIndex(1));
    const QString aperture = content + QStringLiteral("/Aperture/");
    EXPECT_EQ(browser->currentImageArray()[0]->imageFilename(), aperture + QStringLiteral("name.jpg"));
    // The number is padded with spaces to three places after the underscore, hence two spaces
    // before the 1.
    EXPECT_EQ(browser->currentImageArray()[1]->imageFilename(), aperture + QStringLiteral("name_  1.jpg"));
    EXPECT_EQ(browser->currentImageArray()[1]->imageType(), IFImageObject::IFImageTypeLibrary);
    // Real JPEG copies, listed in the saved list.
    const auto copy = imageio::ImageSource::createWithFile(aperture + QStringLiteral("name_  1.jpg"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->createImageAtIndex(0).width(), 20);
    EXPECT_EQ(savedNames(), (QStringList{"first", "second"}));
}

TEST_F(BrowserTest, HostImagesGetTheirFilesFromTheEditSessionByTag)
{
    start();
    EditSessionImages session;
    session.versionFolder = root.filePath(QStringLiteral("versions"));
    QDir().mkpath(session.versionFolder);
    session.records = {{writeImage(root.filePath(QStringLiteral("own/own.png")), 12, 9), {}},
                       {{}, writeImage(root.filePath(QStringLiteral("master/master.png")), 7, 5)}};
    // The list position and the tag differ on purpose: items 0 and 1 carry the tags -1 and 2,
    // which lie outside the two records, item 2 carries tag 0 and item 3 tag 1.
    for (qint64 tag : {-1, 2, 0, 1}) {
        auto item = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
        item->setDelegate(&session);
        item->setTag(tag);
        browser->addImageObject(std::move(item));
    }
    const QList<IFImageObject*>& shown = browser->currentImageArray();
    // Tags outside the session: no file, the item stays a host image, nothing is copied or dragged.
    for (int i : {0, 1}) {
        EXPECT_FALSE(browser->importReferencedFileAtIndex(i)) << i;
        EXPECT_TRUE(browser->fileForDragging(i).isEmpty()) << i;
        EXPECT_EQ(shown[i]->imageType(), IFImageObject::IFImageTypeHostImage) << i;
        EXPECT_EQ(shown[i]->imageTitle(), QStringLiteral("-")) << i;
    }
    // The target folder is not even created when the host gives no file.
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral("/Aperture")));
    // The user's own file is copied into the library; the item was named by it on the way.
    EXPECT_TRUE(browser->importReferencedFileAtIndex(2));
    EXPECT_EQ(shown[2]->imageFilename(), content + QStringLiteral("/Aperture/own.jpg"));
    EXPECT_EQ(shown[2]->name(), QStringLiteral("own.png"));
    // An image without a file of its own is dragged out as a new editable version.
    const QString dragged = browser->fileForDragging(3);
    // The 1 is the item's tag, not a running count of versions.
    EXPECT_EQ(dragged, session.versionFolder + QStringLiteral("/Version 1.png"));
    EXPECT_EQ(shown[3]->imageType(), IFImageObject::IFImageTypeHostFile);
    EXPECT_EQ(session.versionsToDelete, QStringList{dragged});
    // Four items are in the list, but only the one copied into the library is saved; the dragged
    // version and the two unresolved host images are left out.
    EXPECT_EQ(savedNames(), QStringList{QStringLiteral("own.png")});
}

TEST_F(BrowserTest, CopyFailuresWriteNothing)
{
    QStringList lines;
    // The lambda below captures nothing, so it reaches the local list through a static pointer,
    // which is set anew on each run.
    static QStringList* sink = nullptr;
    sink = &lines;
    foundation::setLogSink([](const QString& line) { *sink << line; });
    const QString folder = root.filePath(QStringLiteral("out"));
    EXPECT_TRUE(IFImageBrowser::copyImageToUniqueFile(root.filePath(QStringLiteral("missing.png")), QStringLiteral("m"),
                                                      QStringLiteral("jpg"), folder)
                    .isEmpty());
    QFile junk(root.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    // Here the file exists and has an image's extension but cannot be decoded, a later point of
    // failure than the missing file above.
    EXPECT_TRUE(IFImageBrowser::copyImageToUniqueFile(junk.fileName(), QStringLiteral("j"), QStringLiteral("jpg"), folder).isEmpty());
    // The sink is removed before the size check, because a failing ASSERT leaves the test at once
    // and the list the sink writes to would go with it.
    foundation::setLogSink(nullptr);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("copyImageAtPath: fileExistsAtPath:")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // The same three-place padding as in the copied names: 12 needs one space, where 1 needs two.
    EXPECT_EQ(IFImageBrowser::uniqueBaseName(QStringLiteral("n"), 12), QStringLiteral("n_ 12"));
}

TEST_F(BrowserTest, DragOutMakesTheHostFileAndSelectionSkipsHostImages)
{
    start();
    HostFiles host;
    auto item = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
    item->setDelegate(&host);
    browser->addImageObject(std::move(item));
    QMimeData data;
    appkit::ImageBrowserView& view = *browser->imageBrowserView();
    // Comparing with an optional that holds false demands a definite refusal; an empty optional
    // would not be equal.
    EXPECT_EQ(browser->imageBrowserWriteItems(view, {0}, data), std::optional<bool>(false));   // no file yet
    host.file = writeImage(root.filePath(QStringLiteral("h.png")));
    EXPECT_EQ(browser->imageBrowserWriteItems(view, {0}, data), std::optional<bool>(true));
    EXPECT_EQ(browser->currentImageArray()[0]->imageType(), IFImageObject::IFImageTypeHostFile);
    // The same QMimeData served the refused attempt, so the first URL being the host's file also
    // shows that the refusal left no URL ahead of it.
    EXPECT_EQ(data.urls().value(0).toLocalFile(), host.file);

    SelectionListener listener;
    browser->setDelegate(&listener);
    auto hostImage = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
    hostImage->setDelegate(&host);
    browser->addImageObject(std::move(hostImage));
    // Item 1 is still a host image without a resolved file, so selecting it must not notify the
    // listener. Item 0 became a host file through the drag above and does count.
    view.setSelectionIndexes({1});
    EXPECT_EQ(listener.changes, 0);
    view.setSelectionIndexes({0});
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(browser->selectedImageFilename(), host.file);
}

TEST_F(BrowserTest, EditInfoPanelTogglesAndEditsTheSelectedItem)
{
    writeImage(content + QStringLiteral("/Watermarks/only.png"));
    start();
    browser->imageBrowserView()->resize(300, 200);
    browser->imageBrowserView()->show();
    browser->imageBrowserView()->setSelectionIndexes({0});
    browser->openEditInfoWindow();
    EXPECT_TRUE(browser->isEditInfoWindowOpen());
    auto* name = browser->editInfoView()->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("only.png"));
    // Setting the text alone renames the item; no return key or closing of the panel is needed.
    name->setText(QStringLiteral("Signature"));
    EXPECT_EQ(browser->imagesArray()[0]->name(), QStringLiteral("Signature"));
    // The same call opens and closes the panel by turns, whereas editInfoCloseAction only has to
    // close it.
    browser->openEditInfoWindow();
    EXPECT_FALSE(browser->isEditInfoWindowOpen());
    browser->openEditInfoWindow();
    EXPECT_TRUE(browser->isEditInfoWindowOpen());
    browser->editInfoCloseAction();
    EXPECT_FALSE(browser->isEditInfoWindowOpen());
}

}  // namespace
