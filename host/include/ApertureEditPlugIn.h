#pragma once
// What the host calls on an edit plug-in, all on the main thread, in this order: the plug-in is made
// by its module's entry point with the API manager, `editWindow`, `beginEditSession`, then one report
// per import request.
#include <QString>

class ApertureEditManager;
class QWidget;

class ApertureEditPlugIn {
public:
    virtual ~ApertureEditPlugIn() = default;
    // The edit window, which the host shows; null when the plug-in has none.
    virtual QWidget* editWindow() = 0;
    virtual void beginEditSession() = 0;
    // The file handed to `importImageAtPath` was taken in as the version `versionUniqueID`.
    // A plug-in that imports nothing need not answer.
    virtual void editManagerDidImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                 const QString& versionUniqueID)
    {
    }
    // The file could not be taken in; `error` says why (empty when the plug-in reports it itself).
    virtual void editManagerDidNotImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                    const QString& error)
    {
    }
};
