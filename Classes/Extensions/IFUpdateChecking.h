#pragma once
// What an edit session needs of the update checker: start a check of the update feed, cancel it, and
// the build the feed offers once it has been read. The checker reports on the main thread to its
// delegate.
#include <QString>

class IFUpdateChecking;

class IFUpdateCheckDelegate {
public:
    virtual ~IFUpdateCheckDelegate() = default;
    // The feed's first item was read.
    virtual void updateDidFinishChecking(IFUpdateChecking* update) = 0;
    // The request failed (no network, time-out, an HTTP status other than 200).
    virtual void updateDidFailWithError(IFUpdateChecking* update, const QString& error) = 0;
};

class IFUpdateChecking {
public:
    virtual ~IFUpdateChecking() = default;
    virtual void setDelegate(IFUpdateCheckDelegate* delegate) = 0;
    virtual void setCurrentVersion(const QString& version) = 0;
    virtual void setCurrentBuildNumber(qint64 buildNumber) = 0;
    // True when a request was started.
    virtual bool checkForUpdates() = 0;
    // Stops a running request; the delegate hears nothing more.
    virtual void cancel() = 0;
    // The build number the feed offers (0 before a check finished).
    virtual qint64 buildNumber() const = 0;
};
