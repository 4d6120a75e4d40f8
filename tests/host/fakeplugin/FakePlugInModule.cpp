// The entry points of the fake plug-in modules, the same the real modules export.
#include "FakeEditPlugIn.h"
#include "FakeExportPlugIn.h"
#include "PluginAPIManager.h"

ORVELLE_PLUGIN_EXPORT ApertureEditPlugIn* OrvelleCreateEditPlugIn(PluginAPIManager* apiManager)
{
    // A missing API manager and one without an edit manager both end in null, which tells the host
    // that the plug-in refuses to start.
    auto* editManager = apiManager ? static_cast<ApertureEditManager*>(apiManager->apiForProtocol(kApertureEditManagerProtocol))
                                   : nullptr;
    return editManager ? new FakeEditPlugIn(editManager) : nullptr;
}

ORVELLE_PLUGIN_EXPORT ApertureExportPlugIn* OrvelleCreateExportPlugIn(PluginAPIManager* apiManager)
{
    // The cast from void* checks nothing, so the host must have stored a pointer to exactly this
    // manager type.
    auto* exportManager = apiManager
        ? static_cast<ApertureExportManager*>(apiManager->apiForProtocol(kApertureExportManagerProtocol))
        : nullptr;
    return exportManager ? new FakeExportPlugIn(exportManager) : nullptr;
}
