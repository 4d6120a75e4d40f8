#pragma once
// What the framing engine reads of the session's per-photo record of the photo it shows.
#include <QString>
#include <QVariantMap>

class IFExportImageRecord {
public:
    virtual ~IFExportImageRecord() = default;
    // 2 and 3 let the user choose the output file format.
    virtual qint64 hostProgram() const = 0;
    virtual QString versionName() const = 0;
    // The host's property dictionary ("kExportKeyEXIFProperties", "kExportKeyIPTCProperties", …).
    virtual QVariantMap imageProperties() const = 0;
    // The file the photo was read from, whose whole metadata (XMP and every maker's notes included)
    // the written file carries; empty when there is none to carry.
    virtual QString metadataSourcePath() const { return {}; }
};
