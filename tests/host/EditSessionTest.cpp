#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "ApertureExportKeys.h"
#include "EditSession.h"
#include "HostTestSupport.h"
#include "PhotoLibrary.h"
#include "PluginLoader.h"

namespace {

QString fakeEditModule()
{
    return QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR "/OrvelleEdit.so");
}

struct EditSessionFixture : ::testing::Test {
    QTemporaryDir temp;
    std::unique_ptr<PhotoLibrary> library;
    QStringList originals;
    QMap<QString, QByteArray> masterChecksums;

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
    void TearDown() override { qunsetenv("ORVELLE_FAKE_EDIT"); }

    void expectMastersUntouched()
    {
        for (auto it = masterChecksums.begin(); it != masterChecksums.end(); ++it)
            EXPECT_EQ(hosttest::checksum(it.key()), it.value()) << qPrintable(it.key());
    }
    QStringList filesUnder(const QString& folder) const
    {
        QStringList files;
        for (const QFileInfo& info : QDir(library->folder() + u'/' + folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            files.append(info.fileName());
        return files;
    }
};

QStringList events(EditSession& session)
{
    using Events = const char* (*)();
    auto read = reinterpret_cast<Events>(session.loader()->symbol("OrvelleFakeEvents"));
    return read ? QString::fromUtf8(read()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

qsizetype indexOfPrefix(const QStringList& lines, const QString& prefix)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

std::unique_ptr<EditSession> loadedSession(PhotoLibrary& library, const QStringList& selection, const char* mode)
{
    qputenv("ORVELLE_FAKE_EDIT", mode);
    auto session = std::make_unique<EditSession>(library, selection);
    QString error;
    EXPECT_TRUE(session->loadPlugIn(fakeEditModule(), &error)) << qPrintable(error);
    using Clear = void (*)();
    if (auto clear = reinterpret_cast<Clear>(session->loader()->symbol("OrvelleFakeClearEvents")))
        clear();
    return session;
}

TEST_F(EditSessionFixture, ImportsReportedBeforeTheWorkerEndsEndTheSessionKeepingEditableVersions)
{
    auto session = loadedSession(*library, originals, "import");
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    EXPECT_EQ(lines.value(1), QStringLiteral("begin:main:") + originals.join(u','));
    EXPECT_TRUE(lines.contains(QStringLiteral("properties:%1:lens:48x64:master").arg(originals.at(1))));
    EXPECT_TRUE(lines.contains(QStringLiteral("editableVersionIds:worker:2")));
    const qsizetype firstImport = indexOfPrefix(lines, QStringLiteral("imported:main:Result 0.tif:"));
    const qsizetype secondImport = indexOfPrefix(lines, QStringLiteral("imported:main:Result 1.tif:"));
    const qsizetype workerDone = lines.indexOf(QStringLiteral("workerDone:main"));
    ASSERT_GE(firstImport, 0);
    EXPECT_LT(firstImport, secondImport);
    EXPECT_LT(secondImport, workerDone);
    EXPECT_EQ(lines.last(), QStringLiteral("end"));

    // Two editable versions stacked with their originals, two imports stacked with them too and keyworded.
    const QStringList created = session->editManager().createdVersionIds();
    ASSERT_EQ(created.size(), 4);
    for (const QString& id : created)
        EXPECT_TRUE(library->contains(id));
    const QString imported = lines.at(firstImport).section(u':', 3);
    EXPECT_EQ(library->version(imported)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
    EXPECT_TRUE(library->stacks().first().contains(imported));
    EXPECT_EQ(library->stacks().first().first(), originals.first());
    EXPECT_EQ(filesUnder(QStringLiteral("Versions")).size(), 2);
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, ImportsReportedAfterTheWorkerEndsDeleteTheEditableVersionsAtTheLastReport)
{
    auto session = loadedSession(*library, originals, "import");
    HostEditManager& manager = session->editManager();
    manager.setImportReportsHeld(true);
    using Hook = void (*)(void*);
    using SetHook = void (*)(Hook, void*);
    auto setHook = reinterpret_cast<SetHook>(session->loader()->symbol("OrvelleFakeSetWorkerDoneHook"));
    ASSERT_TRUE(setHook);
    setHook([](void* context) { static_cast<HostEditManager*>(context)->releaseImportReports(); }, &manager);
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    setHook(nullptr, nullptr);

    const QStringList lines = events(*session);
    const qsizetype workerDone = lines.indexOf(QStringLiteral("workerDone:main"));
    ASSERT_GE(workerDone, 0);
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
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds(), originals);
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, WritingInPlaceChangesOnlyTheEditableFiles)
{
    auto session = loadedSession(*library, originals, "inplace");
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    EXPECT_EQ(lines.count(QStringLiteral("written:yes")), 2);
    const QStringList editable = session->editManager().editableVersionIds();
    ASSERT_EQ(editable.size(), 2);
    for (const QString& id : editable) {
        EXPECT_EQ(library->version(id)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
        EXPECT_EQ(hosttest::exiftool(library->editableFilePath(id)).value("EXIF:BitsPerSample").toString(),
                  QStringLiteral("16 16 16"));
    }
    expectMastersUntouched();
}

TEST_F(EditSessionFixture, ImportsRefusedByTheLibraryAreReportedFailedByThePlugIn)
{
    auto session = loadedSession(*library, originals, "import");
    session->editManager().setCanImport(false);
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    const QStringList lines = events(*session);
    EXPECT_TRUE(lines.contains(QStringLiteral("canImport:no")));
    EXPECT_EQ(indexOfPrefix(lines, QStringLiteral("imported:")), -1);
    EXPECT_GE(indexOfPrefix(lines, QStringLiteral("notImported:Result 1.tif")), 0);
    EXPECT_EQ(library->versionIds().size(), 4);  // the originals and their editable versions
}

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
    QTimer::singleShot(0, [&] {
        // Something the session made, then the user closes the window.
        manager.editableVersionsOfVersionsRequestedFormat({originals.first()}, 2, true);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->close();
        }
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::CancelledClosed);
    EXPECT_EQ(manager.state(), HostEditManager::State::Cancelled);
    EXPECT_EQ(library->versionIds(), originals);
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
}

TEST_F(EditSessionFixture, VersionsDeletedInACancelledSessionComeBack)
{
    HostEditManager manager(*library, originals);
    const QString editable = manager.editableVersionsOfVersionsRequestedFormat({originals.first()}, 2, true)
                                 .value(0).toMap().value(QLatin1String(kExportKeyUniqueID)).toString();
    ASSERT_FALSE(editable.isEmpty());
    const QString master = library->imagePath(originals.last());
    manager.deleteVersions({originals.last()});
    EXPECT_FALSE(library->contains(originals.last()));
    EXPECT_TRUE(QFileInfo::exists(master));  // kept until the session ends
    manager.cancelEditSession();
    EXPECT_EQ(library->versionIds(), originals);
    EXPECT_TRUE(QFileInfo::exists(master));
    EXPECT_TRUE(filesUnder(QStringLiteral("Versions")).isEmpty());
    // Nothing more happens once the session is over.
    manager.addHierarchicalKeywords({{QStringLiteral("Late")}}, originals);
    EXPECT_TRUE(library->version(originals.first())->keywords.isEmpty());
}

TEST_F(EditSessionFixture, EditableVersionsMayBeAskedForFromSeveralThreadsAtOnce)
{
    HostEditManager manager(*library, originals);
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            const QVariantList answer =
                manager.editableVersionsOfVersionsRequestedFormat({originals.at(t % 2)}, 2, true);
            made += int(answer.size());
            (void)manager.editableVersionIds();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(made.load(), 4);
    EXPECT_EQ(manager.createdVersionIds().size(), 4);
    EXPECT_EQ(manager.editableVersionIds().size(), 2);
    EXPECT_EQ(filesUnder(QStringLiteral("Versions")).size(), 4);
    QString error;
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds().size(), 6);
}

// The command line, run as a user would.
struct EditCommandFixture : EditSessionFixture {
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
    const QStringList arguments{QStringLiteral("edit"), QStringLiteral("--library"), library->folder(), originals.at(1),
                                hosttest::fixture(QStringLiteral("imageio/photo-sw.png"))};
    EXPECT_EQ(runOrvelle(arguments, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("Edit session ended: 4 new versions"))) << qPrintable(output);
    QString error;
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
    catalog.write("<plist><dict><key>Versions</key>");
    catalog.close();
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--library"), temp.filePath(QStringLiteral("broken")),
                          hosttest::fixture(QStringLiteral("imageio/photo.jpg"))}, QStringLiteral(ORVELLE_FAKE_PLUGIN_DIR), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("catalog"))) << qPrintable(output);
    // A button the real plug-in's window does not have: the host cancels the session.
    EXPECT_EQ(runOrvelle({QStringLiteral("edit"), QStringLiteral("--press"), QStringLiteral("Nonesuch"), QStringLiteral("--library"),
                          library->folder(), originals.first()}, {}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("has no button 'Nonesuch'"))) << qPrintable(output);
    EXPECT_EQ(PhotoLibrary::open(library->folder(), false, &error)->versionIds(), originals);
}

// The real plug-in, with the host pressing its buttons as the user would.
TEST_F(EditCommandFixture, TheRealPlugInFramesVersionsInPlaceOrCancels)
{
    QString output;
    QString error;
    const LibraryCatalog before = library->catalogSnapshot();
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
    const QString editable = reopened->versionIds().last();
    EXPECT_EQ(reopened->version(editable)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
    // The editable version holds the framed photo at the output size, with the photo's metadata.
    const QJsonObject tags = hosttest::exiftool(reopened->editableFilePath(editable));
    EXPECT_EQ(tags.value("EXIF:ImageWidth").toInt(), 1920);
    EXPECT_EQ(tags.value("EXIF:ImageHeight").toInt(), 1200);
    EXPECT_EQ(tags.value("EXIF:Make").toString(), hosttest::exiftool(hosttest::fixture(QStringLiteral("imageio/photo.jpg"))).value("EXIF:Make").toString());
    expectMastersUntouched();
}

TEST_F(EditCommandFixture, ImportAndListShowTheLibrarysVersions)
{
    QString output;
    const QString folder = temp.filePath(QStringLiteral("Other"));
    EXPECT_EQ(runOrvelle({QStringLiteral("import"), QStringLiteral("--library"), folder, QStringLiteral("--project"), QStringLiteral("Coast"),
                          hosttest::fixture(QStringLiteral("imageio/rotated.jpg")), hosttest::fixture(QStringLiteral("imageio/make.sh"))},
                         {}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("make.sh' is not a photo"))) << qPrintable(output);
    EXPECT_EQ(runOrvelle({QStringLiteral("list"), QStringLiteral("--library"), folder}, {}, &output), 0);
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("\t"));
    ASSERT_EQ(lines.size(), 1) << qPrintable(output);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("\trotated\tCoast\t48x64"))) << qPrintable(lines.first());
}

}  // namespace
