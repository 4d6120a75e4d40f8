/*
 * Checks an image item made from a dictionary or a file path: how it finds its file, what it is
 * called, what it writes back and the preview it makes. Each test gets a temporary folder that
 * stands in as the product folder through XDG_DATA_HOME, and the lines the code logs are gathered
 * in g_log. The fixture sets the variable before it asks for the content folder, because that path
 * is derived from it, and puts the environment and the log sink back afterwards.
 */
#include "IFImageObject.h"

#include "AttributeTableChecks.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

// The sink is a plain function with no object to write to, so the lines go to a variable of the
// file. SetUp empties it, which keeps tests apart.
QStringList g_log;
void captureLog(const QString& line)
{
    g_log << line;
}

// A product folder of its own (XDG_DATA_HOME) with an empty content folder.
class ContentFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        // An unset variable and an empty one both read as an empty array. The flag keeps them
        // apart, so that TearDown can unset the variable or restore it as it was.
        m_hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        content = IFImageObject::contentFolder();
        // Creates the content folder along with Watermarks. Saving an image does not create
        // folders, so tests that write there rely on this.
        QDir().mkpath(content + QStringLiteral("/Watermarks"));
        g_log.clear();
        foundation::setLogSink(captureLog);
    }
    void TearDown() override
    {
        // Without this, lines logged after the test would still be added to g_log.
        foundation::setLogSink(nullptr);
        if (m_hadValue)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // Writes a plain opaque PNG and returns the path it was given, so a call can stand where a
    // file name is needed. A failed save is reported here and not as a puzzling failure later.
    QString writeImage(const QString& path, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Deleted with everything in it when the fixture goes. Each test has its own fixture, so files
    // of one are not seen by another.
    QTemporaryDir root;
    QString content;

private:
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(ContentFolderTest, ContentFolderIsInTheProductFolder)
{
    EXPECT_EQ(content, root.path() + QStringLiteral("/Orvelle/Content"));
}

TEST_F(ContentFolderTest, TableDrivesTheItemDictionary)
{
    // The shared check is given two things: how to make a bare item, and how to fill it with
    // values that differ from it. The file is really written, so the item has an existing image to
    // point to.
    attributetable::Subject<IFImageObject> subject;
    subject.make = [] { return std::make_unique<IFImageObject>(IFImageObject::IFImageTypeNone); };
    subject.change = [this](IFImageObject& o) {
        o.setImageType(IFImageObject::IFImageTypeLibrary);
        o.setLayerCategory(QStringLiteral("Texture"));
        o.setName(QStringLiteral("Paper"));
        o.setGroup(QStringLiteral("Grain"));
        o.setImageFilename(writeImage(root.filePath(QStringLiteral("paper.png")), 4, 4));
    };
    attributetable::expectTableDrivesAttributes(IFImageObject::attributeTable(), subject);
}

TEST_F(ContentFolderTest, DictionaryDefaultsAndRelativeFiles)
{
    // The file is written before the item is made, since a missing one would be logged and the log
    // is expected to stay empty.
    const QString file = writeImage(content + QStringLiteral("/Watermarks/logo.png"), 8, 8);
    const auto item = IFImageObject::makeWithDictionary({{kIFImageObjectFilename, QStringLiteral("Watermarks/logo.png")}});
    EXPECT_EQ(item->imageType(), 0);
    EXPECT_EQ(item->layerCategory(), QStringLiteral("Image"));
    EXPECT_TRUE(item->name().isEmpty());
    // The relative name is resolved against the content folder and comes back in canonical form,
    // with symbolic links resolved. The temporary folder may itself lie behind a link, so the
    // expected path is made canonical too.
    EXPECT_EQ(item->imageFilename(), QFileInfo(file).canonicalFilePath());
    EXPECT_TRUE(g_log.isEmpty());
    // No name: the title is "-" and the description the file's path.
    EXPECT_EQ(item->imageTitle(), QStringLiteral("-"));
    EXPECT_EQ(item->description(), item->storedFilename());
    // Only what the item has is written.
    const QVariantMap written = item->propertiesDictionary();
    EXPECT_FALSE(written.contains(QString::fromLatin1(kIFImageObjectName)));
    EXPECT_FALSE(written.contains(QString::fromLatin1(kIFImageObjectGroup)));
    EXPECT_EQ(written.value(QString::fromLatin1(kIFImageObjectImageType)).toLongLong(), 0);
}

TEST_F(ContentFolderTest, MissingFilesAreLoggedAndKept)
{
    const auto item = IFImageObject::makeWithDictionary(
        {{kIFImageObjectFilename, QStringLiteral("/nowhere/gone.png")}, {kIFImageObjectName, QStringLiteral("Gone")}});
    // The stored name stays although there is no such file; only imageFilename, which looks at the
    // disk, is empty.
    EXPECT_EQ(item->storedFilename(), QStringLiteral("/nowhere/gone.png"));
    EXPECT_TRUE(item->imageFilename().isEmpty());
    EXPECT_EQ(g_log, QStringList{QStringLiteral("IFImageBrowser: Image not found at path: '/nowhere/gone.png'")});
    EXPECT_TRUE(item->previewImage().isNull());
}

TEST_F(ContentFolderTest, RelativeEntriesNeverLeaveTheContentFolder)
{
    writeImage(root.filePath(QStringLiteral("outside.png")), 4, 4);
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
    writeImage(root.filePath(QStringLiteral("elsewhere/x.png")), 4, 4);
    // The link lies in the content folder but leads to a folder outside it, so its path has no
    // ".." to give it away.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere")), content + QStringLiteral("/Linked")));
    // The content folder is two levels below root, so "../../outside.png" is root/outside.png.
    // From Watermarks it takes three steps up. All three targets exist, so the refusal cannot come
    // from a missing file.
    for (const QString& hostile : {QStringLiteral("../../outside.png"), QStringLiteral("Watermarks/../../../outside.png"),
                                   QStringLiteral("Linked/x.png")}) {
        g_log.clear();
        const auto item = IFImageObject::makeWithDictionary({{kIFImageObjectFilename, hostile}});
        // Unlike a missing file, a refused path is not even stored.
        EXPECT_TRUE(item->storedFilename().isEmpty()) << hostile.toStdString();
        EXPECT_TRUE(item->imageFilename().isEmpty()) << hostile.toStdString();
        // Stops here when nothing was logged, because last() must not be called on an empty list.
        ASSERT_FALSE(g_log.isEmpty()) << hostile.toStdString();
        EXPECT_TRUE(g_log.last().contains(QStringLiteral("Refused path outside the content folder"))) << hostile.toStdString();
    }
}

TEST_F(ContentFolderTest, FilenameFollowsTheFileOnDisk)
{
    const QString path = writeImage(root.filePath(QStringLiteral("photo.png")), 4, 4);
    const auto item = IFImageObject::makeWithFilename(path);
    EXPECT_EQ(item->imageType(), IFImageObject::IFImageTypeLibrary);
    EXPECT_EQ(item->name(), QStringLiteral("photo.png"));
    EXPECT_EQ(item->imageTitle(), QStringLiteral("photo.png"));
    EXPECT_EQ(item->imageFilename(), path);
    // The file is looked for at each call: removing it empties the result, and writing it again
    // brings the path back without touching the item.
    QFile::remove(path);
    EXPECT_TRUE(item->imageFilename().isEmpty());
    writeImage(path, 4, 4);
    EXPECT_EQ(item->imageFilename(), path);
    // A name stays when the file changes; an unnamed item takes the new file's name.
    item->setImageFilename(root.filePath(QStringLiteral("other.png")));
    EXPECT_EQ(item->name(), QStringLiteral("photo.png"));
    IFImageObject unnamed(IFImageObject::IFImageTypeHostImage);
    // No other.png was written, so the name is taken from the path alone.
    unnamed.setImageFilename(root.filePath(QStringLiteral("other.png")));
    EXPECT_EQ(unnamed.name(), QStringLiteral("other.png"));
}

TEST_F(ContentFolderTest, PreviewsAre250PointsWide)
{
    struct Case {
        int w, h;
        QSize expected;
    };
    // The width becomes 250 and the height follows: 600 * 250 / 300 = 500. The 100 by 50 picture
    // is enlarged by 2.5, so small images are not left at their own size. The width also goes into
    // the file name, which keeps the three files apart.
    for (const Case& c : {Case{1000, 500, QSize(250, 125)}, Case{300, 600, QSize(250, 500)}, Case{100, 50, QSize(250, 125)}}) {
        const auto item = IFImageObject::makeWithFilename(writeImage(root.filePath(QStringLiteral("p%1.png").arg(c.w)), c.w, c.h));
        const QImage preview = item->previewImage();
        EXPECT_EQ(preview.size(), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(preview.pixelColor(125, c.expected.height() / 2), QColor(Qt::darkCyan));
        // Made once.
        EXPECT_EQ(item->previewImage().cacheKey(), preview.cacheKey());
    }
}

TEST_F(ContentFolderTest, IdentifiersAreDistinctAndStable)
{
    // The items stay alive together, so distinct identifiers are asked of objects that exist at
    // the same time. The set drops duplicates, and only 20 different ones give a size of 20.
    std::vector<std::unique_ptr<IFImageObject>> items;
    std::set<QString> uids;
    for (int i = 0; i < 20; ++i) {
        items.push_back(std::make_unique<IFImageObject>(IFImageObject::IFImageTypeLibrary));
        uids.insert(items.back()->imageUID());
    }
    EXPECT_EQ(uids.size(), 20u);
    EXPECT_EQ(items[3]->imageUID(), items[3]->imageUID());
}

}  // namespace
