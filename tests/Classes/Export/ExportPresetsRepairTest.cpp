// The presets-folder repair the export plug-in starts at activation, on a sandbox of folders made in
// the tests' private user folders: the user's answers, a folder already right, one missing, one that
// cannot be linked.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <ostream>
#include <unistd.h>

#include "ExportFixture.h"

namespace {

using exporttest::ExportFixture;

struct PresetsRepairFixture : ExportFixture {
    std::unique_ptr<QTemporaryDir> home;

    void SetUp() override
    {
        ExportFixture::SetUp();
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(data));
        home = std::make_unique<QTemporaryDir>(data + QStringLiteral("/home-XXXXXX"));
        ASSERT_TRUE(home->isValid());
        repairLayout = RepairOrvellePresets::Layout::make(home->path(), home->filePath(QStringLiteral(".var/app/org.test.Host/data")),
                                                          home->filePath(QStringLiteral(".local/share")));
        // The user's presets outside the sandbox.
        writeFile(repairLayout->outsideFolder + QStringLiteral("/BorderPresets.plist"), "outside");
        addImage(QStringLiteral("Beach"));
    }
    static void writeFile(const QString& path, const QByteArray& contents)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // A product folder of the sandbox's own, with presets of its own.
    void makeSandboxFolder() { writeFile(repairLayout->presetsFile(), "inside"); }
    QString presetsSeenInside() const
    {
        QFile file(repairLayout->presetsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool isLinked() const { return QFileInfo(repairLayout->productFolder).isSymLink(); }
    bool done() const { return defaults().boolForKey(QLatin1String(IFDefaultsKey::DoneSandBoxFix)); }
    bool asked() const
    {
        return QTest::qWaitFor([&] { return !shown->questions.isEmpty(); }, 5000);
    }
    // Activation again, the repair's worker finished and its main-thread work run.
    void reactivate()
    {
        plugIn->willBeDeactivated();
        plugIn->willBeActivated();
    }
};

struct RepairAnswer {
    const char* name;
    int answer;
    bool linked;   // the sandbox folder became the link to the user's presets
    bool done;     // "DoneSandBoxFix" recorded
    int reloads;   // frame presets read again
};

void PrintTo(const RepairAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

struct PresetsRepairAnswers : PresetsRepairFixture, ::testing::WithParamInterface<RepairAnswer> {};

TEST_P(PresetsRepairAnswers, TheUsersAnswerDecidesWhatHappensToTheSandboxFolder)
{
    const RepairAnswer& c = GetParam();
    makeSandboxFolder();
    shown->answer = c.answer;
    makePlugIn();
    ASSERT_TRUE(asked());
    const appkit::AlertDescription& question = shown->questions.first();
    EXPECT_EQ(question.messageText, QStringLiteral("Restore Orvelle Presets"));
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Repair"), QStringLiteral("Cancel"), QStringLiteral("Ignore")}));
    EXPECT_EQ(isLinked(), c.linked);
    EXPECT_EQ(presetsSeenInside(), QString::fromLatin1(c.linked ? "outside" : "inside"));
    EXPECT_EQ(done(), c.done);
    EXPECT_EQ(presetReloads->load(), c.reloads);
    // The sandbox's own presets are moved aside, never lost.
    if (c.linked) {
        QFile backup(QFileInfo(repairLayout->productFolder).path() + QStringLiteral("/Orvelle_Backup/BorderPresets.plist"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), QByteArray("inside"));
    }

    // Only Cancel asks again at the next activation; after the others no worker even starts.
    shown->questions.clear();
    reactivate();
    if (c.done) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown->questions.isEmpty());
    } else {
        EXPECT_TRUE(asked());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PresetsRepairAnswers,
                         ::testing::Values(RepairAnswer{"Repair", appkit::kAlertFirstButtonReturn, true, true, 1},
                                           RepairAnswer{"Cancel", appkit::kAlertSecondButtonReturn, false, false, 0},
                                           RepairAnswer{"Ignore", appkit::kAlertThirdButtonReturn, false, true, 0}),
                         [](const ::testing::TestParamInfo<RepairAnswer>& info) { return std::string(info.param.name); });

TEST_F(PresetsRepairFixture, NoQuestionWhenTheFolderIsRightMissingOrAlreadyDealtWith)
{
    // Already the link to the user's presets: recorded, nothing asked or read again.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(repairLayout->productFolder).path()));
    ASSERT_EQ(::symlink(QFile::encodeName(repairLayout->linkDestination()).constData(),
                        QFile::encodeName(repairLayout->productFolder).constData()),
              0);
    makePlugIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done(); }, 5000));
    EXPECT_TRUE(shown->questions.isEmpty());
    EXPECT_EQ(presetReloads->load(), 0);

    // No folder in the sandbox: linked at once, without asking, and the presets read again.
    plugIn.reset();
    ASSERT_TRUE(QFile::remove(repairLayout->productFolder));
    makePlugIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done(); }, 5000));
    EXPECT_TRUE(isLinked());
    EXPECT_EQ(presetsSeenInside(), QStringLiteral("outside"));
    EXPECT_EQ(presetReloads->load(), 1);
    EXPECT_TRUE(shown->questions.isEmpty());

    // Once recorded, a sandbox folder of its own is left alone and nothing is asked.
    plugIn->willBeDeactivated();
    ASSERT_TRUE(QFile::remove(repairLayout->productFolder));
    makeSandboxFolder();
    plugIn->willBeActivated();
    plugIn->willBeDeactivated();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->questions.isEmpty());
    EXPECT_FALSE(isLinked());
}

TEST_F(PresetsRepairFixture, AFailedRepairRecordsNothingSoItIsTriedAgain)
{
    // The folder above the sandbox's product folder is a file: no link can be made there.
    writeFile(QFileInfo(repairLayout->productFolder).path(), "not a folder");
    makePlugIn();
    plugIn->willBeDeactivated();  // waits for the worker
    QCoreApplication::processEvents();
    EXPECT_FALSE(done());
    EXPECT_EQ(presetReloads->load(), 0);
    EXPECT_TRUE(shown->questions.isEmpty());

    // With the obstacle gone, the next activation links the folder.
    ASSERT_TRUE(QFile::remove(QFileInfo(repairLayout->productFolder).path()));
    plugIn->willBeActivated();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done(); }, 5000));
    EXPECT_TRUE(isLinked());
    EXPECT_EQ(presetReloads->load(), 1);
}

TEST_F(PresetsRepairFixture, WithoutAWindowNobodyIsAskedAndTheQuestionComesAgain)
{
    // The default presenter on a batch export (the host has no window): the question is answered as
    // Cancel, so nothing changes.
    makeSandboxFolder();
    OrvelleExport::Services services;
    services.framePresets = std::make_unique<exporttest::CountingFramePresets>(presetReloads);
    services.repairLayout = [this] { return repairLayout; };
    services.repairQuestionDelay = std::chrono::milliseconds(0);
    plugIn.reset(OrvelleExport::make(&host, std::move(services)));
    ASSERT_TRUE(plugIn);
    plugIn->willBeActivated();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.captured().join(QLatin1Char('\n')).contains(QStringLiteral("Restore Orvelle Presets")); }, 5000));
    EXPECT_FALSE(done());
    EXPECT_FALSE(isLinked());
    EXPECT_EQ(presetsSeenInside(), QStringLiteral("inside"));
}

}  // namespace
