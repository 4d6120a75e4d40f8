// The export plug-in module's one entry point.
#include "OrvelleExport.h"

ORVELLE_PLUGIN_EXPORT ApertureExportPlugIn* OrvelleCreateExportPlugIn(PluginAPIManager* apiManager)
{
    return OrvelleExport::make(apiManager);
}
