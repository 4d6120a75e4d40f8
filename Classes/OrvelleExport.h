#pragma once
#include "ApertureExportPlugIn.h"
#include "PluginAPIManager.h"

class ApertureExportManager;

// The export plug-in's principal class.
class OrvelleExport : public ApertureExportPlugIn {
public:
    // Null when the host offers no export manager.
    static OrvelleExport* make(PluginAPIManager* apiManager);
    QWidget* settingsView() override;
    void willBeActivated() override;
    void willBeDeactivated() override;

private:
    explicit OrvelleExport(ApertureExportManager* exportManager);
    ApertureExportManager* m_exportManager = nullptr;
};
