#pragma once
// The host's own rendering of a picture for an export, in the preset's format: upright, with the file's
// metadata. A JPEG that needs no turning already is that for a JPEG preset, and is handed over as the
// file's own bytes (nothing decoded or encoded again, every metadata block kept); anything else is
// decoded, turned upright and encoded again.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

class ExportImageData {
public:
    // Whether the file at `path`, whose orientation tag is `orientation`, goes out as its own bytes for
    // `preset`.
    static bool handsFileAsIs(const QString& path, int orientation, const QVariantMap& preset);
    // The data; empty (with a log line) when the file cannot be read or encoded. `fileAsIs` (may be
    // null) tells whether the data is the file's own bytes.
    static QByteArray render(const QString& path, int orientation, const QVariantMap& preset, bool* fileAsIs = nullptr);
};
