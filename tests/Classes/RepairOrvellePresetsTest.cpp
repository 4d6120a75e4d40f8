/*
 * Runs the presets repair against real files and symbolic links inside a temporary home. Each test
 * brings the sandbox's product folder and the folder outside it into one state, calls the checks,
 * the worker step or the answer handler, then looks at the disk and at the stored flag. The worker
 * step links or settles by itself where nothing can be lost and returns AskUser otherwise; the
 * answer handler then acts on the user's choice. The flag lives in the shared defaults, so every
 * test relies on the fixture's preferences member.
 */
#include "RepairOrvellePresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "IFUserDefaults.h"
#include "MemoryPreferencesService.h"

namespace {

class RepairOrvellePresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no path is ever built on a
        // missing temporary folder.
        ASSERT_TRUE(home.isValid());
        layout = RepairOrvellePresets::Layout::make(home.path(), home.filePath(QStringLiteral(".var/app/org.test.Host/data")),
                                                    home.filePath(QStringLiteral(".local/share")));
    }
    // A symbolic link holding `target` exactly as given.
    static bool makeLink(const QString& target, const QString& at)
    {
        // The target is stored as text and not resolved, so a relative one counts from the link's
        // own folder. The call fails if something already stands at `at` or its parent folder is
        // missing.
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    }
    static void makeFile(const QString& path, const QByteArray& contents = "<plist/>")
    {
        // Creates the missing parent folders too, so a test that needs the product folder absent
        // must not write below it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The user's presets outside the sandbox.
    void makeOutside() { makeFile(layout.outsideFolder + QStringLiteral("/BorderPresets.plist"), "outside"); }
    // Opens the presets file by its sandbox path and follows a link if there is one, so the
    // contents, "inside" or "outside", tell which folder is in effect. An empty string means that
    // it could not be opened.
    QString readThroughP() const
    {
        QFile file(layout.presetsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool settled() const { return IFUserDefaults::standardUserDefaults().boolForKey(IFDefaultsKey::DoneSandBoxFix); }

    QTemporaryDir home;
    RepairOrvellePresets::Layout layout;
    ScopedMemoryPreferences preferences{QStringLiteral("org.orvelle.repair")};
};

TEST_F(RepairOrvellePresetsTest, WithoutASandboxNothingIsRepairable)
{
    // The test runs outside any sandbox.
    EXPECT_FALSE(RepairOrvellePresets::detectedLayout());
    EXPECT_FALSE(RepairOrvellePresets::isPresetsDirectoryRepairable(std::nullopt));
    // A layout whose outside folder is missing, a link, or outside the home folder is not repairable either.
    EXPECT_FALSE(RepairOrvellePresets::isPresetsDirectoryRepairable(layout));
    QTemporaryDir elsewhere;
    QDir().mkpath(elsewhere.filePath(QStringLiteral("Orvelle")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".local/share"))));
    ASSERT_TRUE(makeLink(elsewhere.filePath(QStringLiteral("Orvelle")), layout.outsideFolder));
    EXPECT_FALSE(RepairOrvellePresets::isPresetsDirectoryRepairable(layout));
    // Here Orvelle is a real folder, so its place outside the home is the only ground left for
    // refusing it.
    const auto outside =
        RepairOrvellePresets::Layout::make(home.path(), home.filePath(QStringLiteral(".var/app/org.test.Host/data")), elsewhere.path());
    EXPECT_FALSE(RepairOrvellePresets::isPresetsDirectoryRepairable(outside));
}

TEST_F(RepairOrvellePresetsTest, ALinkAlreadyRightIsSettledWithoutAQuestion)
{
    makeOutside();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(layout.productFolder).path()));
    // The link is relative to the folder holding it: four steps up from
    // .var/app/org.test.Host/data reach the home, then the path goes down to .local/share/Orvelle.
    EXPECT_EQ(layout.linkDestination(), QStringLiteral("../../../../.local/share/Orvelle"));
    ASSERT_TRUE(makeLink(layout.linkDestination(), layout.productFolder));
    ASSERT_TRUE(RepairOrvellePresets::isPresetsDirectoryRepairable(layout));
    EXPECT_TRUE(RepairOrvellePresets::hasCorrectPresetsDirectory(layout));
    EXPECT_EQ(RepairOrvellePresets::runWorkerStep(layout, IFUserDefaults::standardUserDefaults()),
              RepairOrvellePresets::WorkerOutcome::Settled);
    EXPECT_TRUE(settled());
}

TEST_F(RepairOrvellePresetsTest, AMissingSandboxFolderIsLinkedAtOnce)
{
    makeOutside();
    // Nothing below .var exists yet, so the step has to create the parent folders before it can
    // place the link.
    EXPECT_EQ(RepairOrvellePresets::runWorkerStep(layout, IFUserDefaults::standardUserDefaults()),
              RepairOrvellePresets::WorkerOutcome::Repaired);
    EXPECT_TRUE(QFileInfo(layout.productFolder).isSymLink());
    EXPECT_EQ(readThroughP(), QStringLiteral("outside"));
    EXPECT_TRUE(settled());
}

TEST_F(RepairOrvellePresetsTest, ASandboxFolderOfItsOwnIsMovedAsideOnlyWhenTheUserSaysRepair)
{
    makeOutside();
    makeFile(layout.presetsFile(), "inside");
    // A backup left by an earlier repair stays as it is; the new one takes a name of its own.
    const QString parent = QFileInfo(layout.productFolder).path();
    makeFile(parent + QStringLiteral("/Orvelle_Backup/BorderPresets.plist"), "older");

    EXPECT_FALSE(RepairOrvellePresets::hasCorrectPresetsDirectory(layout));
    // The step only reports that a question is due; the reads below still find "inside".
    EXPECT_EQ(RepairOrvellePresets::runWorkerStep(layout, IFUserDefaults::standardUserDefaults()),
              RepairOrvellePresets::WorkerOutcome::AskUser);
    // Cancel changes nothing and asks again next time; so does a session that was not asked yet.
    EXPECT_FALSE(RepairOrvellePresets::answerRepairQuestion(0, layout, IFUserDefaults::standardUserDefaults()));
    EXPECT_EQ(readThroughP(), QStringLiteral("inside"));
    EXPECT_FALSE(settled());

    EXPECT_TRUE(RepairOrvellePresets::answerRepairQuestion(1, layout, IFUserDefaults::standardUserDefaults()));
    EXPECT_EQ(readThroughP(), QStringLiteral("outside"));
    QFile older(parent + QStringLiteral("/Orvelle_Backup/BorderPresets.plist"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    // Orvelle_Backup is taken, so the folder moved aside gets the suffix " (1)".
    QFile moved(parent + QStringLiteral("/Orvelle_Backup (1)/BorderPresets.plist"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("inside"));
    EXPECT_TRUE(settled());
}

TEST_F(RepairOrvellePresetsTest, IgnoreSettlesWithoutTouchingTheFolder)
{
    makeOutside();
    makeFile(layout.presetsFile(), "inside");
    // The result is false as for Cancel, since nothing was repaired, but this answer also sets the
    // flag, so the question is closed.
    EXPECT_FALSE(RepairOrvellePresets::answerRepairQuestion(-1, layout, IFUserDefaults::standardUserDefaults()));
    EXPECT_EQ(readThroughP(), QStringLiteral("inside"));
    EXPECT_TRUE(settled());
}

TEST_F(RepairOrvellePresetsTest, ALinkElsewhereOrWithoutPresetsIsLeftAlone)
{
    makeOutside();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(layout.productFolder).path()));
    ASSERT_TRUE(makeLink(elsewhere.path(), layout.productFolder));
    EXPECT_FALSE(RepairOrvellePresets::hasCorrectPresetsDirectory(layout));
    // A link that leads elsewhere is neither replaced nor followed: it stays a link and its empty
    // target gains no files.
    EXPECT_FALSE(RepairOrvellePresets::repairOrvelleApplicationSupport(layout));
    EXPECT_TRUE(QFileInfo(layout.productFolder).isSymLink());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // The right link, but the outside folder lacks the presets file: not settled, and not repaired.
    QFile::remove(layout.productFolder);
    // Removing the link above left its target alone, so the presets file has to be deleted
    // separately to leave a correct link to a folder without presets.
    QFile::remove(layout.outsideFolder + QStringLiteral("/BorderPresets.plist"));
    ASSERT_TRUE(makeLink(layout.linkDestination(), layout.productFolder));
    EXPECT_FALSE(RepairOrvellePresets::hasCorrectPresetsDirectory(layout));
    EXPECT_FALSE(RepairOrvellePresets::repairOrvelleApplicationSupport(layout));
    EXPECT_FALSE(settled());
}

}  // namespace
