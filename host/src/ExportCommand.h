#pragma once
// `orvelle export [--library DIR] --dest DIR [--batch] [--preset NAME] [--naming STYLE] [--name TEXT]
// [--long-side N] [--masters] [FILE|VERSION…]`: loads the export plug-in and exports those versions (files
// are imported first; none named: every version of the library), or their masters. The export dialog
// shows the plug-in's settings view; with --batch there is no window and the export runs at once with
// the saved settings. Only files that exist complete at the end count as written; the images that were
// not are named.
#include <QString>
#include <QStringList>

#include "ExportSession.h"

class ExportCommand {
public:
    // Answers the process exit status: 0 when the export finished with every image written, 1 otherwise
    // (with a message), 128 + the signal's number when Ctrl-C or SIGTERM stopped it.
    static int run(const QString& libraryFolder, const QStringList& arguments, const ExportSession::Options& options,
                   const QString& modulePath);
};
