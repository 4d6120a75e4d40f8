#pragma once
// The host's side of an edit session.
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ApertureEditManager {
public:
    virtual ~ApertureEditManager() = default;
    virtual QStringList selectedVersionIds() = 0;
    virtual QVariantMap propertiesWithoutThumbnailForVersion(const QString& versionUniqueID) = 0;
    virtual void endEditSession() = 0;
    virtual void cancelEditSession() = 0;
};
