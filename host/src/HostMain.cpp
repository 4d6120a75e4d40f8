// The program proper, which the `orvelle` executable (host/launcher/main.cpp) runs.
#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <cstdio>
#include <unistd.h>
#include <optional>

#include "FrameCommand.h"
#include "EditCommand.h"
#include "ExportCommand.h"
#include "LaunchArguments.h"
#include "LibraryCommands.h"
#include "ModulePreload.h"
#include "PhotoPrefetcher.h"
#include "PluginLoader.h"
#include "TerminalText.h"
#include "foundation/ProcessEnd.h"
#include "foundation/StageTimes.h"
#include "gfx/Color.h"
#include "gfx/ColorSpace.h"
#include "text/FontManager.h"

extern "C" __attribute__((visibility("default"))) int OrvelleHostMain(int* argc, char** argv)
{
    // Without a display to show windows on (a server, a script, a build machine) the frame command still
    // runs: Qt is then given its offscreen platform unless one was chosen.
    const bool noDisplay = !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
                           !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // A frame command's photos begin decoding at once, before the application is set up, on the thread
    // pool's blocking lane; the command line's own parser below still handles (and reports on) it. Its
    // export plug-in's module is then mapped and linked while the application is set up and the photos'
    // metadata read: it is needed only after both, and takes about as long as the two.
    // The system's font configuration, which the caption needs and whose reading takes longer than
    // setting up the application, is read meanwhile as another job of the lane, which then makes the
    // colours every render starts from.
    std::unique_ptr<PhotoPrefetcher> prefetch;
    foundation::ThreadPool::Pending warmUp;
    std::optional<ModulePreload> exportModule;
    if (const std::optional<FrameRequest> request = LaunchArguments::frameRequest(*argc, argv)) {
        prefetch = std::make_unique<PhotoPrefetcher>(request->files, request->longSide);
        warmUp = foundation::ThreadPool::shared().startBlocking([] {
            text::FontManager::prepareConfiguration();
            // The look's colours are given in generic RGB and matched to the frame's space, sRGB for most
            // photos; the engine's own are in device RGB. Each space, and the transform, takes a
            // millisecond or two to make, once per process.
            (void)gfx::Color(gfx::ColorSpace::genericRGB(), {0, 0, 0, 1}).convertedTo(gfx::ColorSpace::sRGB());
            (void)gfx::ColorSpace::deviceRGB();
        });
        exportModule.emplace(PluginLoader::pluginDirectory() + QStringLiteral("/Orvelle.so"));
    }
    QApplication app(*argc, argv);
    foundation::StageTimes::mark("application ready");
    QCoreApplication::setApplicationName(QStringLiteral("orvelle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVELLE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvelle: frames photos from a photo library."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("frame: frames photos into a folder; import: takes photos into the "
                                                "library; list: prints the library's versions; edit: opens the edit plug-in on versions; export: "
                                                "exports versions through the export plug-in"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The photos."), QStringLiteral("[FILE…]"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The folder the framed photos go to."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption longSide(QStringLiteral("long-side"),
                                      QStringLiteral("Frame and export: the output's longer side in pixels; smaller photos are "
                                                     "never enlarged (the photo's own size when absent)."),
                                      QStringLiteral("N"));
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("The photo library folder (default: \"Orvelle Library\" in the pictures folder)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption project(QStringLiteral("project"), QStringLiteral("The project imported photos go to."),
                                     QStringLiteral("NAME"));
    parser.addOption(out);
    parser.addOption(longSide);
    const QCommandLineOption dest(QStringLiteral("dest"), QStringLiteral("The folder an export goes to."), QStringLiteral("DIR"));
    const QCommandLineOption batch(QStringLiteral("batch"), QStringLiteral("Exports with the saved settings, without windows."));
    const QCommandLineOption preset(QStringLiteral("preset"), QStringLiteral("The export preset (default: the first)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption naming(QStringLiteral("naming"),
                                    QStringLiteral("Exported file names: version, version-index or custom-index."),
                                    QStringLiteral("STYLE"));
    const QCommandLineOption customName(QStringLiteral("name"), QStringLiteral("The custom name of custom-index naming."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption masters(QStringLiteral("masters"),
                                     QStringLiteral("Exports the versions' masters (the photos as imported), when the "
                                                    "export plug-in exports masters."));
    const QCommandLineOption press(QStringLiteral("press"),
                                   QStringLiteral("Edit: presses the edit window's button of that title once the session has begun "
                                                  "(Done, Cancel), for scripts."),
                                   QStringLiteral("BUTTON"));
    parser.addOption(library);
    parser.addOption(project);
    parser.addOption(press);
    for (const QCommandLineOption* option : {&dest, &batch, &preset, &naming, &customName, &masters})
        parser.addOption(*option);
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    // An option the command does not use is refused rather than ignored.
    const QHash<QString, QStringList> commandOptions{
        {QStringLiteral("frame"), {QStringLiteral("out"), QStringLiteral("long-side")}},
        {QStringLiteral("import"), {QStringLiteral("library"), QStringLiteral("project")}},
        {QStringLiteral("list"), {QStringLiteral("library")}},
        {QStringLiteral("edit"), {QStringLiteral("library"), QStringLiteral("press")}},
        {QStringLiteral("export"),
         {QStringLiteral("library"), QStringLiteral("dest"), QStringLiteral("batch"), QStringLiteral("preset"),
          QStringLiteral("naming"), QStringLiteral("name"), QStringLiteral("long-side"), QStringLiteral("masters")}},
    };
    if (commandOptions.contains(command)) {
        for (const QString& name : parser.optionNames()) {
            if (!commandOptions.value(command).contains(name)) {
                std::fprintf(stderr, "orvelle: the %s command does not take --%s (see orvelle --help)\n", qPrintable(command),
                             qPrintable(name));
                return 2;
            }
        }
    }
    bool sideOk = true;
    const int side = parser.isSet(longSide) ? parser.value(longSide).toInt(&sideOk) : 0;
    if (!sideOk || (parser.isSet(longSide) && side <= 0)) {
        std::fprintf(stderr, "orvelle: --long-side takes a positive number of pixels\n");
        return 2;
    }
    // A file name that is not UTF-8 text cannot be held as text: rather than look for a file that is not
    // there, the command says so. Qt has taken its own options out of argv, so it matches arguments().
    QHash<QString, QByteArray> undecodable;
    for (int i = 1; i < *argc; ++i) {
        const QByteArray raw(argv[i]);
        if (!TerminalText::isValidUtf8(raw))
            undecodable.insert(QString::fromLocal8Bit(raw), raw);
    }
    QStringList files = arguments.mid(1);
    int refusedFiles = 0;
    for (const QString& file : arguments.mid(1)) {
        if (!undecodable.contains(file))
            continue;
        std::fprintf(stderr, "orvelle: cannot use the file '%s': its name is not valid UTF-8 text; rename it to use it\n",
                     qPrintable(TerminalText::escapedBytes(undecodable.value(file))));
        files.removeOne(file);
        ++refusedFiles;
    }
    // Only an import goes on with the other files; every other command needs all it was given.
    if (refusedFiles > 0 && command != QLatin1String("import"))
        return 1;

    if (command == QLatin1String("frame")) {
        if (!parser.isSet(out) || files.isEmpty()) {
            std::fprintf(stderr, "usage: orvelle frame --out DIR [--long-side N] FILE...\n");
            return 2;
        }
        const int status = FrameCommand::run(parser.value(out), files, side, prefetch.get());
#if !defined(__SANITIZE_ADDRESS__)
        // The framed photos are written, synced and listed, and the export plug-in stored its preferences
        // when it was deactivated. Taking the application down (its platform, fonts and threads) would only
        // delay the end by a few milliseconds, so the frame command ends here, as the executable's main
        // ends every command. Under the sanitizers it returns, so that they check what is left at exit.
        foundation::ProcessEnd::endNow(status);
#else
        return status;
#endif
    }
    const QString libraryFolder = LibraryCommands::libraryFolder(parser.value(library));
    if (command == QLatin1String("import")) {
        if (arguments.size() < 2) {
            std::fprintf(stderr, "usage: orvelle import [--library DIR] [--project NAME] FILE...\n");
            return 2;
        }
        const int status = files.isEmpty() ? 0 : LibraryCommands::importFiles(libraryFolder, parser.value(project), files);
        return refusedFiles > 0 ? 1 : status;
    }
    if (command == QLatin1String("list"))
        return LibraryCommands::list(libraryFolder);
    // The edit window and the export dialog wait for a user, who cannot see them without a display.
    if (noDisplay && (command == QLatin1String("edit") || (command == QLatin1String("export") && !parser.isSet(batch)))) {
        std::fprintf(stderr, "orvelle: %s needs a display to show its window%s\n", qPrintable(command),
                     command == QLatin1String("export") ? "; export with --batch instead" : "");
        return 2;
    }
    if (command == QLatin1String("edit")) {
        if (arguments.size() < 2) {
            std::fprintf(stderr, "usage: orvelle edit [--library DIR] [--press BUTTON] VERSION|FILE...\n");
            return 2;
        }
        return EditCommand::run(libraryFolder, files, PluginLoader::pluginDirectory() + QStringLiteral("/OrvelleEdit.so"),
                                parser.value(press));
    }
    if (command == QLatin1String("export")) {
        ExportSession::Options options;
        options.destination = parser.value(dest);
        options.batch = parser.isSet(batch);
        options.presetName = parser.value(preset);
        options.customName = parser.value(customName);
        options.maximumLongSide = side;
        options.masters = parser.isSet(masters);
        if (parser.isSet(naming) && !ExportFileNaming::styleFromWord(parser.value(naming), options.naming)) {
            std::fprintf(stderr, "orvelle: --naming takes version, version-index or custom-index\n");
            return 2;
        }
        return ExportCommand::run(libraryFolder, files, options,
                                  PluginLoader::pluginDirectory() + QStringLiteral("/Orvelle.so"));
    }
    if (!arguments.isEmpty()) {
        std::fprintf(stderr, "orvelle: unknown command '%s' (see orvelle --help)\n", qPrintable(command));
        return 2;
    }
    parser.showHelp(0);
}
