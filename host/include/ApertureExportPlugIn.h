#pragma once
// What the host calls on an export plug-in.
class QWidget;

class ApertureExportPlugIn {
public:
    virtual ~ApertureExportPlugIn() = default;
    virtual QWidget* settingsView() = 0;
    virtual void willBeActivated() = 0;
    virtual void willBeDeactivated() = 0;
};
