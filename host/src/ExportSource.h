#pragma once
// The pictures an export hands out, in index order: library versions, or photo files named on the
// command line. The host renders each one's data for the plug-in from the file its picture is read from
// (see ExportImageData), and may have it decoded already.
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "PhotoPrefetch.h"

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
    // The file's picture as decoded ahead for a longer side of at least `longSide` (its rows may still be
    // arriving); nullopt when this source decodes nothing ahead.
    virtual std::optional<PrefetchedPhoto> decodedAhead(unsigned index, int longSide)
    {
        (void)index;
        (void)longSide;
        return std::nullopt;
    }
    // Whether the source decodes its pictures itself (through decodedAhead); else the export decodes
    // the data it hands over ahead, when that is a JPEG file's own bytes.
    virtual bool decodesPicturesItself() const { return false; }
};
