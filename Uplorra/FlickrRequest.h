#pragma once
// One call of the service's REST interface, or one photo upload, at a time. Reading methods go as
// signed GET requests, methods that change data as signed multipart POST requests, uploads as
// multipart POST requests to the upload endpoint. Everything happens on the thread that makes the
// call, in its event loop; the outcome reaches the delegate there. A new call cancels the one in
// flight, whose outcome is then never delivered.
//
// Replies are read up to 1 MiB and must be the service's XML: the HTTP status is not examined (the
// body decides), an error reply becomes a service error with the service's code.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "FlickrAuth.h"

class FlickrRequestDelegate;
class FlickrXMLNode;
class QNetworkRequest;
struct FlickrError;

class FlickrRequest : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaximumReplySize = 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};

    FlickrRequest(std::shared_ptr<FlickrAuth> auth, const QUrl& apiBaseAddress, FlickrRequestDelegate* delegate);
    ~FlickrRequest() override;

    const QString& flickrMethod() const { return m_flickrMethod; }
    const std::shared_ptr<FlickrAuth>& flickrAuth() const { return m_flickrAuth; }
    void setDelegate(FlickrRequestDelegate* delegate) { m_delegate = delegate; }

    // The methods that change data and so go by POST.
    static const QSet<QString>& requiresPOSTSet();

    // True when the call was started.
    bool callMethod(const QString& method, const FlickrParameters& parameters = {});
    bool callGETMethod(const QString& method, const FlickrParameters& parameters = {});
    bool callPOSTMethod(const QString& method, const FlickrParameters& parameters = {});
    // Starts the upload and runs this thread's event loop until the request is idle again: the
    // outcome, and that of any call the delegate started on this request while hearing it, has
    // been delivered. Every call is bounded by the time-out, so the wait always ends.
    bool uploadPhotoWithFilename(const QString& filename, const QByteArray& photoData, const FlickrParameters& parameters);

    // Drops the call in flight; nothing is delivered for it.
    void cancel();
    bool isIdle() const { return m_reply == nullptr; }

    // A call fails when nothing arrives for this long (60 seconds unless set).
    void setTimeoutInterval(std::chrono::milliseconds interval) { m_timeoutInterval = interval; }
    // Makes the multipart boundaries; a random one per body unless set (tests pin the bytes).
    void setBoundaryGenerator(std::function<QByteArray()> generator);

private:
    bool startPOST(const QUrl& address, const QByteArray& body, const QByteArray& contentType);
    bool start(QNetworkRequest& request, const QByteArray* body);
    QNetworkAccessManager* networkForThisThread();
    void dropReply();
    void readAvailable(QNetworkReply* reply);
    void finished(QNetworkReply* reply);
    void deliverReply(const QByteArray& data);
    void deliverFailure(const FlickrError& error);

    FlickrRequestDelegate* m_delegate = nullptr;
    std::shared_ptr<FlickrAuth> m_flickrAuth;
    QUrl m_apiBaseAddress;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_responseData;
    QString m_flickrMethod;
    std::chrono::milliseconds m_timeoutInterval = kDefaultTimeout;
    std::function<QByteArray()> m_boundaryGenerator;
};
