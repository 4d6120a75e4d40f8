#include "FrameCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <algorithm>
#include <cstdio>

#include "ExportSession.h"
#include "FileExportSource.h"
#include "IFFactoryFrame.h"
#include "PluginLoader.h"
#include "TerminalText.h"
#include "TerminationSignals.h"
#include "foundation/ThreadPool.h"
#include "foundation/Log.h"
#include "foundation/StageTimes.h"
#include "gfx/ColorSpace.h"
#include "gfx/Context.h"
#include "text/Font.h"
#include "text/Typesetter.h"

int FrameCommand::frame(const QString& destination, const QStringList& files, int longSide, PhotoPrefetcher* prefetch,
                        QStringList& written)
{
    if (QFileInfo(destination).exists() && !QFileInfo(destination).isDir()) {
        foundation::logMessage("The output folder '%@' is a file, not a folder", {destination});
        return 2;
    }
    if (!QDir().mkpath(destination)) {
        foundation::logMessage("Cannot make the folder '%@'\n", {destination});
        return 1;
    }
    // The first look-ups of fonts (the font configuration and Qt's font database) take several
    // milliseconds: that happens on the thread pool's blocking lane while the export plug-in is made and begins, so its
    // render later finds them ready. The image library is not started here: the JPEG road does not use
    // it, and the roads that do start it when they first need it.
    const foundation::ThreadPool::Pending warmUp = foundation::ThreadPool::shared().startBlocking([] {
        (void)text::Font::withName(QString::fromLatin1(IFFactoryFrame::kCaptionFont), 12);
        (void)text::Typesetter::defaultFont();
        (void)QFontDatabase::families();
        // The process's first antialiased fill sets up the raster engine (a few milliseconds), which the
        // caption's glyphs would otherwise wait for.
        if (const std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(32, 32, 8, gfx::ColorSpace::sRGB())) {
            context->addEllipseInRect({2, 2, 27, 27});
            context->fillPath();
        }
        foundation::StageTimes::mark("fonts ready");
    });
    auto source = std::make_unique<FileExportSource>(files);
    const int unreadable = int(source->unreadable().size());
    const int photos = int(source->count());
    if (photos == 0)
        return 1;

    ExportSession::Options options;
    options.destination = QFileInfo(destination).absoluteFilePath();
    options.batch = true;
    options.maximumLongSide = longSide;
    options.naming = ExportFileNaming::VersionName;
    foundation::StageTimes::mark("photos read");
    ExportSession session(std::move(source), options, prefetch);
    QString error;
    if (!session.loadPlugIn(PluginLoader::pluginDirectory() + QStringLiteral("/Orvelle.so"), &error)) {
        foundation::logMessage("%@", {error});
        return 1;
    }
    foundation::StageTimes::mark("export plug-in loaded");
    const ExportSession::Outcome outcome = session.run();
    foundation::StageTimes::mark("export finished");
    if (outcome != ExportSession::Outcome::Finished)
        foundation::logMessage("%@", {session.problem()});

    // Framed is what the plug-in wrote and is there, complete, now; a photo the plug-in could not
    // decode, which the host then copied as it was, is not.
    int framed = 0;
    int notFramed = 0;
    const QList<ExportSession::ImageReport> reports = session.imageReports();
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const ExportSession::ImageReport& report = reports.at(i);
        const QString photo = TerminalText::escaped(session.source().imagePath(unsigned(i)));
        switch (report.fate) {
        case ExportSession::ImageFate::WrittenByPlugIn:
            ++framed;
            written.append(report.files);
            break;
        case ExportSession::ImageFate::WrittenByHost:
            ++notFramed;
            std::fprintf(stderr, "orvelle: '%s' could not be framed; it was copied unframed to '%s'\n", qPrintable(photo),
                         qPrintable(TerminalText::escaped(report.files.value(0))));
            break;
        case ExportSession::ImageFate::NotWritten:
        case ExportSession::ImageFate::Declined:
            ++notFramed;
            std::fprintf(stderr, "orvelle: '%s' could not be framed\n", qPrintable(photo));
            break;
        case ExportSession::ImageFate::NotReached: break;
        }
    }
    if (outcome == ExportSession::Outcome::Interrupted) {
        std::fprintf(stderr, "orvelle: interrupted: %d of %d photos framed.\n", framed, photos);
        return TerminationSignals::exitStatus(session.interruption());
    }
    return outcome == ExportSession::Outcome::Finished && unreadable == 0 && notFramed == 0 ? 0 : 1;
}

QString FrameCommand::frameFile(const QString& file, const QString& destination, int longSide, PhotoPrefetcher* prefetch)
{
    QStringList written;
    frame(destination, {file}, longSide, prefetch, written);
    return written.size() == 1 ? written.front() : QString();
}

int FrameCommand::run(const QString& destination, const QStringList& files, int longSide, PhotoPrefetcher* prefetch)
{
    QStringList written;
    const int status = frame(destination, files, longSide, prefetch, written);
    for (const QString& path : written)
        std::printf("%s\n", qPrintable(path));
    return status;
}
