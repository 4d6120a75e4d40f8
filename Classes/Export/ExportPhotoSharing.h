#pragma once
// The export plug-in's connection to the photo-sharing service: the client that uploads, and the base
// address of the service's page for editing uploaded photos. The principal class asks its factory for
// one the first time an export sends photos to the service; the default factory reads the deployment
// settings (FlickrSettings: addresses, application key and shared secret, never built in) and takes
// the user's token from the secret store. Tests give a factory of their own, aimed at a local server.
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class FlickrService;
class FlickrServiceDelegate;

struct ExportPhotoSharing {
    std::unique_ptr<FlickrService> service;
    QUrl webBaseAddress;

    using Factory = std::function<std::optional<ExportPhotoSharing>(FlickrServiceDelegate* delegate)>;
    // Nothing (with a log line) when the settings are missing or malformed.
    static std::optional<ExportPhotoSharing> makeFromSettings(FlickrServiceDelegate* delegate);

    // The page for editing the uploaded photos: "/photos/upload/edit/?ids=" and the ids joined by ",".
    static QUrl editPageAddress(const QUrl& webBaseAddress, const QStringList& photoIDs);
};
