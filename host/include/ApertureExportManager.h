#pragma once
// The host's side of an export.
#include <QVariantMap>

class ApertureExportManager {
public:
    virtual ~ApertureExportManager() = default;
    virtual unsigned imageCount() = 0;
    virtual QVariantMap propertiesWithoutThumbnailForImageAtIndex(unsigned index) = 0;
    virtual void shouldFinishExport() = 0;
    virtual void shouldCancelExport() = 0;
};
