// The engine writing its finished frame: the name it takes, the metadata switch of the output size,
// and the colour space and renderer it gives back afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "EngineTestSupport.h"
#include "VorudOdaziv.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

using namespace enginetest;

namespace {

// The tests change these fields after the engine has been given the record's address, and the next
// export is expected to use the new values.
struct Record : IFExportImageRecord {
    QString name;
    QVariantMap properties;
    qint64 hostProgram() const override { return 2; }
    QString versionName() const override { return name; }
    QVariantMap imageProperties() const override { return properties; }
};

gfx::Image photo()
{
    QImage image(30, 20, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(200, 40, 40));
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

class VorudOdazivExportTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    // Takes the pointer back before the fixture, and the preferences in it, are destroyed.
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // Each call builds a new engine whose output size equals the photo's 30 by 20. The engine
    // holds the address of the fixture's record, so it must not outlive the fixture. The tests
    // keep it in a local variable.
    std::unique_ptr<VorudOdaziv> make()
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->borderObjectArray().clear();
        e->setExportImage(&record);
        e->setOutputDimension(std::make_shared<Dimension>(30, 20));
        e->setCGImage(photo());
        return e;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
    Record record;
};

}  // namespace

TEST_F(VorudOdazivExportTest, NamesAndTheEnginesStateAfterwards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto e = make();
    // Deliberately not sRGB: otherwise the check at the end could not tell a restored space from
    // the one used for the file.
    e->setColorSpace(gfx::ColorSpace::adobeRGB1998());
    ASSERT_FALSE(e->useSoftwareRenderer());

    QString written;
    // Neither the caller nor the record gives a name, so the default is used. The same call again
    // finds that name taken and counts up.
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QString(), &written));
    EXPECT_EQ(written, dir.filePath("OrvelleImage.jpg"));
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QString(), &written));
    EXPECT_EQ(written, dir.filePath("OrvelleImage (1).jpg"));
    // The written file is sRGB; the engine is back in its own space and renderer.
    auto source = imageio::ImageSource::createWithFile(written);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->createImageAtIndex(0).colorSpace(), gfx::ColorSpace::sRGB());
    EXPECT_EQ(e->CGColorSpace(), gfx::ColorSpace::adobeRGB1998());
    EXPECT_FALSE(e->useSoftwareRenderer());

    // The version name names the file; a name that tries to leave the folder stays in it.
    record.name = QStringLiteral("../Harbour");
    e->setOutputImageFormat(VorudOdaziv::FormatTIFF);
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QString(), &written));
    // The leading dots are dropped and the slash becomes a dash, which leaves "-Harbour".
    EXPECT_EQ(written, dir.filePath("-Harbour.tiff"));
    EXPECT_FALSE(QDir(dir.path()).exists("../Harbour.tiff"));
}

TEST_F(VorudOdazivExportTest, TheOutputSizeDecidesOnMetadataAndAFailureIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // EXIF goes in under the host's own key and is looked for under the imageio key after reading.
    // GPS uses one key on both sides.
    record.properties = {
        {"kExportKeyEXIFProperties", QVariantMap{{"ISOSpeedRatings", QVariantList{400}}}},
        {imageio::kPropertyGPSDictionary, QVariantMap{{"Latitude", 12.5}, {"LatitudeRef", "N"}}},
    };
    for (const bool include : {true, false}) {
        auto e = make();
        auto dimension = std::make_shared<Dimension>(30, 20);
        dimension->setIncludeMetadata(include);
        e->setOutputDimension(dimension);
        QString written;
        // Both passes ask for "Meta" in one folder, so the second file gets another name. The path
        // must be taken from what the call reports.
        ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QStringLiteral("Meta"), &written));
        const QVariantMap read = imageio::ImageSource::createWithFile(written)->propertiesAtIndex(0);
        EXPECT_EQ(read.contains(imageio::kPropertyGPSDictionary), include) << include;
        EXPECT_EQ(read.value(imageio::kPropertyExifDictionary).toMap().contains("ISOSpeedRatings"), include) << include;
    }
    auto e = make();
    EXPECT_FALSE(e->exportImageToDestinationPath(dir.filePath("missing"), QStringLiteral("A")));
    // A failed export has to give the renderer back as well.
    EXPECT_FALSE(e->useSoftwareRenderer());
}
