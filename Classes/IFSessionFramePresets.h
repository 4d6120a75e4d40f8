#pragma once
// The frame presets an edit session starts from, read from the user's preset list: a preset chosen by
// name or the previous session's attributes applied to the session's engine. It offers no menu; the
// presets menu and its sheets belong to the presets controller.
#include "IFFramePresetsControlling.h"

#include <memory>

class FramePresetManager;
class VorudOdaziv;

class IFSessionFramePresets final : public IFFramePresetsControlling {
public:
    // The engine is not owned and must outlive this object.
    explicit IFSessionFramePresets(VorudOdaziv& engine);
    ~IFSessionFramePresets() override;

    std::optional<foundation::Menu> presetsMenu() override { return std::nullopt; }
    bool selectPresetWithName(const QString& name) override;
    void usePreviousPreset() override;
    void reloadFramePresets() override;

private:
    FramePresetManager& manager();

    VorudOdaziv& m_engine;
    std::unique_ptr<FramePresetManager> m_manager;
};
