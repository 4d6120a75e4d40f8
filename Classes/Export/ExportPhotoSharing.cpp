/*
 * Builds the upload client from the stored settings and makes the address of the page where
 * uploaded photos are edited.
 */
#include "ExportPhotoSharing.h"

#include "FlickrService.h"
#include "FlickrSettings.h"
#include "FlickrTokenStore.h"
#include "foundation/Log.h"

std::optional<ExportPhotoSharing> ExportPhotoSharing::makeFromSettings(FlickrServiceDelegate* delegate)
{
    const std::optional<FlickrSettings> settings = FlickrSettings::load();
    if (!settings) {
        foundation::logMessage("No photo-sharing settings: nothing is uploaded\n");
        return std::nullopt;
    }
    auto auth = std::make_shared<FlickrAuth>(settings->applicationKey, settings->sharedSecret);
    ExportPhotoSharing sharing;
    // The token store goes in with the service, so restoreStoredToken can only follow this line.
    sharing.service = std::make_unique<FlickrService>(auth, settings->apiBaseAddress, settings->authBaseAddress, delegate,
                                                      std::make_unique<FlickrTokenStore>());
    // Without a stored token the service refuses the uploads, and each refusal is reported.
    sharing.service->restoreStoredToken();
    sharing.webBaseAddress = settings->webBaseAddress;
    return sharing;
}

QUrl ExportPhotoSharing::editPageAddress(const QUrl& webBaseAddress, const QStringList& photoIDs)
{
    QUrl address = webBaseAddress;
    // The path and query of the base address are replaced, not extended; ids "11" and "12" give
    // the query "ids=11,12".
    address.setPath(QStringLiteral("/photos/upload/edit/"));
    address.setQuery(QStringLiteral("ids=") + photoIDs.join(QLatin1Char(',')));
    return address;
}
