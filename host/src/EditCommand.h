#pragma once
// `orvelle edit [--library DIR] [--press BUTTON] VERSION|FILE…`: opens the edit plug-in on those versions (files are
// imported into the library first), in the order given, and runs the session to its end; then prints
// what the session left in the library.
#include <QString>
#include <QStringList>
#include <memory>

class PhotoLibrary;

class EditCommand {
public:
    // Answers the process exit status: 0 when the plug-in ended or cancelled its session, 1 when the
    // library, a version or the plug-in could not be had, or the host had to cancel the session, 128 +
    // the signal's number when Ctrl-C or SIGTERM cancelled it.
    // `press` names a button of the edit window pressed once the session has begun (none: the user works).
    static int run(const QString& libraryFolder, const QStringList& arguments, const QString& modulePath,
                   const QString& press = {});
    // The versions the arguments name, importing files; false (with `error`) for anything that is
    // neither a version of the library nor a photo file.
    static bool resolveVersions(PhotoLibrary& library, const QStringList& arguments, QStringList& versionIds,
                                QString* error);
    // Opens the library (making it when the arguments name files to import) and resolves the arguments;
    // null with `error` set when either fails.
    static std::unique_ptr<PhotoLibrary> openSelection(const QString& libraryFolder, const QStringList& arguments,
                                                       QStringList& versionIds, QString* error);
};
