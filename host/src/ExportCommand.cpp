/*
 * Runs an export as a chain of checks, where a failed check ends the run with a message and status
 * 1, then turns the session's outcome into counts and an exit status. The library is opened before
 * the session that refers to it and outlives it. The per-image reports supply the summary, while
 * the outcome and the number of unwritten images settle the status.
 */
#include "ExportCommand.h"

#include <cstdio>

#include "EditCommand.h"
#include "ExportPresets.h"
#include "PhotoLibrary.h"
#include "TerminalText.h"
#include "TerminationSignals.h"

int ExportCommand::run(const QString& libraryFolder, const QStringList& arguments, const ExportSession::Options& options,
                       const QString& modulePath)
{
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(message));
        return 1;
    };
    // Looked up before the library is opened, so that a mistyped preset name fails before any file
    // is imported.
    if (ExportPresets::named(options.presetName).isEmpty())
        return fail(QStringLiteral("There is no export preset '%1'.").arg(options.presetName));
    // A batch export has no prompt to ask for the folder again: a folder given must be usable before
    // anything starts. Without one, the plug-in must be one that writes nothing on disk (see ExportSession).
    if (!options.destination.isEmpty()) {
        const QString problem = ExportSession::destinationProblem(options.destination);
        if (!problem.isEmpty())
            return fail(problem);
    }
    QString error;
    QStringList versionIds;
    auto library = EditCommand::openSelection(libraryFolder, arguments, versionIds, &error);
    if (!library)
        return fail(error);
    // No arguments means the whole library, so the check below then fails only when the library
    // has no versions.
    if (arguments.isEmpty())
        versionIds = library->versionIds();
    if (versionIds.isEmpty())
        return fail(QStringLiteral("There is nothing to export."));

    ExportSession session(*library, versionIds, options);
    if (!session.loadPlugIn(modulePath, &error))
        return fail(error);
    const ExportSession::Outcome outcome = session.run();
    using Outcome = ExportSession::Outcome;
    // These outcomes end without a summary; the others print their counts first, since some images
    // may be written by then.
    if (outcome == Outcome::Refused || outcome == Outcome::NotBegun || outcome == Outcome::DestinationUnusable)
        return fail(session.problem());

    // Only what is on disk, complete, counts as written; every image that is not is named.
    const QList<ExportSession::ImageReport> reports = session.imageReports();
    int byPlugIn = 0;
    int byHost = 0;
    int notWritten = 0;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        switch (reports.at(i).fate) {
        case ExportSession::ImageFate::WrittenByPlugIn: ++byPlugIn; break;
        case ExportSession::ImageFate::WrittenByHost: ++byHost; break;
        case ExportSession::ImageFate::NotWritten:
            ++notWritten;
            std::fprintf(stderr, "orvelle: not written: %s\n", qPrintable(TerminalText::escaped(session.source().name(unsigned(i)))));
            break;
        // These move no counter: with 5 reports, 3 written, 1 not written and 1 declined, the
        // summary says 3 of 5, and the status is 1 because of the unwritten one alone.
        case ExportSession::ImageFate::Declined:
        case ExportSession::ImageFate::NotReached: break;
        }
    }
    const QString where = session.destination().isEmpty() ? QStringLiteral("no folder (nothing on disk)") : session.destination();
    std::printf("Exported %d of %d images into %s: %d written by the plug-in, %d by the host.\n", byPlugIn + byHost,
                int(reports.size()), qPrintable(TerminalText::escaped(where)), byPlugIn, byHost);
    // Tested before the general failure below, which would answer 1 instead of 128 plus the
    // signal: SIGINT, number 2, gives 130.
    if (outcome == Outcome::Interrupted) {
        std::fprintf(stderr, "orvelle: interrupted: %d of %d images written.\n", byPlugIn + byHost, int(reports.size()));
        return TerminationSignals::exitStatus(session.interruption());
    }
    if (outcome != Outcome::Finished)
        return fail(session.problem());
    return notWritten == 0 ? 0 : 1;
}
