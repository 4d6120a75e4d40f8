/*
 * Runs edit sessions against a small photo library, some in-process through EditSession or
 * HostEditManager, others by starting the host executable as a child process. Each test gets a
 * fresh temporary library holding two imported photos, whose checksums are recorded so that a test
 * can show the masters were not altered. In-process sessions pick the fake plug-in's behaviour
 * through an environment variable set before loading, then read back the event log that the
 * plug-in exports. The results are checked against the catalog in memory, the files on disk and,
 * in many tests, the library opened a second time from its folder.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

#include "ApertureExportKeys.h"
#include "EditSession.h"
#include "HostTestSupport.h"
#include "PhotoLibrary.h"
#include "PluginLoader.h"

namespace {

// The folder macro must expand to a string literal, because it is joined to the file name by
// literal concatenation.
QString fakeEditModule()
{
    return QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR "/OrvelleEdit.so");
}

// Members are destroyed in reverse order, so the library is closed before the temporary folder
// holding it is removed. Keep `temp` declared first.
struct EditSessionFixture : ::testing::Test {
    QTemporaryDir temp;
    std::unique_ptr<PhotoLibrary> library;
    QStringList originals;
    // Path of each master mapped to its checksum right after import. Photos a test imports later
    // are not in it.
    QMap<QString, QByteArray> masterChecksums;

    // A fatal failure here makes GoogleTest skip the test body, so tests may rely on `library` and
    // on two ids in import order: photo.jpg at 0, lens.jpg at 1.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QString error;
        library = PhotoLibrary::open(temp.filePath(QStringLiteral("Library")), true, &error);
        ASSERT_TRUE(library) << qPrintable(error);
        for (const char* fixture : {"imageio/photo.jpg", "host/lens.jpg"}) {
            const QString id = library->importFile(hosttest::fixture(QString::fromLatin1(fixture)), {}, false, &error);
            ASSERT_FALSE(id.isEmpty()) << qPrintable(error);
            originals.append(id);
            masterChecksums.insert(library->imagePath(id), hosttest::checksum(library->imagePath(id)));
        }
    }
    // The environment belongs to the whole process, so a mode left set would reach later tests and
    // the child processes they start. GoogleTest calls this even when the body stopped at a failed
    // ASSERT.
    void TearDown() override { qunsetenv("ORVELLE_FAKE_EDIT"); }

    void expectMastersUntouched()
    {
        for (auto it = masterChecksums.begin(); it != masterChecksums.end(); ++it)
            EXPECT_EQ(hosttest::checksum(it.key()), it.value()) << qPrintable(it.key());
    }
    // Not recursive, and hidden files are left out. A folder that does not exist gives an empty
    // list, the same as an empty folder.
    QStringList filesUnder(const QString& folder) const
    {
        QStringList files;
        for (const QFileInfo& info : QDir(library->folder() + u'/' + folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            files.append(info.fileName());
        return files;
    }
};

// Calls a function exported by the loaded plug-in, so the session has to be alive still. Blank
// lines are dropped, and a missing symbol gives an empty list.
QStringList events(EditSession& session)
{
    using Events = const char* (*)();
    // The symbol is a bare address and nothing checks its signature, so the alias has to match
    // what the plug-in exports.
    auto read = reinterpret_cast<Events>(session.loader()->symbol("OrvelleFakeEvents"));
    return read ? QString::fromUtf8(read()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// The -1 for "not found" sorts before every real index, so a "comes before" comparison alone could
// pass for an event that was not logged. Callers need a check against 0 as well.
qsizetype indexOfPrefix(const QStringList& lines, const QString& prefix)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

// Loads the fake plug-in in the given mode but does not run it, which lets a test adjust the edit
// manager first. A failed load is recorded as a test failure without stopping the caller.
std::unique_ptr<EditSession> loadedSession(PhotoLibrary& library, const QStringList& selection, const char* mode)
{
    // Set before the plug-in is loaded, so that the mode is already there whenever the plug-in
    // reads it.
    qputenv("ORVELLE_FAKE_EDIT", mode);
    auto session = std::make_unique<EditSession>(library, selection);
    QString error;
    EXPECT_TRUE(session->loadPlugIn(fakeEditModule(), &error)) << qPrintable(error);
    using Clear = void (*)();
    // Events logged up to this point are dropped, so positions in the list count from the run
    // itself.
    if (auto clear = reinterpret_cast<Clear>(session->loader()->symbol("OrvelleFakeClearEvents")))
        clear();
    return session;
}

TEST_F(EditSessionFixture, ImportsReportedBeforeTheWorkerEndsEndTheSessionKeepingEditableVersions)
{
    auto session = loadedSession(*library, originals, "import");
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    // `value(1)` gives an empty string when the log is too short, so the test fails with a message
    // instead of reading past the end. The ids must arrive in selection order.
    EXPECT_EQ(lines.value(1), QStringLiteral("begin:main:") + originals.join(u','));
    EXPECT_TRUE(lines.contains(QStringLiteral("properties:%1:lens:48x64:master").arg(originals.at(1))));
    EXPECT_TRUE(lines.contains(QStringLiteral("editableVersionIds:worker:2")));
    const qsizetype firstImport = indexOfPrefix(lines, QStringLiteral("imported:main:Result 0.tif:"));
    const qsizetype secondImport = indexOfPrefix(lines, QStringLiteral("imported:main:Result 1.tif:"));
    const qsizetype workerDone = lines.indexOf(QStringLiteral("workerDone:main"));
    // Checking the first index is enough: with 0 <= first < second < workerDone, the other two
    // must have been found as well.
    ASSERT_GE(firstImport, 0);
    EXPECT_LT(firstImport, secondImport);
    EXPECT_LT(secondImport, workerDone);
    EXPECT_EQ(lines.last(), QStringLiteral("end"));

    // Two editable versions stacked with their originals, two imports stacked with them too and keyworded.
    const QStringList created = session->editManager().createdVersionIds();
    ASSERT_EQ(created.size(), 4);
    for (const QString& id : created)
        EXPECT_TRUE(library->contains(id));
    // The line reads `imported:main:Result 0.tif:<id>`, so fields 0 to 2 are fixed and everything
    // from field 3 onwards is the version id.
    const QString imported = lines.at(firstImport).section(u':', 3);
    EXPECT_EQ(library->version(imported)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
    EXPECT_TRUE(library->stacks().first().contains(imported));
    // The original stays at the front of its stack, with the versions made from it behind.
    EXPECT_EQ(library->stacks().first().first(), originals.first());
    // Only the two editable versions have files here; the two imports do not add to this folder.
    EXPECT_EQ(filesUnder(QStringLiteral("Versions")).size(), 2);
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, ImportsReportedAfterTheWorkerEndsDeleteTheEditableVersionsAtTheLastReport)
{
    auto session = loadedSession(*library, originals, "import");
    HostEditManager& manager = session->editManager();
    // Has to come before `run()`, so that no import report gets through until the worker-done hook
    // releases them.
    manager.setImportReportsHeld(true);
    using Hook = void (*)(void*);
    using SetHook = void (*)(Hook, void*);
    auto setHook = reinterpret_cast<SetHook>(session->loader()->symbol("OrvelleFakeSetWorkerDoneHook"));
    ASSERT_TRUE(setHook);
    // The lambda captures nothing, which is what lets it convert to a plain function pointer. The
    // manager travels through the context argument instead.
    setHook([](void* context) { static_cast<HostEditManager*>(context)->releaseImportReports(); }, &manager);
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    // The plug-in was given a raw pointer to the manager, which belongs to the session. The hook
    // is cleared while both still exist.
    setHook(nullptr, nullptr);

    const QStringList lines = events(*session);
    const qsizetype workerDone = lines.indexOf(QStringLiteral("workerDone:main"));
    ASSERT_GE(workerDone, 0);
    // As `workerDone` is at least 0 here, being greater also proves that the event was logged.
    EXPECT_GT(indexOfPrefix(lines, QStringLiteral("imported:main:Result 0.tif:")), workerDone);
    EXPECT_GT(indexOfPrefix(lines, QStringLiteral("imported:main:Result 1.tif:")), workerDone);
    EXPECT_EQ(lines.last(), QStringLiteral("end"));
    // The editable versions went at the last report: only the originals and the two imports are left.
    EXPECT_EQ(manager.deletedVersionIds().size(), 2);
    EXPECT_EQ(library->versionIds().size(), 4);
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, CancelRemovesEverythingTheSessionMade)
{
    // Taken before the session exists. Comparing whole property lists later catches any leftover
    // in the catalog, such as a keyword or a stack, that a comparison of ids would miss.
    const LibraryCatalog before = library->catalogSnapshot();
    const QStringList mastersBefore = filesUnder(QStringLiteral("Masters/Imports"));
    auto session = loadedSession(*library, originals, "cancel");
    EXPECT_EQ(session->run(), EditSession::Outcome::Cancelled);
    EXPECT_EQ(events(*session).last(), QStringLiteral("cancel"));
    EXPECT_EQ(library->versionIds(), originals);
    EXPECT_TRUE(library->stacks().isEmpty());
    EXPECT_EQ(library->catalogSnapshot().toPropertyList(), before.toPropertyList());
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
    EXPECT_EQ(filesUnder(QStringLiteral("Masters/Imports")), mastersBefore);
    QString error;
    // Opens the folder again, so the check covers what was saved and not just the catalog held in
    // memory.
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds(), originals);
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, WritingInPlaceChangesOnlyTheEditableFiles)
{
    auto session = loadedSession(*library, originals, "inplace");
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    // One successful write for each of the two originals.
    EXPECT_EQ(lines.count(QStringLiteral("written:yes")), 2);
    const QStringList editable = session->editManager().editableVersionIds();
    ASSERT_EQ(editable.size(), 2);
    for (const QString& id : editable) {
        EXPECT_EQ(library->version(id)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
        // ExifTool lists one number per sample, so this means three samples of 16 bits each.
        EXPECT_EQ(hosttest::exiftool(library->editableFilePath(id)).value("EXIF:BitsPerSample").toString(),
                  QStringLiteral("16 16 16"));
    }
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, ImportsRefusedByTheLibraryAreReportedFailedByThePlugIn)
{
    auto session = loadedSession(*library, originals, "import");
    // Set before the run, so the plug-in finds imports refused from the start of its session.
    session->editManager().setCanImport(false);
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    EXPECT_TRUE(lines.contains(QStringLiteral("canImport:no")));
    // Matching is at the start of the line, so the `notImported:` events do not count as
    // `imported:` ones.
    EXPECT_EQ(indexOfPrefix(lines, QStringLiteral("imported:")), -1);
    // Result 1 is the second result, so finding it shows that the plug-in went on after the first
    // refusal.
    EXPECT_GE(indexOfPrefix(lines, QStringLiteral("notImported:Result 1.tif")), 0);
    EXPECT_EQ(library->versionIds().size(), 4);  // the originals and their editable versions
}

// Nothing in this test closes or cancels anything: `run()` has to notice by itself that no window
// came up, and it reports that with an outcome of its own.
TEST_F(EditSessionFixture, APlugInWithoutAWindowHasItsSessionCancelled)
{
    auto session = loadedSession(*library, originals, "nowindow");
    EXPECT_EQ(session->run(), EditSession::Outcome::CancelledNoWindow);
    EXPECT_EQ(library->versionIds(), originals);
}

TEST_F(EditSessionFixture, ClosingTheWindowWithTheSessionOpenCancelsIt)
{
    auto session = loadedSession(*library, originals, "idle");
    HostEditManager& manager = session->editManager();
    // A zero timer fires only once an event loop is running, so this body executes inside `run()`.
    // The captured references stay valid because `run()` returns before they go out of scope.
    QTimer::singleShot(0, [&] {
        // Something the session made, then the user closes the window.
        manager.editableVersionsOfVersionsRequestedFormat({originals.first()}, 2, true);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->close();
        }
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::CancelledClosed);
    // The outcome tells that the window was closed, while the manager itself ends in its ordinary
    // cancelled state.
    EXPECT_EQ(manager.state(), HostEditManager::State::Cancelled);
    EXPECT_EQ(library->versionIds(), originals);
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
}

// Works on the manager directly, with no plug-in loaded.
TEST_F(EditSessionFixture, VersionsDeletedInACancelledSessionComeBack)
{
    HostEditManager manager(*library, originals);
    // The answer is a list with one map per version. If it is empty, `value(0)` gives an invalid
    // variant, which turns into an empty map and then an empty id, and the next assertion catches
    // that.
    const QString editable = manager.editableVersionsOfVersionsRequestedFormat({originals.first()}, 2, true)
                                 .value(0).toMap().value(QLatin1String(kExportKeyUniqueID)).toString();
    ASSERT_FALSE(editable.isEmpty());
    const QString master = library->imagePath(originals.last());
    manager.deleteVersions({originals.last()});
    EXPECT_FALSE(library->contains(originals.last()));
    EXPECT_TRUE(QFileInfo::exists(master));  // kept until the session ends
    manager.cancelEditSession();
    // The list is compared whole, so the deleted version must return to its old place and the
    // editable one must be gone.
    EXPECT_EQ(library->versionIds(), originals);
    EXPECT_TRUE(QFileInfo::exists(master));
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
    // Nothing more happens once the session is over.
    manager.addHierarchicalKeywords({{QStringLiteral("Late")}}, originals);
    EXPECT_TRUE(library->version(originals.first())->keywords.isEmpty());
}

// Four threads ask for two originals: threads 0 and 2 for the first, 1 and 3 for the second. Every
// request makes its own version and file, giving 4 of each, yet the manager lists only 2 as
// editable.
TEST_F(EditSessionFixture, EditableVersionsMayBeAskedForFromSeveralThreadsAtOnce)
{
    HostEditManager manager(*library, originals);
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        workers.emplace_back([&, t] {
            const QVariantList answer =
                manager.editableVersionsOfVersionsRequestedFormat({originals.at(t % 2)}, 2, true);
            made += int(answer.size());
            (void)manager.editableVersionIds();
        });
    }
    // All threads must be joined before the totals are read, and before the vector goes, since
    // destroying a joinable thread terminates the program.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(made.load(), 4);
    EXPECT_EQ(manager.createdVersionIds().size(), 4);
    EXPECT_EQ(manager.editableVersionIds().size(), 2);
    EXPECT_EQ(filesUnder(QStringLiteral("Versions")).size(), 4);
    QString error;
    // The 2 originals plus the 4 versions made. The manager is still alive, so opening the library
    // does not remove its versions.
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds().size(), 6);
}

// What a session made outlives it only when the session ends: cancelled, or never ended (its process
// killed, its manager gone), it leaves nothing once the library is opened again.
class SessionEndings : public EditSessionFixture, public ::testing::WithParamInterface<const char*> {};

// With "none" neither call is made, and the manager is simply destroyed at the end of the inner
// block. The checks after that block therefore see the library with no session running, whichever
// ending was used.
TEST_P(SessionEndings, OnlyAnEndedSessionKeepsWhatItMade)
{
    const QString ending = QString::fromLatin1(GetParam());
    const QString result = temp.filePath(QStringLiteral("Result.tif"));
    {
        HostEditManager manager(*library, originals);
        ASSERT_EQ(manager.editableVersionsOfVersionsRequestedFormat({originals.first()}, 2, true).size(), 1);
        ASSERT_TRUE(QFile::copy(hosttest::fixture(QStringLiteral("imageio/photo16.tif")), result));
        manager.importImageAtPath(result, false, {originals.first()});
        // One editable version and one import.
        ASSERT_EQ(manager.createdVersionIds().size(), 2);
        if (ending == u"end")
            manager.endEditSession();
        else if (ending == u"cancel")
            manager.cancelEditSession();
        // While the session runs, opening the library leaves its versions alone.
        QString error;
        // Two originals plus the two versions made give 4. After a cancel those two are already
        // gone, which leaves 2.
        EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds().size(), ending == u"cancel" ? 2 : 4);
    }
    QString error;
    auto reopened = PhotoLibrary::open(library->folder(), false, &error);
    ASSERT_TRUE(reopened) << qPrintable(error);
    const bool kept = ending == u"end";
    // An ended session leaves 4 versions, 1 editable file and 3 masters (2 originals and the
    // import). Either other ending leaves 2, 0 and 2.
    EXPECT_EQ(reopened->versionIds().size(), kept ? 4 : 2);
    EXPECT_EQ(filesUnder(QStringLiteral("Versions")).size(), kept ? 1 : 0);
    EXPECT_EQ(filesUnder(QStringLiteral("Masters/Imports")).size(), kept ? 3 : 2);
    // Whatever the ending, no file may remain in the sessions folder after the library has been
    // opened again.
    EXPECT_TRUE(filesUnder(QLatin1String(PhotoLibrary::kEditSessionsFolder)).isEmpty());
    // Opened again, it stays as it is.
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->catalogSnapshot().toPropertyList(),
              reopened->catalogSnapshot().toPropertyList());
    expectMastersUntouched();
}

// The parameter becomes the end of the test name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Endings, SessionEndings, ::testing::Values("end", "cancel", "none"),
                         [](const auto& info) { return std::string(info.param); });

// The command line, run as a user would.
struct EditCommandFixture : EditSessionFixture {
    // Appends standard error to `output`, so one string can be searched for messages from either
    // stream. `output` must not be null. The tests of the real plug-in pass an empty `pluginDir`.
    int runOrvelle(const QStringList& arguments, const QString& pluginDir, QString* output)
    {
        QString err;
        const int status = hosttest::runOrvelle(arguments, pluginDir, temp.path(), output, &err);
        *output += err;
        return status;
    }
};

TEST_F(EditCommandFixture, RunsTheSessionOnVersionsAndFiles)
{
    QString output;
    // Mixes the id of a version already in the library with a photo file from outside it.
    const QStringList arguments{QStringLiteral("edit"), QStringLiteral("--library"), library->folder(), originals.at(1),
                                hosttest::fixture(QStringLiteral("imageio/photo-sw.png"))};
    EXPECT_EQ(runOrvelle(arguments, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("Edit session ended: 4 new versions"))) << qPrintable(output);
    QString error;
    // 2 originals, 1 version for the file given on the command line and the 4 new ones make 7.
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds().size(), 7);
    expectMastersUntouched();
}

TEST_F(EditCommandFixture, ReportsWhatCannotBeEdited)
{
    QString output;
    QString error;
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--library"), library->folder(), QStringLiteral("nonesuch")},
                         QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("'nonesuch' is neither a version"))) << qPrintable(output);
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--library"), temp.filePath(QStringLiteral("none")), originals.first()},
                         QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("There is no photo library"))) << qPrintable(output);
    QDir().mkpath(temp.filePath(QStringLiteral("broken")));
    QFile catalog(temp.filePath(QStringLiteral("broken/Library.plist")));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    // The open elements are never closed, so this is not well-formed XML and cannot be read as a
    // catalog.
    catalog.write("<plist><dict><key>Versions</key>");
    catalog.close();
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--library"), temp.filePath(QStringLiteral("broken")),
                          hosttest::fixture(QStringLiteral("imageio/photo.jpg"))}, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("catalog"))) << qPrintable(output);
    // A button the real plug-in's window does not have: the host cancels the session.
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--press"), QStringLiteral("Nonesuch"), QStringLiteral("--library"),
                          library->folder(), originals.first()}, {}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("has no button 'Nonesuch'"))) << qPrintable(output);
    // The failed runs, including the one that got as far as a session, leave the library with just
    // its originals.
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds(), originals);
}

// The real plug-in, with the host pressing its buttons as the user would.
TEST_F(EditCommandFixture, TheRealPlugInFramesVersionsInPlaceOrCancels)
{
    QString output;
    QString error;
    const LibraryCatalog before = library->catalogSnapshot();
    // Cancel is tried first, while the library still equals `before`; the run with Done changes it
    // for good.
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--press"), QStringLiteral("Cancel"), QStringLiteral("--library"),
                          library->folder(), originals.first()}, {}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("cancelled by the plug-in"))) << qPrintable(output);
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->catalogSnapshot().toPropertyList(), before.toPropertyList());

    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--press"), QStringLiteral("Done"), QStringLiteral("--library"),
                          library->folder(), originals.first()}, {}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("Edit session ended: 1 new versions, 0 versions deleted, keywords added to 1 versions.")))
        << qPrintable(output);
    auto reopened = PhotoLibrary::open(library->folder(), false, &error);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->versionIds().size(), 3);
    // New versions go at the end of the list, after the two originals.
    const QString editable = reopened->versionIds().last();
    EXPECT_EQ(reopened->version(editable)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
    // The editable version holds the framed photo at the output size, with the photo's metadata.
    const QJsonObject tags = hosttest::exiftool(reopened->editableFilePath(editable));
    // The source photo is only 64x48, so these dimensions can only come from the framed output.
    EXPECT_EQ(tags.value("EXIF:ImageWidth").toInt(), 1920);
    EXPECT_EQ(tags.value("EXIF:ImageHeight").toInt(), 1200);
    EXPECT_EQ(tags.value("EXIF:Make").toString(), hosttest::exiftool(hosttest::fixture(QStringLiteral("imageio/photo.jpg"))).value("EXIF:Make").toString());
    expectMastersUntouched();
}

// A damaged or hand-edited catalog: an editable version whose file is not one the library may write.
// The real plug-in cannot save it and says so in an alert, which `--press` answers, so the command ends;
// nothing outside the library is written.
struct UnwritableEditable {
    // Also used as the end of the test name, so it must hold only letters, digits and underscores.
    const char* name;
    // The version's `File` in the catalog, given the library folder and a photo outside it.
    std::function<QString(const QString& library, const QString& outside)> file;
};

class EditOfAnUnwritableVersion : public EditCommandFixture, public ::testing::WithParamInterface<UnwritableEditable> {};

// Starts from a proper editable version, then points its catalog entry at the path under test
// before the command runs on that version.
TEST_P(EditOfAnUnwritableVersion, EndsWithTheAlertAnsweredAndNothingOutsideWritten)
{
    const QString editable = library->makeEditableVersion(originals.first(), true);
    ASSERT_FALSE(editable.isEmpty());
    const QString outside = temp.filePath(QStringLiteral("outside.tif"));
    // A real copy of the editable file sits at the outside path, so a save that went through would
    // change its checksum. It lies beside the library folder, which is where `../outside.tif`
    // leads.
    ASSERT_TRUE(QFile::copy(library->editableFilePath(editable), outside));
    const QByteArray outsideBefore = hosttest::checksum(outside);
    // A directory with a photo's name, used by the AFolder case and harmless to the other two.
    ASSERT_TRUE(QDir().mkpath(library->folder() + QStringLiteral("/Versions/folder.tif")));
    // The snapshot is edited as a separate copy and then put back, because the command runs in
    // another process and reads the library from disk.
    LibraryCatalog catalog = library->catalogSnapshot();
    catalog.version(editable)->file = GetParam().file(library->folder(), outside);
    ASSERT_TRUE(library->restoreCatalog(catalog));

    QString output;
    // The exit status is 0 although the save failed: once the alert is answered, the session still
    // finishes normally.
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--press"), QStringLiteral("Done"), QStringLiteral("--library"),
                          library->folder(), editable}, {}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("alert \"1 of 1 images could not be saved."))) << qPrintable(output);
    EXPECT_EQ(hosttest::checksum(outside), outsideBefore);
    expectMastersUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditOfAnUnwritableVersion,
    ::testing::Values(UnwritableEditable{"AbsolutePathOutside", [](const QString&, const QString& outside) { return outside; }},
                      UnwritableEditable{"RelativePathOutside", [](const QString&, const QString&) { return QStringLiteral("../outside.tif"); }},
                      UnwritableEditable{"AFolder", [](const QString&, const QString&) { return QStringLiteral("Versions/folder.tif"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditCommandFixture, ImportAndListShowTheLibrarysVersions)
{
    QString output;
    const QString folder = temp.filePath(QStringLiteral("Other"));
    // The status is 1 because one of the two files was refused, yet the photo beside it is still
    // imported, as the listing below shows.
    EXPECT_EQ(runOrvelle({QStringLiteral("import"), QStringLiteral("--library"), folder, QStringLiteral("--project"), QStringLiteral("Coast"),
                          hosttest::fixture(QStringLiteral("imageio/rotated.jpg")), hosttest::fixture(QStringLiteral("imageio/make.sh"))},
                         {}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("make.sh' is not a photo"))) << qPrintable(output);
    EXPECT_EQ(runOrvelle({QStringLiteral("list"), QStringLiteral("--library"), folder}, {}, &output), 0);
    // Version rows are the lines holding tabs; other output is filtered out.
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("\t"));
    ASSERT_EQ(lines.size(), 1) << qPrintable(output);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("\trotated\tCoast\t48x64"))) << qPrintable(lines.first());
}

// A name is one field of one line, whatever characters it holds: a crafted file name forges no line.
TEST_F(EditCommandFixture, ListingsEscapeControlCharacters)
{
    // Printed raw, the newline and tabs would make the second half look like a version row of its
    // own. The name also has a single backslash before `.jpg`.
    const QString crafted = temp.filePath(QStringLiteral("Evil\nFORGED\tname\tImports\t1x1\\.jpg"));
    ASSERT_TRUE(QFile::copy(hosttest::fixture(QStringLiteral("imageio/photo.jpg")), crafted));
    QString output;
    ASSERT_EQ(runOrvelle({QStringLiteral("import"), QStringLiteral("--library"), library->folder(), crafted}, {}, &output), 0)
        << qPrintable(output);
    // Each control character becomes a backslash and a letter, and a real backslash is doubled, so
    // an escaped tab cannot be confused with a backslash followed by "t". The extension is
    // dropped.
    const QString shown = QStringLiteral("\tEvil\\nFORGED\\tname\\tImports\\t1x1\\\\");
    EXPECT_TRUE(output.contains(shown + u'\n')) << qPrintable(output);
    ASSERT_EQ(runOrvelle({QStringLiteral("list"), QStringLiteral("--library"), library->folder()}, {}, &output), 0);
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("\t"));
    // Two originals and the crafted photo; a forged row would make it 4.
    ASSERT_EQ(lines.size(), 3) << qPrintable(output);
    EXPECT_TRUE(lines.last().contains(shown + QStringLiteral("\tImports\t64x48"))) << qPrintable(lines.last());
}

// A file whose name is not UTF-8 text is refused, saying so; the others are imported.
TEST_F(EditCommandFixture, AFileNameThatIsNotUtf8IsRefusedSayingWhy)
{
    const QByteArray folder = QFile::encodeName(temp.path());
    const QByteArray good = folder + "/good.jpg";
    // Byte E9 opens a three-byte UTF-8 sequence, but a space follows it, and FF does not occur in
    // UTF-8 at all.
    const QByteArray bad = folder + "/caf\xE9 \xFF.jpg";
    ASSERT_TRUE(QFile::copy(hosttest::fixture(QStringLiteral("imageio/photo.jpg")), QFile::decodeName(good)));
    // The link is made with the POSIX call on raw bytes, because a QString could not carry this
    // name unchanged.
    ASSERT_EQ(::link(good.constData(), bad.constData()), 0);
    QString out;
    QString err;
    // The bad name comes first, so importing the good file proves that the command carried on
    // after refusing it.
    EXPECT_EQ(hosttest::runOrvelleWithBytes({"import", "--library", QFile::encodeName(library->folder()), bad, good}, temp.path(),
                                            &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("caf\\xE9 \\xFF.jpg': its name is not valid UTF-8 text"))) << qPrintable(err);
    // This message would mean the name had been altered in conversion and then looked up in its
    // altered form.
    EXPECT_FALSE(err.contains(QStringLiteral("No such file"))) << qPrintable(err);
    EXPECT_TRUE(out.contains(QStringLiteral("\tgood\n"))) << qPrintable(out);
    QString error;
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds().size(), 3);
}

// A session killed while the edit window is up, whenever that comes, leaves the library as it was: no
// version of it in the catalog once the library is opened again, no file of it, whole or partial. Ctrl-C
// cancels it at once.
TEST_F(EditCommandFixture, AKilledOrInterruptedSessionLeavesNothingBehind)
{
    // Large enough for the editable copy to take some time to write, giving the timed kills a
    // chance to land in the middle of it.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(QColor(90, 120, 160));
    const QString photo = temp.filePath(QStringLiteral("Large.jpg"));
    ASSERT_TRUE(large.save(photo, "JPEG", 90));
    QString error;
    const QString id = library->importFile(photo, {}, false, &error);
    ASSERT_FALSE(id.isEmpty()) << qPrintable(error);
    const QStringList before = library->versionIds();
    const QString catalog = library->folder() + QStringLiteral("/Library.plist");
    // Reads the catalog file directly, since opening the library would itself take out the
    // versions of a dead session. A file that cannot be opened counts as not marked.
    const auto marked = [&] {
        QFile file(catalog);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("<key>EditSession</key>");
    };
    // Killed at once, while the editable copy is being written, and once it is in the catalog; Ctrl-C
    // once it is.
    const struct {
        int signal;
        int delay;  // milliseconds; -1: once the session's version is in the catalog
    } cases[] = {{SIGKILL, 100}, {SIGKILL, 400}, {SIGKILL, 900}, {SIGKILL, -1}, {SIGINT, -1}};
    // The cases share one library, so anything one of them leaves behind also shows up in the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << " after " << c.delay);
        QProcess orvelle;
        orvelle.setProcessEnvironment(hosttest::orvelleEnvironment({}, temp.path()));
        // No `--press` is given, so no button is pressed for the user and the session stays up
        // until the signal arrives.
        orvelle.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), {QStringLiteral("edit"), QStringLiteral("--library"), library->folder(), id});
        ASSERT_TRUE(orvelle.waitForStarted());
        if (c.delay >= 0) {
            QThread::msleep(c.delay);
        } else {
            QElapsedTimer waited;
            waited.start();
            // Looks every 20 ms for at most 30 seconds, so a session that never reaches the
            // catalog fails the test instead of hanging it.
            while (waited.elapsed() < 30000 && !marked())
                QThread::msleep(20);
            ASSERT_TRUE(marked());
        }
        ::kill(pid_t(orvelle.processId()), c.signal);
        ASSERT_TRUE(orvelle.waitForFinished(30000));
        if (c.signal == SIGINT) {
            // 130 is the usual shell status for an interrupt: 128 plus signal number 2.
            EXPECT_EQ(orvelle.exitCode(), 130);
            EXPECT_TRUE(QString::fromUtf8(orvelle.readAllStandardError()).contains(QStringLiteral("interrupted")));
            // Cancelled then and there: nothing is left for the next opening to take out.
            EXPECT_FALSE(marked());
        }
        // After a kill the process could not tidy up, so this opening is what removes its versions
        // and files; the checks below depend on it coming first.
        auto reopened = PhotoLibrary::open(library->folder(), false, &error);
        ASSERT_TRUE(reopened) << qPrintable(error);
        EXPECT_EQ(reopened->versionIds(), before);
        // Hidden files are included here, unlike in `filesUnder`, so a partial file under a dot
        // name would be found too.
        EXPECT_TRUE(QDir(library->folder() + QStringLiteral("/Versions")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    expectMastersUntouched();
}

}  // namespace
