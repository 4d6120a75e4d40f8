/*
 * Checks that frame presets survive being packed for transport and unpacked again, with their
 * pictures, watermarks and output size. Two outgoing conversions are covered, one that embeds
 * picture bytes in the dictionary and one that gathers pictures in a shared store, plus the
 * extraction that writes embedded bytes into the content folder and rewrites the names. Small
 * helpers build preset dictionaries and dig pictures out of the results. The tests then compare
 * names, bytes and the resulting file tree inside the fixture's private folders, so a conversion
 * is judged by what it returns and by what it leaves on disk.
 */
#include <gtest/gtest.h>

#include "FramePreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "IFBorder.h"
#include "IFLayerImage.h"
#include "IFUserDefaults.h"
#include "IFWatermark.h"
#include "LogCapture.h"
#include "PresetContentFolder.h"
#include "PresetTestSupport.h"
#include "VorudOdazivKeys.h"
#include "imageio/ImageSource.h"

using namespace presettest;

namespace {


QVariantMap textureBorder(const QVariantMap& texture)
{
    return {{QStringLiteral("BorderWidth"), 12.0}, {kTexture, texture}};
}

// The type defaults to the picture kind. The text watermark test passes 1 instead, with the same
// picture dictionary, to show that the type alone decides whether the picture is processed.
QVariantMap imageWatermark(const QVariantMap& image, qint64 type = IFWatermark::ImageWatermark)
{
    return {{kWatermarkType, type}, {kWatermarkImage, image}};
}

// Both array keys are present even when the lists are empty, so a test that needs them absent has
// to build its own map.
QVariantMap presetWith(const QVariantList& borders, const QVariantList& watermarks = {})
{
    return {{QStringLiteral("kIFAttributeTextObjects"), QVariantList{QVariantMap{{QStringLiteral("Text"), QStringLiteral("kept")}}}},
            {kBorders, borders},
            {kWatermarks, watermarks}};
}

// A missing key or an index past the end gives an empty map instead of a crash, because value()
// falls back to a default at each step. A wrong result therefore shows up as a failed comparison
// in the test.
QVariantMap textureOf(const QVariantMap& dictionary, int index = 0)
{
    return dictionary.value(kBorders).toList().value(index).toMap().value(kTexture).toMap();
}

QVariantMap watermarkImageOf(const QVariantMap& dictionary, int index = 0)
{
    return dictionary.value(kWatermarks).toList().value(index).toMap().value(kWatermarkImage).toMap();
}

// GoogleTest constructs a new fixture for each test, so folders and captured log lines do not
// carry over from one test to the next.
class FramePresetTest : public ::testing::Test {
protected:
    presettest::PrivateFolders folders;
    testsupport::LogCapture log;
};

TEST_F(FramePresetTest, PresetWithoutPicturesComesOutOfBothConversionsWithEmptyArrays)
{
    // The input has neither a border nor a watermark key. Both directions must add them as empty
    // lists and pass the unrelated entry through.
    const FramePreset preset(QStringLiteral("Plain"), QVariantMap{{QStringLiteral("Other"), 3}});
    const QVariantMap portable = preset.consolidatedPresetDictionary(folders.sizes());
    const QVariantMap stored = FramePreset::extractPresetDictionary(QVariantMap{{QStringLiteral("Other"), 3}}, folders.sizes());
    for (const QVariantMap& result : {portable, stored}) {
        // The type is checked separately because toList() on an absent value also yields an empty
        // list, so isEmpty() alone would pass with the key missing.
        EXPECT_EQ(result.value(kBorders).typeId(), QMetaType::QVariantList);
        EXPECT_TRUE(result.value(kBorders).toList().isEmpty());
        EXPECT_EQ(result.value(kWatermarks).typeId(), QMetaType::QVariantList);
        EXPECT_TRUE(result.value(kWatermarks).toList().isEmpty());
        EXPECT_EQ(result.value(QStringLiteral("Other")).toInt(), 3);
    }
}

TEST_F(FramePresetTest, SingleFileFormEmbedsReadablePicturesWithAbbreviatedNames)
{
    const QString texture = folders.home() + QStringLiteral("/Pictures/wood.png");
    const QString mark = folders.home() + QStringLiteral("/Pictures/logo.png");
    ASSERT_TRUE(writeFile(texture, pngBytes(5, 5)));
    ASSERT_TRUE(writeFile(mark, pngBytes(2, 2)));
    // Pictures from outside the content folder travel when the user added them to its library.
    ASSERT_TRUE(folders.addToContentLibrary({texture, mark}));
    const QString missing = folders.home() + QStringLiteral("/Pictures/gone.png");
    // Three borders cover a readable texture, a missing one and no texture at all. The two
    // watermarks cover a readable picture, named with a tilde to show that the name is expanded
    // before reading, and a missing one.
    const FramePreset preset(QStringLiteral("P"),
                             presetWith({textureBorder({{kFilename, texture}, {QStringLiteral("LayerEV"), 1.5}}),
                                         textureBorder({{kFilename, missing}}), QVariantMap{{QStringLiteral("BorderWidth"), 3.0}}},
                                        {imageWatermark({{kFilename, QStringLiteral("~/Pictures/logo.png")}}),
                                         imageWatermark({{kFilename, missing}})}));
    const QVariantMap portable = preset.consolidatedPresetDictionary(folders.sizes());

    EXPECT_EQ(textureOf(portable, 0).value(kFilename).toString(), QStringLiteral("~/Pictures/wood.png"));
    // The embedded bytes are the file's own, not a re-encoded picture.
    EXPECT_EQ(textureOf(portable, 0).value(kImageData).toByteArray(), readFile(texture));
    EXPECT_EQ(textureOf(portable, 0).value(QStringLiteral("LayerEV")).toDouble(), 1.5);
    // An unreadable texture goes out under its abbreviated name without bytes ...
    EXPECT_EQ(textureOf(portable, 1).value(kFilename).toString(), QStringLiteral("~/Pictures/gone.png"));
    EXPECT_FALSE(textureOf(portable, 1).contains(kImageData));
    // Compared as a whole map, so a border without a texture must not gain an empty texture entry.
    EXPECT_EQ(portable.value(kBorders).toList().value(2).toMap(), QVariantMap({{QStringLiteral("BorderWidth"), 3.0}}));
    EXPECT_EQ(watermarkImageOf(portable, 0).value(kFilename).toString(), QStringLiteral("~/Pictures/logo.png"));
    EXPECT_EQ(watermarkImageOf(portable, 0).value(kImageData).toByteArray(), readFile(mark));
    // ... an unreadable watermark picture unchanged.
    EXPECT_EQ(watermarkImageOf(portable, 1), QVariantMap({{kFilename, missing}}));
    // A picture that can't be read is an ordinary outcome here and must not produce a log line.
    EXPECT_TRUE(log.captured().isEmpty());
    // The preset itself is not changed.
    EXPECT_EQ(textureOf(*preset.presetDictionary(), 0).value(kFilename).toString(), texture);
}

TEST_F(FramePresetTest, FileStoreHoldsEachPictureOnceAndPresetsNameThemInPackageForm)
{
    const QString texture = folders.home() + QStringLiteral("/Pictures/wood.png");
    const QString mark = folders.content() + QStringLiteral("/Watermarks/logo.png");
    // The same texture is named with a tilde here and by its full path in the second preset. Both
    // spellings must end up as one store entry.
    const FramePreset first(QStringLiteral("A"), presetWith({textureBorder({{kFilename, QStringLiteral("~/Pictures/wood.png")}})},
                                                            {imageWatermark({{kFilename, mark}})}));
    // Two borders share one texture, which tests for duplicates within a single preset as well as
    // between presets.
    const FramePreset second(QStringLiteral("B"), presetWith({textureBorder({{kFilename, texture}}), textureBorder({{kFilename, texture}})}));

    PresetImageStore store;
    const QVariantMap portable = first.consolidatePresetWithFileStore(&store, folders.sizes());
    // Converting the same preset again must add nothing. The three calls name pictures six times
    // in total (2 + 2 + 2), yet the store ends with two entries.
    first.consolidatePresetWithFileStore(&store, folders.sizes());
    second.consolidatePresetWithFileStore(&store, folders.sizes());

    EXPECT_EQ(store.size(), 2);
    EXPECT_TRUE(store.contains(PresetImagePath::presetImagePathWithFilename(texture, QStringLiteral("Textures"))));
    // The lookup path is built with an empty type, but the record found carries the type
    // Watermarks, which matches the picture's subfolder in the content folder.
    const PresetImagePath markRecord = *store.find(PresetImagePath::presetImagePathWithFilename(mark, QString()));
    EXPECT_EQ(markRecord.imageType(), QStringLiteral("Watermarks"));
    EXPECT_EQ(markRecord.description(), QStringLiteral("~/Watermarks/logo.png"));
    // The folder changes from Pictures to Textures: a picture from outside the content folder is
    // named by its type, while the watermark below already sits in a folder of that name.
    EXPECT_EQ(textureOf(portable).value(kFilename).toString(), QStringLiteral("~/Textures/wood.png"));
    EXPECT_FALSE(textureOf(portable).contains(kImageData));
    EXPECT_EQ(watermarkImageOf(portable).value(kFilename).toString(), QStringLiteral("~/Watermarks/logo.png"));
}

TEST_F(FramePresetTest, TextWatermarkPassesBothConversionsUnchanged)
{
    // The text watermark deliberately carries a picture name and bytes. Were they treated as a
    // picture, the name would be rewritten, the store filled or a file written.
    const QVariantMap text = imageWatermark({{kFilename, QStringLiteral("~/Textures/a.png")}, {kImageData, pngBytes()}}, 1);
    const FramePreset preset(QStringLiteral("T"), presetWith({}, {text}));
    PresetImageStore store;
    EXPECT_EQ(preset.consolidatedPresetDictionary(folders.sizes()).value(kWatermarks).toList(), QVariantList{text});
    EXPECT_EQ(preset.consolidatePresetWithFileStore(&store, folders.sizes()).value(kWatermarks).toList(), QVariantList{text});
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(FramePreset::extractPresetDictionary(presetWith({}, {text}), folders.sizes()).value(kWatermarks).toList(), QVariantList{text});
    // Extraction must not even create the content folder when there is nothing to place in it.
    EXPECT_FALSE(QFileInfo::exists(folders.content()));
}

TEST_F(FramePresetTest, OutputSizeTravelsAsItsDictionaryAndComesBackAsItsIdentifier)
{
    auto size = std::make_shared<Dimension>(1200, 800, Dimension::Pixels);
    ASSERT_TRUE(folders.sizes().saveDimensionArray({size}));
    // The identifier is taken from the store after saving, since it has to be one that the store
    // can resolve.
    const QString id = folders.sizes().availableDimensions().first()->dimensionID();
    const QString idKey = QString::fromLatin1(kIFAttributeOutputDimensionID);
    const QString sizeKey = QString::fromLatin1(kIFAttributeOutputDimensions);

    // An identifier has meaning only to a store that holds the size, so the outgoing form replaces
    // it with the full dictionary.
    const QVariantMap portable = FramePreset(QStringLiteral("S"), QVariantMap{{idKey, id}}).consolidatedPresetDictionary(folders.sizes());
    EXPECT_FALSE(portable.contains(idKey));
    EXPECT_EQ(portable.value(sizeKey).toMap(), folders.sizes().dimensionWithDimensionID(id)->dictionary());
    // The same store still holds a matching size, so extraction can turn the dictionary back into
    // the identifier.
    EXPECT_EQ(FramePreset::extractPresetDictionary(portable, folders.sizes()).value(idKey).toString(), id);

    // An identifier naming no size: no size goes out. A size the store lacks stays a dictionary.
    EXPECT_FALSE(FramePreset(QStringLiteral("S"), QVariantMap{{idKey, QStringLiteral("Dim:1")}})
                     .consolidatedPresetDictionary(folders.sizes()).contains(sizeKey));
    // 99 × 77 differs from the 1200 × 800 size saved above, so no identifier can be found for it
    // and the dictionary has to stay.
    const QVariantMap other = Dimension(99, 77, Dimension::Pixels).dictionary();
    const QVariantMap stored = FramePreset::extractPresetDictionary({{sizeKey, other}}, folders.sizes());
    EXPECT_EQ(stored.value(sizeKey).toMap(), other);
    EXPECT_FALSE(stored.contains(idKey));
}

TEST_F(FramePresetTest, ExtractionPlacesEmbeddedPictureInContentSubfolderCreatedWhenMissing)
{
    const QByteArray bytes = pngBytes();
    const QVariantMap stored = FramePreset::extractPresetDictionary(
        presetWith({textureBorder({{kFilename, QStringLiteral("~/Textures/wood.png")}, {kImageData, bytes}})},
                   {imageWatermark({{kFilename, QStringLiteral("/Users/someone/Shared/Logos/logo.png")}, {kImageData, bytes}})}),
        folders.sizes());

    EXPECT_EQ(readFile(folders.content() + QStringLiteral("/Textures/wood.png")), bytes);
    // The stored name uses the Library/Application Support spelling, while the file really lies
    // under .local/share, as the tree listing at the end shows. Code that opens a stored name must
    // translate it first.
    EXPECT_EQ(textureOf(stored).value(kFilename).toString(),
              QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/wood.png"));
    EXPECT_FALSE(textureOf(stored).contains(kImageData));
    // A picture from any other folder lands in a content subfolder of that folder's name.
    EXPECT_EQ(readFile(folders.content() + QStringLiteral("/Logos/logo.png")), bytes);
    // Only the last folder of the original path counts: /Users/someone/Shared/Logos/logo.png
    // becomes Logos/logo.png.
    EXPECT_EQ(watermarkImageOf(stored).value(kFilename).toString(),
              QStringLiteral("~/Library/Application Support/Orvelle/Content/Logos/logo.png"));
    // The full list of PNG files proves that each picture was written once and that no stray copy
    // remains elsewhere in the home folder.
    EXPECT_EQ(treeOf(folders.home()).filter(QStringLiteral(".png")),
              QStringList({".local/share/Orvelle/Content/Logos/logo.png", ".local/share/Orvelle/Content/Textures/wood.png"}));
}

TEST_F(FramePresetTest, ExistingContentFileWinsOverEmbeddedBytes)
{
    const QString existing = folders.content() + QStringLiteral("/Textures/wood.png");
    // Size and colour are given explicitly so that these bytes differ from the embedded default
    // picture, which makes an overwrite visible.
    const QByteArray old = pngBytes(7, 7, qRgb(1, 2, 3));
    ASSERT_TRUE(writeFile(existing, old));
    const QVariantMap stored = FramePreset::extractPresetDictionary(
        presetWith({textureBorder({{kFilename, QStringLiteral("~/Textures/wood.png")}, {kImageData, pngBytes()}})}), folders.sizes());
    EXPECT_EQ(readFile(existing), old);
    // The whole map is compared, so the embedded bytes must be gone as well: the name now leads to
    // the existing file.
    EXPECT_EQ(textureOf(stored), QVariantMap({{kFilename, QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/wood.png")}}));
}

TEST_F(FramePresetTest, PackageNameWithoutBytesOrFileIsKept)
{
    const QVariantMap texture{{kFilename, QStringLiteral("~/Textures/absent.png")}};
    const QVariantMap stored = FramePreset::extractPresetDictionary(presetWith({textureBorder(texture)}), folders.sizes());
    // With nothing to write and no file to point to, the package name is the only record of the
    // picture and stays as it was.
    EXPECT_EQ(textureOf(stored), texture);
    EXPECT_FALSE(QFileInfo::exists(folders.content()));
}

// Hostile names and bytes: nothing is written outside the content folder, nothing there is
// replaced, and no picture name that could point elsewhere survives extraction.
TEST_F(FramePresetTest, HostilePicturesAreRefused)
{
    const QString outside = folders.root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(folders.content() + QStringLiteral("/Textures"));
    // This link dangles, since target.png is never created. An existence check that follows links
    // would report the name as free, and writing to it would create the file outside.
    QFile::link(outside + QStringLiteral("/target.png"), folders.content() + QStringLiteral("/Textures/link.png"));
    // A link to a folder that does exist, used by the last case to try a path that leaves the
    // content folder through its parent.
    QFile::link(outside, folders.content() + QStringLiteral("/Linked"));
    ASSERT_TRUE(writeFile(folders.home() + QStringLiteral("/.ssh/id_rsa"), "secret"));
    const QByteArray image = pngBytes();
    const qint64 pixelLimit = imageio::ImageSource::maximumPixelCount();

    struct Case {
        const char* name;
        QByteArray bytes;
        bool keepsName;  // only package-form names survive without a file
    };
    // Three cases keep their name: fake.png, huge.png and link.png. Their names are well formed
    // and only the bytes or the destination are refused, whereas the other cases fail on the name
    // itself, with or without bytes.
    const Case cases[] = {
        {"~/.ssh/id_rsa", image, false},
        {"~/.ssh/id_rsa", QByteArray(), false},
        {"/etc/passwd", image, false},
        {"~/Textures/../../.ssh/id_rsa", image, false},
        {"~/Textures/../x.png", image, false},
        {"~/Textures/.hidden.png", image, false},
        {"~/.Textures/x.png", image, false},
        {"x.png", image, false},
        {"~/Textures/", image, false},
        {"~/Textures/notes.sh", image, false},
        {"~/Textures/fake.png", QByteArray("#!/bin/sh\nrm -rf ~\n"), true},
        {"~/Textures/huge.png", pngBytes(40, 40), true},
        {"~/Textures/link.png", image, true},
        {"~/Linked/x.png", image, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a file left by one case is reported under that case's name
        // only.
        const QStringList before = treeOf(folders.root());
        QVariantMap texture{{kFilename, QString::fromLatin1(c.name)}};
        // An empty array stands for a picture that has no data key at all, not for one with empty
        // data.
        if (!c.bytes.isEmpty())
            texture.insert(kImageData, c.bytes);
        // The 40 × 40 picture has 1600 pixels, above the lowered limit of 1000. The limit is
        // shared by the whole process, so it is put back right after the extraction.
        imageio::ImageSource::setMaximumPixelCount(QByteArray(c.name).contains("huge") ? 1000 : pixelLimit);
        const QVariantMap stored = FramePreset::extractPresetDictionary(presetWith({textureBorder(texture)}), folders.sizes());
        imageio::ImageSource::setMaximumPixelCount(pixelLimit);

        EXPECT_EQ(treeOf(folders.root()), before);
        EXPECT_EQ(textureOf(stored).contains(kFilename), c.keepsName);
        EXPECT_TRUE(treeOf(outside).isEmpty());
    }
    // The tree comparison sees paths only, so the contents are checked here to show that the file
    // was not overwritten.
    EXPECT_EQ(readFile(folders.home() + QStringLiteral("/.ssh/id_rsa")), QByteArray("secret"));
}

TEST_F(FramePresetTest, ContentSubfolderThatIsALinkIsNotWrittenThrough)
{
    const QString outside = folders.root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(folders.content());
    // Here the link takes the place of the type folder itself, so the file name is new and
    // ordinary and only the folder gives the redirection away.
    ASSERT_TRUE(QFile::link(outside, folders.content() + QStringLiteral("/Textures")));
    const QVariantMap stored = FramePreset::extractPresetDictionary(
        presetWith({textureBorder({{kFilename, QStringLiteral("~/Textures/wood.png")}, {kImageData, pngBytes()}})}), folders.sizes());
    EXPECT_TRUE(treeOf(outside).isEmpty());
    // The picture stays embedded under its package name.
    EXPECT_EQ(textureOf(stored).value(kFilename).toString(), QStringLiteral("~/Textures/wood.png"));
    // Keeping the bytes means a failed write does not lose the picture.
    EXPECT_TRUE(textureOf(stored).contains(kImageData));
    EXPECT_TRUE(log.captured().join(QLatin1Char('\n')).contains(QStringLiteral("FramePreset: failed to write image data to: ")));
}

TEST_F(FramePresetTest, DefaultMarkerComparesNamesOnly)
{
    // A domain of its own in the private configuration folder, never written back.
    IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(IFDefaultsKey::DefaultPreset);
    // The defaults object is shared, so the test switches it to its own domain before setting a
    // value and switches it back at the end.
    defaults.setPersistentDomainForName(QStringLiteral("org.orvelle.presettest"));
    defaults.setObject(QStringLiteral("Gallery"), key);
    // The preset has no dictionary at all, which shows that the marker depends on the name alone.
    FramePreset preset(QStringLiteral("Gallery"), std::nullopt);
    EXPECT_EQ(preset.defaultPreset(), QStringLiteral("*"));
    preset.setPresetName(QStringLiteral("Gallery 2"));
    // Qt treats a null and an empty string as equal, so this accepts either as the absence of a
    // marker.
    EXPECT_EQ(preset.defaultPreset(), QString());
    defaults.setPersistentDomainForName({});
}

}  // namespace
