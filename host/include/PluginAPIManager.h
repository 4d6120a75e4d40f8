#pragma once
// The host's plug-in manager: a plug-in asks it for the host interface it speaks.
#include <string>

// The protocol names a plug-in asks for.
inline constexpr const char* kApertureEditManagerProtocol = "ApertureEditManager";
inline constexpr const char* kApertureExportManagerProtocol = "ApertureExportManager";

class PluginAPIManager {
public:
    virtual ~PluginAPIManager() = default;
    // The host object implementing the named protocol ("ApertureEditManager" gives an
    // `ApertureEditManager*`, "ApertureExportManager" an `ApertureExportManager*`, as void*), or null
    // when the host offers none. The object lives as long as the plug-in object it was asked for.
    virtual void* apiForProtocol(const std::string& protocolName) = 0;
};

#define ORVELLE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Entry points every plug-in module exports; each returns null when construction fails. The host owns
// the object returned and deletes it when the session or export is over.
class ApertureEditPlugIn;
class ApertureExportPlugIn;
using OrvelleEditPlugInFactory = ApertureEditPlugIn* (*)(PluginAPIManager*);
using OrvelleExportPlugInFactory = ApertureExportPlugIn* (*)(PluginAPIManager*);
inline constexpr const char* kOrvelleEditPlugInEntry = "OrvelleCreateEditPlugIn";
inline constexpr const char* kOrvelleExportPlugInEntry = "OrvelleCreateExportPlugIn";
