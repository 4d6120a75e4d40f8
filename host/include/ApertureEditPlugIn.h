#pragma once
// What the host calls on an edit plug-in.
class QWidget;

class ApertureEditPlugIn {
public:
    virtual ~ApertureEditPlugIn() = default;
    virtual QWidget* editWindow() = 0;
    virtual void beginEditSession() = 0;
};
