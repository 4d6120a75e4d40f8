#pragma once
// The session's record of one image it works on: what the host said about the image, the host's
// version identifiers, the file the image is read from and written to, the decoded pixels (a cache),
// the image's own engine attributes and the per-image texts of its text objects. It is also the
// metadata source of the text objects of the engine that shows it.
//
// The main thread makes and changes records; the saving worker reads them, loads and drops their
// pixels and asks them for metadata texts through its own engine's text objects. Every field is
// therefore read and written under the record's lock; the metadata answers work on a copy of the
// properties and read the preferences store, which has its own lock.
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <mutex>
#include <optional>

#include "IFExportImageRecord.h"
#include "IFTextObjectImageTextDelegate.h"
#include "foundation/Geometry.h"
#include "gfx/Image.h"
#include "text/AttributedString.h"

class ExportImage final : public IFExportImageRecord, public IFTextObjectImageTextDelegate {
public:
    // Kinds of record (`hostProgram`).
    static constexpr unsigned kHostLibraryImage = 0;
    static constexpr unsigned kRenderedImage = 4;

    // The host's property keys the record reads.
    static constexpr const char* kExportKeyUniqueID = "kExportKeyUniqueID";
    static constexpr const char* kExportKeyVersionName = "kExportKeyVersionName";
    static constexpr const char* kExportKeyProjectName = "kExportKeyProjectName";
    static constexpr const char* kExportKeyEXIFProperties = "kExportKeyEXIFProperties";
    static constexpr const char* kExportKeyIPTCProperties = "kExportKeyIPTCProperties";
    static constexpr const char* kExportKeyThumbnailImage = "kExportKeyThumbnailImage";
    // Entries of the host's EXIF properties under the host's own names.
    static constexpr const char* kHostEXIFShutterSpeed = "ShutterSpeed";      // seconds
    static constexpr const char* kHostEXIFISOSpeedRating = "ISOSpeedRating";
    static constexpr const char* kHostEXIFImageDate = "ImageDate";            // a date
    static constexpr const char* kHostEXIFDateTimeOriginal = "DateTimeOriginal";
    static constexpr const char* kHostEXIFLatitude = "Latitude";              // signed degrees, south negative
    static constexpr const char* kHostEXIFLongitude = "Longitude";            // signed degrees, west negative
    static constexpr const char* kHostEXIFGPSVersion = "GPSVersion";
    static constexpr const char* kHostEXIFMapDatum = "MapDatum";
    static constexpr const char* kHostEXIFLensModel = "LensModel";
    static constexpr const char* kHostEXIFLensMaxMM = "LensMaxMM";
    static constexpr const char* kHostEXIFLensMinMM = "LensMinMM";

    // Field names a text object may ask for besides IPTC names and the host's own keys.
    static constexpr const char* kFieldVersion = "Version";
    static constexpr const char* kFieldVersionName = "VersionName";
    static constexpr const char* kFieldProject = "Project";
    static constexpr const char* kFieldProjectName = "ProjectName";
    static constexpr const char* kFieldTitle = "Title";
    static constexpr const char* kFieldObjectName = "ObjectName";
    static constexpr const char* kFieldImageDate = "ImageDate";
    // Names that begin with this prefix are the host's property keys.
    static constexpr const char* kHostKeyPrefix = "kExportKey";

    // Keeps the host's properties (none for a record made from a rendered image) and takes their
    // thumbnail as the preview image.
    explicit ExportImage(std::optional<QVariantMap> properties = std::nullopt);
    ExportImage(const ExportImage&) = delete;
    ExportImage& operator=(const ExportImage&) = delete;

    // The host's property dictionary; empty when there is none.
    QVariantMap imageProperties() const override;
    bool hasImageProperties() const;
    void setImageProperties(std::optional<QVariantMap> properties);

    // The image's own engine attributes; none means the session's attributes apply.
    std::optional<QVariantMap> imageAttributes() const;
    void setImageAttributes(std::optional<QVariantMap> attributes);

    // The preview image; a null image is refused (logged) and stored as none.
    QImage NSImage() const;
    void setNSImage(const QImage& image);

    // The full-size pixels, upright; a cache that clearCaches drops.
    gfx::Image CGImage() const;
    void setCGImage(const gfx::Image& image);

    QString versionID() const;
    void setVersionID(const QString& identifier);
    QString editableVersionID() const;
    void setEditableVersionID(const QString& identifier);
    // The file the image is read from and the result written to (the editable version's file).
    QString filename() const;
    void setFilename(const QString& path);
    QString title() const;
    void setTitle(const QString& title);
    // The type identifier of the file the pixels were decoded from.
    QString imageType() const;
    void setImageType(const QString& type);
    quint64 index() const;
    void setIndex(quint64 index);
    qint64 hostProgram() const override;
    void setHostProgram(unsigned hostProgram);
    foundation::Size imageSize() const;
    void setImageSize(const foundation::Size& size);

    // The version's name from the host properties; empty without them.
    QString versionName() const override;
    // The record's file: the written image carries its whole metadata.
    QString metadataSourcePath() const override;

    // The cached pixels, or those of image 0 of the record's file decoded now and cached (the type
    // identifier is kept too). None without a file or when the file gives no image; nothing is
    // cached then.
    gfx::Image CGImageLoadIfAbsent();
    // Drops the cached pixels (logged); nothing when none are cached.
    void clearCaches();

    // Image 0 of the file decoded through the image layer (which refuses pictures over its pixel
    // limit), turned upright by its orientation tag, as the photo library hands pictures out. `type`
    // gets the file's type identifier when the file could be opened.
    static gfx::Image decodeImageFile(const QString& path, QString* type = nullptr);

    // Per-image texts. None removes the entry.
    std::optional<text::AttributedString> attributedString(qint64 tag) const;
    void setAttributedString(const std::optional<text::AttributedString>& string, qint64 tag);

    // The text objects' metadata source. Every answer is computed from the properties and the
    // preferences as they are now.
    std::optional<std::optional<text::AttributedString>> attributedStringWithTag(qint64 tag) override;
    bool setAttributedStringWithTag(const text::AttributedString& string, qint64 tag) override;
    // The capture date formatted by the date preferences for "ImageDate"; none for other names.
    std::optional<QString> textStringFromEXIFField(const QString& field) override;
    std::optional<QString> textStringFromEXIFWithFormat(const QString& format) override;
    // "50mm ƒ/2.8 1/250s +0.3ev ISO200".
    std::optional<QString> textStringFromEXIF() override;
    // A host property, an IPTC field ("Title" falling back to "ObjectName") or else the EXIF field
    // of that name.
    std::optional<QString> textStringFromIPTCField(const QString& field) override;

    // The capture date of a host property dictionary: the EXIF "ImageDate", else "DateTimeOriginal",
    // else the TIFF date and time. Texts are read as "yyyy:MM:dd HH:mm:ss" (or with "-" in the date)
    // in the POSIX locale and the local time zone, or with a zone offset "±hhmm" after them; an
    // invalid date when there is none or it cannot be read.
    static QDateTime captureDate(const QVariantMap& properties);

private:
    std::optional<QVariantMap> propertiesCopy() const;
    template <class T>
    T locked(const T& field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    template <class T, class U>
    void setLocked(T& field, U&& value)
    {
        std::lock_guard lock(m_mutex);
        field = std::forward<U>(value);
    }

    mutable std::mutex m_mutex;
    std::optional<QVariantMap> m_imageProperties;
    std::optional<QVariantMap> m_imageAttributes;
    QImage m_image;
    gfx::Image m_cgImage;
    QMap<QString, text::AttributedString> m_tagDictionary;
    QString m_versionID;
    QString m_editableVersionID;
    QString m_filename;
    QString m_title;
    QString m_imageType;
    quint64 m_index = 0;
    unsigned m_hostProgram = kHostLibraryImage;
    foundation::Size m_imageSize;
};
