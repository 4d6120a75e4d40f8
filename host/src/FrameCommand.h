#pragma once
// `orvelle frame --out DIR [--long-side N] FILE…`: a batch export of photo files through the export
// plug-in. The host hands the plug-in each photo as its export road does (the file's own bytes for an
// upright JPEG, with the picture begun decoding ahead; an upright copy otherwise) under a
// JPEG preset whose longer side is at most N pixels (never enlarged); the plug-in frames it with its
// stored frame preset, or the factory frame when none is stored, and writes it into DIR under the
// photo's name, never replacing a file, with the photo's metadata. No windows. A photo that could not be
// framed is named on the terminal (also when the host copied it unframed because the plug-in could not
// decode it); Ctrl-C or SIGTERM stops after the photo being written.
#include <QString>
#include <QStringList>

class PhotoPrefetcher;

class FrameCommand {
public:
    // Answers the process exit status: 0 when every photo was framed and written, 1 when one was not,
    // 128 + the signal's number when a signal stopped it. Prints each framed file (complete and there at
    // the end). A long side of 0 keeps the photo's size. Photos are decoded ahead by `prefetch`, begun
    // before the program was set up, when given; else by the export's own.
    static int run(const QString& destination, const QStringList& files, int longSide = 0,
                   PhotoPrefetcher* prefetch = nullptr);
    // Frames one photo; the written path, or empty (with a log line) on failure.
    static QString frameFile(const QString& file, const QString& destination, int longSide = 0,
                             PhotoPrefetcher* prefetch = nullptr);

private:
    static int frame(const QString& destination, const QStringList& files, int longSide, PhotoPrefetcher* prefetch,
                     QStringList& written);
};
