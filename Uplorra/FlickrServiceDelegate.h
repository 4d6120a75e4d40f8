#pragma once
// What the service client tells the export plug-in and its upload sheet. Every message is
// optional: the defaults do nothing.
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

class FlickrService;
struct FlickrError;

class FlickrServiceDelegate {
public:
    virtual ~FlickrServiceDelegate() = default;
    // The user must authorise the application at this address in the browser, then the delegate
    // calls completeAuthorization.
    virtual void flickrServiceDidReceiveAuthorizationChallenge(FlickrService* service, const QUrl& address) {}
    // The token is valid (or was just obtained) and the account information is complete.
    virtual void flickrServiceDidValidateToken(FlickrService* service, const QVariantMap& accountInformation) {}
    // The photo is on the service.
    virtual void flickrServiceDidUploadPhotoWithID(FlickrService* service, const QString& photoID) {}
    // A photoset call finished outside an upload.
    virtual void flickrServiceDidCompleteMethod(FlickrService* service, const QString& method, const std::optional<QVariantMap>& userInfo) {}
    // A call failed: a connection failure or the service's error with its code.
    virtual void flickrServiceDidFailWithError(FlickrService* service, const FlickrError& error) {}
};
