/*
 * Checks an address against a policy and passes it to the desktop only if it is allowed. openURL
 * is not virtual and does the check itself, so subclasses replace just the opening step and the
 * beep, and receive addresses that have passed.
 */
#include "appkit/widgets/Workspace.h"

#include "foundation/Log.h"

#include <QApplication>
#include <QDesktopServices>

#include <atomic>

namespace appkit {

namespace {

class SystemWorkspace : public Workspace {
public:
    void beep() override { QApplication::beep(); }

protected:
    bool openAllowedURL(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::atomic<Workspace*> g_shared{nullptr};

}  // namespace

Workspace::~Workspace() = default;

// Works from a list of accepted schemes, so anything else, such as mailto, is refused under each
// policy. Web addresses also need a host: https with an empty host fails even under
// AllowLocalFiles.
bool Workspace::isAllowed(const QUrl& url, UrlPolicy policy)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const bool web = !url.host().isEmpty();
    if (scheme == QLatin1String("https"))
        return web;
    if (scheme == QLatin1String("http"))
        return web && policy != UrlPolicy::HttpsOnly;
    if (scheme == QLatin1String("file"))
        return policy == UrlPolicy::AllowLocalFiles && url.isLocalFile();
    return false;
}

bool Workspace::openURL(const QUrl& url, UrlPolicy policy)
{
    if (!isAllowed(url, policy)) {
        foundation::logMessage("Refused to open the address %@", {url.toString()});
        return false;
    }
    return openAllowedURL(url);
}

Workspace& Workspace::system()
{
    static SystemWorkspace workspace;
    return workspace;
}

Workspace& Workspace::shared()
{
    Workspace* workspace = g_shared.load();
    return workspace ? *workspace : system();
}

void Workspace::setShared(Workspace* workspace)
{
    g_shared.store(workspace);
}

}  // namespace appkit
