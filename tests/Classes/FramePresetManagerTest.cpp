#include <gtest/gtest.h>

#include "FramePresetManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "IFBorder.h"
#include "IFLayerImage.h"
#include "LogCapture.h"
#include "PresetContentFolder.h"
#include "PresetTestSupport.h"
#include "VorudOdazivKeys.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

using namespace presettest;

namespace {

const QString kName = QString::fromLatin1(FramePresetManager::kNameKey);
const QString kAttributes = QString::fromLatin1(FramePresetManager::kAttributesKey);

QVariantMap withTexture(const QString& file)
{
    return {{kBorders, QVariantList{QVariantMap{{kTexture, QVariantMap{{kFilename, file}}}}}}};
}

QVariantMap withWatermarkPicture(const QString& file)
{
    return {{kWatermarks, QVariantList{QVariantMap{{kWatermarkType, 0},
                                                  {kWatermarkImage, QVariantMap{{kFilename, file}}}}}}};
}

QString textureName(const FramePreset& preset)
{
    return preset.presetDictionary()->value(kBorders).toList().value(0).toMap().value(kTexture).toMap().value(kFilename).toString();
}

QStringList namesOf(const QList<std::shared_ptr<FramePreset>>& presets)
{
    QStringList names;
    for (const auto& preset : presets)
        names << preset->presetName();
    return names;
}

class FramePresetManagerTest : public ::testing::Test {
protected:
    QString listPath() const { return folders.root() + QStringLiteral("/BorderPresets.plist"); }
    std::unique_ptr<FramePresetManager> manager() { return std::make_unique<FramePresetManager>(folders.sizes(), listPath()); }
    // A package folder written by hand: a preset list and picture folders.
    QString package(const QVariantList& presets)
    {
        const QString path = folders.root() + QStringLiteral("/in.OVLPreset");
        QDir().mkpath(path);
        EXPECT_TRUE(foundation::writePropertyListFile(presets, path + QStringLiteral("/OrvellePresets.plist")));
        return path;
    }

    presettest::PrivateFolders folders;
    testsupport::LogCapture log;
};

TEST_F(FramePresetManagerTest, ListRoundTripsDropsNamelessEntriesAndUpgradesOldSizes)
{
    auto size = std::make_shared<Dimension>(640, 480, Dimension::Pixels);
    ASSERT_TRUE(folders.sizes().saveDimensionArray({size}));
    const auto known = folders.sizes().availableDimensions().first();
    const QVariantList list{
        QVariantMap{{kName, QStringLiteral("Old")}, {kAttributes, QVariantMap{{QString::fromLatin1(kIFAttributeOutputDimensions), known->dictionary()}}}},
        QVariantMap{{kAttributes, QVariantMap{{QStringLiteral("x"), 1}}}},
        QVariantMap{{kName, QStringLiteral("Bare")}},
    };
    ASSERT_TRUE(foundation::writePropertyListFile(list, listPath()));

    auto presets = manager();
    EXPECT_EQ(namesOf(presets->mutableFramePresetsArray()), QStringList({"Old", "Bare"}));
    EXPECT_EQ(presets->presetWithName(QStringLiteral("Old"))->presetDictionary(),
              QVariantMap({{QString::fromLatin1(kIFAttributeOutputDimensionID), known->dimensionID()}}));
    EXPECT_TRUE(log.captured().join(QString()).contains(QStringLiteral("Found old style Preset, update to DimensionID: ") + known->dimensionID()));
    EXPECT_FALSE(presets->presetWithName(QStringLiteral("Bare"))->presetDictionary().has_value());
    EXPECT_EQ(presets->presetWithName(QString()), nullptr);

    ASSERT_TRUE(presets->saveFramePresets());
    const QVariantList saved = foundation::readPropertyListFile(listPath()).toList();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].toMap(), QVariantMap({{kName, QStringLiteral("Bare")}}));
}

TEST_F(FramePresetManagerTest, SinglePresetFileHoldsNameTypeAndEmbeddedPictures)
{
    const QString texture = folders.home() + QStringLiteral("/Pictures/wood.png");
    ASSERT_TRUE(writeFile(texture, pngBytes()));
    ASSERT_TRUE(folders.addToContentLibrary({texture}));
    auto presets = manager();
    const FramePreset preset(QStringLiteral("Wood"), withTexture(texture));
    ASSERT_TRUE(presets->exportPreset(preset, folders.root() + QStringLiteral("/one")));
    const QVariantMap file = foundation::readPropertyListFile(folders.root() + QStringLiteral("/one.OVLPreset")).toMap();
    EXPECT_EQ(file.keys(), QStringList({"Attributes", "Name", "PresetType"}));
    EXPECT_EQ(file.value(kName).toString(), QStringLiteral("Wood"));
    EXPECT_EQ(file.value(QStringLiteral("PresetType")).toString(), QStringLiteral("BorderPreset"));
    const QVariantMap image = file.value(kAttributes).toMap().value(kBorders).toList().value(0).toMap().value(kTexture).toMap();
    EXPECT_EQ(image.value(QString::fromLatin1(FramePreset::kLayerImageData)).toByteArray(), readFile(texture));
    EXPECT_FALSE(presets->exportPreset(preset, QString()));
}

TEST_F(FramePresetManagerTest, PackageCarriesPicturesAndListsAndImportsIntoAnotherInstallation)
{
    const QString texture = folders.home() + QStringLiteral("/Pictures/wood.png");
    const QString mark = folders.content() + QStringLiteral("/Watermarks/logo.png");
    ASSERT_TRUE(writeFile(texture, pngBytes(3, 3)));
    ASSERT_TRUE(folders.addToContentLibrary({texture}));
    ASSERT_TRUE(writeFile(mark, pngBytes(2, 2)));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Watermarks/extra.png"), pngBytes(1, 1)));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Watermarks/Upper.PNG"), pngBytes(1, 1)));
    ASSERT_TRUE(writeFile(folders.productFolder() + QStringLiteral("/IPTCPresets.plist"), "<plist/>"));
    auto size = std::make_shared<Dimension>(900, 600, Dimension::Pixels);
    ASSERT_TRUE(folders.sizes().saveDimensionArray({size}));
    const QString sizeID = folders.sizes().availableDimensions().first()->dimensionID();

    auto presets = manager();
    QVariantMap first = withTexture(texture);
    first.insert(QString::fromLatin1(kIFAttributeOutputDimensionID), sizeID);
    presets->mutableFramePresetsArray() << std::make_shared<FramePreset>(QStringLiteral("A"), first)
                                        << std::make_shared<FramePreset>(QStringLiteral("B"), withWatermarkPicture(mark));
    ASSERT_TRUE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/out.OVLPresets")));
    const QString written = folders.root() + QStringLiteral("/out.OVLPresets.OVLPreset");
    EXPECT_EQ(treeOf(written), QStringList({"DimensionPresets.plist", "IPTCPresets.plist", "OrvellePresets.plist", "Textures", "Textures/wood.png", "Watermarks",
                                            "Watermarks/extra.png", "Watermarks/logo.png"}));
    // No temporary folder is left beside it.
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("out")),
              QStringList({"out.OVLPresets.OVLPreset"}));

    // Another installation: a fresh home without the pictures or the size.
    presettest::PrivateFolders other;
    FramePresetManager receiving(other.sizes(), other.root() + QStringLiteral("/BorderPresets.plist"));
    QString error;
    ASSERT_TRUE(receiving.importPresetsFromURL(written, FramePresetManager::ImportAppend, &error));
    EXPECT_EQ(readFile(other.content() + QStringLiteral("/Textures/wood.png")), readFile(texture));
    EXPECT_EQ(readFile(other.content() + QStringLiteral("/Watermarks/logo.png")), readFile(mark));
    ASSERT_EQ(namesOf(receiving.mutableFramePresetsArray()), QStringList({"A", "B"}));
    EXPECT_EQ(textureName(*receiving.presetWithName(QStringLiteral("A"))),
              QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/wood.png"));
    // The imported size was saved at once: a store reading its file again finds the preset's size.
    const QString importedID = receiving.presetWithName(QStringLiteral("A"))->presetDictionary()->value(QString::fromLatin1(kIFAttributeOutputDimensionID)).toString();
    ASSERT_FALSE(importedID.isEmpty());
    IFDimensionManager reread(other.sizeListPath(), other.noFactoryList());
    const auto importedSize = reread.dimensionWithDimensionID(importedID);
    ASSERT_NE(importedSize, nullptr);
    EXPECT_EQ(importedSize->width(), 900);
    EXPECT_EQ(importedSize->height(), 600);
    EXPECT_EQ(namesOf(FramePresetManager(other.sizes(), other.root() + QStringLiteral("/BorderPresets.plist")).mutableFramePresetsArray()),
              QStringList({"A", "B"}));
}

// A stored preset may name any file (hand-edited, or older than these rules): an export embeds only
// pictures from the content folder or ones the user added to its library, and counts the rest.
TEST_F(FramePresetManagerTest, SinglePresetFileEmbedsOnlyPicturesFromTheContentFolderOrTheUsersLibrary)
{
    const QByteArray picture = pngBytes(3, 2);
    const QByteArray secret("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const QString added = folders.home() + QStringLiteral("/Pictures/added.png");
    const QString stray = folders.home() + QStringLiteral("/Pictures/stray.png");
    const QString key = folders.home() + QStringLiteral("/.ssh/id_rsa");
    const QString addedKey = folders.home() + QStringLiteral("/.ssh/id_ed25519");
    ASSERT_TRUE(writeFile(added, picture));
    ASSERT_TRUE(writeFile(stray, picture));
    ASSERT_TRUE(writeFile(key, secret));
    ASSERT_TRUE(writeFile(addedKey, secret));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Textures/wood.png"), picture));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Textures/key.png"), secret));
    ASSERT_TRUE(QFile::link(stray, folders.content() + QStringLiteral("/Textures/link.png")));
    ASSERT_TRUE(folders.addToContentLibrary({added, addedKey}));

    const struct {
        const char* name;
        QString file;
        QByteArray embedded;  // empty: nothing travels
        bool leftOut;
    } cases[] = {
        {"picture in the content folder", folders.content() + QStringLiteral("/Textures/wood.png"), picture, false},
        {"picture the user added", added, picture, false},
        {"picture from elsewhere", stray, {}, true},
        {"private key", key, {}, true},
        {"private key in the user's library", addedKey, {}, true},
        {"no picture in the content folder", folders.content() + QStringLiteral("/Textures/key.png"), {}, true},
        {"link out of the content folder", folders.content() + QStringLiteral("/Textures/link.png"), {}, true},
        {"missing file", folders.content() + QStringLiteral("/Textures/gone.png"), {}, false},
    };
    auto presets = manager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The file as a texture and as an image watermark: both are read alike.
        QVariantMap dictionary = withTexture(c.file);
        dictionary.insert(kWatermarks, withWatermarkPicture(c.file).value(kWatermarks));
        const FramePreset preset(QStringLiteral("P"), dictionary);
        int leftOut = -1;
        const QString target = folders.root() + QStringLiteral("/single.OVLPreset");
        QFile::remove(target);
        ASSERT_TRUE(presets->exportPreset(preset, target, &leftOut));
        const QByteArray written = readFile(target);
        EXPECT_FALSE(written.contains("PRIVATE KEY") || written.contains(secret.toBase64().left(24)));
        const QVariantMap attributes = foundation::readPropertyListFile(target).toMap().value(kAttributes).toMap();
        const QVariantMap texture = attributes.value(kBorders).toList().value(0).toMap().value(kTexture).toMap();
        const QVariantMap mark = attributes.value(kWatermarks).toList().value(0).toMap().value(kWatermarkImage).toMap();
        EXPECT_EQ(texture.value(kImageData).toByteArray(), c.embedded);
        EXPECT_EQ(mark.value(kImageData).toByteArray(), c.embedded);
        EXPECT_EQ(leftOut, c.leftOut ? 2 : 0);
        EXPECT_EQ(log.captured().filter(QStringLiteral("Left out of the preset export: ")).size(), c.leftOut ? 2 : 0)
            << log.captured().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(log.captured().filter(QStringLiteral("2 files named by the presets were left out of the export")).size(),
                  c.leftOut ? 1 : 0);
    }
}

TEST_F(FramePresetManagerTest, PackageCopiesOnlyPicturesFromTheContentFolderOrTheUsersLibrary)
{
    const QString key = folders.home() + QStringLiteral("/.ssh/id_rsa");
    const QString stray = folders.home() + QStringLiteral("/Pictures/stray.png");
    ASSERT_TRUE(writeFile(key, "secret"));
    ASSERT_TRUE(writeFile(stray, pngBytes()));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Textures/wood.png"), pngBytes()));
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Watermarks/logo.png"), pngBytes()));
    // The package takes every picture of the content folder's watermarks: a file there that is no
    // picture stays behind too.
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Watermarks/broken.png"), "not a picture"));
    auto presets = manager();
    presets->mutableFramePresetsArray() << std::make_shared<FramePreset>(QStringLiteral("Key"), withTexture(key))
                                        << std::make_shared<FramePreset>(QStringLiteral("Stray"), withWatermarkPicture(stray))
                                        << std::make_shared<FramePreset>(
                                               QStringLiteral("Wood"), withTexture(folders.content() + QStringLiteral("/Textures/wood.png")));
    int leftOut = -1;
    ASSERT_TRUE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/out"), &leftOut));
    EXPECT_EQ(treeOf(folders.root() + QStringLiteral("/out.OVLPreset")).filter(QStringLiteral("/")),
              QStringList({"Textures/wood.png", "Watermarks/logo.png"}));
    EXPECT_EQ(leftOut, 3);
    EXPECT_EQ(log.captured().filter(QStringLiteral("3 files named by the presets were left out of the export")).size(), 1);
}

TEST_F(FramePresetManagerTest, PackageWithoutWatermarkPicturesHasNoWatermarksFolder)
{
    ASSERT_TRUE(writeFile(folders.content() + QStringLiteral("/Watermarks/logo.png"), pngBytes()));
    ASSERT_TRUE(writeFile(folders.productFolder() + QStringLiteral("/WatermarkPresets.plist"), "<plist/>"));
    auto presets = manager();
    presets->mutableFramePresetsArray() << std::make_shared<FramePreset>(QStringLiteral("Plain"), QVariantMap());
    ASSERT_TRUE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/p.OVLPreset")));
    EXPECT_EQ(treeOf(folders.root() + QStringLiteral("/p.OVLPreset")), QStringList({"OrvellePresets.plist", "WatermarkPresets.plist"}));
}

TEST_F(FramePresetManagerTest, ExportFailureIsReportedAndNothingIsReplaced)
{
    auto presets = manager();
    EXPECT_FALSE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/missing/folder/p")));
    EXPECT_TRUE(log.captured().join(QString()).contains(QStringLiteral("Failed to save presets: ")));
    // An existing package keeps its contents; the new one takes the next free name.
    ASSERT_TRUE(writeFile(folders.root() + QStringLiteral("/p.OVLPreset/keep.txt"), "mine"));
    ASSERT_TRUE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/p.OVLPreset")));
    EXPECT_EQ(treeOf(folders.root() + QStringLiteral("/p.OVLPreset")), QStringList({"keep.txt"}));
    EXPECT_TRUE(QFileInfo::exists(folders.root() + QStringLiteral("/p (1).OVLPreset/OrvellePresets.plist")));
}

TEST_F(FramePresetManagerTest, ImportingTwiceWithAppendAddsNothing)
{
    const QString path = package({QVariantMap{{kName, QStringLiteral("A")}, {kAttributes, QVariantMap()}},
                                  QVariantMap{{kName, QStringLiteral("B")}, {kAttributes, QVariantMap()}}});
    auto presets = manager();
    int changes = 0;
    const auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kFramePresetsChangeNotification), presets.get(), [&](const foundation::Notification&) { ++changes; });
    ASSERT_TRUE(presets->importPresetsFromURL(path, FramePresetManager::ImportAppend));
    log.clear();
    ASSERT_TRUE(presets->importPresetsFromURL(path, FramePresetManager::ImportAppend));
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(namesOf(presets->mutableFramePresetsArray()), QStringList({"A", "B"}));
    EXPECT_EQ(log.captured().filter(QStringLiteral("Skip duplicate presetNamed: ")).size(), 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(FramePresetManagerTest, ReplaceKeepsFirstOfTwoSameNamedPresets)
{
    auto presets = manager();
    presets->mutableFramePresetsArray() << std::make_shared<FramePreset>(QStringLiteral("Mine"), QVariantMap());
    const QString path = package({QVariantMap{{kName, QStringLiteral("Twin")}, {kAttributes, QVariantMap{{QStringLiteral("n"), 1}}}},
                                  QVariantMap{{kName, QStringLiteral("Twin")}, {kAttributes, QVariantMap{{QStringLiteral("n"), 2}}}}});
    ASSERT_TRUE(presets->importPresetsFromURL(path, FramePresetManager::ImportReplace));
    ASSERT_EQ(namesOf(presets->mutableFramePresetsArray()), QStringList({"Twin"}));
    EXPECT_EQ(presets->presetWithName(QStringLiteral("Twin"))->presetDictionary()->value(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(namesOf(presets->presetsWithContentsOfURL()), QStringList({"Twin"}));
}

TEST_F(FramePresetManagerTest, ExistingContentPictureIsNotReplacedByImport)
{
    const QString existing = folders.content() + QStringLiteral("/Textures/wood.png");
    ASSERT_TRUE(writeFile(existing, pngBytes(6, 6, qRgb(9, 9, 9))));
    const QByteArray before = readFile(existing);
    const QString path = package({QVariantMap{{kName, QStringLiteral("W")}, {kAttributes, withTexture(QStringLiteral("~/Textures/wood.png"))}}});
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Textures/wood.png"), pngBytes()));
    auto presets = manager();
    ASSERT_TRUE(presets->importPresetsFromURL(path, FramePresetManager::ImportAppend));
    EXPECT_EQ(readFile(existing), before);
    EXPECT_EQ(textureName(*presets->presetWithName(QStringLiteral("W"))),
              QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/wood.png"));
}

TEST_F(FramePresetManagerTest, ImageWalkTakesOnlyRecognisedRegularFilesWithoutFollowingLinks)
{
    const QString folder = folders.root() + QStringLiteral("/walk");
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/a.png"), "x"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/deep/b.tif"), "x"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/C.PNG"), "x"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/d.gif"), "x"));
    ASSERT_TRUE(writeFile(folders.root() + QStringLiteral("/elsewhere/e.png"), "x"));
    ASSERT_TRUE(QFile::link(folders.root() + QStringLiteral("/elsewhere"), folder + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(folders.root() + QStringLiteral("/elsewhere/e.png"), folder + QStringLiteral("/f.png")));
    const PresetImageStore given{PresetImagePath::presetImagePathWithFilename(QStringLiteral("/kept.png"), QStringLiteral("Watermarks"))};
    const PresetImageStore found = FramePresetManager::addImagesFromURL(folder, given, QStringLiteral("Watermarks"));
    QStringList paths;
    for (const auto& record : found)
        paths << record.fullPath();
    paths.sort();
    EXPECT_EQ(paths, QStringList({"/kept.png", folder + "/a.png", folder + "/deep/b.tif"}));
}

// Hostile packages: links in and out, devices, non-pictures, oversize pictures, hidden and climbing
// names, and a preset pointing at a key file. Nothing lands outside the content folder, nothing
// but real pictures lands inside it, and no imported preset names a file outside it.
TEST_F(FramePresetManagerTest, HostilePackageIsRefusedPieceByPiece)
{
    const QString outside = folders.root() + QStringLiteral("/outside");
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/secret.png"), pngBytes()));
    ASSERT_TRUE(writeFile(folders.home() + QStringLiteral("/.ssh/id_rsa"), "secret"));
    const QString path = package({
        QVariantMap{{kName, QStringLiteral("Key")}, {kAttributes, withTexture(QStringLiteral("~/.ssh/id_rsa"))}},
        QVariantMap{{kName, QStringLiteral("Abs")}, {kAttributes, withWatermarkPicture(QStringLiteral("/etc/passwd"))}},
        QVariantMap{{kName, QStringLiteral("Climb")}, {kAttributes, withTexture(QStringLiteral("~/Library/Application Support/Orvelle/Content/../../../../.ssh/id_rsa.png"))}},
        QVariantMap{{kName, QStringLiteral("Fine")}, {kAttributes, withTexture(QStringLiteral("~/Textures/ok.png"))}},
    });
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Textures/ok.png"), pngBytes()));
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Textures/script.png"), "#!/bin/sh\n"));
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Textures/.hidden.png"), pngBytes()));
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Textures/nested/deep.png"), pngBytes()));
    ASSERT_TRUE(writeFile(path + QStringLiteral("/.Hidden/x.png"), pngBytes()));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.png"), path + QStringLiteral("/Textures/in.png")));
    ASSERT_TRUE(QFile::link(outside, path + QStringLiteral("/Linked")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path + QStringLiteral("/Textures/pipe.png")).constData(), 0600), 0);
    // A content subfolder that is a link out is never written through.
    QDir().mkpath(folders.content());
    ASSERT_TRUE(QFile::link(outside, folders.content() + QStringLiteral("/Watermarks")));
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Watermarks/w.png"), pngBytes()));
    const QStringList outsideBefore = treeOf(outside);

    auto presets = manager();
    QString error;
    EXPECT_FALSE(presets->importPresetsFromURL(path, FramePresetManager::ImportAppend, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(presets->mutableFramePresetsArray().isEmpty());
    EXPECT_EQ(treeOf(outside), outsideBefore);

    // Without the hostile content folder the rest imports, and only the real picture lands.
    QFile::remove(folders.content() + QStringLiteral("/Watermarks"));
    ASSERT_TRUE(presets->importPresetsFromURL(path, FramePresetManager::ImportAppend, &error));
    EXPECT_EQ(treeOf(folders.content()), QStringList({"Textures", "Textures/ok.png", "Watermarks", "Watermarks/w.png"}));
    EXPECT_EQ(treeOf(outside), outsideBefore);
    EXPECT_EQ(readFile(folders.home() + QStringLiteral("/.ssh/id_rsa")), QByteArray("secret"));
    for (const QString& name : {QStringLiteral("Key"), QStringLiteral("Climb")})
        EXPECT_EQ(textureName(*presets->presetWithName(name)), QString()) << name.toStdString();
    EXPECT_FALSE(presets->presetWithName(QStringLiteral("Abs"))->presetDictionary()->value(kWatermarks).toList().value(0).toMap()
                     .value(kWatermarkImage).toMap().contains(kFilename));
    EXPECT_EQ(textureName(*presets->presetWithName(QStringLiteral("Fine"))),
              QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/ok.png"));

    // Exporting the imported presets again carries no file from outside the content folder.
    ASSERT_TRUE(presets->exportAllPresetsToURL(folders.root() + QStringLiteral("/again")));
    EXPECT_EQ(treeOf(folders.root() + QStringLiteral("/again.OVLPreset")).filter(QStringLiteral("/")),
              QStringList({"Textures/ok.png"}));
}

}  // namespace
