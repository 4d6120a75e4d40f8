/*
 * Runs photo exports against a small library and checks what a plug-in was told, which files were
 * left and what the session counted. The fixture imports three photos, picks the fake plug-in's
 * behaviour through environment variables and loads it into a session; the test then calls run()
 * and reads the plug-in's event log through a function looked up in the plug-in itself. Tests with
 * a dialog queue their clicks on a timer before run(), because run() returns only when the export
 * is over. Others start the command-line program as a separate process and judge it by exit
 * status, output and files. Two small tests check the destination messages and the progress bar's
 * text on their own.
 */
#include <QComboBox>
#include <QPointer>
#include <QImage>
#include <QJsonObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <signal.h>

#include "ExportDialog.h"
#include "ExportSession.h"
#include "HostTestSupport.h"
#include "PhotoLibrary.h"
#include "PluginLoader.h"
#include "TerminalProgressBar.h"
#include "gfx/ColorSpace.h"
#include "imageio/ImageDestination.h"
#include "imageio/PropertyKeys.h"

namespace {

// Members are destroyed in reverse order, so the library is released before the temporary folder
// that holds it is removed. Keep temp first.
struct ExportFixture : ::testing::Test {
    QTemporaryDir temp;
    std::unique_ptr<PhotoLibrary> library;
    // Filled in import order, which the tests count on: 0 is photo, 1 is rotated, 2 is lens. The
    // image numbers in the plug-in's events follow the same order.
    QStringList versions;
    QString destination;

    // A fatal failure here makes GoogleTest skip the test body, so the tests can use library
    // without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QString error;
        // The temporary folder is still empty, so the library has to be created: that is what true
        // is for. The signal test passes false to reopen one that exists.
        library = PhotoLibrary::open(temp.filePath(QStringLiteral("Library")), true, &error);
        ASSERT_TRUE(library) << qPrintable(error);
        for (const char* fixture : {"imageio/photo.jpg", "imageio/rotated.jpg", "host/lens.jpg"})
            versions.append(library->importFile(hosttest::fixture(QString::fromLatin1(fixture)), {}, false, &error));
        destination = temp.filePath(QStringLiteral("Export"));
        // The folder is made up front because an export to a folder that does not exist is
        // refused.
        ASSERT_TRUE(QDir().mkpath(destination));
    }
    // The variables belong to the whole process, so a mode left set would reach the next test.
    // TearDown also runs after a test that stopped at a failed ASSERT.
    void TearDown() override
    {
        qunsetenv("ORVELLE_FAKE_EXPORT");
        qunsetenv("ORVELLE_FAKE_EXPORT_ALLOWS");
    }

    // `allows`: what the fake plug-in allows besides versions with its own presets only.
    std::unique_ptr<ExportSession> loaded(const char* mode, ExportSession::Options options, const char* allows = "")
    {
        // Both are set before the plug-in is loaded, so they are in place whenever it reads them,
        // even while loading.
        qputenv("ORVELLE_FAKE_EXPORT", mode);
        qputenv("ORVELLE_FAKE_EXPORT_ALLOWS", allows);
        auto session = std::make_unique<ExportSession>(*library, versions, options);
        QString error;
        // An EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns the session.
        EXPECT_TRUE(session->loadPlugIn(QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR "/Orvelle.so"), &error)) << qPrintable(error);
        using Clear = void (*)();
        // One test may load several sessions in the same process, as the masters test does.
        // Emptying the log here keeps the events of an earlier run out of the checks of the next.
        // A plug-in without this symbol is left as it is.
        if (auto clear = reinterpret_cast<Clear>(session->loader()->symbol("OrvelleFakeClearEvents")))
            clear();
        return session;
    }
    // Options for an export without a dialog: run() goes straight to the export, so a test needs
    // no timer to press buttons.
    ExportSession::Options batch() const
    {
        ExportSession::Options options;
        options.destination = destination;
        options.batch = true;
        return options;
    }
    // Sorted by name, not in export order, so expected lists read lens, photo, rotated. Subfolders
    // and hidden files are left out.
    QStringList exported() const { return QDir(destination).entryList(QDir::Files, QDir::Name); }
};

// Reads the log out of the plug-in loaded in this process, so the session must still exist with
// its plug-in loaded. The text is copied into the returned list, one entry per line, and a plug-in
// without the function gives an empty list. An export run in another process cannot be read this
// way.
QStringList events(ExportSession& session)
{
    using Events = const char* (*)();
    auto read = reinterpret_cast<Events>(session.loader()->symbol("OrvelleFakeEvents"));
    return read ? QString::fromUtf8(read()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// Compares the entire log, so a missing, extra or reordered callback fails the test. Where an
// event names its thread, begin and finish belong to the main thread, and shouldExport and the
// writing to the worker.
TEST_F(ExportFixture, BatchExportRunsEveryCallbackOnItsThread)
{
    auto session = loaded("plugin-writes", batch());
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished) << qPrintable(session->problem());
    const QStringList lines = events(*session);
    const QStringList expected{
        // Without a window nothing shows thumbnails: the host hands none.
        QStringLiteral("activated:3:photo=0x0,rotated=0x0,lens=0x0"),
        QStringLiteral("begin:main:JPEG - Original Size:0:window=no"),
        QStringLiteral("willBeginExportToPath:main"),
        QStringLiteral("shouldExport:0:worker"),
        QStringLiteral("willExport:0"),
        QStringLiteral("write:0:photo.jpg:public.jpeg:64x48:worker:loop=1:turned=yes"),
        QStringLiteral("wrote:Framed photo.jpg"),
        QStringLiteral("didWrite:0:photo.jpg"),
        QStringLiteral("shouldExport:1:worker"),
        QStringLiteral("willExport:1"),
        QStringLiteral("write:1:rotated.jpg:public.jpeg:48x64:worker:loop=1:turned=yes"),
        QStringLiteral("wrote:Framed rotated.jpg"),
        QStringLiteral("didWrite:1:rotated.jpg"),
        QStringLiteral("shouldExport:2:worker"),
        QStringLiteral("willExport:2"),
        QStringLiteral("write:2:lens.jpg:public.jpeg:48x64:worker:loop=1:turned=yes"),
        QStringLiteral("wrote:Framed lens.jpg"),
        QStringLiteral("didWrite:2:lens.jpg"),
        QStringLiteral("didFinish:main"),
        QStringLiteral("deactivated:main"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(exported(), (QStringList{QStringLiteral("Framed lens.jpg"), QStringLiteral("Framed photo.jpg"),
                                       QStringLiteral("Framed rotated.jpg")}));
    // The two counts tell who wrote the files: here the plug-in took all three images and left
    // none to the host.
    EXPECT_EQ(session->plugInWrites(), 3);
    EXPECT_EQ(session->hostWrites(), 0);
    // The host's rendering carries the master's metadata, upright.
    const QJsonObject tool = hosttest::exiftool(QDir(destination).filePath(QStringLiteral("Framed lens.jpg")));
    EXPECT_EQ(tool.value("EXIF:LensModel").toString(), QStringLiteral("24-70mm f/2.8"));
    // The default of 1 lets a missing tag pass as well, since both mean that the picture is shown
    // as stored. A leftover tag such as 6 would turn the upright pixels a second time, and fails
    // here.
    EXPECT_EQ(tool.value("EXIF:Orientation").toInt(1), 1);
}

// With a limit of 32 the first photo, 64x48, is decoded at half size: its longer side goes from 64
// to 32 and the other from 48 to 24.
TEST_F(ExportFixture, AVersionHandedOverAsItsFileIsDecodedAheadForThePresetsLongerSide)
{
    ExportSession::Options options = batch();
    options.maximumLongSide = 32;
    auto session = loaded("decoded", options);
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished) << qPrintable(session->problem());
    const QStringList decoded = events(*session).filter(QRegularExpression(QStringLiteral("^decoded:")));
    // The two masters tagged as turned are handed over as upright copies, not as their files: nothing
    // decoded ahead.
    EXPECT_EQ(decoded.join(u'\n').toStdString(), "decoded:0:32x24 of 64x48:whole=yes\ndecoded:1:none\ndecoded:2:none");
}

// The plug-in itself notes a read made without its lock, and the test looks for that note. The
// samples the host took are then checked for agreement between their number and their text.
TEST_F(ExportFixture, ProgressIsReadUnderThePlugInsLockWhileTheExportThreadWritesIt)
{
    auto session = loaded("plugin-writes", batch());
    ASSERT_EQ(session->run(), ExportSession::Outcome::Finished);
    EXPECT_FALSE(events(*session).contains(QStringLiteral("progressReadWithoutLock")));
    const QList<ApertureExportProgress> samples = session->progressSamples();
    // Fatal, because the checks at the end call last(), which needs a list that is not empty.
    ASSERT_GE(samples.size(), 2);
    // Matches the two message forms that carry an image number: a step followed by exactly 200
    // dots, or "done". Other messages are passed over below, so read makes sure that at least one
    // sample was really compared.
    static const QRegularExpression step(QStringLiteral("^Image (\\d+) (step \\d+ \\.{200}|done)$"));
    int read = 0;
    for (const ApertureExportProgress& sample : samples) {
        EXPECT_EQ(sample.totalValue, 3u);
        const QRegularExpressionMatch match = step.match(sample.message);
        if (!match.hasMatch())
            continue;
        ++read;
        // Value and message have to come from the same moment: "Image 2 done" with a current value
        // of 1 would mean the sample mixed two states. Only the first 20 characters are printed on
        // failure, because of the dots.
        EXPECT_EQ(sample.currentValue, match.captured(1).toULongLong()) << qPrintable(sample.message.left(20));
    }
    EXPECT_GE(read, 1);
    EXPECT_EQ(samples.last().message, QStringLiteral("Image 3 done"));
    EXPECT_EQ(samples.last().currentValue, 3u);
}

// The preset here is one of the host's, so the plug-in has to be loaded with "host-presets";
// without it the export would be refused.
TEST_F(ExportFixture, TheHostWritesWhatThePlugInLeavesWithoutReplacingAnything)
{
    ExportSession::Options options = batch();
    options.presetName = QStringLiteral("TIFF - Original Size");
    options.naming = ExportFileNaming::CustomNameWithIndex;
    options.customName = QStringLiteral("Trip");
    // Takes the name that the first image would get. The index runs 1, 2, 3, so the host has to
    // move that image to "Trip 1 (1).tif", while images 2 and 3 keep their plain names.
    QFile existing(QDir(destination).filePath(QStringLiteral("Trip 1.tif")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("already here");
    existing.close();
    auto session = loaded("host-writes", options, "host-presets");
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished);
    EXPECT_EQ(session->hostWrites(), 3);
    // Four files for three writes: the fourth is the one that was there before, whose content is
    // checked next.
    EXPECT_EQ(exported(), (QStringList{QStringLiteral("Trip 1 (1).tif"), QStringLiteral("Trip 1.tif"),
                                       QStringLiteral("Trip 2.tif"), QStringLiteral("Trip 3.tif")}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("already here"));
    // "Trip 3" is the third version, lens, whose upright size is 48x64.
    const QJsonObject tool = hosttest::exiftool(QDir(destination).filePath(QStringLiteral("Trip 3.tif")));
    EXPECT_EQ(tool.value("EXIF:BitsPerSample").toString(), QStringLiteral("16 16 16"));
    EXPECT_EQ(tool.value("Composite:ImageSize").toString(), QStringLiteral("48 64"));
    // EXIF stores the altitude without a sign and says in a separate tag whether it lies below sea
    // level. If that tag were lost, this would read 4 instead of -4.
    EXPECT_NEAR(tool.value("Composite:GPSAltitude").toDouble(), -4, 1e-6);
}

// One way for the plug-in to end an export, with what has to be left of it.
struct EndCase {
    const char* mode;
    ExportSession::Outcome outcome;
    // Files in the destination afterwards. An export that does not finish may still leave some:
    // those already written stay.
    int files;
    // Joined with '|' in the order they were logged.
    const char* lastEvents;  // the plug-in's last two events
};

class ExportEnds : public ExportFixture, public ::testing::WithParamInterface<EndCase> {};

// The last two events show both where the export stopped and that the plug-in was still
// deactivated. An outcome other than Finished also has to come with a text that says why.
TEST_P(ExportEnds, ThePlugInDecidesHowTheExportEnds)
{
    const EndCase& c = GetParam();
    auto session = loaded(c.mode, batch());
    EXPECT_EQ(session->run(), c.outcome);
    EXPECT_EQ(exported().size(), c.files);
    const QStringList lines = events(*session);
    EXPECT_EQ(lines.mid(lines.size() - 2).join(u'|').toStdString(), c.lastEvents);
    if (c.outcome != ExportSession::Outcome::Finished) {
        EXPECT_FALSE(session->problem().isEmpty());
    }
}

// In all three cases "deactivated:main" comes last, whatever went before. "nofinish" has its 3
// files although the outcome is NotFinished; "cancel-during" stops with 1 file, after the first
// image. The names are spelled out because GoogleTest accepts no hyphen in a test name, so
// "cancel-during" could not serve as one.
INSTANTIATE_TEST_SUITE_P(
    Modes, ExportEnds,
    ::testing::Values(EndCase{"nobegin", ExportSession::Outcome::NotBegun, 0, "begin:main:JPEG - Original Size:0:window=no|deactivated:main"},
                      EndCase{"nofinish", ExportSession::Outcome::NotFinished, 3, "didFinish:main|deactivated:main"},
                      EndCase{"cancel-during", ExportSession::Outcome::Cancelled, 1, "didWrite:0:photo.jpg|deactivated:main"}),
    [](const auto& info) { return std::string(info.param.mode == std::string("nobegin") ? "NotBegun"
                                              : info.param.mode == std::string("nofinish") ? "NotFinished" : "Cancelled"); });

// Follows a preset chosen in the dialog all the way: the plug-in is told of it, begin reports it
// at index 1, and the files end in .tif.
TEST_F(ExportFixture, TheDialogShowsTheSettingsViewAndExportsOnExport)
{
    ExportSession::Options options;
    options.destination = destination;
    auto session = loaded("plugin-writes", options, "host-presets");
    // Queued before run(), the function is called once run() is processing events and the dialog
    // is up. An ASSERT in it leaves only this function, not the test.
    QTimer::singleShot(0, [&] {
        ExportDialog* dialog = session->dialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        bool shown = false;
        // The plug-in's settings view is found by the text of its label, which shows that the view
        // really sits inside the host's dialog.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            shown = shown || label->text() == QStringLiteral("Fake export settings");
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialog->destinationField()->text(), destination);
        // Choosing another preset is told to the plug-in; the export then renders TIFFs.
        dialog->findChild<QComboBox*>(QStringLiteral("presets"))->setCurrentIndex(1);
        // The click starts the export, so everything that should affect it has to be set before
        // this line.
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    });
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished);
    // The settings view's preview has the versions' upright thumbnails.
    EXPECT_TRUE(events(*session).contains(QStringLiteral("activated:3:photo=64x48,rotated=48x64,lens=48x64")));
    EXPECT_TRUE(events(*session).contains(QStringLiteral("presetChanged:TIFF - Original Size")));
    EXPECT_TRUE(events(*session).contains(QStringLiteral("begin:main:TIFF - Original Size:1:window=yes")));
    EXPECT_EQ(exported(), (QStringList{QStringLiteral("Framed lens.tif"), QStringLiteral("Framed photo.tif"),
                                       QStringLiteral("Framed rotated.tif")}));
}

// The refusal keeps the dialog open with the reason in its status label, so the user can correct
// the folder. That is why a second click, on Cancel, is needed to end run().
TEST_F(ExportFixture, TheDialogRefusesAnUnusableDestinationAndCancelEndsIt)
{
    ExportSession::Options options;
    // A path inside the temporary folder that is not created.
    options.destination = temp.filePath(QStringLiteral("nowhere"));
    auto session = loaded("plugin-writes", options);
    QTimer::singleShot(0, [&] {
        ExportDialog* dialog = session->dialog();
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("does not exist")));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(session->run(), ExportSession::Outcome::Cancelled);
    // The plug-in was not told of a destination, so the refused click did not start an export.
    EXPECT_FALSE(events(*session).contains(QStringLiteral("willBeginExportToPath:main")));
}

// Cancels from the main thread while the worker is writing the first image. That image is still
// completed, the second is not asked for, and didFinish is not sent.
TEST_F(ExportFixture, TheUsersCancelStopsTheExportAfterTheImageBeingWritten)
{
    auto session = loaded("wait-cancel", batch());
    QTimer watch;
    watch.setInterval(5);
    // Polls the log every 5 ms. The timer can fire only because run() keeps processing events on
    // this thread during the export.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString& line : events(*session)) {
            if (line.startsWith(QStringLiteral("write:0:"))) {
                // Stopped first, so that a later tick does not find the same line and cancel
                // again.
                watch.stop();
                session->cancel();
            }
        }
    });
    watch.start();
    EXPECT_EQ(session->run(), ExportSession::Outcome::Cancelled);
    const QStringList lines = events(*session);
    // This is how the cancel reaches the plug-in: the host tells it on the main thread.
    EXPECT_TRUE(lines.contains(QStringLiteral("shouldCancel:main")));
    EXPECT_FALSE(lines.contains(QStringLiteral("shouldExport:1:worker")));
    EXPECT_FALSE(lines.contains(QStringLiteral("didFinish:main")));
    EXPECT_EQ(exported(), QStringList{QStringLiteral("Framed photo.jpg")});
}

// Builds the session directly, since loaded() would load the fake plug-in. The two failed loads
// give different messages: one for a file that cannot be loaded, one for a module that loads but
// is of another kind.
TEST_F(ExportFixture, WithoutAPlugInNothingRuns)
{
    ExportSession session(*library, versions, batch());
    EXPECT_EQ(session.run(), ExportSession::Outcome::Refused);
    EXPECT_TRUE(exported().isEmpty());
    QString error;
    EXPECT_FALSE(session.loadPlugIn(temp.filePath(QStringLiteral("missing.so")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot load the export plug-in"))) << qPrintable(error);
    // A module without the export entry point.
    EXPECT_FALSE(session.loadPlugIn(QStringLiteral(ORVELLE_EDIT_MODULE), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not an export plug-in"))) << qPrintable(error);
}

// A plug-in that writes nothing on disk (an upload-only export) asks for no folder: a batch export
// without one goes ahead, and nothing is created anywhere, not even what the plug-in leaves to the host.
TEST_F(ExportFixture, AnExportThatWritesNothingOnDiskNeedsNoDestination)
{
    // The destination stays empty on purpose, although the fixture has made an Export folder.
    ExportSession::Options options;
    options.batch = true;
    const QStringList before = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The current folder is watched too: a file name joined to an empty destination is a relative
    // path and would end up there.
    const QStringList here = QDir().entryList(QDir::Files);
    auto session = loaded("no-disk", options);
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished) << qPrintable(session->problem());
    EXPECT_TRUE(session->destination().isEmpty());
    // The three images add up as 2 taken by the plug-in and 1 failure. The failure is the image
    // left to the host, which has no folder to write it to.
    EXPECT_EQ(session->plugInWrites(), 2);
    EXPECT_EQ(session->hostWrites(), 0);
    EXPECT_EQ(session->failures(), 1);
    EXPECT_TRUE(events(*session).contains(QStringLiteral("willBeginExportToPath:main")));
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir().entryList(QDir::Files), here);
}

// Only a file that exists complete at the end counts as written: an image the plug-in took without
// leaving a file of it (as on a full disk), or whose file is gone, is not.
TEST_F(ExportFixture, AnImageLeftWithoutACompleteFileIsNotCountedAsWritten)
{
    // The image without a file is the second, so the counts are 2 written and 1 failed, and its
    // report says NotWritten.
    auto session = loaded("no-file", batch());
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished);
    EXPECT_EQ(session->plugInWrites(), 2);
    EXPECT_EQ(session->failures(), 1);
    const QList<ExportSession::ImageReport> reports = session->imageReports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.at(0).files, QStringList{QDir(destination).filePath(QStringLiteral("Framed photo.jpg"))});
    EXPECT_EQ(reports.at(1).fate, ExportSession::ImageFate::NotWritten);
    // Cuts a file that was already counted as written down to zero bytes. No second run follows,
    // yet failures() goes from 1 to 2, so it looks at the files when it is called and does not
    // repeat a stored count.
    QFile emptied(QDir(destination).filePath(QStringLiteral("Framed lens.jpg")));
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.close();
    EXPECT_EQ(session->failures(), 2);

    // On the command line the images not written are named, and the status says so.
    for (const QString& file : exported())
        QFile::remove(QDir(destination).filePath(file));
    QString out;
    QString err;
    // The status is 1 although two images were written: one missing image is enough to make the
    // command fail.
    EXPECT_EQ(hosttest::runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), library->folder(), QStringLiteral("--dest"),
                                    destination, QStringLiteral("--batch")}, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), temp.path(), &out, &err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Exported 2 of 3 images"))) << qPrintable(out);
    EXPECT_TRUE(err.contains(QStringLiteral("orvelle: not written: rotated\n"))) << qPrintable(err);
}

// When the plug-in leaves an image to the host and its output choice for it says no metadata, the
// host's own file has none either: no EXIF, GPS, IPTC or XMP, the picture as it was.
TEST_F(ExportFixture, TheHostsOwnWriteLeavesTheMetadataOutWhenThePlugInSaysSo)
{
    auto session = loaded("host-writes-bare", batch());
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished);
    EXPECT_EQ(session->hostWrites(), 3);
    EXPECT_TRUE(events(*session).contains(QStringLiteral("metadata:2")));
    // One photo stored upright and one that has to be turned, as the host has to get both right
    // without leaving a tag behind.
    for (const char* name : {"photo.jpg", "lens.jpg"}) {
        SCOPED_TRACE(name);
        const QString written = QDir(destination).filePath(QLatin1String(name));
        const QJsonObject tags = hosttest::exiftool(written);
        // With an empty object the loop below would check nothing and pass.
        ASSERT_FALSE(tags.isEmpty());
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            // The groups are looked for anywhere in the key, so "GPS" also catches a derived entry
            // such as "Composite:GPSAltitude".
            for (const char* group : {"EXIF:", "IPTC:", "XMP", "GPS"})
                EXPECT_FALSE(it.key().contains(QLatin1String(group))) << qPrintable(it.key());
        }
        const QImage picture(written);
        // No orientation tag is left to turn the picture, so its pixels must be upright already:
        // 48x64 for lens, 64x48 for photo.
        EXPECT_EQ(picture.size(), QLatin1String(name) == QLatin1String("lens.jpg") ? QSize(48, 64) : QSize(64, 48));
    }
    // The master's bytes, less their metadata: the compressed picture is the same.
    const QImage master(library->imagePath(versions.at(0)));
    // Compares decoded pixels. Compressing the JPEG a second time would be likely to change some
    // of them.
    EXPECT_EQ(QImage(QDir(destination).filePath(QStringLiteral("photo.jpg"))), master);
}

// A plug-in that offers only its own presets has none of the host's offered: not in the dialog, and a
// batch export naming one is refused before anything is written.
TEST_F(ExportFixture, APlugInWithOnlyItsOwnPresetsIsOfferedNoneOfTheHosts)
{
    ExportSession::Options named = batch();
    named.presetName = QStringLiteral("TIFF - Original Size");
    auto refused = loaded("plugin-writes", named);
    EXPECT_EQ(refused->run(), ExportSession::Outcome::Refused);
    EXPECT_TRUE(refused->problem().contains(QStringLiteral("only its own presets"))) << qPrintable(refused->problem());
    refused.reset();
    // Checked before the second half, which exports three files into the same folder.
    EXPECT_TRUE(exported().isEmpty());

    ExportSession::Options options;
    options.destination = destination;
    auto session = loaded("plugin-writes", options);
    QTimer::singleShot(0, [&] {
        ExportDialog* dialog = session->dialog();
        ASSERT_TRUE(dialog);
        // The list is absent altogether, not merely empty, and the index is -1 because no preset
        // of the host is chosen. The export still begins with preset 0, which is then the
        // plug-in's own.
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("presets")), nullptr);
        EXPECT_EQ(dialog->presetIndex(), -1);
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    });
    EXPECT_EQ(session->run(), ExportSession::Outcome::Finished);
    EXPECT_TRUE(events(*session).contains(QStringLiteral("begin:main:JPEG - Original Size:0:window=yes")));
    EXPECT_EQ(exported().size(), 3);
}

// Masters are offered only to a plug-in that exports them, which is then handed each photo as it was
// imported, not what an editable version made of it.
TEST_F(ExportFixture, MastersGoOnlyToAPlugInThatExportsThem)
{
    // The version gets a file of its own, which is then overwritten with a picture unlike its
    // master.
    const QString editable = library->makeEditableVersion(versions.at(0), true);
    ASSERT_FALSE(editable.isEmpty());
    // 10x10 against the master's 64x48: the size in the plug-in's write event tells which of the
    // two it was handed.
    QImage edited(10, 10, QImage::Format_RGBA8888_Premultiplied);
    edited.fill(Qt::red);
    // This local hides the fixture's member of the same name. batch() is a member function and
    // still uses the folder.
    auto destination = imageio::ImageDestination::createWithFile(library->editableFilePath(editable), QLatin1String(imageio::kTypeTIFF));
    ASSERT_TRUE(destination);
    destination->addImage(gfx::Image(edited, gfx::ColorSpace::sRGB()), {});
    ASSERT_TRUE(destination->finalize());
    // loaded() passes on the fixture's versions, so the sessions below export just this one edited
    // version.
    versions = {editable};
    // Without masters the edited picture is handed over, 10x10. With masters it depends on the
    // plug-in: one that does not allow them has the export refused, one that does gets the 64x48
    // original.
    const struct {
        bool masters;
        const char* allows;
        ExportSession::Outcome outcome;
        const char* write;  // the plug-in's record of the image handed over
    } cases[] = {
        {false, "", ExportSession::Outcome::Finished, "write:0:photo.jpg:public.jpeg:10x10"},
        {true, "", ExportSession::Outcome::Refused, nullptr},
        {true, "masters", ExportSession::Outcome::Finished, "write:0:photo.jpg:public.jpeg:64x48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.masters << " " << c.allows);
        ExportSession::Options options = batch();
        options.masters = c.masters;
        auto session = loaded("plugin-writes", options, c.allows);
        EXPECT_EQ(session->run(), c.outcome);
        const QStringList written = events(*session).filter(QRegularExpression(QStringLiteral("^write:")));
        if (c.write) {
            ASSERT_EQ(written.size(), 1);
            EXPECT_TRUE(written.first().startsWith(QLatin1String(c.write))) << qPrintable(written.first());
        } else {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_TRUE(session->problem().contains(QStringLiteral("does not export masters")));
        }
    }
}

// Ctrl-C or SIGTERM during a batch export or a frame run: the image being written is finished, no other
// is begun, the terminal says how many were written, the status tells the signal, and the library's
// catalog is whole.
TEST_F(ExportFixture, ASignalStopsTheRunAfterTheImageBeingWritten)
{
    // The export runs in another process, where events() cannot read the plug-in's memory, so the
    // plug-in is given a log file to write to.
    const QString log = temp.filePath(QStringLiteral("events.log"));
    const QStringList photos{hosttest::fixture(QStringLiteral("imageio/photo.jpg")), hosttest::fixture(QStringLiteral("imageio/rotated.jpg")),
                             hosttest::fixture(QStringLiteral("host/lens.jpg"))};
    // The statuses follow the shell's rule of 128 plus the signal number: SIGINT is 2, giving 130,
    // and SIGTERM is 15, giving 143. "export" works from the library, while "frame" is given the
    // photo files themselves.
    const struct {
        QStringList arguments;
        int signal;
        int status;
        const char* says;
    } cases[] = {
        {QStringList{QStringLiteral("export"), QStringLiteral("--library"), library->folder(), QStringLiteral("--dest"), destination,
                     QStringLiteral("--batch")},
         SIGINT, 130, "orvelle: interrupted: 1 of 3 images written."},
        {QStringList{QStringLiteral("frame"), QStringLiteral("--out"), destination} + photos, SIGTERM, 143,
         "orvelle: interrupted: 1 of 3 photos framed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.first().toStdString());
        for (const QString& file : exported())
            QFile::remove(QDir(destination).filePath(file));
        // The log of the first run already contains "write:0:". If it stayed, the second run would
        // be signalled before its first image was begun.
        QFile::remove(log);
        QProcessEnvironment environment = hosttest::orvelleEnvironment(QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), temp.path());
        environment.insert(QStringLiteral("ORVELLE_FAKE_EXPORT"), QStringLiteral("wait-cancel"));
        environment.insert(QStringLiteral("ORVELLE_FAKE_LOG"), log);
        QProcess orvelle;
        orvelle.setProcessEnvironment(environment);
        orvelle.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), c.arguments);
        ASSERT_TRUE(orvelle.waitForStarted());
        // Once the first image is being written.
        const auto writing = [&] {
            // Opened afresh at each call, as the other process creates the file and goes on adding
            // to it. The leading line break in the search makes sure the event starts a line.
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("\nwrite:0:");
        };
        QElapsedTimer waited;
        waited.start();
        while (!writing() && waited.elapsed() < 30000)
            QThread::msleep(10);
        // The loop also ends after 30 seconds without a result. Asking once more here turns that
        // into a failure before a signal is sent.
        ASSERT_TRUE(writing());
        ::kill(pid_t(orvelle.processId()), c.signal);
        ASSERT_TRUE(orvelle.waitForFinished(30000));
        // A process that the signal itself had ended would be reported as CrashExit. NormalExit
        // shows that the program caught it and left with its own status.
        EXPECT_EQ(orvelle.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvelle.exitCode(), c.status);
        const QString err = QString::fromUtf8(orvelle.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << qPrintable(err);
        EXPECT_EQ(exported(), QStringList{QStringLiteral("Framed photo.jpg")});
        // The picture has to decode, so the one file present is not a half-written one.
        EXPECT_FALSE(QImage(QDir(destination).filePath(QStringLiteral("Framed photo.jpg"))).isNull());
    }
    // Opened without leave to create, so it is the existing catalog that has to be readable after
    // the interruption.
    QString error;
    EXPECT_TRUE(PhotoLibrary::open(library->folder(), false, &error)) << qPrintable(error);
}

// Asks without a session. An empty text means that the folder can be used; otherwise the text
// names the problem: no path at all, a missing folder, a file in its place, or a folder that takes
// no files.
TEST(ExportDestination, ProblemsAreNamed)
{
    QTemporaryDir temp;
    EXPECT_TRUE(ExportSession::destinationProblem(temp.path()).isEmpty());
    EXPECT_TRUE(ExportSession::destinationProblem({}).contains(QStringLiteral("No destination")));
    EXPECT_TRUE(ExportSession::destinationProblem(temp.filePath(QStringLiteral("x"))).contains(QStringLiteral("does not exist")));
    QFile file(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(ExportSession::destinationProblem(file.fileName()).contains(QStringLiteral("not a folder")));
    // A folder no one may create files in, whoever runs the tests.
    EXPECT_TRUE(ExportSession::destinationProblem(QStringLiteral("/proc")).contains(QStringLiteral("cannot be written")));
}

TEST(TerminalProgressBar, DrawsTheCountAndTheMessage)
{
    // The bar has 20 cells. 3 of 10 fills 3 * 20 / 10 = 6 of them and leaves 14 dots.
    EXPECT_EQ(TerminalProgressBar::text(3, 10, QStringLiteral("Exporting image 4 of 10..."), false),
              QStringLiteral("[######..............] 3/10  Exporting image 4 of 10..."));
    // With a total of 0 there is no share to draw, so the bar is all waves and no count follows
    // it.
    EXPECT_EQ(TerminalProgressBar::text(0, 0, QString(), true), QStringLiteral("[~~~~~~~~~~~~~~~~~~~~]"));
    // 12 of 10 would fill 24 cells. The bar stops at 20, while the count is printed as it was
    // given.
    EXPECT_EQ(TerminalProgressBar::text(12, 10, QString(), false), QStringLiteral("[####################] 12/10"));
}

// The command line, run as a user would.
using hosttest::runOrvelle;

// Two of the three versions are named, so the total is 2 and lens, the third in the library,
// counts as image 2. The summary goes to standard output and the progress bar to standard error.
TEST_F(ExportFixture, TheExportCommandRunsInBatchModeWithAProgressBar)
{
    QString out;
    QString err;
    const QStringList arguments{QStringLiteral("export"), QStringLiteral("--library"), library->folder(), QStringLiteral("--dest"),
                                destination, QStringLiteral("--batch"), versions.at(0), versions.at(2)};
    EXPECT_EQ(runOrvelle(arguments, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), temp.path(), &out, &err), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains(QStringLiteral("Exported 2 of 2 images"))) << qPrintable(out);
    EXPECT_TRUE(err.contains(QStringLiteral("[####################] 2/2  Image 2 done"))) << qPrintable(err);
    EXPECT_EQ(exported().size(), 2);
}

// Three commands that cannot go ahead: a missing destination, an unknown version and a missing
// library. Each ends with status 1 and is checked for a text of its own. The folder is looked at
// once at the end, which covers all three.
TEST_F(ExportFixture, TheExportCommandReportsWhatStopsIt)
{
    QString out;
    QString err;
    const QString fake = QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR);
    const QString lib = library->folder();
    EXPECT_EQ(runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), lib, QStringLiteral("--dest"),
                          temp.filePath(QStringLiteral("missing")), QStringLiteral("--batch")}, fake, temp.path(), &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("does not exist"))) << qPrintable(err);
    EXPECT_EQ(runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), lib, QStringLiteral("--dest"), destination,
                          QStringLiteral("--batch"), QStringLiteral("nonesuch")}, fake, temp.path(), &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("'nonesuch' is neither a version"))) << qPrintable(err);
    EXPECT_EQ(runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), temp.filePath(QStringLiteral("nolib")),
                          QStringLiteral("--dest"), destination, QStringLiteral("--batch")}, fake, temp.path(), &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("There is no photo library"))) << qPrintable(err);
    EXPECT_TRUE(exported().isEmpty());
}

// The real export plug-in, without a window: every version framed by the plug-in (none left to the
// host) under its version's name, with the photo's metadata.
TEST_F(ExportFixture, TheExportPlugInFramesEveryVersionInBatchMode)
{
    QString out;
    QString err;
    EXPECT_EQ(runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), library->folder(), QStringLiteral("--dest"),
                          destination, QStringLiteral("--batch")}, {}, temp.path(), &out, &err), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains(QStringLiteral("Exported 3 of 3 images"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("3 written by the plug-in, 0 by the host"))) << qPrintable(out);
    EXPECT_TRUE(err.contains(QStringLiteral("Exported 3 of 3 images."))) << qPrintable(err);
    // Fatal, because the checks that follow read these files by name.
    ASSERT_EQ(exported(), (QStringList{"lens.jpg", "photo.jpg", "rotated.jpg"}));
    const QJsonObject lens = hosttest::exiftool(QDir(destination).filePath(QStringLiteral("lens.jpg")));
    EXPECT_EQ(lens.value(QStringLiteral("EXIF:Model")).toString(), QStringLiteral("Nikon D750"));
    EXPECT_EQ(lens.value(QStringLiteral("EXIF:ISO")).toInt(), 1600);
    EXPECT_EQ(lens.value(QStringLiteral("EXIF:Orientation")).toInt(1), 1);
    EXPECT_FALSE(QImage(QDir(destination).filePath(QStringLiteral("rotated.jpg"))).isNull());
    // The files are the plug-in's renderings, not the host's copies.
    EXPECT_NE(hosttest::checksum(QDir(destination).filePath(QStringLiteral("photo.jpg"))),
              hosttest::checksum(hosttest::fixture(QStringLiteral("imageio/photo.jpg"))));

    // A longer side asked for on the command line bounds every output, as a preset's would.
    const QString smaller = temp.filePath(QStringLiteral("Smaller"));
    ASSERT_TRUE(QDir().mkpath(smaller));
    EXPECT_EQ(runOrvelle({QStringLiteral("export"), QStringLiteral("--library"), library->folder(), QStringLiteral("--dest"),
                          smaller, QStringLiteral("--batch"), QStringLiteral("--long-side"), QStringLiteral("32")},
                         {}, temp.path(), &out, &err), 0) << qPrintable(err);
    for (const QString& name : {QStringLiteral("lens.jpg"), QStringLiteral("photo.jpg"), QStringLiteral("rotated.jpg")}) {
        // A missing or unreadable file gives a null image of size 0x0, so it fails this check too.
        // Otherwise the longer side, whichever it is, has to be exactly 32.
        const QSize size = QImage(QDir(smaller).filePath(name)).size();
        EXPECT_EQ(std::max(size.width(), size.height()), 32) << qPrintable(name);
    }
}

// Loads the real plug-in directly, so the fake one's modes and event log play no part here; the
// editor's widget is watched instead.
TEST_F(ExportFixture, TheExportPlugInsEditorSitsInTheDialogUntilTheExportEnds)
{
    ExportSession::Options options;
    options.destination = destination;
    ExportSession session(*library, versions, options);
    QString error;
    ASSERT_TRUE(session.loadPlugIn(QStringLiteral(ORVELLE_EXPORT_MODULE), &error)) << qPrintable(error);
    // Becomes null by itself when the widget is destroyed. It is declared outside the timer's
    // function so that it can still be asked after run().
    QPointer<QWidget> canvas;
    QTimer::singleShot(0, [&] {
        ExportDialog* dialog = session.dialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->windowTitle().startsWith(QStringLiteral("Orvelle v"))) << qPrintable(dialog->windowTitle());
        canvas = dialog->findChild<QWidget*>(QStringLiteral("imagePreviewCanvas"));
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(canvas->isVisible());
        // The first version is drawn in its frame: colours of the photo among the greys of the band and
        // the empty canvas.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Grabbed again at each try: the wait processes events in between, so a picture
                // that takes a while to appear has up to 5 seconds to do so.
                const QImage shot = canvas->grab().toImage();
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        // Greys have a saturation of 0. The brightness limit is needed because
                        // almost black pixels can look strongly coloured in numbers: red 2, green
                        // 1, blue 1 has a saturation of about 127 but a value of only 2.
                        if (c.saturation() > 80 && c.value() > 40)
                            return true;
                    }
                return false;
            },
            5000));
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    });
    EXPECT_EQ(session.run(), ExportSession::Outcome::Finished);
    EXPECT_EQ(exported().size(), 3);
    // The plug-in releases its editor when it is deactivated at the end of the export.
    EXPECT_TRUE(canvas.isNull());
}

}  // namespace
