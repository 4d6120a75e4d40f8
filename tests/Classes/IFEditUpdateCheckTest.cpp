/*
 * Tests when the start of a session asks for an update, and what is stored and shown once the
 * answer arrives. The tests put past times and switches in the shared defaults where needed, then
 * start a check at a chosen moment. The fake checker never answers by itself: it notes the
 * delegate in a log, and the test calls that delegate to deliver success or failure. The log lives
 * in the test body because the checker is moved into the check under test.
 */
#include "IFEditUpdateCheck.h"
#include "IFUserDefaults.h"
#include "MemoryPreferencesService.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct CheckerLog {
    int checks = 0;
    int cancels = 0;
    IFUpdateCheckDelegate* delegate = nullptr;
    // Starts at a value no test passes in, so that reading 7 later proves the setter was called.
    qint64 currentBuild = -1;
};

class FakeChecker final : public IFUpdateChecking {
public:
    FakeChecker(CheckerLog& log, qint64 feedBuild) : m_log(log), m_feedBuild(feedBuild) {}
    void setDelegate(IFUpdateCheckDelegate* delegate) override { m_log.delegate = delegate; }
    void setCurrentVersion(const QString&) override {}
    void setCurrentBuildNumber(qint64 build) override { m_log.currentBuild = build; }
    bool checkForUpdates() override
    {
        ++m_log.checks;
        return true;
    }
    void cancel() override { ++m_log.cancels; }
    qint64 buildNumber() const override { return m_feedBuild; }

private:
    CheckerLog& m_log;
    qint64 m_feedBuild;
};

class IFEditUpdateCheckTest : public ::testing::Test {
protected:
    ScopedMemoryPreferences preferences{QStringLiteral("org.orvelle.updatecheck")};
    static IFUserDefaults& store() { return IFUserDefaults::standardUserDefaults(); }
    const QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);
};

// An empty optional leaves its key out of the store, which is a different case from storing false.
struct TimingCase {
    std::string name;
    std::optional<double> successHoursAgo;
    std::optional<double> failureMinutesAgo;
    std::optional<bool> automatic;
    bool alwaysOnStartup;
    bool checks;
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}


class UpdateCheckTiming : public IFEditUpdateCheckTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(UpdateCheckTiming, DecidesWhetherToCheck)
{
    const TimingCase& c = GetParam();
    // The cast comes after the multiplication, so fractions of an hour count: 23.9 hours become
    // 86,040 seconds, just short of the 86,400 of a day.
    if (c.successHoursAgo)
        store().setObject(now.addSecs(qint64(-*c.successHoursAgo * 3600)), IFDefaultsKey::SULastUpdateTime);
    if (c.failureMinutesAgo)
        store().setObject(now.addSecs(qint64(-*c.failureMinutesAgo * 60)), IFDefaultsKey::SULastFailTime);
    if (c.automatic)
        store().setBool(*c.automatic, IFDefaultsKey::SUAutomaticUpdateCheck);
    if (c.alwaysOnStartup)
        store().setBool(true, IFDefaultsKey::SUAlwaysCheckOnStartup);
    EXPECT_EQ(IFEditUpdateCheck::shouldCheck(store(), now), c.checks);

    CheckerLog log;
    IFEditUpdateCheck check(std::make_unique<FakeChecker>(log, 0), QStringLiteral("1.0"), 7, {});
    EXPECT_EQ(check.start(now), c.checks);
    EXPECT_EQ(log.checks, c.checks ? 1 : 0);
}

// The limits differ at their edges: a success exactly 24 hours old allows a check, but a failure
// exactly 60 minutes old still blocks one. In the second row the success two hours ago would block
// by itself, yet the failure 90 minutes ago came after it and its hour is over, so a check is due.
// Checking on startup overrides both a recent failure and the automatic switch being off.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateCheckTiming,
    ::testing::Values(TimingCase{"NeverChecked", std::nullopt, std::nullopt, std::nullopt, false, true},
                      TimingCase{"FailureAfterRecentSuccessIsRetriedAfterAnHour", 2, 90, std::nullopt, false, true},
                      TimingCase{"RecentFailureWaitsDespiteOldSuccess", 30, 30, std::nullopt, false, false},
                      TimingCase{"RecentFailureWithAlwaysOnStartup", 30, 30, std::nullopt, true, true},
                      TimingCase{"SuccessADayAgo", 24, std::nullopt, std::nullopt, false, true},
                      TimingCase{"SuccessUnderADayAgo", 23.9, std::nullopt, std::nullopt, false, false},
                      TimingCase{"FailureExactlyAnHourAgo", std::nullopt, 60, std::nullopt, false, false},
                      TimingCase{"AutomaticOffAlwaysOn", std::nullopt, std::nullopt, false, true, true},
                      TimingCase{"AutomaticOff", std::nullopt, std::nullopt, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(IFEditUpdateCheckTest, RecordsAnswersAndOffersOnlyANewerBuild)
{
    struct Case {
        qint64 feedBuild;
        int panels;
    };
    // An equal build shows nothing; a newer one raises the sheet.
    for (const Case c : {Case{7, 0}, Case{8, 1}}) {
        store().setObject(now.addDays(-3), IFDefaultsKey::SULastFailTime);
        CheckerLog log;
        auto checker = std::make_unique<FakeChecker>(log, c.feedBuild);
        FakeChecker* held = checker.get();
        int panels = 0;
        IFEditUpdateCheck check(std::move(checker), QStringLiteral("1.0"), 7, [&](IFUpdateChecking&) { ++panels; });
        check.setClock([this] { return now; });
        ASSERT_EQ(log.delegate, &check);
        EXPECT_EQ(log.currentBuild, 7);
        // The start lies a day before the clock, so the stored time of now must come from the
        // clock when the answer arrives. On the second pass the store already holds that success,
        // later than this start, and the check must still go ahead.
        ASSERT_TRUE(check.start(now.addDays(-1)));
        log.delegate->updateDidFinishChecking(held);
        EXPECT_EQ(panels, c.panels) << c.feedBuild;
        EXPECT_EQ(store().objectForKey(IFDefaultsKey::SULastUpdateTime).toDateTime(), now);
        EXPECT_FALSE(store().keyExists(IFDefaultsKey::SULastFailTime));
    }
}

TEST_F(IFEditUpdateCheckTest, AFailureRecordsItsTimeAndTheTeardownCancels)
{
    CheckerLog log;
    auto checker = std::make_unique<FakeChecker>(log, 9);
    FakeChecker* held = checker.get();
    {
        // Build 9 is newer than 7, so only the failure keeps the sheet from being raised.
        IFEditUpdateCheck check(std::move(checker), QStringLiteral("1.0"), 7, [](IFUpdateChecking&) { FAIL(); });
        check.setClock([this] { return now; });
        ASSERT_TRUE(check.start(now));
        log.delegate->updateDidFailWithError(held, QStringLiteral("offline"));
        EXPECT_EQ(store().objectForKey(IFDefaultsKey::SULastFailTime).toDateTime(), now);
        EXPECT_FALSE(store().keyExists(IFDefaultsKey::SULastUpdateTime));
        // The next session within the hour does not check again.
        EXPECT_FALSE(IFEditUpdateCheck::shouldCheck(store(), now.addSecs(1800)));
    }
    // Read after the block has destroyed the check; more than one cancel is allowed.
    EXPECT_GE(log.cancels, 1);
}

}  // namespace
