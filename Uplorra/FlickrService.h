#pragma once
// The photo-sharing client as the export plug-in sees it. It turns the service's replies into
// conversations, each later step started from within the previous reply, on the calling thread:
//  - a stored token: checkToken → upload status → photoset list → flickrServiceDidValidateToken;
//  - browser authorisation: getFrob → flickrServiceDidReceiveAuthorizationChallenge → (the user
//    authorises) completeAuthorization → getToken → upload status → photoset list → validated;
//  - an upload, optionally followed by adding the photo to a photoset → flickrServiceDidUploadPhotoWithID.
// Any failure ends a conversation with one flickrServiceDidFailWithError; nothing is retried.
//
// The token lives in the secret store under one item: a newly obtained token is stored there, and
// the item is removed when the user signs out or the service rejects the token (code 98).
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "FlickrAuth.h"
#include "FlickrRequestDelegate.h"

class FlickrRequest;
class FlickrServiceDelegate;
class FlickrTokenStore;

class FlickrService : public FlickrRequestDelegate {
public:
    // `tokenStore` may be null: the token is then only kept in memory.
    FlickrService(std::shared_ptr<FlickrAuth> auth, const QUrl& apiBaseAddress, const QUrl& authBaseAddress, FlickrServiceDelegate* delegate,
                  std::unique_ptr<FlickrTokenStore> tokenStore);
    ~FlickrService() override;

    FlickrServiceDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlickrServiceDelegate* delegate) { m_delegate = delegate; }
    const std::shared_ptr<FlickrAuth>& flickrAuth() const { return m_flickrAuth; }
    FlickrRequest& flickrRequest() { return *m_flickrRequest; }
    FlickrTokenStore* tokenStore() const { return m_tokenStore.get(); }

    // Takes the stored token, when there is one, as the auth's token. False when the store failed.
    bool restoreStoredToken();
    // Stores the auth's token, or removes the stored item when there is none.
    bool storeToken();

    // Checks `token` (or, with none, starts the browser authorisation). True when the call started.
    bool validateToken(const QString& token);
    bool completeAuthorization();
    void cancelAuthorization() {}
    // Forgets the token, the frob, the user's id and the account information, here and in the store.
    void signOut();

    // Uploads and, with a photoset id, adds the photo to that photoset; returns once the outcome
    // has been reported to the delegate (false, with nothing reported, when nothing could start).
    bool uploadPhotoWithFilename(const QString& filename, const QByteArray& photoData, const FlickrParameters& parameters,
                                 const QString& photosetID = {});
    bool photoSetCreateWithTitle(const QString& title, const QString& description, const QString& primaryPhotoID);
    bool addPhotoWithID(const QString& photoID, const QString& photosetID);

    const QVariantMap& userInfoDictionary() const { return m_userInfoDictionary; }
    bool isUploadingPhoto() const { return m_isUploadingPhoto; }
    const QString& uploadedPhotoID() const { return m_uploadedPhotoID; }
    // The address where the user authorises the current frob.
    QUrl authorizationAddress() const;

    void flickrRequestDidFinishLoading(FlickrRequest* request, const FlickrXMLNode& document) override;
    void flickrRequestDidFailWithError(FlickrRequest* request, const FlickrError& error) override;

private:
    void continueWithUserStep(const FlickrXMLNode& document);
    void takeUploadStatus(const FlickrXMLNode& document);
    void takePhotosets(const FlickrXMLNode& document);
    void finishUpload();
    void fail(const FlickrError& error);

    FlickrServiceDelegate* m_delegate = nullptr;
    std::shared_ptr<FlickrAuth> m_flickrAuth;
    std::unique_ptr<FlickrRequest> m_flickrRequest;
    std::unique_ptr<FlickrTokenStore> m_tokenStore;
    QUrl m_authBaseAddress;
    QVariantMap m_userInfoDictionary;
    bool m_isUploadingPhoto = false;
    QString m_uploadedPhotoID;
    QString m_uploadPhotosetID;
};
