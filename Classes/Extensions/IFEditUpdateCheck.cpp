/*
 * Decides from the stored preferences whether to ask the update checker for a newer build, and
 * writes each outcome back to those preferences, where the next decision reads it. start() passes
 * the request on only if shouldCheck() agrees; the answer arrives later through one of the two
 * delegate methods, which stamp it with the replaceable clock m_now.
 */
#include "IFEditUpdateCheck.h"

#include "IFUserDefaults.h"
#include "foundation/Log.h"

IFEditUpdateCheck::IFEditUpdateCheck(std::unique_ptr<IFUpdateChecking> checker, QString currentVersion, qint64 currentBuild,
                                     std::function<void(IFUpdateChecking&)> showPanel)
    : m_checker(std::move(checker))
    , m_currentBuild(currentBuild)
    , m_showPanel(std::move(showPanel))
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    // A null checker is accepted: start() then answers false and cancel() does nothing.
    if (m_checker) {
        m_checker->setDelegate(this);
        m_checker->setCurrentVersion(currentVersion);
        m_checker->setCurrentBuildNumber(currentBuild);
    }
}

IFEditUpdateCheck::~IFEditUpdateCheck()
{
    // The checker was given a plain pointer to this object, so a running request is silenced while
    // the members its answer would use still exist.
    cancel();
}

bool IFEditUpdateCheck::shouldCheck(const IFUserDefaults& defaults, const QDateTime& now)
{
    // An absent key counts as on, so its existence is tested before its value is read.
    const bool automatic = defaults.keyExists(QLatin1String(IFDefaultsKey::SUAutomaticUpdateCheck))
                               ? defaults.boolForKey(QLatin1String(IFDefaultsKey::SUAutomaticUpdateCheck))
                               : true;
    bool due = true;
    const QDateTime lastSuccess = defaults.objectForKey(QLatin1String(IFDefaultsKey::SULastUpdateTime)).toDateTime();
    if (lastSuccess.isValid()) {
        const double since = double(lastSuccess.msecsTo(now)) / 1000.0;
        foundation::logMessage("Time of last successful check: %0.0f\n", {since});
        due = since >= kSuccessInterval;
    }
    const QDateTime lastFailure = defaults.objectForKey(QLatin1String(IFDefaultsKey::SULastFailTime)).toDateTime();
    // A recorded failure replaces the verdict from the last success in both directions. With a
    // success 2 hours ago and a failure 5400 s ago the check is due; with a success two days ago
    // and a failure 600 s ago it is not.
    if (lastFailure.isValid()) {
        const double since = double(lastFailure.msecsTo(now)) / 1000.0;
        foundation::logMessage("Time of last failed check: %0.0fmins\n", {since / 60.0});
        // After a failure the check is repeated once an hour has passed, whatever the last success.
        due = since > kFailureInterval;
    }
    if (automatic && due)
        return true;
    // Reached when automatic checks are off or none is due, so this preference overrides both.
    return defaults.boolForKey(QLatin1String(IFDefaultsKey::SUAlwaysCheckOnStartup));
}

bool IFEditUpdateCheck::start(const QDateTime& now)
{
    if (!m_checker)
        return false;
    foundation::logMessage("OrvelleEdit: checkForUpdates...\n");
    if (!shouldCheck(IFUserDefaults::standardUserDefaults(), now))
        return false;
    return m_checker->checkForUpdates();
}

void IFEditUpdateCheck::cancel()
{
    if (m_checker)
        m_checker->cancel();
}

void IFEditUpdateCheck::updateDidFinishChecking(IFUpdateChecking* update)
{
    IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    defaults.setObject(m_now(), QLatin1String(IFDefaultsKey::SULastUpdateTime));
    // A failure time left behind would keep shouldCheck() on the hourly rule instead of the daily
    // one.
    defaults.removeObjectForKey(QLatin1String(IFDefaultsKey::SULastFailTime));
    // The comparison is strict, so a feed offering the running build or an older one records its
    // time but raises no panel.
    if (update && update->buildNumber() > m_currentBuild && m_showPanel)
        m_showPanel(*update);
}

void IFEditUpdateCheck::updateDidFailWithError(IFUpdateChecking*, const QString&)
{
    IFUserDefaults::standardUserDefaults().setObject(m_now(), QLatin1String(IFDefaultsKey::SULastFailTime));
}
