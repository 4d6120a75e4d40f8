/*
 * Runs each multi-step exchange with the service as a chain of replies. A call goes out through
 * the one request object; its reply or failure returns to the two delegate methods, which look at
 * the request's method name to decide what to store and which call to start next. The auth object,
 * the account dictionary and the upload fields carry state from one step to the next. Because the
 * steps share one request, starting another call in the middle of a chain cancels the step in
 * flight and the chain stops there.
 */
#include "FlickrService.h"

#include <QVariantList>

#include "FlickrError.h"
#include "FlickrKeys.h"
#include "FlickrLogRedactor.h"
#include "FlickrRequest.h"
#include "FlickrServiceDelegate.h"
#include "FlickrTokenStore.h"
#include "FlickrUrl.h"
#include "FlickrXMLNode.h"
#include "foundation/Log.h"

namespace {

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Sets `key` from an attribute of the reply; a missing value leaves the entry as it was.
void takeAttribute(QVariantMap& dictionary, const char* key, const FlickrXMLNode& document, const char* xpath, const char* attribute)
{
    if (const auto value = document.attributeStringValueForXPath(latin(xpath), latin(attribute)))
        dictionary.insert(latin(key), *value);
}

}  // namespace

// The request is built from m_flickrAuth, not from the parameter, which has been moved from by
// then. This relies on m_flickrAuth being declared before m_flickrRequest in the class, since
// members are initialised in declaration order.
FlickrService::FlickrService(std::shared_ptr<FlickrAuth> auth, const QUrl& apiBaseAddress, const QUrl& authBaseAddress,
                             FlickrServiceDelegate* delegate, std::unique_ptr<FlickrTokenStore> tokenStore)
    : m_delegate(delegate), m_flickrAuth(std::move(auth)), m_flickrRequest(std::make_unique<FlickrRequest>(m_flickrAuth, apiBaseAddress, this)),
      m_tokenStore(std::move(tokenStore)), m_authBaseAddress(authBaseAddress)
{
}

// Defined here because the header only forward-declares the request and token store types, and
// unique_ptr needs them complete to delete them.
FlickrService::~FlickrService() = default;

// Finding no stored token counts as success and clears the one in memory. When the store fails,
// the auth keeps whatever token it had, so the caller can tell "signed out" from "could not read".
bool FlickrService::restoreStoredToken()
{
    if (!m_tokenStore)
        return true;
    QString token;
    switch (m_tokenStore->readToken(&token)) {
    case FlickrTokenStore::ReadResult::Found:
        m_flickrAuth->setAuthToken(token);
        return true;
    case FlickrTokenStore::ReadResult::NotFound:
        m_flickrAuth->setAuthToken({});
        return true;
    case FlickrTokenStore::ReadResult::Failed:
        break;
    }
    return false;
}

bool FlickrService::storeToken()
{
    if (!m_tokenStore)
        return true;
    return m_flickrAuth->hasAuthToken() ? m_tokenStore->writeToken(m_flickrAuth->authToken()) : m_tokenStore->deleteToken();
}

bool FlickrService::validateToken(const QString& token)
{
    // The token goes into the auth first, because the next line picks the call by what the auth
    // now holds: a check for a token, a new frob without one.
    m_flickrAuth->setAuthToken(token);
    return m_flickrRequest->callMethod(latin(m_flickrAuth->hasAuthToken() ? kFlickrCheckTokenMethod : kFlickrGetFrobMethod));
}

bool FlickrService::completeAuthorization()
{
    // Relies on the frob that the earlier getFrob reply left in the auth. The reply continues in
    // flickrRequestDidFinishLoading, which stores the token and goes on to the account steps.
    return m_flickrRequest->callMethod(latin(kFlickrGetTokenMethod));
}

void FlickrService::signOut()
{
    // Cancelling comes first: a token or user reply delivered later would put back the credentials
    // cleared below.
    m_flickrRequest->cancel();
    m_flickrAuth->setAuthToken({});
    m_flickrAuth->setFrob({});
    m_flickrAuth->setNSID({});
    m_userInfoDictionary.clear();
    if (m_tokenStore)
        m_tokenStore->deleteToken();
}

bool FlickrService::uploadPhotoWithFilename(const QString& filename, const QByteArray& photoData, const FlickrParameters& parameters,
                                            const QString& photosetID)
{
    // These fields must be set before the call, since it runs the event loop and the replies are
    // handled before it returns. Clearing the old photo id matters too: the failure handler takes
    // a non-empty id as proof that this photo was uploaded.
    m_isUploadingPhoto = true;
    m_uploadedPhotoID.clear();
    m_uploadPhotosetID = photosetID;
    const bool started = m_flickrRequest->uploadPhotoWithFilename(filename, photoData, parameters);
    // Only a call that did not start is undone here. After a started one, finishUpload() or fail()
    // has already lowered the flag while the outcome was delivered.
    if (!started)
        m_isUploadingPhoto = false;
    return started;
}

bool FlickrService::photoSetCreateWithTitle(const QString& title, const QString& description, const QString& primaryPhotoID)
{
    FlickrParameters parameters{{QStringLiteral("title"), title}, {QStringLiteral("primary_photo_id"), primaryPhotoID}};
    if (!description.isEmpty())
        parameters.insert(QStringLiteral("description"), description);
    return m_flickrRequest->callMethod(latin(kFlickrCreatePhotosetMethod), parameters);
}

// Serves both as a call of its own and as the second step of an upload. The reply handler tells
// the two apart by m_isUploadingPhoto.
bool FlickrService::addPhotoWithID(const QString& photoID, const QString& photosetID)
{
    return m_flickrRequest->callMethod(latin(kFlickrAddPhotoMethod),
                                       {{QStringLiteral("photoset_id"), photosetID}, {QStringLiteral("photo_id"), photoID}});
}

QUrl FlickrService::authorizationAddress() const
{
    const QString perms = QStringLiteral("write");
    // The signature covers exactly the three parameters sent beside it below. A parameter added or
    // changed in one list must be changed in the other, or the signature no longer matches the
    // query.
    const FlickrParameters signedParameters{{latin(kFlickrAPIKeyParameter), m_flickrAuth->APIKey()},
                                            {latin(kFlickrPermsParameter), perms},
                                            {latin(kFlickrFrobParameter), m_flickrAuth->frob()}};
    return FlickrUrl::addressWithQuery(m_authBaseAddress, latin(kFlickrAuthPath),
                                       {{latin(kFlickrAPIKeyParameter), m_flickrAuth->APIKey()},
                                        {latin(kFlickrPermsParameter), perms},
                                        {latin(kFlickrFrobParameter), m_flickrAuth->frob()},
                                        {latin(kFlickrSignatureParameter), m_flickrAuth->signatureForCall(signedParameters)}});
}

void FlickrService::flickrRequestDidFinishLoading(FlickrRequest* request, const FlickrXMLNode& document)
{
    // A copy, not a reference: flickrMethod() refers to the request's own string, which changes
    // when a branch below, or the delegate, starts another call.
    const QString method = request->flickrMethod();
    if (method == QLatin1String(kFlickrGetFrobMethod)) {
        m_flickrAuth->setFrob(document.elementStringValueForXPath(QStringLiteral("/rsp/frob")).value_or(QString()));
        if (m_delegate)
            m_delegate->flickrServiceDidReceiveAuthorizationChallenge(this, authorizationAddress());
    } else if (method == QLatin1String(kFlickrGetTokenMethod)) {
        // The auth must hold the new token before storeToken(), which reads it from there, and
        // before the account calls that follow.
        m_flickrAuth->setAuthToken(document.elementStringValueForXPath(QStringLiteral("/rsp/auth/token")).value_or(QString()));
        storeToken();
        continueWithUserStep(document);
    } else if (method == QLatin1String(kFlickrCheckTokenMethod)) {
        continueWithUserStep(document);
    } else if (method == QLatin1String(kFlickrGetUploadStatusMethod)) {
        takeUploadStatus(document);
        // The last call of the chain. The delegate hears of a valid token only when this reply
        // arrives, so a failure here is reported as a failure even though the token was accepted.
        m_flickrRequest->callMethod(latin(kFlickrGetPhotosetListMethod));
    } else if (method == QLatin1String(kFlickrGetPhotosetListMethod)) {
        takePhotosets(document);
        if (m_delegate)
            m_delegate->flickrServiceDidValidateToken(this, m_userInfoDictionary);
    } else if (method == QLatin1String(kFlickrGetInfoMethod)) {
        // Nothing is taken from the user's profile.
    } else if (method == QLatin1String(kFlickrUploadMethod)) {
        const auto photoID = document.elementStringValueForXPath(QStringLiteral("/rsp/photoid"));
        if (!photoID || photoID->isEmpty()) {
            fail(FlickrError{latin(kFlickrReplyErrorDomain), 0, QStringLiteral("The upload reply holds no photo id")});
            return;
        }
        m_uploadedPhotoID = *photoID;
        // Without a photoset the upload ends here. With one, the flag stays raised until the reply
        // to the add call, which then reports the upload instead of a completed photoset call.
        if (m_uploadPhotosetID.isEmpty()) {
            finishUpload();
            return;
        }
        foundation::logMessage("Add photo %@ to photoset: %@\n", {m_uploadedPhotoID, m_uploadPhotosetID});
        // If the add call cannot start, no reply will come to end the upload, so it is reported at
        // once with the photo id already known.
        if (!addPhotoWithID(m_uploadedPhotoID, m_uploadPhotosetID)) {
            foundation::logMessage("Photo %@ was uploaded but could not be added to photoset %@", {m_uploadedPhotoID, m_uploadPhotosetID});
            finishUpload();
        }
    } else if (method == QLatin1String(kFlickrAddPhotoMethod)) {
        if (m_isUploadingPhoto)
            finishUpload();
        else if (m_delegate)
            m_delegate->flickrServiceDidCompleteMethod(this, method, std::nullopt);
    } else if (method == QLatin1String(kFlickrCreatePhotosetMethod)) {
        // Stays empty when the reply names no photoset id; the delegate is still told that the
        // call completed.
        std::optional<QVariantMap> created;
        if (const auto id = document.attributeStringValueForXPath(QStringLiteral("/rsp/photoset"), QStringLiteral("id")))
            created = QVariantMap{{latin(kFlickrCreatedPhotosetID), *id}};
        if (m_delegate)
            m_delegate->flickrServiceDidCompleteMethod(this, method, created);
    } else {
        // A method without a branch above only reaches the log, through the redactor; the delegate
        // is not told.
        foundation::logMessage("Response:\n%@\n", {FlickrLogRedactor::redact(document.XMLString(), m_flickrAuth.get())});
    }
}

void FlickrService::flickrRequestDidFailWithError(FlickrRequest* request, const FlickrError& error)
{
    foundation::logMessage("FlickrRequest failed: %@\n", {FlickrLogRedactor::redact(error.toString(), m_flickrAuth.get())});
    // The photo itself is on the service when only the photoset step failed: it is reported as
    // uploaded, so that its id still reaches the page for editing the uploads.
    if (m_isUploadingPhoto && request->flickrMethod() == QLatin1String(kFlickrAddPhotoMethod) && !m_uploadedPhotoID.isEmpty()) {
        foundation::logMessage("Photo %@ was uploaded but could not be added to photoset %@", {m_uploadedPhotoID, m_uploadPhotosetID});
        finishUpload();
        return;
    }
    // The token is dropped before fail(), so a delegate that looks at the auth while hearing the
    // error already finds none.
    if (error.isServiceError(kFlickrInvalidTokenCode) && m_flickrAuth->hasAuthToken()) {
        // A rejected token is of no further use: forget it here and in the secret store.
        m_flickrAuth->setAuthToken({});
        if (m_tokenStore)
            m_tokenStore->deleteToken();
    }
    fail(error);
}

void FlickrService::continueWithUserStep(const FlickrXMLNode& document)
{
    // Shared by the token check and the new-token reply, which both carry the user under
    // /rsp/auth/user. A reply without an nsid leaves the earlier id in place.
    if (const auto nsid = document.attributeStringValueForXPath(QStringLiteral("/rsp/auth/user"), QStringLiteral("nsid")))
        m_flickrAuth->setNSID(*nsid);
    takeAttribute(m_userInfoDictionary, kFlickrInfoUsername, document, "/rsp/auth/user", "username");
    m_flickrRequest->callMethod(latin(kFlickrGetUploadStatusMethod));
}

void FlickrService::takeUploadStatus(const FlickrXMLNode& document)
{
    // Stored as a number, unlike the bandwidth and set counts below, which stay strings as
    // received: "1" becomes 1, and text that is not a number becomes 0.
    if (const auto isPro = document.attributeStringValueForXPath(QStringLiteral("/rsp/user"), QStringLiteral("ispro")))
        m_userInfoDictionary.insert(latin(kFlickrIsPro), isPro->toInt());
    takeAttribute(m_userInfoDictionary, kFlickrMaxKB, document, "/rsp/user/bandwidth", "maxkb");
    takeAttribute(m_userInfoDictionary, kFlickrUsedKB, document, "/rsp/user/bandwidth", "usedkb");
    takeAttribute(m_userInfoDictionary, kFlickrSetsCreated, document, "/rsp/user/sets", "created");
    takeAttribute(m_userInfoDictionary, kFlickrSetsRemaining, document, "/rsp/user/sets", "remaining");
}

void FlickrService::takePhotosets(const FlickrXMLNode& document)
{
    // Built afresh and inserted even when empty, so photosets from an earlier reply do not linger
    // in the dictionary.
    QVariantList photosets;
    for (const FlickrXMLNode& photoset : document.elementsForXPath(QStringLiteral("/rsp/photosets/photoset"))) {
        // A photoset without a title is listed with an empty one.
        photosets.append(QVariantMap{{latin(kFlickrPhotosetTitle), photoset.elementStringValueForXPath(QStringLiteral("title")).value_or(QString())},
                                     {latin(kFlickrPhotosetID), photoset.attribute(QStringLiteral("id")).value_or(QString())}});
    }
    m_userInfoDictionary.insert(latin(kFlickrPhotosets), photosets);
}

void FlickrService::finishUpload()
{
    // Lowered before the delegate is called, so isUploadingPhoto() already answers false inside
    // the callback. The photo id stays readable until the next upload begins.
    m_isUploadingPhoto = false;
    if (m_delegate)
        m_delegate->flickrServiceDidUploadPhotoWithID(this, m_uploadedPhotoID);
}

void FlickrService::fail(const FlickrError& error)
{
    // Also reached by failures outside an upload, where lowering the flag changes nothing.
    m_isUploadingPhoto = false;
    if (m_delegate)
        m_delegate->flickrServiceDidFailWithError(this, error);
}
