#pragma once
#include "ApertureEditPlugIn.h"
#include "PluginAPIManager.h"

class ApertureEditManager;

// The edit plug-in's principal class.
class OrvelleEditPlugin : public ApertureEditPlugIn {
public:
    // Null when the host offers no edit manager.
    static OrvelleEditPlugin* make(PluginAPIManager* apiManager);
    QWidget* editWindow() override;
    void beginEditSession() override;

private:
    explicit OrvelleEditPlugin(ApertureEditManager* editManager);
    ApertureEditManager* m_editManager = nullptr;
};
