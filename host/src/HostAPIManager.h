#pragma once
// The API manager the host hands a plug-in: it answers `apiForProtocol` with the manager of the session
// or export the plug-in was made for.
#include "PluginAPIManager.h"

class ApertureEditManager;
class ApertureExportManager;

class HostAPIManager : public PluginAPIManager {
public:
    // Either may be null: the host then offers no such protocol.
    HostAPIManager(ApertureEditManager* editManager, ApertureExportManager* exportManager);
    void* apiForProtocol(const std::string& protocolName) override;

private:
    ApertureEditManager* m_editManager = nullptr;
    ApertureExportManager* m_exportManager = nullptr;
};
