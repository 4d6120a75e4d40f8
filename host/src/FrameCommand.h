#pragma once
// `orvelle frame --out DIR [--long-side N] FILE…`: frames each photo with the factory frame (a white
// band with a thin black stroke, the photo fitted inside) at the photo's own size, or with its longer
// side at N pixels, and writes it into DIR as a JPEG that keeps the photo's metadata. It plays the
// host's export for one fixed preset, without windows.
#include <QString>
#include <QStringList>

class PhotoPrefetch;

class FrameCommand {
public:
    // Answers the process exit status: 0 when every photo was framed and written.
    // A long side of 0 keeps the photo's size.
    // Photos already decoded by the launcher are taken from `prefetch` (may be null).
    static int run(const QString& destination, const QStringList& files, int longSide = 0,
                   PhotoPrefetch* prefetch = nullptr);
    // Frames one photo; the written path, or empty (with a log line) on failure.
    static QString frameFile(const QString& file, const QString& destination, int longSide = 0,
                             PhotoPrefetch* prefetch = nullptr);
};
