#pragma once
// The frame-preset controller as the export plug-in needs it: it applies a stored look to an engine.
// The default reads the user's preset list and the preferences store; tests give their own.
#include <QString>
#include <memory>

class VorudOdaziv;

class ExportFramePresets {
public:
    virtual ~ExportFramePresets() = default;
    // Applies the user's frame preset of that name; false (nothing applied) when there is none.
    virtual bool selectPresetWithName(VorudOdaziv& engine, const QString& name) = 0;
    // Applies the "PreviousAttributes" preference; false (nothing applied) when there is none.
    virtual bool usePreviousPreset(VorudOdaziv& engine) = 0;
    // Reads the preset list again (the presets folder changed) and posts `kFramePresetsChangeNotification`.
    virtual void reloadFramePresets() = 0;

    static std::unique_ptr<ExportFramePresets> makeDefault();
};
