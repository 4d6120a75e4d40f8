#pragma once
// What an exported image is written and uploaded with: the destination properties made from the
// decoded host image's own properties, and the upload parameters of the photo-sharing service.
//
// Properties: the quality step ÷ 12, the output DPI, the TIFF dictionary (only when the source has one:
// resolution, the compression preference, the software), and, only when the output size says to include
// metadata, the source's EXIF and IPTC dictionaries and its GPS dictionary. A source GPS dictionary
// counts whenever it is there (a photo on the equator or the prime meridian keeps its position); without
// one, GPS is rebuilt from the host's signed EXIF coordinates when they carry a GPS version. With
// metadata off the file carries no EXIF, GPS or IPTC, and the TIFF dictionary only what describes the
// new file.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "FlickrAuth.h"

class ExportImage;

class ExportImageProperties {
public:
    // Privacy flags of the upload settings.
    static constexpr quint32 kFlagPrivate = 0x01;
    static constexpr quint32 kFlagFriends = 0x10;
    static constexpr quint32 kFlagFamily = 0x20;
    static constexpr quint32 kFlagHidden = 0x8000;

    struct Settings {
        quint64 qualityStep = 12;  // 0 to 12
        qint64 dpi = 72;
        bool includeMetadata = true;
        qint64 tiffCompression = 1;  // already checked: 1, 5 or 32773
        // The host's data, whose whole metadata (XMP, every maker's notes) goes along with metadata on.
        QByteArray sourceData;
    };
    // `source`: the decoded image's properties; `hostEXIF`: the record's "kExportKeyEXIFProperties".
    // Built by VorudOdazivFile::properties, as every written file's are.
    static QVariantMap imageProperties(const QVariantMap& source, const QVariantMap& hostEXIF, const Settings& settings);

    // The GPS dictionary rebuilt from the host's EXIF (version 2.2.0.0, absolute values with their
    // references, the map datum); empty when the host's EXIF has no GPS version.
    static QVariantMap gpsFromHostEXIF(const QVariantMap& hostEXIF);

    // The upload parameters for the privacy flags, with the record's texts of the chosen title and
    // description fields (empty names: none).
    static FlickrParameters uploadParameters(quint32 flags, ExportImage& record, const QString& titleField,
                                             const QString& descriptionField);
};
