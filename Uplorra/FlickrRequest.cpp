/*
 * Runs one call at a time against the service and reports its outcome to the delegate. A call
 * becomes a signed URL or a multipart body, start sends it and connects the reply's signals,
 * readAvailable gathers the bytes, and finished sorts the outcome into a failure or a document.
 * m_reply names the current reply, and handlers ignore any other. Starting a call silently drops
 * the one before it, and an upload also waits for its outcome.
 */
#include "FlickrRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include "FlickrAddressPolicy.h"
#include "FlickrError.h"
#include "FlickrKeys.h"
#include "FlickrLogRedactor.h"
#include "FlickrPost.h"
#include "FlickrRequestDelegate.h"
#include "FlickrUrl.h"
#include "FlickrXMLNode.h"
#include "foundation/Log.h"

namespace {

// These marks are set on a reply before abort(), as the network error after an abort does not tell
// why it happened.
constexpr const char* kTimedOutProperty = "flickrTimedOut";
constexpr const char* kTooLargeProperty = "flickrTooLarge";
// A reply quoted in the log is cut here, so one hostile reply cannot flood it.
constexpr qsizetype kLoggedReplyLength = 4096;
// A random boundary that happens to occur in the data is replaced; a fixed one is not.
constexpr int kBoundaryAttempts = 3;

QUrl endpoint(const QUrl& base, const char* path)
{
    QUrl address = base;
    address.setPath(QString::fromLatin1(path));
    return address;
}

}  // namespace

FlickrRequest::FlickrRequest(std::shared_ptr<FlickrAuth> auth, const QUrl& apiBaseAddress, FlickrRequestDelegate* delegate)
    : m_delegate(delegate), m_flickrAuth(std::move(auth)), m_apiBaseAddress(apiBaseAddress), m_boundaryGenerator(&FlickrPost::randomBoundary)
{
}

FlickrRequest::~FlickrRequest()
{
    // The reply's handlers hold a bare pointer to this object, so they must be cut off before it
    // goes.
    dropReply();
    if (!m_network)
        return;
    // A manager that lives in another thread must not be deleted from here; deleteLater leaves
    // that to its own thread's event loop.
    if (m_network->thread() == QThread::currentThread())
        delete m_network.data();
    else
        m_network->deleteLater();
}

const QSet<QString>& FlickrRequest::requiresPOSTSet()
{
    static const QSet<QString> methods{
        QStringLiteral("flickr.blogs.postPhoto"),
        QStringLiteral("flickr.favorites.add"),
        QStringLiteral("flickr.favorites.remove"),
        QStringLiteral("flickr.groups.pools.add"),
        QStringLiteral("flickr.groups.pools.remove"),
        QStringLiteral("flickr.photos.addTags"),
        QStringLiteral("flickr.photos.delete"),
        QStringLiteral("flickr.photos.removeTag"),
        QStringLiteral("flickr.photos.setDates"),
        QStringLiteral("flickr.photos.setMeta"),
        QStringLiteral("flickr.photos.setPerms"),
        QStringLiteral("flickr.photos.setTags"),
        QStringLiteral("flickr.photos.comments.addComment"),
        QStringLiteral("flickr.photos.comments.deleteComment"),
        QStringLiteral("flickr.photos.comments.editComment"),
        QStringLiteral("flickr.photos.geo.removeLocation"),
        QStringLiteral("flickr.photos.geo.setLocation"),
        QStringLiteral("flickr.photos.geo.setPerms"),
        QStringLiteral("flickr.photos.licenses.setLicense"),
        QStringLiteral("flickr.photos.notes.add"),
        QStringLiteral("flickr.photos.notes.delete"),
        QStringLiteral("flickr.photos.notes.edit"),
        QStringLiteral("flickr.photos.transform"),
        QStringLiteral("flickr.photosets.addPhoto"),
        QStringLiteral("flickr.photosets.create"),
        QStringLiteral("flickr.photosets.delete"),
        QStringLiteral("flickr.photosets.editMeta"),
        QStringLiteral("flickr.photosets.editPhotos"),
        QStringLiteral("flickr.photosets.orderSets"),
        QStringLiteral("flickr.photosets.removePhoto"),
        QStringLiteral("flickr.photosets.comments.addComment"),
        QStringLiteral("flickr.photosets.comments.deleteComment"),
        QStringLiteral("flickr.photosets.comments.editComment"),
    };
    return methods;
}

void FlickrRequest::setBoundaryGenerator(std::function<QByteArray()> generator)
{
    // An empty function restores the random boundaries.
    m_boundaryGenerator = generator ? std::move(generator) : std::function<QByteArray()>(&FlickrPost::randomBoundary);
}

bool FlickrRequest::callMethod(const QString& method, const FlickrParameters& parameters)
{
    // The match is by exact spelling; a method that is not in the set goes out as GET.
    if (requiresPOSTSet().contains(method))
        return callPOSTMethod(method, parameters);
    return callGETMethod(method, parameters);
}

bool FlickrRequest::callGETMethod(const QString& method, const FlickrParameters& parameters)
{
    m_flickrMethod = method;
    QNetworkRequest request(FlickrUrl::flickrURLWithAuth(*m_flickrAuth, m_apiBaseAddress, method, parameters));
    return start(request, nullptr);
}

bool FlickrRequest::callPOSTMethod(const QString& method, const FlickrParameters& parameters)
{
    m_flickrMethod = method;
    FlickrParameters withMethod = parameters;
    // The method must be among the parameters before they are signed, as the signature covers it.
    withMethod.insert(QLatin1String(kFlickrMethodParameter), method);
    // A new boundary is tried when the body could not be built. A parameter name with a line break
    // fails on every attempt, so the loop ends with false.
    for (int attempt = 0; attempt < kBoundaryAttempts; ++attempt) {
        FlickrPost post(m_boundaryGenerator());
        if (!post.appendFlickrFormDataWithAuth(*m_flickrAuth, withMethod, true))
            continue;
        if (startPOST(endpoint(m_apiBaseAddress, kFlickrRESTPath), post.data(), post.contentType()))
            return true;
        // A request that could not be started is not tried again, as another boundary would change
        // nothing.
        break;
    }
    foundation::logMessage("callPOSTMethod: %@ failed!\n", {method});
    return false;
}

bool FlickrRequest::uploadPhotoWithFilename(const QString& filename, const QByteArray& photoData, const FlickrParameters& parameters)
{
    m_flickrMethod = QString::fromLatin1(kFlickrUploadMethod);
    bool started = false;
    for (int attempt = 0; attempt < kBoundaryAttempts && !started; ++attempt) {
        FlickrPost post(m_boundaryGenerator());
        // The form data stays open (false) because the photo part adds the closing delimiter.
        // Unlike in callPOSTMethod, no method parameter is added.
        if (!post.appendFlickrFormDataWithAuth(*m_flickrAuth, parameters, false) || !post.appendFlickrPhotoData(photoData, filename))
            continue;
        started = startPOST(endpoint(m_apiBaseAddress, kFlickrUploadPath), post.data(), post.contentType());
        if (!started)
            break;
    }
    if (!started) {
        foundation::logMessage("uploadPhotoWithFilename: %@ failed\n", {filename});
        return false;
    }
    // The caller waits here, in this thread's event loop, until the outcome (and whatever the
    // delegate chained on this request while hearing it) has been delivered.
    const QPointer<FlickrRequest> self(this);
    // The loop sleeps until an event arrives. The delegate may delete this object during one, so
    // the guarded pointer is checked first on every round and no member is used afterwards.
    QEventLoop loop;
    while (self && !self->isIdle())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // True means that the upload was started, not that it succeeded; success or failure reaches
    // the delegate.
    return true;
}

void FlickrRequest::cancel()
{
    // The delegate hears nothing of a cancelled call, since the handlers are disconnected before
    // the abort.
    dropReply();
}

bool FlickrRequest::startPOST(const QUrl& address, const QByteArray& body, const QByteArray& contentType)
{
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return start(request, &body);
}

QNetworkAccessManager* FlickrRequest::networkForThisThread()
{
    // A network manager serves the thread it was made on: calls come from the main thread (the
    // sign-in) and from an export thread (uploads).
    if (m_network && m_network->thread() == QThread::currentThread())
        return m_network;
    // The old manager belongs to another thread, whose event loop has to delete it.
    if (m_network)
        m_network->deleteLater();
    m_network = FlickrAddressPolicy::makeNetworkManager();
    return m_network;
}

bool FlickrRequest::start(QNetworkRequest& request, const QByteArray* body)
{
    // This check comes before anything is changed, so a refused call leaves an earlier reply
    // running. The delegate is not told; the caller learns of it from the false result.
    if (!FlickrAddressPolicy::isAllowedAddress(request.url())) {
        foundation::logMessage("Refused to contact %@: only HTTPS, or HTTP to this machine", {request.url().toDisplayString(QUrl::RemoveQuery)});
        return false;
    }
    FlickrAddressPolicy::prepare(request);
    // The old reply goes before a manager is chosen, as networkForThisThread may discard the
    // manager that owns it.
    dropReply();
    m_responseData.clear();

    // The body is needed only during this call: post keeps its own reference to the bytes.
    QNetworkReply* reply = body ? networkForThisThread()->post(request, *body) : networkForThisThread()->get(request);
    if (!reply)
        return false;
    // Set before the signals are connected, since the handlers compare their reply with it.
    m_reply = reply;
    FlickrAddressPolicy::guardRedirects(reply);

    // The time-out counts from the last sign of progress, as a stalled transfer is what it catches.
    auto* timer = new QTimer(reply);
    // The timer is a child of the reply and goes away with it.
    timer->setSingleShot(true);
    timer->setInterval(m_timeoutInterval);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    // The overload without arguments restarts the timer with the interval set above; the byte
    // counts of the signal are dropped.
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, qOverload<>(&QTimer::start));
    // A declared length over the limit ends the transfer before the body is read. Replies that
    // declare none are caught by the count in readAvailable.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaximumReplySize) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] { readAvailable(reply); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finished(reply); });
    timer->start();
    return true;
}

void FlickrRequest::dropReply()
{
    // m_reply is cleared and the signals are disconnected before abort(), which would otherwise
    // run finished at once and report a failure for a dropped call. deleteLater is used because
    // this can run inside one of the reply's own signals.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
}

void FlickrRequest::readAvailable(QNetworkReply* reply)
{
    // An aborted reply is closed and cannot be read. The mark keeps further bytes from being
    // gathered after an oversized reply was discarded.
    if (reply != m_reply || !reply->isOpen() || reply->property(kTooLargeProperty).toBool())
        return;
    // At most one byte beyond the limit is taken: with room for 10 more, up to 11 are read, and
    // the eleventh proves the reply too large without storing the rest.
    m_responseData += reply->read(kMaximumReplySize + 1 - m_responseData.size());
    if (m_responseData.size() > kMaximumReplySize) {
        reply->setProperty(kTooLargeProperty, true);
        m_responseData.clear();
        // This must stay the last step: abort() can run finished, and with it the delegate, before
        // it returns.
        reply->abort();
    }
}

void FlickrRequest::finished(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;
    // Fetches what arrived since the last readyRead. It has to come before m_reply is cleared, or
    // readAvailable would ignore the reply.
    readAvailable(reply);
    // With m_reply cleared, the delegate can start the next call on this object without dropReply
    // touching the reply handled here.
    m_reply = nullptr;
    reply->deleteLater();

    const auto connectionFailure = [this](int code, const QString& description) {
        const FlickrError error{QString::fromLatin1(kFlickrConnectionErrorDomain), code, FlickrLogRedactor::redact(description, m_flickrAuth.get())};
        foundation::logMessage("FlickrRequest failed: %@\n", {error.toString()});
        deliverFailure(error);
    };
    // The marks are tested first because an aborted reply carries a network error too. A network
    // error without an HTTP status, such as a failed name lookup, is a connection failure; one
    // with a status, such as 404, still goes to the parser, as its body may hold the service's own
    // error.
    if (reply->property(kTooLargeProperty).toBool())
        connectionFailure(kFlickrReplyTooLargeCode, QStringLiteral("The reply is larger than 1 MiB"));
    else if (reply->property(kTimedOutProperty).toBool())
        connectionFailure(kFlickrTimedOutCode, QStringLiteral("The request timed out"));
    else if (reply->property(kFlickrRedirectRefusedProperty).toBool())
        connectionFailure(kFlickrRedirectRefusedCode, QStringLiteral("The service redirected to an address that is not allowed"));
    else if (reply->error() != QNetworkReply::NoError && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        connectionFailure(reply->error(), reply->errorString());
    else
        deliverReply(m_responseData);
}

void FlickrRequest::deliverReply(const QByteArray& data)
{
    FlickrError error;
    // The data is m_responseData itself, which a call started by the delegate clears, so it must
    // not be read after the delegate has been told.
    const std::optional<FlickrXMLNode> document = FlickrXMLNode::documentWithData(data, &error);
    if (!document) {
        // The cut counts bytes and can split a character, which then shows as a replacement
        // character.
        QString quoted = QString::fromUtf8(data.left(kLoggedReplyLength));
        if (data.size() > kLoggedReplyLength)
            quoted += QStringLiteral("…");
        foundation::logMessage("REST failed: %@\n", {FlickrLogRedactor::redact(quoted, m_flickrAuth.get())});
        deliverFailure(error);
        return;
    }
    // A well-formed document can still report a failure, so this is asked before the delegate
    // hears of success.
    if (document->hasFlickrError(&error)) {
        foundation::logMessage("FlickrError: %@\n", {FlickrLogRedactor::redact(error.localizedDescription.value_or(QString()), m_flickrAuth.get())});
        deliverFailure(error);
        return;
    }
    // Nothing follows the delegate's call, so it may chain another request here. Without a
    // delegate the document is dropped.
    if (m_delegate)
        m_delegate->flickrRequestDidFinishLoading(this, *document);
}

void FlickrRequest::deliverFailure(const FlickrError& error)
{
    // Without a delegate the failure is left to the log lines written by the callers.
    if (m_delegate)
        m_delegate->flickrRequestDidFailWithError(this, error);
}
