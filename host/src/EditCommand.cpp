/*
 * Turns command-line arguments into version ids, runs one edit session on them and maps its
 * outcome to printed text and an exit status. The library is opened first and the arguments are
 * resolved against it, because files can only be imported into an open library. The session then
 * works on that same library, so the final report reads the library again after the session
 * instead of relying on the session's record alone. Errors travel up through one shared string and
 * are printed only in `run`.
 */
#include "EditCommand.h"

#include <QFileInfo>
#include <cstdio>

#include "EditSession.h"
#include "PhotoLibrary.h"
#include "TerminalText.h"
#include "TerminationSignals.h"

// Appends ids in argument order and keeps duplicates. `error` must not be null. After a failure
// `versionIds` may already hold the ids of earlier arguments, so use it only when this returns
// true.
bool EditCommand::resolveVersions(PhotoLibrary& library, const QStringList& arguments, QStringList& versionIds,
                                  QString* error)
{
    for (const QString& argument : arguments) {
        // The library is asked first, so an argument that is both a version id and a file name
        // counts as the version and nothing is imported.
        if (library.contains(argument)) {
            versionIds.append(argument);
        } else if (QFileInfo(argument).isFile()) {
            const QString id = library.importFile(argument, {}, false, error);
            if (id.isEmpty())
                return false;
            versionIds.append(id);
        } else {
            *error = QStringLiteral("'%1' is neither a version of the library nor a photo file.").arg(argument);
            return false;
        }
    }
    return true;
}

std::unique_ptr<PhotoLibrary> EditCommand::openSelection(const QString& libraryFolder, const QStringList& arguments,
                                                        QStringList& versionIds, QString* error)
{
    bool namesFiles = false;
    for (const QString& argument : arguments)
        namesFiles = namesFiles || QFileInfo(argument).isFile();
    auto library = PhotoLibrary::open(libraryFolder, namesFiles, error);
    // The short circuit keeps the message from a failed open and avoids dereferencing a null
    // library.
    if (!library || !resolveVersions(*library, arguments, versionIds, error))
        return nullptr;
    return library;
}

int EditCommand::run(const QString& libraryFolder, const QStringList& arguments, const QString& modulePath, const QString& press)
{
    QString error;
    QStringList versionIds;
    auto library = openSelection(libraryFolder, arguments, versionIds, &error);
    if (!library) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(error));
        return 1;
    }
    // Declared after `library`, so it is destroyed first and its library outlives it.
    EditSession session(*library, versionIds);
    if (!session.loadPlugIn(modulePath, &error)) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(error));
        return 1;
    }
    session.setButtonToPress(press);
    const EditSession::Outcome outcome = session.run();
    const HostEditManager& manager = session.editManager();
    switch (outcome) {
    case EditSession::Outcome::Ended: {
        QStringList kept;
        // A version created in the session may be gone by its end: with three created and one no
        // longer in the library, the report says 2 and lists two.
        for (const QString& id : manager.createdVersionIds()) {
            if (library->contains(id))
                kept.append(id);
        }
        std::printf("Edit session ended: %d new versions, %d versions deleted, keywords added to %d versions.\n",
                    int(kept.size()), int(manager.deletedVersionIds().size()), manager.keywordedVersionCount());
        for (const QString& id : kept)
            std::printf("%s\t%s\n", qPrintable(TerminalText::escaped(id)), qPrintable(TerminalText::escaped(library->imagePath(id))));
        return 0;
    }
    case EditSession::Outcome::Cancelled:
        std::printf("Edit session cancelled by the plug-in: the library is as it was.\n");
        return 0;
    case EditSession::Outcome::CancelledNoWindow:
        std::fprintf(stderr, "orvelle: the edit plug-in gave no edit window; the session was cancelled.\n");
        return 1;
    case EditSession::Outcome::CancelledNoButton:
        std::fprintf(stderr, "orvelle: the edit window has no button '%s' to press; the session was cancelled.\n", qPrintable(press));
        return 1;
    case EditSession::Outcome::CancelledClosed:
        std::fprintf(stderr, "orvelle: the edit window was closed before the session ended; the session was cancelled.\n");
        return 1;
    case EditSession::Outcome::Interrupted:
        std::fprintf(stderr, "orvelle: the edit session was interrupted; the library is as it was.\n");
        // Ctrl-C is signal 2, which gives status 130.
        return TerminationSignals::exitStatus(session.interruption());
    }
    // Reached only by an outcome without a case above; with no `default`, the compiler can warn
    // about a new one.
    return 1;
}
