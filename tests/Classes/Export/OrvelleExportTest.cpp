// The export plug-in's principal class driven as the host drives it: activation, the begin with its
// alerts and choices, the write of each image (render, metadata, name, file, upload), cancel, progress
// and the finish.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <atomic>
#include <thread>

#include "ApertureExportKeys.h"
#include "Dimension.h"
#include "ExportImage.h"
#include "ExportFixture.h"
#include "FlickrService.h"
#include "FlickrTestServer.h"
#include "IFEngineImageLayers.h"
#include "IFLayerFillColor.h"
#include "IFLayerStack.h"
#include "IFUserDefaults.h"
#include "LogCapture.h"
#include "OrvelleExport.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"
#ifdef ORVELLE_LAZY_UPLORRA
#include "LazyUplorraLibrary.h"
#endif

namespace {

using exporttest::ExportFixture;
using exporttest::photoID;
using exporttest::RecordingPresenter;
using uplorratest::FlickrTestServer;

TEST_F(ExportFixture, TheHostIsRefusedWithoutAnExportManager)
{
    // This stub answers each protocol lookup with null, so the first make() has a plug-in manager
    // but no export manager; the second has neither.
    struct NoManager : PluginAPIManager {
        void* apiForProtocol(const std::string&) override { return nullptr; }
    } none;
    EXPECT_EQ(OrvelleExport::make(&none), nullptr);
    EXPECT_EQ(OrvelleExport::make(nullptr), nullptr);
}

TEST_F(ExportFixture, TheBeginWarnsAboutPresetsItCannotFollowAndGoesOn)
{
    // Size style 2 is the one originalSizePreset() uses, so the size cannot be what draws the
    // alert here; the enabled watermark is under test.
    const QVariantMap watermarked{{QLatin1String(kExportPresetName), QStringLiteral("Web")},
                                  {QLatin1String(kExportPresetSizeStyle), qint64(2)},
                                  {QLatin1String(kExportPresetWatermarkSettings),
                                   QVariantMap{{QLatin1String(kExportPresetWatermarkEnabled), true}}}};
    // Starting from the accepted preset keeps the watermark off, so the alert can only come from
    // the changed size style.
    QVariantMap smaller = exporttest::originalSizePreset();
    smaller.insert(QLatin1String(kExportPresetName), QStringLiteral("Small"));
    smaller.insert(QLatin1String(kExportPresetSizeStyle), qint64(0));
    const struct {
        const char* name;
        QVariantMap preset;
        // An empty preset is expected to draw two alerts with the same text, with 'empty' standing
        // where the preset's name would be.
        QStringList messages;
    } cases[] = {
        {"no preset", {}, {"Current version preset is 'empty'", "Current version preset is 'empty'"}},
        {"the version's own size", exporttest::originalSizePreset(), {}},
        {"another size", smaller, {"Current version preset is 'Small'"}},
        {"a watermark", watermarked, {"Current version preset is 'Web'"}},
    };
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One plug-in serves all four cases, so the recorded alerts and the request count are
        // cleared first. Without that the last case would see 2 + 0 + 1 + 1 = 4 alerts and four
        // begin requests.
        shown->alerts.clear();
        host.beginRequests = 0;
        host.preset = c.preset;
        plugIn->exportManagerShouldBeginExport();
        QStringList messages;
        for (const auto& alert : shown->alerts) {
            messages.append(alert.first);
            EXPECT_FALSE(alert.second.isEmpty());
        }
        EXPECT_EQ(messages, c.messages);
        // The host is asked to begin exactly once in each case, with or without alerts: a warning
        // does not hold the export back.
        EXPECT_EQ(host.beginRequests, 1);
    }
}

TEST_F(ExportFixture, TheOutputQualityBecomesAStepOfTwelve)
{
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    const struct {
        double quality;
        // 0.9 × 12 is 10.8 and the step expected is 11, so the fraction is not simply cut off; 1.0
        // and 0.5 land exactly on 12 and 6.
        quint64 step;
    } cases[] = {{0.9, 11}, {1.0, 12}, {0.5, 6}};
    for (const auto& [quality, step] : cases) {
        // The quality is changed on a copy and handed back through the setter, so the engine is
        // told of the change; the step is read only after the begin that follows.
        auto dimension = plugIn->editorEngine().outputDimension()->copy();
        dimension->setOutputQuality(quality);
        plugIn->editorEngine().setOutputDimension(dimension);
        plugIn->exportManagerShouldBeginExport();
        EXPECT_EQ(plugIn->exportJPEGQuality(), step) << quality;
    }
}

TEST_F(ExportFixture, EachImageIsWrittenFramedUnderItsOwnNameWithTheProgressCounted)
{
    addImage(QStringLiteral("Beach"));
    addImage(QStringLiteral("Harbour"));
    makePlugIn();
    begin();
    EXPECT_EQ(progress().totalValue, 2u);
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    // After one write both the count and the number in the message are 1. The closing "Exported 2
    // of 2" text is expected only once the finish has been called.
    EXPECT_EQ(progress().currentValue, 1u);
    EXPECT_EQ(progress().message, QStringLiteral("Exporting image 1 of 2..."));
    EXPECT_FALSE(write(1, QStringLiteral("Harbour.jpg")));
    plugIn->exportManagerDidFinishExport();
    EXPECT_EQ(exported(), (QStringList{"Beach.jpg", "Harbour.jpg"}));
    EXPECT_EQ(progress().currentValue, 2u);
    EXPECT_EQ(progress().message, QStringLiteral("Exported 2 of 2 images."));
    EXPECT_EQ(host.finishRequests, 1);
    EXPECT_TRUE(shown->openedAddresses.isEmpty());
    // The frame is rendered, not the host's data copied.
    const QByteArray written = [&] {
        QFile file(QDir(destination).filePath(QStringLiteral("Beach.jpg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_NE(written, host.images.at(0).data);
    EXPECT_EQ(defaults().stringForKey(QString::fromLatin1(OrvelleExport::kLastExportFolder)), destination);
}

// The preset's limit on the longer side fits the output within it and never enlarges it; with no look
// stored, each image gets the factory frame laid out for its own output: a white band round the photo.
TEST_F(ExportFixture, TheOutputFitsWithinThePresetsLongSideAndNoStoredLookGivesTheFactoryFrame)
{
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    const struct {
        qint64 longSide;
        // A limit of 0 means no limit. With 32 the longer side goes from 64 to 32 and the shorter
        // from 48 to 24; 1000 is above 64, so the size stays as it is.
        QSize size;
    } cases[] = {{0, {64, 48}}, {32, {32, 24}}, {1000, {64, 48}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longSide);
        // The limit is set before begin(), and its value is part of the file name, so the cases do
        // not meet each other's files in the shared folder.
        host.preset.insert(QLatin1String(kExportPresetMaximumLongSide), c.longSide);
        begin();
        const QString name = QStringLiteral("Beach %1").arg(c.longSide);
        EXPECT_FALSE(write(0, name + QStringLiteral(".jpg")));
        const QImage framed(QDir(destination).filePath(name + QStringLiteral(".jpg")));
        // This has to stop the test on a mismatch: a file that failed to load has an empty size,
        // and the pixel reads below need a valid image.
        ASSERT_EQ(framed.size(), c.size);
        // The corner lies in the white band. The centre should keep the red 200 and blue 40 of the
        // default colour of encodedPhoto(), with 30 of leeway because JPEG and scaling do not give
        // colours back exactly.
        EXPECT_GT(qGray(framed.pixel(0, 0)), 240);
        const QRgb middle = framed.pixel(c.size.width() / 2, c.size.height() / 2);
        EXPECT_NEAR(qRed(middle), 200, 30);
        EXPECT_NEAR(qBlue(middle), 40, 30);
    }
}

TEST_F(ExportFixture, AnUntouchedDefaultLookStoredBeforeIsNotStoredAgainUnderANewSizeName)
{
    const QString previous = QLatin1String(IFDefaultsKey::PreviousAttributes);
    const QLatin1String sizeName(kIFAttributeOutputDimensionID);
    makePlugIn();
    QVariantMap earlier = plugIn->editorEngine().attributes();
    // The name must already be there: otherwise the insert below would add a key instead of
    // replacing a value, and the stored look would differ from the default by more than its size
    // name.
    ASSERT_TRUE(earlier.contains(sizeName));
    earlier.insert(sizeName, QStringLiteral("Dim:1"));
    // Differs from the default in a real setting as well as in the size name, so it must be
    // replaced.
    QVariantMap another = earlier;
    another.insert(QLatin1String(kIFAttributeHorizontalShift), 0.25);

    const struct {
        const char* name;
        QVariantMap stored;   // before the export
        bool editorChanges;   // the look is changed in the editor
        bool kept;
    } cases[] = {
        {"the default look under another name of its fallback size", earlier, false, true},
        {"another look stored", another, false, false},
        {"a look changed in the editor", earlier, true, false},
        {"no look stored", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old plug-in is destroyed before the preferences change, and the new one is activated
        // by hand further down, after this case's look has been stored, so that the activation
        // finds it.
        plugIn.reset();
        makePlugIn(false);
        if (c.stored.isEmpty())
            defaults().removeObjectForKey(previous);
        else
            defaults().setObject(c.stored, previous);
        ASSERT_TRUE(defaults().synchronize());
        // Taken after the test's own change has been synchronised, so any later rise comes from
        // the activation, the edit or the deactivation.
        const int writes = *preferenceWrites;
        plugIn->willBeActivated();
        if (c.editorChanges)
            plugIn->editorEngine().setAttributes(QVariantMap{{QLatin1String(kIFAttributeHorizontalShift), 0.75}});
        plugIn->willBeDeactivated();
        const QVariantMap stored = defaults().objectForKey(previous).toMap();
        // In the kept case the old "Dim:1" look survives and nothing is written at all. In the
        // others the store ends up equal to the engine's attributes, and "Dim:1" is gone even
        // where the look was otherwise the default.
        if (c.kept) {
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(*preferenceWrites, writes);
        } else {
            EXPECT_EQ(stored, plugIn->editorEngine().attributes());
            EXPECT_NE(stored.value(sizeName), QStringLiteral("Dim:1"));
            EXPECT_GT(*preferenceWrites, writes);
        }
    }
}

TEST_F(ExportFixture, NamesNeverReplaceAFileNorLeaveTheFolder)
{
    // Two names are taken in advance, so the search for a free one has to go past the first
    // number. The content "kept" shows at the end whether either file was touched.
    for (const char* existing : {"Beach.jpg", "Beach (1).jpg"}) {
        QFile file(QDir(destination).filePath(QString::fromLatin1(existing)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    begin();
    // The cases build on each other and their order matters: the first takes "Beach (2).jpg", so
    // the second, cut down to its last path component, has to become "Beach (3).jpg". The last one
    // also gains the extension its path lacks.
    const struct {
        const char* relativePath;
        const char* expected;
    } cases[] = {
        {"Beach.jpg", "Beach (2).jpg"},
        {"../../outside/Beach.jpg", "Beach (3).jpg"},
        {"Sub/Folder/Cove.jpg", "Cove.jpg"},
        {"/etc/Rocks", "Rocks.jpg"},
    };
    for (const auto& c : cases) {
        const QStringList before = exported();
        EXPECT_FALSE(write(0, QString::fromLatin1(c.relativePath)));
        // Taking the earlier names out of the new listing leaves what this write added, which must
        // be exactly one file; a second or stray file in the folder would fail the comparison.
        QStringList added = exported();
        for (const QString& name : before)
            added.removeOne(name);
        EXPECT_EQ(added, QStringList{QString::fromLatin1(c.expected)}) << c.relativePath;
    }
    for (const char* existing : {"Beach.jpg", "Beach (1).jpg"}) {
        QFile file(QDir(destination).filePath(QString::fromLatin1(existing)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("kept"));
    }
    // The climbing path must not have made a folder called "outside", and no loose file may lie
    // directly in the temporary directory.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("outside"))));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ExportFixture, AWriteWithoutAUsableNameOrPictureWritesNothing)
{
    // In the checks below a write that returns false has been dealt with by the plug-in, while
    // true leaves the image to the host. The count reaches 1 with the first write and must stay
    // there through the three others.
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    begin();
    // No relative path: nothing written, the image counted.
    EXPECT_FALSE(write(0, QString()));
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_EQ(progress().currentValue, 1u);
    // A name with nothing usable in it: nothing written, not counted.
    EXPECT_FALSE(write(0, QStringLiteral("...")));
    EXPECT_EQ(progress().currentValue, 1u);
    // Data that is no picture goes back to the host, uncounted.
    EXPECT_TRUE(plugIn->exportManagerShouldWriteImageData(QByteArray("not a picture"), QStringLiteral("Beach.jpg"), 0));
    // An index the host never announced: no record, nothing crashes, the host keeps the image.
    EXPECT_TRUE(plugIn->exportManagerShouldWriteImageData(host.images.at(0).data, QStringLiteral("Beach.jpg"), 7));
    EXPECT_EQ(progress().currentValue, 1u);
    EXPECT_TRUE(exported().isEmpty());
}

TEST_F(ExportFixture, AFailedWriteIsCountedAndNeverReportedAsExported)
{
    addImage(QStringLiteral("Beach"));
    addImage(QStringLiteral("Harbour"));
    makePlugIn();
    // The two begin calls are made one by one here so that the path can be a folder that does not
    // exist, which makes each file write fail.
    plugIn->exportManagerShouldBeginExport();
    plugIn->exportManagerWillBeginExportToPath(temp.filePath(QStringLiteral("missing-folder")));
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    EXPECT_EQ(progress().message, QStringLiteral("Exporting image 1 of 2..."));
    // Neither image is counted as done; each failure is.
    EXPECT_FALSE(write(1, QStringLiteral("Harbour.jpg")));
    // The number stays at 1 because no image has succeeded, and the bracket holds only the first
    // failure. The second one appears in the closing message, which gives 2 of 2.
    EXPECT_EQ(progress().message, QStringLiteral("Exporting image 1 of 2... (1 failed)"));
    EXPECT_EQ(progress().currentValue, 0u);
    plugIn->exportManagerDidFinishExport();
    EXPECT_EQ(progress().message, QStringLiteral("2 of 2 images could not be written or uploaded."));
    // The log has to name the file that failed, and the plug-in must not create the missing folder
    // to get round the failure.
    EXPECT_TRUE(log.captured().join(u'\n').contains(QStringLiteral("path:'Harbour.jpg'")));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("missing-folder"))));
}

TEST_F(ExportFixture, CancelBeforeAnyImageStopsAtOnceDuringWritesAfterTheImage)
{
    addImage(QStringLiteral("Beach"));
    addImage(QStringLiteral("Harbour"));
    makePlugIn();
    // No image has been asked for yet, so there is no write to wait for and the host gets the
    // cancel request within the call.
    plugIn->exportManagerShouldBeginExport();
    plugIn->exportManagerShouldCancelExport();
    EXPECT_EQ(host.cancelRequests, 1);

    // A new activation starts afresh; a cancel after the host asked for an image waits for its write.
    plugIn->willBeActivated();
    begin();
    ASSERT_TRUE(plugIn->exportManagerShouldExportImageAtIndex(0));
    plugIn->exportManagerShouldCancelExport();
    // Still the 1 from the first half of the test: this cancel is being held back. The second
    // request arrives by the time the write below returns, and the image already under way is
    // still saved.
    EXPECT_EQ(host.cancelRequests, 1);
    EXPECT_FALSE(plugIn->exportManagerShouldWriteImageData(host.images.at(0).data, QStringLiteral("Beach.jpg"), 0));
    EXPECT_EQ(host.cancelRequests, 2);
    EXPECT_EQ(exported(), QStringList{"Beach.jpg"});
}

TEST_F(ExportFixture, ProgressReadFromAnotherThreadNeverTears)
{
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    begin();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    // The reader only raises atomic counters; the expectations on them are left to the main
    // thread, after the join.
    std::thread reader([&] {
        while (!done) {
            const ApertureExportProgress copy = progress();
            // Every message is one the plug-in wrote whole, and its count is never ahead of the total.
            const bool known = copy.message == QStringLiteral("Exporting images...") ||
                               copy.message.startsWith(QStringLiteral("Exporting image ")) ||
                               copy.message.startsWith(QStringLiteral("Exported "));
            if (!known || copy.currentValue > copy.totalValue)
                ++torn;
            ++reads;
        }
    });
    // One image was added, so the total is 1. Setting the count back to 0 after each write keeps
    // it within the total; without that a second counted write would give 2 against 1 and be taken
    // for a torn read. The lock is needed because the reader is running at the same time.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
        plugIn->lockProgress();
        plugIn->progress()->currentValue = 0;
        plugIn->unlockProgress();
    }
    plugIn->exportManagerDidFinishExport();
    done = true;
    // The thread uses locals by reference and has to be joined before they go away; a std::thread
    // destroyed while still joinable ends the program. That is why the lines since its start use
    // EXPECT, which carries on, and not ASSERT, which would return early.
    reader.join();
    // Without at least one read, the zero below would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
}

TEST_F(ExportFixture, TheChosenLookGoesToEveryImageOrToTheOneEdited)
{
    addImage(QStringLiteral("A"));
    addImage(QStringLiteral("B"));
    addImage(QStringLiteral("C"));
    addImage(QStringLiteral("D"));
    makePlugIn();
    VorudOdaziv& engine = plugIn->editorEngine();
    // Sizes outside the size store travel whole in the look.
    auto size = [&](int width, int height) {
        auto dimension = std::make_shared<Dimension>(width, height);
        dimension->setDimensionID(QString());
        engine.setOutputDimension(dimension);
    };
    ASSERT_FALSE(plugIn->canSelectPrevious());
    ASSERT_TRUE(plugIn->canSelectNext());

    // Leaving "all images" gives every image the look on show; then the image left keeps its edit.
    size(120, 90);
    // All four images now hold 120x90. The next size belongs to A alone and is kept when
    // nextImage() leaves it.
    plugIn->setChangeAll(false);
    size(110, 80);
    plugIn->nextImage();
    EXPECT_EQ(plugIn->selectedImage(), 1u);
    size(100, 75);
    // Going to C, back to B and on to C again checks that moving about neither loses B's 100x75
    // nor carries it over to a neighbour.
    plugIn->nextImage();
    plugIn->prevImage();
    plugIn->nextImage();
    EXPECT_EQ(plugIn->selectedImage(), 2u);
    // C is not left after this edit, so the export itself has to pick up the look on show.
    size(90, 60);
    exportAll();
    ASSERT_EQ(exported(), (QStringList{"A.jpg", "B.jpg", "C.jpg", "D.jpg"}));
    QStringList sizes;
    for (const QString& name : exported()) {
        const QImage image(QDir(destination).filePath(name));
        sizes.append(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    // D was never visited and keeps the 120x90 it was given when "all images" was turned off. The
    // assertion on the names above fixes the order, so the sizes line up with A to D.
    EXPECT_EQ(sizes, (QStringList{"110x80", "100x75", "90x60", "120x90"}));
}

TEST_F(ExportFixture, OneImageCannotBeLeftAndChangeAllCopiesTheLookFirst)
{
    addImage(QStringLiteral("Only"));
    makePlugIn();
    EXPECT_FALSE(plugIn->canSelectNext());
    EXPECT_FALSE(plugIn->canSelectPrevious());
    // With a single image both moves must do nothing, even when called in spite of the two answers
    // above.
    plugIn->nextImage();
    plugIn->prevImage();
    EXPECT_EQ(plugIn->selectedImage(), 0u);
    // While one look serves all images, the image record holds none of its own;
    // setChangeAll(false) is what fills it.
    EXPECT_FALSE(plugIn->imageAtIndex(0)->imageAttributes());
    plugIn->setChangeAll(false);
    EXPECT_TRUE(plugIn->imageAtIndex(0)->imageAttributes());
}

// A stored look is read with its image layers added to those the engine holds: each image must get
// exactly the layers of the look, in the editor when moving between images and in the export.
TEST_F(ExportFixture, ALookWithImageLayersGivesEveryImageTheSameLayersOnce)
{
    addImage(QStringLiteral("A"));
    addImage(QStringLiteral("B"));
    addImage(QStringLiteral("C"));
    makePlugIn();
    VorudOdaziv& engine = plugIn->editorEngine();
    // The cast is unchecked: it holds only as long as the engine's image layers really are an
    // IFEngineImageLayers.
    IFLayerStack& layers = static_cast<IFEngineImageLayers*>(engine.imageLayers())->layerStack();
    layers.setContentSizeForLayers({64, 48});
    // A half-transparent layer over the whole photo makes a repeat visible: with normal blending a
    // red of 200 falls to 100 under one such layer and to 50 under two.
    auto tint = std::make_unique<IFLayerFillColor>(foundation::Size(64, 48));
    tint->setFillColor(QColor(0, 0, 255));
    tint->setOpacity(0.5);
    layers.addLayer(std::move(tint));
    layers.setVisible(true);
    // Each move loads a look into the same engine. If the layers already there were not cleared
    // first, the count would grow with the moves instead of staying at 1.
    plugIn->nextImage();
    plugIn->prevImage();
    plugIn->nextImage();
    EXPECT_EQ(layers.layerCount(), 1);

    exportAll();
    ASSERT_EQ(exported(), (QStringList{"A.jpg", "B.jpg", "C.jpg"}));
    QList<QRgb> centres;
    for (const QString& name : exported()) {
        const QImage image(QDir(destination).filePath(name));
        ASSERT_FALSE(image.isNull());
        centres.append(image.pixel(image.width() / 2, image.height() / 2));
    }
    // The three photos are added in the same way and share one look, so their centres must match
    // exactly; one layer too many in a later image would shift its colour.
    EXPECT_EQ(centres.at(1), centres.at(0));
    EXPECT_EQ(centres.at(2), centres.at(0));
}

TEST_F(ExportFixture, FinishWithoutUploadsOpensNoPageWithUploadsOnePageWithEveryID)
{
    addImage(QStringLiteral("Beach"));
    addImage(QStringLiteral("Harbour"));
    makePlugIn();
    // The argument true keeps the files on disk beside the uploads, as the two names expected
    // below show; tests that pass false upload only.
    chooseService(true);
    begin();
    server.setReply(QStringLiteral("flickr.upload"), photoID("1001"));
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    // The reply is changed between the writes so that each photo gets its own id; the page must
    // then list them in the order of the writes.
    server.setReply(QStringLiteral("flickr.upload"), photoID("1002"));
    EXPECT_FALSE(write(1, QStringLiteral("Harbour.jpg")));
    // Nothing is pending once write() has returned, so the finish below can complete within its
    // own call.
    EXPECT_EQ(plugIn->pendingUploadCount(), 0u);
    plugIn->exportManagerDidFinishExport();
    ASSERT_EQ(shown->openedAddresses.size(), 1);
    const QUrl page = shown->openedAddresses.first();
    EXPECT_EQ(page.path(), QStringLiteral("/photos/upload/edit/"));
    EXPECT_EQ(QUrlQuery(page).queryItemValue(QStringLiteral("ids")), QStringLiteral("1001,1002"));
    EXPECT_EQ(host.finishRequests, 1);
    EXPECT_EQ(exported(), (QStringList{"Beach.jpg", "Harbour.jpg"}));
    // One service is made for both images, and the check at the end of the test expects the same
    // one to serve the next export too.
    EXPECT_EQ(servicesMade, 1);

    // The next export starts with no ids and no leftover finish: its first upload report does not
    // finish it early.
    shown->openedAddresses.clear();
    // Only the recorder and the counter are reset. The server still answers with 1002, so that id
    // alone is expected this time; a 1001 on the page would be left over from the first export.
    host.finishRequests = 0;
    begin();
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    EXPECT_EQ(host.finishRequests, 0);
    plugIn->exportManagerDidFinishExport();
    EXPECT_EQ(host.finishRequests, 1);
    ASSERT_EQ(shown->openedAddresses.size(), 1);
    EXPECT_EQ(QUrlQuery(shown->openedAddresses.first()).queryItemValue(QStringLiteral("ids")), QStringLiteral("1002"));
    EXPECT_EQ(servicesMade, 1);
}

// Where the photo-sharing client is linked through its stand-in, an export to disk never opens it;
// the first upload does, and goes through it to the service.
TEST_F(ExportFixture, ThePhotoSharingClientIsOpenedByTheFirstUploadOnly)
{
#ifndef ORVELLE_LAZY_UPLORRA
    GTEST_SKIP() << "the photo-sharing client is linked directly";
#else
    // Looks for the library in the process's own memory map, which gives an answer independent of
    // isLoaded(). If the map cannot be read, the answer is false.
    const auto clientMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libUplorra.so");
    };
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    exportAll();
    EXPECT_EQ(exported(), QStringList{"Beach.jpg"});
    // Holds only if nothing run earlier in this process has left the client loaded.
    EXPECT_FALSE(lazyuplorra::LazyUplorraLibrary::isLoaded());
    EXPECT_FALSE(clientMapped());

    chooseService(false);
    begin();
    server.setReply(QStringLiteral("flickr.upload"), photoID("1001"));
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    plugIn->exportManagerDidFinishExport();
    // Both checks have now turned over, and the id on the page shows that the upload really went
    // through the client to the test server.
    EXPECT_TRUE(lazyuplorra::LazyUplorraLibrary::isLoaded());
    EXPECT_TRUE(clientMapped());
    ASSERT_EQ(shown->openedAddresses.size(), 1);
    EXPECT_EQ(QUrlQuery(shown->openedAddresses.first()).queryItemValue(QStringLiteral("ids")), QStringLiteral("1001"));
#endif
}

TEST_F(ExportFixture, AFailedUploadKeepsTheFileAndItsIdOffThePage)
{
    addImage(QStringLiteral("Beach"));
    makePlugIn();
    chooseService(true);
    begin();
    server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::errorReply(5, "Filetype was not recognised"));
    // The write still returns false, since the image has been dealt with and its file saved. The
    // refused upload counts as a failure, hence the 1 of 1 in the closing message, and with no id
    // there is no page to open.
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    plugIn->exportManagerDidFinishExport();
    EXPECT_TRUE(shown->openedAddresses.isEmpty());
    EXPECT_EQ(host.finishRequests, 1);
    EXPECT_EQ(exported(), QStringList{"Beach.jpg"});
    EXPECT_EQ(progress().message, QStringLiteral("1 of 1 images could not be written or uploaded."));
}

TEST_F(ExportFixture, WithTheDiskOffNothingIsWrittenAndTheUploadCarriesTheNameTheFileWouldHave)
{
    // These files take the first two names, so the upload should be called "Beach (2).jpg", the
    // name a disk export would have chosen.
    for (const char* existing : {"Beach.jpg", "Beach (1).jpg"}) {
        QFile file(QDir(destination).filePath(QString::fromLatin1(existing)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QVariantMap iptc{{QStringLiteral("Headline"), QStringLiteral("Low tide")},
                           {QStringLiteral("Caption/Abstract"), QStringLiteral("Sand and sky")}};
    // The same IPTC is given twice, under the image library's dictionary key and as the last
    // argument. Title and description are to be drawn from it, yet the uploaded photo must not
    // contain it.
    addImage(QStringLiteral("Beach"), {{QLatin1String(imageio::kPropertyIPTCDictionary), iptc}}, {}, iptc);
    makePlugIn();
    // Before a choice is stored the plug-in wants a folder; with the disk turned off it must stop
    // asking.
    EXPECT_TRUE(plugIn->wantsDestinationPathPrompt());
    chooseService(false);
    // The host asks whether to prompt for a folder before the export begins: the stored choice answers.
    plugIn->willBeActivated();
    EXPECT_FALSE(plugIn->wantsDestinationPathPrompt());
    // The title and description settings hold names of IPTC fields, not the text itself:
    // "Headline" has to come out as "Low tide" in the upload.
    defaults().setObject(QVariantMap{{QLatin1String(OrvelleExport::kFlickrTitleField), QStringLiteral("Headline")},
                                     {QLatin1String(OrvelleExport::kFlickrDescriptionField), QStringLiteral("Caption/Abstract")},
                                     {QLatin1String(OrvelleExport::kFlickrPhotoFlags), qint64(0x01 | 0x20 | 0x8000)}},
                         QString::fromLatin1(OrvelleExport::kFlickrDefaults));
    begin();
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    EXPECT_EQ(exported(), (QStringList{"Beach (1).jpg", "Beach.jpg"}));
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().photoHeaders.contains("filename=\"Beach (2).jpg\"")) << sent.first().photoHeaders.constData();
    const FlickrParameters& p = sent.first().parameters;
    EXPECT_EQ(p.value(QStringLiteral("title")), QStringLiteral("Low tide"));
    EXPECT_EQ(p.value(QStringLiteral("description")), QStringLiteral("Sand and sky"));
    // The three flag bits stored above are expected to give these values together; is_friend is
    // left out altogether, not sent as 0.
    EXPECT_EQ(p.value(QStringLiteral("is_public")), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("is_family")), QStringLiteral("1"));
    EXPECT_FALSE(p.contains(QStringLiteral("is_friend")));
    EXPECT_EQ(p.value(QStringLiteral("hidden")), QStringLiteral("2"));
    // The upload carries no IPTC; the photo is the frame as rendered.
    auto uploaded = imageio::ImageSource::createWithData(sent.first().photo);
    ASSERT_TRUE(uploaded);
    EXPECT_FALSE(uploaded->propertiesAtIndex(0).contains(QLatin1String(imageio::kPropertyIPTCDictionary)));
}

TEST_F(ExportFixture, TheServiceChosenWithoutSettingsUploadsNothingAndDoesNotWait)
{
    addImage(QStringLiteral("Beach"));
    // The plug-in is built by hand because its photo-sharing factory must return an empty
    // optional. The presenter moves into the plug-in, but its record stays readable through
    // `shown`, which both share.
    OrvelleExport::Services services;
    services.presenter = std::make_unique<RecordingPresenter>(shown);
    services.photoSharing = [](FlickrServiceDelegate*) { return std::optional<ExportPhotoSharing>(); };
    plugIn.reset(OrvelleExport::make(&host, std::move(services)));
    plugIn->willBeActivated();
    chooseService(true);
    begin();
    EXPECT_FALSE(write(0, QStringLiteral("Beach.jpg")));
    // No upload was started, so none may be counted as pending; a finish that waited for one would
    // not reach the host. The disk copy is written all the same.
    EXPECT_EQ(plugIn->pendingUploadCount(), 0u);
    plugIn->exportManagerDidFinishExport();
    EXPECT_EQ(host.finishRequests, 1);
    EXPECT_EQ(exported(), QStringList{"Beach.jpg"});
}

}  // namespace
