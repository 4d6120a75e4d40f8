#pragma once
// The host's plug-in manager: a plug-in asks it for the host interface it speaks.
#include <string>

class PluginAPIManager {
public:
    virtual ~PluginAPIManager() = default;
    // The host object implementing the named protocol ("ApertureEditManager",
    // "ApertureExportManager"), or null when the host offers none.
    virtual void* apiForProtocol(const std::string& protocolName) = 0;
};

#define ORVELLE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Entry points every plug-in module exports; each returns null when construction fails.
class ApertureEditPlugIn;
class ApertureExportPlugIn;
using OrvelleEditPlugInFactory = ApertureEditPlugIn* (*)(PluginAPIManager*);
using OrvelleExportPlugInFactory = ApertureExportPlugIn* (*)(PluginAPIManager*);
inline constexpr const char* kOrvelleEditPlugInEntry = "OrvelleCreateEditPlugIn";
inline constexpr const char* kOrvelleExportPlugInEntry = "OrvelleCreateExportPlugIn";
