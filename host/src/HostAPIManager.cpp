#include "HostAPIManager.h"

#include "ApertureEditManager.h"
#include "ApertureExportManager.h"

HostAPIManager::HostAPIManager(ApertureEditManager* editManager, ApertureExportManager* exportManager)
    : m_editManager(editManager)
    , m_exportManager(exportManager)
{
}

void* HostAPIManager::apiForProtocol(const std::string& protocolName)
{
    // The plug-in casts the answer back to the protocol's class, so it must point at that base.
    if (protocolName == kApertureEditManagerProtocol && m_editManager)
        return static_cast<void*>(m_editManager);
    if (protocolName == kApertureExportManagerProtocol && m_exportManager)
        return static_cast<void*>(m_exportManager);
    return nullptr;
}
