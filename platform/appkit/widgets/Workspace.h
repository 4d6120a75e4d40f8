#pragma once
// Opening addresses in the user's browser and the system beep, behind an interface so tests record
// them instead. Only https addresses open unless the caller allows more: an address that came from
// outside (a feed, a server reply) must not start a local program or open a file.
#include <QUrl>

namespace appkit {

class Workspace {
public:
    enum class UrlPolicy { HttpsOnly, AllowHttp, AllowLocalFiles };

    virtual ~Workspace();

    // Answers false, with a log line, for addresses the policy refuses; otherwise the system's answer.
    bool openURL(const QUrl& url, UrlPolicy policy = UrlPolicy::HttpsOnly);
    virtual void beep() = 0;

    // Whether `policy` lets `url` be opened: https with a host; http with a host under AllowHttp;
    // local files under AllowLocalFiles (which allows http and https too).
    static bool isAllowed(const QUrl& url, UrlPolicy policy);

    static Workspace& system();
    static Workspace& shared();
    // nullptr restores system(). The workspace must outlive its installation.
    static void setShared(Workspace* workspace);

protected:
    // Opens an address the policy allowed.
    virtual bool openAllowedURL(const QUrl& url) = 0;
};

}  // namespace appkit
