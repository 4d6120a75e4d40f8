#pragma once
// `orvelle import [--library DIR] [--project NAME] FILE…` takes photos into the library;
// `orvelle list [--library DIR]` prints its versions, one a line: identifier, name, project, upright
// size, and for an editable version the version it was made from (control characters escaped).
#include <QString>
#include <QStringList>

class LibraryCommands {
public:
    // The library folder of a command line (the default library when `option` is empty).
    static QString libraryFolder(const QString& option);
    // Each answers the process exit status.
    static int importFiles(const QString& libraryFolder, const QString& project, const QStringList& files);
    static int list(const QString& libraryFolder);
};
