#pragma once
// What the host calls on an export plug-in. The per-image calls (`exportManagerShouldExportImageAtIndex`,
// `exportManagerWillExportImageAtIndex`, `exportManagerShouldWriteImageData`,
// `exportManagerDidWriteImageDataToRelativePath`) come on the host's export thread, which runs an event
// loop of its own; every other call comes on the main thread. The host reads the progress record from
// its main thread between `lockProgress` and `unlockProgress`.
//
// Calls a plug-in need not answer have defaults that say what the host assumes then.
#include <QByteArray>
#include <QString>

class QWidget;

// The progress of an export as the plug-in reports it.
struct ApertureExportProgress {
    unsigned long long currentValue = 0;  // images done
    unsigned long long totalValue = 0;    // images in the export
    QString message;
    bool indeterminateProgress = false;
};

class ApertureExportPlugIn {
public:
    virtual ~ApertureExportPlugIn() = default;

    // The settings view the export dialog shows; null when the plug-in has none.
    virtual QWidget* settingsView() = 0;
    // The views that open and close the dialog's keyboard-focus chain through the settings view.
    virtual QWidget* firstView() { return nullptr; }
    virtual QWidget* lastView() { return nullptr; }
    virtual void willBeActivated() = 0;
    virtual void willBeDeactivated() = 0;

    virtual bool allowsOnlyPlugInPresets() { return false; }
    virtual bool allowsMasterExport() { return true; }
    virtual bool allowsVersionExport() { return true; }
    // Whether the dialog offers the host's file-naming controls (the relative paths follow them).
    virtual bool wantsFileNamingControls() { return true; }
    // Whether the dialog asks for the destination folder; when not, `destinationPath` names it.
    virtual bool wantsDestinationPathPrompt() { return true; }
    virtual QString destinationPath() { return {}; }
    // The folder the destination prompt starts in (empty: the pictures folder).
    virtual QString defaultDirectory() { return {}; }

    // The user chose another export preset.
    virtual void exportManagerExportTypeDidChange() {}
    // The user asked to export: the plug-in answers with the manager's `shouldBeginExport` (now or
    // later) or `shouldCancelExport`. A plug-in that does not answer leaves the export unbegun.
    virtual void exportManagerShouldBeginExport() {}
    // Writing begins into this folder.
    virtual void exportManagerWillBeginExportToPath(const QString& path) {}
    virtual bool exportManagerShouldExportImageAtIndex(unsigned index) { return true; }
    virtual void exportManagerWillExportImageAtIndex(unsigned index) {}
    // The host's own rendering of image `index` in the preset's format, and the path relative to the
    // destination that the file-naming controls give it (empty: none). Answers false when the plug-in
    // dealt with the image, true when the host should write its data itself.
    virtual bool exportManagerShouldWriteImageData(const QByteArray& imageData, const QString& relativePath,
                                                   unsigned index)
    {
        return true;
    }
    // Asked when the plug-in has left image `index` to the host: whether the host's own write keeps the
    // data's metadata (the plug-in's output choice for the image may say not to write any). False: the
    // host writes the picture without its EXIF, GPS, IPTC and XMP.
    virtual bool exportManagerShouldWriteMetadataForImageAtIndex(unsigned index) { return true; }
    virtual void exportManagerDidWriteImageDataToRelativePath(const QString& relativePath, unsigned index) {}
    // Every image has been handed over: the plug-in answers with `shouldFinishExport`, now or later.
    virtual void exportManagerDidFinishExport() {}
    // The user cancelled: the plug-in answers with `shouldCancelExport`, now or after the image it is
    // writing.
    virtual void exportManagerShouldCancelExport() {}

    // The plug-in's progress record (null: none), read only between the two calls below.
    virtual ApertureExportProgress* progress() { return nullptr; }
    virtual void lockProgress() {}
    virtual void unlockProgress() {}
};
