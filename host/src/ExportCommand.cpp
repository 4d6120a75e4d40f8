#include "ExportCommand.h"

#include <cstdio>

#include "EditCommand.h"
#include "ExportPresets.h"
#include "PhotoLibrary.h"

int ExportCommand::run(const QString& libraryFolder, const QStringList& arguments, const ExportSession::Options& options,
                       const QString& modulePath)
{
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(message));
        return 1;
    };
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
    if (arguments.isEmpty())
        versionIds = library->versionIds();
    if (versionIds.isEmpty())
        return fail(QStringLiteral("There is nothing to export."));

    ExportSession session(*library, versionIds, options);
    if (!session.loadPlugIn(modulePath, &error))
        return fail(error);
    const ExportSession::Outcome outcome = session.run();
    if (outcome != ExportSession::Outcome::Finished)
        return fail(session.problem());
    const QString where = session.destination().isEmpty() ? QStringLiteral("no folder (nothing on disk)") : session.destination();
    std::printf("Exported %d of %d images into %s: %d written by the plug-in, %d by the host.\n",
                session.plugInWrites() + session.hostWrites(), int(versionIds.size()), qPrintable(where),
                session.plugInWrites(), session.hostWrites());
    return session.failures() == 0 ? 0 : 1;
}
