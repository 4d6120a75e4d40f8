#pragma once
// What the edit session asks of the frame presets controller: the presets menu for the window's preset
// button, choosing the starting frame, and reading the presets again after the presets folder changed.
#include <QString>

#include <optional>

#include "foundation/Menu.h"

class IFFramePresetsControlling {
public:
    virtual ~IFFramePresetsControlling() = default;
    // None when the controller has no menu to offer.
    virtual std::optional<foundation::Menu> presetsMenu() = 0;
    // Applies the stored preset of that name to the engine; false when there is none.
    virtual bool selectPresetWithName(const QString& name) = 0;
    // Applies the attributes the last session left ("PreviousAttributes").
    virtual void usePreviousPreset() = 0;
    virtual void reloadFramePresets() = 0;
};
