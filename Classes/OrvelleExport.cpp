#include "OrvelleExport.h"

#include "IFValueTransformers.h"

#include "ApertureExportManager.h"

OrvelleExport* OrvelleExport::make(PluginAPIManager* apiManager)
{
    if (!apiManager)
        return nullptr;
    auto* exportManager = static_cast<ApertureExportManager*>(apiManager->apiForProtocol("ApertureExportManager"));
    if (!exportManager)
        return nullptr;
    return new OrvelleExport(exportManager);
}

OrvelleExport::OrvelleExport(ApertureExportManager* exportManager)
    : m_exportManager(exportManager)
{
    // Before any interface is built: bindings name these transformers.
    IFValueTransformers::registerForExportPlugIn();
}

QWidget* OrvelleExport::settingsView()
{
    return nullptr;
}

void OrvelleExport::willBeActivated()
{
}

void OrvelleExport::willBeDeactivated()
{
}

ORVELLE_PLUGIN_EXPORT ApertureExportPlugIn* OrvelleCreateExportPlugIn(PluginAPIManager* apiManager)
{
    return OrvelleExport::make(apiManager);
}
