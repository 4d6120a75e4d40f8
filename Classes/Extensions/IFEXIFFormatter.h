#pragma once
// Expands an EXIF format string ("<FocalLength><FNumber>…" mixed with literal text) over one photo's
// image properties. A formatter lives for one request and keeps no shared mutable state, so it is
// safe on any thread.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Where the EXIF values of a photo come from.
enum IFEXIFHostProgram : unsigned {
    IFEXIFHostLibrary = 0,       // the host library's EXIF properties ("kExportKeyEXIFProperties")
    IFEXIFHostImageSource = 4,   // the image file's own dictionaries ("{Exif}", "{GPS}", "{TIFF}", …)
};

inline constexpr const char* kIFDefaultEXIFFormat =
    "<FocalLength><FNumber><ShutterSpeedValue><ExposureBiasValue><ISOSpeedRatings>";

class IFEXIFFormatter {
public:
    // Host program 0, with the bundled "EXIF-Format.plist" as its per-field texts.
    IFEXIFFormatter();

    void setEXIFFormat(const QString& format) { m_exifFormatString = format; }
    const QString& exifFormat() const { return m_exifFormatString; }
    unsigned hostProgram() const { return m_hostProgram; }
    void setHostProgram(unsigned hostProgram) { m_hostProgram = hostProgram; }

    // The per-field prefixes, suffixes and value names; empty when the resource is missing.
    const QVariantMap& exifFormatDictionary() const { return m_exifFormatDictionary; }
    void setEXIFFormatDictionary(const QVariantMap& dictionary) { m_exifFormatDictionary = dictionary; }
    // The bundled resource, read once per process (it never changes while the process runs).
    static const QVariantMap& bundledEXIFFormatDictionary();

    // The whole format expanded; never null.
    QString stringFromEXIFDictionary(const QVariantMap& imageProperties) const;
    // One token's text (the text between "<" and ">"). `isToken`, when given, is set true, and false
    // for tokens that must not be separated from a following token (SP, CR, a plain field without value).
    QString stringForEXIFField(const QString& tokenText, const QVariantMap& imageProperties,
                               bool* isToken = nullptr) const;
    // A field's value in an EXIF dictionary; "ImageDate" gives a QDateTime (or none).
    static QVariant exifValueForField(const QString& fieldName, const QVariantMap& exifDictionary);
    // Degrees, minutes and seconds with hemisphere letters; signed coordinates (south and west negative).
    static QString gpsPositionFormat(unsigned style, double latitude, double longitude);
    // degrees = floor(x); minutes and seconds from the fraction. x must be ≥ 0.
    static bool coordinateConverteDegrees(double x, unsigned& degrees, unsigned& minutes, double& seconds);

    // Reads a capture-date text: "yyyy:MM:dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss" in local time, or the
    // same followed by a zone offset "±hhmm", in the POSIX locale; anything else gives an invalid date.
    static QDateTime dateFromString(const QString& text);

private:
    QVariantMap exifDictionary(const QVariantMap& imageProperties) const;
    QVariant lookup(const QString& fieldName, const QVariantMap& exif, const QVariantMap& imageProperties) const;
    QString formatText(const QString& fieldName, const QString& key, unsigned style) const;
    QString gpsPositionText(unsigned style, const QVariantMap& exif, const QVariantMap& imageProperties) const;
    QString dateText(const QDateTime& date, unsigned style) const;

    unsigned m_hostProgram = IFEXIFHostLibrary;
    QString m_exifFormatString;
    QVariantMap m_exifFormatDictionary;
};
