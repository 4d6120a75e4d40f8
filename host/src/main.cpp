/*
 * Sets up the application's name and version and the command line's help and version options; any
 * run the parser lets through prints the help.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVELLE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvelle: frames photos from a photo library."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    // Ends the process with status 0.
    parser.showHelp(0);
}
