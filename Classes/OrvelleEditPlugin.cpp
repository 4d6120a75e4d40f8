#include "OrvelleEditPlugin.h"

#include "IFValueTransformers.h"

#include "ApertureEditManager.h"

OrvelleEditPlugin* OrvelleEditPlugin::make(PluginAPIManager* apiManager)
{
    if (!apiManager)
        return nullptr;
    auto* editManager = static_cast<ApertureEditManager*>(apiManager->apiForProtocol("ApertureEditManager"));
    if (!editManager)
        return nullptr;
    return new OrvelleEditPlugin(editManager);
}

OrvelleEditPlugin::OrvelleEditPlugin(ApertureEditManager* editManager)
    : m_editManager(editManager)
{
    // Before any interface is built: bindings name these transformers.
    IFValueTransformers::registerForEditPlugIn();
}

QWidget* OrvelleEditPlugin::editWindow()
{
    return nullptr;
}

void OrvelleEditPlugin::beginEditSession()
{
}

ORVELLE_PLUGIN_EXPORT ApertureEditPlugIn* OrvelleCreateEditPlugIn(PluginAPIManager* apiManager)
{
    return OrvelleEditPlugin::make(apiManager);
}
