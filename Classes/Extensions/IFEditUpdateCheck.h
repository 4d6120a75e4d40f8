#pragma once
// When an edit session checks for a newer build, and what it records of the answers.
//
// A check is due when the last successful check is a day old or more (or there was none); a failed
// check since then is repeated once an hour has passed, whatever the last success. Checks run only
// when automatic checks are on ("SUAutomaticUpdateCheck", on when absent) and one is due, or else
// when "SUAlwaysCheckOnStartup" asks for one at every start. A finished check records its time and
// clears the failure; a failed one records the failure's time.
#include <QDateTime>

#include <functional>
#include <memory>

#include "IFUpdateChecking.h"

class IFUserDefaults;

class IFEditUpdateCheck final : public IFUpdateCheckDelegate {
public:
    static constexpr double kSuccessInterval = 86400;  // seconds
    static constexpr double kFailureInterval = 3600;   // seconds

    // `showPanel` raises the update sheet for a feed offering a newer build.
    IFEditUpdateCheck(std::unique_ptr<IFUpdateChecking> checker, QString currentVersion, qint64 currentBuild,
                      std::function<void(IFUpdateChecking&)> showPanel);
    ~IFEditUpdateCheck() override;

    // Whether the preferences call for a check at `now`.
    static bool shouldCheck(const IFUserDefaults& defaults, const QDateTime& now);
    // Starts the check when the preferences call for one; true when a request was started.
    bool start(const QDateTime& now);
    void cancel();

    void updateDidFinishChecking(IFUpdateChecking* update) override;
    void updateDidFailWithError(IFUpdateChecking* update, const QString& error) override;

    // The clock of the answers (tests); the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_now = std::move(clock); }

private:
    std::unique_ptr<IFUpdateChecking> m_checker;
    qint64 m_currentBuild;
    std::function<void(IFUpdateChecking&)> m_showPanel;
    std::function<QDateTime()> m_now;
};
