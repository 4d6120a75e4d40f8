#pragma once
// The pictures an export hands out, in index order: library versions, or photo files named on the
// command line. The host renders each one's data for the plug-in from the file its picture is read from
// (see ExportImageData).
#include <QImage>
#include <QString>
#include <QVariantMap>

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual unsigned count() const = 0;
    // The name the file-naming controls start from (a version's name, a file's base name).
    virtual QString name(unsigned index) const = 0;
    // The host's property dictionary (the keys of ApertureExportKeys.h); empty out of range.
    virtual QVariantMap hostProperties(unsigned index) const = 0;
    // The upright picture with its longer side at most `maxPixelSize`; null out of range.
    virtual QImage thumbnail(unsigned index, int maxPixelSize) const = 0;
    // The file the picture is read from; empty out of range.
    virtual QString imagePath(unsigned index) const = 0;
    // The orientation tag of that file (1 when it has none).
    virtual int orientation(unsigned index) const = 0;
};
