/*
 * Runs the two library commands of the terminal: each opens the library, works through its items
 * and turns the outcome into an exit status. Results go to stdout as tab-separated lines and
 * errors to stderr, so a script can read the one without the other.
 */
#include "LibraryCommands.h"

#include <cstdio>

#include "PhotoLibrary.h"
#include "TerminalText.h"

QString LibraryCommands::libraryFolder(const QString& option)
{
    return option.isEmpty() ? PhotoLibrary::defaultFolder() : option;
}

// The library is opened with creation allowed, so a first import can make it. A file that fails is
// reported and skipped while the rest are still imported; one failure is enough for exit status 1.
int LibraryCommands::importFiles(const QString& libraryFolder, const QString& project, const QStringList& files)
{
    QString error;
    auto library = PhotoLibrary::open(libraryFolder, true, &error);
    if (!library) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(error));
        return 1;
    }
    int failures = 0;
    for (const QString& file : files) {
        // `false` means the photo is copied into the library instead of being referenced where it
        // lies.
        const QString id = library->importFile(file, project, false, &error);
        if (id.isEmpty()) {
            std::fprintf(stderr, "orvelle: %s\n", qPrintable(error));
            ++failures;
            continue;
        }
        const std::optional<LibraryVersion> version = library->version(id);
        std::printf("%s\t%s\n", qPrintable(TerminalText::escaped(id)), qPrintable(TerminalText::escaped(version ? version->name : QString())));
    }
    return failures == 0 ? 0 : 1;
}

// Opened without creation, so listing a folder that does not exist is an error and leaves nothing
// behind. A library without versions prints nothing and still answers 0.
int LibraryCommands::list(const QString& libraryFolder)
{
    QString error;
    auto library = PhotoLibrary::open(libraryFolder, false, &error);
    if (!library) {
        std::fprintf(stderr, "orvelle: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& id : library->versionIds()) {
        const std::optional<LibraryVersion> v = library->version(id);
        // The identifiers are a copy taken earlier, so each one is looked up again and may no
        // longer be there.
        if (!v)
            continue;
        // Each field escaped: a name holding a tab or a newline cannot shift a column or forge a line.
        using T = TerminalText;
        QString line = QStringLiteral("%1\t%2\t%3\t%4x%5").arg(T::escaped(v->uniqueID), T::escaped(v->name), T::escaped(v->project))
                           .arg(v->uprightWidth()).arg(v->uprightHeight());
        if (v->isEditable())
            line += QStringLiteral("\teditable of %1").arg(T::escaped(v->originalVersion));
        std::printf("%s\n", qPrintable(line));
    }
    return 0;
}
